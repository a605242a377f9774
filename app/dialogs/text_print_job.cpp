// Text print jobs: the print dialog, the output, the closing message.
#include "app/dialogs/text_print_job.h"

#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/dialogs/text_printer.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/textfile.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/print_job.h"
#include "platform/framework/message_box.h"

namespace {

constexpr uint16_t IDS_FILE_CREATED = 17201;
constexpr uint16_t IDS_PRINTING_COMPLETED = 17202;
constexpr DWORD kOwnDialogFlags = PD_NOSELECTION | PD_NOPAGENUMS | PD_SHOWHELP | PD_USEDEVMODECOPIESANDCOLLATE;
constexpr DWORD kSaveAsFlags = OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN;

// The box font at the printer's resolution.
QFont PrinterFont(CTX& ctx, QPrinter* printer) {
  auto* app = dynamic_cast<CAppContext*>(&ctx);
  const int dpi = printer ? framework::GetDeviceCaps(*printer, framework::LOGPIXELSY) : 0;
  return app ? ToQFont(app->boxLogFont, dpi) : QFont();
}

// A failure already reported (a full disk told while the lines were
// written) leaves nothing pending: nothing more is said.
void ReportPendingError(CTX& ctx) {
  if (uCheckError(ctx, nullptr) == 0) return;
  fwReportSystemError(ctx, ctx.errorDesc);
  ctx.errorDesc.Clear();
}

}  // namespace

TEXTPRINTJOB::TEXTPRINTJOB() = default;
TEXTPRINTJOB::~TEXTPRINTJOB() {
  // A job dropped without its end leaves no open file behind, and puts
  // nothing in the older file's place.
  if (mode == TEXTPRINT_FILE && output) tdiscard(output);
}

std::unique_ptr<TEXTPRINTJOB> fwBeginTextPrint(CTX& ctx, CWnd* owner, CPrintDialog* dialog) {
  auto job = std::make_unique<TEXTPRINTJOB>();
  job->ctx = &ctx;
  job->owner = owner;
  if (!dialog) {
    job->ownDialog = std::make_unique<CPrintDialog>(false, kOwnDialogFlags, owner);
    dialog = job->ownDialog.get();
    dialog->m_pd.nFromPage = dialog->m_pd.nMinPage = 1;
    dialog->m_pd.nToPage = dialog->m_pd.nMaxPage = 0xFFFF;
    dialog->m_pd.nCopies = 1;
    int result = IDCANCEL;
    {
      HelpContextScope help(HELP_PRINT);
      CWinApp* app = AfxGetApp();
      result = app ? app->DoPrintDialog(dialog) : static_cast<int>(dialog->DoModal());
    }
    if (result != IDOK) return nullptr;
  }
  job->printDialog = dialog;
  // A PDF file named in the print dialog is where the pages go; another
  // file asks for the text file to write.
  const bool pdf = dialog->GetPdfFile().endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
  job->mode = dialog->PrintToFile() && !pdf ? TEXTPRINT_FILE : TEXTPRINT_PRINTER;
  if (job->mode == TEXTPRINT_PRINTER) {
    QPrinter* printer = dialog->GetPrinter();
    job->printer = CTextPrinter::Open(ctx, printer, PrinterFont(ctx, printer), QString::fromStdString(ctx.appTitle));
    if (job->printer) job->output = job->printer->Output();
  } else {
    std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(owner, FAMILY_TEXT_FILE, kSaveAsFlags);
    if (!chosen) return nullptr;
    job->outputFileName = chosen->lpstrFile;
    fwFreeFileDialog(chosen);
    job->output = tFileOpen(ctx, job->outputFileName, TFO_REPLACE);
    if (job->output && txtfInitOutput(job->output, TextFileEncodingOption::eDefault, TXTBOM_UNICODE) != ST_OK) {
      tdiscard(job->output);
      job->output = nullptr;
    }
  }
  if (!job->output) {
    ReportPendingError(ctx);
    return nullptr;
  }
  return job;
}

void fwEndTextPrint(TEXTPRINTJOB& job) {
  CTX& ctx = *job.ctx;
  if (job.mode == TEXTPRINT_PRINTER) {
    const bool printed = job.printer && job.printer->Finish();
    job.output = nullptr;
    job.printer.reset();
    if (printed) {
      fwReportMessage(ctx, FWMB_INFORMATION, IDS_PRINTING_COMPLETED);
    } else {
      ReportPendingError(ctx);
    }
  } else if (job.output) {
    const STATUS closed = tclose(job.output);
    job.output = nullptr;
    if (closed == ST_OK) {
      fwReportMessage(ctx, FWMB_INFORMATION, IDS_FILE_CREATED, job.outputFileName);
    } else {
      ReportPendingError(ctx);
    }
  }
  job.ownDialog.reset();
  job.printDialog = nullptr;
}
