// CPrintViewHelper: the page loop of printing and preview.
#include "output/print_view_helper.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <tuple>

#include "app/app_context.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_obj_ctx.h"
#include "textbase/sort/sort_breaks.h"

namespace {

// Prints or previews a record set, or one record, page by page. MeasurePage turns the form's
// set-up into device geometry, BeginOutput sorts the set and goes to its first record, and each
// PrintPage then continues from where the last one stopped. That place is kept in m_recno,
// m_recordOffset and m_pageState, so pages must be taken in order, also when they are only laid
// out and not drawn. BeginOutput goes back to the start without sorting again, until EndOutput
// releases the sorted output.
constexpr uint16_t IDS_EMPTY_REPORT = 17269;  // "The report is empty because none of these records contain the sort field."
constexpr uint16_t IDS_NO_RECORDS = 62131;    // "There are no records to print."
constexpr uint16_t IDS_RECORD_DELETED = 17225;  // "Record has been deleted."
constexpr int kRender = 1;
constexpr int kLayOut = 2;
constexpr int kMeasure = 3;
// Compared with m_bandsNow after ComputeSortBreaks, to find the records that start a page under
// PAGE_NEW_AT_SORT.
constexpr uint16_t kNewSortGroup = kSortBreakLevels[0][0];  // a band flag: a new top-level sort group
constexpr int32_t kMinimumBoxWidth = 24;         // screen pixels a box keeps when narrowed

}  // namespace

CPrintViewHelper::CPrintViewHelper(bool preview) : CReportWSViewHelper(KIND_PRINTING), m_preview(preview) {
  m_formType = static_cast<uint8_t>(KIND_PRINTING);
  m_displayOptions |= DISP_NO_ACTIVATE | DISP_FRAME_HIDDEN;
}

int CPrintViewHelper::IsAreaPrinted(uint16_t type) const { return type == BOXT_BUTTON || type == BOXT_INPUT; }

// While OutputMarginBoxes has m_marginBoxes set, the margin boxes stand in for the record's boxes,
// and deleted ones are passed over.
CBox* CPrintViewHelper::GetFirstBox() const {
  if (m_marginBoxes) {
    for (const auto& box : Context().marginBoxes.Boxes())
      if (!box->IsDeleted()) return box.get();
    return nullptr;
  }
  return CReportWSViewHelper::GetFirstBox();
}

// Marks each box as it is made, so that no box of a printed form lacks BOXS_PRINTING; a null from
// the base class is passed on.
std::unique_ptr<CBox> CPrintViewHelper::CreateBox(uint16_t kind) {
  std::unique_ptr<CBox> box = CReportWSViewHelper::CreateBox(kind);
  if (box) box->m_state |= BOXS_PRINTING;
  return box;
}

// For a linked print the secondary textbase's header is used, and the base class's answer when
// there is no secondary header.
const CDBHeader* CPrintViewHelper::GetHeader() const {
  if (m_linked && m_dbctx && m_dbctx->SecondaryHeader()) return m_dbctx->SecondaryHeader();
  return CReportWSViewHelper::GetHeader();
}

int CPrintViewHelper::LoadRecord(int flags) {
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted()) box->m_state &= ~BOXS_AUTO_SIZED;
  // The engine context addresses the linked textbase while the record
  // loads, and the primary again afterwards.
  const bool link = m_linked && m_dbctx && m_dbctx->SecondaryHeader();
  // The former state is kept and put back, whatever the load returned, so a caller that already
  // had the secondary active finds it so.
  const bool was = link && m_dbctx->SecondaryActive();
  if (link) m_dbctx->SetSecondaryActive(true);
  const int result = CReportWSViewHelper::LoadRecord(flags);
  if (link) m_dbctx->SetSecondaryActive(was);
  return result;
}

// Filled anew at each call, so a change of m_device is taken up. The page size given is the
// printable area, not the sheet.
const OUTPUTMETRICS* CPrintViewHelper::PrintSetup() {
  m_metrics.devicePpiX = m_device.dpiX;
  m_metrics.devicePpiY = m_device.dpiY;
  m_metrics.screenPpiX = ScreenDevice().PixelsPerInchX();
  m_metrics.screenPpiY = ScreenDevice().PixelsPerInchY();
  m_metrics.pageWidth = m_device.printableWidth;
  m_metrics.pageHeight = m_device.printableHeight;
  return &m_metrics;
}

