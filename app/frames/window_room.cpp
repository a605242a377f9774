// The main window's first rectangle and kept rectangles brought back into
// their room.
#include "app/frames/window_room.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

QRect fwFirstMainWindowRect(const QRect& available) {
  // Multiplying before dividing matters in whole numbers: 1366 * 4 / 5 is 1092, while 4 / 5 on its
  // own would be 0.
  const QSize size(available.width() * 4 / 5, available.height() * 4 / 5);
  QRect rect(QPoint(), size);
  rect.moveCenter(available.center());
  return rect;
}

QRect fwRectInside(const QRect& rect, const QRect& room) {
  if (!rect.isValid() || room.isEmpty() || room.contains(rect)) return rect;
  QRect inside(rect.topLeft(), rect.size().boundedTo(room.size()));
  // QRect's right() is left + width - 1, hence the + 1: in a room from 0 to 99 a width of 40 may
  // start at 60 at most. Bounding the size first keeps the upper limit from falling below the
  // lower, which std::clamp requires.
  inside.moveLeft(std::clamp(inside.left(), room.left(), room.right() + 1 - inside.width()));
  inside.moveTop(std::clamp(inside.top(), room.top(), room.bottom() + 1 - inside.height()));
  return inside;
}

QRect fwScreenRoomFor(const QRect& rect) {
  const QScreen* best = nullptr;
  int bestArea = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shown = screen->geometry().intersected(rect);
    const int area = shown.isEmpty() ? 0 : shown.width() * shown.height();
    // Strictly greater, so a screen showing nothing is not chosen and the earlier screen wins a
    // tie.
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  if (!best) best = QGuiApplication::primaryScreen();
  return best ? best->availableGeometry() : QRect();
}

namespace {

// About a title bar and a border: the step of a cascade of windows.
constexpr int kStep = 30;

}  // namespace

QRect fwNextCascadeRect(const QRect& room, const QSize& size, int& step) {
  const QSize bounded = room.isEmpty() ? size : size.boundedTo(room.size());
  step = std::max(step, 0);
  QRect rect(room.topLeft() + QPoint(step, step) * kStep, bounded);
  if (!room.isEmpty() && !room.contains(rect)) {
    // Resetting the caller's counter too makes the following window open one step from the corner.
    step = 0;
    rect.moveTopLeft(room.topLeft());
  }
  ++step;
  return rect;
}

QRect fwRectBesideOthers(const QRect& rect, const QRect& room, int later) {
  if (later <= 0 || !rect.isValid() || room.isEmpty()) return rect;
  const QSize usable = fwUsableWindowSize();
  // Steps that leave a usable window, counted from `rect`; beyond them the
  // windows begin again one step from it.
  const int roomForSteps = std::min(room.right() - usable.width() - rect.left(),
                                    room.bottom() - usable.height() - rect.top()) / kStep;
  // Cycles through 1 to roomForSteps: with room for 26 steps, `later` 26 gives 26 and 27 gives 1
  // again. Step 0 is left out because the first instance stands there.
  const int steps = roomForSteps >= 1 ? (later - 1) % roomForSteps + 1 : 1;
  QRect beside = rect.translated(steps * kStep, steps * kStep);
  beside.setRight(std::min(beside.right(), room.right()));
  beside.setBottom(std::min(beside.bottom(), room.bottom()));
  return beside;
}

QSize fwUsableWindowSize() { return QSize(240, 180); }

QSize fwNewWindowSize(const QSize& room, const QSize& hint, const QSize& minimum) {
  QSize size = hint.isValid() ? hint : QSize(0, 0);
  size = size.expandedTo(minimum).expandedTo(fwUsableWindowSize());
  if (room.isEmpty()) return size;
  size = size.expandedTo(QSize(room.width() * 2 / 3, room.height() * 2 / 3));
  // The room is applied last, so it wins even over `minimum`.
  return size.boundedTo(room);
}
