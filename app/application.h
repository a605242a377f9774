// CFvarTNGApp: the one application object. It starts the program in a
// fixed order (settings, window kinds, the main frame, the command line,
// the engine context, the main window) and shuts it down in order; keeps
// the current textbase document and a one-byte state; owns the pending-open
// record through which every caller opens a textbase in an open mode;
// keeps the recent-file list, the printer set-up and the program-wide
// window placements; and gives the current document its idle time.
#pragma once

#include <QPoint>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/app_context.h"
#include "app/automation_server.h"
#include "app/command_line.h"
#include "app/script_stores.h"
#include "engine/menuline.h"
#include "engine/server.h"
#include "engine/textbase.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/win_app.h"
#include "platform/framework/window_placement.h"

class CDocTemplate;
class CMainFrame;
class CSplashWnd;
class CPrintDialog;
class QPrinter;
class CTextbaseDocBase;

// The application state byte.
enum : uint8_t {
  APPSTATE_CONSTRUCTED = 1,  // until start-up ends (no settings are written before)
  APPSTATE_RUNNING = 2,
  APPSTATE_OPENING = 3,      // while OpenDocumentFile runs
  APPSTATE_CLOSING = 4,
  APPSTATE_CREATING = 5,     // while File > New creates a textbase's files
};

// The one lock around every load and free of an image; made at start-up,
// gone at the end (never made for a run started by another program).
extern std::unique_ptr<std::mutex> g_imagingLock;

class CFvarTNGApp : public CWinApp {
 public:
  CFvarTNGApp();
  ~CFvarTNGApp() override;

  bool InitInstance() override;
  int ExitInstance() override;
  bool OnIdle(long count) override;
  // While the splash window is up it sees every message first.
  bool PreTranslateMessage(MSG* msg) override;
  CDocument* OpenDocumentFile(const QString& path) override;

  // The pending-open record: set for the length of one open.
  struct PendingOpen {
    uint8_t mode = 0;         // open mode; 0: none pending
    uint16_t flags = 0;       // handed to the engine
    uint8_t afterOpen = 0;    // AFTEROPEN_MENU_LINE, else the first-window choice
    ACCESSPROC access;        // empty: the document's own access check
    int32_t extra = 0;        // always 0
  };

  // Opens a textbase with the pending-open values; null when the open failed
  // or made another kind of document.
  CTextbaseDocBase* OpenTextbaseFile(const QString& path, uint8_t mode, uint16_t flags, uint8_t afterOpen,
                                     ACCESSPROC access = {}, int32_t extra = 0);
  // Opens a textbase in an open mode of the table (open_modes.h); null,
  // opening nothing, for a mode without a row.
  CTextbaseDocBase* OpenTextbaseMode(const QString& path, int mode);
  const PendingOpen& GetPendingOpen() const { return m_pendingOpen; }
  // Read by the document while it opens.
  ACCESSPROC GetAbortCallback() const { return m_pendingOpen.access; }
  int32_t GetOpenExtra() const { return m_pendingOpen.extra; }

  // The current textbase document (null when none), which the context's
  // current textbase follows.
  CTextbaseDocBase* GetCurrentDocument() const { return m_pCurrentDoc; }
  void SetCurrentDocument(CTextbaseDocBase* document);
  void ClearCurrentDocument(CTextbaseDocBase* document);
  // The engine state test on the current document's textbase; 0 without one.
  uint32_t TestCurrentState(uint32_t bits) const;

  uint8_t GetState() const { return m_nState; }
  void SetState(uint8_t state) { m_nState = state; }

  // The template of a window kind; null for 129, 145 and kinds without one.
  CDocTemplate* GetDocTemplate(UINT kind) const;
  // The template of any kind, the main one (129) included.
  CDocTemplate* FindTemplate(UINT kind) const;

  // Program-wide placements, "ViewID%d" in "Archivon Window Placements" of
  // the settings file; never for kind 129. Load answers false when none is
  // stored (kind 140 then opens maximised and answers true).
  void SaveWindowPlacement(const WINDOWPLACEMENT& placement, UINT kind);
  bool LoadWindowPlacement(WINDOWPLACEMENT& placement, UINT kind);

  // The menu-screen line being opened (the start-up menu screen's and the
  // lines chosen on run-time menu screens).
  MenuLineEx* GetMenuLine() { return &m_menuLine; }
  // Opens the textbase of a menu-screen line: found in the line's folder
  // (the start-up menu screen's when it names none) or else in the start-up
  // menu screen's folder, it is opened through command 32972; otherwise
  // message 16553 names the missing file.
  void OpenMenuLineTextbase(const MenuLineEx& line);

