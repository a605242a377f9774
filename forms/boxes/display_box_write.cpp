// Form boxes: a display box written into a plain-text report (its lines at
// their columns of a fixed-width grid) or an RTF report (its text with the
// font changes and search hits its formatting sequences mark).
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>

#include "engine/util.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_fonts.h"
#include "forms/form_view_helper.h"
#include "forms/format_range.h"
#include "forms/report_output.h"

namespace {

std::u32string ToChars(const QString& text) {
  const QList<uint> ucs4 = text.toUcs4();
  return std::u32string(ucs4.begin(), ucs4.end());
}

// The words that open a search hit's group in RTF, by highlight mode.
const char* HitWords(int style) {
  switch (style) {
    case HILITE_BOLD: return "\\b ";
    case HILITE_ITALIC: return "\\i ";
    case HILITE_BOLD_ITALIC: return "\\b\\i ";
    case HILITE_UNDERLINE: return "\\ul ";
    default: return "";
  }
}

// Whether a character of the contents ends a line of its own (a paragraph
// or a forced line break).
bool IsBreak(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n';
}

// Where characters written at a column go: the line grows with blanks up
// to the column, and what lies past the most characters of a line is
// dropped (frmPutTextAt).
class LineWriter {
 public:
  LineWriter(std::u32string& line, int column) : line_(line) {
    if (column < 0 || static_cast<size_t>(column) >= kMost) return;
    at_ = static_cast<size_t>(column);
    if (line_.size() < at_) line_.resize(at_, U' ');
  }
  void Put(char32_t c) {
    if (at_ >= kMost) return;
    if (at_ < line_.size()) line_[at_] = c;
    else line_.push_back(c);
    ++at_;
  }

 private:
  static constexpr size_t kMost = TEXTGRID::kLineChars - 1;
  std::u32string& line_;
  size_t at_ = kMost;  // a column out of the line writes nothing
};

// A line's characters without its breaks, as toUcs4 gives them (a lone
// surrogate becomes U+FFFD), written straight into the grid's line.
void PutLineChars(std::u32string& line, int column, QStringView text) {
  // Most lines hold neither breaks nor surrogates: their UTF-16 units are
  // their characters, copied as they are.
  const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return u < 0x2028 ? u != u'\n' : u > 0x2029 && (u < 0xD800 || u > 0xDFFF);
  });
  if (plain) {
    constexpr size_t kMost = TEXTGRID::kLineChars - 1;
    if (column < 0 || static_cast<size_t>(column) >= kMost) return;
    const size_t at = static_cast<size_t>(column);
    const size_t n = std::min(static_cast<size_t>(text.size()), kMost - at);
    if (line.size() < at + n) line.resize(at + n, U' ');
    std::transform(text.begin(), text.begin() + static_cast<qsizetype>(n), line.begin() + static_cast<std::ptrdiff_t>(at),
                   [](QChar c) { return static_cast<char32_t>(c.unicode()); });
    return;
  }
  LineWriter out(line, column);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (IsBreak(c)) continue;
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.Put(static_cast<char32_t>(QChar::surrogateToUcs4(c, text[i + 1])));
      ++i;
    } else {
      out.Put(c.isSurrogate() ? char32_t{0xFFFD} : static_cast<char32_t>(c.unicode()));
    }
  }
}

// A label at a column: an ASCII label (most are) from its bytes, which is
// what decoding it would give; any other as Qt decodes it.
void PutLabel(std::u32string& line, int column, const std::string& label) {
  if (!std::all_of(label.begin(), label.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    frmPutTextAt(line, column, ToChars(QString::fromStdString(label)));
    return;
  }
  LineWriter out(line, column);
  for (const char c : label) out.Put(static_cast<char32_t>(c));
}

}  // namespace

void frmPutTextAt(std::u32string& line, int column, std::u32string_view text) {
  LineWriter out(line, column);
  for (const char32_t c : text) out.Put(c);
}

void frmAppendRtfText(std::string& rtf, std::string_view utf8) {
  rtf.reserve(rtf.size() + utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = uNextChar(utf8, i);
    switch (c) {
      case U'\r':
        if (i < utf8.size() && utf8[i] == '\n') ++i;
        rtf += "\\par ";
        break;
      case U'\n': rtf += "\\par "; break;
      case 0x1F: rtf += "\\line "; break;
      case U'\\': rtf += "\\\\"; break;
      case U'{': rtf += "\\{"; break;
      case U'}': rtf += "\\}"; break;
      default:
        // Other control characters (NUL among them) are no text a reader
        // keeps: left out.
        if ((c < 0x20 && c != U'\t') || c == 0x7F) break;
        if (c < 0x80) {
          rtf += static_cast<char>(c);
        } else {
          // RTF's \u takes a signed 16-bit number: characters past the
          // Basic Multilingual Plane go as their two surrogates.
          char16_t units[2];
          const int count = QChar::requiresSurrogates(c) ? 2 : 1;
          if (count == 2) {
            units[0] = QChar::highSurrogate(c);
            units[1] = QChar::lowSurrogate(c);
          } else {
            units[0] = static_cast<char16_t>(c);
          }
          for (int k = 0; k < count; ++k) rtf += "\\u" + std::to_string(static_cast<int16_t>(units[k])) + "?";
        }
    }
  }
}

