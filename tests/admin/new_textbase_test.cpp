// File > New and what it stands on: the name check, the creation mark (who
// makes the textbase, a stale mark), and removing what a given-up creation
// made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QLabel>
#include <algorithm>
#include <QElapsedTimer>
#include <filesystem>

#include "admin/field_dialog.h"
#include "admin/field_type_page.h"
#include "admin/field_types.h"
#include "admin/password_prompt.h"
#include "admin/structure_edit_dlg.h"
#include "admin/textbase_creation.h"
#include "admin/textbase_creation_dlg.h"
#include "app/sql_server_dlg.h"
#include "app/window_kind_ids.h"
#include "editing/editing_view_helper.h"
#include "engine/recset.h"
#include "forms/box_list.h"
#include "forms/boxes/edit_box.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/file_dialog.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "tests/admin/new_textbase_fixture.h"

namespace creationtest {
namespace {

using testing_support::readFile;
using testing_support::writeFile;
using Files = std::vector<std::string>;

class NewTextbase : public CreationTest {
 protected:
  // What the creation makes: the mark, then the textbase's file and the
  // user file from an empty structure of one field.
  std::string Make(const std::string& name) {
    std::string mark;
    int32_t id = -1;
    EXPECT_EQ(app.CreateSQLTextbase(&db, name, tb.folder(), kEmbeddedInstance, mark, id), 0);
    EXPECT_EQ(id, 0);
    auto request = Request(name);
    FLDDEF title;
    title.name = "Title";
    request->header->fields.push_back(title);
    EXPECT_EQ(admCreateNewTextbase(*request), 0);
    return mark;
  }
};

TEST_F(NewTextbase, ANameIsFreeOnlyWithoutAnyFileOfTheTextbase) {
  EXPECT_EQ(app.CheckTextbaseNameFree(&db, "fresh", tb.folder(), kEmbeddedInstance), 0);
  EXPECT_TRUE(Boxes().empty());
  boxes.answer(IDOK).answer(IDOK);
  EXPECT_EQ(app.CheckTextbaseNameFree(&db, "books", tb.folder(), kEmbeddedInstance), 1);
  // A write-ahead log left behind takes the name as well: the engine would
  // read it into a new file of that name.
  writeFile(tb.folder() + "orphan.cba-wal", "");
  EXPECT_EQ(app.CheckTextbaseNameFree(&db, "orphan", tb.folder(), {}), 1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "File '" + tb.folder() + "books.cba', and possibly other textbase files, already exist. "
                         "Please specify a different textbase name, or delete these files if they are unwanted.",
                         "File '" + tb.folder() + "orphan.cba-wal', and possibly other textbase files, already "
                         "exist. Please specify a different textbase name, or delete these files if they are "
                         "unwanted."}));
}

TEST_F(NewTextbase, TheCreationMarkNamesItsMakerAndAStaleOneGoes) {
  std::string mark;
  int32_t id = -1;
  ASSERT_EQ(app.CreateSQLTextbase(&db, "made", tb.folder(), kEmbeddedInstance, mark, id), 0);
  EXPECT_EQ(mark, tb.folder() + "made.cbn");
  const std::string text = readFile(mark);
  EXPECT_NE(text.find("pid " + std::to_string(::getpid()) + "\n"), std::string::npos) << text;
  // This process makes it: live.
  EXPECT_TRUE(app.TextbaseBeingCreated("made", tb.folder()));
  EXPECT_TRUE(readFile(mark) == text);

  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  struct Case {
    std::string text;
    bool live;
  };
  const Case cases[] = {
      {"host " + std::string(host) + "\npid 2147483000\nuser-file 0\n", false},  // its process is gone
      {"host elsewhere.example\npid 2147483000\nuser-file 0\n", true},         // another host's: cannot tell
      {"", true},                                                               // says nothing: kept
  };
  for (const Case& c : cases) {
    writeFile(mark, c.text);
    EXPECT_EQ(app.TextbaseBeingCreated("made", tb.folder()), c.live) << c.text;
    EXPECT_EQ(texist(mark), c.live) << c.text;
  }
  EXPECT_FALSE(app.TextbaseBeingCreated("never", tb.folder()));
}

