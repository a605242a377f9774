// Rich text: the RTF reader.
//
// A group stack of formatting states over the tokens of rtf_lexer.h. Text
// is gathered in runs of one format and inserted run by run; a paragraph
// end is held back until more text follows, so that the final "\par" of a
// value ends its last paragraph instead of starting an empty one.
#include "platform/richtext/rtf_reader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/richtext/rtf_field.h"
#include "platform/richtext/rtf_fonts.h"
#include "platform/richtext/rtf_lexer.h"
#include "platform/richtext/rtf_units.h"

namespace richtext {

namespace {

// Deeper groups are read as part of the deepest kept group.
constexpr int kMaxDepth = 128;
// The longest field instruction and link kept; an address is far shorter.
// An instruction may be twice as long as its link (backslashes are
// doubled in it), so a link written back reads back whole.
constexpr qsizetype kMaxLink = 2048;
constexpr qsizetype kMaxInstruction = 2 * kMaxLink + 64;
// The longest font name kept.
constexpr qsizetype kMaxFontName = 256;
// At most this many fallback characters follow "\uN" ("\ucN").
constexpr int kMaxUnicodeSkip = 16;
// Font sizes in half points and lengths in twips are kept within these.
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxTwips = 31680;  // 22 inches

// What the text of a group is for.
enum class Destination {
  Text,         // the document's text
  FontTable,    // "\fonttbl": font entries
  ColorTable,   // "\colortbl": colour entries
  Instruction,  // "\fldinst": a field's instruction
  Numbering,    // "\*\pn": the paragraph's numbering (a bullet is read)
  Skipped,      // passed over
};

// Destinations that hold no text of the document. Any "\*" destination not
// read is passed over too.
bool isSkippedDestination(QByteArrayView word) {
  static constexpr const char* kWords[] = {
      "stylesheet", "info",      "pict",     "object",    "header",     "headerl",   "headerr",   "headerf",
      "footer",     "footerl",   "footerr",  "footerf",   "footnote",   "annotation", "atnid",    "atnauthor",
      "comment",    "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata",
      "colorschememapping", "latentstyles", "datastore", "pn", "shppict", "nonshppict", "shp", "shpinst",
      "template",   "filetbl",   "docvar",   "private",   "txe",        "xe",        "tc",        "ftnsep",
      "ftnsepc",    "ftncn",     "aftnsep",  "aftnsepc",  "aftncn",     "pgdsctbl",  "userprops", "bkmkstart",
      "bkmkend",    "objdata",   "result",   "fldtype",   "mmathPr",    "defchp",    "defpap",    "protusertbl",
  };
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

// "\uN" names a UTF-16 unit, as a signed or an unsigned 16-bit number.
bool unicodeParam(bool hasParam, int param) { return hasParam && param >= -32768 && param <= 65535; }

struct CharState {
  int font = -1;       // font-table index; -1 the default font ("\deff")
  int halfPoints = 0;  // 0: the document's size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool hidden = false;
  int foreground = 0;  // colour-table index; 0 automatic
  int background = 0;
  QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
  int link = -1;  // the field whose result this text is, when it is a link
  bool operator==(const CharState&) const = default;
};

struct ParaState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int left = 0;  // twips
  int right = 0;
  int first = 0;
  int before = 0;
  int after = 0;
  bool bullet = false;  // a bulleted paragraph ("\pnlvlblt")
  bool operator==(const ParaState&) const = default;
};

struct Group {
  CharState chars;
  ParaState para;
  Destination destination = Destination::Text;
  int unicodeSkip = 1;
  int field = -1;            // the field this group belongs to
  bool ignorable = false;    // "\*" came first: an unknown destination word is passed over
  qsizetype start = -1;      // where its "{" stands in the input
  bool keep = false;         // a header group kept as it was (kRtfKeptGroups)
  bool startsFont = false;   // a font entry began in this group
};

struct FontEntry {
  QString name;
  QFont::StyleHint hint = QFont::AnyStyle;
  bool fixedPitch = false;
  std::optional<engine::CodePage> page;  // none: the document's
};

struct Field {
  QString instruction;
  QString href;  // the link, once its result begins
};

class Reader {
 public:
  Reader(QTextCursor& cursor, RtfReadResult& result) : m_cursor(cursor), m_result(result) {}

