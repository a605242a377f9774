// The RTF writer: what it writes for a small document, byte for byte; 7-bit
// output for any character; the tables made from the document; links as
// fields; a selection written alone.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/richtext/rtf_units.h"
#include "platform/richtext/rtf_writer.h"
#include "tests/platform/richtext/rtf_dump.h"

namespace {

// Sets only the weight, so family and size come from the document's default font: the runs using
// it are expected to add \b and no new \f or \fs.
QTextCharFormat bold() {
  QTextCharFormat f;
  f.setFontWeight(QFont::Bold);
  return f;
}

TEST(RtfWrite, ASmallDocumentByteForByte) {
  QTextDocument doc;
  // The expected bytes name the font and its size, so the default is fixed here rather than left
  // to the machine; \fs counts half points, so 10 points become \fs20.
  doc.setDefaultFont(QFont("Arial", 10));
  QTextCursor cursor(&doc);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.setBlockFormat(centred);
  cursor.insertText("plain ");
  cursor.insertText("bold", bold());
  QTextCharFormat red;
  red.setFontItalic(true);
  red.setForeground(QColor(255, 0, 0));
  cursor.insertText("red", red);
  // \pard resets paragraph properties only, which ends \qc, while character properties carry over.
  // The second paragraph must therefore turn off the red run's formats itself, with \i0\cf0.
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.insertText("caf\u00e9 \u20ac \u0416 {x}\\", QTextCharFormat());

  EXPECT_EQ(richtext::writeRtf(doc),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
            "\\uc1\\pard\\qc\\f0\\fs20 plain \\b bold\\b0\\i\\cf1 red\\par\r\n"
            "\\pard\\i0\\cf0 caf\\'e9 \\'80 \\u1046? \\{x\\}\\\\\\par\r\n"
            "}");
}

// A QTextDocument without text still has one block, hence the single \par. With no run to format,
// no \f or \fs follows \pard, and the colour table holds just its empty first entry.
TEST(RtfWrite, AnEmptyDocumentIsOneEmptyParagraph) {
  QTextDocument doc;
  doc.setDefaultFont(QFont("Arial", 10));
  EXPECT_EQ(richtext::writeRtf(doc),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}{\\colortbl ;}\r\n"
            "\\uc1\\pard\\par\r\n}");
}

TEST(RtfWrite, OutputIsSevenBitForAnyCharacter) {
  QTextDocument doc;
  QString text;
  // Line breaks are left out because insertText would turn them into new paragraphs instead of
  // keeping them as characters.
  for (char16_t c = 1; c < 0x800; ++c)
    if (c != u'\n' && c != u'\r') text += QChar(c);
  text += QString::fromUtf8("\u20AC\U0001F600\u4E2D\uFFFD");
  QTextCursor(&doc).insertText(text);
  const QByteArray rtf = richtext::writeRtf(doc);
  for (const char b : rtf) {
    // Where char is signed, a byte from 0x80 up would print as a negative number in the failure
    // message.
    const auto u = static_cast<unsigned char>(b);
    EXPECT_TRUE((u >= 0x20 && u < 0x7F) || b == '\r' || b == '\n') << int(u);
  }
  EXPECT_TRUE(rtf.contains("\\'e9"));            // Windows-1252 as hex bytes
  EXPECT_TRUE(rtf.contains("\\'80"));            // the euro sign's byte, not its Latin-1 control
  EXPECT_TRUE(rtf.contains("\\u1046?"));         // beyond the code page as "\uN?"
  EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));  // a surrogate pair as two units
  EXPECT_TRUE(rtf.contains("\\tab"));
}

TEST(RtfWrite, TablesComeFromTheDocument) {
  QTextDocument doc;
  doc.setDefaultFont(QFont("Default Face", 9));
  QTextCursor cursor(&doc);
  QTextCharFormat serif;
  serif.setFontFamilies({"Old Face"});
  serif.setFontStyleHint(QFont::Serif);
  serif.setBackground(QColor(0, 0, 255));
  QTextCharFormat mono;
  // A semicolon ends an entry of the font table, so one inside a name has to be written as \'3b.
  mono.setFontFamilies({"Fixed; Face"});
  mono.setFontFixedPitch(true);
  mono.setFontStyleHint(QFont::TypeWriter);
  mono.setForeground(QColor(0, 0, 255));
  cursor.insertText("a", serif);
  // A run that names no font uses the default one, which gets its table entry in order of use: f1
  // here, after Old Face.
  cursor.insertText("b", QTextCharFormat());
  cursor.insertText("c", mono);
  const QByteArray rtf = richtext::writeRtf(doc);
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\froman\\fcharset0 Old Face;}{\\f1\\fnil\\fcharset0 Default Face;}"
                           "{\\f2\\fmodern\\fcharset0\\fprq1 Fixed\\'3b Face;}}"))
      << rtf.constData();
  // One entry for a colour, whether text or background uses it.
  EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red0\\green0\\blue255;}")) << rtf.constData();
  // \fs18 appears once because all three runs share the default 9 points. Index 0 is the empty
  // colour entry, so \highlight0 ends the background.
  EXPECT_TRUE(rtf.contains("\\f0\\fs18\\highlight1 a\\f1\\highlight0 b\\f2\\cf1 c")) << rtf.constData();
}

