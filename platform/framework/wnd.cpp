// CWnd: the tie between a window object and its widget, message dispatch,
// timers and the window's end.
#include "platform/framework/wnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <QThread>
#include <QTimerEvent>

#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_items.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/win_app.h"
#include "platform/framework/window_message_event.h"

namespace framework {

void SetUserInterfaceThreadChecks(bool on) { g_userInterfaceThreadChecks.store(on); }

// Ends the process through qFatal when called on another thread than the application object's.
// Before that object exists there is nothing to compare with, and the call does nothing.
void CheckUserInterfaceThread(const char* what) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread())
    qFatal("%s was reached off the user-interface thread", what);
}

// The window's event filter on its widget, and the widget's child: it hands
// the widget's events to the window and tells the window when the widget is
// destroyed.
class WindowHook : public QObject {
 public:
  // As the widget's child the hook is destroyed along with it, and that is how the window learns
  // of a deletion it did not start itself.
  WindowHook(CWnd* wnd, QWidget* widget) : QObject(widget), wnd_(wnd), widget_(widget) {
    widget->installEventFilter(this);
  }
  ~WindowHook() override {
    if (wnd_) wnd_->WidgetDestroyed(widget_);
  }
  // Cuts the tie to the window. From then on events pass through unfiltered and the hook's own
  // destruction reports nothing, which matters because ReleaseWidget only schedules that
  // destruction.
  void Release() { wnd_ = nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window may be gone when this returns: touch nothing afterwards.
    return wnd_ && wnd_->HandleWidgetEvent(event);
  }

 private:
  CWnd* wnd_;
  const QWidget* widget_;  // kept apart: a guarded pointer may already be cleared
};

}  // namespace framework

namespace {

// The one table from widget to window: Attach adds an entry, ReleaseWidget and WidgetDestroyed
// take it out. FromWidget depends on it holding no widget that is gone.
QHash<const QWidget*, CWnd*>& Windows() {
  static QHash<const QWidget*, CWnd*> windows;
  return windows;
}

}  // namespace

CWnd::~CWnd() {
  if (QWidget* widget = m_widget) {
    // Only the pointer is cleared here; unlike WindowGone, this path posts no quit message.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    // Released before the delete, so that the hook does not call back into a window that is
    // already being destroyed.
    ReleaseWidget();
    delete widget;
  }
}

CWnd* CWnd::FromWidget(const QWidget* widget) { return widget ? Windows().value(widget) : nullptr; }

bool CWnd::Create(CWnd* parent) {
  if (m_widget) return false;
  QWidget* widget = CreateWidget(parent ? parent->GetWidget() : nullptr);
  if (!widget) return false;
  if (!Attach(widget)) {
    delete widget;
    return false;
  }
  // Sent after Attach, so that a WM_CREATE handler can already use the widget. A handler that
  // answers -1 refuses the creation, and the widget is deleted again.
  if (SendMessage(WM_CREATE) == -1) {
    ReleaseWidget();
    delete widget;
    return false;
  }
  return true;
}

QWidget* CWnd::CreateWidget(QWidget* parent) { return new QWidget(parent); }

bool CWnd::Attach(QWidget* widget) {
  // Keeps the tie one to one: a window has at most one widget, and a widget belongs to at most one
  // window.
  if (!widget || m_widget || FromWidget(widget)) return false;
  m_widget = widget;
  Windows().insert(widget, this);
  m_hook = new framework::WindowHook(this, widget);
  return true;
}

// Gives the widget back alive, with the window's timers stopped; the window's destructor will no
// longer delete it.
QWidget* CWnd::Detach() {
  QWidget* widget = m_widget;
  if (widget) ReleaseWidget();
  return widget;
}

void CWnd::ReleaseWidget() {
  // The Qt timers run on the widget, so they must be killed while m_widget is still set.
  for (const auto& [id, qtTimerId] : m_timers) m_widget->killTimer(qtTimerId);
  m_timers.clear();
  if (m_hook) {
    m_hook->Release();
    // Not deleted at once, because this can run inside the hook's own eventFilter, for example
    // when WM_CLOSE leads to DestroyWindow.
    m_hook->deleteLater();
    m_hook = nullptr;
  }
  Windows().remove(m_widget);
  m_widget = nullptr;
}

