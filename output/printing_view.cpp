// CPrintingView: the print job and the print preview.
#include "output/printing_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/print_setup_dlg.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/strings.h"
#include "forms/form_device.h"
#include "forms/form_document.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "output/ask_starting_label_dlg.h"
#include "output/doc_output.h"
#include "output/print_using_dlg.h"
#include "output/printing_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/print_job.h"
#include "platform/framework/resource_strings.h"
#include "platform/framework/string_lookup.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_PAGE_MAY_NOT_FIT = 16843;
constexpr uint16_t IDS_PRINT_FORM_TITLE = 17531;  // "Report Printing Form: %s"
constexpr uint16_t IDS_PUBLIC = 17596;            // " (public)"
constexpr uint16_t IDS_JOB_NAME = 17967;          // "Trellic Folivar Report"
constexpr UINT IDS_PRINT_FAILED = 61702;          // the framework's "Failed to start print job."
constexpr UINT IDS_PREVIEW_FAILED = 61705;
constexpr int kJobNameChars = 31;
// The print dialog: no selection, a Help button, copies by the printer.
constexpr DWORD kPrintFlags = PD_NOSELECTION | PD_SHOWHELP | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE;

bool g_abort = false;

// Whether the document is still open (a print waits for the click to end).
bool IsOpen(const CDocument* document) {
  const CFvarTNGApp* app = fwGetApp();
  if (!app) return false;
  for (const auto& docTemplate : app->GetDocTemplates())
    for (const CDocument* open : docTemplate->GetDocuments())
      if (open == document) return true;
  return false;
}

CAppContext* Ctx() { return g_engineCtx; }

std::string LoadText(uint16_t id) {
  std::string text;
  if (Ctx()) wuLoadString(*Ctx(), text, id);
  return text;
}

// The framework's message (61702, 61705) in a box.
void FrameworkMessage(UINT id) {
  if (Ctx()) fwOutputMessage(*Ctx(), FWMB_ERROR, framework::LoadFrameworkString(id).toStdString(), {}, 0);
}

PRINTDEVICE DeviceOf(QPrinter& printer) {
  PRINTDEVICE device;
  device.printableWidth = framework::GetDeviceCaps(printer, framework::HORZRES);
  device.printableHeight = framework::GetDeviceCaps(printer, framework::VERTRES);
  device.physicalWidth = framework::GetDeviceCaps(printer, framework::PHYSICALWIDTH);
  device.physicalHeight = framework::GetDeviceCaps(printer, framework::PHYSICALHEIGHT);
  device.physicalOffsetY = framework::GetDeviceCaps(printer, framework::PHYSICALOFFSETY);
  device.dpiX = framework::GetDeviceCaps(printer, framework::LOGPIXELSX);
  device.dpiY = framework::GetDeviceCaps(printer, framework::LOGPIXELSY);
  return device;
}

}  // namespace

CPrintingView::CPrintingView() : m_helper(std::make_unique<CPrintViewHelper>()) {}

CPrintingView::~CPrintingView() { EndJob(); }

void CPrintingView::PostNcDestroy() {
  // The view itself is deleted later, when the program is idle; by then
  // closing the textbase may have deleted the document and the set the
  // job borrowed. The job gives them back now, while they are there.
  EndJob();
  CView::PostNcDestroy();
}

void CPrintingView::EndJob() {
  if (m_ended) return;
  m_ended = true;
  if (m_preview) m_preview->disconnect();
  m_helper->EndOutput();
  m_helper->SetOutputDC(nullptr);
  if (m_started) m_helper->RefreshForm();
}

void CPrintingView::SetAbort(bool abort) { g_abort = abort; }
bool CPrintingView::Aborted() { return g_abort; }

QWidget* CPrintingView::CreateWidget(QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setFocusPolicy(Qt::StrongFocus);
  PlaceInFrame(widget, parent);
  return widget;
}

void CPrintingView::OnInitialUpdate() {
  auto* document = dynamic_cast<CFormDocument*>(GetDocument());
  m_nSubId = document ? document->GetWindowSubId() : 0;
  if (m_nSubId == KIND_PRINT_PREVIEW) m_helper = std::make_unique<CPrintViewHelper>(true);
  m_helper->SetDocument(document);
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    frame->SetMenuId(153);
    frame->SetStatusMode(1);
    frame->HideToolbar();
    frame->SetHidden(m_nSubId != KIND_PRINT_PREVIEW);
    frame->SetWindowKind(GetWindowKind());
  }
  m_helper->AttachView(nullptr, frame);
  CView::OnInitialUpdate();
}

// --- The form ----------------------------------------------------------------------------------

