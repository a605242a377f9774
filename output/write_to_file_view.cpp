// CWriteToFileView: the write window.
#include "output/write_to_file_view.h"

#include "app/frames/child_frame.h"
#include "app/window_kind_ids.h"
#include "forms/form_document.h"
#include "platform/framework/document.h"

// Hides the parent frame when it is a CChildFrame and gives it the helper's window kind, then
// hands the helper the document and frame before the base class's initial update.
void CWriteToFileView::OnInitialUpdate() {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    frame->SetHidden(true);
    frame->SetWindowKind(m_helper->WindowKind());
  }
  m_helper->SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  m_helper->AttachView(nullptr, frame);
  CView::OnInitialUpdate();
}
