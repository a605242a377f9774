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
#include <cstdint>
#include <vector>

namespace {

// The characters whose advances are kept: printable ASCII, and Latin-1 and
// Latin Extended-A past the controls. Qt lays them out as one left-to-right
// run without shaping in a write job (the fonts prefer no shaping), so a
// line's width is the sum of their advances. The soft hyphen is left out:
// it shows only at a break.
constexpr char16_t kFirst = 0x20;
constexpr char16_t kEnd = 0x180;

constexpr bool Kept(char16_t c) { return c < kEnd && (c >= 0xA0 ? c != 0xAD : c >= kFirst && c < 0x7F); }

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
  std::array<float, kEnd> bearing{};
  std::array<bool, kEnd> known{};
  float overhang = 0;
  QFontMetricsF metrics;
  Advances(const QFont& f, int d, const QPaintDevice* device)
      : font(f), dpi(d), metrics(device ? QFontMetricsF(f, device) : QFontMetricsF(f)) {}
  float Of(char16_t c) {
    if (!known[c]) {
      const QChar ch(c);
      width[c] = static_cast<float>(metrics.horizontalAdvance(ch));
      known[c] = true;
      bearing[c] = std::max(0.0f, static_cast<float>(-metrics.rightBearing(ch)));
      overhang = std::max(overhang, bearing[c]);
    }
    return width[c];
  }
  // How far the character reaches past its advance (0 for most).
  float OverhangOf(char16_t c) {
    Of(c);
    return bearing[c];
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

namespace {

// The characters a paragraph broken over lines may hold: Latin letters,
// digits, blanks, and the punctuation that never offers a break of its own
// (. , ; : and quotes keep to the word beside them). A line then breaks
// only where a word follows blanks, as in any text of words: a hyphen, a
// slash, brackets, a no-break space and the rest each bring rules of their
// own, and such a paragraph is laid out.
constexpr bool Breakable(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
  switch (c) {
    case u' ':
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'\'':
    case u'"': return true;
    default: break;
  }
  // Latin-1 letters (not the multiplication and division signs) and
  // Latin Extended-A.
  return (c >= 0xC0 && c < kEnd && c != 0xD7 && c != 0xF7);
}

// What the walk over a paragraph's characters asks of each, looked up at
// once: whether its advance is kept, and whether a paragraph broken over
// lines may hold it.
constexpr uint8_t kKeptClass = 1;
constexpr uint8_t kBreakableClass = 2;
constexpr std::array<uint8_t, kEnd> kClasses = [] {
  std::array<uint8_t, kEnd> classes{};
  for (char16_t c = 0; c < kEnd; ++c)
    classes[c] = static_cast<uint8_t>((Kept(c) ? kKeptClass : 0) | (Breakable(c) ? kBreakableClass : 0));
  return classes;
}();

// Room left either side of a break decided from the sum of advances: the
// advances are the layout's own (whole 64ths of a pixel, the same per
// character), so the sum is exact and only a last glyph's overhang and the
// rounding of the line's width are unknown to it.
constexpr double kBreakSpare = 0.5;

// A paragraph's lines as Qt breaks a text of words at blanks (each word
// shorter than a line): as many words on a line as fit, the blanks after
// the last one hanging past the line's end. A line holds a word when the
// width from the line's start to the word's end, and the overhang of its
// last glyph, is within the line. Appends each line's first position
// (`at` is the paragraph's); false when a decision falls within the spare
// room, or a word or a run of blanks is too wide for a line of its own.
bool BreakParagraph(QStringView text, int at, double lineWidth, Advances& advances, std::vector<int>& starts) {
  const qsizetype n = text.size();
  const double room = lineWidth - kBreakSpare;
  double used = 0;        // from the line's start to the end of its last word
  bool hasWord = false;   // only the first line starts with blanks
  starts.push_back(at);
  for (qsizetype i = 0; i < n;) {
    // The blanks before the next word, then the word.
    double blanks = 0;
    qsizetype j = i;
    for (; j < n && text[j] == u' '; ++j) blanks += advances.Of(u' ');
    if (j == n) break;  // trailing blanks hang past the line's end
    if (blanks >= room) return false;
    double word = 0;
    qsizetype k = j;
    for (; k < n && text[k] != u' '; ++k) word += advances.Of(text[k].unicode());
    const double overhang = advances.OverhangOf(text[k - 1].unicode());
    if (!hasWord) {
      used = blanks + word;
      if (used + overhang > room) return false;
      hasWord = true;
    } else if (const double wanted = used + blanks + word; wanted + overhang <= room) {
      used = wanted;
    } else if (wanted > lineWidth + kBreakSpare && word + overhang <= room) {
      // A new line starts at the word.
      used = word;
      starts.push_back(at + static_cast<int>(j));
    } else {
      return false;
    }
    i = k;
  }
  return true;
}

// What every answer checks of the document's text option, paragraph format
// and character format, and the room they leave a line.
bool OptionAllows(const QTextOption& option) {
  return option.textDirection() != Qt::RightToLeft && option.tabStopDistance() > 0 && option.tabs().isEmpty() &&
         option.flags() == QTextOption::Flags();
}

bool BreaksAtBlanks(const QTextOption& option) {
  return option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere ||
         option.wrapMode() == QTextOption::WordWrap;
}

struct Paragraphs {
  double lineRoom = 0;   // a one-line paragraph's width must stay within it
  double lineWidth = 0;  // the exact width of a line, for breaking
  bool indented = false;
};

bool BlockFormatAllowsAnew(const QTextBlockFormat& format, double width, double margin, Paragraphs& out) {
  if (format.layoutDirection() == Qt::RightToLeft || format.nonBreakableLines() ||
      format.hasProperty(QTextFormat::TabPositions) || format.hasProperty(QTextFormat::BlockMarker) ||
      format.hasProperty(QTextFormat::ObjectIndex))
    return false;
  const double room = width - kSparePixels - width * kSpareShare - margin * 2;
  out.lineRoom = room - format.leftMargin() - format.rightMargin() - std::max(0.0, format.textIndent());
  out.lineWidth = width - margin * 2 - format.leftMargin() - format.rightMargin();
  out.indented = format.textIndent() != 0;
  return true;
}

Advances* CharFormatAdvancesAnew(const QTextCharFormat& format, const QPaintDevice* device) {
  if (format.isImageFormat() || format.isTableCellFormat() || format.fontLetterSpacing() != 0 ||
      format.fontWordSpacing() != 0 || format.fontStretch() != 0 ||
      format.verticalAlignment() != QTextCharFormat::AlignNormal)
    return nullptr;
  return AdvancesOf(format.font(), device);
}

// A box loads record after record in one paragraph format and one
// character format: the last answer of each is kept, per document. A
// box's formats share their data with the copies kept here, and formats
// that share their data compare at once; a report's boxes take turns, and
// with one answer for all, each box's formats were compared property by
// property with another box's equal ones. The document only picks the
// place: every answer still compares the formats themselves.
struct LastAnswers {
  QTextBlockFormat blockFormat;
  double width = -1;
  double margin = 0;
  bool allowed = false;
  Paragraphs paragraphs;
  QTextCharFormat charFormat;
  int dpi = -1;
  Advances* advances = nullptr;
};

LastAnswers& LastAnswersOf(const QTextDocument& doc) {
  // Enough places that a report's boxes seldom share one: two documents in
  // one place compare their formats property by property at every answer.
  thread_local std::array<LastAnswers, 1024> kept;
  const auto key = reinterpret_cast<std::uintptr_t>(&doc);
  return kept[(key * 0x9E3779B97F4A7C15u) >> 54];
}

bool BlockFormatAllows(LastAnswers& last, const QTextBlockFormat& format, double width, double margin,
                       Paragraphs& out) {
  if (last.width != width || last.margin != margin || !(last.blockFormat == format)) {
    last.allowed = BlockFormatAllowsAnew(format, width, margin, last.paragraphs);
    last.blockFormat = format;
    last.width = width;
    last.margin = margin;
  }
  out = last.paragraphs;
  return last.allowed;
}

Advances* CharFormatAdvances(LastAnswers& last, const QTextCharFormat& format, const QPaintDevice* device) {
  const int dpi = device ? device->logicalDpiX() : 0;
  if (!last.advances || last.dpi != dpi || !(last.charFormat == format)) {
    last.advances = CharFormatAdvancesAnew(format, device);
    last.charFormat = format;
    last.dpi = dpi;
  }
  return last.advances;
}

// One paragraph's lines (its text, at document position `at`): one when it
// fits with the one-line margin, else (`breaks`) broken at blanks.
bool ParagraphLines(QStringView text, int at, const Paragraphs& paragraphs, bool breaks, Advances& advances,
                    std::vector<int>* starts) {
  double used = 0;
  bool fits = true;
  bool breakable = breaks && !paragraphs.indented;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c >= kEnd) return false;
    const uint8_t kind = kClasses[c];
    if (!(kind & kKeptClass)) return false;
    if (!(kind & kBreakableClass)) breakable = false;
    // A long paragraph is given up as soon as its sum passes the room,
    // unless it may be broken.
    if (fits) {
      used += advances.Of(c);
      if (used > paragraphs.lineRoom) {
        fits = false;
        if (!breakable) return false;
      }
    }
  }
  if (fits && used > 0 && used + advances.overhang > paragraphs.lineRoom) {
    fits = false;
    if (!breakable) return false;
  }
  if (fits) {
    if (starts) starts->push_back(at);
    return true;
  }
  return breakable && BreakParagraph(text, at, paragraphs.lineWidth, advances, *starts);
}

// The document's lines in `width`: each paragraph's, after the checks of
// its format and its characters' (one format in the whole text: a run of
// another, a hit or a font change, is laid out).
bool HeldLines(const QTextDocument& doc, double width, bool breaks, std::vector<int>* starts) {
  if (starts) starts->clear();
  if (width <= 0 || !doc.rootFrame()->childFrames().isEmpty()) return false;
  const QTextOption option = doc.defaultTextOption();
  if (!OptionAllows(option)) return false;
  breaks = breaks && starts && BreaksAtBlanks(option);
  const QPaintDevice* device = doc.documentLayout()->paintDevice();
  LastAnswers& last = LastAnswersOf(doc);
  int formatIndex = -1;
  Advances* advances = nullptr;
  // The paragraphs of a box share their format: it is looked at once.
  int blockFormatIndex = -1;
  Paragraphs paragraphs;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormatIndex() != blockFormatIndex) {
      blockFormatIndex = block.blockFormatIndex();
      if (!BlockFormatAllows(last, block.blockFormat(), width, doc.documentMargin(), paragraphs)) return false;
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      if (formatIndex < 0) {
        formatIndex = fragment.charFormatIndex();
        advances = CharFormatAdvances(last, fragment.charFormat(), device);
        if (!advances) return false;
      } else if (fragment.charFormatIndex() != formatIndex) {
        return false;
      }
    }
    if (!advances) {  // an empty paragraph before any text
      if (starts) starts->push_back(block.position());
      continue;
    }
    if (!ParagraphLines(block.text(), block.position(), paragraphs, breaks, *advances, starts)) return false;
  }
  return true;
}

}  // namespace

