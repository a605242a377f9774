// The textbase document on real textbases: opening one while another is
// current, failed opens, textbases that must be upgraded, the thesaurus
// maintenance lock, the recent-file rule, titles, the Applications menu, a
// textbase deleted while open, and the engine's two callbacks.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <filesystem>

#include "app/app_command_entries.h"
#include "app/frames/child_frame.h"
#include "app/frames/menu_bars.h"
#include "app/initial_message_dlg.h"
#include "app/user_file_path.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/state.h"
#include "engine/textbase.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_window_view.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/view.h"
#include "platform/registry/registry_store.h"
#include "tests/support/temp_dir.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/html_apps.h"
#include "textbase/engine_callbacks.h"
#include "textbase/query/view_report_options_dlg.h"

namespace doctest {
namespace {

using testing_support::TextbaseFixture;

// A second textbase whose master password is "secret".
void ProtectedTextbase(TextbaseFixture& tb, const std::string& name) {
  // A failed ASSERT returns from this helper alone; the calling test goes on, and fails later
  // where it needs the textbase.
  ASSERT_TRUE(tb.Create(name));
  auto header = dbGetDBh(tb.ctx(), tb.folder(), name, 0, DBH_READ);
  ASSERT_TRUE(header);
  // The password is set on the header in memory; WriteDBh stores it, so that a later open meets
  // it.
  header->SetMasterPassword("secret");
  ASSERT_EQ(header->WriteDBh(), ST_OK);
}

// Types a password into the access check, as the password prompt does.
bool TypePassword(CDBHeader& header, const std::string& password) {
  ASKPASSWD ask;
  ask.header = &header;
  header.matchPsWd(1, password, ask);
  // A result other than 0 is a refusal, and the header then keeps the access it had. On a match
  // the level and the password's index are copied over here, since matchPsWd reports them in ask.
  if (ask.result != 0) return false;
  header.accessLevel = ask.level;
  header.passwordIndex = ask.index;
  return true;
}

void SetSchemaVersion(const std::string& path, int version) {
  // Goes to the database file directly through SQLite, past the engine, so the textbase must not
  // be in use by a session that would keep or rewrite the version.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  const std::string pragma = "PRAGMA user_version = " + std::to_string(version);
  ASSERT_EQ(sqlite3_exec(raw, pragma.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

// Whether another session could open the textbase alone: no document holds it.
bool Closed(TextbaseFixture& tb, const std::string& name) {
  // An exclusive open succeeds only when no other session has the textbase, which makes its result
  // the answer. The probe is closed at once so that it does not hold the textbase itself, and the
  // errors of a refused open are cleared from both contexts so that later checks do not find them.
  CDBCtx probe;
  const bool alone = tb.Open(probe, OPENF_EXCLUSIVE, name) == ST_OK;
  dbCloseTextbase(probe);
  tb.ctx().errorDesc.Clear();
  probe.ErrorDesc().Clear();
  return alone;
}

TEST_F(DocumentTest, OpensTheTextbaseAsTheCurrentDocumentWithItsFirstWindow) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Current(), doc);
  EXPECT_EQ(app.Context().curDBCtx, doc->GetDBCtx());
  EXPECT_TRUE(doc->TestState(COND_TEXTBASE_OPEN));
  EXPECT_EQ(Windows(doc), std::vector<UINT>{133}) << "the main template's frame went, the query screen came";
  ASSERT_NE(doc->GetActiveFrame(), nullptr);
  EXPECT_EQ(doc->GetActiveFrame()->GetWindowKind(), 133u);
  EXPECT_EQ(Main()->GetMenuBarId(), 156u);
  EXPECT_TRUE(Main()->GetWindowText().endsWith(" - books <Shared>")) << Main()->GetWindowText().toStdString();
  EXPECT_EQ(app.GetRecentFilePrompt(57616), Path());

  // Opening the same path again must give back the same pointer and add no document, rather than
  // close and reopen the textbase.
  EXPECT_EQ(Open(), doc) << "the textbase open already keeps its document";
  EXPECT_EQ(DocumentCount(), 1u);

  doc->OnFileClose();
  // From here doc may only be compared, not followed: closing deleted the document. The checks
  // below cover what must go with it: the current context, the engine session, the menu bar and
  // the title.
  EXPECT_FALSE(Alive(doc));
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(app.Context().curDBCtx, nullptr);
  EXPECT_TRUE(Closed(tb, "books"));
  EXPECT_EQ(Main()->GetMenuBarId(), static_cast<UINT>(IDR_NO_TEXTBASE_BAR));
  EXPECT_FALSE(Main()->GetWindowText().contains("books"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DocumentTest, AnotherTextbaseReplacesTheCurrentOneOnlyOnceItIsOpen) {
  ProtectedTextbase(tb, "other");
  CFvarTNGDoc* first = Open();
  ASSERT_NE(first, nullptr);
  bool firstOpenDuringTheOpen = false;
  // The engine calls this in the middle of the open, which is the moment to see whether the first
  // document is still current and open. It returns 1 to let the open go on and 0 to refuse it, so
  // the password must also match for second to be made.
  const ACCESSPROC access = [&](CDBHeader& header, uint16_t, int32_t) {
    firstOpenDuringTheOpen = Current() == first && first->TestState(COND_TEXTBASE_OPEN);
    return TypePassword(header, "secret") ? 1 : 0;
  };
  CTextbaseDocBase* second = app.OpenTextbaseFile(Path("other"), 1, 0, 0, access);
  Pump();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(firstOpenDuringTheOpen);
  EXPECT_EQ(Current(), second);
  EXPECT_FALSE(Alive(first));
  EXPECT_TRUE(Closed(tb, "books"));
  EXPECT_EQ(Windows(Current()), std::vector<UINT>{133});
}

TEST_F(DocumentTest, AFailedOpenLeavesTheCurrentTextbaseAsItWas) {
  ProtectedTextbase(tb, "other");
  // A plain text file under a textbase's name: it exists, but the engine cannot open it.
  testing_support::writeFile(tb.path("junk"), "Title=not a textbase\n$\n");
  CFvarTNGDoc* first = Open();
  ASSERT_NE(first, nullptr);

  // One answer is queued for the whole test. The unreadable file uses it, and the box count is
  // still 1 after the refused password, which shows that the second failure raised no box.
  boxes.answer(IDOK);
  EXPECT_EQ(app.OpenDocumentFile(Path("junk")), nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("junk.cba"), std::string::npos) << Boxes()[0];
  EXPECT_EQ(DocumentCount(), 2u) << "the half-made document waits for its close message";
  Pump();
  EXPECT_EQ(DocumentCount(), 1u);

  // A refused password fails the open without a word.
  const ACCESSPROC wrong = [](CDBHeader& header, uint16_t, int32_t) { return TypePassword(header, "guess") ? 1 : 0; };
  // The textbase itself is sound; only the callback's 0 stops this open. Afterwards the first
  // document must have kept its state and its one window.
  EXPECT_EQ(app.OpenTextbaseFile(Path("other"), 1, 0, 0, wrong), nullptr);
  Pump();

  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Current(), first);
  EXPECT_TRUE(first->TestState(COND_TEXTBASE_OPEN));
  EXPECT_EQ(Windows(first), std::vector<UINT>{133});
  EXPECT_EQ(DocumentCount(), 1u);
}

// The engine opens the user file when it is first needed; a document needs
// the user's current forms at once, and refuses a textbase whose user file
// cannot be read, with the engine's text for it, as the open did.
TEST_F(DocumentTest, AUserFileThatCannotBeReadRefusesTheDocument) {
  CFvarTNGDoc* first = Open();  // makes the user file
  ASSERT_NE(first, nullptr);
  // The textbase is closed before its user file is overwritten, so that the next open has to read
  // the file again and no open session still has the old contents.
  first->OnFileClose();
  const std::string userFile = app.Context().userFilePath + "books.cbu";
  ASSERT_TRUE(std::filesystem::exists(userFile));
  testing_support::writeFile(userFile, std::string(4096, 'x'));

  boxes.answer(IDOK);
  EXPECT_EQ(Open(), nullptr);
  Pump();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "File '" + userFile + "' cannot be read by the software.");
  EXPECT_EQ(Current(), nullptr);
  // The textbase file itself opened without trouble before the user file failed, so a session
  // existed and has to be given up; the exclusive probe would fail if it were still held.
  EXPECT_TRUE(Closed(tb, "books")) << "the refused document's session went with it";
}

TEST_F(DocumentTest, ATextbaseThatMustBeUpgradedAsksFirst) {
  ASSERT_TRUE(tb.Create("old"));
  // Version 0 marks the textbase as one that needs upgrading; the file is otherwise the one just
  // created.
  SetSchemaVersion(tb.path("old"), 0);
  CFvarTNGDoc* first = Open();
  ASSERT_NE(first, nullptr);

  // Deleting it asks nothing: Delete Textbase finds the answer and knows
  // what to do.
  EXPECT_EQ(app.OpenTextbaseMode(Path("old"), 15), nullptr);
  Pump();
  EXPECT_TRUE(boxes.boxes().empty());
  // The open in mode 15 returns null without a box but leaves its error pending for the caller to
  // read. It is reset here so that the next open starts with no error.
  EXPECT_EQ(uCheckError(app.Context(), nullptr), ERRSEV_UPGRADE);
  uResetError(app.Context(), nullptr);

  boxes.answer(IDNO);
  EXPECT_EQ(Open("old"), nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("This textbase must be upgraded", 0), 0u) << Boxes()[0];
  // The mask keeps the button, icon and second-button bits. 0x114 is 0x4 for Yes/No, 0x10 for the
  // stop icon and 0x100 for the second button, No, as default.
  EXPECT_EQ(boxes.boxes()[0].flags & 0x1FFu, 0x114u) << "Yes/No, stop icon, No the default";
  EXPECT_EQ(Current(), first);
  EXPECT_TRUE(app.m_strUpgradePath.isEmpty());

  // Yes hands the textbase over to Upgrade Textbase; the current one makes
  // way. (The upgrade's run is administration's test: here the posted
  // command finds no entry point.)
  fwSetAppCommandEntry(32774, {});
  // After No the first document stayed current and no upgrade path was set. Yes reverses both: the
  // path is kept for the upgrade and the first document is closed, although Open still returns
  // null.
  boxes.answer(IDYES);
  EXPECT_EQ(Open("old"), nullptr);
  EXPECT_EQ(app.m_strUpgradePath, Path("old"));
  EXPECT_FALSE(Alive(first));
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(DocumentCount(), 0u);
}

TEST_F(DocumentTest, AThesaurusMaintainedElsewhereIsNotOpened) {
  std::string thesaurus = testing_support::kBooksDefinition;
  // Replaces the nine characters of "format=1\n" with the same line followed by an options line.
  // If the definition had no such line, find would give npos and replace would throw.
  thesaurus.replace(thesaurus.find("format=1\n"), 9, "format=1\noptions=0x1\n");
  ASSERT_TRUE(tb.Create("thes", thesaurus));
  CDBCtx elsewhere;
  ASSERT_EQ(tb.Open(elsewhere, 0, "thes"), ST_OK);
  // A second session holds the maintenance lock for the whole first half, standing for another
  // user. It is local to the test, so the lock lasts until it is closed below.
  ASSERT_EQ(elsewhere.acquireThesaurusMaintenanceLock(), 0);
  CFvarTNGDoc* first = Open();
  ASSERT_NE(first, nullptr);

  boxes.answer(IDOK);
  EXPECT_EQ(Open("thes"), nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Cannot maintain the thesaurus because someone else is already doing so."});
  EXPECT_EQ(Current(), first);

  // Copying it does not maintain it; the copy's document never becomes current.
  CTextbaseDocBase* source = app.OpenTextbaseMode(Path("thes"), 13);
  // Mode 13 opens the thesaurus even though the lock is held elsewhere. The document it returns
  // has no views and is not current, so the test must close it itself.
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(Current(), first);
  EXPECT_TRUE(source->GetViews().empty());
  source->OnFileClose();
  EXPECT_EQ(Current(), first);

  // Closing the other session releases the lock. The same open that was refused now succeeds, and
  // the box count stays at the one from the refusal.
  dbCloseTextbase(elsewhere);
  CFvarTNGDoc* maintained = Open("thes");
  ASSERT_NE(maintained, nullptr);
  EXPECT_EQ(Current(), maintained);
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(DocumentTest, OnlyFileOpensAndNewTextbasesEnterTheRecentFiles) {
  ASSERT_TRUE(tb.Create("loaded"));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(app.GetRecentFilePrompt(57616), Path());
  // Load New Textbase opens in its own mode: current, but no first window
  // and no recent-file entry.
  CTextbaseDocBase* loaded = app.OpenTextbaseMode(Path("loaded"), 4);
  Pump();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Current(), loaded);
  EXPECT_TRUE(loaded->GetViews().empty());
  EXPECT_EQ(app.GetRecentFilePrompt(57616), Path());
  // The second recent-file entry stays empty, so the loaded textbase was neither put on top nor
  // added below "books".
  EXPECT_TRUE(app.GetRecentFilePrompt(57617).isEmpty());
}

// The sample opened read-only, then another textbase, then a copy of the
// sample that may be written: each opens and takes the place of the last.
TEST_F(DocumentTest, AnotherTextbaseOpensAfterAReadOnlyOne) {
  // The second copy has the same file name in another folder, so the last open names a different
  // textbase under the same title.
  testing_support::TempDir elsewhere;
  const std::string sample = QUILLON_BINARY_DIR "/samples/catalogue.cba";
  std::filesystem::copy_file(sample, tb.path("catalogue"));
  std::filesystem::copy_file(sample, elsewhere.file("catalogue.cba"));
  // Results go to the display window, so finding all records in the read-only textbase gives it a
  // found set and a window that the next open has to clear away.
  Options().AutoReportOpt = RESULTS_DISPLAY;
  // A failed ASSERT in the lambda leaves only the lambda, and the test goes on from the call.
  const auto openReadOnly = [&] {
    auto* doc = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseFile(Path("catalogue"), 1, OPENF_READ_ONLY, 0));
    Pump();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->TestState(STATE_READ_ONLY));
    doc->OnFindAllRecords();
    Pump();
  };
  openReadOnly();
  CFvarTNGDoc* books = Open("books");
  ASSERT_NE(books, nullptr);
  EXPECT_EQ(Current(), books);

  // Run again so that the copy, too, replaces a read-only textbase. It must come up writable,
  // since read-only belongs to the way the other one was opened.
  openReadOnly();
  auto* copy = dynamic_cast<CFvarTNGDoc*>(app.OpenDocumentFile(QString::fromStdString(elsewhere.file("catalogue.cba"))));
  Pump();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Current(), copy);
  EXPECT_FALSE(copy->TestState(STATE_READ_ONLY));
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(DocumentTest, TitlesTellTheAccess) {
  const struct {
    uint16_t flags;
    const char* title;
  } cases[] = {
      {0, "books <Shared>"},
      {OPENF_READ_ONLY, "books <Read-Only>"},
      {OPENF_EXCLUSIVE, "books <Exclusive>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto* doc = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseFile(Path(), 1, c.flags, 0));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(Main()->GetWindowText().endsWith(QStringLiteral(" - ") + c.title)) << Main()->GetWindowText().toStdString();
    // True leaves the access out of the title. SetTemporaryTitle then replaces the whole title,
    // program name included, and RestoreTitle brings back the last one set, so the access stays
    // out.
    doc->UpdateMainTitle(true);
    EXPECT_TRUE(Main()->GetWindowText().endsWith(" - books"));
    doc->SetTemporaryTitle("Sorting...");
    EXPECT_EQ(Main()->GetWindowText(), "Sorting...");
    doc->RestoreTitle();
    EXPECT_TRUE(Main()->GetWindowText().endsWith(" - books"));
    // Each case closes its document, because opening a path that is already open returns the
    // existing document and the new flags would not be tried.
    doc->OnFileClose();
  }
  // Deferred indexing writes with several users: it reads as shared, never
  // as read-only.
  auto* doc = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseFile(Path(), 1, 0, 0));
  ASSERT_NE(doc, nullptr);
  CDBHeader* header = doc->GetDBCtx()->engPrimaryDBh();
  ASSERT_NE(header, nullptr);
  // The setting is changed on the open database, so the title has to be worked out again by
  // UpdateMainTitle before it can be checked.
  ASSERT_EQ(header->Database().setUpdateSetting(UPD_DEFERRED), ST_OK);
  doc->UpdateMainTitle(false);
  EXPECT_TRUE(Main()->GetWindowText().endsWith(" - books <Shared>")) << Main()->GetWindowText().toStdString();
  doc->OnFileClose();
}

TEST_F(DocumentTest, ExclusiveAccessOnlyWhereTheTextbaseAllowsIt) {
  const auto definition = [](const char* properties) {
    std::string text = testing_support::kBooksDefinition;
    return text.replace(text.find("format=1\n"), 9, std::string("format=1\n") + properties);
  };
  // The two textbases share a default mode and differ only in the options line. "solo" therefore
  // falls back to shared, while "allowed" opens exclusive.
  ASSERT_TRUE(tb.Create("solo", definition("default-mode=4\n")));
  ASSERT_TRUE(tb.Create("allowed", definition("default-mode=4\noptions=0x10\n")));
  // Reads the menu item afresh each time, as its text follows the current access: it names the
  // access the command would change to, not the one in force. An item that is not found gives an
  // empty string.
  const auto accessText = [&] {
    const QAction* item = fwFindMenuCommand(Main()->GetMenus().GetMenuBar(IDR_BAR_STANDARD), 33219);
    return item ? item->text() : QString();
  };

  CFvarTNGDoc* doc = Open("solo");
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(Main()->GetWindowText().endsWith(" - solo <Shared>")) << "exclusive access is not allowed";
  EXPECT_EQ(accessText(), "Set Exclusive &Textbase Access");
  // The open replaces "solo", so doc must be assigned anew; the old pointer no longer leads to a
  // document.
  doc = Open("allowed");
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(Main()->GetWindowText().endsWith(" - allowed <Exclusive>"));
  EXPECT_EQ(accessText(), "Set Shared &Textbase Access");

  // Access given again (another password) makes the windows afresh.
  ASSERT_NE(doc->ShowWindowOfKind(130), nullptr);
  doc->RefreshAccess(true);
  EXPECT_EQ(Windows(doc), std::vector<UINT>{133});
  EXPECT_EQ(accessText(), "Set Shared &Textbase Access");
}

TEST_F(DocumentTest, TheTextbasesApplicationsFormItsMenu) {
  // The middle of the three entries has an empty name. It must be skipped without ending the list,
  // so the menu holds Alpha and Gamma.
  testing_support::writeFile(tb.folder() + "books.ini",
                             "[FLVR_Apps]\nAppCnt=3\nappName0=Alpha\nappFSpec0=a.htm\nappName1=\nappFSpec1=b.htm\n"
                             "appName2=Gamma\nappFSpec2=c.htm\n");
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  QMenu* applications = Main()->GetMenus().FindSubmenu(IDR_FLVR_SUBM_APPLICATIONS);
  ASSERT_NE(applications, nullptr);
  QStringList names;
  for (const QAction* item : applications->actions()) names << item->text();
  EXPECT_EQ(names, QStringList({"Alpha", "Gamma"}));
  EXPECT_GE(Main()->GetMenus().GetApplicationsPosition(IDR_BAR_STANDARD), 0);
  doc->OnFileClose();
  // A position of -1 means the submenu is no longer on the bar once the textbase has closed.
  EXPECT_EQ(Main()->GetMenus().GetApplicationsPosition(IDR_BAR_STANDARD), -1);

  // At most nine applications (the list's entries from 9 on are its fixed
  // HTML windows), from at most eighteen keys.
  std::string many = "[FLVR_Apps]\nAppCnt=25\n";
  // Writes 25 complete entries, App 0 to App 24, and states that count. Two keys for each
  // application make eighteen keys for nine, so the last name loaded is App 8.
  for (int i = 0; i < 25; ++i)
    many += "appName" + std::to_string(i) + "=App " + std::to_string(i) + "\nappFSpec" + std::to_string(i) + "=x\n";
  testing_support::writeFile(tb.folder() + "many.ini", many);
  CHTMLAppList list;
  list.Load(tb.folder(), "many");
  const QStringList nine = list.Names();
  ASSERT_EQ(nine.size(), 9);
  EXPECT_EQ(nine.back(), "App 8");
  // The same list object is used again without an ini file for the name, so Load must also empty
  // what the earlier call left.
  list.Load(tb.folder(), "none");
  EXPECT_TRUE(list.Names().isEmpty());
}

TEST_F(DocumentTest, ATextbaseDeletedWhileOpenIsReportedAndStillCloses) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // The database's -wal and -shm companions go along with the main file, so nothing of the
  // textbase is left on disk. Removing a file that does not exist is no error here.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(tb.path() + suffix);

