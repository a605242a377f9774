// The object manager in the program, offscreen: Maintain > Manage Textbase
// Elements and Sets > Manage Sets on a real textbase, with a second
// session holding locks, file and message boxes answered by the test.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "designer/object_manager_dlg.h"
#include "designer/rename_object_dlg.h"
#include "editing/skeleton/skeleton_text.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/security.h"
#include "app/window_kind_ids.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/print_dialog.h"
#include "tests/designer/definition_text_fixture.h"
#include "textbase/sets/set_file.h"

namespace doctest {
namespace {

using namespace deftext_test;

// Command ids handed to the document's OnCmdMsg by Run. Both open the same dialog class: with the
// first the kind box is visible, with the second it is hidden and the list holds sets.
constexpr int kManageElements = 32836;
constexpr int kManageSets = 33062;
// Control ids as the dialogs number them. PUBLIC and PRIVATE are radio buttons of the import
// destination question, not of the manager, so they are pressed in Destination rather than through
// the manager's dlg.
enum { KIND = 3310, LIST = 3079, DESCRIPTION = 3119, PRINT = 3071, IMPORT = 3073, EXPORT = 3074, DELETE = 3123,
       RENAME = 3173, SHOW_QUERY = 3099, CLOSE = 3070, PUBLIC = 3157, PRIVATE = 3158 };

// Builds a form of two record boxes: a labelled one showing the given field, and one showing field
// 2 twice. The move test counts on exactly two boxes and on field 1 putting the record's Title in
// the first of them.
FORMDEF SmallForm(uint16_t field) {
  FORMDEF def;
  def.form.fonts = SampleFonts();
  BOXDEF box = Box(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD);
  box.m_label = "Field";
  box.m_flags = BOXF_SHOW_LABEL;
  box.m_items.push_back(Field(field));
  def.recordBoxes.push_back(box);
  BOXDEF second = Box(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD);
  second.anchors = {0};
  second.m_items.push_back(Field(2));
  second.m_items.push_back(Field(2, 6));
  def.recordBoxes.push_back(second);
  return def;
}

class ObjectManager : public DefinitionTextTest {
 protected:
  // Seeds what the tests address by row number: forms Cards and Mine, query screen Quick, sets
  // Cats and Mixed, skeleton Blank. Adding or renaming an element here shifts rows and counts
  // below. A failed ASSERT in the base SetUp returns from that function alone, hence the
  // HasFailure check before the textbase is used.
  void SetUp() override {
    DefinitionTextTest::SetUp();
    if (HasFailure()) return;
    ASSERT_EQ(Store(OBJ_FORM, SmallForm(1), Element("Cards", OBJF_PUBLIC)), 0);
    ASSERT_EQ(Store(OBJ_FORM, SmallForm(3), Element("Mine", OBJF_PRIVATE)), 0);
    ASSERT_EQ(Store(OBJ_QUERY_SCREEN, SmallForm(1), Element("Quick", OBJF_PUBLIC)), 0);
    uint16_t names = 0;
    // The import returns how many sets it stored, here 2. Mixed refers to a set Dogs that the
    // fixture never creates; the rename test needs that reference to collide with a new name.
    ASSERT_EQ(docImportSetsFromFile(Header(),
                                    WriteText("sname=Cats\r\ntextbase=forms\r\nsdesc=the cats\r\nquery=\r\nfind Title CT cats\r\n\r\n"
                                              "sname=Mixed\r\ntextbase=forms\r\nsdesc=\r\nquery=\r\nfind (Title CT dogs) or ({Dogs})\r\n\r\n"),
                                    OBJF_PUBLIC, names),
              2);
    int seen = 0, problems = 0;
    ASSERT_EQ(edtImportSkeletons(Db(), WriteText("skname=Blank\r\ntextbase=forms\r\nskdesc=empty\r\nTitle=Dune\r\n$\r\n"),
                                 OBJF_PRIVATE, seen, problems),
              1);
  }