void CPrintViewHelper::PrintBox(QPainter& painter, const QPen& pen, const RECT& rect, int sideMode, bool openTop,
                                bool openBottom) {
  // Record frames are cut to the body of the page, margin frames are not. A frame that crosses the
  // bottom edge gets sides down to that edge and no bottom line, which shows that it continues.
  const PRINTFRAME frame = outClampPrintFrame(rect, !m_marginBoxes, openTop, openBottom, true, m_geometry);
  const RECT& r = frame.rect;
  painter.save();
  painter.setPen(pen);
  // The top line is drawn for side mode 1 alone; the sides are drawn in every mode.
  if (sideMode == 1 && !frame.openTop) painter.drawLine(r.left, r.top, r.right, r.top);
  painter.drawLine(r.right, r.top, r.right, r.bottom);
  if (!frame.openBottom) painter.drawLine(r.right, r.bottom, r.left, r.bottom);
  painter.drawLine(r.left, r.bottom, r.left, r.top);
  painter.restore();
}

// --- Geometry ----------------------------------------------------------------------------------

FORMPAGE CPrintViewHelper::FormPage() const {
  const PAGESETUP& setup = Context().pageSetup;
  FORMPAGE page;
  // The conversions change their argument in place. Taking the value by copy keeps the form's page
  // set-up in its own units.
  const auto x = [&](int32_t units) {
    UnitsToPixelsX(units);
    return units;
  };
  const auto y = [&](int32_t units) {
    UnitsToPixelsY(units, nullptr);
    return units;
  };
  page.labels = m_layoutKind == LAYOUT_LABELS;
  // A form without a page of its own (the basic form) takes the sheet.
  page.width = setup.pageWidth ? x(setup.pageWidth) : m_device.physicalWidth;
  page.height = setup.pageHeight ? y(setup.pageHeight) : m_device.physicalHeight;
  page.topMargin = y(setup.topMargin);
  page.leftMargin = x(setup.leftMargin);
  if (page.labels) {
    // A label form keeps the label's width in bottomMargin and its height in rightMargin, so each
    // is converted along the other axis than its name suggests.
    page.pitchAcross = x(setup.bottomMargin);
    page.pitchDown = y(setup.rightMargin);
    page.across = std::max(1, static_cast<int>(setup.LabelsAcross()));
    page.down = std::max(1, static_cast<int>(setup.LabelsDown()));
  } else {
    page.bottomMargin = y(setup.bottomMargin);
    page.rightMargin = x(setup.rightMargin);
  }
  return page;
}

bool CPrintViewHelper::PageMayNotFit() {
  MeasureForm();
  bool marginAbove = false;
  for (const auto& box : Context().marginBoxes.Boxes()) {
    // Boxes that will not show must not cause the warning.
    if (box->IsDeleted() || box->IsHidden()) continue;
    int32_t top = box->m_top;
    UnitsToPixelsY(top, box.get());
    if (top < m_device.physicalOffsetY) marginAbove = true;
  }
  return outPageMayNotFit(FormPage(), m_device, marginAbove);
}

// Changes the boxes themselves: one that runs over the right edge is narrowed, one with too little
// room left is marked so that it is not printed. Labels are left at their own width.
void CPrintViewHelper::FitBoxesToPage() {
  if (m_layoutKind == LAYOUT_LABELS) return;
  // The screen minimum scaled to the device: 24 pixels at 96 per inch become 150 on a 600 dpi
  // printer.
  const int32_t minimum = kMinimumBoxWidth * m_device.dpiX / std::max(1, ScreenDevice().PixelsPerInchX());
  const auto fit = [&](CBoxList& list, int32_t left, int32_t right) {
    for (const auto& box : list.Boxes()) {
      if (box->IsDeleted()) continue;
      box->m_state |= BOXS_WINDOW_HIDDEN;
      if (box->m_boxRect.left + minimum + left > right)
        box->m_state |= BOXS_NOT_FOCUSABLE;  // past the page: not printed
      else if (box->m_boxRect.right + left > right)
        box->ResizeWidth(right - (box->m_boxRect.right + left));
    }
  };
  // Record boxes are placed from the left margin and end at the body's edge; margin boxes count
  // from 0 and may use the whole printable width.
  fit(Context().recordBoxes, m_geometry.leftMargin, m_geometry.rightEdge);
  fit(Context().marginBoxes, 0, m_geometry.printableWidth);
}

// The order matters: FitBoxesToPage reads m_geometry and the boxes' laid-out rectangles, so it
// comes last, after Relayout. It must all be done before a page is laid out.
void CPrintViewHelper::MeasurePage() {
  MeasureForm();
  m_geometry = outComputePrintGeometry(FormPage(), m_device);
  m_grid.across = std::max(1, static_cast<int>(Context().pageSetup.LabelsAcross()));
  m_grid.down = std::max(1, static_cast<int>(Context().pageSetup.LabelsDown()));
  ComputeRowHeight();
  Relayout(0);
  ConvertRecordSpacing();
  FitBoxesToPage();
}

