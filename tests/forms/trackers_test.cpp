// The trackers on real widgets of the offscreen platform: a move clamped to
// its bounds, scrolling a scroll area while the band is pushed past its
// edges, cancelled by Escape, Delete and the right button, refused while
// another widget holds the pointer; the resize limits; the rubber line and
// polyline of the annotations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <optional>

#include "forms/surface/trackers.h"

namespace trackertest {
namespace {

// Sends a pointer event to `widget` at its point `at` (it may lie outside
// the widget: a grab delivers it all the same).
void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
  // The held buttons are those down after the event, so a release reports none, while moves and
  // presses report the left button as during a drag.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  // The event carries both the local point and its global counterpart, since a handler may read
  // either. Points beyond the widget map just as well, which the clamping and scrolling tests rely
  // on.
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
  // sendEvent delivers before it returns, so a test can check the outcome on the next line without
  // running an event loop, and the event can live on the stack.
  QApplication::sendEvent(widget, &event);
}

// Sends a key press with no matching release; the tests expect Escape and Delete to end a drag on
// the press alone.
void Key(QWidget* widget, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// What a Done callback reported. The fixtures keep it in an optional, so "never called" stays
// distinct from "called with completed false".
struct Outcome {
  bool completed = false;
  QRect rect;
};

// A plain content widget, no scrolling.
class Plain : public ::testing::Test {
 protected:
  // The content is larger than the 1000 by 700 bounds the move tests pass, so a clamped result
  // comes from those bounds and not from the widget's edge. It must be shown, as Qt lets only
  // visible widgets grab the mouse.
  Plain() {
    content.resize(1200, 800);
    content.show();
  }
  // The callback writes into the fixture and overwrites the last result, so a test that runs
  // several drags resets outcome before each one.
  CMoveTracker::Done Record() {
    return [this](bool completed, QRect rect) { outcome = Outcome{completed, rect}; };
  }
  QWidget content;
  std::optional<Outcome> outcome;
};

// The content in a scroll area, scrolled as each test needs.
class Scrolled : public ::testing::Test {
 protected:
  // A 300 pixel area over 2000 pixel content gives both scroll bars a range. The inner widget is
  // sized before setWidget because a scroll area that is not set to resize its widget keeps the
  // widget's own size.
  Scrolled() {
    area.resize(300, 300);
    auto* inner = new QWidget;
    inner->resize(2000, 2000);
    area.setWidget(inner);
    area.show();
    content = inner;
  }
  QScrollBar* H() { return area.horizontalScrollBar(); }
  QScrollBar* V() { return area.verticalScrollBar(); }
  // The content point now under the viewport's point.
  QPoint AtViewport(QPoint viewportPoint) { return content->mapFrom(area.viewport(), viewportPoint); }
  CMoveTracker::Done Record() {
    return [this](bool completed, QRect rect) { outcome = Outcome{completed, rect}; };
  }
  QScrollArea area;
  // Owned by the area since setWidget; the fixture must not delete it.
  QWidget* content = nullptr;
  std::optional<Outcome> outcome;
};

using DesignerTrackers = Plain;
using DesignerTrackersScrolling = Scrolled;

TEST_F(DesignerTrackers, AMoveStopsAtTheBoundsAndAColumnMoveKeepsItsTop) {
  const QRect from(100, 100, 80, 40);
  const QRect bounds(0, 0, 1000, 700);
  CMoveTracker tracker;
  // The press at (110, 110) is 10 pixels inside the rectangle on both axes, and the band keeps
  // that offset. The pointer at (1150, 760) asks for (1140, 750), which is held to 1000 - 80 = 920
  // and 700 - 40 = 660.
  ASSERT_TRUE(tracker.Run(&content, QPoint(110, 110), from, QSize(1, 1), bounds, false, Record()));
  Mouse(&content, QEvent::MouseMove, QPoint(1150, 760));
  Mouse(&content, QEvent::MouseButtonRelease, QPoint(1150, 760), Qt::LeftButton);
  ASSERT_TRUE(outcome && outcome->completed);
  EXPECT_EQ(outcome->rect, QRect(920, 660, 80, 40)) << "right and bottom edges at the bounds";
  EXPECT_FALSE(tracker.IsTracking());

  outcome.reset();
  // With the flag true only the horizontal part of the drag counts. The release point decides, not
  // the last move: 160 - 10 = 150, while the top stays at 100 although the pointer went down to
  // 400.
  ASSERT_TRUE(tracker.Run(&content, QPoint(110, 110), from, QSize(1, 1), bounds, true, Record()));
  Mouse(&content, QEvent::MouseMove, QPoint(150, 400));
  Mouse(&content, QEvent::MouseButtonRelease, QPoint(160, 400), Qt::LeftButton);
  ASSERT_TRUE(outcome && outcome->completed);
  EXPECT_EQ(outcome->rect, QRect(150, 100, 80, 40)) << "a column moves sideways only";
}

TEST_F(DesignerTrackers, EscapeDeleteAndTheRightButtonPutTheRectangleBack) {
  const QRect from(100, 100, 80, 40);
  // Each entry ends a running drag in its own way; the checks in the loop are the same for all
  // three.
  const std::vector<std::pair<const char*, std::function<void()>>> enders = {
      {"Escape", [&] { Key(&content, Qt::Key_Escape); }},
      {"Delete", [&] { Key(&content, Qt::Key_Delete); }},
      {"right button", [&] { Mouse(&content, QEvent::MouseButtonPress, QPoint(300, 300), Qt::RightButton); }},
  };
  for (const auto& [name, end] : enders) {
    outcome.reset();
    CMoveTracker tracker;
    ASSERT_TRUE(tracker.Run(&content, QPoint(110, 110), from, QSize(1, 1), QRect(0, 0, 1000, 700), false, Record()));
    // The band has to be away from its start before the drag ends, or getting the original
    // rectangle back would prove nothing.
    Mouse(&content, QEvent::MouseMove, QPoint(300, 300));
    end();
    ASSERT_TRUE(outcome) << name;
    EXPECT_FALSE(outcome->completed) << name;
    EXPECT_EQ(outcome->rect, from) << name;
    EXPECT_FALSE(tracker.IsTracking()) << name;
    // A tracker is refused while the pointer is held, so a second one that starts shows that the
    // first let go. It is cancelled at once to free the pointer for the next round.
    CLineTracker after;
    EXPECT_TRUE(after.TrackLine(&content, QPoint(1, 1), LINEEND_BUTTON_UP, {}, {})) << name << ": the pointer is given back";
    after.Cancel();
    // The release after the end is no longer the tracker's.
    Mouse(&content, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::LeftButton);
    // Had the ended tracker still been listening, the release would have recorded a completed drag
    // over the cancelled one.
    EXPECT_FALSE(outcome->completed) << name;
  }
}

TEST_F(DesignerTrackers, NoTrackerStartsWhileAnotherWidgetHoldsThePointer) {
  QWidget other;
  other.resize(50, 50);
  other.show();
  // Holds the pointer for all three refusals below. The widget had to be shown first, since a
  // hidden one cannot grab.
  other.grabMouse();
  CMoveTracker move;
  CResizeWidthTracker resize;
  CLineTracker line;
  bool called = false;
  EXPECT_FALSE(move.Run(&content, QPoint(10, 10), QRect(0, 0, 20, 20), QSize(1, 1), QRect(0, 0, 1000, 700), false,
                        [&](bool, QRect) { called = true; }));
  EXPECT_FALSE(resize.Run(&content, QPoint(10, 10), QRect(0, 0, 20, 20), 1, 0, 5, 5, [&](bool, QRect) { called = true; }));
  EXPECT_FALSE(line.TrackLine(&content, QPoint(10, 10), LINEEND_BUTTON_UP, {}, [&](int, QPoint, QPoint) { called = true; }));
  EXPECT_FALSE(move.IsTracking());
  // A refused start returns false and leaves its callback uncalled, so a caller must act on the
  // return value and not wait for Done.
  EXPECT_FALSE(called);
  other.releaseMouse();
  // A running tracker holds the pointer itself: a second one is refused.
  ASSERT_TRUE(move.Run(&content, QPoint(10, 10), QRect(0, 0, 20, 20), QSize(1, 1), QRect(0, 0, 1000, 700), false,
                       [&](bool, QRect) { called = true; }));
  EXPECT_FALSE(resize.Run(&content, QPoint(10, 10), QRect(0, 0, 20, 20), 1, 0, 5, 5, [](bool, QRect) {}));
  // Cancel reports through Done as well, which is what sets the flag checked next.
  move.Cancel();
  EXPECT_TRUE(called);
}

// Drags an edge or corner past and within its limits. The limits apply to edge positions, so a
// width follows from the edge that moved: a right edge held at 160 with the left at 100 leaves 60.
TEST_F(DesignerTrackers, AResizeKeepsItsLimits) {
  const QRect from(100, 100, 200, 50);  // right edge 300, bottom 150
  struct Case {
    const char* name;
    // 0 moves the left edge, 1 the right edge, and 2 the right and bottom edges together.
    int handle;
    QPoint to;
    QRect expected;
  } cases[] = {
      {"right edge left of the minimum", 1, QPoint(100, 120), QRect(100, 100, 60, 50)},
      {"right edge free", 1, QPoint(350, 120), QRect(100, 100, 250, 50)},
      {"left edge right of the maximum", 0, QPoint(500, 120), QRect(250, 100, 50, 50)},
      {"left edge free", 0, QPoint(50, 120), QRect(50, 100, 250, 50)},
      {"corner above the minimum bottom", 2, QPoint(400, 0), QRect(100, 100, 300, 30)},
      {"corner below it", 2, QPoint(400, 200), QRect(100, 100, 300, 100)},
      {"held to the content", 0, QPoint(-80, 120), QRect(0, 100, 300, 50)},
  };
  for (const Case& c : cases) {
    outcome.reset();
    CResizeWidthTracker tracker;
    // The press lies exactly on the dragged edge or corner, so there is no grab offset and the
    // pointer's coordinate is the edge wanted. For the corner, (400, 0) gives a right edge of 400
    // and a bottom held at 130, hence 300 by 30.
    const QPoint start = c.handle == 0 ? QPoint(100, 120) : QPoint(300, 150);
    // Left edge at most 250, right edge at least 160, bottom at least 130.
    ASSERT_TRUE(tracker.Run(&content, start, from, c.handle, 250, 160, 130, Record())) << c.name;
    Mouse(&content, QEvent::MouseMove, c.to);
    Mouse(&content, QEvent::MouseButtonRelease, c.to, Qt::LeftButton);
    ASSERT_TRUE(outcome && outcome->completed) << c.name;
    EXPECT_EQ(outcome->rect, c.expected) << c.name;
  }
}

TEST_F(DesignerTrackersScrolling, PushedPastTheLeftEdgeTheViewScrollsALineForEachMove) {
  // Starting at 200 leaves room to scroll left; from 0 the bar could not move.
  H()->setValue(200);
  const int step = H()->singleStep();
  // With a step of zero the expected values would all be 200 and the test would pass without any
  // scrolling.
  ASSERT_GT(step, 0);
  const QRect from(250, 50, 40, 20);
  CMoveTracker tracker;
  ASSERT_TRUE(tracker.Run(content, QPoint(260, 60), from, QSize(1, 1), QRect(0, 0, 2000, 2000), false, Record()));
  for (int move = 1; move <= 3; ++move) {
    // The content point is worked out afresh for each move, because scrolling shifts the content
    // under a pointer that stays at the same viewport point.
    Mouse(content, QEvent::MouseMove, AtViewport(QPoint(-30, 10)));
    EXPECT_EQ(H()->value(), 200 - move * step) << "move " << move;
  }
  // Back inside, nothing more scrolls.
  Mouse(content, QEvent::MouseMove, AtViewport(QPoint(100, 10)));
  EXPECT_EQ(H()->value(), 200 - 3 * step);
  Mouse(content, QEvent::MouseButtonRelease, AtViewport(QPoint(100, 10)), Qt::LeftButton);
  ASSERT_TRUE(outcome && outcome->completed);
  // The content x under viewport x 100 is the scroll value plus 100, and the press was 10 pixels
  // inside the band. With a step of 20, for example, that is 140 + 100 - 10 = 230.
  EXPECT_EQ(outcome->rect.left(), 200 - 3 * step + 100 - 10);
}

TEST_F(DesignerTrackersScrolling, AtTheStartOfTheViewTheBandStopsAtZero) {
  const QRect from(30, 30, 40, 20);
  CMoveTracker tracker;
  // The press is 30 right of and 10 below the band's corner, so the pointer at -50 asks for (-80,
  // -60). Both scroll bars are already at their minimum, and the band is held to the bounds at (0,
  // 0).
  ASSERT_TRUE(tracker.Run(content, QPoint(60, 40), from, QSize(1, 1), QRect(0, 0, 2000, 2000), false, Record()));
  Mouse(content, QEvent::MouseMove, AtViewport(QPoint(-50, -50)));
  Mouse(content, QEvent::MouseMove, AtViewport(QPoint(-60, -60)));
  EXPECT_EQ(H()->value(), 0);
  EXPECT_EQ(V()->value(), 0);
  Mouse(content, QEvent::MouseButtonRelease, AtViewport(QPoint(-60, -60)), Qt::LeftButton);
  ASSERT_TRUE(outcome && outcome->completed);
  EXPECT_EQ(outcome->rect.topLeft(), QPoint(0, 0));
}

TEST_F(DesignerTrackersScrolling, ThePointerPastTheRightOrBottomEdgeScrollsALineForEachMove) {
  const int hstep = H()->singleStep();
  const int vstep = V()->singleStep();
  const int width = area.viewport()->width();
  const int height = area.viewport()->height();
  CMoveTracker tracker;
  ASSERT_TRUE(tracker.Run(content, QPoint(20, 20), QRect(10, 10, 40, 20), QSize(1, 1), QRect(0, 0, 2000, 2000), false,
                          Record()));
  // Two moves to the same viewport point scroll twice: the scrolling follows the events, not the
  // distance travelled. The y of 20 lies inside the viewport, so the vertical bar stays put.
  Mouse(content, QEvent::MouseMove, AtViewport(QPoint(width + 5, 20)));
  Mouse(content, QEvent::MouseMove, AtViewport(QPoint(width + 5, 20)));
  EXPECT_EQ(H()->value(), 2 * hstep);
  EXPECT_EQ(V()->value(), 0);
  Mouse(content, QEvent::MouseMove, AtViewport(QPoint(20, height + 5)));
  EXPECT_EQ(V()->value(), vstep);
  tracker.Cancel();
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->completed);
}

// --- The rubber line -------------------------------------------------------------------

struct LineOutcome {
  int ended = LINEEND_NONE;
  QPoint start;
  QPoint end;
};

// Adds a recorder for line tracks, whose Done takes the kind of end and two points in place of a
// flag and a rectangle. Its Record hides the one in Plain.
class DesignerLineTracker : public Plain {
 protected:
  CLineTracker::Done Record() {
    return [this](int ended, QPoint start, QPoint end) { line = LineOutcome{ended, start, end}; };
  }
  std::optional<LineOutcome> line;
};

TEST_F(DesignerLineTracker, ALineEndsWhereTheButtonGoesUpHeldToTheWindow) {
  CLineTracker tracker;
  ASSERT_TRUE(tracker.TrackLine(&content, QPoint(100, 100), LINEEND_BUTTON_UP, {}, Record()));
  CMoveTracker other;
  EXPECT_FALSE(other.Run(&content, QPoint(1, 1), QRect(0, 0, 5, 5), QSize(1, 1), QRect(0, 0, 100, 100), false, {}))
      << "the line holds the pointer";
  Mouse(&content, QEvent::MouseMove, QPoint(400, 300));
  // Drawn over the window: a black pixel on the line's middle.
  const QImage shown = content.grab().toImage();
  // The line runs from (100, 100) to (400, 300), so (250, 200) is its midpoint.
  EXPECT_EQ(shown.pixelColor(250, 200), QColor(Qt::black));
  // A press does not end a line that ends on the release.
  Mouse(&content, QEvent::MouseButtonPress, QPoint(500, 350), Qt::LeftButton);
  EXPECT_FALSE(line);
  Mouse(&content, QEvent::MouseButtonRelease, QPoint(1500, 900), Qt::LeftButton);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->ended, LINEEND_BUTTON_UP);
  EXPECT_EQ(line->start, QPoint(100, 100));
  // The release at (1500, 900) lies outside the 1200 by 800 content, so the end is held to its
  // last pixel, (1199, 799).
  EXPECT_EQ(line->end, QPoint(1199, 799));
  EXPECT_NE(content.grab().toImage().pixelColor(250, 200), QColor(Qt::black)) << "the rubber line is gone";
}

