// Choosing the forms the windows use: Select Forms through the selection
// dialog (a test stands in for the designers' dialog), the secondary
// textbase's choice, Select Record Skeleton, forms renamed in a designer,
// the textbase defaults, the options' reloads, the designers' starts and
// the enabling of the commands.
#include <gtest/gtest.h>

#include "app/command_table.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/form_definition.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/cmd_ui.h"
#include "tests/textbase/record_fixture.h"
#include "textbase/form_selection.h"

namespace doctest {
namespace {

// A display form of one box showing the Title field.
std::vector<uint8_t> TitleForm() {
  // The definition holds a single record box with a single item, which is enough for a window to
  // load and for the option test to find a first box to mark.
  FORMDEF def;
  def.form.horizontalUnits = 1;
  def.form.verticalUnits = 1;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  BOXDEF& box = def.recordBoxes.emplace_back();
  box.m_type = BOXT_FIELD;
  box.m_area = BOXA_RECORD;
  box.m_width = 300;
  FBOXITEM& item = box.m_items.emplace_back();
  item.field = 1;
  return frmWriteDefinition(def, 96);
}

TBOBJINFO Public(const std::string& name) {
  TBOBJINFO info;
  info.name = name;
  info.flags = OBJF_PUBLIC;
  return info;
}

class FormSelection : public RecordFixture {
 protected:
  void SetUp() override {
    RecordFixture::SetUp();
    // Both forms have the same contents and differ only in name, so the tests tell them apart by
    // m_reference.name and by the stored choice, not by what the window shows.
    for (const char* name : {"First", "Second"}) Save(*Header(), OBJ_FORM, name);
  }
  void TearDown() override {
    // The installed functions capture the fixture and locals of a test by reference. Both are
    // emptied here so that none is left to be called after those are gone.
    docSetFormSelectionDialog({});
    docSetInitialElementChooser({});
    RecordFixture::TearDown();
  }
  CDBHeader* Header() { return doc->GetDBCtx()->engPrimaryDBh(); }
  // A failed assertion leaves only this function, not the test that called it. The tests that
  // follow a Save therefore notice a missing form by their own checks.
  static void Save(CDBHeader& header, int kind, const std::string& name) {
    TBOBJINFO info = Public(name);
    ASSERT_EQ(tbfSaveObject(header, kind, info, TitleForm()), 0);
  }
  // The stored current choice of a class: the user's, or the textbase's
  // default.
  static std::string Current(CDBHeader& header, int entry, int defaults = 0) {
    // The entry number picks the form class, as the tests below use it: 0 display, 1 edit, 2
    // report, 3 printing, 4 query screen, 5 record skeleton. With defaults at 0 the user's choice
    // is read, with 1 the textbase's default.
    FSELEDIT selection;
    tbfGetCurrent(header, selection, defaults);
    return selection.entries[entry].info.name;
  }
  CPersistentViewHelper* HelperOf(UINT kind) { return CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(kind)); }
  // Whether the document's own rule offers a command (the program's rule of
  // unbuilt commands left aside).
  bool Enabled(UINT id) { return EnabledByOwnRule(doc, id); }

