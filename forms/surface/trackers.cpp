// The layout surface's trackers: a rubber band that follows the pointer
// until the button is released.
#include "forms/surface/trackers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>
#include <algorithm>

namespace {

// How far a value moves in whole steps.
int Stepped(int distance, int step) { return step > 1 ? distance / step * step : distance; }

}  // namespace

CSurfaceTracker::~CSurfaceTracker() {
  if (m_tracking) {
    m_done = nullptr;
    Finish(false);
  }
  delete m_band;
}

bool CSurfaceTracker::Begin(QWidget* content, QPoint start, Qt::CursorShape cursor, Done done) {
  if (m_tracking) Finish(false);
  if (!content || QWidget::mouseGrabber()) return false;
  m_content = content;
  m_start = start;
  m_done = std::move(done);
  m_tracking = true;
  if (m_band && m_band->parentWidget() != content) {
    delete m_band;
    m_band = nullptr;
  }
  if (!m_band) m_band = new QRubberBand(QRubberBand::Rectangle, content);
  m_rect = Track(start);
  Show(m_rect);
  // The moves and the release are the tracker's wherever they are
  // delivered, as a grab of the pointer would have it (the widget pressed
  // keeps the pointer while the button is down).
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(QCursor(cursor));
  return true;
}

void CSurfaceTracker::Show(QRect rect) {
  m_rect = rect;
  if (!m_band) return;
  m_band->setGeometry(rect.normalized());
  m_band->show();
  m_band->raise();
}

void CSurfaceTracker::Cancel() {
  if (m_tracking) Finish(false);
}

void CSurfaceTracker::Finish(bool completed) {
  m_tracking = false;
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
  if (m_band) m_band->hide();
  Done done = std::move(m_done);
  m_done = nullptr;
  if (done) done(completed, m_rect);
}

bool CSurfaceTracker::eventFilter(QObject* watched, QEvent* event) {
  if (!m_tracking) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove: {
      if (!m_content) {
        Finish(false);
        return true;
      }
      const auto* mouse = static_cast<QMouseEvent*>(event);
      Show(Track(m_content->mapFromGlobal(mouse->globalPosition().toPoint())));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (m_content) Show(Track(m_content->mapFromGlobal(mouse->globalPosition().toPoint())));
      Finish(m_content != nullptr);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return true;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Finish(false);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// --- The three trackers -------------------------------------------------------------

bool CMoveTracker::Run(QWidget* content, QPoint start, QRect rect, QSize step, QRect bounds, bool horizontalOnly,
                       Done done) {
  m_from = rect;
  m_step = step;
  m_bounds = bounds;
  m_horizontalOnly = horizontalOnly;
  return Begin(content, start, horizontalOnly ? Qt::SizeHorCursor : Qt::SizeAllCursor, std::move(done));
}

QRect CMoveTracker::Track(QPoint at) {
  int dx = Stepped(at.x() - Start().x(), m_step.width());
  int dy = m_horizontalOnly ? 0 : Stepped(at.y() - Start().y(), m_step.height());
  // The rectangle stays within the bounds (at their left and top when it
  // is larger).
  auto hold = [](int d, int low, int high) { return std::max(low, std::min(d, high)); };
  dx = hold(dx, m_bounds.left() - m_from.left(),
            m_bounds.left() + m_bounds.width() - m_from.left() - m_from.width());
  dy = hold(dy, m_bounds.top() - m_from.top(), m_bounds.top() + m_bounds.height() - m_from.top() - m_from.height());
  return m_from.translated(dx, dy);
}

bool CLassoTracker::Run(QWidget* content, QPoint start, QRect bounds, Done done) {
  m_bounds = bounds;
  return Begin(content, start, Qt::CrossCursor, std::move(done));
}

QRect CLassoTracker::Track(QPoint at) {
  const QPoint held(std::clamp(at.x(), m_bounds.left(), m_bounds.left() + m_bounds.width()),
                    std::clamp(at.y(), m_bounds.top(), m_bounds.top() + m_bounds.height()));
  const int left = std::min(Start().x(), held.x());
  const int top = std::min(Start().y(), held.y());
  return QRect(left, top, std::abs(held.x() - Start().x()), std::abs(held.y() - Start().y()));
}

bool CResizeWidthTracker::Run(QWidget* content, QPoint start, QRect rect, int handle, int maxLeft, int minRight,
                              int minBottom, Done done) {
  m_from = rect;
  m_handle = handle;
  m_maxLeft = maxLeft;
  m_minRight = minRight;
  m_minBottom = minBottom;
  return Begin(content, start, handle == 2 ? Qt::SizeFDiagCursor : Qt::SizeHorCursor, std::move(done));
}

QRect CResizeWidthTracker::Track(QPoint at) {
  const int dx = at.x() - Start().x();
  int left = m_from.left();
  int right = m_from.left() + m_from.width();
  int bottom = m_from.top() + m_from.height();
  if (m_handle == 0) {
    left = std::min(left + dx, m_maxLeft);
  } else {
    right = std::max(right + dx, m_minRight);
    if (m_handle == 2) bottom = std::max(bottom + at.y() - Start().y(), m_minBottom);
  }
  return QRect(left, m_from.top(), right - left, bottom - m_from.top());
}
