// A display box printed into page images: each page takes the lines that
// fit, the next page goes on at the first character that did not, the
// label goes with the first slice only, the frame is open where the box
// runs on, a measuring pass changes nothing, and in print mode the box
// takes the height its text needs on the output device.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/format_range.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

constexpr int kPageWidth = 400;
constexpr int kPageHeight = 200;

// A print helper with fixed output metrics that notes the frames it is
// asked to draw.
class PrintHelper : public CPersistentViewHelper {
 public:
  PrintHelper() : CPersistentViewHelper(KIND_PRINTING) {
    metrics.pageWidth = kPageWidth;
    metrics.pageHeight = kPageHeight;
  }
  const OUTPUTMETRICS* PrintSetup() override { return &metrics; }
  void PrintBox(QPainter&, const QPen& pen, const RECT& rect, int sideMode, bool openTop, bool openBottom) override {
    frames.push_back({rect, sideMode, openTop, openBottom, pen.width()});
  }
  struct Frame {
    RECT rect;
    int sideMode;
    bool openTop;
    bool openBottom;
    int penWidth;
  };
  OUTPUTMETRICS metrics;
  std::vector<Frame> frames;
};

QImage BlankPage() {
  QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
  page.setDotsPerMeterX(3780);  // 96 pixels per inch
  page.setDotsPerMeterY(3780);
  page.fill(Qt::white);
  return page;
}

// Dark pixels in a rectangle of the page.
int Ink(const QImage& page, const QRect& area) {
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
  return ink;
}

// The line of the document that holds a character, and the bottom of the
// line before it.
QTextLine LineAt(const QTextDocument& doc, int position) {
  const QTextBlock block = doc.findBlock(position);
  return block.layout()->lineForTextPosition(position - block.position());
}

class PageSlices : public WindowTest {
 protected:
  PageSlices() : device(&page) {
    std::string notes;
    for (int i = 1; i <= 20; ++i) notes += (i > 1 ? "\r\n" : "") + std::string("Line ") + std::to_string(i);
    testing_support::TextbaseFixture::Write(db, {{"Notes", notes}}, 1);
  }

  // The Notes box of record 1 laid out and loaded for printing.
  CDisplayBox* Printed() {
    helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
    helper.SetOutputDC(&device);
    helper.SetDocument(&doc);
    FORMDEF def = EmptyForm();
    BOXDEF notes = FieldBoxDef(4, "Notes");
    notes.m_labelFlags = LBL_LEFT | LBL_FIXED_WIDTH;
    notes.m_labelWidth = 100;
    notes.m_flags |= BOXF_BORDER;
    notes.m_top = 20;
    notes.m_anchorMode = ANCHOR_FORM;
    def.recordBoxes = {notes};
    SaveForm("Print", frmWriteDefinition(def, 96));
    TBOBJINFO print = PublicForm("Print");
    EXPECT_EQ(helper.OpenForm(&print, 0), 0);
    EXPECT_EQ(helper.ShowRecord(1, 0, false), 0);
    auto* box = dynamic_cast<CDisplayBox*>(helper.Context().recordBoxes.At(0));
    box->m_state |= BOXS_PRINTING;
    box->LoadControlText();
    box->ComputeOutputRects();
    box->SetOutputState(OUTPUT_PENDING);
    return box;
  }

  QImage page = BlankPage();
  CPaintDeviceDC device;
  PrintHelper helper;
};

TEST_F(PageSlices, ATallBoxGoesOnWhereThePageEnded) {
  CDisplayBox* box = Printed();
  RECT contents{};
  box->GetContentsOutputRect(contents);
  ASSERT_GT(contents.bottom, kPageHeight) << "the box is taller than a page";
  const QTextDocument& doc = box->Contents()->Document();
  const int labelRight = box->m_labelRect.right - 4;

  // Page 1: the label, and the lines that fit above the page bottom.
  QPainter painter(&page);
  const int free = box->RenderPage(painter, 0, 0, 0, kPageHeight, 1);
  painter.end();
  EXPECT_EQ(box->GetOutputState(), OUTPUT_PARTLY);
  const int32_t next = box->FormatRange().first;
  ASSERT_GT(next, 0);
  // The first character that did not fit starts a line that reaches below
  // the page; the line before it fits.
  const QTextLine cutLine = LineAt(doc, next);
  EXPECT_EQ(cutLine.textStart() + doc.findBlock(next).position(), next);
  const double top = contents.top;
  const double cutBottom = doc.documentLayout()->blockBoundingRect(doc.findBlock(next)).top() + cutLine.y() + cutLine.height();
  EXPECT_GT(top + cutBottom, kPageHeight);
  const QTextBlock before = doc.findBlock(next - 1);
  EXPECT_LE(top + doc.documentLayout()->blockBoundingRect(before).bottom(), kPageHeight + 1);
  EXPECT_GE(free, 0);
  EXPECT_GT(Ink(page, QRect(0, contents.top, labelRight, 16)), 0) << "the label on the first slice";
  EXPECT_GT(Ink(page, QRect(contents.left + 2, contents.top + 2, 60, 12)), 0) << "the first line";

  // Later pages start with the line that did not fit, at their top,
  // without the label, until the box is done.
  int32_t from = next;
  int pages = 1;
  for (int top = kPageHeight; box->GetOutputState() != OUTPUT_DONE && pages < 5; top += kPageHeight, ++pages) {
    QImage later = BlankPage();
    QPainter painter2(&later);
    const int laterFree = box->RenderPage(painter2, 0, 0, top, top + kPageHeight, 1);
    painter2.end();
    EXPECT_EQ(Ink(later, QRect(0, 0, labelRight, kPageHeight)), 0) << "no label on page " << pages + 1;
    EXPECT_GT(Ink(later, QRect(contents.left + 2, 2, 60, 12)), 0) << "the text goes on at the top";
    if (box->GetOutputState() == OUTPUT_DONE) {
      EXPECT_EQ(laterFree, 0) << "done: no free height";
    } else {
      EXPECT_GT(box->FormatRange().first, from);
      from = box->FormatRange().first;
    }
  }
  EXPECT_EQ(pages, (contents.bottom + kPageHeight - 1) / kPageHeight);
  EXPECT_EQ(box->IsPrintDone(), 1);
  EXPECT_EQ(box->GetPrintParticipation(10 * kPageHeight, 11 * kPageHeight), 0) << "done";

  // The frame is open where the box goes on: below on the first page,
  // above on the last.
  ASSERT_EQ(helper.frames.size(), static_cast<size_t>(pages));
  EXPECT_FALSE(helper.frames.front().openTop);
  EXPECT_TRUE(helper.frames.front().openBottom);
  EXPECT_EQ(helper.frames.front().rect.bottom, kPageHeight);
  EXPECT_TRUE(helper.frames.back().openTop);
  EXPECT_FALSE(helper.frames.back().openBottom);
  EXPECT_EQ(helper.frames.back().rect.top, 0);
  EXPECT_EQ(helper.frames.back().sideMode, 1);
  EXPECT_EQ(helper.frames.back().penWidth, 2);
}