  // Runs a command of the document with the manager's steps.
  void Run(int command, std::function<void(CObjManagerDlg&)> steps) {
    // The steps are queued before the command is sent, because they have to run while the manager
    // is open inside OnCmdMsg. An ASSERT that fails in the steps returns from their lambda alone,
    // so CLOSE is still pressed and the dialog does not stay open.
    dialogs.then<CObjManagerDlg>([steps](CObjManagerDlg& dlg) {
      steps(dlg);
      platform::Press(dlg, CLOSE);
    });
    doc->OnCmdMsg(command, 0, nullptr, nullptr);
    // Nothing may be left in the queue: this fails if the manager never opened, and also if a
    // dialog queued by the steps, such as the destination question, was never asked.
    EXPECT_EQ(dialogs.pending(), 0u);
  }
  static QListWidget* List(CWnd& dlg) { return dlg.GetDlgItemWidget<QListWidget>(LIST); }
  // Reads the list widget anew at each call, so a call after a delete or an import sees the list
  // as the manager has refreshed it.
  static QStringList Rows(CWnd& dlg) {
    QStringList rows;
    for (int i = 0; i < List(dlg)->count(); ++i) rows << List(dlg)->item(i)->text();
    return rows;
  }
  static void Kind(CWnd& dlg, int row) { platform::Choose(dlg, KIND, row); }
  // Selects every row, as Ctrl+A in the list does.
  static void SelectAll(CWnd& dlg) { QTest::keyClick(List(dlg), Qt::Key_A, Qt::ControlModifier); }
  static bool Enabled(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }
  // Queues the answer to a save dialog, so it must come before the button press that opens the
  // dialog. The path is captured by value because the answer runs after this function has
  // returned. The IsOpenDialog check catches an open dialog appearing in its place.
  void SaveAs(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& d) {
      EXPECT_FALSE(d.IsOpenDialog());
      d.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }
  void OpenFile(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& d) {
      EXPECT_TRUE(d.IsOpenDialog());
      d.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }
  // Queues the answer to the question where an import goes, to be called before IMPORT is pressed.
  // Where the question is not expected, leave this out, or the queued answer stays pending and Run
  // reports it.
  void Destination(int radio) {
    // The preference is read now, not when the dialog opens, so a test has to set
    // SaveElementsPublic before calling this. With the preference at 0 the dialog must start on
    // PRIVATE, with any other value on PUBLIC.
    const bool publicFirst = Options().SaveElementsPublic != 0;
    dialogs.then<CAskObjImportDestDlg>([radio, publicFirst](CAskObjImportDestDlg& d) {
      EXPECT_EQ(d.GetWindowText().toStdString(), "Save Imported Elements In");
      // It starts where the preference saves new elements.
      EXPECT_EQ(d.IsDlgButtonChecked(PUBLIC), publicFirst ? 1 : 0);
      EXPECT_EQ(d.IsDlgButtonChecked(PRIVATE), publicFirst ? 0 : 1);
      platform::Press(d, radio);
      platform::Press(d, IDOK);
    });
  }
  // The boxes of "Cards" showing the first record, as label and text.
  static std::vector<std::string> Shown(CFvarTNGDoc* document) {
    // Opens the stored form through a view helper of its own, without the manager, so the texts
    // come from the form as saved in the textbase. A box without contents gives its label and an
    // empty text, which keeps the number of entries equal to the number of boxes.
    CPersistentViewHelper helper(KIND_DISPLAY);
    helper.SetDocument(document);
    const TBOBJINFO cards = Element("Cards", OBJF_PUBLIC);
    EXPECT_EQ(helper.OpenForm(&cards, 0), 0);
    helper.ShowRecord(1, 1, false);
    std::vector<std::string> texts;
    for (const auto& box : helper.GetBoxList(BOXLIST_RECORD)->Boxes())
      texts.push_back(box->m_label + ": " + (box->Contents() ? box->Contents()->Text().toStdString() : std::string()));
    helper.CloseForm();
    return texts;
  }
  // Gives an empty string when no box has appeared, so a comparison fails with a readable message
  // where back() on an empty list would be undefined.
  std::string LastBox() const { return Boxes().empty() ? std::string() : Boxes().back(); }

