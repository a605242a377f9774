// CFvarTNGApp: the printer set-up the forms and reports measure pages by.
#include <QPageLayout>
#include <QPrinter>

#include "app/application.h"
#include "app/dialogs/print_setup_dlg.h"
#include "app/printer_setup.h"
#include "platform/framework/message_box.h"

namespace {

// The flags of the application's print dialogs: all pages, copies by the
// printer, no page numbers, selection or printing to a file.
constexpr DWORD kPrinterFlags =
    PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION;

}  // namespace

void CFvarTNGApp::SetPrinter(CPrintDialog* dialog) {
  ReleasePrinter();
  if (dialog) {
    m_pPrintDialog.reset(dialog);
  } else {
    m_pPrintDialog = std::make_unique<CPrintDialog>(false, kPrinterFlags);
    if (!m_pPrintDialog->GetDefaults()) {
      ReleasePrinter();
      return;
    }
  }
  if (!m_pPrintDialog->HasPrinter()) return;
  QPrinter* printer = m_pPrintDialog->GetPrinter();
  const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
  m_printerPage = PrinterPage{paper.width(), paper.height(), printer->logicalDpiX(), printer->logicalDpiY()};
  m_printerOffset = page.topLeft() - paper.topLeft();
}

void CFvarTNGApp::ReleasePrinter() {
  m_pPrintDialog.reset();
  m_printerPage = PrinterPage();
  m_printerOffset = QPoint();
}

QPrinter* CFvarTNGApp::GetPrinterDC() const {
  return m_pPrintDialog && m_pPrintDialog->HasPrinter() ? m_pPrintDialog->GetPrinter() : nullptr;
}

framework::PrinterSettings CFvarTNGApp::GetPrinterDevMode() {
  if (!m_pPrintDialog) SetPrinter(nullptr);
  return m_pPrintDialog ? m_pPrintDialog->GetSettings() : framework::PrinterSettings();
}

// File > Print Setup: the printer and its page, kept for the run; the
// print dialogs of the run start from them.
void CFvarTNGApp::OnFilePrintSetup() {
  auto dialog = std::make_unique<CPrintDialog>(true, kPrinterFlags | PD_RETURNDC);
  if (m_pPrintDialog && m_pPrintDialog->HasPrinter()) {
    dialog->SetSettings(m_pPrintDialog->GetSettings());
  } else {
    dialog->GetDefaults();
  }
  CPrintSetupDlg setup(dialog->GetSettings(), m_pMainWnd);
  if (setup.DoModal() != IDOK) return;
  dialog->SetSettings(setup.m_settings);
  SetPrinterSettings(setup.m_settings);
  SetPrinter(dialog.release());
}

bool fwHasPrinterSetUp() {
  const CFvarTNGApp* app = fwGetApp();
  return app && (app->GetPrinterDC() || CPrintDialog::InstalledPrinters().isEmpty());
}
