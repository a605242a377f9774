// The import run: conversion, worker and status dialog, result messages.
#include "exchange/import_run.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/xml_convert.h"
#include "exchange/convert_xml_status.h"
#include "exchange/exception_file_view.h"
#include "platform/framework/message_box.h"
#include "platform/profile/private_profile.h"
#include "textbase/records_changed.h"
#include "textbase/textbase_doc.h"

namespace {

// Takes a filled import record from conversion to result message and provides the status dialog
// shown meanwhile. imxImportWithStatus names the exception file, converts XML, lets the caller
// prepare, initialises the engine's import and starts the worker. The worker raises the counts in
// the record while CImportStatus reads them for display, and after the run the same counts choose
// and fill the result text. The order matters: the caller's preparation must precede the engine's
// initialisation, and the converted file may go only when the import has been destroyed.
enum : int {
  IDC_IMPORT_REJECTED = 3086,
  IDC_IMPORT_THIRD = 3087,
  IDC_IMPORT_THIRD_LABEL = 3290,
  IDC_IMPORT_AMENDED_LABEL = 3291,
  IDC_IMPORT_DELETED_LABEL = 3292,
  IDC_IMPORT_PHASE_RECORDS = 1229,
  IDC_IMPORT_PHASE_TERMS = 1230,
  IDC_IMPORT_PHASE_WORDS = 1231,
};
constexpr UINT kImportStatusTemplate = 2836;
constexpr UINT kExceptionFileKind = 146;
constexpr UINT kExpressImportStatusTemplate = 2838;

bool OpenWithDesktop(const std::string& path) {
  // fromLocalFile keeps characters such as # or % as part of the file name instead of having them
  // read as URL syntax.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

IMPORTFILEOPENER& Opener() {
  // Built on first use with the desktop's opener, then shared by the whole program until it is
  // replaced.
  static IMPORTFILEOPENER opener = OpenWithDesktop;
  return opener;
}

}  // namespace

uint16_t imxImportResultId(const IMPDESC& desc, bool textbaseLogs) {
  if (desc.rejected.load() == 0) return IDS_IMPORT_DONE;
  // Only a rejected record that reached the file makes the message point to it: 5 rejected with 3
  // not kept name the file, while 5 with 5 not kept fall through to the log or the plain message.
  if ((desc.writeExceptions & 1) && !desc.exceptionFile.empty() && desc.rejected.load() > desc.rejectedNotKept.load())
    return IDS_IMPORT_DONE_EXCEPTIONS;
  return textbaseLogs ? IDS_IMPORT_DONE_LOG : IDS_IMPORT_DONE;
}

std::string imxImportResultText(CTX& ctx, const IMPDESC& desc, const std::string& word, const std::string& file,
                                bool textbaseLogs, bool endedOnError, uint16_t notCompleteId) {
  std::string third;
  wuLoadString(ctx, third, imxThirdCountWord(desc));
  const uint16_t id = imxImportResultId(desc, textbaseLogs);
  // The messages format the counts with %li, so they are passed as long; a narrower type would not
  // match the placeholder.
  const long added = static_cast<long>(desc.added.load());
  const long rejected = static_cast<long>(desc.rejected.load());
  const long replaced = static_cast<long>(desc.replaced.load());
  const int h = desc.elapsedH.load(), m = desc.elapsedM.load(), s = desc.elapsedS.load();
  std::string text, more;
  // An error takes precedence over notCompleteId. These texts carry no pointer to the exception
  // file or log, so it is added as a line of its own, chosen by the id the plain result would have
  // had.
  if (endedOnError || notCompleteId) {
    wuLoadString(ctx, text, endedOnError ? uint16_t{IDS_IMPORT_STOPPED_ERROR} : notCompleteId, word, file, added,
                 rejected, replaced, third, h, m, s);
    if (id == IDS_IMPORT_DONE_EXCEPTIONS) wuLoadString(ctx, more, IDS_IMPORT_SEE_EXCEPTIONS, desc.exceptionFile);
    if (id == IDS_IMPORT_DONE_LOG) wuLoadString(ctx, more, IDS_IMPORT_SEE_LOG);
    if (!more.empty()) text += "\n" + more;
  } else if (id == IDS_IMPORT_DONE_EXCEPTIONS) {
    wuLoadString(ctx, text, id, word, file, added, rejected, replaced, third, h, m, s, desc.exceptionFile);
  } else {
    wuLoadString(ctx, text, id, word, file, added, rejected, replaced, third, h, m, s);
  }
  // skipped is the full count and skips holds the first places with their reasons, so 12 skipped
  // with 10 listed give ten lines and the dots.
  if (const uint32_t skipped = desc.skipped.load()) {
    std::string lines;
    for (const std::string& where : desc.skips) lines += "\n  " + where;
    if (skipped > desc.skips.size()) lines += "\n  ...";
    wuLoadString(ctx, more, IDS_IMPORT_SKIPPED, static_cast<long>(skipped), lines);
    text += "\n" + more;
  }
  if (const uint32_t lost = desc.rejectedNotKept.load()) {
    wuLoadString(ctx, more, IDS_IMPORT_NOT_KEPT, static_cast<long>(lost));
    text += "\n" + more;
  }
  return text;
}

uint16_t imxThirdCountWord(const IMPDESC& desc) {
  switch (desc.thirdCount) {
    case IMPTHIRD_AMENDED: return IDS_IMPORT_THIRD_AMENDED;
    case IMPTHIRD_DELETED: return IDS_IMPORT_THIRD_DELETED;
    default: return IDS_IMPORT_THIRD_REPLACED;
  }
}

void imxSetExceptionFileOpener(IMPORTFILEOPENER opener) {
  // An empty opener puts the desktop's back rather than leave none to call.
  Opener() = opener ? std::move(opener) : IMPORTFILEOPENER(OpenWithDesktop);
}

// Static because the constructor needs the template for its base class, before this object's own
// members exist.
UINT CImportStatus::TemplateFor(const IMPDESC& desc) {
  return desc.method == IMPMETHOD_EXPRESS ? kExpressImportStatusTemplate : kImportStatusTemplate;
}

// The record is kept by reference and must outlive the dialog. Its status goes to the base class
// and is the same one the worker is run with.
CImportStatus::CImportStatus(IMPDESC& desc, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(TemplateFor(desc), desc.status, ctx, parent), m_desc(desc) {}

bool CImportStatus::OnInitDialog() {
  const bool ok = CWorkStatusDlg::OnInitDialog();
  const uint8_t match = m_desc.match;
  auto show = [this](int id, bool visible) {
    // An item that the template lacks is passed over, so one piece of code serves both templates.
    if (CWnd* item = GetDlgItem(id)) item->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  };
  // These two labels only lend their wording to the third label below and stay hidden, which keeps
  // the words in the template rather than in the code.
  show(IDC_IMPORT_AMENDED_LABEL, false);
  show(IDC_IMPORT_DELETED_LABEL, false);
  // Without matching, or with matches rejected, the third count has nothing to tell and is hidden.
  // Replacing whole records takes none of the branches and keeps the label as the template has it.
  if (match <= IMPMATCH_REJECT) {
    show(IDC_IMPORT_THIRD_LABEL, false);
    show(IDC_IMPORT_THIRD, false);
  } else if (match == IMPMATCH_APPEND || match == IMPMATCH_REPLACE_FIELDS) {
    SetDlgItemText(IDC_IMPORT_THIRD_LABEL, GetDlgItemText(IDC_IMPORT_AMENDED_LABEL));
  } else if (match == IMPMATCH_DELETE_RECORD) {
    SetDlgItemText(IDC_IMPORT_THIRD_LABEL, GetDlgItemText(IDC_IMPORT_DELETED_LABEL));
  }
  for (int id : {IDC_IMPORT_PHASE_RECORDS, IDC_IMPORT_PHASE_TERMS, IDC_IMPORT_PHASE_WORDS}) show(id, false);
  return ok;
}

void CImportStatus::ShowProgress() {
  SetDlgItemText(IDC_STATUS_COUNT, QString::number(m_desc.added.load()));
  SetDlgItemText(IDC_IMPORT_REJECTED, QString::number(m_desc.rejected.load()));
  SetDlgItemText(IDC_IMPORT_THIRD, QString::number(m_desc.replaced.load()));
  if (m_desc.method != IMPMETHOD_EXPRESS) return;
  const int state = m_desc.getFastLoadState();
  const int lines[] = {IDC_IMPORT_PHASE_RECORDS, IDC_IMPORT_PHASE_TERMS, IDC_IMPORT_PHASE_WORDS};
  // States 1, 2 and 3 stand for the three lines in order: state 2 shows the terms line and hides
  // the others, and a state outside that range hides all three.
  for (int i = 0; i < 3; ++i)
    if (CWnd* item = GetDlgItem(lines[i])) item->ShowWindow(state == i + 1 ? SW_SHOW : SW_HIDE);
  const bool loading = state >= FASTLOAD_RECORDS && state <= FASTLOAD_WORDS;
  // The busy pointer is made once when loading starts and kept through its phases; without the
  // test for an existing one each refresh would build another.
  if (loading && !m_wait)
    m_wait = std::make_unique<CWaitCursor>();
  else if (!loading)
    m_wait.reset();
}

// 0 stands for no end message, so imxImportWithStatus stays silent about a stop the user has just
// confirmed.
void CImportStatus::OnStopConfirmed() { m_desc.endMessageId = 0; }

int imxImportThreadProc(CImportCtx* import, IMPDESC* desc) {
  int delay = 0;
  if (g_engineCtx) {
    std::string file, section;
    g_engineCtx->GetSettingsFile(0, file, section);
    delay = GetPrivateProfileInt(section, "RecordDelay", 0, file);
  }
  return imxRunImport(*import, *desc, delay);
}

int imxImportWithStatus(CFvarTNGDoc* document, CDBCtx& dbctx, IMPDESC& desc, const std::function<bool()>& prepare) {
  CTX& ctx = *dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  // The header is needed again after the run, to ask for the log file, so a null one must stop
  // here.
  if (!header) return 0;
  // Rejected records always go to an exception file, where their reasons
  // stand beside them: the one chosen, else the first free one beside the
  // import file (named before an XML file is converted, so beside the
  // user's file rather than the converted one).
  if (desc.exceptionFile.empty()) desc.GetExceptionFileName();
  // Set for every caller, because imxImportResultId names the exception file only when this bit is
  // on.
  desc.writeExceptions |= 1;
  std::string converted;
  if (desc.format == IMPFMT_XML) {
    XMLTransCtx conversion;
    conversion.Initialize(dbctx, desc);
    // The dialog shows the phases; the error is shown once it has closed.
    if (imxConvertWithStatus(dbctx, conversion) != ST_OK) {
      fwCheckDbError(&dbctx, 0, nullptr, 1);
      return 0;
    }
    // After the conversion importFile names the converted file, remembered here for deletion,
    // while xmlFile is what the messages show.
    converted = desc.importFile;
  }
  // Each way out after the conversion has to call this, or the converted file stays behind. For
  // the other formats the name is empty, so the user's own import file is not deleted.
  auto removeConverted = [&] {
    if (!converted.empty()) tdelete(ctx, converted);
  };
  // Comes after the conversion, which may fail, and before Initialize, so that whatever it sets in
  // the record is there when the engine reads it.
  if (prepare && !prepare()) {
    removeConverted();
    return 0;
  }
  CImportCtx import;
  if (import.Initialize(dbctx, desc, 1) != ST_OK || import.InitializeImport() != 0) {
    // A pending database error is reported in place of the end message, so one failure brings one
    // message.
    if (dbctx.ErrorDesc().Pending())
      fwCheckDbError(&dbctx, 0, nullptr, 1);
    else if (desc.endMessageId && desc.endMessageId != IDS_IMPORT_NEVER_SHOWN)
      fwReportMessage(ctx, 0, desc.endMessageId);
    removeConverted();
    return 0;
  }
  desc.status.askInDialog.store(1);
  // The engine's status line for the run, if it leaves one, from its
  // second character on.
  CMainFrame* main = desc.idleText.size() > 1 ? fwGetMainFrame() : nullptr;
  // main is null when the engine left no text, and that also skips putting the status line back
  // after the run.
  if (main) {
    const QString idle = QString::fromStdString(desc.idleText.substr(1));
    main->SetIdleMessage(&idle);
  }
  // Both calls capture by reference and the import is destroyed right afterwards, so docRunWorker
  // must not return before the worker has finished.
  docRunWorker(dbctx, desc.status, WORKER_BUSY | WORKER_LONG_RUN | WORKER_ABORT,
               [&] { imxImportThreadProc(&import, &desc); },
               [&] {
                 CImportStatus dialog(desc, ctx);
                 dialog.DoModal();
               });
  import.Destroy();
  if (main) main->SetIdleMessage();
  // Records replaced or amended show anew in the windows on them, behind
  // the result.
  if (desc.replaced.load() > 0) docRecordsWritten(dbctx, {});
  // Kept in a variable because the result text and its icon still depend on it after the error has
  // been shown.
  const bool errorPending = dbctx.ErrorDesc().Pending();
  if (errorPending)
    fwCheckDbError(&dbctx, 0, nullptr, 1);
  else if (desc.endMessageId && desc.endMessageId != IDS_IMPORT_NEVER_SHOWN)
    fwReportMessage(ctx, 0, desc.endMessageId);
  removeConverted();

  std::string word;
  wuLoadString(ctx, word, IDS_IMPORT_WORD);
  // For XML importFile is now the converted file, already deleted. Several documents are told by
  // their folder and dots instead of one name.
  std::string file = desc.format == IMPFMT_XML ? desc.xmlFile : desc.importFile;
  if (desc.kind == IMPKIND_DOCUMENT && desc.docFiles.size() > 1) file = desc.docFolder + "...";
  const bool logs = header->Database().LogFile() != nullptr;
  const uint16_t id = imxImportResultId(desc, logs);
  // The first reasons, with their lines, so that a rejection says why
  // without opening anything.
  std::string reasons;
  if (!desc.rejections.empty()) {
    std::string lines;
    for (const std::string& reason : desc.rejections) lines += "\n  " + reason;
    if (static_cast<long>(desc.rejected.load()) > static_cast<long>(desc.rejections.size())) lines += "\n  ...";
    wuLoadString(ctx, reasons, IDS_IMPORT_FIRST_REASONS, lines);
  }
  // A run that ended on an error (the server gone, the exception file
  // full) says it stopped, after the error itself, with what it stored.
  const std::string result = imxImportResultText(ctx, desc, word, file, logs, errorPending);
  int answer = 0;
  // With another message box up the result is not shown, and answer stays 0, so the exception file
  // is not opened either.
  if (!ctx.msgBoxUp) {
    if (id == IDS_IMPORT_DONE_EXCEPTIONS)
      answer = fwReportMessage(ctx, FWMB_QUESTION, IDS_IMPORT_RESULT_OPEN, result, reasons);
    else
      fwReportMessage(ctx, errorPending ? MB_ICONEXCLAMATION : MB_ICONINFORMATION, IDS_IMPORT_RESULT, result, reasons);
  }
  if (desc.notAllUpdated.load()) fwReportMessage(ctx, MB_ICONINFORMATION, IDS_IMPORT_NOT_ALL_UPDATED);
  // The exception file opens when the user takes the offer; the program's
  // own window shows it when no program of the desktop takes it.
  if (id == IDS_IMPORT_DONE_EXCEPTIONS && answer == IDYES && !Opener()(desc.exceptionFile) && document) {
    // The conditions are tested left to right, so this is reached only after the user agreed and
    // the opener answered false. The cast gives null when no such window was had, and then nothing
    // happens.
    if (auto* view = dynamic_cast<CExcpFileView*>(document->ShowWindowOfKind(kExceptionFileKind)))
      view->SetFileName(desc.exceptionFile);
  }
  // A run that started counts as run even when it ended on an error; the record's counts tell how
  // far it came.
  return 1;
}