  // Answers for the program's own dialogs queue here and those for file and print dialogs in the
  // next member; message boxes are answered through boxes from the base fixture. The order between
  // a dialog and a message box is therefore not checked by the queues.
  platform::DialogResponder dialogs;
  platform::CommonDialogResponder files;
};

TEST_F(ObjectManager, CommandsOpenTheManagerOfTheirTemplate) {
  EXPECT_TRUE(EnabledByOwnRule(doc, kManageElements));
  EXPECT_TRUE(EnabledByOwnRule(doc, kManageSets));
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText().toStdString(), "Manage Textbase Elements");
    // isVisibleTo asks whether the box would show if its window did, so the answer does not depend
    // on the offscreen window really being on a screen.
    EXPECT_TRUE(dlg.GetDlgItemWidget<QComboBox>(KIND)->isVisibleTo(dlg.GetDlgItemWidget<QComboBox>(KIND)->window()));
    EXPECT_EQ(dlg.GetDlgItemWidget<QComboBox>(KIND)->count(), 4);
    EXPECT_EQ(Rows(dlg).size(), 2);
    EXPECT_TRUE(Rows(dlg)[0].startsWith("Cards"));
  });
  Run(kManageSets, [&](CObjManagerDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText().toStdString(), "Manage Sets");
    EXPECT_FALSE(dlg.GetDlgItemWidget<QComboBox>(KIND)->isVisibleTo(dlg.GetDlgItemWidget<QComboBox>(KIND)->window()));
    ASSERT_EQ(Rows(dlg).size(), 2);
    EXPECT_TRUE(Rows(dlg)[0].startsWith("Cats"));
    // No row was chosen by the test, so the description also shows that the manager opens with the
    // first set selected.
    EXPECT_EQ(dlg.GetDlgItemText(DESCRIPTION).toStdString(), "the cats");
  });
}

TEST_F(ObjectManager, ButtonsFollowTheSelectionAndTheKind) {
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    // The cases run in order on one open dialog and build on each other: "two forms" selects all
    // in the list left by "a form". Cases that merely change the kind expect Rename enabled, which
    // holds because the manager then selects a single row. Rename needs exactly one element, and
    // Show Query exactly one set.
    const struct {
      const char* what;
      std::function<void()> act;
      bool print, exportIt, deleteIt, rename, showQuery;
    } cases[] = {
        {"a form", [&] { platform::Choose(dlg, LIST, 1); }, true, true, true, true, false},
        {"two forms", [&] { SelectAll(dlg); }, true, true, true, false, false},
        {"none", [&] { platform::Choose(dlg, LIST, -1); }, false, false, false, false, false},
        {"a set", [&] { Kind(dlg, 2); }, true, true, true, true, true},
        {"two sets", [&] { SelectAll(dlg); }, true, true, true, false, false},
        {"a skeleton", [&] { Kind(dlg, 3); }, true, true, true, true, false},
        {"a query screen", [&] { Kind(dlg, 1); }, true, true, true, true, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      c.act();
      EXPECT_EQ(Enabled(dlg, PRINT), c.print);
      EXPECT_EQ(Enabled(dlg, EXPORT), c.exportIt);
      EXPECT_EQ(Enabled(dlg, DELETE), c.deleteIt);
      EXPECT_EQ(Enabled(dlg, RENAME), c.rename);
      EXPECT_EQ(Enabled(dlg, SHOW_QUERY), c.showQuery);
      // Import is checked in every case since it does not depend on a selection, not even on there
      // being one.
      EXPECT_TRUE(Enabled(dlg, IMPORT));
    }
  });
}

