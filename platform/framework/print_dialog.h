// CPrintDialog: chooses a printer and how to print, over QPrintDialog; in
// set-up-only mode just the printer and its page (size, orientation). The
// dialog owns the QPrinter that stands for the chosen device; print jobs
// (print_job.h) draw on it. GetDefaults takes the machine's default printer
// without asking. PrinterSettings carries a choice from one dialog to
// another (CWinApp::DoPrintDialog keeps the application's).
//
// A machine without a printer (usual where no print system is installed)
// still prints: the dialog then offers a PDF file, whatever its flags say
// about printing to a file, starting from the file the set-up names or the
// default one, and the user may choose another.
#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/framework/common_dialog.h"

class QPrinter;

// Flags (m_pd.Flags).
enum : DWORD {
  PD_ALLPAGES = 0x0,
  PD_SELECTION = 0x1,          // out: print the selection
  PD_PAGENUMS = 0x2,           // out: print nFromPage to nToPage
  PD_NOSELECTION = 0x4,        // no "selection" choice
  PD_NOPAGENUMS = 0x8,         // no page range choice
  PD_COLLATE = 0x10,
  PD_PRINTTOFILE = 0x20,       // out: the user chose to print to a file
  PD_PRINTSETUP = 0x40,        // set-up only
  PD_RETURNDC = 0x100,
  PD_RETURNDEFAULT = 0x400,
  PD_SHOWHELP = 0x800,
  PD_USEDEVMODECOPIES = 0x40000,
  PD_USEDEVMODECOPIESANDCOLLATE = 0x40000,
  PD_HIDEPRINTTOFILE = 0x100000,
};

namespace framework {

// A printer choice that outlives its dialog: the device and its page.
struct PrinterSettings {
  QString printerName;     // empty: a file (PDF) printer
  QString outputFileName;  // a file printer's file
  QPageLayout pageLayout;  // size, orientation, margins
  int copies = 1;
  bool collate = false;
};

PrinterSettings CapturePrinterSettings(const QPrinter& printer);
void ApplyPrinterSettings(const PrinterSettings& settings, QPrinter* printer);

}  // namespace framework

class CPrintDialog : public CCommonDialog {
 public:
  explicit CPrintDialog(bool bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  ~CPrintDialog() override;

  const char* Kind() const override { return "print dialog"; }

  struct Options {
    DWORD Flags = 0;
    WORD nFromPage = 1;
    WORD nToPage = 0xFFFF;
    WORD nMinPage = 1;
    WORD nMaxPage = 0xFFFF;
    WORD nCopies = 1;
  } m_pd;

  INT_PTR DoModal() override;

  // The machine's default printer, without showing anything. False when
  // there is none (with a test responder: the one it names, if any).
  bool GetDefaults();
  // The printers the machine has (with a test responder: none, or the
  // default printer it names).
  static QStringList InstalledPrinters();

  // What the dialog offers, once DoModal runs: the installed printers and,
  // with none or when the set-up prints to a PDF file, a PDF file.
  bool OffersPdfFile() const { return m_bOffersPdf; }
  // The PDF file chosen (empty while a printer is chosen), and the user's
  // choice of one, as the dialog's file field takes it.
  QString GetPdfFile();
  void ChoosePdfFile(const QString& path);
  // The file the PDF choice starts from when the set-up names none.
  void SetDefaultPdfFile(const QString& path) { m_strDefaultPdf = path; }
  // True once a printer is chosen (by DoModal or GetDefaults).
  bool HasPrinter() const { return m_bHasPrinter; }
  // The chosen device and its settings; the dialog keeps it.
  QPrinter* GetPrinter();

  bool IsSetupOnly() const { return (m_pd.Flags & PD_PRINTSETUP) != 0; }
  // The device's names: the printer ("PDF" for a file printer), its
  // driver ("CUPS" or "PDF") and its port (the file for a file printer).
  QString GetDeviceName();
  QString GetDriverName();
  QString GetPortName();
  bool PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
  bool PrintAll() const { return !PrintRange() && !PrintSelection(); }
  bool PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  bool PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  bool PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
  int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
  int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
  int GetCopies() const { return m_pd.nCopies; }

  framework::PrinterSettings GetSettings();
  void SetSettings(const framework::PrinterSettings& settings);

 protected:
  INT_PTR ShowDialog(QWidget* owner) override;
  INT_PTR AfterChoice(INT_PTR result) override;

 private:
  // Before the choice: the PDF file offered when the machine has no printer.
  void OfferChoices();

  std::unique_ptr<QPrinter> m_printer;
  bool m_bHasPrinter = false;
  bool m_bOffersPdf = false;
  QString m_strDefaultPdf;
};
