// CPrintDialog over QPrintDialog and QPrinter; the application's kept
// printer choice.
#include "platform/framework/print_dialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/message_box.h"
#include "platform/framework/win_app.h"

namespace framework {

// Copies a printer choice between QPrinter and PrinterSettings, and runs the print dialog around
// one QPrinter made on first use. DoPrintDialog fills a dialog from the application's kept
// settings or the default printer; DoModal then settles whether a PDF file is offered, and
// ShowDialog turns the flags into Qt options and the user's answers back into flags. An accepted
// choice that does not print to a file is captured for the next dialog. In the settings an empty
// printerName stands for a file printer, which is why it is filled for the native format alone.
PrinterSettings CapturePrinterSettings(const QPrinter& printer) {
  PrinterSettings settings;
  if (printer.outputFormat() == QPrinter::NativeFormat) settings.printerName = printer.printerName();
  settings.outputFileName = printer.outputFileName();
  settings.pageLayout = printer.pageLayout();
  settings.copies = printer.copyCount();
  settings.collate = printer.collateCopies();
  return settings;
}

void ApplyPrinterSettings(const PrinterSettings& settings, QPrinter* printer) {
  // The device is selected first, so that the layout, copies and collation below are set on the
  // device that will print.
  if (settings.printerName.isEmpty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer->setPrinterName(settings.printerName);
  }
  printer->setOutputFileName(settings.outputFileName);
  // A default-made QPageLayout is invalid; settings without a layout leave the device's own page
  // in place.
  if (settings.pageLayout.isValid()) printer->setPageLayout(settings.pageLayout);
  printer->setCopyCount(settings.copies);
  printer->setCollateCopies(settings.collate);
}

}  // namespace framework

CPrintDialog::CPrintDialog(bool bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  m_pd.Flags = dwFlags;
  // Added to the caller's flags, so PD_PRINTSETUP passed in dwFlags has the same effect;
  // IsSetupOnly reads just the flag.
  if (bPrintSetupOnly) m_pd.Flags |= PD_PRINTSETUP;
}

// Defined here because the header only forward-declares QPrinter, and unique_ptr needs the
// complete type to delete it.
CPrintDialog::~CPrintDialog() = default;

QPrinter* CPrintDialog::GetPrinter() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return m_printer.get();
}

bool CPrintDialog::GetDefaults() {
  // An installed responder stands in for the machine: its default printer is used as the path of a
  // PDF file, and an empty one means there is no printer. On false the dialog's printer and
  // m_bHasPrinter stay untouched.
  if (auto* responder = platform::CommonDialogResponder::current()) {
    if (responder->defaultPrinter().isEmpty()) return false;
    GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    GetPrinter()->setOutputFileName(responder->defaultPrinter());
  } else {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return false;
    GetPrinter()->setPrinterName(info.printerName());
    // Drops a file name left by an earlier PDF choice, so that output goes to the printer.
    GetPrinter()->setOutputFileName({});
  }
  m_bHasPrinter = true;
  return true;
}

QStringList CPrintDialog::InstalledPrinters() {
  if (auto* responder = platform::CommonDialogResponder::current())
    return responder->defaultPrinter().isEmpty() ? QStringList() : QStringList{QStringLiteral("PDF")};
  // Commands ask at every idle update: the print system is asked again
  // after a few seconds, not each time.
  static QStringList names;
  static QElapsedTimer asked;
  // The timer is invalid until first started, so the first call asks at once. The answer, even an
  // empty list, then serves every dialog for 3000 ms: a call after 2900 ms gets the old names, one
  // after 3100 ms asks again.
  if (!asked.isValid() || asked.hasExpired(3000)) {
    names = QPrinterInfo::availablePrinterNames();
    asked.start();
  }
  return names;
}

void CPrintDialog::OfferChoices() {
  QPrinter* printer = GetPrinter();
  const bool toFile = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
  m_bOffersPdf = toFile || InstalledPrinters().isEmpty();
  // A PDF file already named by the set-up is kept, and with printers installed the printer stays
  // as it is. Only without both does the fallback file below apply.
  if (!m_bOffersPdf || toFile) return;
  // No printer: the PDF file is the choice the dialog starts from.
  QString file = m_strDefaultPdf;
  if (file.isEmpty()) file = QDir::home().filePath(QStringLiteral("print.pdf"));
  printer->setPrinterName({});
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
}