bool CWnd::DestroyWindow() {
  if (!m_widget) return false;
  SendMessage(WM_DESTROY);
  // The windows inside go before their widgets go with this one.
  QList<QPointer<QWidget>> inner;
  // The inner windows are gathered first, as guarded pointers, because destroying one can take
  // others with it; a pointer cleared meanwhile finds no window below.
  for (QWidget* child : m_widget->findChildren<QWidget*>()) {
    if (FromWidget(child)) inner.append(child);
  }
  for (const QPointer<QWidget>& child : inner) {
    if (CWnd* wnd = FromWidget(child)) wnd->DestroyWindow();
  }
  if (!m_widget) return true;  // a WM_DESTROY handler destroyed it already
  QWidget* widget = m_widget;
  ReleaseWidget();
  widget->hide();
  // The widget may be delivering the very event that led here, so it is hidden now and deleted
  // once control is back in the event loop.
  widget->deleteLater();
  // Last, because a PostNcDestroy override may end the object; no member is used after it.
  WindowGone();
  return true;
}

void CWnd::WidgetDestroyed(const QWidget* widget) {
  // Called from the widget's destruction: the widget must not be touched.
  m_hook = nullptr;
  // The widget's timers end with it, so the table is only emptied. The pointer serves below as a
  // key and is not followed.
  m_timers.clear();
  Windows().remove(widget);
  m_widget = nullptr;
  WindowGone();
}

void CWnd::WindowGone() {
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
    // Cleared before PostNcDestroy, so an override already sees no main window. The posted quit is
    // what ends the message loop.
    app->m_pMainWnd = nullptr;
    AfxPostQuitMessage(0);
  }
  PostNcDestroy();
}

void CWnd::PostNcDestroy() {}

void CWnd::DeleteWhenIdle() {
  // Queued to the application object, so methods of this window still on the stack can return
  // first. The object must have been made with new.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { delete this; },
                            Qt::QueuedConnection);
}

CWnd* CWnd::GetParent() const {
  // Plain Qt widgets in between, such as layout containers, have no window object and are stepped
  // over.
  for (QWidget* w = m_widget ? m_widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (CWnd* wnd = FromWidget(w)) return wnd;
  }
  return nullptr;
}

CFrameWnd* CWnd::GetParentFrame() const {
  // The search starts at the parent, so a frame does not find itself.
  for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(wnd)) return frame;
  }
  return nullptr;
}

void CWnd::ShowWindow(int showCommand) {
  if (!m_widget) return;
  switch (showCommand) {
    case SW_HIDE: m_widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: m_widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: m_widget->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE: m_widget->showNormal(); break;
    default: m_widget->show(); break;
  }
}

void CWnd::SetWindowText(const QString& text) {
  if (!m_widget) return;
  // A widget with a control id is treated as a dialog control and its own text is set; one without
  // gets a window title. GetWindowText makes the same choice.
  if (framework::ControlId(m_widget) != 0) {
    framework::SetControlText(m_widget, text);
  } else {
    m_widget->setWindowTitle(text);
  }
}

QString CWnd::GetWindowText() const {
  if (!m_widget) return {};
  return framework::ControlId(m_widget) != 0 ? framework::GetControlText(m_widget) : m_widget->windowTitle();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs the handler directly and returns its result, whereas PostMessage only queues.
  return WindowProc(message, wParam, lParam);
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_widget) return false;
  // Qt owns the event from here on. If the window lets go of its widget before delivery, the
  // released hook no longer passes the message on.
  QCoreApplication::postEvent(m_widget, new framework::WindowMessageEvent(message, wParam, lParam));
  return true;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse) {
  if (!m_widget) return 0;
  // Setting an id that is already running replaces its timer, so one id never has two Qt timers.
  KillTimer(id);
  const int qtTimerId = m_widget->startTimer(static_cast<int>(elapse));
  if (qtTimerId == 0) return 0;
  m_timers[id] = qtTimerId;
  return id;
}