bool frmLinesOfText(QStringView text, const QTextCharFormat& format, const QTextDocument& doc, double width,
                    std::vector<int>& starts) {
  starts.clear();
  if (width <= 0 || !doc.rootFrame()->childFrames().isEmpty()) return false;
  const QTextOption option = doc.defaultTextOption();
  if (!OptionAllows(option)) return false;
  LastAnswers& last = LastAnswersOf(doc);
  Paragraphs paragraphs;
  if (!BlockFormatAllows(last, doc.begin().blockFormat(), width, doc.documentMargin(), paragraphs)) return false;
  Advances* advances = CharFormatAdvances(last, format, doc.documentLayout()->paintDevice());
  if (!advances) return false;
  const bool breaks = BreaksAtBlanks(option);
  for (qsizetype at = 0;;) {
    qsizetype end = text.indexOf(QChar::ParagraphSeparator, at);
    if (end < 0) end = text.size();
    if (!ParagraphLines(text.mid(at, end - at), static_cast<int>(at), paragraphs, breaks, *advances, &starts))
      return false;
    if (end == text.size()) return true;
    at = end + 1;
  }
}

bool frmEveryBlockFitsOneLine(const QTextDocument& doc, double width) { return HeldLines(doc, width, false, nullptr); }

bool frmLinesWithoutLayout(const QTextDocument& doc, double width, std::vector<int>& starts) {
  return HeldLines(doc, width, true, &starts);
}