TEST_F(ObjectManager, PublicElementsAreLeftAloneWhereTheUserMayNotChangeThem) {
  // The textbase gets a master password and the session an access
  // password without the right to save elements.
  CDBHeader& h = Header();
  // Order matters: the index returned for the new access password is stored in the header together
  // with the access level, and dbSetDBAccess then works from the header.
  h.SetMasterPassword("master");
  h.passwordIndex = h.AddAccessPassword("plain", 0);
  h.accessLevel = PWL_ACCESS;
  ASSERT_EQ(dbSetDBAccess(h), ST_OK);
  // Guards the premise. If the session could still save public elements, the disabled buttons
  // expected below would have nothing to do with rights.
  ASSERT_FALSE(tbfPublicOK(h));
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    platform::Choose(dlg, LIST, 0);  // Cards, public
    EXPECT_FALSE(Enabled(dlg, DELETE));
    EXPECT_FALSE(Enabled(dlg, RENAME));
    EXPECT_TRUE(Enabled(dlg, EXPORT));
    platform::Choose(dlg, LIST, 1);  // Mine, private
    EXPECT_TRUE(Enabled(dlg, DELETE));
    EXPECT_TRUE(Enabled(dlg, RENAME));
    // Imports go to the user file without a question.
    const std::string path = tb.dir().file("mine.xpf");
    // Mine is still the selected row, so this exports the private form. Export stays available to
    // this user for public elements too, as it changes nothing in the textbase.
    SaveAs(path);
    boxes.answer(IDOK);
    platform::Press(dlg, EXPORT);
    OpenFile(path);
    boxes.answer(IDOK);
    platform::Press(dlg, IMPORT);
    EXPECT_EQ(LastBox(), "Imported 1 form out of 1 attempt.");
  });
  // The original Mine was not deleted before the import, so the name is taken and the imported
  // copy is stored as "Mine (2)" instead of replacing it.
  EXPECT_TRUE(tbfObjectExists(h, OBJ_FORM, Element("Mine (2)", OBJF_PRIVATE)));
}

TEST_F(ObjectManager, EachKindIsExportedDeletedAndImportedAgain) {
  const struct {
    int row;
    const char* name;
    uint16_t flags;
    const char* extension;
    const char* exported;
    const char* confirm;
    const char* deleted;
    const char* imported;
  } cases[] = {
      {0, "Cards", OBJF_PUBLIC, "xpf", "1 form out of a total of 1 request.", "Please confirm deleting form 'Cards'.",
       "Deleted 1 form out of a total of 1 request.", "Imported 1 form out of 1 attempt."},
      {1, "Quick", OBJF_PUBLIC, "xpq", "1 query screen out of a total of 1 request.",
       "Please confirm deleting query screen 'Quick'.", "Deleted 1 query screen out of a total of 1 request.",
       "Imported 1 query screen out of 1 attempt."},
      {2, "Cats", OBJF_PUBLIC, "xps", "1 set out of a total of 1 request.", "Please confirm deleting set 'Cats'.",
       "Deleted 1 set out of a total of 1 request.", "Imported 1 set out of 1 attempt."},
      {3, "Blank", OBJF_PRIVATE, "xpk", "1 record skeleton out of a total of 1 request.",
       "Please confirm deleting record skeleton 'Blank'.", "Deleted 1 record skeleton out of a total of 1 request.",
       "Imported 1 record skeleton out of 1 attempt."},
  };
  // Listed in the order of the kind box, so that a case's row picks both the entry in the dialog
  // and the object type looked up in the textbase.
  const uint8_t kinds[] = {OBJ_FORM, OBJ_QUERY_SCREEN, OBJ_SET, OBJ_SKELETON};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows 0 and 2 give 0, a start on private; rows 1 and 3 give 1, a start on public. Cards and
    // Cats then go to public and Blank to private against the preference, while Quick agrees with
    // it, so both changing and keeping the radio button are covered.
    Options().SaveElementsPublic = c.row % 2;  // both starts of the destination question
    const std::string path = tb.dir().file(std::string("element.") + c.extension);
    Run(kManageElements, [&](CObjManagerDlg& dlg) {
      Kind(dlg, c.row);
      platform::Choose(dlg, LIST, 0);
      SaveAs(path);
      boxes.answer(IDOK);
      platform::Press(dlg, EXPORT);
      EXPECT_EQ(LastBox(), "Exported to file " + path + ": " + c.exported);
      // Deleting asks first and reports afterwards, so the answers are queued as Yes, then OK. The
      // confirmation is accordingly the last box but one below.
      boxes.answer(IDYES);
      boxes.answer(IDOK);
      platform::Press(dlg, DELETE);
      ASSERT_GE(Boxes().size(), 2u);
      EXPECT_EQ(Boxes()[Boxes().size() - 2], c.confirm);
      EXPECT_EQ(LastBox(), c.deleted);
      // The element must really be gone before the import. Otherwise the final check would find
      // the old one, and the import would have to take another name.
      EXPECT_FALSE(tbfObjectExists(Header(), kinds[c.row], Element(c.name, c.flags)));
      OpenFile(path);
      Destination(c.flags == OBJF_PUBLIC ? PUBLIC : PRIVATE);
      boxes.answer(IDOK);
      platform::Press(dlg, IMPORT);
      EXPECT_EQ(LastBox(), c.imported);
    });
    EXPECT_TRUE(tbfObjectExists(Header(), kinds[c.row], Element(c.name, c.flags)));
  }
  // The form came back as it was: the reading of the file is the
  // definition text's (DefinitionText).
  EXPECT_TRUE(ReadFileText(tb.dir().file("element.xpf")).find("fname=Cards\r\n") != std::string::npos);
}