TEST_F(NewTextbase, GivingUpRemovesWhatTheCreationMadeAndNothingElse) {
  // The user file was not there: it goes with the textbase and the mark.
  std::string mark = Make("made");
  ASSERT_EQ(FilesOf("made"), (Files{".cba", ".cbn", ".cbu"}));
  app.DeleteTextbase(&db, "made", tb.folder(), kEmbeddedInstance, mark, 0, true);
  EXPECT_EQ(FilesOf("made"), Files{});

  // A user file the user agreed to keep (16567) stays.
  ASSERT_EQ(tbuCreate(app.Context(), UserFolder(), "kept"), ST_OK);
  mark = Make("kept");
  app.DeleteTextbase(&db, "kept", tb.folder(), kEmbeddedInstance, mark, 0, true);
  EXPECT_EQ(FilesOf("kept"), Files{".cbu"});

  // A creation that went well loses only its mark.
  mark = Make("good");
  app.DeleteTextbase(&db, "good", tb.folder(), kEmbeddedInstance, mark, 0, false);
  EXPECT_EQ(FilesOf("good"), (Files{".cba", ".cbu"}));

  // Nothing made, nothing to remove: said nowhere.
  int32_t id = 0;
  ASSERT_EQ(app.CreateSQLTextbase(&db, "none", tb.folder(), kEmbeddedInstance, mark, id), 0);
  app.DeleteTextbase(&db, "none", tb.folder(), kEmbeddedInstance, mark, 0, true);
  EXPECT_EQ(FilesOf("none"), Files{});
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(NewTextbase, NoRemovalTriesMeansNothingIsRemovedAndTheUserIsTold) {
  Options().SQLRemoveTries = 0;
  boxes.answer(IDOK).answer(IDOK);
  const std::string mark = Make("made");
  app.DeleteTextbase(&db, "made", tb.folder(), kEmbeddedInstance, mark, 0, true);
  EXPECT_EQ(FilesOf("made"), (Files{".cba", ".cbu"}));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Could not delete textbase '" + tb.folder() +
                                              "made' on SQL Server '(embedded)'."});
  // Also when nothing was made: the removal was never tried.
  app.DeleteTextbase(&db, "none", tb.folder(), kEmbeddedInstance, {}, 0, true);
  EXPECT_EQ(Boxes().size(), 2u);
}

