// The layout surface's undo: whole-form snapshots in a list bounded by the
// undo levels, the redo list, the surface options carried in each
// snapshot, and the form designer's refit after an undo.
#include <gtest/gtest.h>

#include "app/form_defaults.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "tests/forms/surface_fixture.h"

namespace surfacetest {
namespace {

using UndoSnapshots = SurfaceTest;

FORMDEF OneBox() {
  FORMDEF def = formtest::EmptyForm();
  def.recordBoxes = {At(1, 0, 10)};
  return def;
}

// A change the way the designers make one: the box's left offset, then a
// checkpoint.
void MoveTo(TestSurface& s, int16_t left) {
  s.GetBoxList(BOXLIST_RECORD)->At(0)->m_left = left;
  s.Checkpoint();
}

TEST_F(UndoSnapshots, FourLevelsKeepFiveSnapshotsAndUndoFourTimes) {
  auto s = OpenSurface(OneBox());
  ASSERT_EQ(s->Levels(), 4);
  for (int16_t left = 10; left <= 60; left += 10) MoveTo(*s, left);
  EXPECT_EQ(s->UndoCount(), 5u);
  for (int16_t expected = 50; expected >= 20; expected -= 10) {
    ASSERT_TRUE(s->CanUndo());
    s->Undo();
    EXPECT_EQ(Box(*s, 0)->m_left, expected);
  }
  EXPECT_FALSE(s->CanUndo());
  const int reloads = s->boxesChanged;
  s->Undo();  // nothing left to undo: the reload steps still run
  EXPECT_EQ(Box(*s, 0)->m_left, 20);
  EXPECT_EQ(s->UndoCount(), 1u);
  EXPECT_EQ(s->RedoCount(), 4u);
  EXPECT_EQ(s->boxesChanged, reloads + 1);

  s->Redo();
  EXPECT_EQ(Box(*s, 0)->m_left, 30);
  EXPECT_TRUE(s->CanRedo());
}

TEST_F(UndoSnapshots, TheUndoLevelsOfTheFormDefaultsAreKeptWithinRange) {
  const struct {
    int16_t given;
    int levels;
  } cases[] = {{0, 0}, {-1, 4}, {50, 50}, {51, 4}};
  for (const auto& c : cases) {
    app.appOptions->formDefaults.UndoLevels = c.given;
    TestSurface s(KIND_FORM_DESIGNER);
    EXPECT_EQ(s.Levels(), c.levels) << "UndoLevels " << c.given;
    EXPECT_EQ(app.appOptions->formDefaults.UndoLevels, c.levels) << "written back for " << c.given;
  }
  app.appOptions->formDefaults.UndoLevels = 0;
  auto s = OpenSurface(OneBox());
  MoveTo(*s, 10);
  MoveTo(*s, 20);
  EXPECT_EQ(s->UndoCount(), 1u);
  EXPECT_FALSE(s->CanUndo()) << "no levels: only the state shown is kept";
}

TEST_F(UndoSnapshots, ACheckpointAfterAnUndoEmptiesTheRedoList) {
  auto s = OpenSurface(OneBox());
  MoveTo(*s, 10);
  s->Undo();
  EXPECT_TRUE(s->CanRedo());
  MoveTo(*s, 30);
  EXPECT_FALSE(s->CanRedo());
}

TEST_F(UndoSnapshots, RedoIntoAFullListDropsTheOldestSnapshot) {
  app.appOptions->formDefaults.UndoLevels = 2;
  auto s = OpenSurface(OneBox());
  MoveTo(*s, 10);
  MoveTo(*s, 20);
  ASSERT_EQ(s->UndoCount(), 3u);
  s->Undo();
  s->SetLevels(1);  // the user asked for fewer levels meanwhile
  s->Redo();
  EXPECT_EQ(s->UndoCount(), 2u);
  EXPECT_EQ(Box(*s, 0)->m_left, 20);
  s->Undo();
  EXPECT_EQ(Box(*s, 0)->m_left, 10);
  EXPECT_FALSE(s->CanUndo()) << "the first snapshot was dropped";
}

TEST_F(UndoSnapshots, UndoRestoresTheSurfaceOptions) {
  auto s = OpenSurface(OneBox());
  s->m_surfaceOptions = SURF_MARGIN_SHOWN;
  MoveTo(*s, 10);
  s->m_surfaceOptions = 0;
  MoveTo(*s, 20);
  s->Undo();
  EXPECT_EQ(s->m_surfaceOptions, SURF_MARGIN_SHOWN);
  s->Redo();
  EXPECT_EQ(s->m_surfaceOptions, 0);
}

TEST_F(UndoSnapshots, OnlyTheFormDesignerRefitsItsBoxesAfterAnUndo) {
  for (uint32_t kind : {KIND_FORM_DESIGNER, KIND_QUERY_DESIGNER}) {
    auto s = OpenSurface(OneBox(), kind);
    MoveTo(*s, 10);
    s->Undo();
    s->Redo();
    EXPECT_EQ(s->refits, kind == KIND_FORM_DESIGNER ? 1 : 0) << "window kind " << kind;
    EXPECT_EQ(Box(*s, 0)->m_left, 10);
    EXPECT_NE(Box(*s, 0)->GetWidget(), nullptr) << "the reloaded boxes have their windows";
  }
}

}  // namespace
}  // namespace surfacetest
