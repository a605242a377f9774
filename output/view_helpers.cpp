// The view helper of a window of the document (textbase/view_helpers.h):
// the form windows', and the write and print windows' of output.
#include "textbase/view_helpers.h"

#include "forms/form_window_view.h"
#include "output/printing_view.h"
#include "output/write_to_file_view.h"

CPersistentViewHelper* docViewHelperOf(CView* view) {
  if (auto* form = dynamic_cast<CFormWindowView*>(view)) return &form->Helper();
  if (auto* writer = dynamic_cast<CWriteToFileView*>(view)) return &writer->Helper();
  if (auto* printing = dynamic_cast<CPrintingView*>(view)) return &printing->Helper();
  return nullptr;
}
