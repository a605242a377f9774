// The user file directory: checking a new folder, moving the user's files
// into it (settings and registry follow, the spelling dictionary when it
// lived in the old folder), and the User File Path dialog of the start-up
// check.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/prefs/user_file_path_dlg.h"
#include "app/prefs/user_pref_general.h"
#include "app/prefs/user_preferences_dlg.h"
#include "app/prefs/user_prefs.h"
#include "app/textbase_doc_base.h"
#include "app/user_file_path.h"
#include "engine/textbase.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/registry/registry_store.h"
#include "tests/app/app_environment.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::AppEnvironment;
using testing_support::readFile;
using testing_support::writeFile;

constexpr char kUserKey[] = "SOFTWARE\\Trellic";
constexpr char kSpellingKey[] = "Software\\Trellic\\WinterTree\\SSCE";

// True for a folder as well as a file, which the check on "folder.ini" needs. Where the kind
// matters the tests use is_directory.
bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

// Each test gets a fresh environment with an old and a new folder. The application is constructed
// for its context only: these tests do not call InitInstance and work on the preference functions
// and dialogs directly.
class UserFiles : public ::testing::Test {
 protected:
  UserFiles() {
    std::filesystem::create_directories(oldDir);
    std::filesystem::create_directories(newDir);
    // The registry and the context name the same old folder, both with a trailing slash, as they
    // do after a completed move.
    registry().setValue(kUserKey, "UserFilePath", oldDir + "/");
    ctx().userFilePath = oldDir + "/";
  }
  CAppContext& ctx() { return app.Context(); }
  static platform::RegistryStore registry() { return platform::RegistryStore::currentUser(); }
  // Covers every box since the test began, in the order shown; nothing clears the list between
  // steps.
  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const auto& box : boxes.boxes()) texts.push_back(box.text);
    return texts;
  }

  // Must stay the first member: members are built in declaration order, and the folder names below
  // are made from it. It is also destroyed last, after the application.
  AppEnvironment env;
  CFvarTNGApp app;
  platform::MessageBoxResponder boxes;
  const std::string oldDir = env.dataFile("old");
  const std::string newDir = env.dataFile("new");
};

TEST_F(UserFiles, TheSameFolderMovesNothing) {
  writeFile(oldDir + "/trellic.ini", "[Trellic Archivon]\n");
  // The three spellings differ only in trailing slashes and must count as one folder. No answer is
  // queued, since even the closing "finished" message is not shown.
  for (const std::string& same : {oldDir, oldDir + "/", oldDir + "//"}) CUserPrefGeneral::MoveUserFiles(ctx(), same);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(ctx().userFilePath, oldDir + "/");
}

TEST_F(UserFiles, OnlyTheUsersFilesAreCopiedAndAFileTheNewFolderHasIsKept) {
  // The first eight names after trellic.ini have extensions that are copied, with "Books.LOG"
  // showing that case does not matter. The last four come close but do not qualify: a shortened
  // extension, none at all, a different one and one with a suffix.
  for (const char* name : {"trellic.ini", "books.tbs", "books.cbu", "books.idi", "Books.LOG", "old.tbu", "dump.dmp",
                           "userdic.tlx", "fvar.chm", "notes.in", "noextension", "books.cba", "books.cbu-wal"})
    writeFile(oldDir + "/" + name, std::string("old ") + name);
  // A folder whose name has a matching extension: only files may be copied.
  std::filesystem::create_directories(oldDir + "/folder.ini");
  writeFile(newDir + "/trellic.ini", "new settings");

  // Answers are queued before the call, because the box is shown and closed inside it.
  boxes.answer(IDOK);
  CUserPrefGeneral::MoveUserFiles(ctx(), newDir + "/");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], QString::fromStdString("'" + newDir +
                                               "/trellic.ini' and possibly other files already exist in the new user "
                                               "file path. These files were not copied to the new location."));
  // Every old file contains "old " and its own name, so the contents tell a kept file from an
  // overwritten one, and also reveal a copy made under the wrong name.
  EXPECT_EQ(readFile(newDir + "/trellic.ini"), "new settings");
  for (const char* name : {"books.tbs", "books.cbu", "books.idi", "Books.LOG", "old.tbu", "dump.dmp", "userdic.tlx",
                           "fvar.chm"}) {
    EXPECT_EQ(readFile(newDir + "/" + name), std::string("old ") + name);
    EXPECT_TRUE(PathExists(oldDir + "/" + name)) << "the old files stay";
  }
  for (const char* name : {"notes.in", "noextension", "books.cba", "books.cbu-wal", "folder.ini"})
    EXPECT_FALSE(PathExists(newDir + "/" + name)) << name;

  // A file that could not be copied does not stop the move: the context and the registry both
  // change to the new folder.
  EXPECT_EQ(ctx().userFilePath, newDir + "/");
  EXPECT_EQ(registry().readString(kUserKey, "UserFilePath"), newDir + "/");
  // The settings stay in the configuration folder, wherever the user's
  // files go.
  std::string settings;
  ctx().GetSettingsFilePath(1, settings);
  EXPECT_EQ(settings, "trellic.ini");
  ctx().GetSettingsFilePath(0, settings);
  EXPECT_EQ(settings, "trellic.ini");
}

