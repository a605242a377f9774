// The printing dialog.
#include "output/printing_dialog.h"

#include <QApplication>
#include <QPrintPreviewWidget>

#include "engine/format.h"
#include "output/printing_view.h"
#include "platform/framework/resource_strings.h"

namespace {

// Shows a print job's progress: Start creates the window and fills in its fixed texts, then
// ShowPage rewrites the page line, and Cancel only raises a flag that the print loop polls.
constexpr UINT IDD_PRINTING = 0x7802;
constexpr int IDC_DOCUMENT = 30761;
constexpr int IDC_PRINTER = 30762;
constexpr int IDC_PORT = 30763;
constexpr int IDC_PAGE = 30764;
constexpr UINT IDS_ON_PORT = 61504;  // "on %1"
constexpr UINT IDS_PAGE = 61507;     // "Page %1"

}  // namespace

CFLVRPrintingDialog::CFLVRPrintingDialog(CWnd* parent) : CDialog(IDD_PRINTING, parent) {}

bool CFLVRPrintingDialog::Start(const QString& document, const QString& printer, const QString& port) {
  if (!Create()) return false;
  SetWindowText(QString::fromStdString(appProgramName()));
  SetDlgItemText(IDC_DOCUMENT, document);
  SetDlgItemText(IDC_PRINTER, printer);
  // When printing to a file, PrintPages passes the file name as the port.
  SetDlgItemText(IDC_PORT, framework::LoadFrameworkString(IDS_ON_PORT).arg(port));
  ShowWindow(SW_SHOW);
  return true;
}

void CFLVRPrintingDialog::ShowPage(int page) {
  // Skipped pages count too: a range from 3 shows 3 first.
  SetDlgItemText(IDC_PAGE, framework::LoadFrameworkString(IDS_PAGE).arg(page));
}

// The window stays up; PrintPages destroys it after its loop.
void CFLVRPrintingDialog::OnCancel() { CPrintingView::SetAbort(true); }
