// Top-level windows kept whole on the screen.
#include "platform/framework/window_fit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace framework {

namespace {

int TitleBarHeight(const QWidget* window) {
  return std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 24);
}

}  // namespace

int TitleWidth(const QWidget* window, const QString& title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  // The icon and three buttons, each about a title bar's height square,
  // and the margins either side of the text.
  const int chrome = 4 * TitleBarHeight(window) + 24;
  return QFontMetrics(font).horizontalAdvance(title) + chrome;
}

QRect FrameOf(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  if (frame != inner) return frame;
  return inner.adjusted(0, -TitleBarHeight(window), 0, 0);
}

void FitToScreen(QWidget* window) {
  if (!window || !window->isWindow()) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  if (area.isEmpty()) area = screen->geometry();
  const QRect frame = FrameOf(window);
  const QSize chrome = frame.size() - window->size();
  const QSize room = area.size() - chrome;
  // Never narrower than its title, at its minimum size too.
  const int titled = std::min(TitleWidth(window, window->windowTitle()), room.width());
  if (window->minimumWidth() < titled) window->setMinimumWidth(titled);
  int width = std::max(window->width(), titled);
  width = std::max(std::min(width, room.width()), window->minimumWidth());
  const int height = std::max(std::min(window->height(), room.height()), window->minimumHeight());
  if (width != window->width() || height != window->height()) window->resize(width, height);
  const QRect now = FrameOf(window);
  const int x = std::clamp(now.x(), area.left(), std::max(area.left(), area.right() + 1 - now.width()));
  const int y = std::clamp(now.y(), area.top(), std::max(area.top(), area.bottom() + 1 - now.height()));
  if (x != now.x() || y != now.y()) window->move(window->pos() + QPoint(x - now.x(), y - now.y()));
}

}  // namespace framework
