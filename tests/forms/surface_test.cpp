// The layout surface driven by real clicks, drags and keys on an offscreen
// view over the books textbase: the click rule, the lasso, Select All,
// deleting with anchors handed over, tabular columns, alignment, the
// extent with the margin shift, the record-area check and the position
// status.
#include <gtest/gtest.h>

#include <QTest>

#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/surface/position_status.h"
#include "platform/framework/message_box.h"
#include "tests/forms/surface_fixture.h"

namespace surfacetest {
namespace {

using LayoutSurface = SurfaceTest;

// Three boxes: A at the top, B and C floating below A side by side.
FORMDEF ThreeBoxes() {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 10, 10), At(2, 10, 10, 200, ANCHOR_FLOAT, {0}), At(3, 300, 10, 200, ANCHOR_FLOAT, {0})};
  return def;
}

bool HandleShown(TestSurface& s, uint8_t position) {
  const QWidget* window = s.Handle(position).Window();
  return window && window->isVisible();
}

TEST_F(LayoutSurface, ShiftClickKeepsTheOnlyBoxAndTogglesOneOfSeveral) {
  auto s = OpenSurface(ThreeBoxes());
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  Click(a);
  ASSERT_EQ(s->Selection(), std::vector<CBox*>{a});
  EXPECT_TRUE(HandleShown(*s, HANDLE_RIGHT));
  EXPECT_EQ(s->Handle(HANDLE_RIGHT).Box(), a);

  Click(a, Qt::ShiftModifier);  // the only box stays selected
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{a});

  Click(b, Qt::ShiftModifier);
  EXPECT_EQ(s->SelectionCount(), 2u);
  EXPECT_EQ(s->PrimaryBox(), b);
  EXPECT_FALSE(HandleShown(*s, HANDLE_RIGHT)) << "no handles on several boxes";

  Click(b, Qt::ShiftModifier);  // one of several goes, and the handles come back to the one left
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{a});
  EXPECT_EQ(s->PrimaryBox(), a);
  EXPECT_TRUE(HandleShown(*s, HANDLE_RIGHT));
  EXPECT_EQ(s->Handle(HANDLE_RIGHT).Box(), a);
  EXPECT_EQ(a->m_frameLook, FRAME_SELECTED);
  EXPECT_EQ(b->m_frameLook, FRAME_NORMAL);

  Click(b);  // a plain click selects the box alone
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{b});
  EXPECT_EQ(s->PreviousPrimary(), a);
}

TEST_F(LayoutSurface, ALassoSelectsWhatItTouchesButNeverHiddenBoxes) {
  auto s = OpenSurface(ThreeBoxes());
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  CBox* c = Box(*s, 2);
  Click(a);
  // From the empty surface right of everything, back over B and C.
  ASSERT_EQ(c->m_boxRect.top, b->m_boxRect.top);
  Drag(QPoint(600, b->m_boxRect.bottom + 20), QPoint(b->m_boxRect.left + 5, b->m_boxRect.top + 5));
  EXPECT_EQ(s->SelectionCount(), 2u);
  EXPECT_TRUE(s->IsSelected(b));
  EXPECT_TRUE(s->IsSelected(c));
  EXPECT_FALSE(s->IsSelected(a));

  c->SetHidden(true);
  Click(a);
  Drag(QPoint(600, b->m_boxRect.bottom + 20), QPoint(c->m_boxRect.left + 5, c->m_boxRect.top + 1));
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{a}) << "a hidden box is never lassoed";

  Drag(QPoint(600, 300), QPoint(620, 320));  // touches nothing
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{a});
}

