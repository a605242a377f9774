// The trackers of the layout surface: a rubber band drawn over the view's
// content while the mouse is held, which reports the final rectangle and
// whether the drag completed (the button released) or was cancelled
// (Escape, the right button, Delete during a move). The move tracker moves
// a rectangle in steps within bounds, the lasso draws one from a point, the
// width tracker moves one edge of a box (and for the corner handle its
// bottom). The line tracker draws the rubber line of the image annotations.
//
// While a tracker runs it holds the pointer: it takes the pointer's moves
// and the release at whichever widget they are delivered to (after the
// window's own handling, which must see the release), and holds the
// pointer to the bounds itself. A tracker refuses to start while a widget has grabbed
// the pointer or another tracker holds it: Run answers false and the
// callback never runs. Otherwise the drag ends through the callback, once:
// the trackers never wait in an event loop of their own.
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
  // coordinates (the rectangle it started from when cancelled).
  using Done = std::function<void(bool completed, QRect rect)>;

  ~CSurfaceTracker() override;
  bool IsTracking() const { return m_tracking; }
  // Ends the drag as cancelled (the callback runs).
  void Cancel();

 protected:
  CSurfaceTracker() = default;
  // Starts over `content` at `start` (content coordinates) with `cursor`;
  // false, the callback not run, when another widget holds the pointer.
  // Escape and the right button cancel; with `deleteCancels` Delete too.
  bool Begin(QWidget* content, QPoint start, Qt::CursorShape cursor, Done done, bool deleteCancels = false);
  // The band for the pointer at `at` (content coordinates); `moving` is
  // false for the band at the start.
  virtual QRect Track(QPoint at, bool moving) = 0;
  // The band a cancelled drag reports.
  virtual QRect StartRect() const { return m_first; }
  QPoint Start() const { return m_start; }
  QWidget* Content() const { return m_content; }
  // The scroll area that shows the content, or none.
  QAbstractScrollArea* ScrollArea() const;
  // The part of the content the scroll area shows (all of it without one).
  QRect VisibleRect() const;
  void Show(QRect rect);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Finish(bool completed);

  QPointer<QWidget> m_content;
  // The band is a child of the content it was made over, so Qt deletes it
  // with the content (a designer or image window closed while the tracker
  // lives on in its view's helper); the tracker deletes it only while it
  // still exists, the pointer turning null once Qt has.
  QPointer<QRubberBand> m_band;
  QPoint m_start;
  QRect m_first;
  QRect m_rect;
  Done m_done;
  bool m_tracking = false;
  bool m_deleteCancels = false;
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
  QRect Track(QPoint at, bool moving) override;
  QRect StartRect() const override { return m_from; }

 private:
  // One line step of the scroll area's bar, by -1 or +1.
  void ScrollLine(Qt::Orientation orientation, int direction);

  QRect m_from;
  QRect m_last;  // the band after the last move
  QSize m_step;
  QRect m_bounds;
  bool m_horizontalOnly = false;
};

// A band from the start to the pointer, normalised, within `bounds`.
class CLassoTracker : public CSurfaceTracker {
 public:
  bool Run(QWidget* content, QPoint start, QRect bounds, Done done);

 protected:
  QRect Track(QPoint at, bool moving) override;

 private:
  QRect m_bounds;
};

// Resizes `rect` by one handle: 0 the left edge, which stays left of
// `maxLeft`; 1 the right edge and 2 the corner (right and bottom), whose
// right stays right of `minRight` and bottom below `minBottom`. The edges
// follow the pointer held to the visible part of the content.
class CResizeWidthTracker : public CSurfaceTracker {
 public:
  bool Run(QWidget* content, QPoint start, QRect rect, int handle, int maxLeft, int minRight, int minBottom,
           Done done);

 protected:
  QRect Track(QPoint at, bool moving) override;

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
  void Finish(int result);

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
