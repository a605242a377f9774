// The trackers of the layout surface: a rubber band drawn over the view's
// content while the mouse is held, which reports the final rectangle and
// whether the drag completed (the button released) or was cancelled
// (Escape, or the pointer grab lost). The move tracker moves a rectangle
// in steps within bounds, the lasso draws one from a point, the width
// tracker moves one edge of a box (and for the corner handle its bottom).
//
// While a tracker runs it takes the pointer's moves and the release
// wherever they are delivered;
// the pointer is held to the bounds by the tracker itself. The drag ends
// through the callback, once: the trackers never wait in an event loop of
// their own.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>

class QRubberBand;
class QWidget;

class CSurfaceTracker : public QObject {
 public:
  // completed: released rather than cancelled; rect: the band in content
  // coordinates.
  using Done = std::function<void(bool completed, QRect rect)>;

  ~CSurfaceTracker() override;
  bool IsTracking() const { return m_tracking; }
  // Ends the drag as cancelled (the callback runs).
  void Cancel();

 protected:
  CSurfaceTracker() = default;
  // Starts over `content` at `start` (content coordinates) with `cursor`.
  void Begin(QWidget* content, QPoint start, Qt::CursorShape cursor, Done done);
  // The band for the pointer at `at` (content coordinates).
  virtual QRect Track(QPoint at) = 0;
  QPoint Start() const { return m_start; }
  void Show(QRect rect);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Finish(bool completed);

  QPointer<QWidget> m_content;
  QRubberBand* m_band = nullptr;
  QPoint m_start;
  QRect m_rect;
  Done m_done;
  bool m_tracking = false;
};

// Moves `rect` by the pointer's offset in steps of `step`, kept within
// `bounds`; `horizontalOnly` holds its top.
class CMoveTracker : public CSurfaceTracker {
 public:
  void Run(QWidget* content, QPoint start, QRect rect, QSize step, QRect bounds, bool horizontalOnly, Done done);

 protected:
  QRect Track(QPoint at) override;

 private:
  QRect m_from;
  QSize m_step;
  QRect m_bounds;
  bool m_horizontalOnly = false;
};

// A band from the start to the pointer, normalised, within `bounds`.
class CLassoTracker : public CSurfaceTracker {
 public:
  void Run(QWidget* content, QPoint start, QRect bounds, Done done);

 protected:
  QRect Track(QPoint at) override;

 private:
  QRect m_bounds;
};

// Resizes `rect` by one handle: 0 the left edge, which stays left of
// `maxLeft`; 1 the right edge and 2 the corner (right and bottom), whose
// right stays right of `minRight` and bottom below `minBottom`.
class CResizeWidthTracker : public CSurfaceTracker {
 public:
  void Run(QWidget* content, QPoint start, QRect rect, int handle, int maxLeft, int minRight, int minBottom,
           Done done);

 protected:
  QRect Track(QPoint at) override;

 private:
  QRect m_from;
  int m_handle = 1;
  int m_maxLeft = 0;
  int m_minRight = 0;
  int m_minBottom = 0;
};
