// Printing: the rules of a printed page that need no printer: the page
// geometry from the printer's measures and the form's page set-up, the
// label grid, page numbers, when to warn that the page does not fit, the
// clamping of printed frames, and which form a print goes through.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

// The printer's measures (GetDeviceCaps), in device pixels.
struct PRINTDEVICE {
  int32_t printableWidth = 0;   // HORZRES
  int32_t printableHeight = 0;  // VERTRES
  int32_t physicalWidth = 0;    // PHYSICALWIDTH
  int32_t physicalHeight = 0;   // PHYSICALHEIGHT
  int32_t physicalOffsetY = 0;  // PHYSICALOFFSETY
  int dpiX = 96;
  int dpiY = 96;
};

// The form's page set-up converted to device pixels.
struct FORMPAGE {
  int32_t width = 0;
  int32_t height = 0;
  int32_t topMargin = 0;
  int32_t leftMargin = 0;
  int32_t bottomMargin = 0;  // reports
  int32_t rightMargin = 0;
  int32_t pitchAcross = 0;   // labels: a label's width
  int32_t pitchDown = 0;     // and height
  int across = 0;            // labels on a row
  int down = 0;              // rows on a sheet
  bool labels = false;
};

// Where a page's output goes.
struct PRINTGEOMETRY {
  int32_t printableWidth = 0;
  int32_t printableHeight = 0;
  int32_t offsetX = 0;      // half the unprintable border when the form's page is the sheet, else 0
  int32_t offsetY = 0;
  int32_t topMargin = 0;    // the form's, less the offset (not below 0)
  int32_t leftMargin = 0;
  int32_t rightEdge = 0;    // reports: where the body ends; labels: the first label's right
  int32_t bottomEdge = 0;   // reports: where the body ends; labels: the first row's bottom
  int32_t pitchAcross = 0;  // labels
  int32_t pitchDown = 0;
};

PRINTGEOMETRY outComputePrintGeometry(const FORMPAGE& page, const PRINTDEVICE& device);

// The position in a sheet of labels, and its move to the next label.
struct LABELGRID {
  int across = 1;
  int down = 1;
  int column = 0;
  int row = 0;
  int32_t pageY = 0;        // the top of the current row
  int32_t rightEdge = 0;    // the current label's right
  int32_t rowBottom = 0;    // the current row's bottom

  // A sheet begins: the first label.
  void Start(const PRINTGEOMETRY& geometry);
  // The next label; true when the sheet is full (the row bottom then
  // starts over).
  bool Advance(const PRINTGEOMETRY& geometry);
  // The current label's left.
  int32_t Left(const PRINTGEOMETRY& geometry) const { return column * geometry.pitchAcross + geometry.leftMargin; }
};

// The number a page shows: the framework's page plus the form's first
// page number less one (a first number below 2 counts as 1).
int outPageNumber(int page, int firstPageNumber);

// Whether to ask string 16843 before printing: the form's page differs
// from the printable area by more than an inch either way, or a visible
// margin box starts above the printer's physical top offset.
bool outPageMayNotFit(const FORMPAGE& page, const PRINTDEVICE& device, bool marginBoxAboveOffset);

// A printed frame's top and bottom after clamping: into 16 bits; with
// `clip` (outside the margin area) a top above the top margin moves down
// to it and a bottom below the bottom edge up to it, and those edges stay
// open; on the screen (not printing) the top at least -10, the bottom at
// most 16000.
struct PRINTFRAME {
  RECT rect{};
  bool openTop = false;
  bool openBottom = false;
};
PRINTFRAME outClampPrintFrame(RECT rect, bool clip, bool openTop, bool openBottom, bool printing,
                              const PRINTGEOMETRY& geometry);

// Which form a print goes through.
enum : int {
  PRINTUSE_REPORT_FORM = 0,  // the report printing form (class 4)
  PRINTUSE_WINDOW_FORM = 1,  // the form of the window the print started from
};
struct PRINTUSING {
  int formClass = 4;     // the current form's class to print with (4: report printing)
  int sourceClass = 4;   // the source window's class (4: none)
  bool linked = false;   // the source edits a linked record (142)
  bool ask = false;      // Form Used to Print Report is to be asked
  uint8_t formType = 0;  // 130 when a display or edit form prints, else 0 (unchanged)
};
// The choice before asking: `option` PrintUsingOpt, `always` PrintUsing
// (use it without asking), `namesDiffer` whether the two current forms'
// names differ.
PRINTUSING outResolvePrintUsing(uint32_t sourceKind, int option, bool always, bool namesDiffer);
// The choice made (the option or the dialog's): the class and form type.
void outApplyPrintUsing(PRINTUSING& use, int choice);
