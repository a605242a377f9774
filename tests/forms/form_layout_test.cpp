// Form layout with fixed metrics: boxes placed by their three anchor modes,
// positions stored back from the geometry, overlaps pushed apart, anchoring
// refused where it would close a circle, and tall forms scrolled through a
// scaling shift. Units are points on a 72-dpi device, so a unit is a pixel;
// the fonts are 16 pixels high with 2 of leading (lines of 18).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <map>

#include "forms/boxes/display_box.h"
#include "forms/form_units.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/scroll_view.h"

namespace {

constexpr int kLine = 18;

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() : helper(KIND_DISPLAY) {
    helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(72, 72));
    helper.m_horizontalUnits = UNIT_POINT;
    helper.m_verticalUnits = UNIT_POINT;
    LOGFONT font;
    font.lfHeight = -16;
    font.lfFaceName = "Fixed";
    helper.Context().fonts.Append(font);
    helper.Context().fonts.Append(font);
    helper.MeasureForm();
  }

  // A box with its stored geometry and `lines` lines of text.
  CBox* Add(const std::string& name, uint8_t mode, int16_t left, int16_t top, int lines = 1, int16_t width = 100) {
    std::unique_ptr<CBox> made = helper.CreateBox(BOXK_FIELD);
    CBox* box = helper.Context().recordBoxes.Append(std::move(made));
    box->m_name = name;
    box->m_area = BOXA_RECORD;
    box->m_anchorMode = mode;
    box->m_left = left;
    box->m_top = top;
    box->m_width = width;
    box->m_items.emplace_back().type = ITEM_TEXT;
    std::string text = "x";
    for (int i = 1; i < lines; ++i) text += "\nx";
    box->AppendValueText(text);
    boxes[name] = box;
    return box;
  }

  // Pixel geometry and heights as a form that starts does it, then the
  // layout.
  void Lay() {
    for (const auto& box : helper.Context().recordBoxes.Boxes()) {
      helper.ConvertGeometryToPixels(*box, false);
      box->CreateWindows();
      box->LoadControlText();
      box->FitHeightToText();
    }
    helper.Relayout(0);
  }

  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (const auto& box : helper.Context().recordBoxes.Boxes()) names.push_back(box->m_name);
    return names;
  }

  CPersistentViewHelper helper;
  std::map<std::string, CBox*> boxes;
};

RECT Rect(int32_t left, int32_t top, int32_t width, int32_t height) { return RECT{left, top, left + width, top + height}; }

TEST_F(LayoutTest, BoxesArePlacedByTheirAnchorsInListOrder) {
  CBox* a = Add("A", ANCHOR_FORM, 10, 5);
  CBox* b = Add("B", ANCHOR_FLOAT, 20, 4, 2);
  b->SetAnchorList({a});
  CBox* c = Add("C", ANCHOR_BOXES, 6, -3);
  c->SetAnchorList({b});
  CBox* d = Add("D", ANCHOR_FLOAT, 0, 2);
  d->SetAnchorList({c, b});  // the lowest of the two counts
  CBox* e = Add("E", ANCHOR_BOXES, 0, -10);
  e->SetAnchorList({a});     // would rise above the form: top 1
  CBox* f = Add("F", ANCHOR_FLOAT, 0, 7);
  f->SetAnchorList({d});
  f->m_state |= BOXS_HIDDEN;  // takes no room: what floats below it sits right under D
  CBox* g = Add("G", ANCHOR_FLOAT, 30, 3, 1, 400);
  g->SetAnchorList({f});
  CBox* h = Add("H", ANCHOR_FLOAT, 5, 9);  // no anchor: from the area's top
  Lay();

  const struct {
    const char* name;
    RECT rect;
  } expected[] = {
      {"A", Rect(10, 5, 100, kLine)},
      {"B", Rect(20, 5 + kLine + 4, 100, 2 * kLine)},
      {"C", Rect(120 + 6, 27 - 3, 100, kLine)},
      {"D", Rect(0, 27 + 2 * kLine + 2, 100, kLine)},
      {"E", Rect(110, 1, 100, kLine)},
      {"F", Rect(0, 65 + kLine, 100, 0)},  // hidden: never fitted to its lines
      {"G", Rect(30, 65 + kLine + 3, 400, kLine)},
      {"H", Rect(5, 9, 100, kLine)},
  };
  for (const auto& row : expected) EXPECT_EQ(boxes[row.name]->m_boxRect, row.rect) << row.name;
  // The extent: the lowest shown box and the rightmost box, hidden or not.
  EXPECT_EQ(helper.Extent().bottom, 86 + kLine);
  EXPECT_EQ(helper.Extent().right, 430);
  (void)h;
}