// Title is a field of the textbase and Colour is not. The unknown line is dropped and counted, and
// the skeleton is stored all the same, which makes two rows together with Blank.
TEST_F(ObjectManager, SkeletonsWithLinesOfNoFieldSaySoWhenImported) {
  const std::string path = WriteText("skname=Odd\r\ntextbase=forms\r\nskdesc=\r\nTitle=Dune\r\nColour=blue\r\n$\r\n");
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    Kind(dlg, 3);
    OpenFile(path);
    Destination(PRIVATE);
    boxes.answer(IDOK);
    platform::Press(dlg, IMPORT);
    EXPECT_EQ(LastBox(), "Imported 1 record skeleton out of 1 attempt, skipping 1 undefined field line.");
    EXPECT_EQ(Rows(dlg).size(), 2);
  });
}

TEST_F(ObjectManager, AnElementAnotherSessionChangesIsNeitherDeletedNorRenamed) {
  // A second session of another user on the same textbase.
  ASSERT_EQ(Store(OBJ_FORM, SmallForm(2), Element("Lists", OBJF_PUBLIC)), 0);
  // With Mine removed the forms are Cards in row 0 and Lists in row 1, so one selected form is
  // free and the other locked.
  ASSERT_EQ(tbfDeleteObject(Header(), OBJ_FORM, Element("Mine", OBJF_PRIVATE)), ST_OK);
  // Declared before the second session, which is opened with it, so that it is destroyed after
  // that session.
  auto other = tb.NewUser("user-b");
  CDBCtx second;
  ASSERT_EQ(tb.Open(second, 0, "forms", {}, other.get()), ST_OK);
  // The change lock is held by the second session while the manager runs in the first; it must
  // stay open until the end of the test for the refusals to occur.
  ASSERT_EQ(acfLockObject(*second.engPrimaryDBh(), Element("Lists", OBJF_PUBLIC), OBJLOCK_CHANGE), ST_OK);
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    platform::Choose(dlg, LIST, 1);  // Lists
    // One OK and no rename dialog are queued: the lock is found before a new name is asked for.
    boxes.answer(IDOK);
    platform::Press(dlg, RENAME);
    EXPECT_EQ(LastBox(), "Cannot rename this textbase element because someone else is changing it.");
    SelectAll(dlg);
    boxes.answer(IDYES);
    boxes.answer(IDOK);
    platform::Press(dlg, DELETE);
    ASSERT_GE(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[Boxes().size() - 2], "Please confirm deleting a total of 2 forms.");
    // A locked element does not stop the rest. Of the 2 requested, Cards is deleted and Lists is
    // kept, giving 1 out of 2 and one remaining row.
    EXPECT_EQ(LastBox(), "Deleted 1 form out of a total of 2 requests.");
    EXPECT_EQ(Rows(dlg).size(), 1);
  });
  EXPECT_FALSE(tbfObjectExists(Header(), OBJ_FORM, Element("Cards", OBJF_PUBLIC)));
  EXPECT_TRUE(tbfObjectExists(Header(), OBJ_FORM, Element("Lists", OBJF_PUBLIC)));
}

