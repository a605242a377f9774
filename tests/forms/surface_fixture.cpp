#include "tests/forms/surface_fixture.h"

#include <QTest>

#include "forms/box.h"
#include "forms/box_list.h"
#include "platform/framework/scroll_view.h"

namespace surfacetest {

BOXDEF At(uint16_t field, int16_t left, int16_t top, int16_t width, uint8_t anchorMode, std::vector<uint16_t> anchors) {
  BOXDEF box = formtest::FieldBoxDef(field, "", width);
  box.m_flags = 0;
  box.m_left = left;
  box.m_top = top;
  box.m_anchorMode = anchorMode;
  box.anchors = std::move(anchors);
  return box;
}

std::unique_ptr<TestSurface> SurfaceTest::OpenSurface(const FORMDEF& def, uint32_t kind, CScrollView* on) {
  static int saved = 0;
  const std::string name = "Surface " + std::to_string(++saved);
  SaveForm(name, frmWriteDefinition(def, 96));
  auto surface = std::make_unique<TestSurface>(kind);
  surface->SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  surface->SetDocument(&doc);
  surface->AttachView(on ? on : view, nullptr);
  surface->m_displayOptions |= DISP_NO_FORM_EVENTS;  // the designers' boxes are display only
  TBOBJINFO reference = formtest::PublicForm(name);
  EXPECT_EQ(surface->OpenForm(&reference, 0), 0);
  surface->OnBoxesChanged();
  surface->ActivateSurface();
  surface->Checkpoint();
  surface->boxesChanged = 0;
  Pump();
  return surface;
}

CBox* SurfaceTest::Box(CFormWindowViewHelper& surface, size_t position) {
  return surface.GetBoxList(BOXLIST_RECORD)->At(position);
}

std::vector<CBox*> SurfaceTest::Live(CFormWindowViewHelper& surface, uint8_t code) {
  std::vector<CBox*> boxes;
  for (const auto& box : surface.GetBoxList(code)->Boxes())
    if (!box->IsDeleted()) boxes.push_back(box.get());
  return boxes;
}

void SurfaceTest::Click(CBox* box, Qt::KeyboardModifiers modifiers) {
  QTest::mouseClick(box->GetWidget(), Qt::LeftButton, modifiers, QPoint(2, 2));
}

void SurfaceTest::Type(CBox* box, int key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(box->GetWidget(), static_cast<Qt::Key>(key), modifiers);
}

QWidget* SurfaceTest::Content() const { return view->GetContentWidget(); }

void SurfaceTest::Drag(QPoint from, QPoint to) {
  QWidget* content = Content();
  QTest::mousePress(content, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(content, to);
  QTest::mouseRelease(content, Qt::LeftButton, Qt::NoModifier, to);
}

}  // namespace surfacetest
