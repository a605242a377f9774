// Printing's rules that need no printer: the page geometry, the label
// grid, page numbers, the page-fit question, frame clamping and the choice
// of the form a print goes through.
#include <gtest/gtest.h>

#include "app/window_kind_ids.h"
#include "output/print_geometry.h"

namespace {

PRINTDEVICE Letter(int dpi) {
  PRINTDEVICE d;
  d.dpiX = d.dpiY = dpi;
  d.physicalWidth = 85 * dpi / 10;
  d.physicalHeight = 11 * dpi;
  d.printableWidth = d.physicalWidth - dpi / 2;  // a quarter inch unprintable each side
  d.printableHeight = d.physicalHeight - dpi / 2;
  d.physicalOffsetY = dpi / 4;
  return d;
}

TEST(ReportPrinting, PageGeometry) {
  const PRINTDEVICE device = Letter(100);
  FORMPAGE page;
  page.width = 850;
  page.height = 1100;
  page.topMargin = 100;
  page.leftMargin = 10;
  page.bottomMargin = 50;
  page.rightMargin = 50;
  // The form's page is the sheet: half the border comes off the margins.
  PRINTGEOMETRY g = outComputePrintGeometry(page, device);
  EXPECT_EQ(g.offsetX, 25);
  EXPECT_EQ(g.offsetY, 25);
  EXPECT_EQ(g.topMargin, 75);
  EXPECT_EQ(g.leftMargin, 0);  // not below 0
  EXPECT_EQ(g.rightEdge, 850 - 25 - 50);
  EXPECT_EQ(g.bottomEdge, 1100 - 25 - 50);
  // A smaller page takes no offset, and its edges stay in the printable area.
  page.width = 900;
  page.height = 1000;
  page.rightMargin = 0;
  g = outComputePrintGeometry(page, device);
  EXPECT_EQ(g.offsetY, 0);
  EXPECT_EQ(g.topMargin, 100);
  EXPECT_EQ(g.rightEdge, device.printableWidth);
  EXPECT_EQ(g.bottomEdge, 1000 - 50);
  // Labels: the edges are the first label's.
  page.labels = true;
  page.pitchAcross = 260;
  page.pitchDown = 100;
  g = outComputePrintGeometry(page, device);
  EXPECT_EQ(g.rightEdge, g.leftMargin + 260);
  EXPECT_EQ(g.bottomEdge, g.topMargin + 100);
}

TEST(ReportPrinting, LabelGridStartsAtTheAskedLabel) {
  PRINTGEOMETRY g;
  g.leftMargin = 20;
  g.topMargin = 50;
  g.pitchAcross = 260;
  g.pitchDown = 100;
  g.printableHeight = 1050;
  LABELGRID grid;
  grid.across = 3;
  grid.down = 10;
  grid.Start(g);
  // Label 5 of a 3 x 10 sheet: four steps from the first.
  for (int label = 1; label < 5; ++label) EXPECT_FALSE(grid.Advance(g));
  EXPECT_EQ(grid.row, 1);
  EXPECT_EQ(grid.column, 1);
  EXPECT_EQ(grid.Left(g), 20 + 260);
  EXPECT_EQ(grid.pageY, 50 + 100);
  // The sheet fills at its thirtieth label.
  int steps = 0;
  while (!grid.Advance(g)) ++steps;
  EXPECT_EQ(steps, 30 - 5);
  EXPECT_EQ(grid.rowBottom, 50 + 100);
  // A sheet whose rows run past the printable height is full sooner.
  g.printableHeight = 420;
  grid.Start(g);
  int labels = 1;
  while (!grid.Advance(g)) ++labels;
  EXPECT_EQ(labels, 3 * 3);
}

TEST(ReportPrinting, PageNumbersAndTheFitQuestion) {
  EXPECT_EQ(outPageNumber(1, 0), 1);
  EXPECT_EQ(outPageNumber(3, 1), 3);
  EXPECT_EQ(outPageNumber(3, 5), 7);

  const PRINTDEVICE device = Letter(100);
  FORMPAGE page;
  page.width = device.printableWidth + 100;  // exactly an inch wider
  page.height = device.printableHeight;
  EXPECT_FALSE(outPageMayNotFit(page, device, false));
  page.width += 1;
  EXPECT_TRUE(outPageMayNotFit(page, device, false));
  page.width = device.printableWidth;
  page.height = device.printableHeight - 101;
  EXPECT_TRUE(outPageMayNotFit(page, device, false));
  page.height = device.printableHeight;
  EXPECT_TRUE(outPageMayNotFit(page, device, true));
}

TEST(ReportPrinting, PrintedFramesAreClamped) {
  PRINTGEOMETRY g;
  g.topMargin = 100;
  g.bottomEdge = 1000;
  PRINTFRAME f = outClampPrintFrame({0, 50, 100, 1200}, true, false, false, true, g);
  EXPECT_EQ(f.rect.top, 100);
  EXPECT_EQ(f.rect.bottom, 1000);
  EXPECT_TRUE(f.openTop);
  EXPECT_TRUE(f.openBottom);
  // Margin boxes are not clipped; 16 bits still hold.
  f = outClampPrintFrame({0, -40000, 100, 40000}, false, false, true, true, g);
  EXPECT_EQ(f.rect.top, -32768);
  EXPECT_EQ(f.rect.bottom, 32767);
  EXPECT_FALSE(f.openTop);
  EXPECT_TRUE(f.openBottom);
  // On the screen the frame stays in sight.
  f = outClampPrintFrame({0, -40, 100, 20000}, false, false, false, false, g);
  EXPECT_EQ(f.rect.top, -10);
  EXPECT_EQ(f.rect.bottom, 16000);
}

TEST(ReportPrinting, PrintUsingTable) {
  struct Case {
    uint32_t source;
    int option;
    bool always;
    bool differ;
    bool ask;
    int formClass;
    uint8_t formType;
    bool linked;
  };
  const Case cases[] = {
      {0, 1, false, true, false, 4, 0, false},                         // no source window: the report printing form
      {KIND_QUERY_SCREEN, 1, false, true, false, 4, 0, false},         // another kind keeps 4
      {KIND_DISPLAY, 0, false, true, true, 4, 0, false},               // names differ: asked
      {KIND_DISPLAY, 0, false, false, false, 4, 0, false},             // the same form: not asked
      {KIND_DISPLAY, 1, true, true, false, 1, 130, false},             // always: the window's form
      {KIND_REPORT, 1, true, true, false, 3, 0, false},
      {KIND_EDIT, 1, true, true, false, 2, 130, false},
      {KIND_EDIT_SECONDARY, 1, true, true, false, 2, 130, true},
      {KIND_REPORT, 0, true, true, false, 4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << " option " << c.option);
    const PRINTUSING use = outResolvePrintUsing(c.source, c.option, c.always, c.differ);
    EXPECT_EQ(use.ask, c.ask);
    EXPECT_EQ(use.formClass, c.formClass);
    EXPECT_EQ(use.formType, c.formType);
    EXPECT_EQ(use.linked, c.linked);
  }
}

}  // namespace
