// Rich text: the RTF writer.
//
// Two passes over the fragments of the range: the first gathers the fonts
// and colours into the tables, the second writes every paragraph ("\pard"
// and its format, its text, "\par") with only the character formats that
// change from one fragment to the next. Every paragraph ends with "\par",
// the last one too, which the reader takes as the end of the last
// paragraph; so what is written reads back as the same paragraphs.
#include "platform/richtext/rtf_writer.h"

#include <QTextBlock>
#include <QTextList>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <vector>

#include "engine/codepages.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_field.h"
#include "platform/richtext/rtf_fonts.h"
#include "platform/richtext/rtf_units.h"

namespace richtext {

namespace {

// The character format of a fragment as RTF states it.
struct CharState {
  int font = -1;
  int halfPoints = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int foreground = 0;
  int background = 0;
  QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
  bool operator==(const CharState&) const = default;
};

struct FontEntry {
  QString name;
  QFont::StyleHint hint = QFont::AnyStyle;
  bool fixedPitch = false;
};

// RTF text with its control words, adding the blank that ends a control
// word only where the next character would otherwise continue it.
class RtfText {
 public:
  void word(const char* w) {
    m_out += '\\';
    m_out += w;
    m_open = true;
  }
  void word(const char* w, int n) {
    word(w);
    m_out += QByteArray::number(n);
  }
  void raw(const char* text) {
    m_out += text;
    m_open = false;
  }
  void raw(const QByteArray& bytes) {
    m_out += bytes;
    m_open = false;
  }
  // Text of the document: tabs and line breaks as control words.
  void text(QStringView text) { write(text, false); }
  // Text of a font name or a field instruction, where control words are not
  // read as characters, and where a ';' would end the name.
  void literal(QStringView text) { write(text, true); }
  QByteArray take() { return std::move(m_out); }

 private:
  void write(QStringView text, bool literal);
  void hex(uint8_t b) {
    static constexpr char kHex[] = "0123456789abcdef";
    m_out += "\\'";
    m_out += kHex[b >> 4];
    m_out += kHex[b & 0xF];
    m_open = false;
  }
  void plain(char c) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (m_open && (letterOrDigit || c == ' ' || c == '-')) m_out += ' ';
    m_out += c;
    m_open = false;
  }

  QByteArray m_out;
  bool m_open = false;  // a control word was the last thing written
};

void RtfText::write(QStringView text, bool literal) {
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c == u'\\' || c == u'{' || c == u'}') {
      m_out += '\\';
      m_out += static_cast<char>(c);
      m_open = false;
    } else if (literal && (c == u';' || c == u'\t')) {
      hex(static_cast<uint8_t>(c));
    } else if (c == u'\t') {
      word("tab");
    } else if (c == 0x2028 && !literal) {
      word("line");
    } else if (c == 0xFFFC) {
      // An embedded object: no part of the text this writer keeps.
    } else if (c >= 0x20 && c < 0x7F) {
      plain(static_cast<char>(c));
    } else if (const uint8_t b = engine::codePageEncode(engine::CodePage::Windows1252, c); b != '?') {
      hex(b);
    } else {
      word("u", c > 0x7FFF ? static_cast<int>(c) - 0x10000 : static_cast<int>(c));
      m_out += '?';  // the fallback for readers without "\u" ("\uc1")
      m_open = false;
    }
  }
}

QStringList familiesOf(const QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty()) return families;
  const QString family = format.stringProperty(QTextFormat::FontFamily);
  return family.isEmpty() ? QStringList{} : QStringList{family};
}

class Writer {
 public:
  Writer(const QTextDocument& doc, int start, int end) : m_doc(doc), m_start(start), m_end(end) {}
  QByteArray write();

 private:
  // Calls `visit(fragment format, text)` for every piece of the range in
  // `block`.
  template <typename Visit>
  void forEachPiece(const QTextBlock& block, Visit visit) const;
  int fontIndex(const QTextCharFormat& format);
  int colorIndex(const QBrush& brush);
  CharState stateOf(const QTextCharFormat& format);
  void writeTables();
  void writeBlock(const QTextBlock& block);
  void writeChanges(const CharState& to);
  static QString linkOf(const QTextCharFormat& format);

  const QTextDocument& m_doc;
  int m_start;
  int m_end;
  std::vector<FontEntry> m_fonts;
  std::vector<QRgb> m_colors;  // index 0, automatic, is not among them
  RtfText m_out;
  CharState m_state;  // what the reader's state is at this point of the output
};