  std::vector<int> codes;  // the dialog codes the selection dialog was run with
};

// The installed function plays the user: it fills in entry 0 and answers OK. The test then follows
// the choice to the three places it can show, the user's stored choice, the textbase default and
// the open window.
TEST_F(FormSelection, SelectFormsMakesTheChosenDisplayFormCurrentAndReloadsTheWindow) {
  CPersistentViewHelper* display = HelperOf(KIND_DISPLAY);
  ASSERT_NE(display, nullptr);
  const std::string before = display->m_reference.name;
  docSetFormSelectionDialog([&](int code, CDBCtx&, CDBHeader&, FSELEDIT& selection, int) {
    codes.push_back(code);
    EXPECT_TRUE(selection.options & FSEL_OPTION_CURRENT);
    EXPECT_EQ(selection.dialogMode, kFormSelectionDialogMode);
    selection.entries[0].chosen = 1;
    selection.entries[0].info = Public("Second");
    return IDOK;
  });
  // The result is 1 when a choice was taken; the cancelled and the unknown selection below both
  // give 0.
  EXPECT_EQ(doc->SelectFormsOfKind(SELDLG_FORMS, 0), 1);
  EXPECT_EQ(codes, std::vector<int>{SELDLG_FORMS});
  EXPECT_EQ(Current(*Header(), 0), "Second");           // the user's choice (kind 1, by the user)
  EXPECT_NE(Current(*Header(), 0, 1), "Second");        // the textbase default stays
  EXPECT_EQ(HelperOf(KIND_DISPLAY)->m_reference.name, "Second");
  EXPECT_NE(before, "Second");
  EXPECT_EQ(HelperOf(KIND_DISPLAY)->GetRecno(), display->GetRecno());

  // Cancel changes nothing; an unknown code runs no dialog.
  docSetFormSelectionDialog([&](int code, CDBCtx&, CDBHeader&, FSELEDIT& selection, int) {
    codes.push_back(code);
    selection.entries[0].chosen = 1;
    selection.entries[0].info = Public("First");
    // The entry is filled in although the answer is Cancel. It is thus the answer, not the chosen
    // mark, that decides whether "First" is stored.
    return IDCANCEL;
  });
  EXPECT_EQ(doc->SelectFormsOfKind(SELDLG_FORMS, 0), 0);
  EXPECT_EQ(doc->SelectFormsOfKind(4999, 0), 0);
  // One run came from the OK above and one from the Cancel; code 4999 added none.
  EXPECT_EQ(codes.size(), 2u);
  EXPECT_EQ(Current(*Header(), 0), "Second");
}

TEST_F(FormSelection, WithoutAnInstalledDialogTheDocumentAnswersCancel) {
  // The program installs the designers' dialogs; a program without them
  // chooses nothing.
  EXPECT_TRUE(fwCommandBuilt(32815));
  EXPECT_TRUE(fwCommandBuilt(33019));
  // Empty functions stand for a program that installed no dialogs. Both calls then give 0, the
  // same result as a cancelled dialog.
  docSetFormSelectionDialog({});
  docSetInitialElementChooser({});
  EXPECT_EQ(doc->SelectFormsOfKind(SELDLG_FORMS, 0), 0);
  EXPECT_EQ(doc->ChangeTextbaseDefaults(ELEMDLG_FORMS), 0);
}

TEST_F(FormSelection, WithTheSecondaryEditWindowActiveOnlyTheSecondaryEditFormChanges) {
  OpenShelf();
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  // The secondary edit window is reached through the primary one: the record is opened for editing
  // first, then the record behind its Publisher box. The secondary header is fetched only after
  // that.
  ASSERT_EQ(doc->EditSecondaryRecord(*Edit(), Edit()->FindFieldBox(kShelfPublisher)), 0);
  ASSERT_EQ(doc->ActivateView(KIND_EDIT_SECONDARY), 1);
  CDBHeader* secondary = doc->GetDBCtx()->SecondaryHeader();
  ASSERT_NE(secondary, nullptr);
  Save(*secondary, OBJ_FORM, "Publisher Edit");
  // The primary textbase gets a form of its own, so that its edit entry could be changed. If it
  // stays the same below, that is not for want of a form.
  Save(*Header(), OBJ_FORM, "Shelf Edit");
  const std::string primaryEdit = Current(*Header(), 1);
  docSetFormSelectionDialog([&](int, CDBCtx&, CDBHeader& header, FSELEDIT& selection, int) {
    EXPECT_EQ(&header, secondary);
    // Both edit forms are marked as chosen, but only the secondary one may take effect while the
    // secondary window is active.
    selection.secondaryEdit.chosen = 1;
    selection.secondaryEdit.info = Public("Publisher Edit");
    selection.entries[1].chosen = 1;
    selection.entries[1].info = Public("Shelf Edit");
    return IDOK;
  });
  EXPECT_EQ(doc->SelectFormsOfKind(SELDLG_FORMS, 0), 1);
  // The secondaryEdit choice is stored as entry 1, the ordinary edit entry, of the secondary
  // textbase itself.
  EXPECT_EQ(Current(*secondary, 1), "Publisher Edit");
  EXPECT_EQ(Current(*Header(), 1), primaryEdit);
  EXPECT_EQ(HelperOf(KIND_EDIT_SECONDARY)->m_reference.name, "Publisher Edit");
}

// Typing first makes the record changed, so that applying another edit form has to ask about
// saving. Cancel must leave both the form choice and the typed text alone, while No gives up the
// text and lets the form change.
TEST_F(FormSelection, CancelInTheSaveQuestionStopsAChangeOfTheEditForm) {
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  Type(Edit(), "Title", "Changed");
  const std::string before = Current(*Header(), 1);
  // The answer is set before the call because the question comes up inside ApplySelectedForm.
  boxes.answer(IDCANCEL);
  EXPECT_EQ(doc->ApplySelectedForm(KIND_EDIT, Public("Second")), ASKSAVE_CANCEL);
  EXPECT_EQ(Boxes().back(), "Do you want to save the changes to this record?");
  EXPECT_EQ(Current(*Header(), 1), before);
  EXPECT_TRUE(Edit()->IsChanged());
  // No drops the changes and takes the form.
  boxes.answer(IDNO);
  EXPECT_EQ(doc->ApplySelectedForm(KIND_EDIT, Public("Second")), 0);
  EXPECT_EQ(Current(*Header(), 1), "Second");
  EXPECT_FALSE(Edit()->IsChanged());
  EXPECT_EQ(Stored(1), "Black cats");  // nothing was written
}

TEST_F(FormSelection, EachWindowKindTakesItsOwnFormClass) {
  Save(*Header(), OBJ_QUERY_SCREEN, "Screen");
  // Pairs each window kind with the entry its choice is stored in. The edit kind is left out here;
  // the test above covers it with its save question.
  const std::pair<UINT, int> map[] = {{KIND_DISPLAY, 0}, {KIND_REPORT, 2}, {KIND_PRINTING, 3}, {KIND_QUERY_SCREEN, 4}};
  for (const auto& [kind, entry] : map) {
    // "Second" was saved as a form only, so the query screen needs the name of an object saved as
    // a query screen.
    const char* name = kind == KIND_QUERY_SCREEN ? "Screen" : "Second";
    doc->ApplySelectedForm(kind, Public(name));
    EXPECT_EQ(Current(*Header(), entry), name) << kind;
  }
  // The command query window is not in the map above; applying a form to it still gives 0.
  EXPECT_EQ(doc->ApplySelectedForm(KIND_COMMAND_QUERY, Public("Second")), 0);
}

TEST_F(FormSelection, SelectRecordSkeletonStoresOrClearsTheSkeleton) {
  Save(*Header(), OBJ_SKELETON, "Usual");
  TBOBJINFO chosen = Public("Usual");
  // The function captures chosen by reference, so changing that variable later changes what the
  // second run of the dialog answers.
  docSetFormSelectionDialog([&](int code, CDBCtx&, CDBHeader&, FSELEDIT& selection, int) {
    EXPECT_EQ(code, SELDLG_SKELETON);
    selection.entries[5].chosen = 1;
    selection.entries[5].info = chosen;
    return IDOK;
  });
  EXPECT_EQ(doc->SelectFormsOfKind(SELDLG_SKELETON, 0), 1);
  EXPECT_EQ(Current(*Header(), 5), "Usual");
  // The choice has to reach the session's entries as well as the stored selection, so both are
  // checked.
  EXPECT_EQ(Header()->CurrentForms()[5].name, "Usual");
  chosen.Clear();
  // A cleared name with OBJF_NONE is how the dialog says "no skeleton". It still counts as a
  // choice, so the call gives 1 and the entry is emptied.
  chosen.flags = OBJF_NONE;
  EXPECT_EQ(doc->SelectFormsOfKind(SELDLG_SKELETON, 0), 1);
  EXPECT_NE(Current(*Header(), 5), "Usual");
  EXPECT_TRUE(Header()->CurrentForms()[5].name.empty());
}

// Three things share the name but for its case: the display form, a query screen and a private
// report entry. Only the public form was renamed, so only the display window and entry 0 may turn
// to "SECOND".
TEST_F(FormSelection, ARenamedFormReloadsOnlyItsWindowsAndKeepsItsCurrentEntry) {
  Save(*Header(), OBJ_QUERY_SCREEN, "Second");  // a query screen of the same name
  doc->ApplySelectedForm(KIND_DISPLAY, Public("Second"));
  doc->ApplySelectedForm(KIND_QUERY_SCREEN, Public("Second"));
  ASSERT_NE(doc->ShowWindowOfKind(KIND_QUERY_SCREEN), nullptr);
  ASSERT_EQ(HelperOf(KIND_DISPLAY)->m_reference.name, "Second");
  ASSERT_EQ(HelperOf(KIND_QUERY_SCREEN)->m_reference.name, "Second");
  // A private entry of the same name is another form.
  TBOBJINFO privateOne = Public("second");
  privateOne.flags = OBJF_PRIVATE;
  // Set straight into the session's entries, as no such private form is stored. Entry 2 must still
  // read "second" after the reload.
  Header()->CurrentForms()[2] = privateOne;

  // The designer renamed the form: only its case changed.
  TBOBJINFO renamed = Public("SECOND");
  // The stored object is renamed before the views are told, so that the reload can find the form
  // under its new name.
  ASSERT_EQ(tbfRenameObject(*Header(), OBJ_FORM, "Second", renamed), ST_OK);
  doc->ReloadFormInViews(renamed, 1, false);
  EXPECT_EQ(HelperOf(KIND_DISPLAY)->m_reference.name, "SECOND");
  EXPECT_EQ(HelperOf(KIND_QUERY_SCREEN)->m_reference.name, "Second");  // a query screen is another form type
  EXPECT_EQ(Header()->CurrentForms()[0].name, "SECOND");
  EXPECT_EQ(Header()->CurrentForms()[2].name, "second");
  // A window opened now takes the session's entry.
  doc->CloseWindowOfKind(KIND_DISPLAY);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  EXPECT_EQ(HelperOf(KIND_DISPLAY)->m_reference.name, "SECOND");
}

TEST_F(FormSelection, ChangeTextbaseDefaultsStoresTheChosenDefaults) {
  docSetInitialElementChooser([&](int templateId, CDBCtx&, FSELEDIT& selection) {
    codes.push_back(templateId);
    // This marks the dialog as working on the textbase's defaults, not on the user's own choice.
    EXPECT_EQ(selection.defaults, 1);
    selection.entries[0].chosen = 1;
    selection.entries[0].info = Public("First");
    return IDOK;
  });
  EXPECT_EQ(doc->ChangeTextbaseDefaults(ELEMDLG_FORMS), 1);
  EXPECT_EQ(codes, std::vector<int>{ELEMDLG_FORMS});
  // Read with defaults at 1, since the user's own choice is another value.
  EXPECT_EQ(Current(*Header(), 0, 1), "First");
}

TEST_F(FormSelection, NewFormOptionsReloadOnlyWindowsShowingAGeneratedForm) {
  // A mark on the first box tells whether the form was made anew.
  const auto mark = [&] { HelperOf(KIND_DISPLAY)->GetFirstBox()->m_label = "marked"; };
  const auto marked = [&] { return HelperOf(KIND_DISPLAY)->GetFirstBox()->m_label == "marked"; };
  // The test starts from a window on a generated form, which carries OBJF_NONE. Without that, the
  // first reload would have nothing to make anew.
  ASSERT_TRUE(HelperOf(KIND_DISPLAY)->m_reference.flags & OBJF_NONE);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_LOG_FILE), nullptr);
  mark();
  doc->ApplyFormOptions(PREFCHG_FORMS);
  // The log file window is not reloaded but closed by the change of options.
  EXPECT_EQ(doc->FindViewOfKind(KIND_LOG_FILE), nullptr);
  EXPECT_FALSE(marked()) << "the basic form is made anew";

  doc->ApplySelectedForm(KIND_DISPLAY, Public("First"));
  // Marked again because applying "First" gave the window another form; the mark must now outlast
  // both option changes.
  mark();
  doc->ApplyFormOptions(PREFCHG_FORMS);
  EXPECT_TRUE(marked()) << "a stored form stays as it is";
  doc->ApplyFormOptions(PREFCHG_FORM_BKG_COLOUR);
  EXPECT_TRUE(marked());
}