TEST_F(LayoutSurface, SelectAllTakesTheBoxesOfItsKind) {
  FORMDEF def = formtest::EmptyForm();
  const uint16_t types[] = {BOXT_QUERY, BOXT_SETS, BOXT_FIELD, BOXT_MENU_SCREEN};
  int16_t top = 10;
  for (uint16_t type : types) {
    BOXDEF box = At(1, 10, top);
    box.m_type = type;
    def.recordBoxes.push_back(box);
    top = 5;
  }
  BOXDEF literal;
  literal.m_kind = BOXK_LITERAL;
  literal.m_type = BOXT_LITERAL;
  literal.m_area = BOXA_RECORD;
  literal.m_width = 100;
  literal.m_kindPart = KINDPART_DISPLAY;
  literal.m_items.emplace_back().type = ITEM_TEXT;
  literal.m_items.back().text = "Text";
  def.recordBoxes.push_back(literal);
  auto s = OpenSurface(def);

  const struct {
    unsigned command;
    std::vector<size_t> boxes;
  } cases[] = {
      {33022, {0}},           // Query Boxes: kind 1 of type 2 only
      {33024, {1}},           // Sets Boxes
      {33027, {0, 1, 2}},     // Textbase Boxes: not the menu-screen box
      {33048, {3}},           // Menu Screen Boxes
      {33025, {0, 1, 2, 3}},  // Form Boxes
      {33023, {4}},           // Text Boxes
      {0, {0, 1, 2, 3, 4}},   // Select All
  };
  for (const auto& c : cases) {
    s->SelectAllOfKind(c.command);
    std::vector<CBox*> expected;
    for (size_t i : c.boxes) expected.push_back(Box(*s, i));
    std::vector<CBox*> selected = s->Selection();
    std::reverse(selected.begin(), selected.end());
    EXPECT_EQ(selected, expected) << "command " << c.command;
  }
}

TEST_F(LayoutSurface, DeletingHandsTheAnchorsOver) {
  FORMDEF def = formtest::EmptyForm();
  // A; B below A; C below B; D anchored to the form; E right of D.
  def.recordBoxes = {At(1, 10, 10), At(2, 10, 10, 200, ANCHOR_FLOAT, {0}), At(3, 10, 10, 200, ANCHOR_FLOAT, {1}),
                     At(4, 400, 10, 100, ANCHOR_FORM), At(5, 20, 0, 100, ANCHOR_BOXES, {3})};
  auto s = OpenSurface(def);
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  CBox* c = Box(*s, 2);
  CBox* d = Box(*s, 3);
  CBox* e = Box(*s, 4);

  Click(b);
  Type(b, Qt::Key_Delete);
  EXPECT_TRUE(b->IsDeleted());
  EXPECT_EQ(c->Anchors(), std::vector<CBox*>{a}) << "C takes over B's anchors";
  EXPECT_EQ(s->UndoCount(), 2u) << "the deletion is a step of its own";

  Click(d);
  Type(d, Qt::Key_Delete);
  EXPECT_EQ(e->m_anchorMode, ANCHOR_FORM) << "a box right of a form-anchored box is anchored to the form";
  EXPECT_TRUE(e->Anchors().empty());
  EXPECT_EQ(Live(*s).size(), 3u);
  for (CBox* box : Live(*s))
    for (const CBox* anchor : box->Anchors()) EXPECT_FALSE(anchor->IsDeleted());
}

TEST_F(LayoutSurface, DeletingAColumnChainsTheTabularColumnsAgain) {
  FORMDEF def = formtest::EmptyForm();
  def.form.layoutKind = LAYOUT_TABULAR;
  def.recordBoxes = {At(1, 5, 0, 100, ANCHOR_FORM), At(2, 0, 0, 100, ANCHOR_BOXES, {0}),
                     At(3, 0, 0, 100, ANCHOR_BOXES, {1}), At(4, 0, 0, 100, ANCHOR_BOXES, {2})};
  auto s = OpenSurface(def);
  CBox* x = Box(*s, 0);
  CBox* z = Box(*s, 2);
  CBox* w = Box(*s, 3);
  s->AddToSelection(Box(*s, 1));
  s->DeleteSelection();
  EXPECT_EQ(x->m_anchorMode, ANCHOR_FORM);
  EXPECT_EQ(x->m_left, 5);
  EXPECT_EQ(z->m_anchorMode, ANCHOR_BOXES);
  EXPECT_EQ(z->Anchors(), std::vector<CBox*>{x});
  EXPECT_EQ(w->Anchors(), std::vector<CBox*>{z});
  EXPECT_EQ(z->m_left, 0);
  EXPECT_EQ(z->m_boxRect.left, x->m_boxRect.right) << "the columns close up";
}

