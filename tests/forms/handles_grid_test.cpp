// The sizing handles of the one selected box, pressed and dragged on the
// offscreen view, and the Grid Settings dialog's checks through the test
// responders.
#include <gtest/gtest.h>

#include <QTest>

#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/surface/grid_dlg.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "platform/framework/scroll_view.h"
#include "platform/framework/string_lookup.h"
#include "tests/forms/surface_fixture.h"

namespace surfacetest {
namespace {

using SelectionHandles = SurfaceTest;
// The dialog's unit names come from the string table, as the program has it.
class GridSettings : public SurfaceTest {
 protected:
  // The lookup keeps `this` and loads through the fixture's `app`, so it must not outlive the
  // fixture: the destructor puts an empty one in its place.
  GridSettings() {
    framework::SetStringLookup([this](UINT id) {
      std::string text;
      wuLoadString(app, text, static_cast<uint16_t>(id));
      return QString::fromStdString(text);
    });
  }
  ~GridSettings() override { framework::SetStringLookup({}); }
};

// Sizes are in hundredths of an inch: the height of 100 opens as 96 pixels in the corner test
// below.
BOXDEF Picture(int16_t left, int16_t top) {
  BOXDEF box;
  box.m_kind = BOXK_PICTURE;
  box.m_type = BOXT_PICTURE;
  box.m_kindPart = KINDPART_NONE;
  box.m_area = BOXA_RECORD;
  box.m_left = left;
  box.m_top = top;
  box.m_width = 200;
  box.m_fixedHeight = 1;
  box.m_height = 100;
  box.m_items.emplace_back().field = 4;  // the picture a field names: the box keeps its own size
  return box;
}

// A press on the handle, a move to `to` (handle coordinates) and the release.
void DragHandle(CDesHandle& handle, QPoint to) {
  QWidget* window = handle.Window();
  // A handle's window starts 4 pixels before the edge it marks, so (4, 4) is the point on the edge
  // and the drag is `to` less that: (4, 24) moves 20 pixels down, (4, 4) not at all.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  QTest::mouseMove(window, to);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

// isVisible() also needs the parents to be shown, so a true answer here depends on the view being
// shown, not just the handle.
bool Visible(TestSurface& s, uint8_t position) { return s.Handle(position).Window()->isVisible(); }

TEST_F(SelectionHandles, TheHandlesShownFollowTheLayoutAndTheBox) {
  const struct {
    const char* what;
    uint8_t layout;
    bool inMargin;
    BOXDEF box;
    bool richText;
    bool left, right, corner;
  } cases[] = {
      {"a field box", LAYOUT_FORM, false, At(1, 10, 10), false, true, true, false},
      {"a picture box", LAYOUT_FORM, false, Picture(10, 10), false, true, true, true},
      {"a rich-text box", LAYOUT_FORM, false, Picture(10, 10), true, true, true, false},
      {"a tabular column", LAYOUT_TABULAR, false, At(1, 5, 0, 100, ANCHOR_FORM), false, false, true, false},
      {"a tabular form's margin", LAYOUT_TABULAR, true, Picture(10, 10), false, true, true, true},
  };
  for (const auto& c : cases) {
    FORMDEF def = formtest::EmptyForm();
    def.form.layoutKind = c.layout;
    def.recordBoxes = {c.box};
    auto s = OpenSurface(def);
    CBox* box = Box(*s, 0);
    // The type and the margin option are set on the open surface but before the click, since the
    // click selects the box and the handles are read straight after it. The rich-text case thus
    // starts from a box opened as a picture, and differs from it only in the corner.
    if (c.richText) box->m_type = BOXT_RICH_TEXT;
    if (c.inMargin) s->m_surfaceOptions |= SURF_WORK_IN_MARGIN;
    Click(box);
    EXPECT_EQ(Visible(*s, HANDLE_LEFT), c.left) << c.what;
    EXPECT_EQ(Visible(*s, HANDLE_RIGHT), c.right) << c.what;
    EXPECT_EQ(Visible(*s, HANDLE_CORNER), c.corner) << c.what;
    const QWidget* right = s->Handle(HANDLE_RIGHT).Window();
    // The handle is centred on the middle of the right edge: on a box 96 pixels high it starts 96
    // / 2 - 4 = 44 pixels below the top.
    EXPECT_EQ(right->x(), box->m_boxRect.right - 4) << c.what;
    EXPECT_EQ(right->y(), box->m_boxRect.top + box->m_boxRect.Height() / 2 - 4) << c.what;
  }
}

// The drag goes 600 - 4 = 596 pixels to the right, past the point where the box would have no
// width left, so the narrowest width must hold it.
TEST_F(SelectionHandles, TheLeftHandleStopsAtTheNarrowestWidthAndKeepsTheRightEdge) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 100, 10)};
  auto s = OpenSurface(def);
  CBox* box = Box(*s, 0);
  Click(box);
  const int32_t right = box->m_boxRect.right;
  DragHandle(s->Handle(HANDLE_LEFT), QPoint(600, 4));
  EXPECT_EQ(box->m_contentsRect.Width(), s->BaseUnit());
  EXPECT_EQ(box->m_boxRect.right, right);
  // 38 pixels at 96 to the inch are 39.6 hundredths, rounded to 40.
  EXPECT_EQ(box->m_width, 40) << "38 pixels in hundredths of an inch";
  EXPECT_EQ(s->Handle(HANDLE_LEFT).Window()->x(), box->m_boxRect.left - 4) << "the handles follow";
  EXPECT_TRUE(s->CanUndo());
}