TEST_F(FormSelection, TheDesignersRememberWhereTheyCameFrom) {
  ASSERT_EQ(doc->ActivateView(KIND_DISPLAY), 1);
  EXPECT_EQ(doc->StartDesigner(KIND_FORM_DESIGNER), 0);
  EXPECT_NE(doc->FindViewOfKind(KIND_FORM_DESIGNER), nullptr);
  EXPECT_EQ(doc->GetDesignSourceKind(), KIND_DISPLAY);
  // Started again it only comes forward.
  doc->ActivateView(KIND_DISPLAY);
  // The number of windows is taken before the second start, so that a second designer window would
  // show as one more.
  const size_t windows = Windows(doc).size();
  EXPECT_EQ(doc->StartDesigner(KIND_FORM_DESIGNER), 0);
  EXPECT_EQ(Windows(doc).size(), windows);
  EXPECT_EQ(CFvarTNGDoc::WindowKindOf(doc->GetActiveView()), KIND_FORM_DESIGNER);

  // In a thesaurus textbase the thesaurus maintenance window makes way.
  Header()->options |= TBOPT_THESAURUS;
  ASSERT_NE(doc->ShowWindowOfKind(KIND_THESAURUS_MAINTENANCE), nullptr);
  EXPECT_EQ(doc->StartDesigner(KIND_QUERY_DESIGNER), 0);
  EXPECT_EQ(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE), nullptr);
  // Opened again because starting the query designer closed it. The skeleton designer is then
  // checked on its own.
  ASSERT_NE(doc->ShowWindowOfKind(KIND_THESAURUS_MAINTENANCE), nullptr);
  EXPECT_EQ(doc->EditRecordSkeleton(), 0);
  EXPECT_NE(doc->FindViewOfKind(KIND_RECORD_SKELETON), nullptr);
  EXPECT_EQ(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE), nullptr);
  // Takes back the option set above, so the header is as before when the fixture closes the
  // textbase.
  Header()->options &= static_cast<uint8_t>(~TBOPT_THESAURUS);
}