TEST_F(LayoutSurface, AlignmentIsOfferedWhereTheBoxesCannotCollide) {
  FORMDEF def = formtest::EmptyForm();
  // A and B stacked, C beside A, D right of C anchored to it.
  def.recordBoxes = {At(1, 10, 10), At(2, 10, 10, 200, ANCHOR_FLOAT, {0}), At(3, 300, 10),
                     At(4, 10, 0, 100, ANCHOR_BOXES, {2})};
  auto s = OpenSurface(def);
  const struct {
    std::vector<size_t> boxes;
    unsigned command;
    int offered;
  } cases[] = {
      {{0, 1}, 33037, 1},  // stacked: Left
      {{0, 1}, 33040, 0},  // stacked: not Top (they overlap horizontally)
      {{0, 2}, 33037, 0},  // side by side: not Left
      {{0, 2}, 33040, 1},  // side by side: Top
      {{0}, 33038, 1},     // Center with one box
      {{0}, 33037, 0},     // Left needs two
      {{0, 3}, 33040, 0},  // a box anchored to a box
  };
  for (const auto& c : cases) {
    s->ClearSelection();
    for (size_t i : c.boxes) s->AddToSelection(Box(*s, i));
    EXPECT_EQ(s->CanAlign(c.command), c.offered) << "command " << c.command << " on " << c.boxes.size() << " boxes";
  }
  s->m_layoutKind = LAYOUT_TABULAR;
  s->ClearSelection();
  s->AddToSelection(Box(*s, 0));
  s->AddToSelection(Box(*s, 1));
  EXPECT_EQ(s->CanAlign(33037), 0) << "no Left in a tabular form";
  EXPECT_EQ(s->CanAlign(33038), 0) << "no Center in a tabular form";
}

TEST_F(LayoutSurface, AlignedBoxesTakeTheEdgeOfTheFirstAndAnchorAndTopChainsThem) {
  FORMDEF def = formtest::EmptyForm();
  // A and B stacked, B further right; C beside A, lower.
  def.recordBoxes = {At(1, 10, 10), At(2, 60, 10, 200, ANCHOR_FLOAT, {0}), At(3, 300, 30)};
  auto s = OpenSurface(def);
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  CBox* c = Box(*s, 2);
  s->AddToSelection(a);
  s->AddToSelection(b);
  ASSERT_EQ(s->AlignBoxes(33037), 1);
  EXPECT_EQ(b->m_boxRect.left, a->m_boxRect.left);
  EXPECT_EQ(b->m_left, 10);

  s->ClearSelection();
  s->AddToSelection(a);
  s->AddToSelection(c);
  ASSERT_EQ(s->AlignBoxes(33041), 1);
  EXPECT_EQ(c->m_anchorMode, ANCHOR_BOXES);
  EXPECT_EQ(c->Anchors(), std::vector<CBox*>{a});
  EXPECT_EQ(c->m_boxRect.top, a->m_boxRect.top);
  EXPECT_EQ(c->m_top, 0);
  EXPECT_EQ(c->m_boxRect.left, 288) << "where it was";
  EXPECT_FALSE(c->m_state & 0x4000000) << "the aligning mark is cleared";

  ASSERT_EQ(s->CanJustify(), 1);
  s->Justify(33043);
  EXPECT_EQ(a->m_flags & 0x00E0, BOXF_RIGHT);
  EXPECT_EQ(c->m_flags & 0x00E0, BOXF_RIGHT);
}

TEST_F(LayoutSurface, AnAddedBoxFollowsThePrimaryBoxAndPushesTheBoxesBelowDown) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 10, 10, 250), At(2, 10, 10, 200, ANCHOR_FLOAT, {0})};
  auto s = OpenSurface(def);
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  Click(a);
  const int32_t bTop = b->m_boxRect.top;
  CBox* added = s->AddBox(BOXK_FIELD);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Box(*s, 1), added) << "linked right after the primary box";
  EXPECT_EQ(added->m_width, 250) << "in the format of the box it follows";
  EXPECT_GE(added->m_boxRect.top, a->m_boxRect.bottom);
  EXPECT_GE(b->m_boxRect.top, added->m_boxRect.bottom);
  EXPECT_GT(b->m_boxRect.top, bTop);
  EXPECT_EQ(s->Selection(), std::vector<CBox*>{added});
  EXPECT_NE(added->GetWidget(), nullptr);
  EXPECT_TRUE(s->IsFormChanged());
}

