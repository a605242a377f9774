// The document's output commands (output/doc_output.h): write jobs (Write
// Report to File, the clipboard), stopping output, the idle slices.
#include <QString>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "forms/form_view_helper.h"
#include "forms/form_window_view.h"
#include "output/ask_report_to_file_dlg.h"
#include "output/doc_output.h"
#include "output/html_preview_view.h"
#include "output/write_desc.h"
#include "output/write_to_file_view.h"
#include "output/write_types.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

// While any of these is set, no report is printed or written.
constexpr uint32_t kNoOutputStates = 0x12080800;

constexpr WRITETYPE kWriteTypes[] = {
    {1, KIND_WRITE_TO_HTML, OUTKIND_HTML, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE, 12297},
    {2, KIND_WRITE_TO_FILE, OUTKIND_RTF, TextFileEncodingOption::eANSI, TXTBOM_NONE, 12319},
    {3, KIND_WRITE_TO_FILE, OUTKIND_TEXT, TextFileEncodingOption::eDefault, TXTBOM_UNICODE, 12320},
    {4, KIND_WRITE_TO_HTML, OUTKIND_POSITIONED_HTML, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE, 12297},
};

constexpr uint16_t IDS_STOP_WRITING = 17263;  // "Do you want to stop the write-to-file operation, ...?"

// Hands a job that could not run back: the writer would have freed it.
void DropJob(WRITEDESC* job) {
  if (job && job->writerOwnsJob) delete job;
}

}  // namespace

const WRITETYPE* docWriteType(int type) {
  for (const WRITETYPE& row : kWriteTypes)
    if (row.type == type) return &row;
  return nullptr;
}

CWriteToFileViewHelper* outputdoc::WriteHelper(const CFvarTNGDoc& document) {
  // The text writer, else the HTML writer: one job runs at a time.
  for (const UINT kind : {KIND_WRITE_TO_FILE, KIND_WRITE_TO_HTML}) {
    auto* view = dynamic_cast<CWriteToFileView*>(document.FindViewOfKind(kind));
    if (view && view->Helper().Job()) return &view->Helper();
  }
  auto* view = dynamic_cast<CWriteToFileView*>(document.FindViewOfKind(KIND_WRITE_TO_FILE));
  return view ? &view->Helper() : nullptr;
}

bool outputdoc::IsWriting(const CFvarTNGDoc& document) {
  const CWriteToFileViewHelper* writer = WriteHelper(document);
  return writer && writer->Job();
}

int outputdoc::RunWriteJob(CFvarTNGDoc& document, WRITEDESC* job, bool prepareOnly) {
  if (!job) return -20;
  if (job->writerKind != KIND_WRITE_TO_FILE && job->writerKind != KIND_WRITE_TO_HTML) {
    DropJob(job);
    return -20;
  }
  // A job the caller keeps between runs (mail: one run per message) is
  // written again by the writer it is bound to.
  if (job->callerEndsJob && job->writer) {
    CWriteToFileViewHelper* bound = WriteHelper(document);
    if (!bound || bound->Job() != job) return -20;
    bound->SetOutputFile(job->outputFile);
    if (prepareOnly) return 0;
    if (bound->BeginOutput(1) != 0) return -1;
    CWaitCursor wait;
    bound->WriteReport();
    return 0;
  }
  // A writer that is busy keeps its job: a second one is refused, never
  // bound in its place.
  if (IsWriting(document)) {
    DropJob(job);
    return -20;
  }
  const auto writerOfKind = [&document](UINT kind) -> CWriteToFileViewHelper* {
    auto* view = dynamic_cast<CWriteToFileView*>(document.FindViewOfKind(kind));
    return view ? &view->Helper() : nullptr;
  };
  CWriteToFileViewHelper* writer = writerOfKind(job->writerKind);
  if (!writer) {
    document.ShowWindowOfKind(job->writerKind);
    writer = writerOfKind(job->writerKind);
  }
  if (!writer) {
    DropJob(job);
    return -20;
  }
  if (writer->BindJob(3, 16, job) != 0) {
    writer->EndJob();
    return -20;
  }
  writer->SetOutputFile(job->outputFile);
  if (prepareOnly) return 0;
  if (writer->BeginOutput(1) != 0) {
    // Nothing to write (said): the job ends, and a file made for it goes.
    writer->EndJob();
    return -1;
  }
  if (job->command == JOBCMD_WRITE_TO_FILE) {
    job->ShowProgress();
    writer->WriteReport();
  } else {
    CWaitCursor wait;
    writer->WriteReport();
  }
  if (!job->callerEndsJob && !job->progressShown) writer->EndJob();
  return 0;
}

CView* outputdoc::OpenAppWindow(CFvarTNGDoc& document, UINT kind, const std::string& file) {
  if (kind != KIND_HTML_PREVIEW) return nullptr;
  APPWINDOWPARAM parameter;
  parameter.file = file;
  auto* view = dynamic_cast<CHtmlPrevView*>(document.OpenAppWindow(kind, nullptr, parameter));
  if (!view) return nullptr;
  // The preview window already open shows the new page.
  if (view->PreviewFile() != file) {
    const int entry = docAppEntryOfKind(kind);
    view->OpenApplication(document, document.AppList().Entry(static_cast<size_t>(entry)), parameter);
  }
  return view;
}

