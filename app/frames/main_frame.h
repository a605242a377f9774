// CMainFrame: the program's MDI main frame. It holds the textbase windows,
// the menu bar of the active window kind and the main toolbar; keeps the
// status bar with its twelve layouts and its progress display; hosts the
// one Find and Replace dialog that every searchable window shares; runs
// three timers; answers the private messages that documents, views and
// dialogs post to it; and keeps its placement and bar state. Commands that
// nobody on the route handles go on to the current textbase document.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/frames/find_replace_dialog.h"
#include "app/frames/menu_bars.h"
#include "app/frames/status_layouts.h"
#include "app/frames/tng_toolbar.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/status_bar.h"

class CSBStopButton;
class CSRHandler;
class QMenu;
class QProgressBar;

// The main frame's resources (menu, accelerators, title); also its
// placement's kind.
constexpr UINT IDR_MAINFRAME = 128;
// The menu bar shown while no textbase window is active.
constexpr UINT IDR_NO_TEXTBASE_BAR = IDR_BAR_NO_TEXTBASE;

// BeginProgress flags.
enum : int {
  PROGRESS_STOP = 0x1,     // a Stop button
  PROGRESS_PERCENT = 0x2,  // a per-cent text instead of a bar
};

// The controls of a progress in the status bar.
constexpr int IDC_PROGRESS_BAR = 3976;
constexpr int IDC_STOP_BUTTON = 59396;

class CMainFrame : public CMDIFrameWnd {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // --- status bar ---
  // Switches to layout `mode` (0 to 11): 0, or -1 when the bar refuses the
  // layout or a progress is showing and another mode is asked for, -8 when
  // a progress mode (4 or 10) is asked for while one is showing.
  int SetStatusMode(int mode);
  int GetStatusMode() const { return m_nStatusMode; }
  // Keeps a slot's text (0 to 16) and shows it where the current layout
  // shows the slot: its pane, or the message pane for the idle slot.
  void SetStatusText(int slot, const QString& text);
  // The same with a string-table text; nothing when the string is missing.
  void SetStatusTextId(int slot, UINT stringId);
  QString GetStatusText(int slot) const;
  // Puts the text, or with none the idle slot's text, into the message pane.
  void SetIdleMessage(const QString* text = nullptr);

  // --- progress ---
  // Shows a progress in the status bar: 1 when it is on, 0 when not (a
  // progress is showing already, or its bar could not be made). The text is
  // string `stringId`, else `text` when given.
  int BeginProgress(UINT stringId, const QString* text, int flags);
  // Moves the bar, or the per-cent text, to `fraction` (0.0 to 1.0); 1 once
  // the Stop button of this progress has been pressed, else 0.
  int SetProgress(double fraction);
  // Leaves the progress and returns to the layout from before it.
  void EndProgress();
  bool IsStopPressed() const { return m_bStopPressed; }
  void StopPressed() { m_bStopPressed = true; }

  // --- find and replace ---
  // Opens the shared dialog for the handler with `flags` joined to the kept
  // options, or, when that dialog is up already, only retargets it.
  void ShowFindDialog(CSRHandler* handler, uint32_t flags);
  void ShowReplaceDialog(CSRHandler* handler, uint32_t flags);
  // Close the Find, the Replace dialog, and forget the handler.
  void CloseFindReplace();
  void CloseFindReplace2();
  bool IsFindDialogUp() const { return m_bFindUp; }
  bool IsReplaceDialogUp() const { return m_bReplaceUp; }
  CSRHandler* GetFindReplaceHandler() const { return m_pSRHandler; }
  CFVRFindReplace* GetFindReplaceDialog() const { return m_pFindReplace; }
  uint32_t GetFindOptions() const { return m_nFindOptions; }
  // A child frame became active while a dialog is up: its handler becomes
  // the target (told with ReleaseFindReplace); none closes both dialogs.
  void RetargetFindReplace(CSRHandler* handler);
  // The handler's window goes: the dialog stays up but works for nobody
  // until another window becomes active.
  void ForgetFindReplaceHandler(CSRHandler* handler);