int CDisplayBox::WriteText(const TEXTGRID& grid, int y, std::u32string& line) {
  CFormWindowViewHelper* helper = Helper();
  const std::string& label = ShownLabel();
  if (y == -1) {
    if (!label.empty()) PutLabel(line, grid.Column(m_boxRect.left + m_labelRect.left), label);
    return 2;
  }
  CBoxContents* contents = Contents();
  if (IsHidden() || !contents || !contents->Exists()) return 3;
  // A line that starts within a tenth of a line of the bottom belongs to
  // what follows. Past the box the answer does not hang on its text, which
  // costs more to ask: asked first.
  const bool pastBottom = y + grid.lineHeight / 10 >= m_boxRect.bottom;
  if (y >= m_boxRect.top && pastBottom) return 3;
  if (!contents->HasText() && GetValueLength() == 0) return 3;
  if (y < m_boxRect.top) return 1;
  if (pastBottom) return 3;

  if (!grid.tabular && (m_flags & BOXF_SHOW_LABEL) && !label.empty() && y >= m_boxRect.top + m_labelRect.top &&
      y < m_boxRect.top + m_labelRect.bottom)
    PutLabel(line, grid.Column(m_boxRect.left + m_labelRect.left), label);

  const int32_t contentsTop = m_boxRect.top + m_contentsRect.top;
  if (y >= contentsTop && y < m_boxRect.top + m_contentsRect.bottom && grid.lineHeight > 0) {
    const int index = (y - contentsTop) / grid.lineHeight;
    // The box is asked once for each line of the grid: its line is found
    // in one walk of the paragraphs, not counted from the start again.
    int start = 0, end = 0;
    if (contents->LineSpan(index, start, end)) {
      // The line's characters, taken out of the whole text (kept while it
      // stays the same) rather than out of a copy of its paragraph; a
      // line lies within one paragraph, and its end may be the next one's
      // start: the paragraph's end goes with the breaks.
      const QString& all = contents->RawText();
      start = std::clamp(start, 0, static_cast<int>(all.size()));
      end = std::clamp(end, start, static_cast<int>(all.size()));
      // The indent: a positive one moves a paragraph's first line, a
      // negative one the lines after it (a hanging indent).
      const bool firstLine = start == 0 || IsBreak(all.at(start - 1));
      const int16_t indent = static_cast<int16_t>(m_indent);
      int indentColumns = 0;
      if (indent != 0 && helper && (indent > 0) == firstLine) {
        int32_t pixels = std::abs(static_cast<int32_t>(indent));
        helper->UnitsToPixelsX(pixels);
        indentColumns = grid.Column(pixels);
      }
      PutLineChars(line, grid.Column(m_boxRect.left + m_contentsRect.left) + indentColumns,
                   QStringView(all).mid(start, end - start));
    }
  }
  return 2;
}

int CDisplayBox::WriteRtf(CRtfSink& sink) {
  CFormWindowViewHelper* helper = Helper();
  if (IsHidden() || !Contents()) return 3;
  const std::string* value = GetValueData();
  if (!value) return 3;
  // A rich-text value shown as it is goes out as the RTF it is stored as.
  if (HasForcedValue() && !(m_viewFlags & BOXV_RICH_AS_TEXT)) {
    sink.Write(*value);
    return 0;
  }
  std::string rtf;
  const int16_t indent = static_cast<int16_t>(m_indent);
  if (indent != 0) {
    int32_t pixels = std::abs(static_cast<int32_t>(indent));
    if (helper) helper->UnitsToPixelsX(pixels);
    const int32_t twips = frmPixelsToTwips(pixels, sink.devicePpiX);
    rtf += "\\fi" + std::string(indent < 0 ? "-" : "") + std::to_string(twips);
  }
  rtf += (m_flags & BOXF_RIGHT) ? "\\qr" : (m_flags & BOXF_CENTRED) ? "\\qc" : "\\ql";
  rtf += ' ';
  const std::string_view text = *value;
  bool hitOpen = false;
  size_t run = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != kSequenceStart) {
      ++i;
      continue;
    }
    frmAppendRtfText(rtf, text.substr(run, i - run));
    FRMSEQUENCE seq;
    if (frmParseSequenceAtByte(text, i, seq) == 0) {
      switch (seq[1]) {
        case SEQ_HIT_START:
          if (!hitOpen) rtf += std::string("{") + HitWords(sink.hitStyle);
          hitOpen = true;
          break;
        case SEQ_HIT_END:
          if (hitOpen) rtf += "}";
          hitOpen = false;
          break;
        case SEQ_FONT_CHANGE:
          sink.Write(rtf);
          rtf.clear();
          sink.WriteFontChange(static_cast<uint16_t>(frmGetSequenceNumber(seq)));
          break;
        default: break;
      }
    }
    i = frmSkipSequence(text, i);
    run = i;
  }
  frmAppendRtfText(rtf, text.substr(run));
  if (hitOpen) rtf += "}";
  sink.Write(rtf);
  return 0;
}