// --- The output ----------------------------------------------------------------------------------

int CPrintViewHelper::BeginOutput(int32_t recno) {
  // Every counter goes back to the start, so the same job can be run through again, as for a first
  // pass that only lays out pages.
  m_oneRecord = recno;
  m_pageState = PAGESTATE_NEW;
  m_recordsPrinted = 0;
  m_recordsOnPage = 0;
  m_page = 0;
  m_setPosition = 0;
  RestartSortBreaks();
  // A single record needs neither the set nor a sort, and m_outputBegun stays as it was.
  if (recno > 0) {
    m_recno = recno;
    m_total = 1;
    return 0;
  }
  if (!m_outputBegun) {
    const CTBRSet* set = CurrentSet();
    if (!set || !set->getRecSet() || set->getRecSet()->getSetCount() == 0) {
      m_recno = -1;
      m_nothingToPrint = true;
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_NO_RECORDS);
      return -1;
    }
    // Once a job: the set sorted as the form asks.
    if (!BeginSortedOutput(0, nullptr)) {
      // A failed sort says why (a stopped one has nothing pending).
      if (m_dbctx) fwCheckDbError(m_dbctx, 0, nullptr, 1);
      m_recno = -1;
      return -1;
    }
    m_outputBegun = true;
    // The set had records, but the ordered copy can still be empty when none of them has the sort
    // field.
    const CRecSet* ordered = OrderedCopy();
    m_total = ordered ? ordered->getSetCount() : 0;
    if (m_total == 0) {
      // Clears m_outputBegun as well, so a later call sorts again and does not go on with an empty
      // copy.
      EndOutput();
      m_recno = -1;
      m_nothingToPrint = true;
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_EMPTY_REPORT);
      return -1;
    }
  }
  // Runs on each call, also when the sort was already done, to bring the job back to its first
  // record.
  if (SetSetRecord(MOVE_FIRST) < 0) {
    m_recno = -1;
    return -1;
  }
  if (m_sortedByIndex) {
    if (const CTBRSet* set = CurrentSet(); set && idxReadRootNodeNum(*set, 1, 7))
      idxBTLeastKey(*set, m_sortIndexPosition);
  }
  return 0;
}

bool CPrintViewHelper::RecordIsThere(int32_t recno) {
  // A number of 0 or less stands for the whole set, so there is no single record to check.
  if (recno <= 0) return true;
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header || header->Database().IsValidRecord(recno)) return true;
  m_nothingToPrint = true;
  if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, IDS_RECORD_DELETED);
  return false;
}

void CPrintViewHelper::EndOutput() {
  // Makes a second call harmless, and a call after a one-record job, which began no sorted output.
  if (!m_outputBegun) return;
  m_outputBegun = false;
  EndSortedOutput();
}

bool CPrintViewHelper::NextRecord() {
  // Set before the move, so that after the last record LayOutPage finds m_recno below 0 and prints
  // nothing more.
  m_recno = -1;
  if (m_oneRecord > 0) return false;
  return SetSetRecord(MOVE_NEXT) > 0;
}

// The lowest bottom edge of the visible boxes, or 0 when there are none.
int32_t CPrintViewHelper::RecordHeight() const {
  int32_t bottom = 0;
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && !box->IsHidden()) bottom = std::max(bottom, box->m_boxRect.bottom);
  return bottom;
}

// Shortens the slice to end above a picture it would cut. From offset 0 with a slice of 1000, a
// picture from 900 to 1200 gives 900. A picture right at the offset gives 0, which LayOutPage
// takes as a reason to start a new page. One begun on an earlier page lies above the offset and is
// not considered.
int32_t CPrintViewHelper::PictureSafeSlice(int32_t slice) const {
  const int32_t cut = m_recordOffset + slice;
  for (const auto& box : Context().recordBoxes.Boxes()) {
    if (box->IsDeleted() || box->IsHidden() || box->m_type != BOXT_PICTURE) continue;
    if (box->m_boxRect.top >= m_recordOffset && box->m_boxRect.top < cut && box->m_boxRect.bottom > cut)
      slice = std::min(slice, std::max<int32_t>(0, box->m_boxRect.top - m_recordOffset));
  }
  return slice;
}