// File > New as the user meets it.
class FileNew : public NewTextbase {
 protected:
  void Run() {
    Main()->SendMessage(WM_COMMAND, ID_FILE_NEW);
    Pump();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(files.pending(), 0u);
    EXPECT_EQ(boxes.pending(), 0u);
  }
  // The next file dialog chooses `path` (in the test folder).
  void Choose(const std::string& name) {
    const QString path = QString::fromStdString(tb.folder() + name);
    files.answer<CFileDialog>([path](CFileDialog& dlg) {
      dlg.SetChosenFiles({path});
      return IDOK;
    });
  }
  // File > New's name, then where it goes: the dialog opens on a local
  // file (no instance chosen in the settings) and it is taken.
  void NewName(const std::string& name) {
    Choose(name);
    dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) {
      EXPECT_EQ(dlg.GetWindowText(), "Where the New Textbase Goes");
      EXPECT_EQ(dlg.GetDlgItemText(CSQLServerDlg::IDC_INSTANCE), "A local file on this computer");
      // A local file is no SQL instance: the dialog speaks of places.
      EXPECT_EQ(dlg.GetDlgItemText(CSQLServerDlg::IDC_INSTANCE_LABEL), "&Keep it in:");
      for (const QLabel* label : dlg.GetWidget()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("instance", Qt::CaseInsensitive)) << label->text().toStdString();
      platform::Press(dlg, IDOK);
    });
  }
  void Source(int id) {
    dialogs.then<AskDBStrucSourceDlg>([id](AskDBStrucSourceDlg& dlg) {
      platform::Press(dlg, id);
      platform::Press(dlg, IDOK);
    });
  }
  // The structure dialog of a new textbase opens Edit Fields by itself
  // (the structure has no field yet): `fields` acts in the field dialog,
  // then `structure` in the structure dialog, in whichever order the two
  // come up.
  void DefineStructure(std::function<void(CDefineTextbaseFieldDlg&)> fields,
                       std::function<void(CEditTextbaseStructureDlg&)> structure) {
    auto fieldsDone = std::make_shared<bool>(false);
    auto step = [=](CWnd& wnd) {
      if (auto* dlg = dynamic_cast<CDefineTextbaseFieldDlg*>(&wnd)) {
        fields(*dlg);
        *fieldsDone = true;
        return;
      }
      auto& dlg = dynamic_cast<CEditTextbaseStructureDlg&>(wnd);
      QElapsedTimer waited;
      waited.start();
      while (!*fieldsDone && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      ASSERT_TRUE(*fieldsDone) << "Edit Fields did not open";
      structure(dlg);
    };
    dialogs.then<CWnd>(step).then<CWnd>(step);
  }
  static void AddField(CDefineTextbaseFieldDlg& d, const std::string& name, uint8_t type) {
    platform::Choose(d.Sheet().typePage, CDefineFieldTypePage::IDC_TYPE, admFieldTypePosition(type));
    platform::Type(d, CDefineTextbaseFieldDlg::IDC_NAME, QString::fromStdString(name));
    platform::Press(d, CDefineTextbaseFieldDlg::IDC_ADD);
  }
  // A new record through the edit window.
  void AddRecord(CFvarTNGDoc& doc, const std::vector<std::pair<std::string, std::string>>& values) {
    ASSERT_EQ(doc.EditRecord(EDIT_NEW, false, true), 0);
    auto* edit = dynamic_cast<CEditingViewHelper*>(doc.EditWindowOfKind(KIND_EDIT));
    ASSERT_NE(edit, nullptr);
    const CDBHeader& header = *doc.GetDBCtx()->engPrimaryDBh();
    for (const auto& [field, value] : values) {
      CBox* found = nullptr;
      for (const auto& box : edit->Context().recordBoxes.Boxes())
        if (!box->IsDeleted() && box->GetEditFieldNumber() == header.FldNameToFldNo(field)) found = box.get();
      ASSERT_NE(found, nullptr) << field;
      found->SetValueText(value);
    }
    ASSERT_EQ(doc.SaveEditedRecord(*edit, SAVE_WRITE), 0);
  }
  int32_t Found(CFvarTNGDoc& doc, const std::string& query) {
    if (doc.RunQuery(query, nullptr, true) != 0 || !doc.GetCurrentSet()) return -1;
    return doc.GetCurrentSet()->getRecSet() ? doc.GetCurrentSet()->getRecSet()->getSetCount() : -1;
  }
};

