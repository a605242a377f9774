// CRectTracker: a selected annotation's frame, handles and resizing.
#include "image_windows/rect_tracker.h"

#include <QPainter>
#include <QWidget>
#include <QPen>
#include <algorithm>

QRect CRectTracker::HandleRect(int handle) const {
  const QRect r = m_rect;
  QPoint p;
  switch (handle) {
    case hitTopLeft: p = r.topLeft(); break;
    case hitTopRight: p = r.topRight(); break;
    case hitBottomRight: p = r.bottomRight(); break;
    case hitBottomLeft: p = r.bottomLeft(); break;
    case hitTop: p = QPoint(r.center().x(), r.top()); break;
    case hitRight: p = QPoint(r.right(), r.center().y()); break;
    case hitBottom: p = QPoint(r.center().x(), r.bottom()); break;
    case hitLeft: p = QPoint(r.left(), r.center().y()); break;
    default: return QRect();
  }
  return QRect(p - QPoint(m_nHandleSize / 2, m_nHandleSize / 2), QSize(m_nHandleSize, m_nHandleSize));
}

void CRectTracker::Draw(QPainter& painter) const {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1, (m_nStyle & dottedLine) ? Qt::DotLine : Qt::SolidLine));
  painter.drawRect(m_rect);
  if (m_nStyle & resizeInside)
    for (int handle = hitTopLeft; handle <= hitLeft; ++handle) painter.fillRect(HandleRect(handle), Qt::black);
  painter.restore();
}

int CRectTracker::HitTest(QPoint at) const {
  if (m_nStyle & resizeInside)
    for (int handle = hitTopLeft; handle <= hitLeft; ++handle)
      if (HandleRect(handle).contains(at)) return handle;
  return m_rect.adjusted(-3, -3, 3, 3).contains(at) ? hitMiddle : hitNothing;
}

Qt::CursorShape CRectTracker::HitCursor(int hit) {
  switch (hit) {
    case hitTopLeft: case hitBottomRight: return Qt::SizeFDiagCursor;
    case hitTopRight: case hitBottomLeft: return Qt::SizeBDiagCursor;
    case hitTop: case hitBottom: return Qt::SizeVerCursor;
    case hitLeft: case hitRight: return Qt::SizeHorCursor;
    case hitMiddle: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

bool CRectTracker::TrackHandle(QWidget* content, QPoint start, int handle, Done done) {
  if (handle < hitTopLeft || handle > hitLeft) return false;
  m_from = m_rect;
  m_handle = handle;
  return Begin(content, start, HitCursor(handle), std::move(done));
}

QRect CRectTracker::Track(QPoint at, bool moving) {
  if (!moving) return m_from;
  const QRect visible = VisibleRect();
  const QPoint to(std::clamp(at.x(), visible.left(), visible.right()), std::clamp(at.y(), visible.top(), visible.bottom()));
  const QPoint by = to - Start();
  int left = m_from.left(), top = m_from.top(), right = m_from.right(), bottom = m_from.bottom();
  switch (m_handle) {
    case hitTopLeft: left += by.x(); top += by.y(); break;
    case hitTopRight: right += by.x(); top += by.y(); break;
    case hitBottomRight: right += by.x(); bottom += by.y(); break;
    case hitBottomLeft: left += by.x(); bottom += by.y(); break;
    case hitTop: top += by.y(); break;
    case hitRight: right += by.x(); break;
    case hitBottom: bottom += by.y(); break;
    case hitLeft: left += by.x(); break;
    default: break;
  }
  m_rect = QRect(QPoint(left, top), QPoint(right, bottom)).normalized();
  return m_rect;
}
