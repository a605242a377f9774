// CWinApp: the application object. The program derives its own, starts in
// InitInstance (making the main window, m_pMainWnd), runs the message loop
// over Qt's event loop, and ends in ExitInstance. While the loop runs:
//   - PreTranslateMessage sees every posted message, timer message, key and
//     mouse input first, and may swallow it;
//   - OnIdle(count) runs when the event queue is empty, with count 0, 1, 2,
//     ... for as long as it answers true, and again from 0 after new input;
//   - commands nobody on the route handles reach the application's own map,
//     then the command document (the program's current document).
// Exactly one exists at a time, made after the QApplication.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/framework/cmd_target.h"
#include "platform/framework/messages.h"

class CCommandLineInfo;
class CDocTemplate;
class CDocument;
class CPrintDialog;
class CRecentFileList;
class CWnd;
namespace platform {
class ProfileSection;
}

namespace framework {
class MessagePump;
struct PrinterSettings;
}

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  // Starts the program; false ends it at once (after ExitInstance).
  virtual bool InitInstance();
  // Ends the program; answers its exit code (by default the code given to
  // AfxPostQuitMessage). Writes the recent-file list.
  virtual int ExitInstance();
  // The message loop: runs until the main window is destroyed (or
  // AfxPostQuitMessage), then answers ExitInstance's code. SIGINT and SIGTERM
  // close the main window while it runs.
  virtual int Run();
  // Idle work. The framework's own, at count 0: the update handlers of the
  // main frame's toolbar buttons and status-bar panes. Answers whether more
  // idle time is wanted. An override calls this first. Modal dialogs and
  // open menus get no idle time.
  virtual bool OnIdle(long count);
  // The application-wide filter. By default each window from the message's
  // receiver outwards gets its PreTranslateMessage; true swallows the
  // message.
  virtual bool PreTranslateMessage(MSG* msg);
  // Shows help topic helpId: the Help buttons of dialogs and property pages
  // come here. The program's help window overrides it; until then the
  // request is only logged.
  virtual void WinHelp(UINT helpId);
  // Runs a print dialog with the printer last chosen in one (the default
  // printer at first), and keeps the choice when the user confirms.
  // Answers what the dialog answered.
  int DoPrintDialog(CPrintDialog* pPD);
  // Makes `settings` the printer choice print dialogs start from (the
  // program's printer set-up).
  void SetPrinterSettings(const framework::PrinterSettings& settings);

  // The last stop of command routing: the document current for the whole
  // program (null for none). It is forgotten when it is deleted.
  void SetCommandDocument(CDocument* document) { m_pCommandDocument = document; }
  CDocument* GetCommandDocument() const { return m_pCommandDocument; }

  // --- documents ---
  // Adds a template; the application owns it from now on. The first one
  // added is the main template.
  void AddDocTemplate(CDocTemplate* docTemplate);
  const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates() const { return m_templates; }
  // Opens a document: one of any template already open from the same path
  // is found, its first frame activated, and it is the answer; otherwise
  // the template whose filter extension the path carries (else the main
  // template) opens a new one. Null when that fails.
  virtual CDocument* OpenDocumentFile(const QString& path);
  // Carries out what the command line asked (command_line_info.h): opens
  // the file named; false when that fails.
  bool ProcessShellCommand(CCommandLineInfo& info);
  // Closes every document of every template.
  void CloseAllDocuments(bool endSession);
  // Whether every document may leave its unsaved changes.
  bool SaveAllModified();
  // Hides every top-level window of the program (the main window closed
  // while other programs still hold its objects).
  void HideApplication();

  // --- settings in the registry ---
  // Settings go below Software\<company>\<m_strProfileName> of the user's
  // registry tree; before this is called the profile calls find nothing and
  // write nothing.
  void SetRegistryKey(const QString& company);
  QString GetProfileString(const QString& section, const QString& entry,
                           const QString& defaultValue = QString()) const;
  int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
  // False when the entry is missing or holds something else.
  bool GetProfileBinary(const QString& section, const QString& entry, QByteArray& bytes) const;
  // A null `value` deletes the entry, a null `entry` the whole section.
  bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
  bool WriteProfileInt(const QString& section, const QString& entry, int value);
  bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& bytes);
  // A whole section at once: read from one reading of the registry, and
  // written (replacing the section and what is below it) in one change of
  // it. Before SetRegistryKey, empty and false.
  platform::ProfileSection GetProfileSection(const QString& section) const;
  bool WriteProfileSection(const QString& section, const platform::ProfileSection& entries);

  // --- recent files (File > Recent File, commands 57616 to 57631) ---
  // Makes the list with room for `maxCount` entries (0 to 16; 0: no list)
  // and reads it from the section "Recent File List". Called again, the
  // list is read afresh at the new size.
  void LoadStdProfileSettings(UINT maxCount = 4);
  // Puts the path at the top of the list and writes the list at once.
  virtual void AddToRecentFileList(const QString& path);

  CWnd* m_pMainWnd = nullptr;  // the main window; null once it is destroyed
  QString m_strProfileName;    // the application's key below the company's; "Trellic Archivon" for this program
  CRecentFileList* m_pRecentFileList = nullptr;  // null without LoadStdProfileSettings

 protected:
  // The recent-file entries: the update handler of 57616 puts the list into
  // the menu in place of the item; choosing an entry opens it and drops it
  // from the list when that fails.
  void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  bool OnOpenRecentFile(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  friend void AfxPostQuitMessage(int exitCode);
  friend void AfxWakeIdle();

  std::unique_ptr<framework::MessagePump> m_pump;
  std::unique_ptr<framework::PrinterSettings> m_printerSettings;  // kept by DoPrintDialog
  CDocument* m_pCommandDocument = nullptr;
  int m_exitCode = 0;
  std::vector<std::unique_ptr<CDocTemplate>> m_templates;
  QString m_strRegistryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Ends the application's message loop (CWinApp::Run) with exitCode once
// control returns to it; posted before the loop runs, the loop ends at once.
// Nothing without an application object.
void AfxPostQuitMessage(int exitCode);
// Asks for idle time again, as new input does: idle work that waited for
// an answer from another thread goes on once it has come.
void AfxWakeIdle();
// Runs the application: InitInstance, then the message loop. Answers the
// program's exit code.
int AfxWinMain(CWinApp& app);
// The application lock: a count of the objects scripts and other programs
// hold that need the program running. Closing the main window while a lock
// is held closes the documents and hides the program's windows, and takes
// the program out of the user's control; the release of the last lock then
// closes the main window, which ends the program.
void AfxOleLockApp();
void AfxOleUnlockApp();
long AfxOleLockCount();
// Whether the user controls the program's life (true until the main window
// was closed under a lock).
void AfxOleSetUserCtrl(bool userCtrl);
bool AfxOleGetUserCtrl();
