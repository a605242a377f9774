// Message filter, idle driver and quit event of the application.
#include "platform/framework/message_pump.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWheelEvent>
#include <utility>

#include "platform/framework/frame_wnd.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"
#include "platform/framework/window_message_event.h"

namespace framework {
namespace {

// Shows Qt events to the application's message filter as MSG records and runs idle work from a
// zero-interval timer. An application-wide event filter translates posted messages, window timers
// and spontaneous key, mouse and wheel input. A translated event restarts the idle count before
// PreTranslateMessage sees it, and that method's answer decides whether Qt still delivers the
// event. A quit travels as an event posted to the pump itself; when it comes up it either ends the
// running loop or stays in pendingQuit_ for the next RunLoop.
class QuitEvent : public QEvent {
 public:
  explicit QuitEvent(int exitCode) : QEvent(EventType()), exitCode(exitCode) {}
  static QEvent::Type EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  const int exitCode;
};

UINT MouseMessage(const QMouseEvent* event) {
  static constexpr UINT kLeft[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  static constexpr UINT kRight[] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
  static constexpr UINT kMiddle[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
  // Column in the tables above: 0 press, 1 release, 2 double click. A right-button release thus
  // gives kRight[1], WM_RBUTTONUP.
  int what = 0;
  switch (event->type()) {
    case QEvent::MouseMove: return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress: what = 0; break;
    case QEvent::MouseButtonRelease: what = 1; break;
    default: what = 2; break;
  }
  switch (event->button()) {
    case Qt::LeftButton: return kLeft[what];
    case Qt::RightButton: return kRight[what];
    case Qt::MiddleButton: return kMiddle[what];
    // Other buttons have no message number here; Translate takes 0 as "not a message", so the
    // event passes on unfiltered.
    default: return 0;
  }
}

}  // namespace

MessagePump::MessagePump(CWinApp* app) : app_(app) {
  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, [this] { RunIdle(); });
  if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    connect(gui, &QApplication::focusChanged, this,
            [](QWidget*, QWidget* now) { ActivateViewAround(now); });
  }
  QCoreApplication::instance()->installEventFilter(this);
  KickIdle();
}

MessagePump::~MessagePump() { QCoreApplication::instance()->removeEventFilter(this); }

void MessagePump::KickIdle() {
  // With the timer already active, resetting the count is enough: its next shot calls OnIdle(0).
  idleCount_ = 0;
  if (!idleTimer_.isActive()) idleTimer_.start();
}

void MessagePump::RunIdle() {
  // As in a modal loop or an open menu, idle work waits for the next input.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  // OnIdle gets 0, 1, 2 and so on while it answers true; after false the timer rests until
  // KickIdle. The count is raised before the call is entered, so a KickIdle from inside OnIdle
  // still leaves it at 0.
  if (app_->OnIdle(idleCount_++)) idleTimer_.start();
}

int MessagePump::RunLoop() {
  // Taking the kept quit also clears it, so it ends one RunLoop and not the one after.
  if (pendingQuit_) return std::exchange(pendingQuit_, std::nullopt).value();
  looping_ = true;
  KickIdle();
  const int exitCode = QCoreApplication::exec();
  looping_ = false;
  return exitCode;
}

void MessagePump::PostQuit(int exitCode) {
  QCoreApplication::postEvent(this, new QuitEvent(exitCode));
}

bool MessagePump::event(QEvent* event) {
  if (event->type() == QuitEvent::EventType()) {
    const int exitCode = static_cast<QuitEvent*>(event)->exitCode;
    if (looping_) {
      QCoreApplication::exit(exitCode);
    } else {
      pendingQuit_ = exitCode;
    }
    return true;
  }
  return QObject::event(event);
}

void MessagePump::ActivateViewAround(QWidget* widget) {
  // Walks outwards from the focus widget, so the innermost view wins, and stops there even if that
  // view has no parent frame. A null widget (no focus in the application) leaves the active view
  // as it is.
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* view = dynamic_cast<CView*>(CWnd::FromWidget(w))) {
      if (CFrameWnd* frame = view->GetParentFrame()) frame->SetActiveView(view);
      return;
    }
  }
}

bool MessagePump::eventFilter(QObject* receiver, QEvent* event) {
  MSG msg;
  if (!Translate(receiver, event, &msg)) return false;
  KickIdle();
  return app_->PreTranslateMessage(&msg);
}

bool MessagePump::Translate(QObject* receiver, QEvent* event, MSG* msg) {
  msg->receiver = receiver;
  msg->event = event;
  // Tested before the widget check, so a posted message is translated whatever kind of object
  // receives it.
  if (event->type() == WindowMessageEvent::EventType()) {
    const auto* posted = static_cast<WindowMessageEvent*>(event);
    msg->message = posted->message;
    msg->wParam = posted->wParam;
    msg->lParam = posted->lParam;
    return true;
  }
  if (!receiver->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(receiver);
  switch (event->type()) {
    case QEvent::Timer: {
      const CWnd* wnd = CWnd::FromWidget(widget);
      UINT_PTR id = 0;
      // Timers the window does not know, such as those Qt runs for the widget itself, are not
      // messages. For the others wParam carries the id FindTimer gives, not Qt's timer id.
      if (!wnd || !wnd->FindTimer(static_cast<QTimerEvent*>(event)->timerId(), &id)) return false;
      msg->message = WM_TIMER;
      msg->wParam = id;
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Input only, and once: keys sent by code are not spontaneous, nor is
      // an ignored key on its way on to the receiver's parents.
      if (!event->spontaneous()) return false;
      const auto* key = static_cast<QKeyEvent*>(event);
      // Alt held down, or F10 alone, makes a system key: Alt+A pressed gives WM_SYSKEYDOWN, a
      // plain A WM_KEYDOWN.
      const bool system = (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_F10;
      if (event->type() == QEvent::KeyPress) {
        msg->message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
      } else {
        msg->message = system ? WM_SYSKEYUP : WM_KEYUP;
      }
      msg->wParam = static_cast<WPARAM>(key->key());
      msg->lParam = static_cast<LPARAM>(key->modifiers().toInt());
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      // Input only, and once (as for keys).
      if (!event->spontaneous()) return false;
      const auto* mouse = static_cast<QMouseEvent*>(event);
      msg->message = MouseMessage(mouse);
      if (msg->message == 0) return false;
      const QPoint pos = mouse->position().toPoint();
      msg->wParam = static_cast<WPARAM>(mouse->buttons().toInt());
      msg->lParam = MAKELPARAM(pos.x(), pos.y());
      return true;
    }
    case QEvent::Wheel: {
      if (!event->spontaneous()) return false;
      const auto* wheel = static_cast<QWheelEvent*>(event);
      const QPoint pos = wheel->position().toPoint();
      msg->message = WM_MOUSEWHEEL;
      // Buttons go into the low word, the vertical turn into the high word. A turn of 120 is
      // stored as 120, one of -120 as 0xFF88, so a reader must take the high word as signed 16
      // bits.
      msg->wParam = MAKEWPARAM(static_cast<UINT>(wheel->buttons().toInt()),
                               static_cast<UINT>(wheel->angleDelta().y()));
      msg->lParam = MAKELPARAM(pos.x(), pos.y());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace framework
