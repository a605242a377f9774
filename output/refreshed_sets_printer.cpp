// The printer of Refresh Sets' refreshed sets (textbase/sets/refresh_sets.h)
// on the printing window.
#include <memory>

#include "output/printing_view.h"
#include "textbase/sets/refresh_sets.h"

namespace {

// The printing window printing each refreshed set with the report
// printing form.
class RefreshedSetsPrinter : public CRefreshSetsPrinter {
 public:
  explicit RefreshedSetsPrinter(CPrintingView& view) : view_(view) {}
  void PrintReport() override { view_.PrintReport(0, 0); }
  int AskPromptedText() override { return view_.Helper().AskPromptedText(); }

 private:
  CPrintingView& view_;
};

}  // namespace

std::unique_ptr<CRefreshSetsPrinter> docRefreshedSetsPrinter(CView* view) {
  if (auto* printing = dynamic_cast<CPrintingView*>(view)) return std::make_unique<RefreshedSetsPrinter>(*printing);
  return nullptr;
}
