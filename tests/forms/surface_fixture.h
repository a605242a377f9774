// Test support for the layout surface: a form designer's surface over a
// real view on the offscreen platform, opened on a form saved into the
// books textbase, and the boxes and events the tests drive it with.
#pragma once

#include <QPoint>
#include <memory>
#include <vector>

#include "forms/surface/design_util_view_helper.h"
#include "tests/forms/window_fixture.h"

namespace surfacetest {

// A surface as the designers make one: it pastes the boxes the designers'
// rules accept, and counts the reload steps the tests look for.
class TestSurface : public CDesignUtilViewHelper {
 public:
  using CDesignUtilViewHelper::CDesignUtilViewHelper;

  std::unique_ptr<CBox> CreateClipboardBox(int32_t sourceKind, uint16_t kind, uint16_t) override {
    return CreateDesignerClipboardBox(sourceKind, kind);
  }
  uint8_t GetBoxListCode() const override { return listCode; }
  int OnBoxesChanged() override {
    ++boxesChanged;
    return CDesignUtilViewHelper::OnBoxesChanged();
  }
  void RefitAllBoxes() override {
    ++refits;
    CDesignUtilViewHelper::RefitAllBoxes();
  }

  uint8_t listCode = BOXLIST_RECORD;  // the list the designer works in
  int boxesChanged = 0;
  int refits = 0;
};

// A display box of a field at a place (form units: 1/100 inch), floating
// unless told otherwise, with its label above.
BOXDEF At(uint16_t field, int16_t left, int16_t top, int16_t width = 200, uint8_t anchorMode = ANCHOR_FLOAT,
          std::vector<uint16_t> anchors = {});

class SurfaceTest : public formtest::ViewTest {
 protected:
  // Opens the form in a new surface of the kind (a form designer by
  // default) over the view: its boxes show their blank contents, the
  // surface is active, and the first undo snapshot is taken.
  std::unique_ptr<TestSurface> OpenSurface(const FORMDEF& def, uint32_t kind = KIND_FORM_DESIGNER,
                                           CScrollView* on = nullptr);
  // The record-area box at a position of the list.
  static CBox* Box(CFormWindowViewHelper& surface, size_t position);
  static std::vector<CBox*> Live(CFormWindowViewHelper& surface, uint8_t code = BOXLIST_RECORD);

  // Real events: a left click on the box's window (near its top-left, on
  // its label), a key typed into it, a drag over the view's content.
  static void Click(CBox* box, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  static void Type(CBox* box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void Drag(QPoint from, QPoint to);
  QWidget* Content() const;
};

}  // namespace surfacetest