TEST_F(LayoutSurface, MarginBoxesBelowThePageBodyMoveWithTheMarginShift) {
  FORMDEF def = formtest::EmptyForm();
  def.form.pageSetup.pageHeight = 1100;
  def.form.pageSetup.pageWidth = 850;
  def.form.pageSetup.topMargin = 100;
  def.form.pageSetup.bottomMargin = 100;
  def.form.pageSetup.leftMargin = 100;
  def.form.pageSetup.rightMargin = 100;
  def.recordBoxes = {At(1, 10, 1000)};
  BOXDEF footer = At(2, 10, 1050, 200, ANCHOR_FORM);
  footer.m_area = BOXA_MARGIN;
  def.marginBoxes = {footer};
  auto s = OpenSurface(def);
  s->m_surfaceOptions |= SURF_MARGIN_SHOWN;
  s->Relayout(1);  // the margin boxes shown too
  CBox* record = Box(*s, 0);
  CBox* margin = s->GetBoxList(BOXLIST_MARGIN)->At(0);
  margin->m_state |= BOXS_BELOW_PAGE;
  const int32_t footerTop = margin->m_boxRect.top;
  ASSERT_EQ(s->RecalcExtent(), 0);
  // The record box ends below the page body: the margins, 96 pixels each,
  // and the body no longer fit on the 1056-pixel page.
  const int32_t body = record->m_boxRect.bottom - 96;
  EXPECT_EQ(s->GetMarginShift(), body + 192 - 1056);
  EXPECT_EQ(margin->m_boxRect.top, footerTop + s->GetMarginShift());
  EXPECT_TRUE(margin->m_state & BOXS_BELOW_PAGE);
  EXPECT_EQ(s->Extent().bottom, body + 192);
}

TEST_F(LayoutSurface, AFormWithoutARecordBoxWithContentsIsRefused) {
  FORMDEF def = formtest::EmptyForm();
  BOXDEF empty = At(1, 10, 10);
  empty.m_items.clear();
  def.recordBoxes = {empty};
  auto s = OpenSurface(def);
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(s->RequireRecordBox(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(), "Form must contain at least one box in the Record Area with contents.");

  auto full = OpenSurface(ThreeBoxes());
  EXPECT_EQ(full->RequireRecordBox(), 1);
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(LayoutSurface, ThePositionStatusShowsWhatTheSelectionShares) {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 150, 25), At(2, 150, 10, 200, ANCHOR_FLOAT, {0}), At(3, 400, 25)};
  def.recordBoxes[0].m_maxLines = 3;
  auto s = OpenSurface(def);
  Click(Box(*s, 0));
  auto texts = desPositionStatusTexts(app, s->PositionStatus());
  EXPECT_EQ(texts[POSSTAT_KIND].toStdString(), "Form Box");
  EXPECT_EQ(texts[POSSTAT_AREA].toStdString(), "Record Box");
  EXPECT_EQ(texts[POSSTAT_X].toStdString(), "X = 1.50");
  EXPECT_EQ(texts[POSSTAT_Y].toStdString(), "Y = 0.25");
  EXPECT_EQ(texts[POSSTAT_MIN].toStdString(), "Min = 0");
  EXPECT_EQ(texts[POSSTAT_MAX].toStdString(), "Max = 3");

  Click(Box(*s, 1), Qt::ShiftModifier);  // same left, other top
  texts = desPositionStatusTexts(app, s->PositionStatus());
  EXPECT_EQ(texts[POSSTAT_X].toStdString(), "X = 1.50");
  EXPECT_EQ(texts[POSSTAT_Y].toStdString(), "Y = ");
  EXPECT_EQ(texts[POSSTAT_MAX].toStdString(), "") << "the maximum lines differ";
}

}  // namespace
}  // namespace surfacetest
