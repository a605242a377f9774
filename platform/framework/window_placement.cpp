// Window placements of top-level windows, and their stored text.
#include "platform/framework/window_placement.h"

#include <QStringList>
#include <QWidget>

#include "platform/framework/wnd.h"

bool CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
  const QWidget* widget = GetWidget();
  if (!widget || !placement) return false;
  *placement = WINDOWPLACEMENT();
  const bool minimized = widget->isMinimized();
  const bool maximized = widget->isMaximized();
  // Qt can report a window as both minimised and maximised, so minimised is tested first; the
  // maximised state then survives as WPF_RESTORETOMAXIMIZED.
  placement->showCmd = minimized ? SW_SHOWMINIMIZED : (maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  if (minimized && (widget->windowState() & Qt::WindowMaximized)) placement->flags |= WPF_RESTORETOMAXIMIZED;
  const QRect normal = widget->normalGeometry();
  // While minimised or maximised, the current geometry is not the one to restore; it serves only
  // when Qt has no valid normal geometry.
  placement->rcNormalPosition = (minimized || maximized) && normal.isValid() ? normal : widget->geometry();
  return true;
}

bool CWnd::SetWindowPlacement(const WINDOWPLACEMENT& placement) {
  QWidget* widget = GetWidget();
  if (!widget) return false;
  // Both states are taken off before the rectangle is set, so that it becomes the normal geometry;
  // ShowWindow then applies the wanted state on top.
  widget->setWindowState(widget->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  if (placement.rcNormalPosition.isValid()) widget->setGeometry(placement.rcNormalPosition);
  ShowWindow(static_cast<int>(placement.showCmd));
  return true;
}

namespace framework {

QString PlacementToText(const WINDOWPLACEMENT& placement) {
  const QRect& r = placement.rcNormalPosition;
  // QRect::right() is the last pixel, so the far edges are computed from the size: left 10 and
  // width 200 store 210, not 209.
  return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
      .arg(static_cast<int>(placement.flags))
      .arg(static_cast<int>(placement.showCmd))
      .arg(placement.ptMinPosition.x())
      .arg(placement.ptMinPosition.y())
      .arg(r.left())
      .arg(r.top())
      .arg(r.left() + r.width())
      .arg(r.top() + r.height());
}

bool PlacementFromText(const QString& text, WINDOWPLACEMENT* placement) {
  const QStringList parts = text.simplified().split(u' ', Qt::SkipEmptyParts);
  if (parts.size() < 8) return false;
  int values[8];
  // All eight numbers are parsed into a local array first, so a bad one such as "640px" leaves the
  // placement untouched.
  for (int i = 0; i < 8; ++i) {
    bool ok = false;
    values[i] = parts[i].toInt(&ok);
    if (!ok) return false;
  }
  placement->flags = static_cast<UINT>(values[0]);
  placement->showCmd = static_cast<UINT>(values[1]);
  placement->ptMinPosition = QPoint(values[2], values[3]);
  // The stored edges lie one past the last pixel, so plain differences give the size: 10 and 210
  // make a width of 200.
  placement->rcNormalPosition = QRect(QPoint(values[4], values[5]), QSize(values[6] - values[4], values[7] - values[5]));
  return true;
}

}  // namespace framework
