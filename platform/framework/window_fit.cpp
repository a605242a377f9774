// Top-level windows kept whole on the screen.
#include "platform/framework/window_fit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace framework {

namespace {

int TitleBarHeight(const QWidget* window) {
  return std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 24);
}

// Marks a window whose contents were moved into a scroll area.
constexpr char kScrolledProperty[] = "fwContentsScrolled";

// A window whose laid-out contents need more room than `room` keeps them
// in a scroll area that fills it, so that every control (the buttons at
// the bottom too) can be reached on a small screen. The controls keep
// their parents' order below the window, so they are found by id as
// before.
void ScrollWhenLarger(QWidget* window, const QSize& room) {
  QLayout* layout = window->layout();
  if (!layout || window->property(kScrolledProperty).toBool()) return;
  layout->activate();
  const QSize needed = layout->totalMinimumSize();
  if (needed.width() <= room.width() && needed.height() <= room.height()) return;
  // Moved while the contents widget is not shown, the controls keep
  // whether they were hidden and show with it.
  auto* contents = new QWidget;
  contents->setLayout(layout);  // takes the layout and the controls it holds
  const QObjectList children = window->children();
  for (QObject* child : children) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget != contents && !widget->isWindow()) widget->setParent(contents);
  }
  auto* scroll = new QScrollArea(window);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(contents);
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  scroll->show();
  contents->show();
  window->setProperty(kScrolledProperty, true);
  // As large as the contents want, within the room; the scroll bars show
  // what is left over.
  const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
  window->setMinimumSize(std::min(needed.width(), room.width()), std::min(needed.height(), room.height()) / 2);
  window->resize(std::min(needed.width() + bar + 2, room.width()), std::min(needed.height() + bar + 2, room.height()));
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

QSize AskedSize(const QWidget* window) {
  QSize asked = window->sizeHint().expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
  if (!asked.isValid()) return window->size();
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return asked;
  QRect area = screen->availableGeometry();
  if (area.isEmpty()) area = screen->geometry();
  const QSize chrome = FrameOf(window).size() - window->size();
  return asked.boundedTo(area.size() - chrome).expandedTo(window->minimumSize());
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
  ScrollWhenLarger(window, room);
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
