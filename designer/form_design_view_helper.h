// CFormDesignViewHelper: what only the form designer does, on top of the
// designers' base (design_view_helper.h): the four layouts of a new form
// (Basic, blank, tabular, label), report bands, the margin area with its
// two working modes, View Records, label sheets, page set-up, the
// compulsory sort, form properties and script, the box factory by window
// and area, and a tabular form's columns.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "designer/design_view_helper.h"
#include "designer/label_sheets.h"
#include "engine/sortdesc.h"

class CFormDesignViewHelper : public CDesignViewHelper {
 public:
  CFormDesignViewHelper();
  ~CFormDesignViewHelper() override;

  // --- The designers' operations ------------------------------------------

  int ApplyLabelSheet(const TBOBJINFO& reference) override;
  // Open Form: the changes asked about, the Open Form dialog (with the
  // label sheets), a stored or new form opened. -1 on Cancel (a designer
  // just started closes).
  int OpenDesignCommand() override;
  int StartNewObject(const TBOBJINFO& reference) override;
  int ToggleViewRecords(bool onlyIfOn) override;
  int ToggleMarginArea() override;
  int AfterObjectOpened() override;
  int LoadDesignForm(const TBOBJINFO& reference) override;

  void StartDesign() override;
  void EndDesign() override;

  // --- The form's own operations ----------------------------------------------

  int ToggleWorkInMargin();
  // Headers and Footers: the installed dialog, then the band inserted or
  // the selection's area changed. 0, -1 (failed or cancelled).
  int EditHeadersAndFooters();
  // A new field box of the band `area` in its place in the record-area
  // list; the box, or none.
  CBox* AddReportBand(uint16_t area);
  int EditCompulsorySort();
  // Set Up Page of a form (the installed dialog) and of a label form (the
  // label set-up): 0 when taken, kDesignCancelled on Cancel, -1 failed.
  int EditPageSetup();
  int EditLabelPageSetup();
  // Writes the values a page set-up chose back into the form.
  void ApplyPageSetup(const struct DESPAGESETUP& values, bool labels);
  int EditFormProperties();
  int EditFormScript();
  // The edit form as a web entry page (design_html_export.cpp): into the
  // caller's open file (the HTML preview; it stays open), or, without one,
  // into a file the user chooses (family 12297), reported by 17201. 0
  // written; -1 refused (16878), declined, cancelled or failed.
  int ExportEditFormToHtml(tagTFILE* file = nullptr);

  // --- Labels ------------------------------------------------------------------

  const LABELSHEETS& LabelSheets() const { return m_labelSheets; }
  // Reads the label sheets from the file in the program's INI folder.
  void LoadLabelSheets();
  void SetLabelSheets(LABELSHEETS sheets) { m_labelSheets = std::move(sheets); }
  // The applied sheet's inner rectangles, for painting.
  const std::vector<LABELSHEET::INNERRECT>& InnerRectangles() const { return m_innerRects; }

  // --- Areas and painting -------------------------------------------------------

  // The record area in view pixels of the content (left margin, top margin
  // to page width less right margin, page height less bottom margin).
  QRect RecordAreaRect() const;
  // Paints the page decorations: grey margins or record area, page breaks,
  // the label outline and its inner rectangles. `scroll` is taken off.
  void PaintDesignDecorations(QPainter& painter, QPoint scroll, int clientHeight) const;
  int PaintBackground(QPainter& painter, const RECT& clip) override;
  // A press (content coordinates) while the margin area is shown: when it
  // lies in the other area the working area switches. Whether it switched.
  bool SwitchAreaForPress(QPoint at);

  // --- Tabular columns ------------------------------------------------------------

  // Adds a box of the kind (the designer's Add commands): a column in a
  // tabular design's record area, else the surface's box.
  CBox* AddDesignBox(uint16_t kind) override;
  CBox* AddTabularColumn(uint16_t kind);
  // Lays a tabular form's columns out side by side.
  int LayoutColumns();
  // Moves a tabular column by a drag (view pixels).
  int MoveTabularSelection(int32_t dx, int32_t dy);
  int MoveSelectionBy(int32_t dx, int32_t dy) override;

  // --- Overrides ----------------------------------------------------------------------

  void ResetExtent() override;
  int GetBackgroundColor(COLORREF& color, int options) const override;
  int GetAreaBackground(COLORREF& color, uint16_t area) const override;
  uint8_t GetBoxListCode() const override;
  CBox* GetFirstBox() const override;
  std::unique_ptr<CBox> CreateBox(uint16_t kind) override;
  std::unique_ptr<CBox> CreateBoxOfKind(uint16_t kind) override;
  std::unique_ptr<CBox> CreateClipboardBox(int32_t sourceKind, uint16_t kind, uint16_t area) override;
  int CreateDefaultBoxes(int options) override;
  void OnFormClosed() override;
  // A new query (1) ends View Records: its records are gone.
  void OnDesignRefresh(int value) override;

  // The usage flags' window: 131 edit, 130 display, else 132 report.
  static uint32_t FormKindOfUsage(uint16_t flags);

 private:
  // Shows or hides the margin boxes and lays the page out again.
  void ApplyMarginDisplay();
  void ShowMarginBoxes(bool show);
  // Sets the working area without the checks of the command.
  void SetWorkInMargin(bool on);
  // Re-sorts the record-area list by position, keeping band order.
  void SortRecordBoxesByPosition();

  LABELSHEETS m_labelSheets;
  std::vector<LABELSHEET::INNERRECT> m_innerRects;
  CBox* m_lastAreaBox = nullptr;   // the box selected before the last area switch
  std::vector<CBox*> m_hiddenBelowArea;  // record boxes hidden while working in the margin
};

// Takes out of a compulsory sort every key the user may not read: the
// alternate keys, the interfile keys, then the sort keys after the first;
// an unreadable first key is replaced by the first readable key met, which
// leaves its own list; with none the sort has no keys. Whether anything
// changed.
bool desRemoveInaccessibleSortFields(SORTDESC& sort, const std::function<bool(const SORTFLDID&)>& readable);