void CPrintViewHelper::OutputMarginBoxes(QPainter& painter, bool draw) {
  CBoxList& margin = Context().marginBoxes;
  if (margin.Empty()) return;
  // Switches GetFirstBox to the margin boxes and turns off the body clipping in PrintBox, so it
  // must be cleared again before any record is drawn.
  m_marginBoxes = true;
  EvaluateCalculations(CALC_MARGIN);
  for (const auto& box : margin.Boxes()) {
    if (box->IsDeleted()) continue;
    box->SetRedraw(false);
    box->m_state &= ~BOXS_AUTO_SIZED;
    FillBox(box.get());
    box->SetOutputState(1);
    box->FitHeightToText();
  }
  // A separate pass, so that all margin boxes have their text and final height before the first
  // one is positioned.
  for (const auto& box : margin.Boxes()) {
    if (box->IsDeleted()) continue;
    box->PositionByAnchor();
    box->MoveToViewCoords();
  }
  // Margin boxes are placed on the sheet, while the painter starts at the printable corner; the
  // offsets are taken off to bridge the two.
  for (const auto& box : margin.Boxes())
    if (!box->IsDeleted())
      box->RenderPage(painter, -m_geometry.offsetX, -m_geometry.offsetY, 0, m_geometry.printableHeight,
                      draw ? kRender : kLayOut);
  m_marginBoxes = false;
}

void CPrintViewHelper::RenderSlice(QPainter& painter, bool draw, int32_t x) {
  const bool labels = m_layoutKind == LAYOUT_LABELS;
  CBoxList& records = Context().recordBoxes;
  // The slice end is the last row printed; the boxes' rectangles end past
  // their last row, so a box that ends with the slice is not cut.
  if (draw && !labels) {
    // A trial pass: each box tells how far it would overrun the slice, and the slice is shortened
    // by the largest answer before anything is drawn. The caller then moves on by the shortened
    // m_sliceEnd, so what was held back comes on the next page.
    int32_t overrun = 0;
    for (const auto& box : records.Boxes())
      if (!box->IsDeleted())
        overrun = std::max(overrun, box->RenderPage(painter, x, m_pageY, m_recordOffset, m_sliceEnd + 1, kMeasure));
    m_sliceEnd -= overrun;
  }
  // What runs past the slice belongs to the next page: nothing is drawn
  // below it (a box draws its text by whole ranges).
  painter.save();
  // Intersected with the present clip, so the preview's limit to the printable area stays in
  // force; the restore below brings that clip back.
  if (draw)
    painter.setClipRect(QRect(0, m_pageY, m_geometry.printableWidth, std::max(0, m_sliceEnd - m_recordOffset + 1)),
                        Qt::IntersectClip);
  for (const auto& box : records.Boxes())
    if (!box->IsDeleted())
      box->RenderPage(painter, x, m_pageY, m_recordOffset, m_sliceEnd + 1, draw ? kRender : kLayOut);
  painter.restore();
}

bool CPrintViewHelper::PrintPage(QPainter& painter, bool draw) {
  // Compares the place in the job before and after the page. A record that finds no room even on
  // an empty page first moves the state from NEW to CONTINUES, but the page after that changes
  // nothing, and the job ends there instead of giving blank pages without end.
  const auto progress = [this] { return std::tuple(m_recno, m_recordOffset, m_recordsPrinted, m_pageState); };
  const auto before = progress();
  const bool more = LayOutPage(painter, draw);
  // A page that took nothing of the records: no later page would either.
  return more && progress() != before;
}

