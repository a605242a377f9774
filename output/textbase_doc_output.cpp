// CFvarTNGDoc: the output commands: write jobs (Write Report to File, the
// clipboard), stopping output, the idle slices, and Copy Special.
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
#include "output/write_desc.h"
#include "output/html_preview_view.h"
#include "output/write_to_file_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/copy_special.h"
#include "textbase/report_window.h"
#include "textbase/textbase_doc.h"
#include "textbase/write_types.h"

namespace {

// While any of these is set, no report is printed or written.
constexpr uint32_t kNoOutputStates = 0x12080800;

constexpr UINT ID_COPY_SPECIAL_1 = 32918;
constexpr UINT ID_COPY_SPECIAL_2 = 32963;

// The application (0 or 1) of a Copy Special command.
size_t ApplicationOf(UINT command) { return command == ID_COPY_SPECIAL_2 ? 1 : 0; }

}  // namespace

// --- Copy Special ---

int CFvarTNGDoc::RunCopySpecial(int operation) {
  if (operation < 1 || operation > 4) return -1;
  const size_t application = operation <= 2 ? 0 : 1;
  return operation % 2 == 1 ? LoadCopySpecial(application) : CopySpecialToClipboard(application);
}

int CFvarTNGDoc::LoadCopySpecial(size_t application) {
  const uint32_t condition = application == 0 ? COND_COPY_SPECIAL_1 : COND_COPY_SPECIAL_2;
  const UINT command = application == 0 ? ID_COPY_SPECIAL_1 : ID_COPY_SPECIAL_2;
  SetState(condition, false);
  m_copySpecial[application].reset();
  const CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return -1;
  std::string textbaseIni, programIni;
  if (taccess(TACC_EXISTS, m_db.TextbaseName(), m_db.TextbaseFolder(), FK_INI) != ST_OK) return 0;
  tcatfname(m_db.TextbaseName(), m_db.TextbaseFolder(), FK_INI, textbaseIni);
  tcatfname("quillon", g_engineCtx ? g_engineCtx->programIniDir : std::string(), FK_INI, programIni);
  auto settings = std::make_unique<COPYSPECIAL>();
  const int read = docReadCopySpecial(static_cast<int>(application) + 1, textbaseIni, programIni, *header, *settings);
  if (read != 0) return read < 0 ? -1 : 0;
  const QString menu = QString::fromStdString(settings->menuText);
  m_copySpecial[application] = std::move(settings);
  SetState(condition, true);
  SetMenuItemText(command, 1, menu.isEmpty() ? nullptr : &menu);
  return 0;
}

int CFvarTNGDoc::CopySpecialToClipboard(size_t application) {
  const COPYSPECIAL* settings = m_copySpecial[application].get();
  if (!settings) return -1;
  CCopySpecialText text(*settings);
  CFldVal reader;
  reader.Initialize(m_db);
  // The record's value as the window holds it (unsaved changes count),
  // else as stored; a record that cannot be read adds nothing.
  const auto add = [&](int32_t recno, const CFValueList* pending) {
    if (reader.InitField(recno, settings->field, pending) != ST_OK) {
      m_db.ErrorDesc().Clear();
      return true;
    }
    return text.AddValue(reader.LoadField());
  };

  const UINT activeKind = WindowKindOf(GetActiveView());
  CFormWindowViewHelper* active = FormHelperOfKind(activeKind);
  if (active && (activeKind == KIND_DISPLAY || activeKind == KIND_EDIT)) {
    if (activeKind == KIND_EDIT && active->CheckBoxesBeforeSave() != 0) return -1;
    add(active->GetRecno(), active->GetValueList());
  } else {
    const CTBRSet* set = GetCurrentSet();
    const CRecSet* records = set ? set->getRecSet() : nullptr;
    if (!records || records->getSetCount() == 0) return -1;
    const CFValueList* pending = active ? active->GetValueList() : nullptr;
    if (settings->scope == COPYSCOPE_RECORD) {
      int32_t position = std::max<int32_t>(0, GetActiveRecordPosition());
      const int32_t recno = set->getSetRecno(MOVE_AT, position);
      if (recno < 0) return -1;
      add(recno, pending);
    } else {
      const CRecSet* order = settings->scope == COPYSCOPE_SORTED && set->getSortSet() ? set->getSortSet() : records;
      for (int32_t i = 0; i < order->getSetCount(); ++i)
        if (!add(order->getRecno(i), pending)) break;
    }
  }
  if (CFvarTNGApp* app = fwGetApp()) app->CopyTextToClipboard(QString::fromStdString(text.Finish()));
  return 0;
}

void CFvarTNGDoc::OnCopySpecial(UINT id) { RunCopySpecial(ApplicationOf(id) == 0 ? 2 : 4); }

void CFvarTNGDoc::OnUpdateCopySpecial(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(ApplicationOf(pCmdUI->m_nID) == 0 ? COND_COPY_SPECIAL_1 : COND_COPY_SPECIAL_2) != 0);
}

// --- write jobs ---

