// CPrintSetupDlg: File > Print Setup (template 1538, "Print Setup"): the
// printer the program prints on and its page: paper size, orientation and
// margins. Besides the installed printers it offers a PDF file; with no
// printer installed that is the only choice, and the dialog says so.
#pragma once

#include <QStringList>

#include "platform/framework/dialog.h"
#include "platform/framework/print_dialog.h"

class CPrintSetupDlg : public CDialog {
 public:
  enum : UINT { IDD = 1538, HELP_TOPIC = 4021 };
  enum : int {
    IDC_PRINTER = 1139,
    IDC_PDF_FILE = 1152,
    IDC_NO_PRINTER = 1093,
    IDC_PAPER = 1137,
    IDC_PORTRAIT = 1056,
    IDC_LANDSCAPE = 1057,
    IDC_MARGIN_LEFT = 1155,
    IDC_MARGIN_TOP = 1156,
    IDC_MARGIN_RIGHT = 1157,
    IDC_MARGIN_BOTTOM = 1158,
  };

  // `settings`: the set-up to start from; `printers`: the installed
  // printers (the machine's by default).
  explicit CPrintSetupDlg(const framework::PrinterSettings& settings, CWnd* parent = nullptr,
                          QStringList printers = InstalledPrinters());

  // After OK: the chosen printer (no name: the PDF file) and page.
  framework::PrinterSettings m_settings;

  static QStringList InstalledPrinters();
  // Where a PDF printer writes when the set-up names no file yet.
  static QString DefaultPdfFile();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnPrinterChanged();
  DECLARE_MESSAGE_MAP()

 private:
  bool PdfChosen() const { return m_nPrinter == static_cast<int>(m_printers.size()); }
  void UpdateControls();

  QStringList m_printers;
  int m_nPrinter = 0;        // a row of m_printers, or one past them: the PDF file
  QString m_strPdfFile;
  int m_nPaper = 0;          // a row of the paper sizes
  int m_nOrientation = 0;    // 0 portrait, 1 landscape
  int m_margins[4] = {};     // left, top, right, bottom in millimetres
};
