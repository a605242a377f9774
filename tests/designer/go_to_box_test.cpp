// Go to Box: in a designer the record area's boxes in tab order and the
// margin area's in list order, hidden boxes left out, and the message of an
// empty form; in the display and edit windows of the running program the
// command's dialog makes the chosen box current.
#include <gtest/gtest.h>

#include <QListWidget>

#include "app/window_kind_ids.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_view_helper.h"
#include "forms/surface/go_to_box_dlg.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "tests/forms/surface_fixture.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/query/view_report_options_dlg.h"

namespace gotobox {
namespace {

// Checks which boxes the dialog lists, in what order, and that OK selects the box behind the
// chosen row. The first group calls GoToBox on a designer surface, where 1 means that a box was
// selected and 0 that none was. The second sends the command to the main window and compares the
// helper's current box with ListedBoxes. Both read the rows inside the dialog's responder, while
// the list is still there.
constexpr uint16_t IDS_FORM_EMPTY = 16842;
constexpr UINT ID_GO_TO_BOX = 32789;

// A missing list gives no rows, so it shows up as a failed comparison and not as a crash.
std::vector<std::string> Rows(CWnd& dlg) {
  std::vector<std::string> rows;
  auto* list = dlg.GetDlgItemWidget<QListWidget>(CGoToBoxDlg::kList);
  for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

using Lines = std::vector<std::string>;
using GoToBoxDialog = surfacetest::SurfaceTest;

TEST_F(GoToBoxDialog, TheRecordAreaIsListedInTabOrderWithoutHiddenBoxes) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {surfacetest::At(1, 10, 10), surfacetest::At(2, 10, 60), surfacetest::At(3, 10, 110),
                     surfacetest::At(4, 10, 160)};
  // Fields 1 to 4 get the tabs 2, 1, 4 and 3, so by tab they run Author (2), Title (1), Notes (4),
  // Year (3). With Year hidden, row 2 is Notes, the box at index 3.
  const uint16_t tabs[] = {2, 1, 4, 3};
  for (size_t i = 0; i < 4; ++i) def.recordBoxes[i].m_tabOrder = tabs[i];
  auto s = OpenSurface(def);
  Box(*s, 2)->m_state |= BOXS_HIDDEN;  // Year
  // Held by pointer so that it can be dropped before the second responder below takes over.
  auto dialogs = std::make_unique<platform::DialogResponder>();
  dialogs->then<CGoToBoxDlg>([](CGoToBoxDlg& dlg) {
    EXPECT_EQ(Rows(dlg), (Lines{"<field=Author>", "<field=Title>", "<field=Notes>"}));
    EXPECT_EQ(dlg.GetDlgItemWidget<QListWidget>(CGoToBoxDlg::kList)->currentRow(), 0);
    EXPECT_EQ(dlg.m_nIDHelp, 2062u);
    platform::Choose(dlg, CGoToBoxDlg::kList, 2);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(s->GoToBox(IDS_FORM_EMPTY), 1);
  EXPECT_EQ(s->PrimaryBox(), Box(*s, 3));
  EXPECT_EQ(s->SelectionCount(), 1u);
  dialogs.reset();

  // Cancel leaves the selection.
  platform::DialogResponder cancelled;
  cancelled.then<CGoToBoxDlg>([](CGoToBoxDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  EXPECT_EQ(s->GoToBox(IDS_FORM_EMPTY), 0);
  EXPECT_EQ(s->PrimaryBox(), Box(*s, 3));
}

TEST_F(GoToBoxDialog, TheMarginAreaIsListedInListOrderWithoutItsHiddenBox) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {surfacetest::At(1, 10, 10)};
  for (uint16_t field : {4, 2, 3}) {
    // The tops come out as 40, 20 and 30, so a list sorted by position would put Year before
    // Notes.
    BOXDEF margin = surfacetest::At(field, 10, static_cast<int16_t>(10 * field));
    margin.m_area = BOXA_MARGIN;
    margin.m_anchorMode = ANCHOR_FORM;
    margin.m_tabOrder = static_cast<uint16_t>(5 - field);
    def.marginBoxes.push_back(margin);
  }
  auto s = OpenSurface(def);
  // GoToBox works on the list that listCode names, so the margin has to be made the current one
  // first.
  s->listCode = BOXLIST_MARGIN;
  // Index 1 is field 2, Author, the second one pushed above.
  s->GetBoxList(BOXLIST_MARGIN)->At(1)->m_state |= BOXS_HIDDEN;
  platform::DialogResponder dialogs;
  dialogs.then<CGoToBoxDlg>([](CGoToBoxDlg& dlg) {
    EXPECT_EQ(Rows(dlg), (Lines{"<field=Notes>", "<field=Year>"}));
    // No row is chosen here: the dialog starts on the first one, so OK selects index 0.
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(s->GoToBox(IDS_FORM_EMPTY), 1);
  EXPECT_EQ(s->PrimaryBox(), s->GetBoxList(BOXLIST_MARGIN)->At(0));
}

TEST_F(GoToBoxDialog, AnEmptyFormSaysSoInsteadOfOpeningTheDialog) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {surfacetest::At(1, 10, 10)};
  auto s = OpenSurface(def);
  // The deleted box still sits in the list, so the form has to count as empty by its live boxes
  // and not by the list's size.
  Box(*s, 0)->m_state |= BOXS_DELETED;
  platform::DialogResponder dialogs;  // no dialog may come up
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(s->GoToBox(IDS_FORM_EMPTY), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(), "There are no boxes to select. The form is empty.");
  // The flags also carry the buttons; the mask leaves just the icon to compare.
  EXPECT_EQ(boxes.boxes()[0].flags & MB_ICONMASK, MB_ICONERROR);
  EXPECT_TRUE(dialogs.shown().empty());
}

// --- In the running program -----------------------------------------------------------------

class GoToBoxDialogInWindows : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    Options().AutoReportOpt = RESULTS_DISPLAY;
    doc = Open();
    ASSERT_NE(doc, nullptr);
    doc->OnFindAllRecords();
    Pump();
  }
  // Go to Box pressed in the active window, choosing the second row.
  Lines Press() {
    Lines rows;
    platform::DialogResponder dialogs;
    // The dialog runs and closes within SendMessage, so rows is filled before it is returned. The
    // responder is local, which gives each call a fresh queue.
    dialogs.then<CGoToBoxDlg>([&rows](CGoToBoxDlg& dlg) {
      rows = Rows(dlg);
      platform::Choose(dlg, CGoToBoxDlg::kList, 1);
      platform::Press(dlg, IDOK);
    });
    Main()->SendMessage(WM_COMMAND, ID_GO_TO_BOX);
    Pump();
    EXPECT_EQ(dialogs.pending(), 0u);
    return rows;
  }
  CFvarTNGDoc* doc = nullptr;
};

TEST_F(GoToBoxDialogInWindows, TheDisplayAndEditWindowsMakeTheChosenBoxCurrent) {
  for (UINT kind : {KIND_DISPLAY, KIND_EDIT}) {
    if (kind == KIND_EDIT) {
      // The find brought up the display window only; the edit window needs a record opened in it
      // before it can be activated.
      ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
    }
    ASSERT_EQ(doc->ActivateView(kind), 1) << kind;
    Pump();
    CFormWindowViewHelper* helper = doc->FormHelperOfKind(kind);
    ASSERT_NE(helper, nullptr) << kind;
    const Lines rows = Press();
    ASSERT_GE(rows.size(), 2u) << kind;
    // The dialog is gone by now, so its list is built again from the helper. Equal sizes let row
    // 1, the one Press chose, stand for listed[1].
    const std::vector<CBox*> listed = CGoToBoxDlg::ListedBoxes(*helper);
    ASSERT_EQ(listed.size(), rows.size()) << kind;
    EXPECT_EQ(helper->CurrentBox(), listed[1]) << kind;
  }
}

}  // namespace
}  // namespace gotobox