TEST_F(FileNew, ANewStructureDefinedFromNothingIsOpenedForUse) {
  // Year made a Number field: the text type's leading articles are named
  // as dropped.
  boxes.answer(IDOK);
  NewName("fresh.cba");
  Source(AskDBStrucSourceDlg::IDC_DEFINE_NEW);
  DefineStructure(
      [](CDefineTextbaseFieldDlg& d) {
        // No field is named yet: the plain title, nothing after a colon.
        EXPECT_EQ(d.GetWindowText(), "Edit Fields");
        AddField(d, "Title", FT_TEXT);
        AddField(d, "Author", FT_TEXT);
        AddField(d, "Year", FT_NUMBER);
        platform::Press(d, CDefineTextbaseFieldDlg::IDC_FINISH);
      },
      [](CEditTextbaseStructureDlg& dlg) {
        platform::Type(dlg, CEditTextbaseStructureDlg::IDC_DESCRIPTION, "Made here");
        platform::Press(dlg, IDOK);
      });
  Run();
  const Files made = FilesOf("fresh");
  EXPECT_TRUE(std::count(made.begin(), made.end(), ".cba") && std::count(made.begin(), made.end(), ".cbu"));
  EXPECT_FALSE(std::count(made.begin(), made.end(), ".cbn")) << "the creation mark is gone";
  CFvarTNGDoc* doc = Current();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetOpenMode(), 1);
  const CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  ASSERT_EQ(header.FieldCount(), 3);
  EXPECT_EQ(header.Field(3)->type, FT_NUMBER);
  EXPECT_EQ(header.description, "Made here");
  EXPECT_EQ(header.maxUsers, 25);

  ASSERT_NO_FATAL_FAILURE(AddRecord(*doc, {{"Title", "Emma"}, {"Author", "Austen"}, {"Year", "1815"}}));
  ASSERT_NO_FATAL_FAILURE(AddRecord(*doc, {{"Title", "Persuasion"}, {"Author", "Austen"}, {"Year", "1817"}}));
  ASSERT_NO_FATAL_FAILURE(AddRecord(*doc, {{"Title", "Middlemarch"}, {"Author", "Eliot"}, {"Year", "1871"}}));
  EXPECT_EQ(Found(*doc, "find (Author CT austen)"), 2);
  EXPECT_EQ(Found(*doc, "find (Title CT middlemarch)"), 1);
}