  // While a worker runs a query on the textbase, the check leaves it alone.
  doc->GetDBCtx()->SetBusy(true);
  doc->CheckNetworkConnection();
  EXPECT_TRUE(boxes.boxes().empty());
  doc->GetDBCtx()->SetBusy(false);

  // Two answers are queued, but the test asks for at least one box and looks only at the first
  // text.
  boxes.answer(IDOK).answer(IDOK);
  doc->CheckNetworkConnection();
  ASSERT_GE(boxes.boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("Your network connection was dropped.", 0), 0u) << Boxes()[0];
  EXPECT_EQ(Current(), doc) << "the textbase stays open until the user closes it";

  doc->OnFileClose();
  Pump();
  EXPECT_EQ(Current(), nullptr);
  EXPECT_FALSE(Alive(doc));
}

TEST_F(DocumentTest, NoUserFilePathEndsTheProgram) {
  app.Context().userFilePath.clear();
  // The dialog hook is global. It stands for a user who gives no path, and it is taken out again
  // after the open so that later tests are not affected.
  fwSetUserFilePathDialog([](std::string&) { return false; });
  boxes.answer(IDOK);
  EXPECT_EQ(app.OpenDocumentFile(Path()), nullptr);
  fwSetUserFilePathDialog({});
  EXPECT_EQ(Boxes().back(), "You must specify a User File Path in order to use the software. Program will exit now.");
  EXPECT_EQ(app.GetState(), APPSTATE_CLOSING);
  Pump();
  EXPECT_EQ(DocumentCount(), 0u);
  // The main window is gone by now, which is why the fixture's TearDown looks for it before
  // destroying it.
  EXPECT_EQ(AfxGetMainWnd(), nullptr) << "File > Exit ran";
}

TEST_F(DocumentTest, TheEnginesQuestionAndAccessCallbacks) {
  CDBCtx db;
  db.Init(app.Context());
  // Answers are used in the order queued: Yes gives 1 for the first question and No gives 0 for
  // the second.
  boxes.answer(IDYES).answer(IDNO);
  EXPECT_EQ(docAskEngineQuestion(db, 21360, "/data/old.cba", nullptr), 1);
  EXPECT_EQ(docAskEngineQuestion(db, 17226, nullptr, nullptr), 0);
  EXPECT_EQ(Boxes()[0].rfind("Textbase '/data/old.cba' must be upgraded", 0), 0u) << Boxes()[0];
  EXPECT_EQ(Boxes()[1], " <Exclusive>");

  CDBHeader header;
  EXPECT_EQ(docCheckTextbasePassword(header, ACCESSF_EMPTY_OK, 0), 1) << "no master password";
  // The same header is changed step by step, so the order matters: with no master password the
  // check passes, with one it fails, and with silentExists set as well it passes again.
  header.SetMasterPassword("secret");
  EXPECT_EQ(docCheckTextbasePassword(header, ACCESSF_EMPTY_OK, 0), 0);
  header.silentExists = 1;
  EXPECT_EQ(docCheckTextbasePassword(header, ACCESSF_EMPTY_OK, 0), 1) << "the silent password";
  // Without prompts no password is given: the engine goes on with the
  // silent password when it may.
  docSetPasswordPrompts({}, {});
  EXPECT_EQ(docCheckTextbasePassword(header, ACCESSF_MASTER, 0), 1);
  // Passing the check gives no access level by itself; without a prompt the header stays at
  // PWL_NONE.
  EXPECT_EQ(header.accessLevel, PWL_NONE);
  std::vector<uint16_t> asked;
  // Both prompts note the flags through the comma operator and then return 0 or -1, neither giving
  // a password. With ACCESSF_MASTER the check still returns 1, and with no flags it returns 0.
  docSetPasswordPrompts([&](CDBHeader&, uint16_t flags) { return asked.push_back(flags), 0; },
                        [&](CDBHeader&, uint16_t flags) { return asked.push_back(flags), -1; });
  EXPECT_EQ(docCheckTextbasePassword(header, ACCESSF_MASTER, 0), 1);
  EXPECT_EQ(docCheckTextbasePassword(header, 0, 0), 0);
  // The prompts hold a reference to asked, a local, so they are removed before the test ends.
  docSetPasswordPrompts({}, {});
  EXPECT_EQ(asked, (std::vector<uint16_t>{ACCESSF_MASTER, 0}));
}

TEST_F(DocumentTest, ATextbaseOpenedWithItsSilentPasswordSaysSoOnce) {
  ProtectedTextbase(tb, "other");
  {
    // The block lets go of this header before the textbase is opened below; WriteDBh has stored
    // the silent flag by then.
    auto header = dbGetDBh(tb.ctx(), tb.folder(), "other", 0, DBH_READ);
    ASSERT_TRUE(header);
    header->silentExists = 1;
    ASSERT_EQ(header->WriteDBh(), ST_OK);
  }
  Options().SilentP = 1;
  platform::DialogResponder dialogs;
  // The notice opens with its check box ticked. Pressing it once clears the tick, and OK then
  // stores that choice, which moves SilentP from 1 to 2. Only one reply is queued, for the one
  // time the notice may appear.
  dialogs.then<CInitialMessage>([](CInitialMessage& dlg) {
    EXPECT_EQ(dlg.IsDlgButtonChecked(3387), 1);
    platform::Press(dlg, 3387);
    platform::Press(dlg, IDOK);
  });
  CFvarTNGDoc* doc = Open("other");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDBCtx()->engPrimaryDBh()->accessLevel, PWL_SILENT);
  EXPECT_EQ(Options().SilentP, 2) << "the notice was turned off";
  doc->RunOpenActions();  // shows nothing now
}

