// The layout surface's trackers: a rubber band that follows the pointer
// until the button is released; and the rubber line of the annotations.
#include "forms/surface/trackers.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace {

// How far a value moves in whole steps.
int Stepped(int distance, int step) { return step > 1 ? distance / step * step : distance; }

// The tracker that holds the pointer now, if any. A tracker takes the
// pointer's events through an event filter of the application rather than
// a grab of the window system (which the offscreen platform has not), so
// the trackers keep their own mark of who holds it.
QObject* g_holder = nullptr;

// Whether the pointer is held: by a widget's grab, or by a tracker.
bool PointerHeld() { return QWidget::mouseGrabber() != nullptr || g_holder != nullptr; }

void HoldPointer(QObject* tracker) { g_holder = tracker; }

void ReleasePointer(QObject* tracker) {
  if (g_holder == tracker) g_holder = nullptr;
}

QPoint Held(QPoint at, QRect rect) {
  return QPoint(std::clamp(at.x(), rect.left(), rect.right()), std::clamp(at.y(), rect.top(), rect.bottom()));
}

}  // namespace

CSurfaceTracker::~CSurfaceTracker() {
  if (m_tracking) {
    m_done = nullptr;
    Finish(false);
  }
  delete m_band.data();
}

bool CSurfaceTracker::Begin(QWidget* content, QPoint start, Qt::CursorShape cursor, Done done, bool deleteCancels) {
  if (m_tracking) Finish(false);
  if (!content || PointerHeld()) return false;
  m_content = content;
  m_start = start;
  m_done = std::move(done);
  m_deleteCancels = deleteCancels;
  if (m_band && m_band->parentWidget() != content) delete m_band.data();
  if (!m_band) m_band = new QRubberBand(QRubberBand::Rectangle, content);
  m_first = Track(start, false);
  Show(m_first);
  m_tracking = true;
  // The moves and the release are the tracker's wherever they are
  // delivered, as a grab of the pointer would have it (the widget pressed
  // keeps the pointer while the button is down).
  qApp->installEventFilter(this);
  HoldPointer(this);
  QApplication::setOverrideCursor(QCursor(cursor));
  return true;
}

QAbstractScrollArea* CSurfaceTracker::ScrollArea() const {
  for (QWidget* up = m_content ? m_content->parentWidget() : nullptr; up; up = up->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) return area;
  return nullptr;
}

QRect CSurfaceTracker::VisibleRect() const {
  if (!m_content) return QRect();
  QAbstractScrollArea* area = ScrollArea();
  if (!area) return m_content->rect();
  const QPoint origin = m_content->mapFrom(area->viewport(), QPoint(0, 0));
  return QRect(origin, area->viewport()->size()).intersected(m_content->rect());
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
  ReleasePointer(this);
  QApplication::restoreOverrideCursor();
  if (m_band) m_band->hide();
  if (!completed) m_rect = StartRect();
  if (m_content) m_content->update();
  Done done = std::move(m_done);
  m_done = nullptr;
  if (done) done(completed, m_rect);
}