TEST_F(ObjectManager, ASetIsNotRenamedToANameItsQueryReads) {
  Run(kManageSets, [&](CObjManagerDlg& dlg) {
    platform::Choose(dlg, LIST, 1);  // Mixed: its query reads {Dogs}
    // The new name is typed as "dogs" while the query reads {Dogs}, so the refusal also shows that
    // set names are compared without regard to case.
    dialogs.then<CRenameObjectDlg>([](CRenameObjectDlg& d) {
      platform::Type(d, 3078, "dogs");
      platform::Press(d, IDOK);
    });
    boxes.answer(IDOK);
    platform::Press(dlg, RENAME);
    EXPECT_EQ(LastBox(), "Cannot save set 'dogs' because its query references a set with the same name.");
    // "Dogs and cats" merely begins with the name the query reads. It is accepted, which shows
    // that the whole name is compared, and no message box is queued for it.
    dialogs.then<CRenameObjectDlg>([](CRenameObjectDlg& d) {
      platform::Type(d, 3078, "Dogs and cats");
      platform::Press(d, IDOK);
    });
    platform::Choose(dlg, LIST, 1);
    platform::Press(dlg, RENAME);
  });
  EXPECT_TRUE(tbfObjectExists(Header(), OBJ_SET, Element("Dogs and cats", OBJF_PUBLIC)));
  EXPECT_FALSE(tbfObjectExists(Header(), OBJ_SET, Element("Mixed", OBJF_PUBLIC)));
}

TEST_F(ObjectManager, AnExportToAFullDiskCountsNothingWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A file whose every write fails for want of space.
  const std::string full = tb.dir().file("full.xpf");
  // The link gives the device an ordinary file name in the test's directory, so the path can be
  // chosen as an export file and recognised by "full.xpf" in the message.
  std::filesystem::create_symlink("/dev/full", full);
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    SelectAll(dlg);
    SaveAs(full);
    boxes.answer(IDOK);  // the write error
    boxes.answer(IDOK);
    platform::Press(dlg, EXPORT);
    ASSERT_GE(Boxes().size(), 2u) << ::testing::PrintToString(Boxes());
    EXPECT_NE(Boxes()[Boxes().size() - 2].find("full.xpf"), std::string::npos) << Boxes()[Boxes().size() - 2];
    // Forms count as exported once they are written, not when they are requested: with both
    // selected and the writes failing, the report reads 0 out of 2.
    EXPECT_EQ(LastBox(), "Exported to file " + full + ": 0 forms out of a total of 2 requests.");
  });
}

TEST_F(ObjectManager, SetsAndSkeletonsPrintToATextFile) {
  const std::string path = tb.dir().file("printed.txt");
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    Kind(dlg, 2);
    SelectAll(dlg);
    // Two common dialogs follow one another: the print dialog, and then, because the print to file
    // flag is set, a save dialog for the file name. Both are given the same path.
    files.answer<CPrintDialog>([path](CPrintDialog& d) {
      d.GetPrinter()->setOutputFileName(QString::fromStdString(path));  // a file not named as a PDF
      d.m_pd.Flags |= PD_PRINTTOFILE;
      return IDOK;
    });
    SaveAs(path);
    boxes.answer(IDOK);
    platform::Press(dlg, PRINT);
  });
  const std::string text = ReadFileText(path);
  EXPECT_NE(text.find("Cats"), std::string::npos) << text;
  // The first check finds the name of one set and this one the query of the other, so both
  // selected sets must have been printed.
  EXPECT_NE(text.find("find (Title CT dogs) or ({Dogs})"), std::string::npos) << text;
}

