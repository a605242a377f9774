// The trackers outlive the windows they drew on: a designer or annotation
// editor closed deletes its content widget (and with it the rubber band Qt
// made its child) before the view's helper and its trackers go. The band
// is deleted once, by whoever goes first, and a tracker goes on over a new
// window. Small on purpose: it builds alone under AddressSanitizer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollArea>
#include <functional>
#include <memory>

#include "forms/surface/trackers.h"

namespace {

void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A window with a scrolled content widget, as the designer's and the
// annotation editor's views are.
struct Window {
  Window() {
    area.resize(300, 200);
    content = new QWidget;
    content->resize(800, 600);
    area.setWidget(content);
    area.show();
  }
  QScrollArea area;
  QWidget* content = nullptr;
};

// Each tracker, run on a window from (20, 20) to (60, 50).
struct Kind {
  const char* name;
  std::function<std::unique_ptr<CSurfaceTracker>()> make;
  std::function<bool(CSurfaceTracker&, QWidget*, CSurfaceTracker::Done)> run;
};

const Kind kKinds[] = {
    {"lasso", [] { return std::make_unique<CLassoTracker>(); },
     [](CSurfaceTracker& t, QWidget* content, CSurfaceTracker::Done done) {
       return static_cast<CLassoTracker&>(t).Run(content, QPoint(20, 20), content->rect(), std::move(done));
     }},
    {"move", [] { return std::make_unique<CMoveTracker>(); },
     [](CSurfaceTracker& t, QWidget* content, CSurfaceTracker::Done done) {
       return static_cast<CMoveTracker&>(t).Run(content, QPoint(20, 20), QRect(10, 10, 30, 20), QSize(1, 1),
                                                content->rect(), false, std::move(done));
     }},
    {"resize", [] { return std::make_unique<CResizeWidthTracker>(); },
     [](CSurfaceTracker& t, QWidget* content, CSurfaceTracker::Done done) {
       return static_cast<CResizeWidthTracker&>(t).Run(content, QPoint(40, 20), QRect(10, 10, 30, 20), 1, 30, 12, 12,
                                                       std::move(done));
     }},
};

int Drag(const Kind& kind, CSurfaceTracker& tracker, QWidget* content) {
  int ended = 0;
  EXPECT_TRUE(kind.run(tracker, content, [&](bool completed, QRect) { ended += completed ? 1 : 100; }));
  Mouse(content, QEvent::MouseMove, QPoint(40, 35));
  Mouse(content, QEvent::MouseButtonRelease, QPoint(60, 50));
  return ended;
}

TEST(TrackerLifecycle, ATrackerOutlivesTheWindowItDrewOnAndGoesOnOverAnother) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<CSurfaceTracker> tracker = kind.make();
    {
      auto first = std::make_unique<Window>();
      EXPECT_EQ(Drag(kind, *tracker, first->content), 1);
      EXPECT_EQ(first->content->findChildren<QRubberBand*>().size(), 1);
    }  // the window closes: its band goes with it
    // A new window: the tracker makes its band there.
    auto second = std::make_unique<Window>();
    EXPECT_EQ(Drag(kind, *tracker, second->content), 1);
    EXPECT_EQ(second->content->findChildren<QRubberBand*>().size(), 1);
    second.reset();
    tracker.reset();  // after its window: nothing left to delete
  }
}

TEST(TrackerLifecycle, AWindowClosedDuringADragCancelsItAndTheTrackerGoesAfter) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<CSurfaceTracker> tracker = kind.make();
    auto window = std::make_unique<Window>();
    int ended = 0;
    ASSERT_TRUE(kind.run(*tracker, window->content, [&](bool completed, QRect) { ended += completed ? 1 : 100; }));
    window.reset();
    // The next pointer event, wherever it goes, ends the drag as cancelled.
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    elsewhere.show();
    Mouse(&elsewhere, QEvent::MouseMove, QPoint(5, 5));
    EXPECT_EQ(ended, 100);
    EXPECT_FALSE(tracker->IsTracking());
    tracker.reset();
  }
}

TEST(TrackerLifecycle, ATrackerGoneBeforeItsWindowTakesItsBandWithIt) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Window window;
    std::unique_ptr<CSurfaceTracker> tracker = kind.make();
    EXPECT_EQ(Drag(kind, *tracker, window.content), 1);
    tracker.reset();
    EXPECT_TRUE(window.content->findChildren<QRubberBand*>().isEmpty());
  }
}

}  // namespace