// A twip is a twentieth of a point, so \sb60 is 3 points. The match stops at \f0 because this test
// sets no default font and the size after it may vary.
TEST(RtfWrite, ParagraphFormatsInTwips) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  QTextBlockFormat f;
  f.setAlignment(Qt::AlignJustify);
  f.setLeftMargin(richtext::twipsToPixels(720));
  f.setRightMargin(richtext::twipsToPixels(360));
  f.setTextIndent(richtext::twipsToPixels(-120));
  f.setTopMargin(richtext::twipsToPixels(60));
  f.setBottomMargin(richtext::twipsToPixels(240));
  cursor.setBlockFormat(f);
  cursor.insertText("x");
  EXPECT_TRUE(richtext::writeRtf(doc).contains("\\pard\\qj\\li720\\ri360\\fi-120\\sb60\\sa240\\f0"));
}

TEST(RtfWrite, LinksAreHyperlinkFields) {
  QTextDocument doc;
  doc.setDefaultFont(QFont("Arial", 10));
  QTextCursor cursor(&doc);
  QTextCharFormat link;
  link.setAnchor(true);
  // The quotes are escaped twice: the field instruction needs \" for a quote inside its argument,
  // and RTF then doubles that backslash, giving \\" in the output.
  link.setAnchorHref("http://example.com/\"q\"");
  link.setFontUnderline(true);
  cursor.insertText("see ");
  cursor.insertText("this", link);
  link.setFontWeight(QFont::Bold);
  // The first space after \b only ends the control word, so the text's own leading space makes two
  // in the expected output.
  cursor.insertText(" site", link);
  cursor.insertText(".", QTextCharFormat());
  const QByteArray rtf = richtext::writeRtf(doc);
  // One field for the whole link, whatever formats its text has; the
  // formats inside end with the field's group.
  EXPECT_TRUE(rtf.contains("see {\\field{\\*\\fldinst{HYPERLINK \"http://example.com/\\\\\"q\\\\\"\"}}"
                           "{\\fldrslt{\\ul this\\b  site}}}.\\par"))
      << rtf.constData();
}

TEST(RtfWrite, ASelectionAlone) {
  QTextDocument doc;
  doc.setDefaultFont(QFont("Arial", 10));
  QTextCursor cursor(&doc);
  cursor.insertText("first ");
  cursor.insertText("bold", bold());
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.insertText("second", QTextCharFormat());
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.insertText("third", QTextCharFormat());

  // Positions count characters, with one for each paragraph end: "first " is 0 to 5, "bold" 6 to
  // 9, the break 10, "second" 11 to 16, the next break 17, and "third" starts at 18. So 2 to 8
  // takes "rst " and "bo".
  struct Case {
    int start;
    int end;
    const char* body;
  };
  const Case cases[] = {
      {2, 8, "\\pard\\f0\\fs20 rst \\b bo\\par\r\n}"},
      {8, 13, "\\pard\\f0\\fs20\\b ld\\par\r\n\\pard\\b0 se\\par\r\n}"},
      // Up to the start of a paragraph: the paragraph end before it is kept.
      {11, 18, "\\pard\\f0\\fs20 second\\par\r\n\\pard\\par\r\n}"},
      {3, 3, "\\pard\\par\r\n}"},
  };
  for (const Case& c : cases) {
    QTextCursor selection(&doc);
    selection.setPosition(c.end);
    selection.setPosition(c.start, QTextCursor::KeepAnchor);  // backwards: the ends are what count
    const QByteArray rtf = richtext::writeRtf(selection);
    // Only the end is compared, which leaves the header and its tables out of the cases.
    EXPECT_TRUE(rtf.endsWith(c.body)) << c.start << ": " << rtf.constData();
  }
}

}  // namespace
