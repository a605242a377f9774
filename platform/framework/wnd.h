// CWnd: a window of the program, over a QWidget. It receives window messages
// (sent, posted, timers, close) through its class's message map, takes part
// in command routing, and owns per-window timers by numeric id.
//
// Windows are made in two steps: construct the object, then Create (or a
// derived class's LoadFrame), which makes the widget through CreateWidget.
// Frames and views delete themselves once their widget is destroyed (after
// control returns to the event loop); other windows belong to whoever made
// them, and deleting one deletes its widget.
//
// Everything here runs on the user-interface thread.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <map>

#include "platform/framework/cmd_target.h"
#include "platform/framework/messages.h"

class CFrameWnd;
class QMenu;
class QPoint;
struct WINDOWPLACEMENT;

namespace framework {
class MessagePump;
class WindowHook;

// The check that windows are reached from the user-interface thread only.
// Test programs turn it on (SetUserInterfaceThreadChecks): a window's widget
// or a message box asked for on another thread then stops the program with
// a message, so a worker that touches a window fails its test at once.
inline std::atomic<bool> g_userInterfaceThreadChecks{false};
void SetUserInterfaceThreadChecks(bool on);
// Stops the program when the checks are on and this is not the
// user-interface thread; `what` names what was reached.
void CheckUserInterfaceThread(const char* what);
inline void CheckWindowThread(const char* what) {
  if (g_userInterfaceThreadChecks.load(std::memory_order_relaxed)) CheckUserInterfaceThread(what);
}
}  // namespace framework

