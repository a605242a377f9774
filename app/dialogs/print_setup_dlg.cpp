// CPrintSetupDlg: the printer and its page.
#include "app/dialogs/print_setup_dlg.h"

#include <QComboBox>
#include <QDir>
#include <QPageSize>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/string_lookup.h"

namespace {

// Lets the user choose a printer or a PDF file together with paper, orientation and margins, and
// turns the choice into PrinterSettings. The constructor translates the given settings into list
// rows and whole millimetres, OnInitDialog fills the lists, and DoDataExchange moves the values to
// and from the controls. m_settings is rewritten only when saving, at the end of that exchange.
// The PDF entry has no name of its own: it is the row just past the installed printers, which
// PdfChosen tests.
constexpr UINT IDS_PDF_PRINTER = 62120;   // "PDF file"
constexpr UINT IDS_NO_PDF_FILE = 62121;   // "Give the PDF file the pages are printed to."
constexpr int kMaxMargin = 100;           // millimetres

// The paper sizes offered, in the order shown.
constexpr QPageSize::PageSizeId kPapers[] = {
    QPageSize::A4,     QPageSize::Letter,    QPageSize::Legal, QPageSize::A3,
    QPageSize::A5,     QPageSize::B5,        QPageSize::Executive, QPageSize::Tabloid,
};

// The row is an index into kPapers, whose order the paper list shares. A size that isn't offered
// falls back to row 0, A4.
int PaperRow(const QPageSize& size) {
  for (int row = 0; row < static_cast<int>(std::size(kPapers)); ++row)
    if (kPapers[row] == size.id()) return row;
  return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPrintSetupDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_PRINTER, &CPrintSetupDlg::OnPrinterChanged)
END_MESSAGE_MAP()

CPrintSetupDlg::CPrintSetupDlg(const framework::PrinterSettings& settings, CWnd* parent, QStringList printers)
    : CDialog(IDD, parent), m_settings(settings), m_printers(std::move(printers)) {
  m_nIDHelp = HELP_TOPIC;
  const int named = m_printers.indexOf(settings.printerName);
  // An empty or unknown printer name selects the PDF row. With two printers, rows 0 and 1 are
  // theirs and 2 is the PDF file.
  m_nPrinter = !settings.printerName.isEmpty() && named >= 0 ? named : static_cast<int>(m_printers.size());
  m_strPdfFile = settings.outputFileName.isEmpty() ? DefaultPdfFile() : settings.outputFileName;
  const QPageLayout& page = settings.pageLayout;
  // An invalid layout leaves the members' initial values: A4, portrait, margins of 0.
  if (page.isValid()) {
    m_nPaper = PaperRow(page.pageSize());
    m_nOrientation = page.orientation() == QPageLayout::Landscape ? 1 : 0;
    const QMarginsF margins = page.margins(QPageLayout::Millimeter);
    // The boxes take whole millimetres, so 12.7 is shown as 13.
    m_margins[0] = qRound(margins.left());
    m_margins[1] = qRound(margins.top());
    m_margins[2] = qRound(margins.right());
    m_margins[3] = qRound(margins.bottom());
  }
}

QStringList CPrintSetupDlg::InstalledPrinters() { return QPrinterInfo::availablePrinterNames(); }

QString CPrintSetupDlg::DefaultPdfFile() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The home folder steps in when the documents folder is unknown or doesn't exist.
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  const std::string title = g_engineCtx ? g_engineCtx->appTitle : std::string();
  return QDir(folder).filePath(QString::fromStdString(title.empty() ? "print" : title) + QStringLiteral(".pdf"));
}

bool CPrintSetupDlg::OnInitDialog() {
  // Both lists are filled before CDialog::OnInitDialog, whose data exchange selects their rows.
  // The PDF entry must come last to match PdfChosen.
  if (QComboBox* list = fwComboOf(this, IDC_PRINTER)) {
    list->addItems(m_printers);
    QString pdf;
    AfxLoadString(IDS_PDF_PRINTER, pdf);
    list->addItem(pdf);
  }
  if (QComboBox* list = fwComboOf(this, IDC_PAPER)) {
    for (QPageSize::PageSizeId id : kPapers) list->addItem(QPageSize::name(id));
  }
  CDialog::OnInitDialog();
  // Without a printer the PDF file is all there is; the dialog says why.
  fwShowDlgItems(this, m_printers.isEmpty(), {IDC_NO_PRINTER});
  UpdateControls();
  return true;
}

void CPrintSetupDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, IDC_PRINTER, m_nPrinter);
  DDX_Text(pDX, IDC_PDF_FILE, m_strPdfFile);
  // An empty or blank file name is refused only when saving with the PDF row chosen; a printer
  // needs none.
  if (pDX->m_bSaveAndValidate && PdfChosen() && m_strPdfFile.trimmed().isEmpty()) {
    pDX->PrepareCtrl(IDC_PDF_FILE);
    QString message;
    AfxLoadString(IDS_NO_PDF_FILE, message);
    pDX->Fail(message);
  }
  DDX_CBIndex(pDX, IDC_PAPER, m_nPaper);
  DDX_Radio(pDX, IDC_PORTRAIT, m_nOrientation);
  const int ids[] = {IDC_MARGIN_LEFT, IDC_MARGIN_TOP, IDC_MARGIN_RIGHT, IDC_MARGIN_BOTTOM};
  for (int i = 0; i < 4; ++i) {
    DDX_Text(pDX, ids[i], m_margins[i]);
    // The range check follows its own field's exchange directly, so that a failure points to that
    // field.
    DDV_MinMaxInt(pDX, m_margins[i], 0, kMaxMargin);
  }
  if (!pDX->m_bSaveAndValidate) return;
  // An empty printer name marks the PDF file. Choosing a printer clears the file name, so settings
  // handed back to the dialog start again from DefaultPdfFile.
  m_settings.printerName = PdfChosen() ? QString() : m_printers.value(m_nPrinter);
  m_settings.outputFileName = PdfChosen() ? m_strPdfFile.trimmed() : QString();
  // A list without a selection gives -1, which is taken as A4 instead of indexing outside kPapers.
  const int paper = m_nPaper >= 0 && m_nPaper < static_cast<int>(std::size(kPapers)) ? m_nPaper : 0;
  m_settings.pageLayout = QPageLayout(QPageSize(kPapers[paper]),
                                      m_nOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(m_margins[0], m_margins[1], m_margins[2], m_margins[3]),
                                      QPageLayout::Millimeter);
}

void CPrintSetupDlg::OnPrinterChanged() {
  // Reads just this row, without a full exchange, so that half-filled fields aren't validated
  // while the user is still choosing.
  if (QComboBox* list = fwComboOf(this, IDC_PRINTER)) m_nPrinter = list->currentIndex();
  UpdateControls();
}

// The file box is open for input only while the PDF row is chosen.
void CPrintSetupDlg::UpdateControls() { fwEnableDlgItems(this, PdfChosen(), {IDC_PDF_FILE}); }
