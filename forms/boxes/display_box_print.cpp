// Form boxes: a display box printed page by page. Each page takes a slice
// of the box: the lines of its text that fit between the page's top and
// bottom, through the format-range service; the next page goes on at the
// first character that did not fit. The label goes with the first slice,
// the frame is left open where the box runs on. A measuring pass leaves
// the box as it found it.
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_view_helper.h"

namespace {

constexpr int kRenderPass = 1;
constexpr int kMeasurePass = 3;
constexpr int kLookAhead = 100;  // characters looked at for more text after a slice

// The metrics of the helper's output, or the painter's device alone.
OUTPUTMETRICS MetricsOf(CFormWindowViewHelper* helper, const QPaintDevice* device) {
  if (const OUTPUTMETRICS* metrics = helper ? helper->PrintSetup() : nullptr) return *metrics;
  OUTPUTMETRICS metrics;
  if (device) {
    metrics.devicePpiX = metrics.screenPpiX = device->logicalDpiX();
    metrics.devicePpiY = metrics.screenPpiY = device->logicalDpiY();
    metrics.pageWidth = device->width();
    metrics.pageHeight = device->height();
  }
  return metrics;
}

RECT InTwips(const RECT& pixels, const OUTPUTMETRICS& m) {
  return {frmPixelsToTwips(pixels.left, m.devicePpiX), frmPixelsToTwips(pixels.top, m.devicePpiY),
          frmPixelsToTwips(pixels.right, m.devicePpiX), frmPixelsToTwips(pixels.bottom, m.devicePpiY)};
}

int32_t Scaled(int32_t value, int from, int to) {
  return from > 0 ? static_cast<int32_t>(std::lround(static_cast<double>(value) * to / from)) : value;
}

// Whether text follows the position: one of the next characters is not a blank.
bool MoreTextAt(const QTextDocument& doc, int position) {
  const int end = std::min(doc.characterCount() - 1, position + kLookAhead);
  for (int i = position; i < end; ++i)
    if (!doc.characterAt(i).isSpace()) return true;
  return false;
}

}  // namespace

int CDisplayBox::GetPrintParticipation(int pageTop, int pageBottom) const {
  const CBoxContents* contents = Contents();
  if (!contents || !contents->Exists() || IsDeleted() || m_outputState == OUTPUT_DONE) return 0;
  if (!contents->HasText() && m_minLines == 0) return 0;
  if (IsHidden()) {
    const CFormWindowViewHelper* helper = Helper();
    const bool tabular = helper && helper->m_layoutKind == LAYOUT_TABULAR;
    return tabular && (m_contentsStyle & CS_BORDER) ? 2 : 0;
  }
  if (m_area == BOXA_MARGIN) return 1;
  // The page ends before the row pageBottom.
  return m_contentsOutputRect.top < pageBottom && m_contentsOutputRect.bottom >= pageTop ? 1 : 0;
}

int CDisplayBox::IsPrintDone() const {
  const CBoxContents* contents = Contents();
  if (!contents || !contents->Exists() || IsHidden()) return 1;
  return m_outputState == OUTPUT_DONE ? 1 : 0;
}