bool CWnd::KillTimer(UINT_PTR id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return false;
  if (m_widget) m_widget->killTimer(it->second);
  m_timers.erase(it);
  return true;
}

// Maps Qt's timer number back to the program's id, for the Timer event in HandleWidgetEvent. False
// means the timer was not set through SetTimer.
bool CWnd::FindTimer(int qtTimerId, UINT_PTR* id) const {
  for (const auto& [ourId, qtId] : m_timers) {
    if (qtId == qtTimerId) {
      *id = ourId;
      return true;
    }
  }
  return false;
}

void CWnd::UpdateMenuCmdUI(QMenu* menu, bool withSubmenus) {
  auto* frame = dynamic_cast<CFrameWnd*>(this);
  framework::UpdateMenuItems(menu, this, frame ? frame->m_bAutoMenuEnable : true);
  if (!withSubmenus) return;
  for (QAction* action : menu->actions()) {
    if (QMenu* submenu = action->menu()) UpdateMenuCmdUI(submenu, true);
  }
}

bool CWnd::TrackPopupMenu(QMenu* menu, const QPoint& globalPos) {
  if (!m_widget) return false;
  framework::ConnectMenu(menu, m_widget);
  // exec returns when the menu closes. The answer tells whether a command item was chosen, not
  // whether a handler dealt with it.
  return framework::GetCommandId(menu->exec(globalPos)) != 0;
}

bool CWnd::PreTranslateMessage(MSG*) { return false; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    // A command nobody takes answers false, so WindowProc goes on to DefWindowProc and the sender
    // gets 0 instead of 1.
    if (!OnCommand(wParam, lParam)) return false;
    *result = 1;
    return true;
  }
  const auto* entry = FindMessageEntry(message);
  if (!entry) return false;
  *result = entry->handler(this, {0, wParam, lParam, nullptr});
  return true;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM) {
  // This is what closes a window that has no WM_CLOSE handler; a handler that wants to keep the
  // window open simply does not destroy it.
  if (message == WM_CLOSE) DestroyWindow();
  return 0;
}

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the id and the high word the notification code: 0x0000E110 is id 57616 with
  // code 0.
  const UINT id = LOWORD(wParam);
  const int code = static_cast<int>(HIWORD(wParam));
  if (code == CN_COMMAND && lParam == 0) {
    if (!framework::IsCommandAllowed(id)) return false;
    CCmdUI state;
    state.m_nID = id;
    // The update handlers are asked before the command runs, so a command they disable is refused
    // however it was sent, not just greyed in a menu.
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.m_bEnabled) return false;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

bool CWnd::OnWidgetEvent(QEvent*) { return false; }

bool CWnd::HandleWidgetEvent(QEvent* event) {
  // After WindowProc this window may be gone: nothing follows it.
  if (event->type() == framework::WindowMessageEvent::EventType()) {
    const auto* posted = static_cast<framework::WindowMessageEvent*>(event);
    WindowProc(posted->message, posted->wParam, posted->lParam);
    return true;
  }
  switch (event->type()) {
    case QEvent::Timer: {
      UINT_PTR id = 0;
      // A timer not found belongs to the widget itself, so it goes on to OnWidgetEvent and, unless
      // that takes it, to the widget.
      if (!FindTimer(static_cast<QTimerEvent*>(event)->timerId(), &id)) break;
      WindowProc(WM_TIMER, id, 0);
      return true;
    }
    case QEvent::Close:
      // The window decides: its WM_CLOSE handler destroys it or keeps it.
      event->ignore();
      // The answer is true whatever the handler did, so the widget never handles the close event
      // itself.
      WindowProc(WM_CLOSE, 0, 0);
      return true;
    default:
      break;
  }
  return OnWidgetEvent(event);
}