  void read(QByteArrayView rtf);

 private:
  Group& group() { return m_groups.back(); }
  void startGroup();
  void endGroup();
  void word(const RtfToken& token);
  void textWord(QByteArrayView word, bool hasParam, int param);
  void symbol(char c);
  void bytes(QByteArrayView run);
  void byte(uint8_t b, bool escaped = false);
  void character(char16_t c);
  bool startText();
  void paragraph();
  void cell();
  void flushText();
  void flushParagraph();
  void finish();
  void skip(QByteArrayView word);
  void note(const QString& what);
  engine::CodePage codePage();
  void fontNameCharacter(char16_t c);
  void commitFont();
  QTextCharFormat charFormat(const CharState& state) const;
  static QTextBlockFormat blockFormat(const ParaState& para);
  // Puts the cursor's paragraph into a bulleted list (the one before it
  // when that paragraph is bulleted).
  void applyBullet(bool bullet);

  QTextCursor& m_cursor;
  RtfReadResult& m_result;
  RtfLexer* m_lexer = nullptr;  // while reading
  QByteArrayView m_input;
  bool m_keeping = false;   // the document is read whole: its header groups are kept
  bool m_textSeen = false;  // the document's text has begun
  QByteArray m_kept;
  static constexpr qsizetype kMaxKept = 1 << 20;  // header groups kept, in bytes at most
  bool m_bulletAsText = false;  // the paragraph holds a "\pntext" read as text
  std::vector<Group> m_groups{Group{}};
  int m_overflow = 0;  // groups opened beyond kMaxDepth and not yet closed
  bool m_done = false;  // the document's group has closed
  engine::CodePage m_documentPage = engine::CodePage::Windows1252;
  int m_defaultFont = 0;
  std::map<int, FontEntry> m_fonts;
  int m_fontIndex = -1;  // the font entry being read
  QString m_fontName;
  std::vector<QColor> m_colors;
  QColor m_color;  // the colour entry being read; invalid: automatic
  bool m_colorSet = false;
  std::vector<Field> m_fields;
  int m_pendingSkip = 0;  // fallback characters of "\uN" still to pass over
  bool m_cellPending = false;

  // The last format made, until the tables it is made from change.
  mutable std::optional<std::pair<CharState, QTextCharFormat>> m_lastFormat;