TEST_F(UserFiles, AMoveWithNothingInTheWayIsReportedDone) {
  writeFile(oldDir + "/trellic.ini", "settings");
  boxes.answer(IDOK);
  // Passed without a trailing slash, unlike the test before; both forms are accepted.
  CUserPrefGeneral::MoveUserFiles(ctx(), newDir);
  EXPECT_EQ(Texts(), std::vector<QString>{"Folivar has finished moving the user files to the new user file directory."});
  // The mask separates the icon from the button bits held in the same flags.
  EXPECT_EQ(boxes.boxes()[0].flags & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_EQ(readFile(newDir + "/trellic.ini"), "settings");
}

TEST_F(UserFiles, TheSpellingDictionaryFollowsOnlyFromTheOldFolder) {
  const struct {
    const char* what;
    // The word "old" is a marker replaced in the loop, since the old folder's path is known only
    // at run time and cannot stand in this table.
    const char* lexiconPath;  // null: no spelling settings yet
    bool follows;
  } cases[] = {
      {"no settings", nullptr, true},
      {"in the old folder", "old", true},
      {"elsewhere", "/home/someone/dictionaries/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so each pass undoes the one before: the spelling key, the
    // copied dictionary and both records of the user folder. Without the last, the second pass
    // would move from the new folder to itself and do nothing.
    registry().deleteKey(kSpellingKey);
    std::filesystem::remove(newDir + "/userdic.tlx");
    registry().setValue(kUserKey, "UserFilePath", oldDir + "/");
    ctx().userFilePath = oldDir + "/";
    if (c.lexiconPath) {
      const std::string path = std::string(c.lexiconPath) == "old" ? oldDir + "/" : c.lexiconPath;
      registry().setValue(kSpellingKey, "UserLexPath", path);
    }
    boxes.answer(IDOK);
    CUserPrefGeneral::MoveUserFiles(ctx(), newDir);
    const auto lexiconPath = registry().readString(kSpellingKey, "UserLexPath");
    if (c.follows) {
      EXPECT_EQ(lexiconPath, newDir + "/");
      EXPECT_EQ(registry().readString(kSpellingKey, "UserLexFiles"), "userdic.tlx");
      // The test puts no dictionary into the old folder, so the one found here was made by the
      // move.
      EXPECT_TRUE(PathExists(newDir + "/userdic.tlx"));
    } else {
      // A dictionary kept elsewhere stays the user's own: its path is unchanged and no new file
      // appears.
      EXPECT_EQ(lexiconPath, c.lexiconPath);
      EXPECT_FALSE(PathExists(newDir + "/userdic.tlx"));
    }
  }
}

// The rows run in order on one fixture. Refusing to create "made" has to come before the row that
// creates it, or the folder would exist and no question would be asked.
TEST_F(UserFiles, AFolderIsCheckedBeforeItIsTaken) {
  const struct {
    const char* what;
    std::string folder;
    // When false, an existing folder is accepted without trying to write to it, which is how
    // "/proc" passes in one row and fails in another.
    bool testExisting;
    int answer;  // to "Create it?"; 0: not asked
    bool accepted;
    const char* message;  // the last message; null: none
  } cases[] = {
      {"empty", "", true, 0, false, "User file directory must contain a valid path."},
      {"writable", newDir, true, 0, true, nullptr},
      {"not writable", "/proc", true, 0, false,
       "You do not have write access to the user file path '/proc' specified in your user options."},
      {"not writable, not tested", "/proc", false, 0, true, nullptr},
      {"missing, refused", newDir + "/made", true, IDNO, false, "Directory does not exist. Create it?"},
      {"missing, made", newDir + "/made/", true, IDYES, true, "Directory does not exist. Create it?"},
      {"cannot be made", "/proc/made", true, IDYES, false, "Cannot create directory '/proc/made'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The list of boxes grows over all rows, so a new message is recognised by the count rising
    // above this value.
    const size_t shown = boxes.boxes().size();
    // Queues exactly the boxes a row should raise. A plain refusal needs one OK, a question its
    // own answer, and "/proc/made" two: Yes to the question, then OK to the message that creation
    // failed.
    if (c.answer) boxes.answer(c.answer);
    if (c.message && !c.answer) boxes.answer(IDOK);
    if (c.answer == IDYES && !c.accepted) boxes.answer(IDOK);
    EXPECT_EQ(CUserPrefGeneral::ValidateFolder(ctx(), c.folder, c.testExisting), c.accepted);
    if (c.message) {
      ASSERT_GT(boxes.boxes().size(), shown);
      EXPECT_EQ(boxes.boxes().back().text, c.message);
    } else {
      EXPECT_EQ(boxes.boxes().size(), shown);
    }
    // An answer left over would mean that an expected box did not appear, and it would be used up
    // by the next row.
    EXPECT_EQ(boxes.pending(), 0u);
  }
  EXPECT_TRUE(std::filesystem::is_directory(newDir + "/made"));
  EXPECT_FALSE(PathExists(newDir + "/~DT.TMP")) << "the test file is removed";
  EXPECT_FALSE(PathExists(newDir + "/made/~DT.TMP"));
  EXPECT_TRUE(std::filesystem::is_directory("/proc")) << "a folder that cannot be written is left alone";
}

TEST_F(UserFiles, TheGeneralPageKeepsTheSheetOpenOnAFolderItCannotUse) {
  USERPREFS prefs;
  fwLoadUserPrefs(ctx(), 4, prefs);
  CUserPreferencesDlg sheet(ctx());
  sheet.LoadPages(prefs);
  platform::DialogResponder dialogs;
  // Answers the write-access message raised by the first OK inside the handler.
  boxes.answer(IDOK);
  dialogs.then<CUserPreferencesDlg>([&](CUserPreferencesDlg& s) {
    platform::Type(s.m_general, 3887, "/proc");
    platform::Press(s, IDOK);
    // Checked straight after the first OK: a refused folder must leave the sheet open, on the
    // General page, with the focus in the folder box, so that the second OK can be tried.
    ASSERT_TRUE(s.GetWidget() && s.GetWidget()->isVisible()) << "the sheet stays";
    EXPECT_EQ(s.GetActivePage(), &s.m_general);
    EXPECT_EQ(s.GetWidget()->focusWidget(), s.m_general.GetDlgItem(3887)->GetWidget());
    platform::Type(s.m_general, 3887, QString::fromStdString(newDir));
    platform::Press(s, IDOK);
  });
  ASSERT_EQ(sheet.DoModal(), IDOK);
  // The page returns the folder as typed; the trailing slash seen in the context below is added by
  // the move.
  EXPECT_EQ(sheet.m_general.GetFolder().toStdString(), newDir);
  // Queued only now, because the files move when the pages are stored, not when OK is pressed, and
  // the move ends with a message of its own.
  boxes.answer(IDOK);
  sheet.StorePages(prefs);
  EXPECT_EQ(ctx().userFilePath, newDir + "/");
  EXPECT_EQ(Texts().front(),
            "You do not have write access to the user file path '/proc' specified in your user options.");
}

TEST_F(UserFiles, TheStoredFolderComesFromTheRegistryElseTheContextElseTheDataFolder) {
  EXPECT_EQ(CUserPrefGeneral::GetStoredUserFilePath(ctx()), oldDir + "/");
  // Each step removes the source that would answer first, so the next one shows: the registry
  // value, then the context, then the default folder, which exists once the call returns.
  registry().deleteValue(kUserKey, "UserFilePath");
  ctx().userFilePath = newDir + "/";
  EXPECT_EQ(CUserPrefGeneral::GetStoredUserFilePath(ctx()), newDir + "/");
  ctx().userFilePath.clear();
  EXPECT_EQ(CUserPrefGeneral::GetStoredUserFilePath(ctx()), env.dataFile("Trellic/"));
  EXPECT_TRUE(std::filesystem::is_directory(env.dataFile("Trellic")));
}

TEST_F(UserFiles, TheStartUpCheckAsksWithTheUserFilePathDialog) {
  // Only the context is emptied; the registry still names the old folder, yet the dialog proposes
  // the default one. The box shows it without the trailing slash that the context holds.
  ctx().userFilePath.clear();
  platform::DialogResponder dialogs;
  dialogs.then<CUserFilePathDlg>([&](CUserFilePathDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "User File Path");
    EXPECT_EQ(dlg.GetDlgItemText(3887).toStdString(), env.dataFile("Trellic"));
    platform::Type(dlg, 3887, QString::fromStdString(newDir + "/chosen"));
    // OK agrees to a folder that is made: nothing more is asked.
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(fwPromptUserFilePath(ctx()), 0);
  EXPECT_EQ(ctx().userFilePath, newDir + "/chosen/");
  EXPECT_TRUE(std::filesystem::is_directory(newDir + "/chosen"));
  // No box at all: neither a question about creating the folder nor a message about moved files.
  EXPECT_EQ(Texts(), std::vector<QString>{});
}

// A fresh machine: the program started as a new user starts it, bare or on
// a textbase named on its command line (as scripts/run does with the
// sample), with File > Open first, or with Tools > Options first (whose
// General page holds the folder), then File > New given up at the name
// twice. The folder is asked for once, and made once: without a question
// where the dialog says OK makes it, after one in the Options sheet; every
// later command finds it set.
TEST(UserFilesFirstStart, TheFolderIsAskedForAndMadeOnce) {
  testing_support::TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  {
    CDBCtx books;
    ASSERT_EQ(tb.Open(books), ST_OK);
    testing_support::TextbaseFixture::Write(books, {{"Title", "A first record"}});
    // Closed before any application starts, since two of the roads open this same textbase. It is
    // created once and shared by all four.
    dbCloseTextbase(books);
  }
  enum class Road { Bare, Named, FileOpen, OptionsFirst };
  const struct {
    const char* name;
    Road road;
  } roads[] = {
      {"no textbase named", Road::Bare},
      {"a textbase named", Road::Named},
      {"File > Open first", Road::FileOpen},
      {"Tools > Options first", Road::OptionsFirst},
  };
  for (const auto& [name, road] : roads) {
    SCOPED_TRACE(name);
    // A new environment for each road, so the folder is missing again every time. The application
    // is declared last in the loop body and is therefore destroyed before the responders and the
    // environment.
    AppEnvironment env;
    platform::MessageBoxResponder boxes;
    platform::DialogResponder dialogs;
    platform::CommonDialogResponder files;
    const std::string proposed = env.dataFile("Trellic");
    // Exactly one handler is queued, for the dialog this road should meet. The count of shown
    // dialogs below confirms that the other one does not appear as well.
    if (road == Road::OptionsFirst) {
      dialogs.then<CUserPreferencesDlg>([&](CUserPreferencesDlg& sheet) {
        // The folder the start-up question would propose, not an empty box.
        EXPECT_EQ(sheet.m_general.GetDlgItemText(3887).toStdString(), proposed);
        platform::Press(sheet, IDOK);
      });
    } else {
      dialogs.then<CUserFilePathDlg>([&](CUserFilePathDlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(3887).toStdString(), proposed);
        platform::Press(dlg, IDOK);
      });
    }
    // Only the Options sheet, which promises nothing, asks before it makes
    // the folder; the User File Path dialog says that OK makes it.
    if (road == Road::OptionsFirst) boxes.answer(IDYES);
    if (road == Road::FileOpen) {
      // Must be queued ahead of the two cancels, because File > Open comes before both File > New
      // commands and answers are taken in order.
      files.answer<CFileDialog>([&tb](CFileDialog& dlg) {
        dlg.SetChosenFiles({QString::fromStdString(tb.path())});
        return IDOK;
      });
    }
    files.cancel().cancel();  // the new textbase's name, given up
    CFvarTNGApp app;
    app.SetArguments(road == Road::Named ? QStringList{QString::fromStdString(tb.path())} : QStringList{});
    ASSERT_TRUE(app.InitInstance());
    const auto command = [&app](UINT id) {
      // Events are processed after the command so that work it left in the queue is done before
      // the next command or check.
      app.GetMainFrame()->SendMessage(WM_COMMAND, id);
      QCoreApplication::processEvents();
    };
    if (road == Road::FileOpen) command(ID_FILE_OPEN);
    if (road == Road::OptionsFirst) command(32779);
    EXPECT_EQ(app.GetCurrentDocument() != nullptr, road == Road::Named || road == Road::FileOpen);
    // The second round shows that giving up the name does not bring the folder question back.
    for (int i = 0; i < 2; ++i) command(ID_FILE_NEW);
    std::vector<QString> texts;
    for (const auto& box : boxes.boxes()) texts.push_back(box.text);
    EXPECT_EQ(texts, road == Road::OptionsFirst ? std::vector<QString>{"Directory does not exist. Create it?"}
                                                : std::vector<QString>{});
    EXPECT_EQ(dialogs.shown().size(), 1u);
    // Two dialogs for the new textbase's name, plus one on the road that opens a file: 3 there and
    // 2 elsewhere.
    EXPECT_EQ(files.shown().size(), road == Road::FileOpen ? 3u : 2u);
    EXPECT_EQ(app.Context().userFilePath, proposed + "/");
    EXPECT_TRUE(std::filesystem::is_directory(proposed));
    // The document is closed first and its pending events are run while the main frame still
    // exists; then the frame goes, and ExitInstance comes last.
    if (CTextbaseDocBase* document = app.GetCurrentDocument()) document->OnFileClose();
    QCoreApplication::processEvents();
    app.GetMainFrame()->DestroyWindow();
    app.ExitInstance();
  }
}

}  // namespace