// Show commands of CWnd::ShowWindow.
enum : int {
  SW_HIDE = 0,
  SW_SHOWNORMAL = 1,
  SW_SHOWMINIMIZED = 2,
  SW_SHOWMAXIMIZED = 3,
  SW_SHOWNOACTIVATE = 4,
  SW_SHOW = 5,
  SW_MINIMIZE = 6,
  SW_SHOWMINNOACTIVE = 7,
  SW_RESTORE = 9,
};

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;

  // Makes the window inside parent's (or as a top-level window): its widget
  // comes from CreateWidget, then WM_CREATE goes to it. When that answers -1
  // the widget is deleted again and Create answers false; the object then
  // stays its maker's to delete.
  bool Create(CWnd* parent);
  // Makes an existing widget this window's; false when this window already
  // has a widget or the widget already belongs to a window.
  bool Attach(QWidget* widget);
  // Gives the widget up without destroying it.
  QWidget* Detach();
  // Sends WM_DESTROY to this window and then to the windows inside it, takes
  // the widget away (deleted when control returns to the event loop) and
  // calls PostNcDestroy. Destroying the application's main window ends the
  // message loop. False when there is no widget.
  virtual bool DestroyWindow();

  QWidget* GetWidget() const {
    framework::CheckWindowThread("a window");
    return m_widget;
  }
  // The window a widget belongs to, or null.
  static CWnd* FromWidget(const QWidget* widget);
  // The nearest window around this one, and the nearest frame.
  CWnd* GetParent() const;
  CFrameWnd* GetParentFrame() const;

  virtual void ShowWindow(int showCommand);
  // The window's placement record (window_placement.h): how it is shown
  // and where it is while neither minimised nor maximised. Setting it also
  // shows the window by the record's show command. False without a widget.
  virtual bool GetWindowPlacement(WINDOWPLACEMENT* placement) const;
  virtual bool SetWindowPlacement(const WINDOWPLACEMENT& placement);
  // A window's caption; for a control (a widget with a control id), the
  // text it shows.
  void SetWindowText(const QString& text);
  QString GetWindowText() const;
  // Answers whether the window was disabled before.
  bool EnableWindow(bool enable = true);
  bool IsWindowEnabled() const;
  bool IsWindowVisible() const;
  // Gives this window the focus; answers the window that had it.
  CWnd* SetFocus();
  // The window (or control) that has the focus, or null.
  static CWnd* GetFocus();

  // Controls inside this window by their numeric id (dlg_items.h). A
  // control that is no window of its own gets one on first use, which lives
  // as long as the control. Null when there is no such control; the others
  // do nothing then (GetDlgItemText answers "", IsDlgButtonChecked 0).
  CWnd* GetDlgItem(int id) const;
  // The control's widget as a `Widget` (a QListWidget, ...); null when there
  // is no such control or it is of another kind.
  template <class Widget>
  Widget* GetDlgItemWidget(int id) const {
    CWnd* control = GetDlgItem(id);
    return control ? qobject_cast<Widget*>(control->GetWidget()) : nullptr;
  }
  // This control's id; 0 for a window that is not a control.
  int GetDlgCtrlID() const;
  void SetDlgItemText(int id, const QString& text);
  QString GetDlgItemText(int id) const;
  // 0 unchecked, 1 checked, 2 indeterminate.
  void CheckDlgButton(int id, int check);
  int IsDlgButtonChecked(int id) const;

  // Calls the window's handler at once and answers its result.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message behind those already posted; it is delivered from
  // the event loop, after the application's PreTranslateMessage has seen
  // it. False when the window has no widget. A message still queued when
  // the window is destroyed is dropped.
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Starts (or restarts) timer id: WM_TIMER with wParam id every elapse
  // milliseconds until KillTimer. Answers id, or 0 when the window has no
  // widget.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
  bool KillTimer(UINT_PTR id);

  // Runs the update handlers of the menu's items through this window's
  // command route (and of its submenus' items with withSubmenus).
  void UpdateMenuCmdUI(QMenu* menu, bool withSubmenus = false);
  // Shows a context menu at a screen position until the user chooses or
  // dismisses it; its items are updated first, and the chosen command is
  // posted to this window. Answers whether a command was chosen.
  bool TrackPopupMenu(QMenu* menu, const QPoint& globalPos);

  // Sees the messages of this window and of the windows inside it before
  // they are dispatched (through CWinApp::PreTranslateMessage); true
  // swallows the message.
  virtual bool PreTranslateMessage(MSG* msg);

 protected:
  // Makes the widget for Create. The default is a plain QWidget.
  virtual QWidget* CreateWidget(QWidget* parent);
  // Every message for the window goes through here: OnWndMsg (WM_COMMAND to
  // OnCommand, others to the message map), else DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // What happens to a message nobody maps: WM_CLOSE destroys the window.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND: routes the command (LOWORD(wParam); HIWORD(wParam) is the
  // code) through OnCmdMsg. A command from a menu, accelerator or posted
  // message (code 0, lParam 0) whose update handler disables it is not
  // carried out. Answers whether a handler carried it out; an override can
  // act after a handled command.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  // The widget's Qt events that are not window messages (paint, resize,
  // focus, ...); true keeps the widget from seeing the event.
  virtual bool OnWidgetEvent(QEvent* event);
  // Called once the window has lost its widget (destroyed); frames and views
  // delete themselves here.
  virtual void PostNcDestroy();
  // Deletes this object when control returns to the event loop, so that
  // callers further up the stack may still return through it.
  void DeleteWhenIdle();

  // Handlers of the standard messages. A class that maps one of them
  // (ON_WM_CREATE(), ...) calls its base class's from its own.
  int OnCreate() { return 0; }
  void OnDestroy() {}
  void OnClose() { DestroyWindow(); }
  void OnTimer(UINT_PTR) {}

 private:
  friend class framework::WindowHook;
  friend class framework::MessagePump;

  bool HandleWidgetEvent(QEvent* event);
  bool FindTimer(int qtTimerId, UINT_PTR* id) const;
  void ReleaseWidget();
  void WidgetDestroyed(const QWidget* widget);
  void WindowGone();

  QPointer<QWidget> m_widget;
  framework::WindowHook* m_hook = nullptr;
  std::map<UINT_PTR, int> m_timers;  // timer id -> Qt's timer id
};

namespace framework {

// WM_MDIACTIVATE for ON_WM_MDIACTIVATE: wParam the window losing
// activation, lParam the one gaining it (either may be null).
template <auto Fn>
LRESULT CallWithActivation(CCmdTarget* target, const MessageCall& call) {
  auto* activated = reinterpret_cast<CWnd*>(call.lParam);
  auto* deactivated = reinterpret_cast<CWnd*>(call.wParam);
  (Self<Fn>(target)->*Fn)(activated == dynamic_cast<CWnd*>(target), activated, deactivated);
  return 0;
}

}  // namespace framework