TEST_F(DesignerLineTracker, APolylineGoesOnPointByPointUntilADoubleClick) {
  CLineTracker tracker;
  // The last fixed point is also where the rubber segment starts, so the drawn polyline joins up
  // with it.
  const std::vector<QPoint> fixed = {QPoint(10, 10), QPoint(100, 10), QPoint(100, 100)};
  ASSERT_TRUE(tracker.TrackLine(&content, QPoint(100, 100), LINEEND_BUTTON_DOWN, fixed, Record()));
  EXPECT_EQ(tracker.FixedPoints(), fixed);
  Mouse(&content, QEvent::MouseMove, QPoint(200, 100));
  const QImage shown = content.grab().toImage();
  // (50, 10) lies on the first fixed segment, (100, 50) on the second, and (150, 100) midway along
  // the rubber segment to the pointer at (200, 100).
  EXPECT_EQ(shown.pixelColor(50, 10), QColor(Qt::black)) << "the fixed segments";
  EXPECT_EQ(shown.pixelColor(100, 50), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(150, 100), QColor(Qt::black)) << "the rubber segment";
  // The button that set the previous point still has to come up, so a release must leave the track
  // running.
  Mouse(&content, QEvent::MouseButtonRelease, QPoint(210, 100), Qt::LeftButton);
  EXPECT_FALSE(line) << "a release does not end a polyline's point";
  Mouse(&content, QEvent::MouseButtonPress, QPoint(220, 120), Qt::LeftButton);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->ended, LINEEND_BUTTON_DOWN);
  // The end is taken from the press itself, not from the last move at (200, 100).
  EXPECT_EQ(line->end, QPoint(220, 120));

  // The next point's track ends on the double click.
  line.reset();
  // Each point is a track of its own: the same tracker is started again from the last end, with
  // the points to draw passed in anew.
  ASSERT_TRUE(tracker.TrackLine(&content, QPoint(220, 120), LINEEND_BUTTON_DOWN, {QPoint(100, 100), QPoint(220, 120)},
                                Record()));
  Mouse(&content, QEvent::MouseButtonDblClick, QPoint(300, 50), Qt::LeftButton);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->ended, LINEEND_DOUBLE_CLICK);
  EXPECT_EQ(line->end, QPoint(300, 50));
}