TEST_F(FileNew, GivingUpAnywhereLeavesNothingAndThePreviousTextbaseCurrent) {
  CFvarTNGDoc* books = Open("books");
  ASSERT_NE(books, nullptr);
  ASSERT_NO_FATAL_FAILURE(MakeSource());
  const auto check = [&](const char* where) {
    EXPECT_EQ(FilesOf("fresh"), Files{}) << where;
    EXPECT_EQ(Current(), books) << where;
    EXPECT_TRUE(Alive(books)) << where;
    EXPECT_TRUE(Boxes().empty()) << where;
  };
  // The name.
  files.cancel();
  Run();
  check("name");
  // Where it goes.
  Choose("fresh.cba");
  dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  Run();
  check("place");
  // The source of the structure.
  NewName("fresh.cba");
  dialogs.then<AskDBStrucSourceDlg>([](AskDBStrucSourceDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  Run();
  check("source");
  // The structure dialog (its field dialog first).
  NewName("fresh.cba");
  Source(AskDBStrucSourceDlg::IDC_DEFINE_NEW);
  DefineStructure([](CDefineTextbaseFieldDlg& d) { platform::Press(d, IDCANCEL); },
                  [](CEditTextbaseStructureDlg& dlg) {
                    if (dlg.IsWindowVisible()) platform::Press(dlg, IDCANCEL);
                  });
  Run();
  check("structure");
  // The textbase to copy.
  NewName("fresh.cba");
  Source(AskDBStrucSourceDlg::IDC_COPY);
  files.cancel();
  Run();
  check("copy source");
  // The copy options.
  NewName("fresh.cba");
  Source(AskDBStrucSourceDlg::IDC_COPY);
  Choose("src.cba");
  dialogs.then<AskTBCopyOptionsDlg>([](AskTBCopyOptionsDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  Run();
  check("copy options");
  // The definition file.
  NewName("fresh.cba");
  Source(AskDBStrucSourceDlg::IDC_DEFINITION_FILE);
  files.cancel();
  Run();
  check("definition file");
}

TEST_F(FileNew, ANameTakenOrBeingMadeIsAskedAgain) {
  // 16550, then a live creation mark (16561), then a user file kept with
  // No (16567), then a free name given up at the source.
  std::string mark;
  int32_t id = 0;
  ASSERT_EQ(app.CreateSQLTextbase(&db, "busy", tb.folder(), kEmbeddedInstance, mark, id), 0);
  ASSERT_EQ(tbuCreate(app.Context(), UserFolder(), "mine"), ST_OK);
  NewName("books.cba");
  NewName("busy.cba");
  NewName("mine.cba");
  NewName("fresh.cba");
  boxes.answer(IDOK).answer(IDOK).answer(IDNO);
  dialogs.then<AskDBStrucSourceDlg>([](AskDBStrucSourceDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  Run();
  const std::vector<std::string> shown = Boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].substr(0, 6 + tb.folder().size()), "File '" + tb.folder());
  EXPECT_EQ(shown[1], "Textbase 'busy' is currently being created by someone else.");
  EXPECT_EQ(shown[2], "User file '" + UserFolder() + "mine.cbu' already exists, and information stored in this "
                      "file may be incompatible with the textbase you are creating. Proceed anyway?");
  EXPECT_TRUE(texist(mark)) << "another's mark is left alone";
  EXPECT_EQ(FilesOf("fresh"), Files{});
}

TEST_F(FileNew, AStructureCopiedOrReadFromADefinitionFile) {
  ASSERT_NO_FATAL_FAILURE(MakeSource());
  // The copy: lists offered and taken, nothing else to offer.
  NewName("copy.cba");
  Source(AskDBStrucSourceDlg::IDC_COPY);
  Choose("src.cba");
  dialogs.then<AskTBCopyOptionsDlg>([](AskTBCopyOptionsDlg& dlg) {
    EXPECT_TRUE(dlg.IsDlgButtonChecked(AskTBCopyOptionsDlg::IDC_LISTS));
    EXPECT_TRUE(dlg.GetDlgItem(AskTBCopyOptionsDlg::IDC_LISTS)->IsWindowEnabled());
    for (const int id : {AskTBCopyOptionsDlg::IDC_ELEMENTS, AskTBCopyOptionsDlg::IDC_PASSWORDS,
                         AskTBCopyOptionsDlg::IDC_USER_FILE})
      EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
    platform::Press(dlg, IDOK);
  });
  Run();
  CFvarTNGDoc* doc = Current();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDBCtx()->TextbaseName(), "copy");
  EXPECT_EQ(doc->GetDBCtx()->engPrimaryDBh()->FieldCount(), 3);
  const std::string copied = DefinitionText(*doc->GetDBCtx()->engPrimaryDBh());

  // A definition file of it.
  auto source = dbGetDBh(app.Context(), tb.folder(), "copy", 0, DBH_READ);
  tagTFILE* file = tFileOpen(app.Context(), tb.folder() + "copy.cbb", TFO_CREATE);
  ASSERT_TRUE(file && source);
  ASSERT_EQ(dbBackup(app.Context(), *source, file), ST_OK);
  tclose(file);
  NewName("again.cba");
  Source(AskDBStrucSourceDlg::IDC_DEFINITION_FILE);
  Choose("copy.cbb");
  Run();
  doc = Current();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDBCtx()->TextbaseName(), "again");
  EXPECT_EQ(DefinitionText(*doc->GetDBCtx()->engPrimaryDBh()), copied);
  const Files copy = FilesOf("copy");
  EXPECT_FALSE(std::count(copy.begin(), copy.end(), ".cbn"));
}

TEST_F(FileNew, ADefinitionFileThatCannotBeReadLeavesNothing) {
  testing_support::writeFile(tb.folder() + "bad.cbb", "[textbase]\nformat=1\n[field 1]\nname=Title\ntype=banana\n");
  NewName("fresh.cba");
  Source(AskDBStrucSourceDlg::IDC_DEFINITION_FILE);
  Choose("bad.cbb");
  boxes.answer(IDOK);
  Run();
  EXPECT_EQ(FilesOf("fresh"), Files{});
  EXPECT_EQ(Current(), nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("bad.cbb"), std::string::npos) << Boxes()[0];
}

}  // namespace
}  // namespace creationtest