TEST_F(LayoutTest, PositionsAreStoredBackByAnchorMode) {
  CBox* a = Add("A", ANCHOR_FORM, 10, 5);
  CBox* b = Add("B", ANCHOR_FLOAT, 0, 0);
  b->SetAnchorList({a});
  CBox* c = Add("C", ANCHOR_BOXES, 0, 0);
  c->SetAnchorList({a});
  CBox* f = Add("F", ANCHOR_FORM, 0, 0);
  Lay();
  const struct {
    CBox* box;
    RECT moved;
    int16_t left, top;  // stored afterwards
  } cases[] = {
      {b, Rect(0, 40, 100, kLine), 0, 40 - 23},      // gap below A
      {b, Rect(0, 12, 100, kLine), 0, 0},            // above A's bottom: never negative
      {c, Rect(130, 2, 100, kLine), 20, -3},         // right of A; its top relative to A's, may be negative
      {c, Rect(90, 8, 100, kLine), 0, 3},            // overlapping A: no gap
      {f, Rect(4, 33, 100, kLine), 0, 33},           // fixed to the form: its left stays
  };
  for (const auto& row : cases) {
    row.box->m_left = 0;
    row.box->m_boxRect = row.moved;
    EXPECT_EQ(helper.StoreBoxPosition(*row.box), 1);
    EXPECT_EQ(row.box->m_left, row.left) << row.box->m_name << " " << row.moved.left;
    EXPECT_EQ(row.box->m_top, row.top) << row.box->m_name << " " << row.moved.top;
  }
  // A tabular row box anchored to a box stores nothing but zeros.
  c->m_state |= BOXS_TABULAR_ROW;
  c->m_boxRect = Rect(300, 300, 10, 10);
  helper.StoreBoxPosition(*c);
  EXPECT_EQ(c->m_left, 0);
  EXPECT_EQ(c->m_top, 0);
  // A deleted box is left alone.
  b->m_state |= BOXS_DELETED;
  b->m_top = 77;
  EXPECT_EQ(helper.StoreBoxPosition(*b), 0);
  EXPECT_EQ(b->m_top, 77);
}

TEST_F(LayoutTest, AnchoringToABoxRefusesCirclesAndMovesTheBoxAfterItsAnchor) {
  CBox* a = Add("A", ANCHOR_FLOAT, 0, 0);
  CBox* c = Add("C", ANCHOR_BOXES, 5, 0);
  c->SetAnchorList({a});
  CBox* b = Add("B", ANCHOR_FORM, 200, 0);
  CBox* d = Add("D", ANCHOR_FORM, 0, 100);
  Lay();
  EXPECT_EQ(helper.AnchorBoxToBox(a, a), -1);
  EXPECT_EQ(helper.AnchorBoxToBox(nullptr, a), -1);
  EXPECT_EQ(helper.AnchorBoxToBox(a, c), -1);  // C already hangs on A
  EXPECT_EQ(Order(), (std::vector<std::string>{"A", "C", "B", "D"}));

  // A goes right of D: it moves after D with C, which hangs on it.
  a->m_boxRect = Rect(150, 90, 100, kLine);
  EXPECT_EQ(helper.AnchorBoxToBox(a, d), 0);
  EXPECT_EQ(Order(), (std::vector<std::string>{"B", "D", "A", "C"}));
  EXPECT_EQ(a->m_anchorMode, ANCHOR_BOXES);
  EXPECT_EQ(a->Anchors(), std::vector<CBox*>{d});
  EXPECT_EQ(a->m_left, 50);   // gap to D's right edge
  EXPECT_EQ(a->m_top, -10);   // above D's top
  EXPECT_GT(a->m_tabOrder, 0);  // numbered again
  (void)b;
}

TEST_F(LayoutTest, LayingOutAFloatingBoxPushesTheBoxItOverlapsAndWhatHangsOnIt) {
  CBox* p = Add("P", ANCHOR_FLOAT, 0, 10, 2);  // rows 10 to 46
  CBox* q = Add("Q", ANCHOR_FLOAT, 50, 30);    // overlaps P, lower top; its stored gap is 5
  CBox* r = Add("R", ANCHOR_BOXES, 10, 2);     // hangs on Q
  r->SetAnchorList({q});
  Lay();
  ASSERT_EQ(q->m_boxRect.top, 30);
  q->m_top = 5;  // the gap it keeps below what it floats under
  r->m_boxRect = Rect(160, 32, 100, kLine);

  EXPECT_EQ(helper.LayoutBox(*p), 1);
  EXPECT_EQ(q->m_boxRect.top, 46 + 5);
  EXPECT_EQ(r->m_boxRect.top, 51 + 2);
  EXPECT_EQ(r->m_boxRect.left, 160);
  EXPECT_TRUE(q->m_state & BOXS_PLACED);

  // A full pass finds Q's anchor again from the geometry and stores it.
  EXPECT_EQ(helper.LayoutAllFloatingBoxes(), 0);
  EXPECT_EQ(q->Anchors(), std::vector<CBox*>{p});
  EXPECT_EQ(q->m_top, 5);
  EXPECT_FALSE(q->m_state & BOXS_PLACED);
  // Nothing overlaps now.
  EXPECT_EQ(helper.LayoutBox(*p), 0);
}

