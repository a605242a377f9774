// The application object while it runs: opening textbases in their open
// modes (on a real temporary textbase), the current document and the
// commands that depend on it, window kinds, placements, recent files,
// menu-screen lines, help routing and the printer set-up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPrinter>

#include "app/application.h"
#include "app/command_table.h"
#include "app/dialogs/print_setup_dlg.h"
#include "app/frames/main_frame.h"
#include "app/help_route.h"
#include "app/open_modes.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/state.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/message_box.h"
#include "platform/framework/recent_file_list.h"
#include "platform/framework/view.h"
#include "platform/profile/private_profile.h"
#include "tests/app/app_environment.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::AppEnvironment;

// A textbase document that opens its textbase with the engine as the real
// one does, taking the pending-open values, and records what the
// application asked of it.
class TestTextbaseDoc : public CTextbaseDocBase {
 public:
  // Static, because the application builds the document from its runtime class and a test holds no
  // instance until the open has returned. The list therefore outlives the documents, and has to be
  // emptied before a sequence is compared.
  static inline std::vector<std::string> calls;

  // The pending values are logged before the open, so an open that fails is recorded too, and
  // their text shows the mode after the table has translated it, not the mode the test asked for.
  bool OnOpenDocument(const QString& path) override {
    const auto& pending = fwGetApp()->GetPendingOpen();
    calls.push_back("open mode " + std::to_string(pending.mode) + " flags " + std::to_string(pending.flags));
    return testing_support::OpenAsTextbaseDocument(*this, dbctx, path);
  }
  // The application lets go first, while dbctx is still open, so its context holds no pointer to a
  // closed textbase. The base class comes last, since closing a document in this framework style
  // may destroy it.
  void OnCloseDocument() override {
    fwGetApp()->ClearCurrentDocument(this);
    dbCloseTextbase(dbctx);
    CTextbaseDocBase::OnCloseDocument();
  }
  CDBCtx* GetDBCtx() override { return &dbctx; }
  bool IsMenuScreenDocument() const override { return false; }
  bool UserFilesNeedUpgrade() const override { return false; }
  // This and OpenInitialWindow only record the request. No view window appears, so the tests
  // compare the order of requests alone.
  void CloseAllWindows() override { calls.push_back("close windows"); }
  void OpenInitialWindow(int choice) override { calls.push_back("initial window " + std::to_string(choice)); }
  bool DoIdleWork() override { return false; }
  // What the frames ask is the frames' tests'.
  bool CanCloseAll() override { return true; }
  void OnFileClose() override {}
  bool ConfirmLeaveRecord(UINT) override { return true; }
  void CloseWindowOfKind(UINT) override {}
  void CloseOnRequest() override {}
  void RunOpenActions() override {}
  void RememberWindowPlacements() override {}
  void CheckNetworkConnection() override {}
  void RefreshActiveView() override {}
  bool QueryActiveViewIndicator() override { return false; }
  void SynchronizeWindows() override {}
  bool LoadWindowPlacement(WINDOWPLACEMENT&, UINT) override { return false; }
  void SaveWindowPlacement(const WINDOWPLACEMENT&, UINT) override {}
  bool GetBarStateKey(QString&, UINT) override { return false; }

  // Held by value: its address is what GetDBCtx answers and what the application keeps as
  // curDBCtx, so it is valid only while the document lives.
  CDBCtx dbctx;
};

class AppObject : public ::testing::Test {
 protected:
  // The textbase exists and the record is empty before the application starts. The template has to
  // be added before InitInstance, which brings the program's own templates.
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    TestTextbaseDoc::calls.clear();
    // The textbase document's template, ahead of the table's own 129.
    app.AddDocTemplate(new CMultiDocTemplate(129, RUNTIME_CLASS(TestTextbaseDoc), RUNTIME_CLASS(CMDIChildWnd),
                                             RUNTIME_CLASS(CView)));
    // Given before InitInstance, so the start finds no file to open and no flag from the test
    // runner's own command line.
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
  }
  // Documents close while the main window and the textbase still exist; the window goes next, and
  // ExitInstance comes last.
  void TearDown() override {
    app.CloseAllDocuments(false);
    AfxGetMainWnd()->DestroyWindow();
    app.ExitInstance();
  }
  QString Books() const { return QString::fromStdString(tb.path()); }
  // The second argument of DoUpdate is false, so a command is not disabled merely because the
  // application has no handler for it; only an update handler can turn it off.
  bool Enabled(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(&app, false);  // the update handlers' say: the handlers are the document's
    return ui.m_bEnabled;
  }

  // The order of these members matters: env redirects the machine's settings before the textbase
  // and the application are built, and it is destroyed after both.
  AppEnvironment env;
  testing_support::TextbaseFixture tb;
  CFvarTNGApp app;
};

