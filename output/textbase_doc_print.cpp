// CFvarTNGDoc: printing and print preview of the current set or record,
// and what scripts call to print with a named form.
#include <QString>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/printer_setup.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/form_view_helper.h"
#include "output/printing_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_JOB_NAME = 17967;         // "Trellic Folivar Report"
// No print while any is set. A report still formatting is not among them:
// printing stops its formatting and prints the set.
constexpr uint32_t kNoPrintStates = 0x12000800;
constexpr uint32_t kBeepStates = 0x10000880;     // a print then only beeps
constexpr uint32_t kBeep = 0x30;                 // MB_ICONEXCLAMATION

// Sets the document's window sub-id for as long as it lives, and puts it
// back to 0 on every way out.
class WindowSubId {
 public:
  WindowSubId(UINT& value, UINT id) : value_(value) { value_ = id; }
  ~WindowSubId() { value_ = 0; }
  WindowSubId(const WindowSubId&) = delete;
  WindowSubId& operator=(const WindowSubId&) = delete;

 private:
  UINT& value_;
};

QString JobTitle() {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, IDS_JOB_NAME);
  return QString::fromStdString(text);
}

}  // namespace

// The record a print from the active window prints: the display and edit
// windows' own record, else 0 (the whole set).
int32_t CFvarTNGDoc::PrintRecordOfActiveWindow(UINT* kind) const {
  CView* active = GetActiveRecordView();
  const UINT activeKind = WindowKindOf(active);
  if (kind) *kind = activeKind;
  if (activeKind == KIND_DISPLAY || activeKind == KIND_EDIT || activeKind == KIND_EDIT_SECONDARY)
    if (CFormWindowViewHelper* helper = FormHelperOfKind(activeKind)) return std::max(0, helper->GetRecno());
  return 0;
}

QString CFvarTNGDoc::TitleOfKind(UINT kind) const {
  const CView* view = kind ? FindViewOfKind(kind) : nullptr;
  const CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
  return frame ? frame->GetWindowText() : QString();
}

int CFvarTNGDoc::PrintReport(int32_t recno, bool direct) {
  if (StopReportOutput(true) == 0) return -1;
  UINT sourceKind = 0;
  PrintRecordOfActiveWindow(&sourceKind);
  CPrintingView* view = nullptr;
  {
    WindowSubId printing(m_nWindowSubId, KIND_PRINTING);
    CFormWindowViewHelper* source = FormHelperOfKind(sourceKind);
    const CDBHeader* header = source ? source->GetHeader() : m_db.engPrimaryDBh();
    if (!header) return -1;
    TBOBJINFO form;
    tbGetCurrentFormName(*const_cast<CDBHeader*>(header), CUR_REPORT_PRINT, form, CURLOOKUP_CHECK_EXISTS);
    ShowPrintFormStatus(&form);
    view = dynamic_cast<CPrintingView*>(ShowWindowOfKindId(KIND_PRINTING, KIND_PRINTING));
  }
  if (!view) return -1;
  view->SetFormName({});
  view->SetDirect(direct);
  SetTemporaryTitle(JobTitle());
  const int result = view->PrintReport(recno, sourceKind, TitleOfKind(sourceKind));
  CloseView(view);
  if (CMainFrame* main = fwGetMainFrame()) main->SetIdleMessage();
  RestoreTitle();
  return result;
}

int CFvarTNGDoc::PrintPreview(int32_t recno) {
  if (StopReportOutput(true) == 0) return -1;
  UINT sourceKind = 0;
  PrintRecordOfActiveWindow(&sourceKind);
  m_nPreviewSourceKind = sourceKind;
  CPrintingView* view = nullptr;
  {
    WindowSubId preview(m_nWindowSubId, KIND_PRINT_PREVIEW);
    view = dynamic_cast<CPrintingView*>(ShowWindowOfKindId(KIND_PRINTING, KIND_PRINT_PREVIEW));
  }
  if (!view) return -1;
  if (view->PreviewReport(recno, sourceKind, TitleOfKind(sourceKind)) != 0) {
    CloseView(view);
    return -1;
  }
  return 0;
}

CPersistentViewHelper* CFvarTNGDoc::GetPreviewSourceView() const {
  return m_nPreviewSourceKind ? GetViewHelperOfKind(m_nPreviewSourceKind) : nullptr;
}

bool CFvarTNGDoc::printReport(const std::string& formName) {
  if (TestState(kBeepStates)) return false;
  CPrintingView* view = nullptr;
  {
    WindowSubId printing(m_nWindowSubId, KIND_PRINTING);
    view = dynamic_cast<CPrintingView*>(ShowWindowOfKindId(KIND_PRINTING, KIND_PRINTING));
  }
  if (!view) return false;
  view->SetFormName(formName);
  SetTemporaryTitle(JobTitle());
  UINT sourceKind = 0;
  PrintRecordOfActiveWindow(&sourceKind);
  const int result = view->PrintReport(0, sourceKind);
  CloseView(view);
  RestoreTitle();
  return result == 0;
}

bool CFvarTNGDoc::CanPrint() const {
  return fwHasPrinterSetUp() && !TestState(kNoPrintStates) && !IsMenuScreenDocument();
}

void CFvarTNGDoc::OnFilePrint(UINT id) {
  if (TestState(kBeepStates)) {
    MessageBeep(kBeep);
    return;
  }
  PrintReport(PrintRecordOfActiveWindow(nullptr), id == ID_FILE_PRINT_DIRECT);
}

void CFvarTNGDoc::OnFilePrintPreview() {
  const UINT active = WindowKindOf(GetActiveView());
  if (TestState(kBeepStates) || active == KIND_IMAGES || active == KIND_THUMBNAILS || active == KIND_IMAGE_ANNOTATION) {
    MessageBeep(kBeep);
    return;
  }
  PrintPreview(PrintRecordOfActiveWindow(nullptr));
}

void CFvarTNGDoc::OnUpdateFilePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(CanPrint()); }