template <typename Visit>
void Writer::forEachPiece(const QTextBlock& block, Visit visit) const {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const int from = std::max(fragment.position(), m_start);
    const int to = std::min(fragment.position() + fragment.length(), m_end);
    if (from >= to) continue;
    visit(fragment.charFormat(), QStringView(fragment.text()).sliced(from - fragment.position(), to - from));
  }
}

int Writer::fontIndex(const QTextCharFormat& format) {
  const QStringList families = familiesOf(format);
  const QString name = families.isEmpty() ? m_doc.defaultFont().family() : families.first();
  for (size_t i = 0; i < m_fonts.size(); ++i)
    if (m_fonts[i].name == name) return static_cast<int>(i);
  FontEntry entry{name, QFont::AnyStyle, false};
  if (families.isEmpty()) {
    entry.hint = m_doc.defaultFont().styleHint();
    entry.fixedPitch = m_doc.defaultFont().fixedPitch();
  } else {
    // An unset hint reads as the first one (sans serif): only a set one counts.
    entry.hint = format.hasProperty(QTextFormat::FontStyleHint) ? format.fontStyleHint() : QFont::AnyStyle;
    entry.fixedPitch = format.fontFixedPitch();
  }
  m_fonts.push_back(entry);
  return static_cast<int>(m_fonts.size()) - 1;
}

int Writer::colorIndex(const QBrush& brush) {
  if (brush.style() == Qt::NoBrush) return 0;
  const QRgb rgb = brush.color().rgb();
  for (size_t i = 0; i < m_colors.size(); ++i)
    if (m_colors[i] == rgb) return static_cast<int>(i) + 1;
  m_colors.push_back(rgb);
  return static_cast<int>(m_colors.size());
}

CharState Writer::stateOf(const QTextCharFormat& format) {
  CharState s;
  s.font = fontIndex(format);
  qreal points = format.fontPointSize();
  if (points <= 0 && format.hasProperty(QTextFormat::FontPixelSize))
    points = format.intProperty(QTextFormat::FontPixelSize) * 72.0 / documentDpi();
  if (points <= 0) points = m_doc.defaultFont().pointSizeF();
  if (points <= 0 && m_doc.defaultFont().pixelSize() > 0) points = m_doc.defaultFont().pixelSize() * 72.0 / documentDpi();
  s.halfPoints = points > 0 ? std::clamp(static_cast<int>(std::lround(points * 2)), 1, 3276) : 24;
  s.bold = format.fontWeight() > QFont::Medium;
  s.italic = format.fontItalic();
  s.underline = format.underlineStyle() != QTextCharFormat::NoUnderline;
  s.strike = format.fontStrikeOut();
  s.foreground = format.hasProperty(QTextFormat::ForegroundBrush) ? colorIndex(format.foreground()) : 0;
  s.background = format.hasProperty(QTextFormat::BackgroundBrush) ? colorIndex(format.background()) : 0;
  const auto vertical = format.verticalAlignment();
  if (vertical == QTextCharFormat::AlignSuperScript || vertical == QTextCharFormat::AlignSubScript) s.vertical = vertical;
  return s;
}

QString Writer::linkOf(const QTextCharFormat& format) {
  return format.isAnchor() ? format.anchorHref() : QString();
}

QByteArray Writer::write() {
  const QTextBlock first = m_doc.findBlock(m_start);
  // The block that holds the end; an end at a block's start still writes
  // that block, empty, so the paragraph end before it is kept.
  const QTextBlock last = m_doc.findBlock(m_end);
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    forEachPiece(b, [this](const QTextCharFormat& f, QStringView) { stateOf(f); });
    if (b == last) break;
  }
  if (m_fonts.empty()) fontIndex(QTextCharFormat());
  writeTables();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    writeBlock(b);
    if (b == last) break;
  }
  m_out.raw("}");
  return m_out.take();
}