TEST(OpenModes, Table) {
  const struct {
    int mode;
    bool opens;
    // The defaults serve rows that open nothing; they are never compared, since the loop skips
    // those modes. In a row that opens, asMode may differ from mode: 12 opens as 1, with flags 0
    // and afterOpen 4.
    int asMode = 0;
    uint16_t flags = 0;
    uint8_t afterOpen = 0;
  } cases[] = {
      {0, false}, {1, false}, {2, false}, {3, true, 3, 0x20, 0}, {4, true, 4, 1, 0}, {5, true, 5, 0, 0},
      {6, true, 6, 0x20, 0}, {7, true, 7, 0, 0}, {8, true, 8, 1, 0}, {9, false}, {10, true, 10, 1, 0},
      {11, true, 11, 1, 0}, {12, true, 1, 0, 4}, {13, true, 13, 0x200, 0}, {14, true, 14, 1, 0},
      {15, true, 15, 1, 0}, {16, false}, {17, false}, {18, false}, {19, true, 19, 4, 0}, {20, true, 20, 1, 0},
      {21, false}, {22, false}, {23, false}, {24, true, 24, 0x401, 0x80}, {25, false}, {255, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const OpenModeRow* row = fwFindOpenMode(c.mode);
    // A mismatch ends the test here, so the checks below never read through a null row.
    ASSERT_EQ(row != nullptr, c.opens);
    if (!row) continue;
    EXPECT_EQ(row->openAsMode, c.asMode);
    EXPECT_EQ(row->openFlags, c.flags);
    EXPECT_EQ(row->afterOpen, c.afterOpen);
  }
}

// Mode 19 has the row {19, flags 4}, which is why the record reads "open mode 19 flags 4". The
// order in the record is part of the check: the document opens, old windows are closed, then the
// first window is asked for.
TEST_F(AppObject, OpensInAnOpenModeAndMakesTheDocumentCurrent) {
  EXPECT_EQ(app.OpenTextbaseMode(Books(), 9), nullptr);
  EXPECT_TRUE(TestTextbaseDoc::calls.empty()) << "a mode without a row opens nothing";

  CTextbaseDocBase* doc = app.OpenTextbaseMode(Books(), 19);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(app.GetCurrentDocument(), doc);
  EXPECT_EQ(app.Context().curDBCtx, doc->GetDBCtx());
  EXPECT_EQ(app.GetState(), APPSTATE_RUNNING);
  EXPECT_EQ(app.GetPendingOpen().mode, 0) << "the record is cleared after the open";
  EXPECT_NE(app.TestCurrentState(COND_TEXTBASE_OPEN), 0u);
  EXPECT_NE(app.TestCurrentState(STATE_READ_ONLY), 0u) << "mode 19 opens read-only";
  EXPECT_EQ(TestTextbaseDoc::calls,
            (std::vector<std::string>{"open mode 19 flags 4", "close windows", "initial window 0"}));

  // Opening the current textbase again answers the same document.
  TestTextbaseDoc::calls.clear();
  // An empty record means more than the same pointer: neither a second open nor a request for
  // windows reached the document.
  EXPECT_EQ(app.OpenDocumentFile(Books()), doc);
  EXPECT_TRUE(TestTextbaseDoc::calls.empty());

  // Its close clears the current document.
  doc->OnCloseDocument();
  // Both pointers were cleared through ClearCurrentDocument, called from the document's own close.
  // The test does not use doc after this, as the close may have destroyed it.
  EXPECT_EQ(app.GetCurrentDocument(), nullptr);
  EXPECT_EQ(app.Context().curDBCtx, nullptr);
  EXPECT_EQ(app.TestCurrentState(COND_TEXTBASE_OPEN), 0u);
}

// Mode 12 opens as mode 1, so the first entry is the same in each case. The line's action decides
// only the last step: MLACT_NONE asks for window 0, MLACT_WINDOW for window 4, and the query and
// HTML actions ask for no initial window.
TEST_F(AppObject, AMenuLineOpenTakesTheLinesAction) {
  const struct {
    uint8_t action;
    std::vector<std::string> expected;
  } cases[] = {
      {MLACT_NONE, {"open mode 1 flags 0", "close windows", "initial window 0"}},
      {MLACT_WINDOW, {"open mode 1 flags 0", "close windows", "initial window 4"}},
      {MLACT_QUERY, {"open mode 1 flags 0", "close windows"}},
      {MLACT_HTML_APP, {"open mode 1 flags 0", "close windows"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.action});
    TestTextbaseDoc::calls.clear();
    // Set before the open, which reads the action from the application's own menu line and not
    // from an argument.
    app.GetMenuLine()->initialAction = c.action;
    CTextbaseDocBase* doc = app.OpenTextbaseMode(Books(), 12);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(TestTextbaseDoc::calls, c.expected);
    // Leaves no current document, so the next case goes through a full open again.
    doc->OnCloseDocument();
  }
}

TEST_F(AppObject, AFailedOpenReportsTheEngineErrorExceptAnUpgradeDuringDelete) {
  platform::MessageBoxResponder boxes;
  // The answer is queued before the open, because the message box is answered while
  // OpenDocumentFile is still running.
  boxes.answer(IDOK);
  const QString missing = QString::fromStdString(tb.path("missing"));
  EXPECT_EQ(app.OpenDocumentFile(missing), nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_TRUE(boxes.boxes()[0].text.contains("missing")) << boxes.boxes()[0].text.toStdString();
  // Reporting an error also takes it out of the context; a pending one would hide later errors, as
  // the engine keeps the first.
  EXPECT_FALSE(app.Context().errorDesc.Pending());

  // Delete Textbase ignores a textbase that must be upgraded first: the
  // error stays for its caller.
  app.Context().errorDesc.SetError(16553, 0, ERRSEV_UPGRADE);
  // The missing path makes this open fail, but the upgrade error set beforehand is already pending
  // and is the one kept. Mode 15 thus ends with ERRSEV_UPGRADE without needing a real textbase in
  // an old format.
  EXPECT_EQ(app.OpenTextbaseMode(missing, 15), nullptr);
  // The count still includes the box of the first open, so 1 means that no new box was shown.
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(uCheckError(app.Context(), nullptr), ERRSEV_UPGRADE);
  // The caller has to clear the error that was left to it; here the test is the caller.
  uResetError(app.Context(), nullptr);
}

TEST_F(AppObject, CommandsThatNeedATextbaseOrNone) {
  // Their update handlers, as they will enable the commands once built.
  fwInstallCommandRule(false);
  EXPECT_FALSE(Enabled(ID_FILE_CLOSE));
  // These commands are available with no textbase open. 32843 is then checked again with one open,
  // where it turns off, while ID_FILE_CLOSE and 33214 go the other way.
  for (UINT id : {32843u, 32844u, 33056u, 32980u, 33216u, 32861u, 32772u, 32773u, 32774u, 33217u, 33228u, 32846u,
                  32859u}) {
    EXPECT_TRUE(Enabled(id)) << id;
  }
  EXPECT_FALSE(Enabled(33214));
  ASSERT_NE(app.OpenTextbaseMode(Books(), 4), nullptr);
  EXPECT_TRUE(Enabled(ID_FILE_CLOSE));
  EXPECT_FALSE(Enabled(32843));
  EXPECT_TRUE(Enabled(33214)) << "no master password: full access";
  // Built, the program's rule leaves it to its own handler.
  fwInstallCommandRule(true);
  EXPECT_TRUE(Enabled(33214));
  // OnFileClose is empty in TestTextbaseDoc, so the textbase stays open and 32843 stays disabled.
  app.GetCurrentDocument()->OnFileClose();
  EXPECT_FALSE(Enabled(32843));
}

TEST_F(AppObject, WindowKindTemplates) {
  // SetUp did register a template with id 129, yet the lookup answers null: it finds window kinds,
  // and 129 belongs to the textbase document.
  EXPECT_EQ(app.GetDocTemplate(129), nullptr);
  EXPECT_EQ(app.GetDocTemplate(145), nullptr);
  EXPECT_EQ(app.GetDocTemplate(149), nullptr);
  ASSERT_NE(app.GetDocTemplate(130), nullptr);
  EXPECT_EQ(app.GetDocTemplate(130)->GetResourceId(), 130u);
  // Some kinds share a template, compared here by pointer: 163 uses that of 140, 164 that of 155,
  // and 173 that of 170. A change to one of these templates affects both kinds.
  EXPECT_EQ(app.GetDocTemplate(163), app.GetDocTemplate(140));
  EXPECT_EQ(app.GetDocTemplate(164), app.GetDocTemplate(155));
  EXPECT_EQ(app.GetDocTemplate(173), app.GetDocTemplate(170));
  QString title;
  app.GetDocTemplate(142)->GetDocString(title, CDocTemplate::windowTitle);
  EXPECT_EQ(title, "Edit Secondary Record");
  app.GetDocTemplate(142)->GetDocString(title, CDocTemplate::regFileTypeName);
  EXPECT_EQ(title, "CFolivar Textbase");
  // Each comparison adds 0 or 1. Templates numbered 129 are left out, both the one from SetUp and
  // the table's own, so 31 counts the window kinds alone.
  size_t kinds = 0;
  for (const auto& t : app.GetDocTemplates()) kinds += t->GetResourceId() != 129;
  EXPECT_EQ(kinds, 31u);
}

TEST_F(AppObject, WindowPlacements) {
  WINDOWPLACEMENT placement;
  placement.showCmd = SW_SHOWMINIMIZED;
  placement.ptMinPosition = QPoint(3, 4);
  // QRect built from two points includes both corners: 10 to 309 is 300 wide and 20 to 219 is 200
  // high.
  placement.rcNormalPosition = QRect(QPoint(10, 20), QPoint(309, 219));
  app.SaveWindowPlacement(placement, 130);
  WINDOWPLACEMENT read;
  ASSERT_TRUE(app.LoadWindowPlacement(read, 130));
  EXPECT_EQ(read.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  EXPECT_EQ(read.rcNormalPosition, placement.rcNormalPosition);
  EXPECT_EQ(read.ptMaxPosition, QPoint(-1, -1));

  const std::string ini = env.settingsFile();
  // A stored placement has eight numbers, the third and fourth being the minimised position. Each
  // of these two is raised to -1 on its own: "-5 -9" reads as (-1, -1), while "-1 7" stays (-1,
  // 7). Seven numbers, or a word among them, make the whole entry unreadable.
  const struct {
    const char* text;
    bool read;
    QPoint minPosition;
  } cases[] = {
      {"0 1 -5 -9 10 20 30 40", true, QPoint(-1, -1)},
      {"0 1 -1 7 10 20 30 40", true, QPoint(-1, 7)},
      {"0 1 -5 -9 10 20 30", false, {}},
      {"0 1 x -9 10 20 30 40", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Written past the application, so the section name and the "ViewID" key with the kind's
    // number must match what LoadWindowPlacement looks up.
    WritePrivateProfileString("Archivon Window Placements", "ViewID131", c.text, ini);
    WINDOWPLACEMENT p;
    // A value that cannot be the expected one, so the check for (-1, -1) proves that the load
    // overwrites it.
    p.ptMaxPosition = QPoint(5, 5);
    EXPECT_EQ(app.LoadWindowPlacement(p, 131), c.read);
    if (c.read) {
      EXPECT_EQ(p.ptMinPosition, c.minPosition);
      EXPECT_EQ(p.ptMaxPosition, QPoint(-1, -1));
    }
  }
  WINDOWPLACEMENT none;
  EXPECT_FALSE(app.LoadWindowPlacement(none, 132));
  // Kind 140 has no stored entry either, yet unlike 132 it answers true, with a placement of its
  // own.
  EXPECT_TRUE(app.LoadWindowPlacement(none, 140)) << "a menu screen opens maximised";
  EXPECT_EQ(none.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  app.SaveWindowPlacement(placement, 129);
  EXPECT_EQ(GetPrivateProfileString("Archivon Window Placements", "ViewID129", "<none>", ini), "<none>");
  EXPECT_FALSE(app.LoadWindowPlacement(none, 129));
}

TEST_F(AppObject, RecentFilesPromptAndRemoval) {
  // The newest entry goes to the front, so adding First last gives it ID_FILE_MRU_FIRST and moves
  // Second to the next command.
  app.AddToRecentFileList("/data/Second.cba");
  app.AddToRecentFileList("/data/First.cba");
  EXPECT_EQ(app.GetRecentFilePrompt(ID_FILE_MRU_FIRST), "/data/First.cba");
  EXPECT_EQ(app.GetRecentFilePrompt(ID_FILE_MRU_FIRST + 1), "/data/Second.cba");
  EXPECT_EQ(app.GetRecentFilePrompt(ID_FILE_MRU_FIRST + 2), "") << "beyond the list";
  EXPECT_EQ(app.GetRecentFilePrompt(ID_FILE_MRU_LAST), "");
  // The path is matched without regard to case, folder included.
  app.RemoveRecentFile("/DATA/second.CBA");
  EXPECT_EQ(app.m_pRecentFileList->GetCount(), 1);

  // A recent file that fails to open may be removed on request.
  platform::MessageBoxResponder boxes;
  // Opening the file shows two boxes in turn: the error, answered with OK, then the question about
  // removal, answered with No. The later pair differs only in Yes, and only then does the list
  // become empty.
  boxes.answer(IDOK).answer(IDNO);
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, "Do you wish to remove this textbase from the recently used file list?");
  EXPECT_EQ(app.m_pRecentFileList->GetCount(), 1);
  boxes.answer(IDOK).answer(IDYES);
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST);
  EXPECT_EQ(app.m_pRecentFileList->GetCount(), 0);
}

// The line's own folder does not exist, so the textbase is found in the folder of the start menu.
// The application changes the folder in its own copy of the line; the test's line keeps
// "/moved/away/", as the second message shows.
TEST_F(AppObject, AMenuLineTextbaseIsLookedForBesideTheStartupMenuScreen) {
  app.Context().userFilePath = tb.folder();
  app.Context().appOptions->startMenuPath = tb.folder();
  MenuLineEx line;
  line.targetFile = "books";
  line.targetDir = "/moved/away/";
  app.OpenMenuLineTextbase(line);
  EXPECT_EQ(app.GetMenuLine()->targetDir, tb.folder());
  QCoreApplication::processEvents();  // the posted 32972 opens it
  ASSERT_NE(app.GetCurrentDocument(), nullptr);
  // Mode 1 with flags 0 is what mode 12 of the open table becomes, so the posted command opens as
  // a menu line does.
  EXPECT_EQ(TestTextbaseDoc::calls.front(), "open mode 1 flags 0");
  app.GetCurrentDocument()->OnCloseDocument();

  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  line.targetFile = "gone";
  // "gone" is in neither folder. The failure is reported within this call, before any posted
  // command runs, and names the line's own folder with ".cba" added.
  app.OpenMenuLineTextbase(line);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_TRUE(boxes.boxes()[0].text.startsWith("File '/moved/away/gone.cba', and possibly other textbase files"))
      << boxes.boxes()[0].text.toStdString();
}

// For the help pages a topic wins over the data: 0x18000 with topic 4471 shows 4471. Without a
// topic the data itself is the page if it is at most 99999; 100000 and 0x1F000 (126976) fall back
// to page 0. HELP_FINDER with no data also leads to page 0.
TEST(HelpRouting, Table) {
  const QString program = "/opt/quillon";
  const QString pages = "/opt/quillon/help/fvar.htm>NewWindow";
  const struct {
    uint32_t data;
    unsigned command;
    uint16_t topic;
    bool compiled;
    unsigned routedCommand;
    uint32_t routedId;
  } cases[] = {
      {0x18000, HELP_CONTEXT, 4471, false, HELP_CONTEXTPOPUP, 4471},
      {0x1F000, HELP_CONTEXT, 0, false, HELP_CONTEXT, 0},  // the raw data is beyond the pages
      {2006, HELP_CONTEXT, 0, false, HELP_CONTEXTPOPUP, 2006},
      {100000, HELP_CONTEXT, 0, false, HELP_CONTEXT, 0},
      {99999, HELP_CONTEXT, 0, false, HELP_CONTEXTPOPUP, 99999},
      {0, HELP_FINDER, 0, false, HELP_CONTEXT, 0},
      {2006, HELP_CONTEXT, 0, true, 0, 0},
      {0x18000, HELP_FINDER, 4471, true, 0, 4471},
      {77, 2, 0, true, 2, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.data << " " << c.command << " " << c.compiled);
    const HelpCall call = fwRouteHelp(c.data, c.command, c.topic, c.compiled, program);
    EXPECT_EQ(call.compiledHelp, c.compiled);
    // With compiled help the target is left empty; otherwise it is the page file below the
    // program's folder.
    EXPECT_EQ(call.target, c.compiled ? QString() : pages);
    EXPECT_EQ(call.command, c.routedCommand);
    EXPECT_EQ(call.id, c.routedId);
  }
}

TEST_F(AppObject, HelpMapsOnlyCommandHelpData) {
  // The service receives the bare command id, without 0x10000. It knows 32853, so the 0 expected
  // below for a plain 32853 and for 0x20000 + 32853 shows that MapHelpId turns these away itself.
  fwSetHelpServices([](unsigned id) -> uint16_t { return id == 32853 ? 4486 : 0; }, {});
  EXPECT_EQ(app.MapHelpId(0x10000 + 32853), 4486);
  EXPECT_EQ(app.MapHelpId(0x10000 + 32854), 0);
  EXPECT_EQ(app.MapHelpId(32853), 0);
  EXPECT_EQ(app.MapHelpId(0x20000 + 32853), 0);
  std::vector<HelpCall> shown;
  fwSetHelpServices({}, [&](const HelpCall& call) { shown.push_back(call); });
  // No topic service is set now, so 2006 is routed as itself and gives a popup, as in the routing
  // table.
  app.WinHelp(UINT{2006});
  // The second service holds a reference to the local list, so it must be removed before this test
  // returns.
  fwSetHelpServices({}, {});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].command, HELP_CONTEXTPOPUP);
  EXPECT_EQ(shown[0].id, 2006u);
}

TEST_F(AppObject, PrinterSetUp) {
  // No printer on the machine: nothing is set up.
  EXPECT_EQ(app.GetPrinterDC(), nullptr);
  EXPECT_EQ(app.GetPrinterPage().width, 0);

  platform::CommonDialogResponder dialogs;
  // The default printer writes to a file in the test's temporary folder, so the set-up works on a
  // machine without printers. SetPrinter(nullptr) then takes this default.
  dialogs.setDefaultPrinter(QString::fromStdString(env.file("out.pdf")));
  app.SetPrinter(nullptr);
  ASSERT_NE(app.GetPrinterDC(), nullptr);
  const PrinterPage page = app.GetPrinterPage();
  EXPECT_GT(page.width, 0);
  // The page starts out upright, which gives the later comparison of width and height its meaning.
  EXPECT_GT(page.height, page.width);
  EXPECT_GT(page.pixelsPerInchY, 0);

  // File > Print Setup: a chosen page becomes the set-up; Cancel keeps it.
  platform::DialogResponder setup;
  // The answers are scripted before the command is sent, since the dialog runs to its end inside
  // SendMessage.
  setup.then<CPrintSetupDlg>([](CPrintSetupDlg& dlg) {
    platform::Press(dlg, CPrintSetupDlg::IDC_LANDSCAPE);
    platform::Press(dlg, IDOK);
  });
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
  EXPECT_GT(app.GetPrinterPage().width, app.GetPrinterPage().height);
  setup.then<CPrintSetupDlg>([](CPrintSetupDlg& dlg) {
    platform::Press(dlg, CPrintSetupDlg::IDC_PORTRAIT);
    platform::Press(dlg, IDCANCEL);
  });
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
  // Portrait was pressed but then cancelled, so the page must still be wider than high.
  EXPECT_GT(app.GetPrinterPage().width, app.GetPrinterPage().height);
  app.ReleasePrinter();
  EXPECT_EQ(app.GetPrinterDC(), nullptr);
}

}  // namespace
