// CScrollView: the content widget in a scroll area whose steps the view
// sets (Qt's own scroll area would reset the page step to the window size).
#include "platform/framework/scroll_view.h"

#include <QAbstractScrollArea>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// Scrolls a content widget inside a viewport by moving it against the scroll bars' values.
// CScrollView works out the sizes and steps and hands them to the surface, which sets up the bars.
// New sizes and window resizes both go through updateRanges, and a bar's movement comes in through
// scrollContentsBy; both paths end in placeContent. The position is kept only in the bars, so
// there is no second copy to keep in step.
class ScrollSurface : public QAbstractScrollArea {
 public:
  explicit ScrollSurface(QWidget* parent) : QAbstractScrollArea(parent), content_(new QWidget(viewport())) {
    setFocusPolicy(Qt::StrongFocus);
  }

  QWidget* content() const { return content_; }

  void setSizes(QSize total, QSize page, QSize line) {
    total_ = total;
    // Steps are at least 1 pixel, since a step of 0 would not move the content: a total of 50
    // gives a default page of 5 and a line of 5 / 10 = 0, raised to 1 here.
    horizontalScrollBar()->setPageStep(std::max(1, page.width()));
    verticalScrollBar()->setPageStep(std::max(1, page.height()));
    horizontalScrollBar()->setSingleStep(std::max(1, line.width()));
    verticalScrollBar()->setSingleStep(std::max(1, line.height()));
    updateRanges();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
  }
  void scrollContentsBy(int, int) override { placeContent(); }

 private:
  void updateRanges() {
    const QSize room = viewport()->size();
    // Content 1000 wide in a viewport 300 wide scrolls from 0 to 700; content that fits gets the
    // range 0 to 0. Qt pulls the current value into the new range.
    horizontalScrollBar()->setRange(0, std::max(0, total_.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, total_.height() - room.height()));
    content_->resize(total_.expandedTo(room));
    // Needed because scrollContentsBy runs only when a bar's value changes, which a new range need
    // not cause.
    placeContent();
  }
  void placeContent() { content_->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value()); }

  QWidget* content_;
  QSize total_{0, 0};
};

ScrollSurface* Surface(QWidget* widget) { return dynamic_cast<ScrollSurface*>(widget); }

}  // namespace

QWidget* CScrollView::CreateWidget(QWidget* parent) {
  auto* surface = new ScrollSurface(parent);
  PlaceInFrame(surface, parent);
  return surface;
}

void CScrollView::SetScrollSizes(int mapMode, QSize total, QSize page, QSize line) {
  m_nMapMode = mapMode;
  m_totalDev = total.expandedTo(QSize(0, 0));
  // Width and height get their defaults separately, and the page has to be settled before the
  // line: a total of 1000 by 400 with no steps given makes a page of 100 by 40 and a line of 10 by
  // 4.
  m_pageDev = QSize(page.width() > 0 ? page.width() : m_totalDev.width() / 10,
                    page.height() > 0 ? page.height() : m_totalDev.height() / 10);
  m_lineDev = QSize(line.width() > 0 ? line.width() : m_pageDev.width() / 10,
                    line.height() > 0 ? line.height() : m_pageDev.height() / 10);
  if (ScrollSurface* surface = Surface(GetWidget())) surface->setSizes(m_totalDev, m_pageDev, m_lineDev);
}

void CScrollView::GetDeviceScrollSizes(int& mapMode, QSize& total, QSize& page, QSize& line) const {
  mapMode = m_nMapMode;
  total = m_totalDev;
  page = m_pageDev;
  line = m_lineDev;
}

QPoint CScrollView::GetScrollPosition() const {
  ScrollSurface* surface = Surface(GetWidget());
  if (!surface) return {};
  return {surface->horizontalScrollBar()->value(), surface->verticalScrollBar()->value()};
}

void CScrollView::ScrollToPosition(QPoint position) {
  ScrollSurface* surface = Surface(GetWidget());
  if (!surface) return;
  // The scroll bars keep the values within their ranges.
  surface->horizontalScrollBar()->setValue(position.x());
  surface->verticalScrollBar()->setValue(position.y());
}

QWidget* CScrollView::GetContentWidget() const {
  ScrollSurface* surface = Surface(GetWidget());
  return surface ? surface->content() : nullptr;
}
