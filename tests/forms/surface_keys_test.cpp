// The layout surface's keys, typed into the selected box on an offscreen
// view: arrows by the grid within the surface, a box anchored to a box
// moved up past its anchor's top, and the Ctrl+arrow keyboard drag.
#include <gtest/gtest.h>

#include <QTest>

#include "forms/box.h"
#include "forms/box_list.h"
#include "tests/forms/surface_fixture.h"

namespace surfacetest {
namespace {

using SurfaceKeys = SurfaceTest;

// An arrow pressed with Ctrl held down (Ctrl stays down).
void Hold(CBox* box, Qt::Key key) { QTest::keyPress(box->GetWidget(), key, Qt::ControlModifier); }

FORMDEF GridForm(std::vector<BOXDEF> boxes) {
  FORMDEF def = formtest::EmptyForm();
  def.form.horizontalGrid = 10;
  def.form.verticalGrid = 10;
  def.recordBoxes = std::move(boxes);
  return def;
}

TEST_F(SurfaceKeys, ArrowsMoveByTheGridButNeverLeftOfZero) {
  auto s = OpenSurface(GridForm({At(1, 4, 10)}));
  CBox* box = Box(*s, 0);
  Click(box);
  Type(box, Qt::Key_Left);
  EXPECT_EQ(box->m_left, 0) << "Left by the grid, at most the box's own left offset";
  EXPECT_EQ(box->m_boxRect.left, 0);
  Type(box, Qt::Key_Left);
  EXPECT_EQ(box->m_left, 0);
  Type(box, Qt::Key_Right);
  EXPECT_EQ(box->m_left, 10);
  EXPECT_EQ(box->m_boxRect.left, 10);
  Type(box, Qt::Key_Down);
  EXPECT_EQ(box->m_top, 20);
  Type(box, Qt::Key_Up);
  Type(box, Qt::Key_Up);
  Type(box, Qt::Key_Up);
  EXPECT_EQ(box->m_top, 0) << "a floating box stops at the top of its area";
  EXPECT_TRUE(s->IsFormChanged());
}

TEST_F(SurfaceKeys, ArrowsStopAtTheEdgesOfTheSurface) {
  FORMDEF def = GridForm({At(1, 2150, 29950)});
  def.form.horizontalGrid = 100;
  def.form.verticalGrid = 100;
  auto s = OpenSurface(def);
  CBox* box = Box(*s, 0);
  Click(box);
  ASSERT_EQ(s->SurfaceWidth(), 2304);
  ASSERT_EQ(s->SurfaceHeight(), 28800);
  Type(box, Qt::Key_Right);
  EXPECT_EQ(box->m_boxRect.right, s->SurfaceWidth()) << "the last step is what is left";
  Type(box, Qt::Key_Right);
  EXPECT_EQ(box->m_boxRect.right, s->SurfaceWidth());
  Type(box, Qt::Key_Down);
  EXPECT_LE(box->m_boxRect.bottom, s->SurfaceHeight());
  EXPECT_GE(box->m_boxRect.bottom, s->SurfaceHeight() - 1);
}

TEST_F(SurfaceKeys, ABoxAnchoredToABoxMovesUpPastItsAnchorsTop) {
  // B is anchored to A, at A's top.
  auto s = OpenSurface(GridForm({At(1, 10, 30), At(2, 10, 0, 100, ANCHOR_BOXES, {0})}));
  CBox* a = Box(*s, 0);
  CBox* b = Box(*s, 1);
  Click(b);
  Type(b, Qt::Key_Up);
  EXPECT_EQ(b->m_top, -10) << "its top counts from A's top: one step, no jump";
  EXPECT_EQ(b->m_boxRect.top, a->m_boxRect.top - 10);
  Type(b, Qt::Key_Down);
  EXPECT_EQ(b->m_top, 0);
  EXPECT_EQ(b->m_boxRect.top, a->m_boxRect.top);
}

TEST_F(SurfaceKeys, CtrlArrowsDragARectangleThatMovesTheBoxWhenCtrlIsReleased) {
  auto s = OpenSurface(GridForm({At(1, 20, 20)}));
  CBox* box = Box(*s, 0);
  Click(box);
  const RECT before = box->m_boxRect;
  Hold(box, Qt::Key_Right);
  Hold(box, Qt::Key_Right);
  Hold(box, Qt::Key_Down);
  EXPECT_TRUE(s->IsKeyboardDragging());
  EXPECT_EQ(box->m_boxRect, before) << "only the rectangle moves while dragging";
  EXPECT_EQ(s->KeyboardDragRect().left, before.left + 20);
  EXPECT_EQ(s->KeyboardDragRect().top, before.top + 10);
  QTest::keyRelease(box->GetWidget(), Qt::Key_Control);
  EXPECT_FALSE(s->IsKeyboardDragging());
  EXPECT_EQ(box->m_boxRect.left, before.left + 20);
  EXPECT_EQ(box->m_boxRect.top, before.top + 10);

  Hold(box, Qt::Key_Left);
  Type(box, Qt::Key_Escape);
  EXPECT_FALSE(s->IsKeyboardDragging());
  EXPECT_EQ(box->m_boxRect.left, before.left + 20) << "Escape drops the drag";
}

TEST_F(SurfaceKeys, ATabularFormMovesItsColumnsOnlySideways) {
  FORMDEF def = GridForm({At(1, 5, 0, 100, ANCHOR_FORM)});
  def.form.layoutKind = LAYOUT_TABULAR;
  auto s = OpenSurface(def);
  CBox* box = Box(*s, 0);
  Click(box);
  const RECT before = box->m_boxRect;
  Type(box, Qt::Key_Right);
  Hold(box, Qt::Key_Down);
  QTest::keyRelease(box->GetWidget(), Qt::Key_Control);
  EXPECT_EQ(box->m_boxRect, before) << "plain arrows and vertical drags do nothing";
  Hold(box, Qt::Key_Right);
  QTest::keyRelease(box->GetWidget(), Qt::Key_Control);
  EXPECT_EQ(box->m_boxRect.left, before.left + 10);
}

}  // namespace
}  // namespace surfacetest
