// The designers' dialogs in the running program: Display > Select Forms
// changes the display window's form, Maintain > Default Forms stores a
// default another session sees, and Open Skeleton opens a stored skeleton
// (a window opened for one closes when it is cancelled).
#include <gtest/gtest.h>

#include "app/dialogs/save_object_dlg.h"
#include "designer/select_form_dlg.h"
#include "designer/select_window_form_dlg.h"
#include "editing/skeleton/rec_skel_view.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_definition.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/ask_load_object_dlg.h"
#include "textbase/form_selection.h"
#include "textbase/query/view_report_options_dlg.h"

namespace doctest {
namespace {

// Runs the form and skeleton commands on an open document and checks their effect there or in a
// second session. SetUp finds all records, which brings up the display window, and stores the
// public form Cards for the tests to choose. The commands wait on dialogs, so the answers are
// queued before a command is sent, and a pending count of zero shows that they were used. Windows
// are looked up anew after a step that can reload or close them.
constexpr UINT ID_SELECT_FORMS = 32815;
constexpr UINT ID_DEFAULT_FORMS = 33019;
constexpr UINT ID_EDIT_SKELETON = 32808;

// A display form of one box showing the Title field.
std::vector<uint8_t> TitleForm() {
  FORMDEF def;
  def.form.horizontalUnits = 1;
  def.form.verticalUnits = 1;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  // The reference stays valid because no further box is added to the vector.
  BOXDEF& box = def.recordBoxes.emplace_back();
  box.m_type = BOXT_FIELD;
  box.m_area = BOXA_RECORD;
  box.m_width = 300;
  box.m_items.emplace_back().field = 1;
  return frmWriteDefinition(def, 96);
}

class FormSelectionWindows : public DocumentTest {
 protected:
  // The display option is set before the find, which opens the results by it. A failed ASSERT here
  // keeps the test body from running, so the tests can use doc without a null check.
  void SetUp() override {
    DocumentTest::SetUp();
    Options().AutoReportOpt = RESULTS_DISPLAY;
    doc = Open();
    ASSERT_NE(doc, nullptr);
    doc->OnFindAllRecords();
    Pump();
    TBOBJINFO cards;
    cards.name = "Cards";
    cards.flags = OBJF_PUBLIC | OBJF_DISPLAY;
    ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, cards, TitleForm()), 0);
  }
  CDBHeader& Header() { return *doc->GetDBCtx()->engPrimaryDBh(); }
  void Press(UINT command) {
    Main()->SendMessage(WM_COMMAND, command);
    Pump();
  }
  // Chooses "Cards" for the display row of Select Forms.
  void ChooseCardsForDisplay() {
    dialogs.then<CSelectFormDlg>([this](CSelectFormDlg& d) {
      // Queued from inside the outer dialog, before 3810 opens the inner one, so the answers
      // follow the order in which the dialogs appear.
      dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& w) {
        platform::Choose(w, 3360, 1);
        EXPECT_EQ(w.GetDlgItemText(3078), "Cards");
        platform::Press(w, IDOK);
      });
      platform::Press(d, 3810);
      EXPECT_EQ(d.GetDlgItemText(3806), "Cards (public)");
      platform::Press(d, IDOK);
    });
  }
  // Null means that the window is not open, and the tests use it as their check for a closed one.
  // The helper belongs to the view, so fetch it again after a close or a change of form.
  CRecSkelViewHelper* Skeleton() {
    auto* view = dynamic_cast<CRecSkelView*>(doc->FindViewOfKind(KIND_RECORD_SKELETON));
    return view ? &view->SkeletonHelper() : nullptr;
  }

  CFvarTNGDoc* doc = nullptr;
  platform::DialogResponder dialogs;
};

TEST_F(FormSelectionWindows, SelectFormsReloadsTheDisplayWindowWithTheChosenForm) {
  auto* display = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(display, nullptr);
  // The window starts without a stored form, so the name found below comes from the command.
  EXPECT_TRUE(display->m_reference.flags & OBJF_NONE);
  doc->ActivateView(KIND_DISPLAY);
  ChooseCardsForDisplay();
  Press(ID_SELECT_FORMS);
  EXPECT_EQ(dialogs.pending(), 0u);
  display = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_DISPLAY));
  EXPECT_EQ(display->m_reference.name, "Cards");
  // Cards has a single box, so the count shows that the boxes were loaded and not just the name.
  EXPECT_EQ(display->Context().recordBoxes.Size(), 1u);
}

