// CDesignUtilViewHelper: adding a sets box, on a run-time query screen and
// in the query-screen designer.
#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Adds a sets box after a given box and returns 0, or -1 when the box cannot be made or inserted.
// The label and content item are put in place before the box is laid out and fitted to its text;
// floating boxes and the surface follow, then the box is activated.
constexpr uint16_t IDS_SETS_LABEL = 21338;  // "Sets"
constexpr int kPropertyShowLabel = 3553;
constexpr int kPropertyPlaceLabel = 3522;

}  // namespace

int CDesignUtilViewHelper::AddSetsBox(CBox* after) {
  std::unique_ptr<CBox> made = CreateBox(BOXK_FIELD);
  if (!made) return -1;
  made->m_type = BOXT_SETS;
  CBox* box = InsertBox(after, nullptr, std::move(made));
  if (!box) return -1;
  // Outside a query screen this code leaves the label flag and the width alone.
  if (m_windowKind == KIND_QUERY_SCREEN) {
    box->m_flags |= BOXF_SHOW_LABEL;
    if (after) box->SetWidth(after->m_width);
  }
  ApplyBoxPropertyChange(*box, kPropertyShowLabel);
  std::string label;
  if (m_ctx) wuLoadString(*m_ctx, label, IDS_SETS_LABEL);
  box->SetLabelText(label);
  BuildTabOrder();
  box->AddContentItem().type = ITEM_SETS;
  ApplyBoxPropertyChange(*box, kPropertyPlaceLabel);
  box->Relayout();
  box->FreeValueData();
  box->Refresh();
  box->FitHeightToText();
  LayoutAllFloatingBoxes();
  OnBoxesChanged();
  Relayout(0);
  box->Activate();
  MarkFormChanged();
  BuildTabOrder();
  return 0;
}