TEST_F(FormSelection, TheCommandsAreOfferedByTheirRules) {
  // A case sets some state bits and lists the commands that must then be on and off. The commands
  // in always are checked in each case besides.
  struct Case {
    uint32_t state;
    std::vector<UINT> on;
    std::vector<UINT> off;
  };
  const std::vector<UINT> search = {32815, 32823, 32920, 32816, 32824};
  const std::vector<UINT> skeleton = {32807, 32808};
  const std::vector<UINT> always = {32848};
  std::vector<UINT> all = search;
  all.insert(all.end(), skeleton.begin(), skeleton.end());
  // With no state bits all seven listed commands are on. STATE_SEARCH_DISABLED turns off both
  // groups, while 0x400 and 0x8 turn off only the two skeleton commands.
  const Case cases[] = {
      {0, all, {}},
      {STATE_SEARCH_DISABLED, always, all},
      {0x400, search, skeleton},
      {0x8, search, skeleton},
  };
  for (const Case& c : cases) {
    doc->SetState(c.state, true);
    for (UINT id : c.on) EXPECT_TRUE(Enabled(id)) << id << " with state " << c.state;
    for (UINT id : c.off) EXPECT_FALSE(Enabled(id)) << id << " with state " << c.state;
    for (UINT id : always) EXPECT_TRUE(Enabled(id)) << id << " with state " << c.state;
    // The bits are cleared again so that the next case is judged by its own state alone.
    doc->SetState(c.state, false);
  }
  // The textbase defaults need full access to a textbase that may be written.
  EXPECT_TRUE(Enabled(33019));
}

}  // namespace
}  // namespace doctest
