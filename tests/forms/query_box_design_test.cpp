// A query box on the query-screen designer's surface: each click on its
// connector button rewrites the stored flags and is one undo step.
#include <gtest/gtest.h>

#include <QTest>

#include "forms/box_list.h"
#include "forms/boxes/query_box.h"
#include "platform/framework/scroll_view.h"
#include "tests/forms/surface_fixture.h"

namespace surfacetest {
namespace {

class QueryBox : public SurfaceTest {};

TEST_F(QueryBox, EachClickInADesignerIsAStoredFlagAndAnUndoStep) {
  FORMDEF def;
  def.recordBoxes.push_back(At(1, 10, 10));
  std::unique_ptr<TestSurface> surface = OpenSurface(def, KIND_QUERY_DESIGNER);
  auto made = std::make_unique<CQueryBox>();
  made->AttachToView(&db, surface.get(), surface->View());
  made->m_area = BOXA_RECORD;
  made->AddContentItem().field = 2;
  auto* box = static_cast<CQueryBox*>(surface->InsertBox(Box(*surface, 0), nullptr, std::move(made)));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Button(), nullptr);
  // "Show query buttons" on the screen's properties shows them.
  surface->m_formOptions |= FORMO_EDIT;
  surface->ApplyFormProperty(3526);
  ASSERT_NE(box->Button(), nullptr);
  surface->SetLevels(8);  // room for every click's step
  surface->Checkpoint();
  const size_t steps = surface->UndoCount();

  const uint16_t flags[] = {BOXF_QUERY_OR, BOXF_QUERY_NOT, 0, BOXF_QUERY_OR};
  for (size_t i = 0; i < 4; ++i) {
    box->Button()->click();
    EXPECT_EQ(box->m_flags & (BOXF_QUERY_OR | BOXF_QUERY_NOT), flags[i]) << "click " << i + 1;
  }
  EXPECT_EQ(box->GetConnector(), 1);
  EXPECT_EQ(surface->UndoCount(), steps + 4);
  EXPECT_EQ(surface->PrimaryBox(), box);  // the click selected the box

  // Enter in it is the surface's: nothing is executed.
  EXPECT_EQ(box->OnKeyQuery(VK_RETURN, 0), 1);
}

}  // namespace
}  // namespace surfacetest
