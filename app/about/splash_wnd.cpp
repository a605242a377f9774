// CSplashWnd: the start-up picture.
#include "app/about/splash_wnd.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QtGlobal>

namespace {

constexpr int kHideWaitMs = 2500;

QPixmap SplashPicture() { return QPixmap(QStringLiteral(":/bitmaps/%1.bmp").arg(CSplashWnd::IDB_SPLASH)); }

}  // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWnd* CSplashWnd::ShowSplash(CWnd* mainFrame) {
  // Loading the picture here is only a test: without one no window is made, and CreateWidget loads
  // it again for the label.
  if (SplashPicture().isNull()) return nullptr;
  auto* splash = new CSplashWnd;
  if (!splash->Create(mainFrame)) {
    delete splash;
    return nullptr;
  }
  splash->ShowWindow(SW_SHOW);
  // Paints at once instead of waiting for the event loop, which start-up may not reach for a
  // while.
  splash->GetWidget()->repaint();
  return splash;
}

QWidget* CSplashWnd::CreateWidget(QWidget* parent) {
  auto* label = new QLabel(parent, Qt::SplashScreen | Qt::FramelessWindowHint);
  const QPixmap picture = SplashPicture();
  label->setPixmap(picture);
  label->setFixedSize(picture.size());
  label->setCursor(Qt::ArrowCursor);
  return label;
}

int CSplashWnd::OnCreate() {
  if (CWnd::OnCreate() == -1) return -1;
  QWidget* widget = GetWidget();
  // With no screen at all the window keeps its default position, and the timer below is still
  // started.
  if (const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen()) {
    QRect where = widget->rect();
    where.moveCenter(screen->availableGeometry().center());
    widget->move(where.topLeft());
  }
  SetTimer(TIMER_SPLASH, SPLASH_TIME_MS);
  return 0;
}

void CSplashWnd::OnTimer(UINT_PTR id) {
  if (id == TIMER_SPLASH) HideSplash();
}

int CSplashWnd::HideWait() {
  bool set = false;
  const int ms = qEnvironmentVariableIntValue("QUILLON_SPLASH_WAIT_MS", &set);
  // An unset, non-numeric or negative value falls back to the default: "-5" gives 2500, while "0"
  // is accepted and skips the wait.
  return set && ms >= 0 ? ms : kHideWaitMs;
}

void CSplashWnd::HideSplash() {
  // The loop below still runs timers, so this can be entered again during the wait: after a key
  // press at 6 seconds the wait lasts until 8.5, and the timer due at 7 returns here.
  if (m_bHiding) return;
  m_bHiding = true;
  // The picture stays up and painted for the wait; input waits for its end,
  // as it would behind a busy program.
  if (const int wait = HideWait(); wait > 0) {
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // Events handled during the wait may already have destroyed the window, so it is looked up again
  // here.
  if (GetWidget()) {
    KillTimer(TIMER_SPLASH);
    DestroyWindow();
  }
  m_bHiding = false;
}

bool CSplashWnd::FilterMessage(const MSG* msg) {
  // The object can outlive its window, for example after the timer has closed it; presses then
  // pass through.
  if (!GetWidget()) return false;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      HideSplash();
      return true;
    default:
      return false;
  }
}
