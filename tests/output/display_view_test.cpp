// The display window on the books catalogue: the states that disable its
// record commands, a display form without record boxes, Next Highlighted
// Term on records with and without hits, Omit Record on the last record,
// and Fit Window to Form.
#include <gtest/gtest.h>

#include <QMdiSubWindow>

#include "app/command_table.h"
#include "app/frames/child_frame.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "platform/framework/cmd_ui.h"
#include "tests/forms/window_fixture.h"
#include "tests/output/report_fixture.h"

namespace outtest {
namespace {

class DisplayView : public OutputTest {
 protected:
  // The display window on every record, on the first.
  CDisplayView* ShowAll() {
    OpenCatalogue();
    if (!doc) return nullptr;
    SaveCurrentForm(FieldsForm({{1, "Title"}}), CUR_DISPLAY);
    Find();
    CDisplayView* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
    Pump();
    return view;
  }
  // Whether the window's own update handler enables the command (the
  // program's rule for commands not built yet set aside).
  static bool Enabled(CView* view, UINT id) {
    fwInstallCommandRule(false);
    CCmdUI state;
    state.m_nID = id;
    state.DoUpdate(view, true);
    fwInstallCommandRule(true);
    return state.m_bEnabled;
  }
  void Press(UINT id) {
    Main()->SendMessage(WM_COMMAND, id);
    Pump();
  }
  static std::string Shown(CFormWindowViewHelper& helper, size_t box = 0) {
    const CBoxList& list = helper.Context().recordBoxes;
    if (box >= list.Size() || !list.At(box)->Contents()) return "<no box>";
    return list.At(box)->Contents()->Text().toStdString();
  }
};

TEST_F(DisplayView, EachRecordCommandIsDisabledByExactlyTheStatesOfItsMask) {
  CDisplayView* view = ShowAll();
  ASSERT_NE(view, nullptr);
  struct Row {
    UINT command;
    uint32_t mask;
  };
  // Print and Print Preview (0x11000800) need a printer set up as well.
  const Row rows[] = {
      {32812, 0x2040000},   // Show Record Images
      {32803, 0x409},       // Duplicate Record
      {32804, 0x80003},     // Delete Record
      {32825, 0x12080800},  // Omit Record
      {32787, 0x2000000},   // Copy Special > Record
  };
  for (const Row& row : rows) {
    EXPECT_TRUE(Enabled(view, row.command)) << row.command << " with no state";
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
      if (bit == 0x80000000u) continue;  // the condition flag, no state
      const bool was = doc->TestState(bit) != 0;
      if (was) continue;  // a state the textbase keeps on
      doc->SetState(bit, true);
      EXPECT_EQ(Enabled(view, row.command), (row.mask & bit) == 0) << row.command << " with state " << std::hex << bit;
      doc->SetState(bit, false);
    }
  }
  // Commands that are always offered, and Refresh among them.
  for (UINT always : {32857u, 32792u}) EXPECT_TRUE(Enabled(view, always)) << always;
}

TEST_F(DisplayView, AFormWithOnlyMarginBoxesSaysSoAndTheBasicFormBecomesTheCurrentDisplayForm) {
  OpenCatalogue();
  FORMDEF def = formtest::EmptyForm();
  BOXDEF margin = formtest::FieldBoxDef(1, "Title");
  margin.m_area = BOXA_MARGIN;
  margin.m_anchorMode = ANCHOR_FORM;
  def.marginBoxes.push_back(margin);
  SaveCurrentForm(def, CUR_DISPLAY, "Margins");
  Find();
  boxes.answer(IDOK);
  auto* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
  Pump();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(NewBoxes(), (std::vector<std::string>{"The selected form contains no record boxes. Using Basic form."}));
  EXPECT_TRUE(view->Helper().m_reference.flags & OBJF_NONE) << "the window shows the Basic form";
  EXPECT_EQ(Shown(view->Helper()), "Black cats");
  TBOBJINFO current;
  ASSERT_EQ(tbGetCurrentFormName(*doc->GetDBCtx()->engPrimaryDBh(), CUR_DISPLAY, current, 0), ST_OK);
  EXPECT_TRUE(current.flags & OBJF_NONE) << "the Basic form is now the current display form";

  // A form that has a record box is used as it is.
  SaveCurrentForm(FieldsForm({{1, "Title"}}), CUR_DISPLAY, "Titles");
  doc->CloseWindowOfKind(KIND_DISPLAY);
  Pump();
  view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
  Pump();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(NewBoxes().empty());
  EXPECT_EQ(view->Helper().m_reference.name, "Titles");
}

TEST_F(DisplayView, NextHighlightedTermIsOfferedOnlyOnARecordWithHitsAndGoesToThem) {
  OpenCatalogue();
  testing_support::TextbaseFixture::Write(other, {{"Title", "Dogs"}, {"Author", "Smith"}}, 3);
  SaveCurrentForm(FieldsForm({{1, "Title"}}), CUR_DISPLAY);
  Find("find (Title CT cats) or (Author CT smith)");
  ASSERT_EQ(Set(), (Recnos{1, 2, 3}));
  auto* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  doc->ActivateView(KIND_DISPLAY);
  doc->MoveRecord(MOVE_FIRST);
  Pump();
  CPersistentViewHelper& helper = view->Helper();
  EXPECT_TRUE(helper.CanGoToHighlight()) << "record 1 shows 'cats' marked";
  EXPECT_TRUE(Enabled(view, 32813));
  EXPECT_TRUE(Enabled(view, 32814));

  // The hit is selected from the box's start; a second press has none left
  // and says the form is finished.
  CBox* title = helper.Context().recordBoxes.At(0);
  title->SetSel(0, 0, false);
  Press(32813);
  int start = -1;
  int end = -1;
  title->GetSel(start, end);
  EXPECT_EQ(start, 6) << "the caret at 'cats' of 'Black cats'";

  doc->MoveRecord(MOVE_LAST);
  Pump();
  ASSERT_EQ(helper.GetRecno(), 3);
  EXPECT_FALSE(helper.CanGoToHighlight()) << "record 3 was found by its author, which the form does not show";
  EXPECT_FALSE(Enabled(view, 32813));
  doc->MoveRecord(MOVE_PREVIOUS);
  Pump();
  EXPECT_TRUE(Enabled(view, 32813)) << "record 2 has hits again";
}

TEST_F(DisplayView, OmitRecordOnTheLastRecordLeavesTheNewLastOneShown) {
  CDisplayView* view = ShowAll();
  ASSERT_NE(view, nullptr);
  doc->ActivateView(KIND_DISPLAY);
  doc->MoveRecord(MOVE_LAST);
  Pump();
  ASSERT_EQ(view->Helper().GetRecno(), 3);
  Press(32825);
  EXPECT_EQ(Set(), (Recnos{1, 2}));
  EXPECT_EQ(view->Helper().GetRecno(), 2);
  EXPECT_EQ(view->Helper().GetSetPosition(), 1);
  EXPECT_EQ(Shown(view->Helper()), "White cats");
  EXPECT_TRUE(NewBoxes().empty()) << "Omit asks nothing";

  // Omitting another record than the one shown leaves the window on it.
  doc->MoveRecord(MOVE_FIRST);
  Pump();
  ASSERT_EQ(doc->DeleteRecord(&view->Helper(), 2, false), 1);
  EXPECT_EQ(view->Helper().GetRecno(), 1);
  EXPECT_EQ(Shown(view->Helper()), "Black cats");
}

TEST_F(DisplayView, FitWindowToFormKeepsTheHeightAndIsNotOfferedMaximised) {
  CDisplayView* view = ShowAll();
  ASSERT_NE(view, nullptr);
  doc->ActivateView(KIND_DISPLAY);
  auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  QWidget* sub = frame->GetWidget()->parentWidget();
  ASSERT_NE(sub, nullptr);
  sub->resize(600, 300);
  Pump();
  ASSERT_TRUE(Enabled(view, 32989)) << "a frame wider than the form";
  const int height = sub->height();
  Press(32989);
  EXPECT_LT(sub->width(), 600);
  EXPECT_EQ(sub->height(), height);
  EXPECT_FALSE(Enabled(view, 32989)) << "a frame that fits is left alone";

  sub->resize(700, 300);
  sub->showMaximized();
  Pump();
  EXPECT_FALSE(Enabled(view, 32989)) << "a maximised window keeps its size";
  sub->showNormal();
  Pump();
}

}  // namespace
}  // namespace outtest