  // Makes sure a usable user file directory is set (asking for one); 0, or
  // -1 when the user gave up (the application is then closing). Every
  // command that opens or creates a textbase calls it first. A folder the
  // user chose is written to the settings at once.
  int16_t EnsureUserFilePath();
  // Writes the run's settings now, as the end of the run does: the user
  // file path into the registry, the settings file in one atomic
  // replacement. Called whenever they change, so that a run that ends
  // without its exit loses none of them. Nothing (false) during start-up or
  // in a run started by another program.
  bool SaveSettings();
  // Closes the kind-145 and kind-174 documents (text files, textbase list).
  void CloseAuxiliaryWindows();
  // The splash window: shown over `owner` at start-up (none when its
  // picture is missing); EndSplash hides it, after its wait, and deletes it.
  void ShowSplash(CWnd* owner);
  void EndSplash();
  CSplashWnd* GetSplash() const { return m_pSplash; }
  // The SQL instance the engine options name for new textbases: 0 with its
  // name, or -1 after message 17553 when they name none.
  int16_t GetWiredInInstance(std::string& name);

  // Making a textbase (app_new_textbase.cpp), in the order File > New calls
  // them; copying, upgrading and the thesaurus set-up use them the same
  // way. `dbctx` is the context errors are reported for (null: the
  // program's). The name is free: no file of the textbase's (.cba and the
  // engine's own beside it) is there, else 16550 names the one found (1).
  int CheckTextbaseNameFree(CDBCtx* dbctx, const std::string& name, const std::string& folder,
                            const std::string& server);
  // Makes the creation mark (.cbn, naming this host and process) and the
  // server side of the new textbase: 0 with the mark's path and the
  // server's database id (0 on the embedded instance), or -1 after the
  // error was reported (nothing left behind).
  int CreateSQLTextbase(CDBCtx* dbctx, const std::string& name, const std::string& folder,
                        const std::string& server, std::string& markPath, int32_t& databaseId);
  // Removes the creation mark and, with `removeDatabase`, what the creation
  // made (the textbase's files and a user file that was not there before),
  // tried SQLRemoveTries times under 16766 in the status bar; 17557 when no
  // try succeeded.
  void DeleteTextbase(CDBCtx* dbctx, const std::string& name, const std::string& folder, const std::string& server,
                      const std::string& markPath, int32_t databaseId, bool removeDatabase);
  // Whether a creation mark of the textbase says someone is making it now;
  // a mark left by a process of this host that is gone is removed (false).
  bool TextbaseBeingCreated(const std::string& name, const std::string& folder);
  // File > New on a name already chosen (`path`, the textbase's file): the
  // name is not asked for again unless it cannot be used. An empty path
  // asks for it, as File > New does.
  void NewTextbase(const std::string& path);

  // The recent-file entry of a command 57616 to 57631 as the status bar
  // prompts it: its full path, empty beyond the list.
  QString GetRecentFilePrompt(UINT id) const;
  // Removes the first entry equal to the path, compared without regard to
  // case.
  void RemoveRecentFile(const QString& path);

  void CopyTextToClipboard(const QString& text);

  // Help: WinHelp routes a request (help_route.h); the framework's help
  // entry (a dialog's Help button) asks for a topic by context.
  void WinHelp(uint32_t data, unsigned command);
  void WinHelp(UINT helpId) override;
  void ShowHelp(uint16_t topic);
  // The topic of command help data (0x10000 plus the command id); 0 for
  // other data and commands without a topic.
  uint16_t MapHelpId(uint32_t data) const;

  // The printer set-up: `dialog` (the application takes it over) or, with
  // null, the machine's default printer; with no printer the set-up is
  // released and stays empty.
  void SetPrinter(CPrintDialog* dialog);
  void ReleasePrinter();
  // The printer of the set-up, or null.
  QPrinter* GetPrinterDC() const;
  // The printer's choice, the default printer being taken first when none
  // is set up; empty settings when the machine has none.
  framework::PrinterSettings GetPrinterDevMode();
  // The printer's physical page in device pixels, with its pixels per inch
  // (all 0 without a printer), and the page's offsets from the paper's edge.
  const PrinterPage& GetPrinterPage() const { return m_printerPage; }
  QPoint GetPrinterOffset() const { return m_printerOffset; }