// As scripts/run starts it: the sample textbase named on the command line
// opens with its first window. The picture is left in the build folder.
TEST(DocumentStartup, TheProgramStartsWithTheTextbaseOfItsCommandLine) {
  // Written without the fixture, whose SetUp starts the application with no arguments; here the
  // textbase has to be on the command line before InitInstance.
  testing_support::AppEnvironment env;
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.file("user"));
  // The user file path must be in the registry before the application starts, since no dialog is
  // answered here to supply it. It ends in a slash because file names are appended to it directly.
  ASSERT_TRUE(platform::RegistryStore::currentUser().setValue("SOFTWARE\\Trellic", "UserFilePath", dir.file("user") + "/"));
  const std::string sample = dir.file("catalogue.cba");
  // Works on a copy in the temporary folder, so the shared sample is not changed.
  std::filesystem::copy_file(QUILLON_BINARY_DIR "/samples/catalogue.cba", sample);
  {
    CFvarTNGApp app;
    app.SetArguments({QString::fromStdString(sample)});
    ASSERT_TRUE(app.InitInstance());
    DocumentTest::Pump();
    auto* doc = dynamic_cast<CFvarTNGDoc*>(app.GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(DocumentTest::Windows(doc), std::vector<UINT>{133});
    EXPECT_TRUE(app.GetMainFrame()->GetWindowText().endsWith(" - catalogue <Shared>"));
    const QImage picture = app.GetMainFrame()->GetMainWindow()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    picture.save(QString::fromStdString(std::filesystem::current_path().string() + "/document_main_window.png"));
    // Search > Find All Records shows them in the display window's basic
    // form when the display window is the one chosen for results.
    app.Context().appOptions->AutoReport = 1;
    app.Context().appOptions->AutoReportOpt = RESULTS_DISPLAY;
    app.GetMainFrame()->SendMessage(WM_COMMAND, ID_FIND_ALL_RECORDS);
    DocumentTest::Pump();
    CView* display = doc->FindViewOfKind(130);
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->GetParentFrame()->GetWindowText().startsWith("Display: Record 1 of "));
    app.GetMainFrame()->GetMainWindow()->grab().toImage().save(
        QString::fromStdString(std::filesystem::current_path().string() + "/document_display_window.png"));
    // A search: the display window shows the first record found, each of
    // its subjects on its own line and the words found highlighted.
    ASSERT_EQ(doc->RunQuery("find (Subject CT fiction)", nullptr, false), 0);
    DocumentTest::Pump();
    auto* shown = dynamic_cast<CFormWindowView*>(doc->FindViewOfKind(130));
    ASSERT_NE(shown, nullptr);
    uint32_t hits = 0;
    qsizetype subjectLines = 0;
    // Boxes of other kinds are passed over by the cast. Hits are added up over all display boxes,
    // since the highlighted words need not all be in one.
    for (const auto& box : shown->Helper().Context().recordBoxes.Boxes())
      if (auto* display = dynamic_cast<CDisplayBox*>(box.get())) {
        hits += display->GetHitCount();
        // Lines are counted as newlines plus one, so two subjects with one newline between them
        // give 2. A box without contents is left out and the count stays 0.
        if (display->m_label == "Subject" && display->Contents())
          subjectLines = display->Contents()->Text().count(QChar('\n')) + 1;
      }
    EXPECT_GT(hits, 0u);
    EXPECT_GE(subjectLines, 2) << "a record of the set has two subjects";
    app.GetMainFrame()->GetMainWindow()->grab().toImage().save(
        QString::fromStdString(std::filesystem::current_path().string() + "/document_display_hits.png"));
    // Follows the order of the fixture's TearDown: the document, the main window, the pending
    // events, then ExitInstance, all while the application object still exists.
    doc->OnFileClose();
    AfxGetMainWnd()->DestroyWindow();
    DocumentTest::Pump();
    app.ExitInstance();
  }
}

}  // namespace
}  // namespace doctest