bool CPrintingView::ResolveForm(uint32_t sourceKind, const QString& sourceTitle) {
  // A record of the linked textbase prints through that textbase's forms.
  m_helper->SetLinked(sourceKind == KIND_EDIT_SECONDARY && m_formName.empty());
  CDBHeader* header = const_cast<CDBHeader*>(m_helper->GetHeader());
  if (!header) return false;
  if (!m_formName.empty()) {
    m_form = TBOBJINFO();
    m_form.name = m_formName;
    m_form.flags = 0xF01;
    m_helper->SetFormClass(CUR_REPORT_PRINT);
    return true;
  }
  if (m_presetChoice) {
    UseChoice(*m_presetChoice);
    return true;
  }
  CTrlAppOptions* options = Ctx() ? Ctx()->appOptions.get() : nullptr;
  TBOBJINFO printForm, windowForm;
  tbGetCurrentFormName(*header, CUR_REPORT_PRINT, printForm, CURLOOKUP_CHECK_EXISTS);
  PRINTUSING use = outResolvePrintUsing(sourceKind, options ? options->PrintUsingOpt : 0,
                                        options && options->PrintUsing, false);
  if (use.sourceClass != CUR_REPORT_PRINT) {
    tbGetCurrentFormName(*header, use.sourceClass, windowForm, CURLOOKUP_CHECK_EXISTS);
    use = outResolvePrintUsing(sourceKind, options ? options->PrintUsingOpt : 0, options && options->PrintUsing,
                               printForm.name != windowForm.name);
  }
  if (use.ask) {
    CPrintUsingOptionsDlg dialog(fwGetMainFrame());
    dialog.m_choice = options ? options->PrintUsingOpt : 0;
    dialog.m_reportForm = QString::fromStdString(printForm.name);
    dialog.m_window = sourceTitle;
    dialog.m_windowForm = QString::fromStdString(windowForm.name);
    if (dialog.DoModal() != IDOK) return false;
    if (options) {
      options->PrintUsingOpt = static_cast<uint8_t>(dialog.m_choice);
      options->PrintUsing = static_cast<uint8_t>(dialog.m_always);
    }
    outApplyPrintUsing(use, dialog.m_choice);
  }
  PRINTFORMCHOICE choice;
  choice.form = use.formClass == CUR_REPORT_PRINT ? printForm : windowForm;
  choice.formClass = use.formClass;
  choice.formType = use.formType;
  UseChoice(choice);
  return true;
}

void CPrintingView::UseChoice(const PRINTFORMCHOICE& choice) {
  m_choice = choice;
  m_helper->SetFormClass(choice.formClass);
  if (choice.formType) m_helper->m_formType = choice.formType;
  m_form = choice.form;
}

// --- Preparing and beginning -----------------------------------------------------------------