TEST_F(ObjectManager, AFormMovesToAnotherTextbaseAndShowsTheSameRecord) {
  ASSERT_TRUE(tb.Create("forms2", kFormsDefinition));
  // Both textbases get the same record, so any difference in the boxes must come from the form.
  // The context lives within one pass of the loop, so the first textbase's is closed before the
  // second one is opened.
  for (const char* name : {"forms", "forms2"}) {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name), ST_OK);
    testing_support::TextbaseFixture::Write(db, {{"Title", "Dune"}, {"Author", "Herbert"}, {"Year", "1965"}});
  }
  const std::string path = tb.dir().file("cards.xpf");
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    platform::Choose(dlg, LIST, 0);
    SaveAs(path);
    boxes.answer(IDOK);
    platform::Press(dlg, EXPORT);
  });
  // Taken while doc is still the first textbase; after the reassignment below, Run and Shown work
  // on the second.
  const std::vector<std::string> there = Shown(doc);
  ASSERT_EQ(there.size(), 2u);
  EXPECT_NE(there[0].find("Dune"), std::string::npos) << there[0];
  doc = Open("forms2");
  ASSERT_NE(doc, nullptr);
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    OpenFile(path);
    Destination(PUBLIC);
    boxes.answer(IDOK);
    platform::Press(dlg, IMPORT);
    EXPECT_EQ(LastBox(), "Imported 1 form out of 1 attempt.");
    // The fixture's elements were stored in the first textbase, so the imported form is the only
    // row here.
    EXPECT_EQ(Rows(dlg).size(), 1);
  });
  // In the second textbase the same boxes hold the same values.
  EXPECT_EQ(Shown(doc), there);
}

// What a new user met: a form imported with a field this textbase does
// not have was reported as imported, with no word of the field.
using NewUserWalk5 = ObjectManager;

// The form is exported, one field name is changed in the text, and the result is imported. An
// unknown field is reported but does not prevent the import, so the count still says 1 out of 1.
TEST_F(NewUserWalk5, ImportingAFormThatUsesAMissingFieldNamesTheField) {
  const std::string exported = tb.dir().file("cards.xpf");
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    platform::Choose(dlg, LIST, 0);  // Cards
    SaveAs(exported);
    boxes.answer(IDOK);
    platform::Press(dlg, EXPORT);
  });
  // The first field of the form renamed to one this textbase lacks.
  QString text = QString::fromStdString(ReadFileText(exported));
  // The captured group keeps the key and its separator, and the rest of the line is the value. A
  // line item_field=Title would become item_field=Priority. Just the first match is replaced, so
  // the other fields of the form stay valid.
  const QRegularExpressionMatch field = QRegularExpression("(item_l?field\\s*=?\\s*)[^\\r\\n]+").match(text);
  ASSERT_TRUE(field.hasMatch()) << text.toStdString();
  text.replace(field.capturedStart(0), field.capturedLength(0), field.captured(1) + "Priority");
  const std::string edited = tb.dir().file("priority.xpf");
  // Binary mode keeps the line ends as exported. The stream is a temporary, so the file is flushed
  // and closed at the end of this statement, before the import reads it.
  std::ofstream(edited, std::ios::binary) << text.toStdString();

  // Counted after the export, so that its report is not among the boxes examined below.
  const size_t before = Boxes().size();
  Run(kManageElements, [&](CObjManagerDlg& dlg) {
    OpenFile(edited);
    Destination(PUBLIC);
    boxes.answer(IDOK);  // the missing field
    boxes.answer(IDOK);  // the count imported
    platform::Press(dlg, IMPORT);
  });
  const std::vector<std::string> said = Since(before);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("Priority"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("Cards"), std::string::npos) << "the form is named: " << said[0];
  EXPECT_EQ(said[1], "Imported 1 form out of 1 attempt.");
}

}  // namespace
}  // namespace doctest