// Fills one page and returns true when another is to follow. A return in the middle of a record
// leaves m_pageState at CONTINUES, so the next call takes it up at m_recordOffset without loading
// it again.
bool CPrintViewHelper::LayOutPage(QPainter& painter, bool draw) {
  ++m_page;
  m_pageNumber = static_cast<uint32_t>(outPageNumber(m_page, Context().pageSetup.firstPage));
  const bool labels = m_layoutKind == LAYOUT_LABELS;
  const uint8_t flags = Context().pageSetup.flags;
  if (m_recno < 0) return false;

  OutputMarginBoxes(painter, draw);
  m_pageY = m_geometry.topMargin;
  m_recordsOnPage = 0;
  if (labels) {
    m_grid.Start(m_geometry);
    // The first sheet starts at the label asked for.
    if (m_page == 1)
      for (int label = 1; label < m_startingLabel; ++label) m_grid.Advance(m_geometry);
    m_pageY = m_grid.pageY;
  }
  if (m_layoutKind == LAYOUT_TABULAR && HeadingHeight() > 0) {
    if (draw)
      for (const auto& box : Context().recordBoxes.Boxes())
        if (!box->IsDeleted() && !box->IsHidden())
          box->DrawLabel(painter, m_geometry.leftMargin + box->m_boxRect.left,
                         box->m_labelRect.top + box->m_boxRect.top + m_pageY);
    // Moved down whether or not the heading is drawn, so that a pass that only lays out breaks its
    // pages with the heading counted.
    m_pageY += HeadingHeight();
  }

  if (IsPreview()) painter.setClipRect(0, 0, m_geometry.printableWidth, m_geometry.printableHeight);
  for (;;) {
    bool pageFull = false;
    if (m_pageState == PAGESTATE_NEW) {
      ComputeSortBreaks(m_setPosition, m_total);
      if (LoadRecord(0) != 0) {
        // A record that cannot be loaded is passed over, and its error is cleared so that it is
        // not left pending for later work.
        if (DbCtx()) DbCtx()->ErrorDesc().Clear();
        m_pageState = PAGESTATE_SKIP;
      } else {
        m_pageState = PAGESTATE_CONTINUES;
        m_recordOffset = 0;
        m_fits = true;
        // A new top-level sort group starts a page of its own.
        if ((flags & PAGE_NEW_AT_SORT) && (m_bandsNow & kNewSortGroup) && m_recordsPrinted >= 1) return true;
      }
    }
    if (m_pageState == PAGESTATE_NEW || m_pageState == PAGESTATE_CONTINUES) {
      // Both ends are counted: a record 500 high at offset 0 has 501 rows left, and m_sliceEnd
      // becomes 500.
      const int32_t remaining = RecordHeight() - m_recordOffset + 1;
      const int32_t room = (labels ? m_grid.rowBottom : m_geometry.bottomEdge) - m_pageY;
      int32_t slice = remaining;
      // Holds only when another record is already on the page. On a fresh page a record taller
      // than the page goes to the branch below and is split, as it would otherwise never fit.
      if ((flags & PAGE_BREAK_REC) && m_recordsPrinted >= 1 && m_recordOffset == 0 && m_recordsOnPage > 0) {
        // The form keeps records whole: this one starts the next page.
        if (remaining > room) return true;
      } else if (remaining > room) {
        slice = room;
        m_fits = false;
        // A picture the page end would cut goes to the next page with the
        // rest of the record, unless the record is the first on the page.
        if (m_recordsOnPage > 0) slice = PictureSafeSlice(slice);
        if (slice <= 0) return true;
      }
      m_sliceEnd = slice + m_recordOffset - 1;
      const int32_t x = labels ? m_grid.Left(m_geometry) : m_geometry.leftMargin;
      RenderSlice(painter, draw, x);
      if (labels) {
        // A label is finished after one slice: what does not fit in its height is dropped, not
        // carried to the next label.
        m_pageState = PAGESTATE_DONE;
        m_recordOffset = 0;
        // A record without height uses up no label; the next record takes the same place.
        if (m_sliceEnd >= 1) {
          pageFull = m_grid.Advance(m_geometry);
          if (!pageFull) m_pageY = m_grid.pageY;
        }
      } else {
        m_pageY += m_sliceEnd - m_recordOffset;
        // The boxes decide whether the record is finished, not the height: one box with text left
        // is enough to carry the record over.
        bool done = true;
        for (const auto& box : Context().recordBoxes.Boxes())
          if (!box->IsDeleted() && !box->IsPrintDone()) done = false;
        m_pageState = done ? PAGESTATE_DONE : PAGESTATE_CONTINUES;
        if (!done) {
          // Comes to m_sliceEnd, the place where the next page resumes this record.
          m_recordOffset += m_sliceEnd - m_recordOffset;
          return true;
        }
      }
    }
    if (m_pageState == PAGESTATE_DONE || m_pageState == PAGESTATE_SKIP) {
      // Records passed over are counted too, so the progress reported can reach m_total.
      ++m_recordsPrinted;
      // Labels are parted by their pitch, which the grid has already applied.
      if (!labels) m_pageY += m_recordSpacingPixels;
      ++m_recordsOnPage;
      if (onRecordPrinted) onRecordPrinted(m_recordsPrinted, m_total);
      // Tested before either page break below, so a job whose last record fills a page or a sheet
      // ends without an empty one after it.
      if (!NextRecord()) return false;
      m_pageState = PAGESTATE_NEW;
      // The state is NEW by now, so the next page loads the record just moved to.
      if (flags & PAGE_NEW_AT_REC) return true;
    }
    if (pageFull) return true;
  }
}