bool CSurfaceTracker::eventFilter(QObject* watched, QEvent* event) {
  // The pointer's events are taken where they reach a widget, never where
  // they reach the window: the window's own handling must see them first,
  // or it keeps the widget pressed as the pointer's receiver after the
  // release, and the next move goes there instead of under the pointer
  // (the close button of the designer's title bar took no first click).
  if (!m_tracking || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove: {
      if (!m_content) {
        Finish(false);
        return true;
      }
      const auto* mouse = static_cast<QMouseEvent*>(event);
      Show(Track(m_content->mapFromGlobal(mouse->globalPosition().toPoint()), true));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return true;
      if (m_content) Show(Track(m_content->mapFromGlobal(mouse->globalPosition().toPoint()), true));
      Finish(m_content != nullptr);
      return true;
    }
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) Finish(false);
      return true;
    case QEvent::MouseButtonDblClick:
      // The second press of a double click started this tracking: no drag
      // was meant, and the box takes the double click.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
      Finish(false);
      return false;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape || (key == Qt::Key_Delete && m_deleteCancels)) {
        Finish(false);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// --- The three trackers -------------------------------------------------------------

bool CMoveTracker::Run(QWidget* content, QPoint start, QRect rect, QSize step, QRect bounds, bool horizontalOnly,
                       Done done) {
  m_from = rect;
  m_last = rect;
  m_step = step;
  m_bounds = bounds;
  m_horizontalOnly = horizontalOnly;
  return Begin(content, start, horizontalOnly ? Qt::SizeHorCursor : Qt::SizeAllCursor, std::move(done), true);
}

void CMoveTracker::ScrollLine(Qt::Orientation orientation, int direction) {
  QAbstractScrollArea* area = ScrollArea();
  if (!area) return;
  QScrollBar* bar = orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
  bar->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
  if (Content()) Content()->update();
}

QRect CMoveTracker::Track(QPoint at, bool moving) {
  const QRect visible = VisibleRect();
  const bool scrolls = moving && ScrollArea() != nullptr;
  if (scrolls) {
    // The pointer past the visible right or bottom edge brings more of the
    // content in, a line for each move; the band follows the pointer held
    // to what is visible.
    if (at.x() > visible.right()) ScrollLine(Qt::Horizontal, 1);
    if (at.y() > visible.bottom()) ScrollLine(Qt::Vertical, 1);
    at = Held(at, visible);
  }
  int dx = Stepped(at.x() - Start().x(), m_step.width());
  int dy = m_horizontalOnly ? 0 : Stepped(at.y() - Start().y(), m_step.height());
  // The rectangle stays within the bounds (at their left and top when it
  // is larger).
  auto hold = [](int d, int low, int high) { return std::max(low, std::min(d, high)); };
  dx = hold(dx, m_bounds.left() - m_from.left(),
            m_bounds.left() + m_bounds.width() - m_from.left() - m_from.width());
  dy = hold(dy, m_bounds.top() - m_from.top(), m_bounds.top() + m_bounds.height() - m_from.top() - m_from.height());
  const QRect moved = m_from.translated(dx, dy);
  if (scrolls) {
    // Pushed past the visible left or top edge: a view scrolled that way
    // scrolls back a line when the band went further than before; one at
    // its start keeps the band at the bounds (above).
    if (moved.left() < visible.left() && visible.left() > 0 && moved.left() < m_last.left())
      ScrollLine(Qt::Horizontal, -1);
    if (moved.top() < visible.top() && visible.top() > 0 && moved.top() < m_last.top())
      ScrollLine(Qt::Vertical, -1);
  }
  if (moving) m_last = moved;
  return moved;
}

bool CLassoTracker::Run(QWidget* content, QPoint start, QRect bounds, Done done) {
  m_bounds = bounds;
  return Begin(content, start, Qt::CrossCursor, std::move(done));
}

QRect CLassoTracker::Track(QPoint at, bool) {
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

QRect CResizeWidthTracker::Track(QPoint at, bool moving) {
  if (moving) at = Held(at, VisibleRect());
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

// --- The line tracker ---------------------------------------------------------------

// Draws the polyline and the rubber segment over the window; the pointer
// passes through it.
class CLineTracker::Overlay : public QWidget {
 public:
  Overlay(CLineTracker& tracker, QWidget* window) : QWidget(window), m_tracker(tracker) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    const std::vector<QPoint>& fixed = m_tracker.m_fixed;
    for (size_t i = 1; i < fixed.size(); ++i) painter.drawLine(fixed[i - 1], fixed[i]);
    if (m_tracker.m_drawn) painter.drawLine(m_tracker.m_start, m_tracker.m_end);
  }

 private:
  CLineTracker& m_tracker;
};

CLineTracker::CLineTracker() = default;

CLineTracker::~CLineTracker() {
  if (m_tracking) {
    m_done = nullptr;
    Finish(m_ending);
  }
  delete m_overlay.data();
}

bool CLineTracker::TrackLine(QWidget* window, QPoint start, int ending, std::vector<QPoint> fixed, Done done) {
  if (m_tracking) Finish(m_ending);
  if (!window || PointerHeld()) return false;
  m_window = window;
  m_start = start;
  m_end = start;
  m_drawn = false;
  m_fixed.clear();
  if (fixed.size() > 1) m_fixed = std::move(fixed);
  m_ending = ending;
  m_done = std::move(done);
  if (m_overlay && m_overlay->parentWidget() != window) delete m_overlay.data();
  if (!m_overlay) m_overlay = new Overlay(*this, window);
  m_overlay->setGeometry(window->rect());
  m_overlay->show();
  m_overlay->raise();
  m_tracking = true;
  qApp->installEventFilter(this);
  HoldPointer(this);
  QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  return true;
}

void CLineTracker::Cancel() {
  if (m_tracking) Finish(m_ending);
}

void CLineTracker::Step(QPoint at, bool final, int result) {
  if (!m_window) return;
  const QPoint end = Held(at, m_window->rect());
  const bool changed = !m_drawn || end != m_end;
  if (!changed && !final) return;
  m_end = end;
  m_drawn = true;
  if (m_overlay) m_overlay->update();
  if (final) Finish(result);
}

void CLineTracker::Finish(int result) {
  m_tracking = false;
  qApp->removeEventFilter(this);
  ReleasePointer(this);
  QApplication::restoreOverrideCursor();
  // The rubber line goes; what was drawn is the caller's to draw.
  m_drawn = false;
  if (m_overlay) m_overlay->hide();
  Done done = std::move(m_done);
  m_done = nullptr;
  if (done) done(result, m_start, m_end);
}

bool CLineTracker::eventFilter(QObject* watched, QEvent* event) {
  // As the surface's trackers: where the events reach a widget.
  if (!m_tracking || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
  const auto pointer = [this](QEvent* e) {
    return m_window->mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
  };
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Finish(LINEEND_ESCAPE);
      return true;
    case QEvent::KeyRelease:
      return true;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      if (!m_window) {
        Finish(m_ending);
        return true;
      }
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        Finish(LINEEND_RIGHT_BUTTON);
        return true;
      }
      if (mouse->button() != Qt::NoButton && mouse->button() != Qt::LeftButton) return true;
      int code = 0;
      if (event->type() == QEvent::MouseButtonPress) code = LINEEND_BUTTON_DOWN;
      if (event->type() == QEvent::MouseButtonRelease) code = LINEEND_BUTTON_UP;
      if (event->type() == QEvent::MouseButtonDblClick) code = LINEEND_DOUBLE_CLICK;
      const bool final = code != 0 && (code == m_ending || code == LINEEND_DOUBLE_CLICK);
      Step(pointer(event), final, code);
      return true;
    }
    default:
      return false;
  }
}
