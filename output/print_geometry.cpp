// Printing: page geometry, labels, page numbers, the fit check, frames and
// the print-using choice.
#include "output/print_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "app/window_kind_ids.h"

// Works out where a page's output lands, in device pixels from the corner of the printable area.
// outComputePrintGeometry gives the margins and edges that LABELGRID then steps through on a sheet
// of labels and outClampPrintFrame cuts frames to; the remaining functions answer separate
// questions about a print. With a page and sheet 5100 wide, 4900 printable and side margins of
// 300, offsetX is 100, leftMargin 200 and rightEdge min(5100 - 100 - 300, 4900) = 4700.
PRINTGEOMETRY outComputePrintGeometry(const FORMPAGE& page, const PRINTDEVICE& device) {
  PRINTGEOMETRY g;
  g.printableWidth = device.printableWidth;
  g.printableHeight = device.printableHeight;
  if (page.width >= device.physicalWidth) g.offsetX = (device.physicalWidth - device.printableWidth) / 2;
  if (page.height >= device.physicalHeight) g.offsetY = (device.physicalHeight - device.printableHeight) / 2;
  g.offsetX = std::max(0, g.offsetX);
  g.offsetY = std::max(0, g.offsetY);
  g.topMargin = std::max(0, page.topMargin - g.offsetY);
  g.leftMargin = std::max(0, page.leftMargin - g.offsetX);
  if (page.labels) {
    g.pitchAcross = page.pitchAcross;
    g.pitchDown = page.pitchDown;
    g.rightEdge = g.leftMargin + g.pitchAcross;
    g.bottomEdge = g.topMargin + g.pitchDown;
  } else {
    g.rightEdge = std::min(page.width - g.offsetX - page.rightMargin, g.printableWidth);
    g.bottomEdge = std::min(page.height - g.offsetY - page.bottomMargin, g.printableHeight);
  }
  return g;
}

// Leaves across and down as they are, so the caller sets them before the first sheet.
void LABELGRID::Start(const PRINTGEOMETRY& geometry) {
  column = 0;
  row = 0;
  pageY = geometry.topMargin;
  rightEdge = geometry.leftMargin + geometry.pitchAcross;
  rowBottom = geometry.topMargin + geometry.pitchDown;
}

bool LABELGRID::Advance(const PRINTGEOMETRY& geometry) {
  ++column;
  if (column < across) {
    rightEdge += geometry.pitchAcross;
    return false;
  }
  ++row;
  column = 0;
  rightEdge = geometry.pitchAcross + geometry.leftMargin;
  if (row < down) {
    pageY += geometry.pitchDown;
    rowBottom += geometry.pitchDown;
  }
  // A sheet is also full when the next row would end below the printable height, even with rows
  // left in the count. pageY is not reset here, so Start must run before the next sheet.
  const bool full = row >= down || rowBottom > geometry.printableHeight;
  if (full) rowBottom = geometry.pitchDown + geometry.topMargin;
  return full;
}

// Page 1 with a first number of 5 shows 5, page 3 shows 7; with a first number of 0, page 3 shows
// 3.
int outPageNumber(int page, int firstPageNumber) { return page + std::max(1, firstPageNumber) - 1; }

bool outPageMayNotFit(const FORMPAGE& page, const PRINTDEVICE& device, bool marginBoxAboveOffset) {
  // An inch: a hundred hundredths of an inch on the device.
  return std::abs(page.width - device.printableWidth) > device.dpiX ||
         std::abs(page.height - device.printableHeight) > device.dpiY || marginBoxAboveOffset;
}

PRINTFRAME outClampPrintFrame(RECT rect, bool clip, bool openTop, bool openBottom, bool printing,
                              const PRINTGEOMETRY& geometry) {
  PRINTFRAME frame;
  rect.top = std::clamp<int32_t>(rect.top, -32768, 32767);
  rect.bottom = std::clamp<int32_t>(rect.bottom, -32768, 32767);
  if (clip) {
    // With a top margin of 100, a top at 40 becomes 100 and the edge is marked open, since the
    // frame goes on beyond it.
    if (rect.top < geometry.topMargin) {
      rect.top = geometry.topMargin;
      openTop = true;
    }
    if (rect.bottom > geometry.bottomEdge) {
      rect.bottom = geometry.bottomEdge;
      openBottom = true;
    }
  } else if (!printing) {
    rect.top = std::max<int32_t>(rect.top, -10);
    rect.bottom = std::min<int32_t>(rect.bottom, 16000);
  }
  frame.rect = rect;
  frame.openTop = openTop;
  frame.openBottom = openBottom;
  return frame;
}

PRINTUSING outResolvePrintUsing(uint32_t sourceKind, int option, bool always, bool namesDiffer) {
  PRINTUSING use;
  switch (sourceKind) {
    case KIND_DISPLAY: use.sourceClass = 1; break;
    case KIND_REPORT: use.sourceClass = 3; break;
    case KIND_EDIT: use.sourceClass = 2; break;
    case KIND_EDIT_SECONDARY:
      use.sourceClass = 2;
      use.linked = true;
      break;
    default: break;
  }
  // A source kind not listed above keeps class 4, which leaves no second form to choose, so
  // nothing is asked.
  use.ask = use.sourceClass != 4 && !always && namesDiffer;
  outApplyPrintUsing(use, option);
  return use;
}

// Reads only sourceClass and the choice, so it can run again with the dialog's answer over the
// option's result.
void outApplyPrintUsing(PRINTUSING& use, int choice) {
  use.formClass = choice == PRINTUSE_WINDOW_FORM ? use.sourceClass : 4;
  use.formType = choice == PRINTUSE_WINDOW_FORM && (use.sourceClass == 1 || use.sourceClass == 2) ? 130 : 0;
}