  // The scripts' stores: the store of a textbase's file (empty name: the
  // user store's), an empty store when the file is missing or damaged, null
  // until scripting installed its services; and the store written back.
  std::unique_ptr<CScriptStore> LoadStore(std::string_view textbase);
  void SaveStore(std::string_view textbase, const CScriptStore& store);
  // The user store (loaded once the main window shows; null before) and the
  // two maps that live for this run only.
  CScriptStore* GetUserStore() const { return m_userStore.get(); }
  const std::shared_ptr<StoreMap>& SessionStore() const { return m_sessionStore; }
  const std::shared_ptr<StoreMap>& TrlSessionStore() const { return m_trlSessionStore; }
  // Puts the user store's script menu functions on the menus afresh.
  void RebuildScriptMenus();

  // The automation server of this run; null when the session bus could not
  // be reached.
  CAutomationServer* AutomationServer() const { return m_automation.get(); }

  CAppContext& Context() { return m_ctx; }
  // The SQL servers in use: one object and connection per instance.
  CTrlServerCache& ServerCache() { return m_serverCache; }
  CMainFrame* GetMainFrame() const;
  const CTNGCommandLineInfo& CommandLine() const { return m_cmdInfo; }
  // The command line, as the process's arguments (without the program's
  // name); read at start-up step 12. Set before InitInstance.
  void SetArguments(const QStringList& arguments) { m_arguments = arguments; }

  int m_nMaxMRU = 4;                  // MaxMRU: the number of recent files
  int m_bShowBoundaries = 1;          // the designers' View > Boundaries
  int m_bSearchWindowSwitch = 0;      // set while the document brings a search window forward
  QString m_strUpgradePath;           // textbase waiting for Upgrade Textbase; empty when none

 protected:
  // Start-up step 18: the engine context. False ends the start.
  bool InitEngineContext();
  void RegisterWindowKinds();
  int ReadMaxMRU();

  bool OnOpenRecentFile(UINT id);
  void OnFileOpen();
  void OnFileNew();
  void OnFilePrintSetup();
  void OnOpenMenuLineTextbaseCommand();
  void OnDisplayCurrentMenuScreen();
  void OnUpdateDisplayCurrentMenuScreen(CCmdUI* pCmdUI);
  // Menu Screens > Select and Design with no textbase open: carried out by
  // the menu-screen pseudo document, made for them.
  void OnMenuScreenCommand(UINT id);
  void OnUpdateMenuScreenCommand(CCmdUI* pCmdUI);
  void OnUpdateFileClose(CCmdUI* pCmdUI);
  void OnUpdateNoTextbaseCommand(CCmdUI* pCmdUI);
  void OnUpdateSqlFunction(CCmdUI* pCmdUI);
  void OnAppExit();
  void OnToolsOptions();
  void OnAppAbout();
  void OnAboutSystem();
  void OnHelpFinder();
  void OnContextHelp();

  DECLARE_MESSAGE_MAP()

 private:
  CAppContext m_ctx;
  CTrlServerCache m_serverCache;
  std::map<UINT, CDocTemplate*> m_templates;  // by kind; owned by CWinApp
  CTextbaseDocBase* m_pCurrentDoc = nullptr;
  uint8_t m_nState = APPSTATE_CONSTRUCTED;
  CTNGCommandLineInfo m_cmdInfo;
  QStringList m_arguments;
  PendingOpen m_pendingOpen;
  MenuLineEx m_menuLine;
  CSplashWnd* m_pSplash = nullptr;               // the splash window while it is up
  std::unique_ptr<CPrintDialog> m_pPrintDialog;  // the printer set-up; null when none
  PrinterPage m_printerPage;                     // PHYSICALWIDTH, PHYSICALHEIGHT and the resolution
  QPoint m_printerOffset;                        // PHYSICALOFFSETX, PHYSICALOFFSETY
  std::unique_ptr<CScriptStore> m_userStore;     // the user's script store; null until start-up step 23
  std::shared_ptr<StoreMap> m_sessionStore = std::make_shared<StoreMap>();     // never saved
  std::shared_ptr<StoreMap> m_trlSessionStore = std::make_shared<StoreMap>();  // never saved
  std::unique_ptr<CAutomationServer> m_automation;  // from start-up step 1 to the end; null without a bus
};

// The program's icon (drawn by resources/toolbar/draw_icons.py).
inline constexpr char kProgramIcon[] = ":/icons/quillon.svg";

// The application object.
CFvarTNGApp* fwGetApp();
// Its main frame; null before it has one (or without the application).
CMainFrame* fwGetMainFrame();

// The section of the settings files that keeps window placements by key.
inline constexpr char kWindowPlacementSection[] = "Archivon Window Placements";
// Reads the placement kept under `key`: the eight numbers, the minimised
// position no further off than -1, no maximised position. False, leaving
// `placement` as it was, when the key holds none.
bool fwReadWindowPlacement(const std::string& file, const std::string& key, WINDOWPLACEMENT& placement);
