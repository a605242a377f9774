// The document's printing commands (output/doc_output.h): printing and
// print preview of the current set or record, and what scripts call to
// print with a named form.
#include <QString>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/printer_setup.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/form_view_helper.h"
#include "output/doc_output.h"
#include "output/printing_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_JOB_NAME = 17967;         // "Trellic Folivar Report"
constexpr uint16_t IDS_NOTHING_TO_PRINT = 62130; // "There is nothing to print: the window shows no saved record."
// No print while any is set. A report still formatting is not among them:
// printing stops its formatting and prints the set.
constexpr uint32_t kNoPrintStates = 0x12000800;
constexpr uint32_t kBeepStates = 0x10000880;     // a print then only beeps
constexpr uint32_t kBeep = 0x30;                 // MB_ICONEXCLAMATION

// Sets the document's window sub-id for as long as it lives, and puts it
// back to 0 on every way out.
class WindowSubId {
 public:
  WindowSubId(CFvarTNGDoc& document, UINT id) : document_(document) { document_.SetWindowSubId(id); }
  ~WindowSubId() { document_.SetWindowSubId(0); }
  WindowSubId(const WindowSubId&) = delete;
  WindowSubId& operator=(const WindowSubId&) = delete;

 private:
  CFvarTNGDoc& document_;
};

QString JobTitle() {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, IDS_JOB_NAME);
  return QString::fromStdString(text);
}

// The record a print from the active window prints: the display and edit
// windows' own record, else 0 (the whole set); -1 when such a window has
// no saved record (a new one, one gone): nothing to print, never the set.
int32_t PrintRecordOfActiveWindow(const CFvarTNGDoc& document, UINT* kind) {
  CView* active = document.GetActiveRecordView();
  const UINT activeKind = CFvarTNGDoc::WindowKindOf(active);
  if (kind) *kind = activeKind;
  if (activeKind == KIND_DISPLAY || activeKind == KIND_EDIT || activeKind == KIND_EDIT_SECONDARY)
    if (CFormWindowViewHelper* helper = document.FormHelperOfKind(activeKind))
      return helper->GetRecno() > 0 ? helper->GetRecno() : -1;
  return 0;
}

QString TitleOfKind(const CFvarTNGDoc& document, UINT kind) {
  const CView* view = kind ? document.FindViewOfKind(kind) : nullptr;
  const CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
  return frame ? frame->GetWindowText() : QString();
}

// The print job: the record (0 the set) from the source window (its kind),
// through the form the print-using choice gives, or the one given.
int PrintJob(CFvarTNGDoc& document, int32_t recno, UINT sourceKind, bool direct, const PRINTFORMCHOICE* choice) {
  if (recno < 0) {
    outputdoc::SayNothingToPrint();
    return -1;
  }
  if (document.StopReportOutput(true) == 0) return -1;
  CPrintingView* view = nullptr;
  {
    WindowSubId printing(document, KIND_PRINTING);
    CFormWindowViewHelper* source = document.FormHelperOfKind(sourceKind);
    const CDBHeader* header = source ? source->GetHeader() : document.GetDBCtx()->engPrimaryDBh();
    if (!header) return -1;
    TBOBJINFO form;
    tbGetCurrentFormName(*const_cast<CDBHeader*>(header), CUR_REPORT_PRINT, form, CURLOOKUP_CHECK_EXISTS);
    document.ShowPrintFormStatus(&form);
    view = dynamic_cast<CPrintingView*>(document.ShowWindowOfKindId(KIND_PRINTING, KIND_PRINTING));
  }
  if (!view) return -1;
  view->SetFormName({});
  if (choice) view->SetFormChoice(*choice);
  view->SetDirect(direct);
  document.SetTemporaryTitle(JobTitle());
  const int result = view->PrintReport(recno, sourceKind, TitleOfKind(document, sourceKind));
  document.CloseView(view);
  if (CMainFrame* main = fwGetMainFrame()) main->SetIdleMessage();
  document.RestoreTitle();
  return result;
}

}  // namespace

void outputdoc::SayNothingToPrint() {
  if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_NOTHING_TO_PRINT);
}

int outputdoc::PrintReport(CFvarTNGDoc& document, int32_t recno, bool direct) {
  UINT sourceKind = 0;
  PrintRecordOfActiveWindow(document, &sourceKind);
  return PrintJob(document, recno, sourceKind, direct, nullptr);
}

int outputdoc::PrintPreviewJob(CFvarTNGDoc& document, const PREVIEWJOB& job) {
  return PrintJob(document, job.recno, job.sourceKind, false, &job.choice);
}

int outputdoc::PrintPreview(CFvarTNGDoc& document, int32_t recno) {
  if (recno < 0) {
    SayNothingToPrint();
    return -1;
  }
  if (document.StopReportOutput(true) == 0) return -1;
  UINT sourceKind = 0;
  PrintRecordOfActiveWindow(document, &sourceKind);
  document.SetPreviewSourceKind(sourceKind);
  CPrintingView* view = nullptr;
  {
    WindowSubId preview(document, KIND_PRINT_PREVIEW);
    view = dynamic_cast<CPrintingView*>(document.ShowWindowOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW));
  }
  if (!view) return -1;
  if (view->PreviewReport(recno, sourceKind, TitleOfKind(document, sourceKind)) != 0) {
    document.CloseView(view);
    return -1;
  }
  return 0;
}

bool outputdoc::printReport(CFvarTNGDoc& document, const std::string& formName) {
  if (document.TestState(kBeepStates)) return false;
  CPrintingView* view = nullptr;
  {
    WindowSubId printing(document, KIND_PRINTING);
    view = dynamic_cast<CPrintingView*>(document.ShowWindowOfKindId(KIND_PRINTING, KIND_PRINTING));
  }
  if (!view) return false;
  view->SetFormName(formName);
  document.SetTemporaryTitle(JobTitle());
  UINT sourceKind = 0;
  PrintRecordOfActiveWindow(document, &sourceKind);
  const int result = view->PrintReport(0, sourceKind);
  document.CloseView(view);
  document.RestoreTitle();
  return result == 0;
}

bool outputdoc::CanPrint(const CFvarTNGDoc& document) {
  return fwHasPrinterSetUp() && !document.TestState(kNoPrintStates) && !document.IsMenuScreenDocument();
}

void outputdoc::OnFilePrint(CFvarTNGDoc& document, UINT id) {
  if (document.TestState(kBeepStates)) {
    MessageBeep(kBeep);
    return;
  }
  PrintReport(document, PrintRecordOfActiveWindow(document, nullptr), id == ID_FILE_PRINT_DIRECT);
}

void outputdoc::OnFilePrintPreview(CFvarTNGDoc& document) {
  const UINT active = CFvarTNGDoc::WindowKindOf(document.GetActiveView());
  if (document.TestState(kBeepStates) || active == KIND_IMAGES || active == KIND_THUMBNAILS ||
      active == KIND_IMAGE_ANNOTATION) {
    MessageBeep(kBeep);
    return;
  }
  PrintPreview(document, PrintRecordOfActiveWindow(document, nullptr));
}

void outputdoc::OnUpdateFilePrint(CFvarTNGDoc& document, CCmdUI* pCmdUI) { pCmdUI->Enable(CanPrint(document)); }