  QString m_text;  // text in m_textState's format not yet inserted
  CharState m_textState;
  std::optional<ParaState> m_pendingBreak;  // a paragraph ended, its format
  int m_startPosition = 0;
  bool m_startedAtBlockStart = false;
  QTextBlockFormat m_tailFormat;  // the format of the paragraph the text went into
  std::optional<ParaState> m_tailPara;   // that format when it is one the reader makes
  std::optional<ParaState> m_blockPara;  // the format the cursor's paragraph has, when known
};

void Reader::read(QByteArrayView rtf) {
  m_cursor.beginEditBlock();
  if (m_cursor.hasSelection()) m_cursor.removeSelectedText();
  m_startPosition = m_cursor.position();
  m_startedAtBlockStart = m_cursor.atBlockStart();
  m_tailFormat = m_cursor.blockFormat();
  if (m_tailFormat == blockFormat(ParaState{})) m_tailPara = ParaState{};
  m_blockPara = m_tailPara;
  // A document read whole keeps its header groups.
  m_keeping = m_startPosition == 0 && m_cursor.document() && m_cursor.document()->isEmpty();
  RtfLexer lexer(rtf);
  m_lexer = &lexer;
  m_input = rtf;
  for (RtfToken token = lexer.next(); token.kind != RtfToken::Kind::End && !m_done; token = lexer.next()) {
    switch (token.kind) {
      case RtfToken::Kind::GroupStart: startGroup(); break;
      case RtfToken::Kind::GroupEnd: endGroup(); break;
      case RtfToken::Kind::Word:
        if (token.word == "bin") {
          // Binary data: passed over byte for byte, never read as RTF.
          if (group().destination != Destination::Skipped) note(QStringLiteral("\\bin"));
          lexer.skipBytes(token.param);
        } else {
          word(token);
        }
        break;
      case RtfToken::Kind::Symbol: symbol(token.symbol); break;
      case RtfToken::Kind::Hex: byte(token.byte, true); break;
      case RtfToken::Kind::Text: bytes(token.word); break;
      case RtfToken::Kind::End: break;
    }
  }
  finish();
  m_lexer = nullptr;
  if (m_keeping) m_cursor.document()->setProperty(kRtfKeptGroups, m_kept);
  m_cursor.endEditBlock();
}

void Reader::startGroup() {
  m_pendingSkip = 0;
  if (m_groups.size() >= kMaxDepth) {
    ++m_overflow;
    return;
  }
  Group inner = group();
  inner.ignorable = false;
  inner.startsFont = false;
  inner.keep = false;
  inner.start = m_lexer ? m_lexer->position() - 1 : -1;
  m_groups.push_back(inner);
}

void Reader::endGroup() {
  m_pendingSkip = 0;
  if (m_overflow > 0) {
    --m_overflow;
    return;
  }
  if (m_groups.size() <= 1) return;
  if (group().destination == Destination::FontTable && group().startsFont) commitFont();
  if (group().keep && group().start >= 0 && m_lexer) {
    const QByteArrayView kept = m_input.sliced(group().start, m_lexer->position() - group().start);
    if (m_kept.size() + kept.size() <= kMaxKept) m_kept.append(kept.data(), kept.size());
  }
  m_groups.pop_back();
  // The brace that closes the document's group ends the document; what
  // follows it is not RTF.
  if (m_groups.size() <= 1) m_done = true;
}

void Reader::skip(QByteArrayView word) {
  note(u'\\' + QString::fromLatin1(word));
  Group& g = group();
  g.destination = Destination::Skipped;
  // A header group of the document, before any text, is kept as it was
  // when the document is read whole: "\*" destinations, and the tables
  // whose text is never the document's.
  static constexpr const char* kHeaderWords[] = {"stylesheet", "info", "listtable", "listoverridetable",
                                                 "rsidtbl",    "latentstyles", "themedata"};
  bool header = g.ignorable;
  for (const char* kept : kHeaderWords) header = header || word == kept;
  // (the stack holds the reader's base, the document's group and this one)
  g.keep = m_keeping && !m_textSeen && m_groups.size() == 3 && header;
}

void Reader::note(const QString& what) {
  if (!m_result.skipped.contains(what)) m_result.skipped.append(what);
}

void Reader::word(const RtfToken& token) {
  Group& g = group();
  const QByteArrayView w = token.word;
  const int param = token.param;
  switch (g.destination) {
    case Destination::Skipped:
      // Pictures and objects inside a passed-over destination are named too:
      // they are what a reader of the value would miss.
      if (w == "pict" || w == "object") note(u'\\' + QString::fromLatin1(w));
      return;
    case Destination::FontTable:
      if (w == "f" && token.hasParam && param >= 0) {
        commitFont();
        m_fontIndex = param;
        m_fonts[param] = FontEntry{};
        g.startsFont = true;
      } else if (auto hint = styleHintOfFamilyWord(w); hint && m_fontIndex >= 0) {
        m_fonts[m_fontIndex].hint = *hint;
      } else if (w == "fcharset" && m_fontIndex >= 0) {
        if (auto page = codePageOfCharset(param)) m_fonts[m_fontIndex].page = page;
      } else if (w == "cpg" && m_fontIndex >= 0) {
        if (auto page = engine::codePageByNumber(param)) m_fonts[m_fontIndex].page = page;
      } else if (w == "fprq" && m_fontIndex >= 0) {
        m_fonts[m_fontIndex].fixedPitch = param == 1;
      } else if (w == "u" && unicodeParam(token.hasParam, param)) {
        fontNameCharacter(static_cast<char16_t>(param < 0 ? param + 65536 : param));
        m_pendingSkip = g.unicodeSkip;
        return;
      } else if (g.ignorable) {
        g.destination = Destination::Skipped;  // "\*\panose", "\*\falt": not part of the name
      }
      m_pendingSkip = 0;
      return;
    case Destination::ColorTable:
      if (w == "red" || w == "green" || w == "blue") {
        if (!m_colorSet) m_color = QColor(0, 0, 0);
        m_colorSet = true;
        const int v = std::clamp(param, 0, 255);
        if (w == "red") m_color.setRed(v);
        else if (w == "green") m_color.setGreen(v);
        else m_color.setBlue(v);
      } else if (g.ignorable) {
        g.destination = Destination::Skipped;
      }
      return;
    case Destination::Numbering:
      // A bullet marks the paragraph the numbering group stands in, unless
      // the paragraph already holds the bullet's text (another program's
      // order: "\pntext" first), which then stands for it.
      if (w == "pnlvlblt" && !m_bulletAsText) {
        for (auto outer = m_groups.rbegin(); outer != m_groups.rend(); ++outer)
          if (outer->destination != Destination::Numbering) {
            outer->para.bullet = true;
            break;
          }
      }
      return;
    case Destination::Instruction:
    case Destination::Text: break;
  }
  textWord(w, token.hasParam, param);
}

void Reader::textWord(QByteArrayView w, bool hasParam, int param) {
  Group& g = group();
  const bool on = !hasParam || param != 0;
  if (w != "u") m_pendingSkip = 0;  // a control word ends the fallback of "\uN"
  CharState& c = g.chars;
  ParaState& p = g.para;
  // Destinations first: a group's first word may say what the group is.
  if (w == "fonttbl") {
    g.destination = Destination::FontTable;
  } else if (w == "colortbl") {
    g.destination = Destination::ColorTable;
  } else if (w == "field") {
    m_fields.push_back(Field{});
    g.field = static_cast<int>(m_fields.size()) - 1;
  } else if (w == "fldinst") {
    g.destination = g.field >= 0 ? Destination::Instruction : Destination::Skipped;
  } else if (w == "fldrslt") {
    if (g.field >= 0) {
      Field& field = m_fields[g.field];
      field.href = hyperlinkOfInstruction(field.instruction).left(kMaxLink);
      m_lastFormat.reset();
      if (!field.href.isEmpty()) c.link = g.field;
      else if (!field.instruction.trimmed().isEmpty()) note(QStringLiteral("\\field"));
    }
  } else if (w == "pn" && g.ignorable) {
    g.destination = Destination::Numbering;
  } else if (w == "pntext") {
    // The bullet's own text, for readers without numbering: the list draws
    // it when the paragraph is bulleted already; else it is the text.
    if (g.para.bullet) g.destination = Destination::Skipped;
    else m_bulletAsText = true;
  } else if (isSkippedDestination(w)) {
    skip(w);
  } else if (g.destination == Destination::Instruction) {
    if (w == "u" && unicodeParam(hasParam, param)) {
      character(static_cast<char16_t>(param < 0 ? param + 65536 : param));
      m_pendingSkip = g.unicodeSkip;
    } else if (g.ignorable) {
      g.destination = Destination::Skipped;
    }
    return;
  } else if (w == "par" || w == "sect" || w == "page") {
    paragraph();
  } else if (w == "line") {
    character(0x2028);
  } else if (w == "tab") {
    character(u'\t');
  } else if (w == "cell" || w == "nestcell") {
    cell();
  } else if (w == "row" || w == "nestrow") {
    m_cellPending = false;
    paragraph();
  } else if (w == "u" && unicodeParam(hasParam, param)) {
    character(static_cast<char16_t>(param < 0 ? param + 65536 : param));
    m_pendingSkip = g.unicodeSkip;
  } else if (w == "uc") {
    g.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
  } else if (w == "emdash") {
    character(0x2014);
  } else if (w == "endash") {
    character(0x2013);
  } else if (w == "bullet") {
    character(0x2022);
  } else if (w == "lquote") {
    character(0x2018);
  } else if (w == "rquote") {
    character(0x2019);
  } else if (w == "ldblquote") {
    character(0x201C);
  } else if (w == "rdblquote") {
    character(0x201D);
  } else if (w == "emspace") {
    character(0x2003);
  } else if (w == "enspace") {
    character(0x2002);
  } else if (w == "plain") {
    const int link = c.link;
    c = CharState{};
    c.link = link;
  } else if (w == "f") {
    c.font = std::max(param, 0);
  } else if (w == "fs") {
    c.halfPoints = hasParam ? std::clamp(param, 1, kMaxHalfPoints) : 24;
  } else if (w == "b") {
    c.bold = on;
  } else if (w == "i") {
    c.italic = on;
  } else if (w == "ul" || w == "uld" || w == "ulw" || w == "uldb" || w == "uldash" || w == "uldashd" ||
             w == "uldashdd" || w == "ulth" || w == "ulwave" || w == "ulhwave" || w == "ululdbwave") {
    c.underline = on;
  } else if (w == "ulnone") {
    c.underline = false;
  } else if (w == "strike" || w == "striked") {
    c.strike = on;
  } else if (w == "v") {
    c.hidden = on;
  } else if (w == "cf") {
    c.foreground = std::max(param, 0);
  } else if (w == "cb" || w == "highlight") {
    c.background = std::max(param, 0);
  } else if (w == "super") {
    c.vertical = QTextCharFormat::AlignSuperScript;
  } else if (w == "sub") {
    c.vertical = QTextCharFormat::AlignSubScript;
  } else if (w == "nosupersub") {
    c.vertical = QTextCharFormat::AlignNormal;
  } else if (w == "pard") {
    p = ParaState{};
  } else if (w == "ql") {
    p.alignment = Qt::AlignLeft;
  } else if (w == "qr") {
    p.alignment = Qt::AlignRight;
  } else if (w == "qc") {
    p.alignment = Qt::AlignHCenter;
  } else if (w == "qj") {
    p.alignment = Qt::AlignJustify;
  } else if (w == "li") {
    p.left = std::clamp(param, -kMaxTwips, kMaxTwips);
  } else if (w == "ri") {
    p.right = std::clamp(param, -kMaxTwips, kMaxTwips);
  } else if (w == "fi") {
    p.first = std::clamp(param, -kMaxTwips, kMaxTwips);
  } else if (w == "sb") {
    p.before = std::clamp(param, 0, kMaxTwips);
  } else if (w == "sa") {
    p.after = std::clamp(param, 0, kMaxTwips);
  } else if (w == "ansicpg") {
    if (auto page = engine::codePageByNumber(param)) m_documentPage = *page;
  } else if (w == "pc") {
    m_documentPage = engine::CodePage::Dos437;
  } else if (w == "pca") {
    m_documentPage = engine::CodePage::Dos850;
  } else if (w == "deff") {
    m_defaultFont = std::max(param, 0);
  } else if (g.ignorable) {
    skip(w);  // an optional destination this reader does not know
  }
  g.ignorable = false;
}

void Reader::symbol(char s) {
  Group& g = group();
  if (s == '*') {
    g.ignorable = true;
    return;
  }
  if (g.destination == Destination::Skipped) return;
  if (m_pendingSkip > 0) {
    --m_pendingSkip;
    return;
  }
  switch (s) {
    case '\\':
    case '{':
    case '}': bytes(QByteArrayView(&s, 1)); break;
    case '~': character(0x00A0); break;
    case '-': character(0x00AD); break;
    case '_': character(0x2011); break;
    case '\t': character(u'\t'); break;
    case '\r':
    case '\n': paragraph(); break;  // a backslash before a line end is a paragraph end
    default: break;  // "\:", "\|" and unknown symbols stand for nothing here
  }
}

void Reader::bytes(QByteArrayView run) {
  qsizetype i = 0;
  while (i < run.size()) {
    // Runs of printable ASCII, most of any text, go in whole.
    qsizetype j = i;
    if (m_pendingSkip == 0 && group().destination == Destination::Text)
      while (j < run.size() && run[j] >= 0x20 && run[j] < 0x7F) ++j;
    if (j > i) {
      m_textSeen = true;
      if (startText()) m_text += QLatin1StringView(run.sliced(i, j - i));
      i = j;
    } else {
      byte(static_cast<uint8_t>(run[i++]));
    }
  }
}

// An `escaped` byte ("\'hh") is never one of the tables' separators.
void Reader::byte(uint8_t b, bool escaped) {
  const Destination d = group().destination;
  if (d == Destination::Skipped) return;
  if (m_pendingSkip > 0) {
    --m_pendingSkip;
    return;
  }
  if (d == Destination::ColorTable) {
    if (b == ';' && !escaped) {
      m_colors.push_back(m_colorSet ? m_color : QColor());
      m_lastFormat.reset();
      m_color = QColor();
      m_colorSet = false;
    }
    return;
  }
  if (d == Destination::FontTable) {
    if (b == ';' && !escaped) commitFont();
    else fontNameCharacter(static_cast<char16_t>(engine::codePageDecode(codePage(), b)));
    return;
  }
  character(static_cast<char16_t>(engine::codePageDecode(codePage(), b)));
}

engine::CodePage Reader::codePage() {
  const Group& g = group();
  const int index = g.destination == Destination::FontTable ? m_fontIndex
                    : g.chars.font >= 0                     ? g.chars.font
                                                            : m_defaultFont;
  const auto it = m_fonts.find(index);
  return it != m_fonts.end() && it->second.page ? *it->second.page : m_documentPage;
}

void Reader::fontNameCharacter(char16_t ch) {
  // Names are names: line ends, tabs and other controls are no part of them.
  if (m_fontIndex < 0 || m_fontName.size() >= kMaxFontName) return;
  if (ch < 0x20 || ch == 0x2028 || ch == 0x2029 || ch == 0xFFFC) return;
  m_fontName += QChar(ch);
}

void Reader::commitFont() {
  m_lastFormat.reset();
  if (m_fontIndex >= 0) {
    m_fonts[m_fontIndex].name = m_fontName.trimmed();
  }
  m_fontIndex = -1;
  m_fontName.clear();
}

void Reader::character(char16_t ch) {
  Group& g = group();
  if (g.destination == Destination::Instruction) {
    if (g.field >= 0 && m_fields[g.field].instruction.size() < kMaxInstruction) m_fields[g.field].instruction += QChar(ch);
    return;
  }
  if (g.destination != Destination::Text) return;
  if (ch == 0 || ch == u'\r' || ch == u'\n') return;
  m_textSeen = true;
  if (ch == 0x2029) {
    paragraph();
    return;
  }
  // The document's own marks of frames and objects are never text.
  if (ch == 0xFDD0 || ch == 0xFDD1 || ch == 0xFFFC) ch = 0xFFFD;
  if (startText()) m_text += QChar(ch);
}

bool Reader::startText() {
  const Group& g = group();
  if (g.chars.hidden) {
    note(QStringLiteral("\\v"));
    return false;
  }
  if (m_pendingBreak) flushParagraph();
  if (!(g.chars == m_textState)) {
    flushText();
    m_textState = g.chars;
  }
  if (m_cellPending) {
    m_cellPending = false;
    m_text += u'\t';
  }
  return true;
}

void Reader::paragraph() {
  m_bulletAsText = false;
  if (group().destination != Destination::Text) return;
  m_textSeen = true;
  if (m_pendingBreak) flushParagraph();
  m_cellPending = false;
  m_pendingBreak = group().para;
}

void Reader::cell() {
  if (group().destination != Destination::Text) return;
  note(QStringLiteral("\\cell"));
  if (m_cellPending) startText();  // the tab after an empty cell
  m_cellPending = true;
}

void Reader::flushText() {
  if (m_text.isEmpty()) return;
  // A "\uN" pair of surrogates makes one character; a lone half is no
  // character at all.
  for (qsizetype i = 0; i < m_text.size(); ++i) {
    const QChar ch = m_text[i];
    if (ch.isHighSurrogate() && i + 1 < m_text.size() && m_text[i + 1].isLowSurrogate()) ++i;
    else if (ch.isSurrogate()) m_text[i] = QChar::ReplacementCharacter;
  }
  m_cursor.insertText(m_text, charFormat(m_textState));
  m_text.clear();
}

void Reader::flushParagraph() {
  const ParaState closed = *m_pendingBreak;
  m_pendingBreak.reset();
  // Paragraphs of one format and one run of text go in with the text, in
  // one insertion, as Qt's own plain-text loading does: the paragraphs it
  // makes take the format of the one the text starts in.
  if (m_blockPara == closed && m_tailPara == closed && group().chars == m_textState) {
    m_text += QChar::ParagraphSeparator;
    return;
  }
  flushText();
  if (m_blockPara != closed) {
    m_cursor.setBlockFormat(blockFormat(closed));
    applyBullet(closed.bullet);
  }
  // The new paragraph holds the rest of the one the text went into: until
  // a paragraph end of its own gives it a format, it keeps that one's.
  m_cursor.insertBlock(m_tailFormat, charFormat(group().chars));
  m_blockPara = m_tailPara;
}

void Reader::finish() {
  flushText();
  // The last paragraph takes its format only when it is the reader's own:
  // inserted text in the middle of a paragraph leaves that paragraph alone.
  const bool own = (m_cursor.block().position() > m_startPosition || m_startedAtBlockStart) && m_cursor.atBlockEnd();
  if (own) {
    const ParaState& last = m_pendingBreak ? *m_pendingBreak : group().para;
    m_cursor.setBlockFormat(blockFormat(last));
    applyBullet(last.bullet);
  }
  m_pendingBreak.reset();
}

QTextCharFormat Reader::charFormat(const CharState& state) const {
  if (m_lastFormat && m_lastFormat->first == state) return m_lastFormat->second;
  QTextCharFormat f;
  const auto font = m_fonts.find(state.font >= 0 ? state.font : m_defaultFont);
  if (font != m_fonts.end() && !font->second.name.isEmpty()) {
    f.setFontFamilies(QStringList{font->second.name});
    if (font->second.hint != QFont::AnyStyle) f.setFontStyleHint(font->second.hint);
    if (font->second.fixedPitch) f.setFontFixedPitch(true);
  }
  if (state.halfPoints > 0) f.setFontPointSize(state.halfPoints / 2.0);
  if (state.bold) f.setFontWeight(QFont::Bold);
  if (state.italic) f.setFontItalic(true);
  if (state.underline) f.setFontUnderline(true);
  if (state.strike) f.setFontStrikeOut(true);
  auto color = [this](int index) {
    return index > 0 && index < static_cast<int>(m_colors.size()) ? m_colors[index] : QColor();
  };
  if (const QColor fg = color(state.foreground); fg.isValid()) f.setForeground(fg);
  if (const QColor bg = color(state.background); bg.isValid()) f.setBackground(bg);
  if (state.vertical != QTextCharFormat::AlignNormal) f.setVerticalAlignment(state.vertical);
  if (state.link >= 0) {
    f.setAnchor(true);
    f.setAnchorHref(m_fields[state.link].href);
  }
  m_lastFormat.emplace(state, f);
  return f;
}

void Reader::applyBullet(bool bullet) {
  if (!bullet) return;
  QTextBlock block = m_cursor.block();
  if (block.textList()) return;
  // A bullet after a bulleted paragraph joins its list.
  const QTextBlock previous = block.previous();
  if (previous.isValid() && previous.textList() &&
      previous.textList()->format().style() == QTextListFormat::ListDisc) {
    previous.textList()->add(block);
    return;
  }
  QTextListFormat list;
  list.setStyle(QTextListFormat::ListDisc);
  m_cursor.createList(list);
}

QTextBlockFormat Reader::blockFormat(const ParaState& para) {
  QTextBlockFormat f;
  if (para.alignment != Qt::AlignLeft) f.setAlignment(para.alignment);
  if (para.left) f.setLeftMargin(twipsToPixels(para.left));
  if (para.right) f.setRightMargin(twipsToPixels(para.right));
  if (para.first) f.setTextIndent(twipsToPixels(para.first));
  if (para.before) f.setTopMargin(twipsToPixels(para.before));
  if (para.after) f.setBottomMargin(twipsToPixels(para.after));
  return f;
}

}  // namespace

RtfReadResult readRtf(QByteArrayView rtf, QTextCursor& cursor) {
  RtfReadResult result;
  // Leading blanks and line ends are tolerated, as the clipboard gives them.
  qsizetype start = 0;
  while (start < rtf.size() && QChar::isSpace(static_cast<unsigned char>(rtf[start]))) ++start;
  if (!rtf.sliced(start).startsWith("{\\rtf")) {
    result.ok = false;
    return result;
  }
  Reader(cursor, result).read(rtf.sliced(start));
  return result;
}

}  // namespace richtext
