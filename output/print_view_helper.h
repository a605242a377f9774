// CPrintViewHelper: lays the records of the current set (or one record)
// out on printer pages through a report printing form: the margin boxes
// (headers and footers) of each page, then records from the current one,
// a record taller than the rest of the page split across pages unless the
// form keeps records whole, labels placed in their grid, a tabular form's
// column headings on every page. One call of PrintPage makes one page,
// drawn or only laid out (pages before the first one wanted, and the
// preview's earlier pages).
#pragma once

#include <cstdint>
#include <functional>

#include "output/print_geometry.h"
#include "output/report_ws_view_helper.h"

class QPainter;

// Page states.
enum : int {
  PAGESTATE_NEW = 1,       // a new record
  PAGESTATE_CONTINUES = 2, // the record continues on this page
  PAGESTATE_DONE = 3,      // the record is done
  PAGESTATE_SKIP = 4,      // the record could not be loaded
};

class CPrintViewHelper : public CReportWSViewHelper {
 public:
  // A preview lays its pages out as a print does: the helper is of the
  // printing kind (155) either way, so that a form's boxes, the Basic
  // form's and every rule that asks the window kind give the same pages;
  // `preview` only clips each page to the sheet it is drawn on.
  explicit CPrintViewHelper(bool preview = false);

  // The printer's measures; the form's pages are laid out for them once
  // MeasurePage has run.
  void SetPrintDevice(const PRINTDEVICE& device) { m_device = device; }
  const PRINTDEVICE& PrintDevice() const { return m_device; }
  // The form's page set-up in device pixels.
  FORMPAGE FormPage() const;
  // Whether 16843 is to be asked for this form on this printer.
  bool PageMayNotFit();
  // The page geometry, the row height, the layout and the margin boxes
  // fitted to the page (the first begin of a job).
  void MeasurePage();
  const PRINTGEOMETRY& Geometry() const { return m_geometry; }

  // Begins the output at the first record: the whole set (0), sorted as
  // the form asks (the first begin of a job sorts, a later one starts
  // again from the top, as the preview does for every paint), or the one
  // record. 0, or -1 (nothing to print, said: an empty set, or 17269 when
  // no record has the sort field; the sort failed).
  int BeginOutput(int32_t recno);
  // Whether the job's one record (0: the set) is still in the textbase;
  // one deleted since its window showed it has nothing to print, said
  // (17225).
  bool RecordIsThere(int32_t recno);
  // Whether there was nothing to print (and it was said).
  bool NothingToPrint() const { return m_nothingToPrint; }
  // The job's end: the set's own order back.
  void EndOutput();
  // The label of the first sheet the first page starts at (1 and up).
  void SetStartingLabel(int label) { m_startingLabel = std::max(1, label); }
  int StartingLabel() const { return m_startingLabel; }
  // One page (the next), drawn on the painter when `draw`; true while
  // records remain for further pages.
  bool PrintPage(QPainter& painter, bool draw);
  // Pages made since BeginOutput.
  int PagesMade() const { return m_page; }
  int32_t RecordsPrinted() const { return m_recordsPrinted; }
  int32_t TotalRecords() const { return m_total; }
  // Called after each record that finished (records printed, total).
  std::function<void(int32_t, int32_t)> onRecordPrinted;

  // The view-helper operations printing overrides.
  int IsAreaPrinted(uint16_t type) const override;
  CBox* GetFirstBox() const override;
  const OUTPUTMETRICS* PrintSetup() override;
  bool LoadsPicturesAway() const override { return false; }
  void PrintBox(QPainter& painter, const QPen& pen, const RECT& rect, int sideMode, bool openTop,
                bool openBottom) override;
  std::unique_ptr<CBox> CreateBox(uint16_t kind) override;
  // The record's boxes are sized anew for its text (none keeps the size
  // the last record's text gave it on the printer). A linked record is
  // read through its own textbase.
  int LoadRecord(int flags) override;
  // The print is of a record of the linked textbase (the secondary edit
  // window's): its header, its forms and its record.
  void SetLinked(bool linked) { m_linked = linked; }
  bool IsLinked() const { return m_linked; }
  const CDBHeader* GetHeader() const override;
  int CurrentFormClass() const override { return m_formClass; }
  void SetFormClass(int formClass) { m_formClass = formClass; }
  bool IsPreview() const { return m_preview; }

 private:
  // PrintPage's page.
  bool LayOutPage(QPainter& painter, bool draw);
  // The margin boxes of a page: refilled, placed and rendered.
  void OutputMarginBoxes(QPainter& painter, bool draw);
  // The record's slice from the record offset to the slice end at page y.
  void RenderSlice(QPainter& painter, bool draw, int32_t x);
  int32_t RecordHeight() const;
  // The cut moved up to the top of a picture box the page end would cut.
  int32_t PictureSafeSlice(int32_t slice) const;
  // The next record of the set: false at the end.
  bool NextRecord();
  void FitBoxesToPage();

  PRINTDEVICE m_device;
  PRINTGEOMETRY m_geometry;
  OUTPUTMETRICS m_metrics;
  LABELGRID m_grid;
  int m_formClass = 4;
  int m_startingLabel = 1;
  int32_t m_oneRecord = 0;      // the job's one record, 0 for the set
  bool m_outputBegun = false;   // the set was sorted for this job
  int32_t m_total = 0;
  int m_pageState = PAGESTATE_NEW;
  int32_t m_pageY = 0;
  int32_t m_recordOffset = 0;
  int32_t m_sliceEnd = 0;
  bool m_fits = true;
  int32_t m_recordsPrinted = 0;
  int32_t m_recordsOnPage = 0;
  int m_page = 0;               // pages made since the begin
  bool m_marginBoxes = false;   // the margin boxes are being laid out
  bool m_linked = false;        // a record of the linked textbase
  bool m_preview = false;       // the pages are drawn by a print preview
  bool m_nothingToPrint = false;  // the job found nothing to print, and said so
};
