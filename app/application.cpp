// CFvarTNGApp: construction, start-up in its fixed order, shut-down, idle.
#include "app/application.h"

#include <QApplication>
#include <QIcon>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>

#include "app/about/splash_wnd.h"
#include "app/app_command_entries.h"
#include "app/automation_server.h"
#include "app/command_table.h"
#include "app/frames/main_frame.h"
#include "app/help/help_request.h"
#include "app/help/help_services.h"
#include "app/instance_slot.h"
#include "app/menu_screen_files.h"
#include "app/messages.h"
#include "app/prefs/user_file_path_dlg.h"
#include "app/profile_values.h"
#include "app/program_settings.h"
#include "app/registration.h"
#include "app/sql_server_dlg.h"
#include "app/textbase_doc_base.h"
#include "app/user_file_path.h"
#include "app/window_kinds.h"
#include "engine/strings.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/message_box.h"
#include "platform/framework/recent_file_list.h"
#include "platform/framework/string_lookup.h"

std::unique_ptr<std::mutex> g_imagingLock;

namespace {

constexpr uint16_t IDS_PROGRAM_NAME = 128;    // "Folivar": the main window's title and the program's one name
constexpr UINT IDS_NO_AUTOMATION = 100;      // "The automation services could not be started."

// The framework reads the program's strings through the engine's loader,
// "%p" already replaced.
void InstallStringLookup(const CTX& ctx) {
  framework::SetStringLookup([&ctx](UINT id) {
    std::string text;
    if (id > 0xFFFF || wuLoadStringFormat(ctx.LangResources(), static_cast<uint16_t>(id), text) != ST_OK)
      return QString();
    // The loader doubles '%' for a later printf; the framework shows the
    // text as it stands.
    return QString::fromStdString(uFormat(text));
  });
}

// The program's one name, from the string table loaded: the main window's
// title, the caption of every message box, "%p" in message texts, and the
// title the window system shows for a window without one of its own (a
// status dialog, a message box given no caption), which Qt takes from the
// application's name.
void TakeProgramName(CTX& ctx) {
  std::string name;
  if (wuLoadString(ctx, name, IDS_PROGRAM_NAME) != ST_OK) return;
  name = name.substr(0, name.find('\n'));
  if (name.empty()) return;
  ctx.appTitle = name;
  appSetAppInfo(name);
  QCoreApplication::setApplicationName(QString::fromStdString(name));
}

}  // namespace

CFvarTNGApp* fwGetApp() { return dynamic_cast<CFvarTNGApp*>(AfxGetApp()); }

CMainFrame* fwGetMainFrame() {
  CFvarTNGApp* app = fwGetApp();
  return app ? app->GetMainFrame() : nullptr;
}

namespace {

// The textbase manager's commands go to the entry points administration
// installs (app_command_entries.h); without one the command passes on.
LRESULT RunAdminCommand(CCmdTarget* target, const framework::MessageCall& call) {
  auto* app = dynamic_cast<CFvarTNGApp*>(target);
  return app && fwRunAppCommandEntry(*app, call.id) ? 1 : 0;
}

}  // namespace

#define ON_ADMIN_COMMAND(id) {WM_COMMAND, CN_COMMAND, (id), (id), &RunAdminCommand, true},