void CPrintingView::ApplyOrientation(QPrinter& printer) {
  const bool landscape = (m_helper->Context().pageSetup.flags & PAGE_LANDSCAPE) != 0;
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool CPrintingView::PreparePrinting(QPrinter& printer) {
  if (!m_formLoaded) {
    if (m_helper->LoadForm(&m_form, CURLOOKUP_CHECK_EXISTS) != 0) return false;
    m_formLoaded = true;
  }
  ApplyOrientation(printer);
  return true;
}

bool CPrintingView::BeginPrinting(QPrinter& printer, bool askFit) {
  m_device = std::make_unique<CPaintDeviceDC>(&printer);
  m_helper->SetOutputDC(m_device.get());
  m_helper->SetPrintDevice(DeviceOf(printer));
  if (!m_started) {
    if (askFit && m_helper->PageMayNotFit() && Ctx() && fwAskQuestion(*Ctx(), IDS_PAGE_MAY_NOT_FIT) != IDYES)
      return false;
    // The boxes take their sizes in the printer's pixels as the form
    // starts: the form is measured on the printer first (the page-fit
    // question did so for a print; a preview asks none).
    m_helper->MeasureForm();
    if (m_helper->StartForm() != 0) return false;
    m_started = true;
  }
  m_helper->MeasurePage();
  return m_helper->BeginOutput(m_recno) == 0;
}

void CPrintingView::ShowTitle() {
  std::string title;
  if (Ctx()) wuLoadString(*Ctx(), title, IDS_PRINT_FORM_TITLE, m_form.name.empty() ? std::string("Basic") : m_form.name);
  if (m_form.flags & OBJF_PUBLIC) title += LoadText(IDS_PUBLIC);
  const QString text = QString::fromStdString(title);
  if (CMainFrame* main = fwGetMainFrame()) main->BeginProgress(0, &text, 0);
}

void CPrintingView::EndPrinting() {
  if (CMainFrame* main = fwGetMainFrame()) main->EndProgress();
  m_helper->EndOutput();
  if (CFormDocument* document = m_helper->Document()) document->ShowSetStatus();
}

// --- Printing ----------------------------------------------------------------------------------

bool CPrintingView::PrintPages(QPrinter& printer, int from, int to) {
  std::string name = LoadText(IDS_JOB_NAME);
  name = QString::fromStdString(name).left(kJobNameChars).toStdString();
  framework::PrintJob job(&printer);
  if (!job.StartDoc(QString::fromStdString(name))) {
    FrameworkMessage(IDS_PRINT_FAILED);
    return false;
  }
  // The printing dialog is the one window that takes input meanwhile: the
  // main window waits.
  CMainFrame* main = fwGetMainFrame();
  if (main) main->EnableWindow(false);
  CFLVRPrintingDialog progress;
  progress.Start(QString::fromStdString(name), printer.printerName().isEmpty() ? QStringLiteral("PDF") : printer.printerName(),
                 printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
  SetAbort(false);
  m_helper->onRecordPrinted = [](int32_t printed, int32_t total) {
    if (CMainFrame* main = fwGetMainFrame()) main->SetProgress(total > 0 ? static_cast<double>(printed) / total : 1.0);
  };
  bool more = true;
  for (int page = 1; more && (to <= 0 || page <= to); ++page) {
    const bool wanted = page >= from;
    if (wanted) {
      progress.ShowPage(page);
      job.StartPage();
    }
    more = m_helper->PrintPage(*job.GetPainter(), wanted);
    if (wanted) job.EndPage();
    // The dialog's Cancel gets its turn between pages.
    QApplication::processEvents();
    if (Aborted()) break;
  }
  m_helper->onRecordPrinted = nullptr;
  progress.DestroyWindow();
  if (main) main->EnableWindow(true);
  const bool ended = job.EndDoc();
  if (!ended) FrameworkMessage(IDS_PRINT_FAILED);
  return ended && !Aborted();
}

int CPrintingView::PrintReport(int32_t recno, uint32_t sourceKind, const QString& sourceTitle) {
  m_recno = recno;
  m_sourceKind = sourceKind;
  if (!ResolveForm(sourceKind, sourceTitle) || !m_helper->RecordIsThere(recno)) return -1;
  if (CFormDocument* document = m_helper->Document()) document->ShowPrintFormStatus(&m_form);
  CPrintDialog dialog(false, kPrintFlags);
  framework::PrinterSettings settings;
  if (CFvarTNGApp* app = fwGetApp()) settings = app->GetPrinterDevMode();
  dialog.SetSettings(settings);
  // Without a printer the dialog offers a PDF file, this one to start with.
  dialog.SetDefaultPdfFile(CPrintSetupDlg::DefaultPdfFile());
  if (!PreparePrinting(*dialog.GetPrinter())) return -1;
  const bool direct = m_direct || !m_formName.empty();
  if (direct && dialog.GetDefaults()) {
    // The default printer, as it is set up.
    ApplyOrientation(*dialog.GetPrinter());
  } else if (direct && settings.printerName.isEmpty() && !settings.outputFileName.isEmpty()) {
    // No printer: the PDF file of the set-up.
    dialog.SetSettings(settings);
    ApplyOrientation(*dialog.GetPrinter());
  } else if (direct && !CPrintDialog::InstalledPrinters().isEmpty()) {
    FrameworkMessage(IDS_PRINT_FAILED);
    return -1;
  } else if (dialog.DoModal() != IDOK) {
    // Not direct, or direct without a printer and without a file to print
    // to: the user chooses the PDF file.
    return -1;
  }
  if (m_helper->m_layoutKind == LAYOUT_LABELS) {
    const PAGESETUP& page = m_helper->Context().pageSetup;
    CAskStartingLabelDlg ask(static_cast<unsigned>(std::max(1, page.LabelsAcross() * page.LabelsDown())), fwGetMainFrame());
    if (ask.DoModal() != IDOK) return -1;
    m_helper->SetStartingLabel(static_cast<int>(ask.m_label));
  }
  QPrinter& printer = *dialog.GetPrinter();
  if (!BeginPrinting(printer, true)) {
    EndPrinting();
    return -1;
  }
  ShowTitle();
  const int from = dialog.PrintRange() ? std::max(1, dialog.GetFromPage()) : 1;
  const int to = dialog.PrintRange() ? dialog.GetToPage() : 0;
  const bool printed = PrintPages(printer, from, to);
  EndPrinting();
  return printed ? 0 : -1;
}

// --- Preview -----------------------------------------------------------------------------------

int CPrintingView::PreviewReport(int32_t recno, uint32_t sourceKind, const QString& sourceTitle) {
  m_recno = recno;
  m_sourceKind = sourceKind;
  if (!ResolveForm(sourceKind, sourceTitle) || !m_helper->RecordIsThere(recno)) return -1;
  if (CFormDocument* document = m_helper->Document()) document->ShowPrintFormStatus(&m_form);
  // The printer a print starts from (the print dialog's is made so): the
  // same resolution and page, so that the text breaks into the same lines
  // and the records into the same pages.
  m_previewPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (CFvarTNGApp* app = fwGetApp()) framework::ApplyPrinterSettings(app->GetPrinterDevMode(), m_previewPrinter.get());
  if (!PreparePrinting(*m_previewPrinter) || !BeginPrinting(*m_previewPrinter, false)) {
    // Nothing to print was said already.
    if (!m_helper->NothingToPrint()) FrameworkMessage(IDS_PREVIEW_FAILED);
    return -1;
  }
  QWidget* widget = GetWidget();
  if (!widget) return -1;
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  const auto button = [&](const QString& text, auto slot) {
    auto* b = new QPushButton(text, widget);
    QObject::connect(b, &QPushButton::clicked, widget, slot);
    bar->addWidget(b);
    return b;
  };
  m_preview = new QPrintPreviewWidget(m_previewPrinter.get(), widget);
  button(QObject::tr("&Print..."), [this] { OnPreviewPrint(); });
  button(QObject::tr("&Next Page"), [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
  button(QObject::tr("Pre&v Page"), [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
  button(QObject::tr("Zoom &In"), [this] { m_preview->zoomIn(); });
  button(QObject::tr("Zoom &Out"), [this] { m_preview->zoomOut(); });
  button(QObject::tr("&Close"), [this] { OnPreviewClose(); });
  bar->addStretch();
  layout->addLayout(bar);
  layout->addWidget(m_preview);
  QObject::connect(m_preview, &QPrintPreviewWidget::paintRequested, widget, [this](QPrinter* printer) { PaintPreview(printer); });
  m_preview->updatePreview();
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    // The window is the printing kind's, which has no title of its own.
    QString kindText, title;
    if (AfxLoadString(KIND_PRINT_PREVIEW, kindText)) AfxExtractSubString(title, kindText, 0);
    frame->SetWindowText(title);
    frame->SetHidden(false);
    frame->ShowWindow(SW_SHOW);
    frame->MDIActivate();
  }
  return 0;
}

void CPrintingView::PaintPreview(QPrinter* printer) {
  QPainter painter(printer);
  if (!painter.isActive()) return;
  m_device = std::make_unique<CPaintDeviceDC>(printer);
  m_helper->SetOutputDC(m_device.get());
  m_helper->SetPrintDevice(DeviceOf(*printer));
  m_helper->MeasurePage();
  // Every paint runs the pages from the first record again.
  m_previewPages = 0;
  if (m_helper->BeginOutput(m_recno) != 0) return;
  for (bool more = true; more;) {
    if (m_previewPages > 0) printer->newPage();
    painter.save();
    more = m_helper->PrintPage(painter, true);
    painter.restore();
    ++m_previewPages;
  }
}

void CPrintingView::OnPreviewPrint() {
  // The print prints what was shown: this record, through this form. It
  // is not File > Print sent to the window the preview came from, which
  // may show another record by now, or none (its Print then disabled, and
  // the button would do nothing at all).
  auto* document = dynamic_cast<CFvarTNGDoc*>(m_helper->Document());
  const PREVIEWJOB job{m_recno, m_sourceKind, m_choice};
  OnPreviewClose();  // the view is gone from here on
  CMainFrame* main = fwGetMainFrame();
  if (!document || !main) return;
  // Once the button's click is over: the print dialog is modal.
  QTimer::singleShot(0, main->GetWidget(), [document, job] {
    if (IsOpen(document)) outputdoc::PrintPreviewJob(*document, job);
  });
}

void CPrintingView::OnPreviewClose() {
  EndPrinting();
  CFormDocument* document = m_helper->Document();
  const uint32_t source = m_sourceKind;
  if (CMainFrame* main = fwGetMainFrame()) {
    if (!source) main->PostMessage(WM_FV_PREVIEWENDED);
  }
  if (document) {
    if (source) document->ActivateView(source, 0);
    document->CloseWindowOfKind(KIND_PRINTING);  // the view is gone from here on
    // Closing brings up the window behind the preview, which need not be
    // its source: Print goes to the window the preview came from.
    if (source) document->ActivateView(source, 0);
  }
}
