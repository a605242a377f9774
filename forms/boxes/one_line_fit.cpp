// Form boxes: whether every paragraph of a document fits on one line,
// from the advances of its characters (one_line_fit.h).
#include "forms/boxes/one_line_fit.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The characters whose advances are kept: printable ASCII, and Latin-1 and
// Latin Extended-A past the controls. Qt lays them out as one left-to-right
// run without shaping in a write job (the fonts prefer no shaping), so a
// line's width is the sum of their advances. The soft hyphen is left out:
// it shows only at a break.
constexpr char16_t kFirst = 0x20;
constexpr char16_t kEnd = 0x180;

bool Kept(char16_t c) { return c < kEnd && (c >= 0xA0 ? c != 0xAD : c >= kFirst && c < 0x7F); }

// Room kept to spare: a pixel and a half, and a part of the width, more
// than the rounding of advances and a last glyph's overhang can take.
constexpr double kSparePixels = 1.5;
constexpr double kSpareShare = 0.02;

// A font's advances, and the most any of its kept characters reaches past
// its advance (a negative right bearing, as of an italic f), which Qt adds
// to the width a line's last glyph needs.
struct Advances {
  QFont font;
  int dpi = 0;
  std::array<float, kEnd> width{};
  std::array<bool, kEnd> known{};
  float overhang = 0;
  QFontMetricsF metrics;
  Advances(const QFont& f, int d, const QPaintDevice* device)
      : font(f), dpi(d), metrics(device ? QFontMetricsF(f, device) : QFontMetricsF(f)) {}
  float Of(char16_t c) {
    if (!known[c]) {
      const QChar ch(c);
      width[c] = static_cast<float>(metrics.horizontalAdvance(ch));
      overhang = std::max(overhang, static_cast<float>(-metrics.rightBearing(ch)));
      known[c] = true;
    }
    return width[c];
  }
};

// A report uses few fonts: the first eight seen are kept.
std::vector<Advances>& Cache() {
  static std::vector<Advances> kept = [] {
    std::vector<Advances> made;
    made.reserve(8);
    return made;
  }();
  return kept;
}

Advances* AdvancesOf(const QFont& font, const QPaintDevice* device) {
  const int dpi = device ? device->logicalDpiX() : 0;
  for (Advances& a : Cache())
    if (a.dpi == dpi && a.font == font) return &a;
  if (Cache().size() >= 8) return nullptr;
  Cache().emplace_back(font, dpi, device);
  return &Cache().back();
}

}  // namespace

bool frmEveryBlockFitsOneLine(const QTextDocument& doc, double width) {
  if (width <= 0 || !doc.rootFrame()->childFrames().isEmpty()) return false;
  const QTextOption option = doc.defaultTextOption();
  if (option.textDirection() == Qt::RightToLeft || option.tabStopDistance() <= 0 || !option.tabs().isEmpty() ||
      option.flags() != QTextOption::Flags())
    return false;
  const QPaintDevice* device = doc.documentLayout()->paintDevice();
  // One character format in the whole text: a run of another format (a
  // hit, a font change) is laid out.
  int formatIndex = -1;
  Advances* advances = nullptr;
  const double room = width - kSparePixels - width * kSpareShare - doc.documentMargin() * 2;
  // The paragraphs of a box share their format: it is looked at once.
  int blockFormatIndex = -1;
  double lineRoom = 0;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormatIndex() != blockFormatIndex) {
      blockFormatIndex = block.blockFormatIndex();
      const QTextBlockFormat format = block.blockFormat();
      if (format.layoutDirection() == Qt::RightToLeft || format.nonBreakableLines() ||
          format.hasProperty(QTextFormat::TabPositions) || format.hasProperty(QTextFormat::BlockMarker) ||
          format.hasProperty(QTextFormat::ObjectIndex))
        return false;
      lineRoom = room - format.leftMargin() - format.rightMargin() - std::max(0.0, format.textIndent());
    }
    double used = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      if (formatIndex < 0) {
        formatIndex = fragment.charFormatIndex();
        const QTextCharFormat charFormat = fragment.charFormat();
        if (charFormat.isImageFormat() || charFormat.isTableCellFormat() || charFormat.fontLetterSpacing() != 0 ||
            charFormat.fontWordSpacing() != 0 || charFormat.fontStretch() != 0 ||
            charFormat.verticalAlignment() != QTextCharFormat::AlignNormal)
          return false;
        advances = AdvancesOf(charFormat.font(), device);
        if (!advances) return false;
      } else if (fragment.charFormatIndex() != formatIndex) {
        return false;
      }
      // A long paragraph is given up as soon as its sum passes the room.
      for (const QChar c : fragment.text()) {
        if (!Kept(c.unicode())) return false;
        used += advances->Of(c.unicode());
        if (used > lineRoom) return false;
      }
    }
    if (advances && used > 0 && used + advances->overhang > lineRoom) return false;
  }
  return true;
}
