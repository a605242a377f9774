// CFvarTNGView: the main template's view, whose frame stays hidden.
#include "textbase/container_view.h"

#include "app/frames/child_frame.h"

void CFvarTNGView::OnInitialUpdate() {
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) frame->SetHidden(true);
  CView::OnInitialUpdate();
}