TEST_F(FormSelectionWindows, DefaultFormsAreSeenByAnotherSession) {
  dialogs.then<CSelectFormDlg>([this](CSelectFormDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Select Default Forms");
    dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& w) {
      platform::Choose(w, 3360, 1);
      platform::Press(w, IDOK);
    });
    platform::Press(d, 3810);
    platform::Press(d, IDOK);
  });
  Press(ID_DEFAULT_FORMS);
  EXPECT_EQ(dialogs.pending(), 0u);
  // A context of its own has to get the default from the textbase, not from what the first session
  // holds in memory.
  CDBCtx other;
  ASSERT_EQ(tb.Open(other), ST_OK);
  EXPECT_EQ(other.engPrimaryDBh()->CurrentForms()[0].name, "Cards");
  dbCloseTextbase(other);
}

TEST_F(FormSelectionWindows, OpenSkeletonOpensAStoredOneAndCancelClosesAWindowOpenedForOne) {
  // A stored skeleton, saved from the editor.
  doc->ShowWindowOfKind(KIND_RECORD_SKELETON);
  Pump();
  ASSERT_NE(Skeleton(), nullptr);
  dialogs.then<CSaveObjectDlg>([](CSaveObjectDlg& d) {
    platform::Type(d, 3078, "Fiction");
    platform::Press(d, IDOK);
  });
  // The queued save dialog supplies the name during this call; 0 means that the skeleton was
  // stored.
  ASSERT_EQ(Skeleton()->SaveSkeleton(true), 0);
  doc->CloseWindowOfKind(KIND_RECORD_SKELETON);
  Pump();
  ASSERT_EQ(Skeleton(), nullptr);

  // Edit Record Skeleton opens its window for the skeleton chosen.
  dialogs.then<CAskLoadObject>([](CAskLoadObject& d) {
    EXPECT_EQ(d.GetWindowText(), "Open Record Skeleton");
    EXPECT_EQ(d.GetDlgItemText(3119), "");
    platform::Press(d, IDOK);  // the first saved one
  });
  Press(ID_EDIT_SKELETON);
  Pump();
  ASSERT_NE(Skeleton(), nullptr);
  EXPECT_EQ(Skeleton()->CurrentSkeleton().info.name, "Fiction");
  // A window opened just for the choice closes on Cancel, so its mark must be gone once a skeleton
  // is loaded.
  EXPECT_FALSE(Skeleton()->m_helperFlags & kOpenedForSkeleton);
  doc->CloseWindowOfKind(KIND_RECORD_SKELETON);
  Pump();

  dialogs.then<CAskLoadObject>([](CAskLoadObject& d) { platform::Press(d, IDCANCEL); });
  Press(ID_EDIT_SKELETON);
  Pump();
  EXPECT_EQ(Skeleton(), nullptr);
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(FormSelectionWindows, TheSkeletonWindowTakesANewEditFormWithItsSkeleton) {
  TBOBJINFO entry;
  entry.name = "Entry";
  entry.flags = OBJF_PUBLIC | OBJF_EDIT;
  ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, entry, TitleForm()), 0);
  doc->ShowWindowOfKind(KIND_RECORD_SKELETON);
  Pump();
  ASSERT_NE(Skeleton(), nullptr);
  Skeleton()->FindFieldBox(1)->SetValueText("Untitled draft");
  dialogs.then<CSaveObjectDlg>([](CSaveObjectDlg& d) {
    platform::Type(d, 3078, "Drafts");
    platform::Press(d, IDOK);
  });
  ASSERT_EQ(Skeleton()->SaveSkeleton(true), 0);

  dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& w) {
    EXPECT_EQ(w.GetWindowText(), "Select Record Edit Form");
    // Row 1 is Entry here, although Cards was stored earlier: Cards is flagged for display only
    // and is not offered as an edit form.
    platform::Choose(w, 3360, 1);
    platform::Press(w, IDOK);
  });
  ASSERT_EQ(doc->SelectFormsOfKind(SELDLG_WINDOW_FORM, FSEL_EDIT), 1);
  Pump();
  ASSERT_NE(Skeleton(), nullptr);
  EXPECT_EQ(Skeleton()->m_reference.name, "Entry");
  EXPECT_EQ(Skeleton()->Context().recordBoxes.Size(), 1u);
  EXPECT_EQ(Skeleton()->CurrentSkeleton().info.name, "Drafts");
  const CBox* title = Skeleton()->FindFieldBox(1);
  ASSERT_NE(title, nullptr);
  // Entry's only box shows field 1, the field typed into before, so the draft has a place in the
  // new form.
  EXPECT_EQ(title->Contents()->Text(), "Untitled draft");
}

}  // namespace
}  // namespace doctest
