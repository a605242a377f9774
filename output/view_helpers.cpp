// Output's services to the document (textbase/doc_commands.h): the view
// helper of a window (the form windows', and the write and print windows'
// of output), and the registration of the document's output commands.
#include "forms/form_window_view.h"
#include "output/doc_output.h"
#include "output/printing_view.h"
#include "output/write_to_file_view.h"
#include "platform/framework/cmd_ui.h"
#include "textbase/doc_commands.h"
#include "textbase/sets/refresh_sets.h"
#include "textbase/textbase_doc.h"

namespace outputdoc {

namespace {

CPersistentViewHelper* ViewHelperOf(CView* view) {
  if (auto* form = dynamic_cast<CFormWindowView*>(view)) return &form->Helper();
  if (auto* writer = dynamic_cast<CWriteToFileView*>(view)) return &writer->Helper();
  if (auto* printing = dynamic_cast<CPrintingView*>(view)) return &printing->Helper();
  return nullptr;
}

constexpr UINT ID_FILE_PRINT_FIRST = 57607;  // Print, Print Direct
constexpr UINT ID_FILE_PRINT_LAST = 57608;
constexpr UINT ID_PRINT_PREVIEW = 57609;
constexpr UINT ID_WRITE_REPORT_TO_FILE = 32784;
constexpr UINT ID_COPY_REPORT = 32788;

}  // namespace
}  // namespace outputdoc

void outInstallDocumentCommands() {
  using namespace outputdoc;
  docSetCommand(ID_FILE_PRINT_FIRST, ID_FILE_PRINT_LAST, OnFilePrint, OnUpdateFilePrint);
  docSetCommand(
      ID_PRINT_PREVIEW, ID_PRINT_PREVIEW, [](CFvarTNGDoc& document, UINT) { OnFilePrintPreview(document); },
      OnUpdateFilePrint);
  docSetCommand(
      ID_WRITE_REPORT_TO_FILE, ID_WRITE_REPORT_TO_FILE,
      [](CFvarTNGDoc& document, UINT) { OnWriteReportToFile(document); }, OnUpdateWriteCommand);
  docSetCommand(
      ID_COPY_REPORT, ID_COPY_REPORT, [](CFvarTNGDoc& document, UINT) { OnCopyReport(document); },
      OnUpdateWriteCommand);
  DOCSERVICES& services = docServices();
  services.stopWriting = StopWriting;
  services.idleWork = DoIdleWork;
  services.viewHelperOf = ViewHelperOf;
  services.refreshedSetsPrinter = RefreshedSetsPrinter;
}

void outRemoveDocumentCommands() {
  using namespace outputdoc;
  for (const UINT first : {ID_FILE_PRINT_FIRST, ID_PRINT_PREVIEW, ID_WRITE_REPORT_TO_FILE, ID_COPY_REPORT})
    docSetCommand(first, first, {});
  DOCSERVICES& services = docServices();
  services.stopWriting = {};
  services.idleWork = {};
  services.viewHelperOf = {};
  services.refreshedSetsPrinter = {};
}