TEST_F(LayoutTest, AFloatingBoxAboveABoxLaterInTheListMovesAfterIt) {
  CBox* low = Add("low", ANCHOR_FLOAT, 0, 100);
  CBox* high = Add("high", ANCHOR_FORM, 0, 10);
  Lay();
  helper.LayoutBox(*low);
  EXPECT_EQ(Order(), (std::vector<std::string>{"high", "low"}));
  EXPECT_EQ(low->Anchors(), std::vector<CBox*>{high});
}

TEST_F(LayoutTest, RelayoutRebuildsTheAnchorsOnceAfterBoxesWereDeletedOnReading) {
  CBox* a = Add("A", ANCHOR_FORM, 0, 0);
  CBox* b = Add("B", ANCHOR_FLOAT, 0, 60);  // lost its anchor with a deleted box
  Lay();
  helper.m_helperFlags |= HELPER_BOXES_DELETED;
  helper.Relayout(0);
  EXPECT_FALSE(helper.m_helperFlags & HELPER_BOXES_DELETED);
  EXPECT_EQ(b->Anchors(), std::vector<CBox*>{a});
  EXPECT_EQ(b->m_top, 60 - kLine);
  EXPECT_EQ(b->m_boxRect.top, 60);

  // Output windows keep the flag and rebuild nothing.
  CPersistentViewHelper print(KIND_PRINTING);
  print.m_helperFlags |= HELPER_BOXES_DELETED;
  print.Relayout(0);
  EXPECT_TRUE(print.m_helperFlags & HELPER_BOXES_DELETED);
}

// --- Scrolling ---------------------------------------------------------------------

class ScrollHelper : public CPersistentViewHelper {
 public:
  ScrollHelper() : CPersistentViewHelper(KIND_DISPLAY) {}
  void OnScrollShiftChanged(int shift) override { shifts.push_back(shift); }
  std::vector<int> shifts;
};

class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = new CScrollView;
    ASSERT_TRUE(view->Create(nullptr));
    view->GetWidget()->resize(400, 300);
    helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(72, 72));
    LOGFONT font;
    font.lfHeight = -13;  // lines of 13 + 1
    helper.Context().fonts.Append(font);
    helper.MeasureForm();
    helper.AttachView(view, nullptr);
  }
  void TearDown() override { view->DestroyWindow(); }

  QScrollBar* Vertical() const { return static_cast<QAbstractScrollArea*>(view->GetWidget())->verticalScrollBar(); }
  int Client() const { return static_cast<QAbstractScrollArea*>(view->GetWidget())->viewport()->height(); }

  CScrollView* view = nullptr;
  ScrollHelper helper;
};

TEST_F(ScrollTest, TallFormsScrollThroughAPowerOfTwoShift) {
  ASSERT_EQ(helper.LineHeight(), 14);
  const struct {
    int height, shift;
  } cases[] = {{32767, 0}, {32768, 1}, {70000, 2}, {70003, 2}, {1000, 0}};
  for (const auto& c : cases) {
    helper.UpdateScrollSizes(500, c.height);
    EXPECT_EQ(helper.ScrollShift(), c.shift) << c.height;
    // Rounded up, so that the last pixels stay reachable.
    EXPECT_EQ(helper.ScaledHeight(), (c.height + (1 << c.shift) - 1) >> c.shift) << c.height;
  }
  EXPECT_EQ(helper.shifts, (std::vector<int>{1, 2}));  // told of each new shift but 0

  helper.UpdateScrollSizes(500, 70000);
  ASSERT_EQ(helper.ScrollShift(), 2);
  // The last screenful stays reachable, and a line step is at least 4.
  EXPECT_EQ(view->GetTotalSize().height(), 17500 + Client() - (Client() >> 2));
  EXPECT_EQ(Vertical()->singleStep(), 4);
  EXPECT_EQ(Vertical()->pageStep(), frmMulDiv(Client(), 8, 10) >> 2);
  view->ScrollToPosition(QPoint(0, 100));
  EXPECT_EQ(helper.GetScrollPosition(), QPoint(0, 400));
  helper.ScrollToPosition(QPoint(0, 800));
  EXPECT_EQ(view->GetScrollPosition(), QPoint(0, 200));
}

TEST_F(ScrollTest, TheSameSizesAreGivenToTheViewOnce) {
  EXPECT_EQ(helper.GetScrollPosition(), QPoint(0, 0));  // before any sizes
  helper.UpdateScrollSizes(500, 1000);
  EXPECT_EQ(view->GetTotalSize(), QSize(500, 1000));
  EXPECT_EQ(Vertical()->singleStep(), 14);
  view->SetScrollSizes(MM_TEXT, QSize(7, 7));  // someone else's sizes
  helper.UpdateScrollSizes(500, 1000);
  EXPECT_EQ(view->GetTotalSize(), QSize(7, 7));
  helper.UpdateScrollSizes(500, 1200);
  EXPECT_EQ(view->GetTotalSize(), QSize(500, 1200));
}

}  // namespace