int CDisplayBox::RenderPage(QPainter& painter, int dx, int dy, int pageTop, int pageBottom, int pass) {
  const int participation = GetPrintParticipation(pageTop, pageBottom);
  if (participation == 0) return 0;
  CBoxContents* contents = Contents();
  CFormWindowViewHelper* helper = Helper();
  QTextDocument& doc = contents->Document();
  QPaintDevice* device = painter.device();
  const OUTPUTMETRICS metrics = MetricsOf(helper, device);
  // A measuring pass puts everything back as it was.
  const uint8_t savedState = m_outputState;
  const RECT savedRect = m_boxOutputRect;
  const FORMATRANGE savedRange = m_formatRange;
  const auto finish = [&](int answer) {
    m_renderingSlice = 0;
    if (pass == kMeasurePass) {
      m_outputState = savedState;
      m_boxOutputRect = savedRect;
      m_formatRange = savedRange;
    }
    return answer;
  };

  m_renderingSlice = 1;
  const bool continued = m_outputState != OUTPUT_PENDING;
  if (m_outputState == OUTPUT_PENDING && !(m_state & BOXS_TABULAR_ROW)) {
    m_boxOutputRect.Offset(0, -pageTop);
    if (pass == kRenderPass) {
      const int x = m_boxOutputRect.left + ((m_labelFlags & 0x40) ? m_labelRect.right : m_labelRect.left);
      DrawLabel(painter, x + dx, m_boxOutputRect.top + m_labelRect.top + dy);
    }
  }
  m_formatRange.device = device;
  m_formatRange.target = device;
  if (m_outputState == OUTPUT_PENDING) {
    m_formatRange.first = 0;
    const int lines = GetLineCount();
    m_formatRange.last = m_currentLines >= static_cast<uint32_t>(lines) ? -1 : LineIndex(static_cast<int>(m_currentLines));
  }
  m_outputState = OUTPUT_PARTLY;

  // The slice: the contents on this page, in the page's coordinates.
  RECT slice = m_contentsOutputRect;
  bool cut = false;
  if (slice.bottom > pageBottom) {
    slice.bottom = pageBottom;
    cut = true;
  }
  if (m_formatRange.first == 0) {
    slice.Offset(0, -pageTop);
  } else {
    slice.top = 0;
    slice.bottom -= pageTop;
  }
  slice.Offset(dx, dy);

  if (participation == 2) {
    if (pass != kMeasurePass && metrics.frameOnly) m_outputState = OUTPUT_DONE;
    DrawPrintFrame(painter, slice, continued, pageTop, pageBottom, pass);
    return finish(0);
  }

  // The text laid out for the device, then measured (and drawn) in twips.
  const bool scaled = (m_state & BOXS_OUTPUT_SCALED) != 0;
  const int width = scaled ? Scaled(contents->LayoutWidth(), metrics.screenPpiX, metrics.devicePpiX) : contents->LayoutWidth();
  frmLayOutDocument(doc, device, width);
  m_formatRange.page = {0, 0, frmPixelsToTwips(metrics.pageWidth, metrics.devicePpiX),
                        frmPixelsToTwips(metrics.pageHeight, metrics.devicePpiY)};
  RECT render = InTwips(slice, metrics);
  render.right += 1;
  render.bottom += 1;
  const auto measure = [&](const RECT& rect, QPainter* drawOn) {
    m_formatRange.render = rect;
    ScaleFormatRange(m_formatRange, true);
    const int32_t stop = frmFormatRange(doc, m_formatRange, drawOn);
    ScaleFormatRange(m_formatRange, false);
    return stop;
  };
  RECT drawn = render;
  int32_t stop = measure(drawn, nullptr);
  if (!cut && stop < contents->GetTextLength() && MoreTextAt(doc, stop)) {
    // The box is shorter than its text: it takes the room left below.
    drawn.bottom = render.bottom + (render.bottom - m_formatRange.render.bottom) + 2;
    stop = measure(drawn, nullptr);
  }
  const int32_t measuredBottom = m_formatRange.render.bottom;
  if (pass == kRenderPass && participation == 1) measure(drawn, &painter);
  m_formatRange.render.bottom = measuredBottom;

  // The height left free below the text when the page cut the box.
  int free = 0;
  if (GetLineCount() >= m_minLines && cut)
    free = slice.bottom - frmTwipsToPixels(measuredBottom, metrics.devicePpiY);
  if (pass == kMeasurePass && GetLineCount() == 1 && free < 0) free = pageBottom - m_boxOutputRect.top;
  const bool done = pageBottom >= m_contentsOutputRect.bottom;
  if (done) m_outputState = OUTPUT_DONE;
  DrawPrintFrame(painter, slice, continued, pageTop, pageBottom, pass);
  if (pass != kMeasurePass && !done) m_formatRange.first = stop;
  return finish(done ? 0 : free);
}

