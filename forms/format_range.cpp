// Form output: formatting a range of a document into a rectangle.
#include "forms/format_range.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

int32_t frmTwipsToPixels(int32_t twips, int dpi) {
  return static_cast<int32_t>(std::lround(static_cast<double>(twips) * dpi / kTwipsPerInch));
}

int32_t frmPixelsToTwips(int32_t pixels, int dpi) {
  return dpi > 0 ? static_cast<int32_t>(std::lround(static_cast<double>(pixels) * kTwipsPerInch / dpi)) : 0;
}

namespace {

int ScreenDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

int DpiY(const QPaintDevice* device) { return device ? device->logicalDpiY() : ScreenDpiY(); }
// The line of the block that a range starting at `position` starts with:
// the last one that starts at or before it. (A position at a line's end is
// the next line's start: lineForTextPosition would answer the line before.)
int LineStartingAt(const QTextBlock& block, int32_t position) {
  const QTextLayout* lines = block.isValid() ? block.layout() : nullptr;
  int at = 0;
  for (int i = 0; lines && i < lines->lineCount(); ++i)
    if (block.position() + lines->lineAt(i).textStart() <= position) at = i;
  return at;
}

int DpiX(const QPaintDevice* device) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return device ? device->logicalDpiX() : screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
}

}  // namespace

void frmLayOutDocument(QTextDocument& doc, QPaintDevice* device, int width) {
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  if (layout->paintDevice() != device) layout->setPaintDevice(device);
  if (doc.textWidth() != width) doc.setTextWidth(width);
}

int frmDocumentDpiY(const QTextDocument& doc) { return DpiY(doc.documentLayout()->paintDevice()); }

int32_t frmFormatRange(QTextDocument& doc, FORMATRANGE& range, QPainter* painter) {
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  layout->documentSize();  // finishes a lazy layout
  const int32_t length = std::max(0, doc.characterCount() - 1);
  const int32_t last = range.last < 0 ? length : std::min(range.last, length);
  const int32_t first = std::clamp(range.first, 0, length);
  const int dpi = frmDocumentDpiY(doc);
  const double height = frmTwipsToPixels(range.render.Height(), dpi);

  // Lines from the one that holds the first character, while they fit.
  double top = -1, bottom = -1;
  int32_t stop = last;
  QTextBlock block = doc.findBlock(first);
  int from = LineStartingAt(block, first);
  bool done = false;
  for (; block.isValid() && !done; block = block.next(), from = 0) {
    const QTextLayout* lines = block.layout();
    const double blockTop = layout->blockBoundingRect(block).top();
    for (int i = from; lines && i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      const int32_t start = block.position() + line.textStart();
      if (top < 0) {
        top = blockTop + line.y();
      } else if (start >= last) {
        done = true;
        break;
      }
      const double lineBottom = blockTop + line.y() + line.height();
      if (lineBottom - top > height + 0.5) {
        stop = std::max(start, first);
        done = true;
        break;
      }
      bottom = lineBottom;
    }
  }
  if (top < 0) top = 0;
  const double fitted = bottom < 0 ? 0 : bottom - top;
  range.render.bottom = range.render.top + frmPixelsToTwips(static_cast<int32_t>(std::ceil(fitted)), dpi);

  if (painter && fitted > 0) {
    const QPaintDevice* device = range.device ? range.device : painter->device();
    const int x = frmTwipsToPixels(range.render.left, DpiX(device));
    const int y = frmTwipsToPixels(range.render.top, DpiY(device));
    painter->save();
    painter->translate(x, y - top);
    const QRectF clip(0, top, doc.textWidth() > 0 ? doc.textWidth() : layout->documentSize().width(), fitted);
    painter->setClipRect(clip, Qt::IntersectClip);
    painter->setPen(Qt::black);
    // Only the lines of the range go out: a line clipped away would still
    // be text of the page (a PDF's reader would find it twice).
    int line0 = LineStartingAt(doc.findBlock(first), first);
    for (QTextBlock block = doc.findBlock(first); block.isValid() && block.position() < stop;
         block = block.next(), line0 = 0) {
      const QTextLayout* lines = block.layout();
      const QPointF origin = layout->blockBoundingRect(block).topLeft();
      for (int i = line0; lines && i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        if (block.position() + line.textStart() >= stop) break;
        line.draw(painter, origin);
      }
    }
    painter->restore();
  }
  return stop;
}
