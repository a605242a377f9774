// The form designer in the running program on a real textbase: Design Form
// and its Open Form, a tabular report form reordered with the mouse and
// saved for the report window, a saved change reloading the windows of the
// form (an edit window asked about its record first), and Preview showing
// the unsaved design.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "app/dialogs/save_object_dlg.h"
#include "designer/select_form_dlg.h"
#include "designer/select_window_form_dlg.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_definition.h"
#include "output/display_prev_view.h"
#include "tests/designer/designer_fixture.h"

namespace designertest {
namespace {

constexpr UINT ID_DISPLAY_REPORT = 32809;
constexpr UINT ID_EDIT_RECORD = 32800;

class FormDesignerWindow : public DesignerTest {
 protected:
  // A stored tabular report form of Title and Author.
  void StoreTitleAuthor() {
    FORMDEF def;
    def.form.layoutKind = LAYOUT_TABULAR;
    def.form.horizontalUnits = 1;
    def.form.verticalUnits = 1;
    LOGFONT font;
    font.lfHeight = -16;
    def.form.fonts = {font, font};
    for (uint16_t field : {1, 2}) {
      BOXDEF& box = def.recordBoxes.emplace_back();
      box.m_type = BOXT_FIELD;
      box.m_area = BOXA_RECORD;
      box.m_width = 200;
      box.m_items.emplace_back().field = field;
    }
    TBOBJINFO info;
    info.name = "Titles";
    info.flags = OBJF_PRIVATE | OBJF_REPORT;
    ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
  }
  std::vector<uint16_t> Fields(CFormWindowViewHelper& helper) {
    std::vector<uint16_t> fields;
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && !box->m_items.empty()) fields.push_back(box->m_items[0].field);
    return fields;
  }
  // Drags a box by its label with the mouse.
  void DragBox(CBox* box, int dx) {
    QWidget* widget = box->GetWidget();
    ASSERT_NE(widget, nullptr);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(widget, QPoint(4 + dx * step / 4, 4));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4 + dx, 4));
    Pump();
  }
  // Select Forms, the report row given the form of that name.
  void ChooseReportForm(const QString& name) {
    dialogs.then<CSelectFormDlg>([this, name](CSelectFormDlg& d) {
      dialogs.then<CSelectWindowFormDlg>([name](CSelectWindowFormDlg& w) {
        auto* list = w.GetDlgItemWidget<QListWidget>(3360);
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->count(); ++row)
          if (list->item(row)->text().startsWith(name)) platform::Choose(w, 3360, row);
        platform::Press(w, IDOK);
      });
      platform::Press(d, 3812);
      platform::Press(d, IDOK);
    });
  }
};

TEST_F(FormDesignerWindow, DesignFormAsksForTheFormAndCancelClosesIt) {
  EXPECT_EQ(Design([](CAskLoadObject& d) { platform::Press(d, IDCANCEL); }), nullptr);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(dialogs.shown().size(), 1u);
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  EXPECT_EQ(View()->DesignHelper().m_reference.name, View()->DesignHelper().UntitledName());
  EXPECT_TRUE(View()->DesignHelper().HoldsLock() == false);
}

