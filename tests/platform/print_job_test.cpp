// Print jobs on a PDF printer: the pages and their text can be read back,
// the device measures match the page set up, and an aborted or impossible
// job leaves no file behind.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cmath>

#include "platform/framework/print_job.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::PdfText;

using framework::PrintJob;


// Fills in a printer owned by the caller, as a QPrinter cannot be copied. Each test calls it
// before making the job, so that the job sees this file name and page layout.
void PdfPrinter(QPrinter* printer, const QString& file, QPageLayout::Orientation orientation) {
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  // A4 is 595 by 842 points; margins half an inch across, three quarters
  // down.
  printer->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(36, 54, 36, 54), QPageLayout::Point));
}

// Converts points, 72 to the inch, to device pixels, rounding to the nearest. At 1200 dpi a margin
// of 36 points becomes 36 * 1200 / 72 = 600 pixels.
int Pixels(double points, int dpi) { return static_cast<int>(std::lround(points * dpi / 72)); }

TEST(PrintJob, PagesToPdfCanBeReadBack) {
  testing_support::TempDir dir;
  const QString file = QString::fromStdString(dir.file("report.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(&printer, file, QPageLayout::Portrait);

  PrintJob job(&printer);
  ASSERT_TRUE(job.StartDoc("Report Printing Form: Basic"));
  for (const char* line : {"Moby Dick by Herman Melville", "Walden by Henry David Thoreau"}) {
    ASSERT_TRUE(job.StartPage());
    QPainter* painter = job.GetPainter();
    painter->setFont(QFont("DejaVu Sans", 12));
    // The y value is the baseline of the text. One inch's worth of pixels moves it down into the
    // page; at 0 the letters would stand above the printable area.
    painter->drawText(QPoint(0, job.GetDeviceCaps(framework::LOGPIXELSY)), line);
    ASSERT_TRUE(job.EndPage());
  }
  EXPECT_EQ(job.GetPageCount(), 2);
  // The file is read back only after EndDoc, which completes it.
  ASSERT_TRUE(job.EndDoc());

  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains("Moby Dick by Herman Melville")) << text.toStdString();
  EXPECT_TRUE(text.contains("Walden by Henry David Thoreau")) << text.toStdString();
  EXPECT_EQ(text.count('\f'), 2);  // each page ends with a form feed
  // The first form feed closes page one, so a title found before it was printed on that page.
  EXPECT_LT(text.indexOf("Moby"), text.indexOf('\f'));
}

TEST(PrintJob, DeviceMeasuresFollowThePageSetUp) {
  testing_support::TempDir dir;
  for (auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
    SCOPED_TRACE(orientation);
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(&printer, QString::fromStdString(dir.file("measures.pdf")), orientation);
    const bool portrait = orientation == QPageLayout::Portrait;
    PrintJob job(&printer);
    const int dpi = job.GetDeviceCaps(framework::LOGPIXELSX);
    EXPECT_EQ(dpi, printer.resolution());
    EXPECT_EQ(job.GetDeviceCaps(framework::LOGPIXELSY), dpi);
    // Landscape swaps width and height of the sheet, while the expected margins below stay 36
    // across and 54 down in both cases.
    const int width = portrait ? 595 : 842;
    const int height = portrait ? 842 : 595;
    // One pixel of tolerance allows for the job and this test rounding differently.
    EXPECT_NEAR(job.GetDeviceCaps(framework::PHYSICALWIDTH), Pixels(width, dpi), 1);
    EXPECT_NEAR(job.GetDeviceCaps(framework::PHYSICALHEIGHT), Pixels(height, dpi), 1);
    // The margins are given for the page as it lies.
    EXPECT_NEAR(job.GetDeviceCaps(framework::PHYSICALOFFSETX), Pixels(36, dpi), 1);
    EXPECT_NEAR(job.GetDeviceCaps(framework::PHYSICALOFFSETY), Pixels(54, dpi), 1);
    // The printable area is the sheet less both margins: 72 is twice 36 and 108 is twice 54.
    // Portrait gives 523 by 734 points, landscape 770 by 487.
    EXPECT_NEAR(job.GetDeviceCaps(framework::HORZRES), Pixels(width - 72, dpi), 1);
    EXPECT_NEAR(job.GetDeviceCaps(framework::VERTRES), Pixels(height - 108, dpi), 1);
  }
}

TEST(PrintJob, AnAbortedOrImpossibleJobLeavesNoFile) {
  testing_support::TempDir dir;
  const QString file = QString::fromStdString(dir.file("aborted.pdf"));
  {
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(&printer, file, QPageLayout::Portrait);
    PrintJob job(&printer);
    ASSERT_TRUE(job.StartDoc("Aborted"));
    job.StartPage();
    job.GetPainter()->drawText(QPoint(100, 100), "half a page");
    job.AbortDoc();
    EXPECT_FALSE(job.IsPrinting());
    // After an abort no document is open, so EndDoc must report failure rather than finish the
    // file.
    EXPECT_FALSE(job.EndDoc());
  }
  // Checked after the block, so that job and printer are both destroyed and nothing they do on the
  // way out can go unnoticed.
  EXPECT_FALSE(QFile::exists(file));
  {
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(&printer, file, QPageLayout::Portrait);
    // Declared after the printer, so the job is destroyed first and can still reach the printer to
    // cancel the open document.
    PrintJob job(&printer);
    ASSERT_TRUE(job.StartDoc("Left unfinished"));
  }  // the job goes without EndDoc
  EXPECT_FALSE(QFile::exists(file));

  QPrinter printer(QPrinter::HighResolution);
  // The folders in this path do not exist, so the output cannot be opened. StartDoc has to say so,
  // and StartPage must then refuse because no document was started.
  PdfPrinter(&printer, QString::fromStdString(dir.file("no/such/folder/out.pdf")), QPageLayout::Portrait);
  PrintJob job(&printer);
  EXPECT_FALSE(job.StartDoc("Nowhere"));
  EXPECT_FALSE(job.StartPage());
}

}  // namespace