  // --- menus ---
  // Shows the no-document menu when no view is active: the document's bar
  // (153, or 188 for the menu-screen document) when it has no window left,
  // else bar 188; answers 1 when it changed the menu bar. Nothing while the
  // application is closing.
  int SetNoDocumentMenu();
  // Shows the menu bar of an id with the Window popup; false when there is
  // no such bar.
  bool InstallMenuBar(UINT barId);
  UINT GetMenuBarId() const { return m_nMenuBarId; }
  // The Window popup, which every bar shares.
  QMenu* GetWindowMenuPopup(QMenu* menu) override;
  // The loaded popups and the menu bar of every window kind (menu_bars.h).
  CMenuBars& GetMenus() { return m_menuBars; }
  // Keys of the accelerator tables become commands.
  bool PreTranslateMessage(MSG* msg) override;

  // --- bars and the client area ---
  CStatusBar& GetStatusBar() { return m_wndStatusBar; }
  CTNGToolBar& GetMainToolBar() { return m_wndToolBar; }
  // The large-buttons option changed: re-size (0) or rebuild (1) the main
  // toolbar's buttons.
  void ApplyToolbarSize(int rebuild);
  bool IsChildMaximized() const;
  // The room the child frames have: the client area without the bars.
  int GetClientWidth() const;
  int GetFreeClientHeight() const;
  // The caption: the program's title, with " - " and the name when given.
  void UpdateTitle(const QString& documentName);

  // --- placement, closing, dropped files ---
  // Applies the saved placement of kind 128 and the bar state, and shows the
  // frame (before start-up shows the window).
  void RestorePlacement();
  // Keeps the placement of kind 128 and the bar state, then destroys.
  bool DestroyWindow() override;
  // The desktop session ends: the current document confirms leaving its
  // records and closes; false keeps the session.
  bool OnQueryEndSession();
  // Files dropped on the frame: textbases (".cba") are opened; ".tba"
  // textbases of the older format are refused with the upgrade message.
  void OnDropFiles(const QStringList& paths);

  void GetMessageString(UINT id, QString& message) const override;

 protected:
  int OnCreate();
  void OnDestroy();
  void OnClose();
  void OnTimer(UINT_PTR id);
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool OnWidgetEvent(QEvent* event) override;

  LRESULT OnCloseWindowKind(WPARAM wParam, LPARAM lParam);
  LRESULT OnCloseDocument(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowIdleText(WPARAM wParam, LPARAM lParam);
  LRESULT OnPreviewEnded(WPARAM wParam, LPARAM lParam);
  LRESULT OnFindReplace(WPARAM wParam, LPARAM lParam);

  void OnArrangeWindows(UINT id);
  void OnSynchronizeWindows();
  void OnCustomizeMainToolbar();
  void OnResetSearchMenu();
  void OnRunOpenActions();
  void OnSupportSite(UINT id);
  void OnHelpTask();
  void OnUpdateOverstrike(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()

 private:
  void OpenFindReplace(bool findDialog, CSRHandler* handler, uint32_t flags);
  void FindReplaceHook(int controlId, UINT code);
  void ShowSlotInPane(int slot);
  bool PlaceProgressBar();
  void PlaceStopButton();
  void RemoveProgressControls();

  CStatusBar m_wndStatusBar;
  CTNGToolBar m_wndToolBar;                  // the main toolbar (128)
  CMenuBars m_menuBars{this};

  int m_nStatusMode = -1;                    // current layout; -1 before the first
  QString m_strStatus[STATUS_SLOT_COUNT];    // one text per slot
  int m_nProgressMode = -1;                  // 4 or 10 while a progress shows
  int m_nSavedStatusMode = -1;               // the layout after the progress; -1 none
  QPointer<QProgressBar> m_pProgressBar;     // only during a progress with a bar
  std::unique_ptr<CSBStopButton> m_pStopButton;  // only during a progress with Stop
  bool m_bStopPressed = false;               // set by a click, cleared by a progress with Stop
  int m_nProgressPos = 0;                    // last bar position, 0 to 100

  UINT m_nMenuBarId = IDR_MAINFRAME;         // the bar shown
  bool m_bPlacementPending = true;           // until the saved placement was applied

  bool m_bFindUp = false;                    // which dialog is showing
  bool m_bReplaceUp = false;
  CFVRFindReplace* m_pFindReplace = nullptr; // deletes itself once destroyed
  FINDREPLACE m_fr;
  QString m_strFind;                         // at most 250 characters each
  QString m_strReplace;
  CSRHandler* m_pSRHandler = nullptr;        // the window the dialog works for
  uint32_t m_nFindOptions = FR_SHOWHELP | FR_ENABLEHOOK;  // kept between uses
};

// Empties status slot 6 of the main frame.
void fwClearStatusMessage();
