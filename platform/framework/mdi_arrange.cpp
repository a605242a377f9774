// Tiling and the row of minimised windows in an MDI client area.
#include "platform/framework/mdi_arrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace framework {
namespace {

// Lays out an MDI area in two parts: minimised windows fill rows from the bottom left, and the
// shown others share the room above. TileSubWindows places the minimised ones first, then takes
// off the height IconRowsHeight finds by the same walk, so both loops must wrap alike.
QList<QMdiSubWindow*> Shown(QMdiArea* area) {
  QList<QMdiSubWindow*> shown;
  for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
    if (!sub->isHidden()) shown.append(sub);
  }
  return shown;
}

// The height of the rows the minimised windows take at the bottom.
int IconRowsHeight(QMdiArea* area) {
  const int width = area->viewport()->width();
  int x = 0;
  int rowHeight = 0;
  int height = 0;
  for (QMdiSubWindow* sub : Shown(area)) {
    if (!sub->isMinimized()) continue;
    const QSize size = sub->size();
    // In a 400 wide area, a third window of 160 would end at 480 and starts a new row. Testing x >
    // 0 lets a window wider than the area have a row without leaving an empty one before it.
    if (x > 0 && x + size.width() > width) {
      height += rowHeight;
      x = 0;
      rowHeight = 0;
    }
    x += size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
  return height + rowHeight;
}

}  // namespace

void TileSubWindows(QMdiArea* area, bool stacked) {
  QList<QMdiSubWindow*> tiled;
  for (QMdiSubWindow* sub : Shown(area)) {
    if (sub->isMinimized()) continue;
    if (sub->isMaximized()) sub->showNormal();
    tiled.append(sub);
  }
  ArrangeMinimizedSubWindows(area);
  if (tiled.isEmpty()) return;
  const QRect room(0, 0, area->viewport()->width(),
                   std::max(1, area->viewport()->height() - IconRowsHeight(area)));
  const int count = static_cast<int>(tiled.size());
  for (int i = 0; i < count; ++i) {
    QRect cell;
    if (stacked) {
      // Each cell ends where the next begins, so rounding leaves no gap: a height of 100 for three
      // windows gives 33, 33 and 34.
      const int top = room.height() * i / count;
      cell = QRect(0, top, room.width(), room.height() * (i + 1) / count - top);
    } else {
      const int left = room.width() * i / count;
      cell = QRect(left, 0, room.width() * (i + 1) / count - left, room.height());
    }
    tiled[i]->setGeometry(cell);
  }
}

void ArrangeMinimizedSubWindows(QMdiArea* area) {
  const int width = area->viewport()->width();
  int x = 0;
  int bottom = area->viewport()->height();
  int rowHeight = 0;
  for (QMdiSubWindow* sub : Shown(area)) {
    if (!sub->isMinimized()) continue;
    const QSize size = sub->size();
    if (x > 0 && x + size.width() > width) {
      bottom -= rowHeight;
      x = 0;
      rowHeight = 0;
    }
    sub->move(x, bottom - size.height());
    x += size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
}

}  // namespace framework