BEGIN_MESSAGE_MAP(CFvarTNGApp, CWinApp)
  ON_COMMAND(ID_APP_EXIT, &CFvarTNGApp::OnAppExit)
  ON_COMMAND(ID_FILE_OPEN, &CFvarTNGApp::OnFileOpen)
  ON_COMMAND(ID_FILE_NEW, &CFvarTNGApp::OnFileNew)
  ON_ADMIN_COMMAND(33225)                                          // Select SQL Instance
  ON_COMMAND(ID_FILE_PRINT_SETUP, &CFvarTNGApp::OnFilePrintSetup)
  ON_COMMAND(32972, &CFvarTNGApp::OnOpenMenuLineTextbaseCommand)  // Open MenuLine Textbase
  ON_COMMAND(32979, &CFvarTNGApp::OnDisplayCurrentMenuScreen)     // Menu Screens > Display Current
  ON_UPDATE_COMMAND_UI(32979, &CFvarTNGApp::OnUpdateDisplayCurrentMenuScreen)
  ON_COMMAND_RANGE(32847, 32848, &CFvarTNGApp::OnMenuScreenCommand)  // Menu Screens > Select, Design
  ON_UPDATE_COMMAND_UI_RANGE(32847, 32848, &CFvarTNGApp::OnUpdateMenuScreenCommand)
  ON_COMMAND(32779, &CFvarTNGApp::OnToolsOptions)                  // Tools > Options
  ON_COMMAND(57664, &CFvarTNGApp::OnAppAbout)                      // Help > About
  ON_COMMAND(33060, &CFvarTNGApp::OnAppAbout)
  ON_COMMAND(59697, &CFvarTNGApp::OnAboutSystem)                   // Help > About this Computer User
  ON_COMMAND(57667, &CFvarTNGApp::OnHelpFinder)                    // Help > Help Topics
  ON_COMMAND(57669, &CFvarTNGApp::OnContextHelp)                   // Context Help
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CFvarTNGApp::OnOpenRecentFile)
  ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, &CFvarTNGApp::OnUpdateFileClose)
  // The textbase manager's commands, carried out by administration.
  ON_ADMIN_COMMAND(32843)  // Dump Textbase
  ON_ADMIN_COMMAND(32844)  // Load New Textbase
  ON_ADMIN_COMMAND(33056)  // Recover Textbase
  ON_ADMIN_COMMAND(32980)  // Check Textbase
  ON_ADMIN_COMMAND(33216)  // Analyze Textbase
  ON_ADMIN_COMMAND(32861)  // Copy Textbase
  ON_ADMIN_COMMAND(32772)  // Rename Textbase
  ON_ADMIN_COMMAND(32773)  // Delete Textbase
  ON_ADMIN_COMMAND(33217)  // Clear Textbase Record Locks
  ON_ADMIN_COMMAND(32846)  // View Check Textbase Report File
  ON_ADMIN_COMMAND(32860)  // Dump Textbase States
  ON_ADMIN_COMMAND(32774)  // Upgrade Textbase
  ON_ADMIN_COMMAND(32859)  // Dump Textbase File(s)
  ON_ADMIN_COMMAND(33214)  // Undocumented SQL Function
  ON_UPDATE_COMMAND_UI(32843, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Dump Textbase
  ON_UPDATE_COMMAND_UI(32844, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Load New Textbase
  ON_UPDATE_COMMAND_UI(33056, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Recover Textbase
  ON_UPDATE_COMMAND_UI(32980, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Check Textbase
  ON_UPDATE_COMMAND_UI(33216, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Analyze Textbase
  ON_UPDATE_COMMAND_UI(32861, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Copy Textbase
  ON_UPDATE_COMMAND_UI(32772, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Rename Textbase
  ON_UPDATE_COMMAND_UI(32773, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Delete Textbase
  ON_UPDATE_COMMAND_UI(32774, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Upgrade Textbase
  ON_UPDATE_COMMAND_UI(33217, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Clear Textbase Record Locks
  ON_UPDATE_COMMAND_UI(33228, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // List Textbases
  ON_UPDATE_COMMAND_UI(32846, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // View Check Textbase Report File
  ON_UPDATE_COMMAND_UI(32859, &CFvarTNGApp::OnUpdateNoTextbaseCommand)  // Dump Textbase File(s)
  ON_UPDATE_COMMAND_UI(33214, &CFvarTNGApp::OnUpdateSqlFunction)
END_MESSAGE_MAP()

CFvarTNGApp::CFvarTNGApp() {
  g_engineCtx = &m_ctx;
  // Messages may be needed before the engine context is set up (step 18):
  // the string table is there from the start.
  m_ctx.programDir = m_ctx.programIniDir = QCoreApplication::applicationDirPath().toStdString();
  m_ctx.LoadLangDLL();
  TakeProgramName(m_ctx);
  uResetError(m_ctx, nullptr);
  InstallStringLookup(m_ctx);
  fwInstallCommandRule(true);
  // Every window without an icon of its own shows the program's.
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(kProgramIcon)));
  m_arguments = QCoreApplication::arguments().mid(1);
  fwInstallContextHelp();
  fwInstallUserFilePathDialog(m_ctx);
  // The subsystems' commands for the document (record editing's batch
  // runs), which the composition folder names.
  fwInstallSubsystemCommands();
}

CFvarTNGApp::~CFvarTNGApp() {
  m_automation.reset();
  fwReleaseInstanceSlot();
  delete m_pSplash;
  fwRemoveSubsystemCommands();
  fwSetUserFilePathDialog({});
  fwRemoveContextHelp();
  fwInstallCommandRule(false);
  framework::SetStringLookup({});
  if (g_engineCtx == &m_ctx) g_engineCtx = nullptr;
}

CMainFrame* CFvarTNGApp::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

bool CFvarTNGApp::InitInstance() {
  bool show = true;
#if defined(__GLIBC__)
  // Long commands (structure changes, batch updates, imports) run on a
  // worker thread. With an arena of its own such a thread starts from empty
  // memory whose pages the kernel faults in one by one as it grows, where
  // the user-interface thread's arena already holds them: on a virtual
  // machine, where a fault is dear, a structure change over 100,000 records
  // spent one to three seconds of processor time on them. One arena for the
  // process; each thread's own cache of small blocks still spares it most
  // of the arena's lock.
  mallopt(M_ARENA_MAX, 1);
#endif
  // 1-3. The automation layer: other programs reach this instance over the
  // session bus. Without a bus the program runs on without it and says so
  // once. The hosted-control manager is each hosted view's own bridge page;
  // sockets need no start here.
  m_automation = fwMakeAutomationServer();
  if (m_automation && !m_automation->Connect()) {
    m_automation.reset();
    std::string unavailable;
    wuLoadString(m_ctx, unavailable, IDS_NO_AUTOMATION);
    qInfo("%s", unavailable.c_str());
  }
  // 4. The engine needs no start of its own beyond its context (step 18).
  // 5. Registry key and profile name.
  SetRegistryKey(QStringLiteral("Trellic"));
  m_strProfileName = QString::fromLatin1(kMainSection);
  // 6-7. Settings and the recent files.
  m_ctx.InitUserFilePath();
  m_ctx.ReadAppOptions();
  m_nMaxMRU = ReadMaxMRU();
  LoadStdProfileSettings(static_cast<UINT>(m_nMaxMRU));
  // 8. Window kinds. 9: no compound-document server here; the creatable
  // classes are served on the bus.
  RegisterWindowKinds();
  if (m_automation) m_automation->RegisterClasses();
  // 10. The main frame.
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME)) {
    delete frame;
    return false;
  }
  m_pMainWnd = frame;
  // 11. Its idle text; dropped files (the frame opens them).
  frame->PostMessage(WM_FV_SHOWIDLETEXT);
  frame->GetWidget()->setAcceptDrops(true);
  // 12-13. The command line. Started by another program for embedding or
  // automation, the program ends at once: such clients attach to a running
  // instance.
  fwParseArguments(m_cmdInfo, m_arguments);
  if (m_cmdInfo.m_bRegister) {
    show = false;
    fwRegisterShellFileTypes(m_ctx);
  } else if (m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated) {
    return false;
  }
  // Which of the user's running instances this is: a later one puts its
  // window beside the earlier ones' (step 21). Taken before the bus name,
  // so that an instance found on the bus holds its slot.
  if (show) fwTakeInstanceSlot();
  // 14. The classes become reachable under the program's bus name, which
  // the first instance takes and a later one leaves to it. A run that only
  // registers ends without serving.
  if (m_automation && show) m_automation->ClaimName();
  // 15. The imaging lock.
  g_imagingLock = std::make_unique<std::mutex>();
  // 16. The splash window. 17: the help pages are compiled in; requests for
  // the compiled help file show them too (help_services.h).
  if (m_cmdInfo.m_bShowSplash && show) ShowSplash(frame);
  // 18. The engine context.
  if (!InitEngineContext()) return false;
  // 19. Language resources; a choice other than the table loaded takes
  // effect now. Then the start-up menu screen (the one named with -m
  // first), which Menu Screens > Display Current shows.
  const std::string loaded = m_ctx.langResources;
  fwLoadLanguageResources(m_ctx, m_cmdInfo);
  if (m_ctx.langResources != loaded && m_ctx.LoadLangDLL() != ST_OK) {
    fwCheckCtxError(m_ctx);
  }
  TakeProgramName(m_ctx);
  docFindStartupMenuScreen(m_ctx, m_cmdInfo);
  // A menu-screen file named with -m that is missing or damaged is said now,
  // with its name, rather than when it is first shown; it stays the
  // start-up menu screen, as named.
  if (m_ctx.appOptions->startMenuSource == STARTMENU_COMMAND_LINE &&
      !docMenuScreenFileHasDefinition(m_ctx, m_ctx.appOptions->startMenuPath, m_ctx.appOptions->startMenuFile))
    fwCheckCtxError(m_ctx);
  // 20. Common-dialog notifications need no registration here.
  // 21. The main window with its saved placement.
  if (show) frame->RestorePlacement();
  // 22. The splash goes (after its wait). 23. The user store, and the
  // script menus from its functions.
  EndSplash();
  if (show) {
    m_userStore = LoadStore({});
    RebuildScriptMenus();
  }
  // A settings file that could not be read: said once, defaults used.
  fwTellUnreadableSettings(m_ctx);
  // 24-25. A textbase named on the command line is opened (a menu-screen
  // file named is the start-up menu screen, step 19).
  if (m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew) m_cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
  if (show) ProcessShellCommand(m_cmdInfo);
  // 26-28.
  m_nState = APPSTATE_RUNNING;
  if (!m_pCurrentDoc) {
    if (!show) return false;
    frame->SetNoDocumentMenu();
  }
  return show;
}

std::unique_ptr<CScriptStore> CFvarTNGApp::LoadStore(std::string_view textbase) {
  const ScriptStoreServices& stores = fwScriptStores();
  return stores.load ? stores.load(m_ctx, textbase) : nullptr;
}

void CFvarTNGApp::SaveStore(std::string_view textbase, const CScriptStore& store) {
  if (const ScriptStoreServices& stores = fwScriptStores(); stores.save) stores.save(m_ctx, textbase, store);
}

void CFvarTNGApp::RebuildScriptMenus() {
  if (const ScriptStoreServices& stores = fwScriptStores(); stores.buildMenus && m_userStore)
    stores.buildMenus(*m_userStore);
}

bool CFvarTNGApp::InitEngineContext() {
  if (m_ctx.LoadLangDLL() != ST_OK) {
    fwCheckCtxError(m_ctx);
    return false;
  }
  engInitCtx(m_ctx, nullptr, fwOutputMessage, fwCheckDbError);
  TakeProgramName(m_ctx);
  m_ctx.Initialize(QCoreApplication::applicationFilePath().toStdString(), nullptr);
  wuSetMsgOut(m_ctx, MSGOUT_BOX, nullptr);
  fwSetAppCommandEntry(33225, [](CFvarTNGApp& app, UINT) { fwSelectSqlInstance(app); });
  fwRelabelSqlInstanceCommand(*this);
  if (const int message = fwCheckWorkstationSetup()) {
    std::string text;
    wuLoadString(m_ctx, text, static_cast<uint16_t>(message));
    MessageBox(m_pMainWnd ? m_pMainWnd->GetWidget() : nullptr, QString::fromStdString(text), QString(),
               MB_ICONERROR);
    return false;
  }
  SetPrinter(nullptr);
  fwDetectDocumentFilters(m_ctx);
  return true;
}

void CFvarTNGApp::RegisterWindowKinds() {
  for (const WindowKindRow& row : fwWindowKinds()) {
    auto* docTemplate = new CMultiDocTemplate(row.kind, row.document, row.frame, row.view);
    AddDocTemplate(docTemplate);
    m_templates[row.kind] = docTemplate;
  }
  // The services the subsystems give the document beside their windows.
  fwInstallSubsystemServices();
}

int CFvarTNGApp::ReadMaxMRU() {
  std::string file;
  std::string section;
  m_ctx.GetSettingsFile(0, file, section);
  return std::clamp(fwprofile::ReadInt(file, section, "MaxMRU", 4), 0, 16);
}

bool CFvarTNGApp::SaveSettings() {
  const bool startedByOther = m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated;
  // A start that did not finish writes nothing back.
  if (startedByOther || m_nState == APPSTATE_CONSTRUCTED) return false;
  m_ctx.SaveSettings([this](fwprofile::Writer& out) { out.Int(kMainSection, "MaxMRU", m_nMaxMRU); });
  return true;
}

int CFvarTNGApp::ExitInstance() {
  EndSplash();
  const bool startedByOther = m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated;
  const bool save = SaveSettings();
  // The user store of a run that reached the main window; a run started by
  // another program keeps no store.
  if (m_userStore && !startedByOther && m_nState != APPSTATE_CONSTRUCTED) SaveStore({}, *m_userStore);
  m_userStore.reset();
  // Objects other programs still hold go while the engine is there.
  m_automation.reset();
  fwReleaseInstanceSlot();
  ReleasePrinter();
  m_ctx.Shutdown();
  if (!startedByOther) g_imagingLock.reset();
  fwCloseHelpWindows();
  // A run that wrote no settings writes no recent files either.
  if (!save) {
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
  }
  const int code = CWinApp::ExitInstance();
  // An instance started for another program ends at once without serving:
  // its status says so, so that the bus that started it reports the failed
  // start at once instead of waiting for the name to appear.
  return startedByOther ? 1 : code;
}

bool CFvarTNGApp::OnIdle(long count) {
  // Settings files read since (a textbase's) that could not be read.
  if (count == 0) fwTellUnreadableSettings(m_ctx);
  if (CWinApp::OnIdle(count)) return true;
  return m_pCurrentDoc ? m_pCurrentDoc->DoIdleWork() : false;
}

// File > Exit: the main frame closes as if the user closed it.
void CFvarTNGApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}