void CDisplayBox::DrawPrintFrame(QPainter& painter, const RECT& slice, bool continued, int pageTop, int pageBottom,
                                 int pass) {
  CFormWindowViewHelper* helper = Helper();
  if (pass != kRenderPass || !(m_contentsStyle & CS_BORDER) || !helper) return;
  const OUTPUTMETRICS metrics = MetricsOf(helper, painter.device());
  QPen pen(QApplication::palette().color(QPalette::WindowText), 2, Qt::SolidLine);
  RECT frame = slice;
  const bool openBottom = m_outputState != OUTPUT_DONE;
  if (helper->m_layoutKind != LAYOUT_TABULAR || m_area == BOXA_MARGIN) {
    frame.left -= metrics.frameOffsetX;
    frame.bottom -= metrics.frameOffsetY;
    helper->PrintBox(painter, pen, frame, 1, continued, openBottom);
  } else {
    frame.bottom = frame.top + (pageBottom - pageTop) + helper->GetRecordSpacing();
    helper->PrintBox(painter, pen, frame, 0, continued, openBottom);
  }
}

void CDisplayBox::ScaleFormatRange(FORMATRANGE& range, bool toDevice) const {
  if (!(m_state & BOXS_OUTPUT_SCALED)) return;
  CFormWindowViewHelper* helper = Helper();
  const OUTPUTMETRICS metrics = MetricsOf(helper, range.device);
  const int fromY = toDevice ? metrics.screenPpiY : metrics.devicePpiY;
  const int toY = toDevice ? metrics.devicePpiY : metrics.screenPpiY;
  const int fromX = toDevice ? metrics.screenPpiX : metrics.devicePpiX;
  const int toX = toDevice ? metrics.devicePpiX : metrics.screenPpiX;
  range.render.top = Scaled(range.render.top, fromY, toY);
  range.render.bottom = Scaled(range.render.bottom, fromY, toY);
  range.render.left = Scaled(range.render.left, fromX, toX);
  range.render.right = Scaled(range.render.right, fromX, toX);
}

void CDisplayBox::AutoSizeForOutput() {
  CBoxContents* contents = Contents();
  CFormWindowViewHelper* helper = Helper();
  if (!contents || !contents->Exists() || !helper) return;
  CFormDevice& output = helper->GetOutputDC();
  OUTPUTMETRICS metrics = MetricsOf(helper, output.PaintDevice());
  if (!helper->PrintSetup()) {
    metrics.devicePpiX = output.PixelsPerInchX();
    metrics.devicePpiY = output.PixelsPerInchY();
  }
  // Room to grow: the fewer lines the box has, the more it may take.
  const int lines = std::max(1, static_cast<int>(m_currentLines));
  int grow = lines + 3, over = lines;
  if (lines <= 2) grow = 2, over = 1;
  else if (lines <= 6) grow = 3, over = 2;
  else if (lines <= 10) grow = 4, over = 3;
  else if (lines <= 15) grow = 5, over = 4;
  const int32_t height = frmPixelsToTwips(m_contentsOutputRect.Height(), metrics.devicePpiY) * grow / over;
  FORMATRANGE range;
  range.device = range.target = output.PaintDevice();
  range.first = 0;
  const int count = GetLineCount();
  range.last = m_currentLines >= static_cast<uint32_t>(count) ? -1 : LineIndex(static_cast<int>(m_currentLines));
  range.render = {0, 0, frmPixelsToTwips(m_contentsOutputRect.Width(), metrics.devicePpiX), height};
  range.page = {0, 0, frmPixelsToTwips(metrics.pageWidth, metrics.devicePpiX), height * 11 / 10};
  ScaleFormatRange(range, true);
  frmFormatRange(contents->Document(), range, nullptr);
  ScaleFormatRange(range, false);
  if (GetLineCount() < m_minLines) {
    SetHeightLines(m_minLines, m_contentsRect.Width());
    return;
  }
  int32_t h = frmTwipsToPixels(range.render.Height(), helper->PixelsPerInchY());
  if (m_contentsStyle & CS_BORDER) h += 2;
  // Half an average line more for each whole page the box spans.
  if (metrics.pageHeight > 0) h += (h / metrics.pageHeight) * (h / std::max(1, GetLineCount()) / 2);
  if (SetContentsHeight(h) == 3) m_state |= BOXS_AUTO_SIZED;
}
