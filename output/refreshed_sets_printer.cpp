// The printer of Refresh Sets' refreshed sets (textbase/sets/refresh_sets.h)
// on the printing window, which output registers as the document's service.
#include <memory>

#include "output/doc_output.h"
#include "output/printing_view.h"
#include "textbase/sets/refresh_sets.h"

namespace {

// The printing window printing each refreshed set with the report
// printing form.
class PrintingViewPrinter : public CRefreshSetsPrinter {
 public:
  explicit PrintingViewPrinter(CPrintingView& view) : view_(view) {}
  void PrintReport() override { view_.PrintReport(0, 0); }
  int AskPromptedText() override { return view_.Helper().AskPromptedText(); }

 private:
  CPrintingView& view_;
};

}  // namespace

std::unique_ptr<CRefreshSetsPrinter> outputdoc::RefreshedSetsPrinter(CView* view) {
  if (auto* printing = dynamic_cast<CPrintingView*>(view)) return std::make_unique<PrintingViewPrinter>(*printing);
  return nullptr;
}