// Checks which end code each interruption reports. A cancelled track of this kind reports
// LINEEND_BUTTON_DOWN, the same code as an ordinary press, so the callback cannot tell the two
// apart by the code.
TEST_F(DesignerLineTracker, EscapeTheRightButtonAndALostPointerEndIt) {
  struct Case {
    const char* name;
    std::function<void(CLineTracker&)> end;
    int expected;
  } cases[] = {
      {"Escape", [&](CLineTracker&) { Key(&content, Qt::Key_Escape); }, LINEEND_ESCAPE},
      {"right button", [&](CLineTracker&) { Mouse(&content, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton); },
       LINEEND_RIGHT_BUTTON},
      {"pointer lost", [](CLineTracker& t) { t.Cancel(); }, LINEEND_BUTTON_DOWN},
  };
  for (const Case& c : cases) {
    line.reset();
    CLineTracker tracker;
    ASSERT_TRUE(tracker.TrackLine(&content, QPoint(50, 50), LINEEND_BUTTON_DOWN, {}, Record())) << c.name;
    Mouse(&content, QEvent::MouseMove, QPoint(80, 90));
    Key(&content, Qt::Key_A);  // other keys are ignored
    EXPECT_TRUE(tracker.IsTracking()) << c.name;
    // The tracker is passed in because each round makes a new one, and only the lost-pointer case
    // needs it.
    c.end(tracker);
    ASSERT_TRUE(line) << c.name;
    EXPECT_EQ(line->ended, c.expected) << c.name;
    EXPECT_FALSE(tracker.IsTracking()) << c.name;
  }
}

}  // namespace
}  // namespace trackertest