INT_PTR CPrintDialog::DoModal() {
  // Comes before the base class runs the dialog, since ShowDialog reads m_bOffersPdf.
  if (!IsSetupOnly()) OfferChoices();
  return CCommonDialog::DoModal();
}

QString CPrintDialog::GetPdfFile() {
  QPrinter* printer = GetPrinter();
  return printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
}

void CPrintDialog::ChoosePdfFile(const QString& path) {
  QPrinter* printer = GetPrinter();
  printer->setPrinterName({});
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(path);
}

QString CPrintDialog::GetDeviceName() {
  QPrinter* printer = GetPrinter();
  return printer->outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : printer->printerName();
}

QString CPrintDialog::GetDriverName() {
  return GetPrinter()->outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : QStringLiteral("CUPS");
}

QString CPrintDialog::GetPortName() {
  QPrinter* printer = GetPrinter();
  return printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
}

framework::PrinterSettings CPrintDialog::GetSettings() { return framework::CapturePrinterSettings(*GetPrinter()); }

void CPrintDialog::SetSettings(const framework::PrinterSettings& settings) {
  framework::ApplyPrinterSettings(settings, GetPrinter());
  m_bHasPrinter = true;
}

INT_PTR CPrintDialog::ShowDialog(QWidget* owner) {
  QPrinter* printer = GetPrinter();
  // The Qt dialog works on the member printer itself, so after acceptance the device, file, copies
  // and collation are read back from there.
  QPrintDialog dialog(printer, owner);
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
  // Without a printer the PDF file is offered whatever the flags say.
  if (!(m_pd.Flags & PD_HIDEPRINTTOFILE) || m_bOffersPdf) options |= QAbstractPrintDialog::PrintToFile;
  if (!IsSetupOnly()) {
    options |= QAbstractPrintDialog::PrintCollateCopies;
    if (!(m_pd.Flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
    if (!(m_pd.Flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  }
  dialog.setOptions(options);
  dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
  if (m_pd.Flags & PD_PAGENUMS) dialog.setFromTo(m_pd.nFromPage, m_pd.nToPage);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  // Reached only on acceptance, so a cancelled dialog leaves the caller's flags alone. The result
  // bits are cleared before being set anew: flags 0x6 (PD_NOSELECTION and PD_PAGENUMS) become 0x4
  // when the user picks all pages on a printer without collation, and GetFromPage then answers -1.
  m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE | PD_COLLATE);
  if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
    m_pd.Flags |= PD_PAGENUMS;
    m_pd.nFromPage = static_cast<WORD>(dialog.fromPage());
    m_pd.nToPage = static_cast<WORD>(dialog.toPage());
  } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
    m_pd.Flags |= PD_SELECTION;
  }
  if (!printer->outputFileName().isEmpty()) m_pd.Flags |= PD_PRINTTOFILE;
  if (printer->collateCopies()) m_pd.Flags |= PD_COLLATE;
  m_pd.nCopies = static_cast<WORD>(printer->copyCount());
  return IDOK;
}

INT_PTR CPrintDialog::AfterChoice(INT_PTR result) {
  m_bHasPrinter = true;
  return result;
}

int CWinApp::DoPrintDialog(CPrintDialog* pPD) {
  // The kept choice takes precedence over the default printer. GetDefaults may fail without harm
  // to the call: a dialog that is not set-up only then offers a PDF file.
  if (m_printerSettings) {
    pPD->SetSettings(*m_printerSettings);
  } else {
    pPD->GetDefaults();
  }
  const int result = static_cast<int>(pPD->DoModal());
  // Printing to a file is this job's choice, not the application's printer.
  if (result == IDOK && !pPD->PrintToFile())
    m_printerSettings = std::make_unique<framework::PrinterSettings>(pPD->GetSettings());
  return result;
}

void CWinApp::SetPrinterSettings(const framework::PrinterSettings& settings) {
  m_printerSettings = std::make_unique<framework::PrinterSettings>(settings);
}