namespace {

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

CWriteToFileViewHelper* CFvarTNGDoc::WriteHelper() const {
  // The text writer, else the HTML writer: one job runs at a time.
  for (const UINT kind : {KIND_WRITE_TO_FILE, KIND_WRITE_TO_HTML}) {
    auto* view = dynamic_cast<CWriteToFileView*>(FindViewOfKind(kind));
    if (view && view->Helper().Job()) return &view->Helper();
  }
  auto* view = dynamic_cast<CWriteToFileView*>(FindViewOfKind(KIND_WRITE_TO_FILE));
  return view ? &view->Helper() : nullptr;
}

bool CFvarTNGDoc::IsWriting() const {
  const CWriteToFileViewHelper* writer = WriteHelper();
  return writer && writer->Job();
}

int CFvarTNGDoc::RunWriteJob(WRITEDESC* job, bool prepareOnly) {
  if (!job) return -20;
  if (job->writerKind != KIND_WRITE_TO_FILE && job->writerKind != KIND_WRITE_TO_HTML) {
    DropJob(job);
    return -20;
  }
  // A job the caller keeps between runs (mail: one run per message) is
  // written again by the writer it is bound to.
  if (job->callerEndsJob && job->writer) {
    CWriteToFileViewHelper* bound = WriteHelper();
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
  if (IsWriting()) {
    DropJob(job);
    return -20;
  }
  const auto writerOfKind = [this](UINT kind) -> CWriteToFileViewHelper* {
    auto* view = dynamic_cast<CWriteToFileView*>(FindViewOfKind(kind));
    return view ? &view->Helper() : nullptr;
  };
  CWriteToFileViewHelper* writer = writerOfKind(job->writerKind);
  if (!writer) {
    ShowWindowOfKind(job->writerKind);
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

CView* CFvarTNGDoc::OpenAppWindow(UINT kind, const std::string& file) {
  if (kind != KIND_HTML_PREVIEW) return nullptr;
  APPWINDOWPARAM parameter;
  parameter.file = file;
  auto* view = dynamic_cast<CHtmlPrevView*>(OpenAppWindow(kind, nullptr, parameter));
  if (!view) return nullptr;
  // The preview window already open shows the new page.
  if (view->PreviewFile() != file) {
    const int entry = docAppEntryOfKind(kind);
    view->OpenApplication(*this, m_appList.Entry(static_cast<size_t>(entry)), parameter);
  }
  return view;
}

int CFvarTNGDoc::CopyToClipboard(int formClass, int32_t recno) {
  const UINT previous = WindowKindOf(GetActiveView());
  if (IsWriting()) return -20;
  auto* job = new WRITEDESC;
  job->recno = recno;
  job->SetJob(formClass == 3 ? JOBCMD_COPY_REPORT : JOBCMD_COPY_RECORD, KIND_WRITE_TO_FILE, OUTKIND_CLIPBOARD);
  ShowWindowOfKind(KIND_WRITE_TO_FILE);
  CWriteToFileViewHelper* writer = WriteHelper();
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
  ShowSetStatus();
  if (previous) ActivateView(previous);
  return result;
}

void CFvarTNGDoc::OnWriteReportToFile() {
  const UINT previous = WindowKindOf(GetActiveRecordView());
  CAskReportToFile ask(fwGetMainFrame());
  if (ask.DoModal() != IDOK) return;
  const WRITETYPE* type = docWriteType(ask.GetFileType());
  if (!type) return;
  std::unique_ptr<OPENFILENAME> chosen =
      fwSaveFileDialog(fwGetMainFrame(), type->family, OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN);
  if (!chosen) return;
  CTX& ctx = *m_db.Ctx();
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
  if (RunWriteJob(job, false) != 0 && !aside) outDeleteFailedOutput(ctx, path);
  if (previous) ActivateView(previous);
}

void CFvarTNGDoc::OnUpdateWriteCommand(CCmdUI* pCmdUI) {
  const CFormWindowViewHelper* active = FormHelperOfKind(WindowKindOf(GetActiveView()));
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoOutputStates) && !(active && active->IsDesignSurface()) &&
                 !IsWriting());
}

void CFvarTNGDoc::OnCopyReport() { CopyToClipboard(3, 0); }

int CFvarTNGDoc::StopReportOutput(bool confirm) {
  if (CWriteToFileViewHelper* writer = WriteHelper(); writer && writer->Job()) {
    if (confirm && fwAskQuestion(*m_db.Ctx(), IDS_STOP_WRITING) != IDYES) return 0;
    writer->StopJob();
    return 1;
  }
  // Report formatting stops without a question, and the window stays with
  // what it has formatted.
  if (CReportWindow* report = ReportWindow()) return report->StopFormatting(false, true);
  return 1;
}

int CFvarTNGDoc::OpenMailTempFile(WRITEDESC* job, int kind, int mailFormat) {
  CTX& ctx = *m_db.Ctx();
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

bool CFvarTNGDoc::DoIdleWork() {
  // A write window takes every slice alone until it is done; then each
  // form window gets its slice: the report formats its next records.
  for (CView* view : GetViews())
    if (auto* writer = dynamic_cast<CWriteToFileView*>(view)) return writer->Helper().OnIdle() != 0;
  std::vector<CFormWindowViewHelper*> helpers;
  for (CView* view : GetViews())
    if (auto* form = dynamic_cast<CFormWindowView*>(view)) helpers.push_back(&form->Helper());
  for (CFormWindowViewHelper* helper : helpers)
    if (helper->OnIdle()) return true;
  return false;
}
