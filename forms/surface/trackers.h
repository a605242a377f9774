// The trackers of the layout surface: a rubber band drawn over the view's
// content while the mouse is held, which reports the final rectangle and
// whether the drag completed (the button released) or was cancelled
// (Escape, or the pointer grab lost). The move tracker moves a rectangle
// in steps within bounds, the lasso draws one from a point, the width
// tracker moves one edge of a box (and for the corner handle its bottom).
//
// While a tracker runs it holds the pointer (a grab of the content's
// window) and takes the pointer's moves and the release wherever they are
// delivered; the pointer is held to the bounds by the tracker itself. A
// tracker refuses to start while another widget holds the pointer: Run
// answers false and the callback never runs. Otherwise the drag ends
// through the callback, once: the trackers never wait in an event loop of
// their own.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <vector>

class QAbstractScrollArea;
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
  // Starts over `content` at `start` (content coordinates) with `cursor`;
  // false, the callback not run, when another widget holds the pointer.
  bool Begin(QWidget* content, QPoint start, Qt::CursorShape cursor, Done done);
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
// `bounds` (its right and bottom edges at most theirs); `horizontalOnly`
// holds its top (a tabular column's move). Escape, Delete and the right
// button cancel the move. Where the content scrolls (a scroll area holds
// it), a rectangle pushed past the visible left or top edge scrolls the
// view one line that way for each pointer move while the view is scrolled
// that way, and stops at 0 when it is not; the pointer beyond the visible
// right or bottom edge scrolls one line right or down for each move.
class CMoveTracker : public CSurfaceTracker {
 public:
  bool Run(QWidget* content, QPoint start, QRect rect, QSize step, QRect bounds, bool horizontalOnly, Done done);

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
  bool Run(QWidget* content, QPoint start, QRect bounds, Done done);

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
  bool Run(QWidget* content, QPoint start, QRect rect, int handle, int maxLeft, int minRight, int minBottom,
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

// How a line track ended: the event that ended it.
enum LINEEND : int {
  LINEEND_NONE = 0,          // not tracked: another widget held the pointer
  LINEEND_BUTTON_UP = 1,     // the left button released
  LINEEND_BUTTON_DOWN = 2,   // the left button pressed
  LINEEND_DOUBLE_CLICK = 3,  // a double click of the left button
  LINEEND_ESCAPE = 4,        // Escape typed
  LINEEND_RIGHT_BUTTON = 5,  // the right button pressed
};

// A rubber line for drawing lines and polylines (the image annotations):
// from the start point to the pointer, drawn after the polyline through the
// fixed points (the segments drawn so far). The track ends on the ending
// event given (LINEEND_BUTTON_UP for a line, LINEEND_BUTTON_DOWN for the
// next point of a polyline) or a double click, which both leave the line
// at the pointer, or on Escape or the right button, which take the line
// away; losing the pointer ends it as the ending event would. Other keys
// are ignored. Points are in the coordinates of the window tracked in, and
// the pointer is held to the window's rectangle.
class CLineTracker : public QObject {
 public:
  // ended: a LINEEND_* code; start and end: the line's points.
  using Done = std::function<void(int ended, QPoint start, QPoint end)>;

  CLineTracker();
  ~CLineTracker() override;
  // Starts the track; false, the callback not run, when another widget
  // holds the pointer (or there is no window).
  bool TrackLine(QWidget* window, QPoint start, int ending, std::vector<QPoint> fixed, Done done);
  bool IsTracking() const { return m_tracking; }
  // Ends the track as losing the pointer does.
  void Cancel();
  // The end of the segment last drawn (the start point before any).
  QPoint End() const { return m_end; }
  // The fixed points of the track (copied when more than one was given).
  const std::vector<QPoint>& FixedPoints() const { return m_fixed; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Overlay;
  // Moves the line's end to the pointer (window coordinates), held to the
  // window; the final step ends the track with `result`.
  void Step(QPoint at, bool final, int result);
  void Finish(int result, bool keep);

  QPointer<QWidget> m_window;
  QPointer<QWidget> m_overlay;
  QPoint m_start;
  QPoint m_end;
  bool m_drawn = false;  // a segment is drawn
  std::vector<QPoint> m_fixed;
  int m_ending = LINEEND_BUTTON_UP;
  Done m_done;
  bool m_tracking = false;
};