TEST_F(SelectionHandles, TheCornerFollowsTheDraggedBottomAndNeverGoesBelowTheBaseUnit) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {Picture(10, 10)};
  auto s = OpenSurface(def);
  CBox* box = Box(*s, 0);
  Click(box);
  ASSERT_EQ(box->m_boxRect.Height(), 96);
  // To just below the box's top: the box shrinks to the base unit.
  DragHandle(s->Handle(HANDLE_CORNER), QPoint(4, 4 - box->m_boxRect.Height() + 5));
  // The target was y = 4 - 96 + 5 = -87, which is 91 pixels above the grip and would leave a
  // height of 5; the base unit of 38 holds instead.
  EXPECT_EQ(box->m_pixelHeight, s->BaseUnit());
  EXPECT_EQ(box->m_height, 40) << "38 pixels in hundredths of an inch";
  EXPECT_LE(box->m_boxRect.Height(), s->BaseUnit()) << "the picture fits into the smaller box";
  // And 20 pixels below its bottom: it grows by those.
  const int32_t height = box->m_boxRect.Height();
  DragHandle(s->Handle(HANDLE_CORNER), QPoint(4, 24));
  // The drag counts from the bottom edge as drawn, so the starting height is m_boxRect's, read
  // after the first drag; m_pixelHeight may be larger than that.
  EXPECT_EQ(box->m_pixelHeight, height + 20);
}

TEST_F(SelectionHandles, AClickWithoutADragChangesNothing) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 100, 10)};
  auto s = OpenSurface(def);
  CBox* box = Box(*s, 0);
  Click(box);
  const RECT before = box->m_boxRect;
  // Counted after the click, so that only what the drag adds would show.
  const size_t snapshots = s->UndoCount();
  DragHandle(s->Handle(HANDLE_RIGHT), QPoint(4, 4));
  EXPECT_EQ(box->m_boxRect, before);
  EXPECT_EQ(s->UndoCount(), snapshots);
  EXPECT_FALSE(s->IsFormChanged());
}

TEST_F(SelectionHandles, TheHandlesOfAScrolledBoxLieWhereTheBoxIsInTheView) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 100, 300)};
  auto s = OpenSurface(def);
  CBox* box = Box(*s, 0);
  Click(box);
  s->ScrollToPosition(QPoint(0, 400));
  // If the view had stopped short of 400, the checks below would prove nothing about a box above
  // its top, so the test ends here.
  ASSERT_EQ(view->GetScrollPosition().y(), 400);
  const QWidget* handle = s->Handle(HANDLE_RIGHT).Window();
  // Both corners are mapped into the same view widget, so the scroll offset drops out of their
  // difference and only the handle's place on the box remains.
  const QPoint inView = handle->mapTo(view->GetWidget(), QPoint(0, 0));
  const QPoint boxInView = box->GetWidget()->mapTo(view->GetWidget(), QPoint(0, 0));
  EXPECT_LT(inView.y(), 0);
  EXPECT_EQ(inView.y() - boxInView.y(), box->m_boxRect.Height() / 2 - 4) << "it stays on the box's edge";
}

// --- Grid Settings ------------------------------------------------------------------------

TEST_F(GridSettings, TheGridIsCheckedBeforeTheSurfaceTakesIt) {
  FORMDEF def = formtest::EmptyForm();
  def.form.horizontalGrid = 10;
  def.form.verticalGrid = 5;
  def.recordBoxes = {At(1, 10, 10)};
  auto s = OpenSurface(def);
  const struct {
    const char* horizontal;
    const char* vertical;
    const char* message;
  } refused[] = {
      {"0", "0.05", "The grid size must be greater than zero."},
      {"-1", "0.05", "This number cannot be less than zero."},
      {"ten", "0.05", "Cannot recognize this input as a number."},
      {"1.01", "0.05", "The horizontal grid cannot exceed 1.00 inches."},
      {"0.10", "2", "The vertical grid cannot exceed 1.00 inches."},
  };
  for (const auto& r : refused) {
    platform::DialogResponder dialogs;
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    dialogs.then<CDesGridDlg>([&r](CDesGridDlg& dlg) {
      // 10 hundredths show as 0.10, and every round finds that again, so a refused entry leaves no
      // trace in the next dialog.
      EXPECT_EQ(dlg.GetDlgItemText(3598).toStdString(), "0.10");
      EXPECT_EQ(dlg.GetDlgItemText(3182).toStdString(), "inches");
      platform::Type(dlg, 3598, r.horizontal);
      platform::Type(dlg, 3599, r.vertical);
      platform::Press(dlg, IDOK);  // refused: the dialog stays
      // Cancel has to follow, as the refused OK leaves DoModal still running.
      platform::Press(dlg, IDCANCEL);
    });
    CDesGridDlg dlg;
    dlg.SetSurface(s.get());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << r.message;
    ASSERT_EQ(boxes.boxes().size(), 1u) << r.message;
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(), r.message);
    EXPECT_EQ(boxes.boxes()[0].flags & MB_ICONMASK, MB_ICONERROR) << r.message;
  }
  EXPECT_EQ(s->m_horizontalGrid, 10);
  EXPECT_FALSE(s->IsFormChanged());

  platform::DialogResponder dialogs;
  dialogs.then<CDesGridDlg>([](CDesGridDlg& dlg) {
    platform::Type(dlg, 3598, "0.25");
    platform::Type(dlg, 3599, "1");
    platform::Press(dlg, IDOK);
  });
  CDesGridDlg dlg;
  dlg.SetSurface(s.get());
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(s->m_horizontalGrid, 25);
  // 1 inch is the limit itself and is taken, while 1.01 was refused above; the entries become 25
  // and 100 hundredths.
  EXPECT_EQ(s->m_verticalGrid, 100);
  EXPECT_TRUE(s->IsFormChanged());
}

}  // namespace
}  // namespace surfacetest