TEST_F(FormDesignerWindow, AColumnDraggedPastAnotherReordersTheReportWindow) {
  StoreTitleAuthor();
  ASSERT_NE(Design([](CAskLoadObject& d) { ChooseSaved(d, "Titles"); }), nullptr);
  CFormDesignViewHelper& h = Helper();
  ASSERT_EQ(Fields(h), (std::vector<uint16_t>{1, 2}));
  CBox* title = h.Context().recordBoxes.At(0);
  DragBox(title, title->m_boxRect.Width() + 20);
  ASSERT_EQ(Fields(h), (std::vector<uint16_t>{2, 1})) << "Title went behind Author";
  AnswerSaveAs("Short list", OBJF_REPORT);
  Press(32923);
  ASSERT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(h.m_reference.name, "Short list");
  // Select Forms makes it the report form; the report shows Author first.
  doc->ActivateView(KIND_DISPLAY);
  ChooseReportForm("Short list");
  Press(32815);
  ASSERT_EQ(dialogs.pending(), 0u);
  Press(ID_DISPLAY_REPORT);
  auto* report = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_REPORT));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->m_reference.name, "Short list");
  EXPECT_EQ(Fields(*report), (std::vector<uint16_t>{2, 1}));
  // Delete Box on Author and Save: the open report window reloads.
  doc->ActivateView(KIND_FORM_DESIGNER);
  Pump();
  h.ClearSelection();
  h.AddToSelection(h.Context().recordBoxes.At(0));
  Press(32928);
  Press(32922);
  report = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_REPORT));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Fields(*report), (std::vector<uint16_t>{1}));
}

TEST_F(FormDesignerWindow, SavingTheEditFormAsksForTheEditedRecordThenReloadsIt) {
  StoreForm("Editing", OBJF_PUBLIC | OBJF_EDIT, {1});
  TBOBJINFO editing;
  editing.name = "Editing";
  editing.flags = OBJF_PUBLIC | OBJF_EDIT;
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_EDIT, editing, CURRENT_BY_USER), ST_OK);
  tbfRefreshPreferences(Header());
  Press(ID_EDIT_RECORD);
  auto* edit = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_EDIT));
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->m_reference.name, "Editing");
  ASSERT_EQ(Fields(*edit), (std::vector<uint16_t>{1}));
  CBox* titleBox = edit->Context().recordBoxes.At(0);
  titleBox->SetValueText("Grey cats");
  ASSERT_TRUE(edit->HasModifiedBoxes());
  // The designer adds Author's box and saves under the same name.
  ASSERT_NE(Design([](CAskLoadObject& d) { ChooseSaved(d, "Editing"); }), nullptr);
  CFormDesignViewHelper& h = Helper();
  CBox* added = h.AddDesignBox(BOXK_FIELD);
  ASSERT_NE(added, nullptr);
  added->m_items.clear();
  added->m_items.emplace_back().field = 2;
  boxes.answer(IDYES);  // save the record being edited
  ASSERT_EQ(h.SaveObject(false), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().front().find("save"), std::string::npos) << Boxes().front();
  EXPECT_EQ(testing_support::TextbaseFixture::Value(*doc->GetDBCtx(), edit->GetRecno(), "Title"), "Grey cats");
  edit = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_EDIT));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Fields(*edit), (std::vector<uint16_t>{1, 2}));
}

TEST_F(FormDesignerWindow, PreviewShowsTheDesignNotYetSaved) {
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();
  CBox* box = h.AddDesignBox(BOXK_FIELD);
  ASSERT_NE(box, nullptr);
  box->m_items.clear();
  box->m_items.emplace_back().field = 1;
  ASSERT_TRUE(View()->IsCommandEnabled(32931));
  Press(32931);
  auto* preview = dynamic_cast<CDisplayPrevView*>(doc->FindViewOfKind(KIND_PREVIEW));
  ASSERT_NE(preview, nullptr);
  const CBoxList& boxesShown = preview->Helper().Context().recordBoxes;
  ASSERT_EQ(boxesShown.LiveCount(), 1u);
  const CBox* shown = boxesShown.AtLivePosition(0);
  ASSERT_TRUE(shown->Contents());
  EXPECT_TRUE(shown->Contents()->Text().contains("cats") || shown->Contents()->Text().contains("Dogs"))
      << shown->Contents()->Text().toStdString();
  TBOBJINFO untitled;
  untitled.name = h.UntitledName();
  untitled.flags = OBJF_PRIVATE;
  EXPECT_FALSE(tbfObjectExists(Header(), OBJ_FORM, untitled)) << "nothing was saved";
}

}  // namespace
}  // namespace designertest