int outputdoc::CopyToClipboard(CFvarTNGDoc& document, int formClass, int32_t recno) {
  const UINT previous = CFvarTNGDoc::WindowKindOf(document.GetActiveView());
  if (IsWriting(document)) return -20;
  auto* job = new WRITEDESC;
  job->recno = recno;
  job->SetJob(formClass == 3 ? JOBCMD_COPY_REPORT : JOBCMD_COPY_RECORD, KIND_WRITE_TO_FILE, OUTKIND_CLIPBOARD);
  document.ShowWindowOfKind(KIND_WRITE_TO_FILE);
  CWriteToFileViewHelper* writer = WriteHelper(document);
  if (!writer) {
    delete job;
    return -20;
  }
  int result = -1;
  if (writer->BindJob(formClass, 16, job) == 0) {
    writer->SetOutputFile(nullptr);
    if (writer->BeginOutput(1) == 0) {
      CWaitCursor wait;
      writer->WriteReport();
      if (job->clipboardText) {
        if (CFvarTNGApp* app = fwGetApp()) app->CopyTextToClipboard(QString::fromStdString(*job->clipboardText));
        result = 0;
      }
    }
  }
  writer->EndJob();
  document.ShowSetStatus();
  if (previous) document.ActivateView(previous);
  return result;
}

void outputdoc::OnWriteReportToFile(CFvarTNGDoc& document) {
  const UINT previous = CFvarTNGDoc::WindowKindOf(document.GetActiveRecordView());
  CAskReportToFile ask(fwGetMainFrame());
  if (ask.DoModal() != IDOK) return;
  const WRITETYPE* type = docWriteType(ask.GetFileType());
  if (!type) return;
  std::unique_ptr<OPENFILENAME> chosen =
      fwSaveFileDialog(fwGetMainFrame(), type->family, OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN);
  if (!chosen) return;
  CTX& ctx = *document.GetDBCtx()->Ctx();
  const std::string path = chosen->lpstrFile;
  // Written aside: a failed or stopped report leaves the older file whole.
  tagTFILE* file = tFileOpen(ctx, path, TFO_REPLACE);
  if (!file) {
    // A file that cannot be made is said, never passed over.
    fwCheckCtxError(ctx);
    return;
  }
  txtfInitOutput(file, type->encoding, type->bomOption);
  auto* job = new WRITEDESC;
  job->SetJob(JOBCMD_WRITE_TO_FILE, type->writerKind, type->outputKind);
  job->outputFile = file;
  job->outputFileName = path;
  const bool aside = tWritesAside(file);
  if (RunWriteJob(document, job, false) != 0 && !aside) outDeleteFailedOutput(ctx, path);
  if (previous) document.ActivateView(previous);
}

void outputdoc::OnUpdateWriteCommand(CFvarTNGDoc& document, CCmdUI* pCmdUI) {
  const CFormWindowViewHelper* active =
      document.FormHelperOfKind(CFvarTNGDoc::WindowKindOf(document.GetActiveView()));
  pCmdUI->Enable(document.TestState(COND_TEXTBASE_OPEN) && !document.TestState(kNoOutputStates) &&
                 !(active && active->IsDesignSurface()) && !IsWriting(document));
}

void outputdoc::OnCopyReport(CFvarTNGDoc& document) { CopyToClipboard(document, 3, 0); }

int outputdoc::StopWriting(CFvarTNGDoc& document, bool confirm) {
  if (CWriteToFileViewHelper* writer = WriteHelper(document); writer && writer->Job()) {
    if (confirm && fwAskQuestion(*document.GetDBCtx()->Ctx(), IDS_STOP_WRITING) != IDYES) return 0;
    writer->StopJob();
    return 1;
  }
  return -1;
}

int outputdoc::OpenMailTempFile(CFvarTNGDoc& document, WRITEDESC* job, int kind, int mailFormat) {
  CTX& ctx = *document.GetDBCtx()->Ctx();
  tagTFILE* file = tTempFileOpen(ctx, kind, 0);
  if (!file) {
    fwCheckCtxError(ctx);
    return -1;
  }
  switch (mailFormat) {
    case 1: txtfInitOutput(file, TextFileEncodingOption::eDefault, TXTBOM_UNICODE); break;
    case 2: txtfInitOutput(file, TextFileEncodingOption::eANSI, TXTBOM_NONE); break;
    case 3:
    case 5: txtfInitOutput(file, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE); break;
    // A message body is UTF-8 without a mark: the stack sends it as such.
    case 0:
    case 4: txtfInitOutput(file, TextFileEncodingOption::eUTF8, TXTBOM_NONE); break;
    default: break;
  }
  job->outputFile = file;
  job->outputFileName = file->path;
  return 0;
}

bool outputdoc::DoIdleWork(CFvarTNGDoc& document) {
  // A write window takes every slice alone until it is done; then each
  // form window gets its slice: the report formats its next records.
  for (CView* view : document.GetViews())
    if (auto* writer = dynamic_cast<CWriteToFileView*>(view)) return writer->Helper().OnIdle() != 0;
  std::vector<CFormWindowViewHelper*> helpers;
  for (CView* view : document.GetViews())
    if (auto* form = dynamic_cast<CFormWindowView*>(view)) helpers.push_back(&form->Helper());
  for (CFormWindowViewHelper* helper : helpers)
    if (helper->OnIdle()) return true;
  return false;
}