void Writer::writeTables() {
  m_out.raw("{");
  m_out.word("rtf", 1);
  m_out.word("ansi");
  m_out.word("ansicpg", 1252);
  m_out.word("deff", 0);
  m_out.raw("{");
  m_out.word("fonttbl");
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    m_out.raw("{");
    m_out.word("f", static_cast<int>(i));
    m_out.word(familyWordOfStyleHint(m_fonts[i].hint));
    m_out.word("fcharset", 0);
    if (m_fonts[i].fixedPitch) m_out.word("fprq", 1);
    m_out.raw(" ");
    m_out.literal(m_fonts[i].name);
    m_out.raw(";}");
  }
  m_out.raw("}{");
  m_out.word("colortbl");
  m_out.raw(" ;");
  for (const QRgb rgb : m_colors) {
    m_out.word("red", qRed(rgb));
    m_out.word("green", qGreen(rgb));
    m_out.word("blue", qBlue(rgb));
    m_out.raw(";");
  }
  m_out.raw("}\r\n");
  // The header groups the document was read with, as they were; a
  // selection's RTF is no document of its own.
  if (m_start == 0 && m_end >= m_doc.characterCount() - 1) {
    const QByteArray kept = m_doc.property(kRtfKeptGroups).toByteArray();
    if (!kept.isEmpty()) m_out.raw(kept);
  }
  m_out.word("uc", 1);
}

void Writer::writeBlock(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  m_out.word("pard");
  const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignRight) m_out.word("qr");
  else if (align & Qt::AlignHCenter) m_out.word("qc");
  else if (align & Qt::AlignJustify) m_out.word("qj");
  if (const int li = pixelsToTwips(f.leftMargin())) m_out.word("li", li);
  if (const int ri = pixelsToTwips(f.rightMargin())) m_out.word("ri", ri);
  if (const int fi = pixelsToTwips(f.textIndent())) m_out.word("fi", fi);
  if (const int sb = pixelsToTwips(f.topMargin())) m_out.word("sb", sb);
  if (const int sa = pixelsToTwips(f.bottomMargin())) m_out.word("sa", sa);
  // A bulleted paragraph: its numbering group, the bullet a middle dot.
  if (const QTextList* list = block.textList(); list && list->format().style() == QTextListFormat::ListDisc)
    m_out.raw("{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}");

  QString link;  // the link whose field is open
  CharState outside;  // the state to go back to when the field closes
  auto closeLink = [&] {
    if (link.isEmpty()) return;
    m_out.raw("}}}");
    m_state = outside;
    link.clear();
  };
  forEachPiece(block, [&](const QTextCharFormat& format, QStringView text) {
    const QString href = linkOf(format);
    if (href != link) {
      closeLink();
      if (!href.isEmpty()) {
        m_out.raw("{");
        m_out.word("field");
        m_out.raw("{");
        m_out.word("*");
        m_out.word("fldinst");
        m_out.raw("{");
        m_out.literal(instructionOfHyperlink(href));
        m_out.raw("}}{");
        m_out.word("fldrslt");
        m_out.raw("{");
        outside = m_state;
        link = href;
      }
    }
    writeChanges(stateOf(format));
    m_out.text(text);
  });
  closeLink();
  m_out.word("par");
  m_out.raw("\r\n");
}

void Writer::writeChanges(const CharState& to) {
  CharState& s = m_state;
  if (to.font != s.font) m_out.word("f", to.font);
  if (to.halfPoints != s.halfPoints) m_out.word("fs", to.halfPoints);
  if (to.bold != s.bold) to.bold ? m_out.word("b") : m_out.word("b", 0);
  if (to.italic != s.italic) to.italic ? m_out.word("i") : m_out.word("i", 0);
  if (to.underline != s.underline) to.underline ? m_out.word("ul") : m_out.word("ulnone");
  if (to.strike != s.strike) to.strike ? m_out.word("strike") : m_out.word("strike", 0);
  if (to.foreground != s.foreground) m_out.word("cf", to.foreground);
  if (to.background != s.background) m_out.word("highlight", to.background);
  if (to.vertical != s.vertical) {
    if (to.vertical == QTextCharFormat::AlignSuperScript) m_out.word("super");
    else if (to.vertical == QTextCharFormat::AlignSubScript) m_out.word("sub");
    else m_out.word("nosupersub");
  }
  s = to;
}

}  // namespace

QByteArray writeRtf(const QTextDocument& doc) {
  return Writer(doc, 0, std::max(0, doc.characterCount() - 1)).write();
}

QByteArray writeRtf(const QTextCursor& selection) {
  const QTextDocument* doc = selection.document();
  if (!doc) return writeRtf(QTextDocument());
  return Writer(*doc, selection.selectionStart(), selection.selectionEnd()).write();
}

}  // namespace richtext