TEST_F(PageSlices, AMeasuringPassLeavesEverythingAsItWas) {
  CDisplayBox* box = Printed();
  RECT boxRect{};
  box->GetBoxOutputRect(boxRect);
  const FORMATRANGE range = box->FormatRange();
  QPainter painter(&page);
  box->RenderPage(painter, 0, 0, 0, kPageHeight, 3);
  painter.end();
  RECT after{};
  box->GetBoxOutputRect(after);
  EXPECT_EQ(after, boxRect);
  EXPECT_EQ(box->GetOutputState(), OUTPUT_PENDING);
  EXPECT_EQ(box->FormatRange().first, range.first);
  EXPECT_EQ(box->FormatRange().render, range.render);
  EXPECT_EQ(box->IsRenderingSlice(), 0);
  EXPECT_EQ(Ink(page, page.rect()), 0) << "nothing drawn";
  EXPECT_TRUE(helper.frames.empty());
}

TEST_F(PageSlices, InPrintModeTheBoxTakesTheHeightItsTextNeeds) {
  helper.metrics.pageHeight = 2000;  // the box spans no page
  CDisplayBox* box = Printed();
  const QTextDocument& doc = box->Contents()->Document();
  const double needed = doc.documentLayout()->documentSize().height() + 2;  // and the border
  // A little less than the text needs (as measured on another device).
  box->m_state &= ~BOXS_AUTO_SIZED;
  box->SetContentsHeight(static_cast<int>(needed) - 20);
  ASSERT_EQ(box->AutoSize(), 1);
  EXPECT_NEAR(box->m_contentsRect.Height(), needed, 2);
  EXPECT_TRUE(box->m_state & BOXS_AUTO_SIZED);

  // Across pages, half a line more for each page spanned.
  helper.metrics.pageHeight = 100;
  box->SetContentsHeight(static_cast<int>(needed) - 20);
  box->AutoSize();
  const double line = needed / box->GetLineCount();
  EXPECT_NEAR(box->m_contentsRect.Height(), needed + std::floor(needed / 100) * std::floor(line / 2), 3);
}

TEST_F(PageSlices, ARangeIsScaledOnlyForABoxMeasuredOnTheScreen) {
  CDisplayBox* box = Printed();
  helper.metrics.devicePpiX = helper.metrics.devicePpiY = 192;
  FORMATRANGE range;
  range.render = {100, 200, 300, 400};
  box->ScaleFormatRange(range, true);
  EXPECT_EQ(range.render, (RECT{100, 200, 300, 400})) << "laid out on the device: nothing to scale";
  box->m_state |= BOXS_OUTPUT_SCALED;
  box->ScaleFormatRange(range, true);
  EXPECT_EQ(range.render, (RECT{200, 400, 600, 800}));
  box->ScaleFormatRange(range, false);
  EXPECT_EQ(range.render, (RECT{100, 200, 300, 400}));
}

TEST_F(PageSlices, FormatRangeMeasuresAndDrawsWholeLines) {
  QTextDocument doc;
  doc.setDocumentMargin(0);
  doc.setPlainText("one\ntwo\nthree\nfour");
  frmLayOutDocument(doc, &page, 200);
  const int lineHeight = static_cast<int>(doc.documentLayout()->blockBoundingRect(doc.begin()).height());
  FORMATRANGE range;
  range.device = range.target = &page;
  range.render = {0, 0, frmPixelsToTwips(200, 96), frmPixelsToTwips(2 * lineHeight + lineHeight / 2, 96)};
  EXPECT_EQ(frmFormatRange(doc, range, nullptr), 8) << "\"three\" does not fit";
  EXPECT_NEAR(frmTwipsToPixels(range.render.bottom, 96), 2 * lineHeight, 1);
  range.first = 8;
  range.render.bottom = frmPixelsToTwips(10 * lineHeight, 96);
  QPainter painter(&page);
  EXPECT_EQ(frmFormatRange(doc, range, &painter), 18) << "the rest fits";
  painter.end();
  EXPECT_GT(Ink(page, QRect(0, 0, 60, 2 * lineHeight)), 0) << "drawn from the rectangle's top";
  EXPECT_EQ(Ink(page, QRect(0, 2 * lineHeight + 2, 60, 20)), 0);
}

}  // namespace
}  // namespace formtest
