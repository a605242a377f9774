// CPrintingView: the window of one print or print preview job (kind 155,
// hidden; kind 164 when made for a preview, which it then shows). The
// document opens it, has it print (PrintReport) or preview (PreviewReport)
// the current set or one record through the report printing form (or the
// form of the window the print came from), and closes it.
//
// Printing: the form is chosen (Form Used to Print Report when the two
// forms differ and the option asks), loaded, and the printer asked for
// (the print dialog; none for a named form or Print Direct, which takes
// the default printer); labels ask where the first sheet starts; 16843 is
// asked when the page may not fit; then the pages go out one by one, those
// before the first page asked for laid out but not sent. Cancel in the
// printing dialog stops after the current page.
//
// Preview: the pages are drawn by a preview widget, which asks for them
// again at every change (each time the page loop runs from the first
// record), on a printer made as the print's is, by a helper of the print's
// kind: they are the pages a print makes. Print closes the preview and
// prints the same record with the same form, without asking for the form
// again.
#pragma once

#include <QPointer>
#include <QPrintPreviewWidget>
#include <QString>
#include <memory>
#include <optional>

#include "app/frames/child_frame_view.h"
#include "engine/objinfo.h"
#include "output/print_view_helper.h"
#include "platform/framework/view.h"
#include "forms/document_window.h"

class CFormDevice;
class CFormDocument;
class QPrinter;

// The form a job prints with once it is resolved (the print-using choice).
struct PRINTFORMCHOICE {
  TBOBJINFO form;                  // the textbase's current form of the class
  int formClass = 4;               // CUR_REPORT_PRINT, or the source window's class
  uint8_t formType = 0;            // 130 when a display or edit form prints, else 0
};

// The job a preview showed, which its Print prints: the record (0 the
// set), the window the preview came from, and the form.
struct PREVIEWJOB {
  int32_t recno = 0;
  uint32_t sourceKind = 0;
  PRINTFORMCHOICE choice;
};

// Commands of printing.
enum : UINT {
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_PREVIEW_PRINT = 58116,   // the preview's Print button
};

class CPrintingView : public CView, public CChildFrameView, public CDocumentWindow {
 public:
  CPrintingView();
  ~CPrintingView() override;

  CPrintViewHelper& Helper() { return *m_helper; }
  UINT GetWindowKind() const { return m_nSubId == KIND_PRINT_PREVIEW ? KIND_PRINT_PREVIEW : KIND_PRINTING; }

  void OnInitialUpdate() override;

  // A form named by the caller: printed directly, nothing asked.
  void SetFormName(const std::string& name) { m_formName = name; }
  // The form already chosen (a preview's): used without asking, the print
  // dialog still shown.
  void SetFormChoice(const PRINTFORMCHOICE& choice) { m_presetChoice = choice; }

  // Print Direct: the default printer, no print dialog.
  void SetDirect(bool direct) { m_direct = direct; }
  // Prints the record (0: the current set) as the source window (its kind;
  // 0 none) asks; 0 when printed, -1 when refused, cancelled or failed.
  int PrintReport(int32_t recno, uint32_t sourceKind, const QString& sourceTitle = {});
  // Shows the print preview of the same; -1 when it cannot start (61705).
  int PreviewReport(int32_t recno, uint32_t sourceKind, const QString& sourceTitle = {});
  // The form the job prints with.
  const TBOBJINFO& Form() const { return m_form; }
  // The preview's pages so far (the page count of its last paint).
  int PreviewPageCount() const { return m_previewPages; }
  QPrintPreviewWidget* PreviewWidget() const { return m_preview; }
  // The printer the preview lays its pages out for.
  QPrinter* PreviewPrinter() const { return m_previewPrinter.get(); }
  // The preview's Print (58116): closes the preview and prints what it
  // showed (the print dialog is asked), whatever the window it came from
  // shows by then.
  void OnPreviewPrint();
  // The preview's Close: the preview ends, the source window comes back.
  void OnPreviewClose();
  // Cancel in the printing dialog: the job stops after the current page.
  static void SetAbort(bool abort);
  static bool Aborted();

  // CChildFrameView and CDocumentWindow: only the preview is ever seen.
  void OnActivate(bool) override {}
  int FocusCurrentBox() override { return 0; }
  bool QueryCloseForm() override { return true; }
  UINT GetSubId() const override { return m_nSubId; }
  bool FormFailedToLoad() const override { return false; }
  bool IsInteractive() const override { return m_nSubId == KIND_PRINT_PREVIEW; }
  void FireFormClose() override {}
  void UpdateScrollSizes() override {}
  bool IsOverwriteModeActive() const override { return false; }

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  // Ends the job as the window goes.
  void PostNcDestroy() override;

 private:
  // The set's own order back and the source window's form as it was; once.
  void EndJob();
  // The form of the job (the print-using choice): false when cancelled.
  bool ResolveForm(uint32_t sourceKind, const QString& sourceTitle);
  void UseChoice(const PRINTFORMCHOICE& choice);
  // Loads the form and prepares the printer: false when refused.
  bool PreparePrinting(QPrinter& printer);
  // Starts the form on the printer and begins the output (with the page
  // fit question when printing): false when refused.
  bool BeginPrinting(QPrinter& printer, bool askFit);
  // The pages of the job on the printer, from..to (0: to the end).
  bool PrintPages(QPrinter& printer, int from, int to);
  // Draws every page on the preview's printer.
  void PaintPreview(QPrinter* printer);
  void EndPrinting();
  // The form's orientation on the application's printer set-up, the old
  // one kept to put back.
  void ApplyOrientation(QPrinter& printer);
  void ShowTitle();

  std::unique_ptr<CPrintViewHelper> m_helper;
  std::unique_ptr<CFormDevice> m_device;
  std::unique_ptr<QPrinter> m_previewPrinter;
  QPointer<QPrintPreviewWidget> m_preview;
  TBOBJINFO m_form;
  PRINTFORMCHOICE m_choice;        // the job's form, once resolved
  std::optional<PRINTFORMCHOICE> m_presetChoice;  // SetFormChoice's
  std::string m_formName;
  int32_t m_recno = 0;
  uint32_t m_sourceKind = 0;
  bool m_direct = false;
  bool m_formLoaded = false;   // the first preparation has run
  bool m_started = false;      // the form started on the printer
  bool m_ended = false;        // EndJob has run
  int m_previewPages = 0;
  UINT m_nSubId = 0;
};
