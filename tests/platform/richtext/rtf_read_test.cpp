// The RTF reader: a table of inputs with the text and formats they give,
// what it names as passed over, reading into the middle of a document, and
// bad input (truncated, deeply nested, huge numbers) read without harm.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "tests/platform/richtext/rtf_dump.h"

namespace {

using richtext_test::describe;
using richtext_test::readDocument;

// The prologue the form helper puts before a rich-text placeholder, for a
// 9-point Arial.
const QByteArray kPrologue =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
    "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\\viewkind4\\uc1\\pard\\cf1\\highlight2\\f0\\fs18";

// One input and what it must give, written in the notation of describe(): " | " between
// paragraphs, "<...>" for a paragraph's format, "[...]" before a run with formats.
struct ReadCase {
  const char* name;
  QByteArray rtf;
  // A run without formats has no brackets and follows the run before it directly. In
  // "a[fg#010203]bc" the b is coloured, and the c, whose colour number is not in the table, is a
  // plain run of its own.
  QString expected;
};

TEST(RtfRead, InputsGiveTextAndFormats) {
  const ReadCase cases[] = {
      {"the prologue and a final paragraph end", kPrologue + "\\par}", ""},
      {"the prologue with text", kPrologue + " Title\\par}", "[Arial,9pt,fg#000000,bg#ffffff]Title"},
      {"a final paragraph end ends the last paragraph", "{\\rtf1 one\\par two\\par}", "one | two"},
      {"two paragraph ends leave an empty paragraph", "{\\rtf1 one\\par\\par}", "one | "},
      {"no final paragraph end", "{\\rtf1 one\\par two}", "one | two"},
      {"a hex byte in code page 1252", "{\\rtf1\\ansi caf\\'e9 \\'80}", "caf\u00e9 \u20ac"},
      {"the document's code page", "{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}", "\u0161\u010d"},
      {"a font's character set", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 Arial Cyr;}}"
       "\\f1\\'cf\\'f0\\'e8\\f0 \\'e9}",
       "[Arial Cyr]\u041f\u0440\u0438[Arial]\u00e9"},
      {"OEM character set", "{\\rtf1{\\fonttbl{\\f0\\fcharset255 Terminal;}}\\f0\\'b3}", "[Terminal]\u2502"},
      {"code page 850", "{\\rtf1\\pca \\'d5}", "\u0131"},
      {"\\u with its fallback", "{\\rtf1 a\\u8364?b}", "a\u20acb"},
      {"\\uc2 passes over two fallbacks", "{\\rtf1\\uc2 a\\u8364\\'80\\'80b}", "a\u20acb"},
      {"\\uc0 has no fallback", "{\\rtf1\\uc0 a\\u8364 b}", "a\u20acb"},
      {"\\uc is kept by its group", "{\\rtf1{\\uc0\\u8364}\\u8364?}", "\u20ac\u20ac"},
      {"negative \\u and a surrogate pair", "{\\rtf1\\u-4064?\\u-10179?\\u-8704?}", "\uf020\U0001F600"},
      {"a lone surrogate is no character", "{\\rtf1 a\\u-10179?b}", "a\ufffdb"},
      {"a control word ends the fallback", "{\\rtf1\\uc3\\u8364?\\b x}", "\u20ac[b]x"},
      {"character formats",
       "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
       "\\b b\\b0\\i i\\i0\\ul u\\ulnone\\uldb d\\ul0\\strike s\\strike0\\cf1 r\\cf2\\cb1 rb\\cf0\\highlight2 h\\plain p}",
       "[b]b[i]i[u]ud[s]s[fg#ff0000]r[fg#0000ff,bg#ff0000]rb[bg#0000ff]hp"},
      {"size, raised and lowered", "{\\rtf1\\fs28 big\\super 2\\nosupersub x\\sub 3\\plain n}",
       "[14pt]big[14pt,sup]2[14pt]x[14pt,sub]3n"},
      {"formats end with their group", "{\\rtf1 a{\\b b{\\i c}d}e}", "a[b]b[b,i]c[b]de"},
      {"\\deff and \\f", "{\\rtf1\\deff1{\\fonttbl{\\f0 Courier New;}{\\f1\\froman Times New Roman;}}x\\f0 y\\plain z}",
       "[Times New Roman]x[Courier New]y[Times New Roman]z"},
      {"an unknown font is the document's", "{\\rtf1{\\fonttbl{\\f0 A;}}\\f7 x}", "x"},
      {"automatic colour", "{\\rtf1{\\colortbl ;\\red1\\green2\\blue3;}\\cf0 a\\cf1 b\\cf9 c}", "a[fg#010203]bc"},
      {"paragraph formats",
       "{\\rtf1\\pard\\qc\\li720\\ri360\\fi-360\\sb120\\sa240 one\\par\\pard\\qr two\\par\\pard\\qj three\\par\\pard\\ql four}",
       "<center,li720,ri360,fi-360,sb120,sa240>one | <right>two | <justify>three | four"},
      {"a paragraph's format is the one at its end", "{\\rtf1\\pard one\\qc\\par two\\par\\pard three}",
       "<center>one | <center>two | three"},
      {"special characters",
       "{\\rtf1 a\\~b\\-c\\_d\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\{\\}\\\\}",
       "a\u00a0b\u00adc\u2011d\u2014\u2013\u2022\u2018\u2019\u201c\u201d{}\\"},
      {"tabs and line breaks", "{\\rtf1 a\\tab b\\line c}", "a\tb\u2028c"},
      {"a backslash before a line end ends a paragraph", "{\\rtf1 a\\\nb}", "a | b"},
      {"line ends in the file are nothing", "{\\rtf1 a\r\nb\nc}", "abc"},
      {"hidden text is passed over", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", "abd"},
      {"a link field", "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"http://example.com/a?b=1\"}}{\\fldrslt{\\ul site}}} now}",
       "see [u,link=http://example.com/a?b=1]site now"},
      {"a link to a place", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \\\\l \"top\" \\\\o \"tip\"}{\\fldrslt up}}}", "[link=#top]up"},
      {"a link with a quote and a backslash",
       "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"a\\\\\\\\b\\\\\"c\"}}{\\fldrslt x}}}", "[link=a\\b\"c]x"},
      {"another field shows its result", "{\\rtf1 p{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}.}", "p3."},
      {"list text is kept", "{\\rtf1{\\listtext\\'b7\\tab}Item\\par{\\pntext 2.\\tab}Next}", "\u00b7\tItem | 2.\tNext"},
      {"table cells and rows",
       "{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell\\cell c\\cell\\row\\trowd\\intbl d\\cell e\\cell\\row}",
       "a\t\tc | d\te"},
      {"binary data is passed over", "{\\rtf1 a{\\pict\\bin4 }{\\}}b}", "ab"},
      {"text after the document's group is not read", "{\\rtf1 a}b}", "a"},
      {"leading blanks are tolerated", "\r\n {\\rtf1 a}", "a"},
  };
  // The cases share one test and use EXPECT, so a failing one does not hide those after it; the
  // name in the message tells them apart.
  for (const ReadCase& c : cases) {
    richtext::RtfReadResult result;
    const auto doc = readDocument(c.rtf, &result);
    EXPECT_TRUE(result.ok) << c.name;
    EXPECT_EQ(describe(*doc), c.expected) << c.name;
  }
}

// Passing something over is no failure: the text around it is still read, and `skipped` lists the
// control words whose content or meaning was lost.
TEST(RtfRead, NamesWhatItPassesOver) {
  struct Case {
    const char* name;
    QByteArray rtf;
    QString text;
    // Compared as a list, so order counts: words stand in the order they were first met, each
    // once, with their backslash.
    QStringList skipped;
  };
  // Being listed does not mean that all text is lost: \cell still gives a tab and a DATE field
  // still shows "1 May". A destination is named by its own word, so \info is listed but the \title
  // inside it is not, though a \pict inside \shppict is. The \result text of an object goes with
  // the object. Unknown words that open no destination, such as \kerning2, are left out of the
  // list.
  const Case cases[] = {
      {"destinations",
       "{\\rtf1{\\*\\generator Writer;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}A{\\pict\\pngblip 89504e}B"
       "{\\object{\\*\\objdata 0102}{\\result R}}C{\\header H}{\\footer F}{\\*\\unknown X}D}",
       "ABCD",
       {"\\generator", "\\stylesheet", "\\info", "\\pict", "\\object", "\\header", "\\footer", "\\unknown"}},
      {"a picture inside another destination", "{\\rtf1{\\*\\shppict{\\pict\\wmetafile8 01}}{\\nonshppict{\\pict 02}}x}", "x",
       {"\\shppict", "\\pict", "\\nonshppict"}},
      {"each once", "{\\rtf1{\\pict 1}a{\\pict 2}}", "a", {"\\pict"}},
      {"hidden text, tables and fields that are not links",
       "{\\rtf1{\\v h}a\\cell b{\\field{\\*\\fldinst DATE}{\\fldrslt 1 May}}}", "a\tb1 May", {"\\v", "\\cell", "\\field"}},
      {"an unknown word that is no destination is nothing", "{\\rtf1\\kerning2\\lang1031 a}", "a", {}},
      {"links and the tables are no loss", "{\\rtf1{\\fonttbl{\\f0 A;}}{\\colortbl;}{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt y}}}",
       "y", {}},
      {"binary data outside a destination", "{\\rtf1 a\\bin2 xyb}", "ab", {"\\bin"}},
  };
  for (const Case& c : cases) {
    richtext::RtfReadResult result;
    const auto doc = readDocument(c.rtf, &result);
    EXPECT_EQ(doc->toPlainText(), c.text) << c.name;
    EXPECT_EQ(result.skipped, c.skipped) << c.name;
  }
}

TEST(RtfRead, WhatIsNotRtfInsertsNothing) {
  // Plain text, nothing at all, a signature cut short, and a group that opens with another word
  // than \rtf. The reader must answer not ok and leave the document untouched.
  for (const QByteArray& input : {QByteArray("Hello"), QByteArray(""), QByteArray("{\\rt"), QByteArray("{\\pard x}")}) {
    richtext::RtfReadResult result;
    const auto doc = readDocument(input, &result);
    EXPECT_FALSE(result.ok) << input.constData();
    EXPECT_TRUE(doc->isEmpty()) << input.constData();
  }
}

TEST(RtfRead, InsertsAtTheCursorAsOneStepToUndo) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  cursor.insertText("XY");
  // Takes the typing of "XY" out of the undo history, so the single undo below can take back
  // nothing but the read.
  doc.clearUndoRedoStacks();
  cursor.setPosition(1);
  // The cursor stands between X and Y. The "a" joins X, and its \par centres that paragraph; "b"
  // starts the next one, and since the last \par opens no further paragraph, Y stays behind "b".
  // Counting X, a, the paragraph end and b gives the cursor position 4.
  richtext::readRtf("{\\rtf1\\pard\\qc a\\par\\pard b\\par}", cursor);
  EXPECT_EQ(describe(doc), "<center>Xa | bY");
  EXPECT_EQ(cursor.position(), 4);  // after the inserted text

  doc.undo();
  EXPECT_EQ(describe(doc), "XY");

  // A selection is replaced; text read into the middle of a paragraph
  // leaves that paragraph's format alone.
  cursor = QTextCursor(&doc);
  cursor.setPosition(0);
  cursor.setPosition(1, QTextCursor::KeepAnchor);
  richtext::readRtf("{\\rtf1\\pard\\qr\\b z}", cursor);
  EXPECT_EQ(describe(doc), "[b]zY");
}

// No case here checks the reader's own result, only that what could be read before or around the
// damage comes out as text with its formats.
TEST(RtfRead, BadInputGivesTextAndNoHarm) {
  struct Case {
    const char* name;
    QByteArray rtf;
    QString expected;
  };
  // A reader that called itself for each group could run out of stack on 100000 levels. The "b"
  // after them also shows that the closing braces are counted exactly: one too many would end the
  // document's group before it.
  const QByteArray deep = "{\\rtf1 a" + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "b}";
  const QByteArray deepUnclosed = "{\\rtf1 " + QByteArray(50000, '{') + "\\b x";
  const Case cases[] = {
      {"truncated in the text", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\b bold tex", "[Arial,b]bold tex"},
      {"truncated in the font table", "{\\rtf1{\\fonttbl{\\f0 Ari", ""},
      {"truncated in a control word", "{\\rtf1 ab\\pa", "ab"},
      {"truncated after a backslash", "{\\rtf1 ab\\", "ab"},
      {"truncated in a hex byte", "{\\rtf1 ab\\'e", "ab"},
      {"a hex byte without digits", "{\\rtf1 a\\'zb}", "azb"},
      {"truncated in a field", "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"ht", ""},
      {"too many closing braces", "{\\rtf1 a}}}}}", "a"},
      {"deep nesting", deep, "adeepb"},
      {"deep nesting never closed", deepUnclosed, "[b]x"},
      {"huge numbers are clamped",
       "{\\rtf1\\fs99999999999999999999 a\\plain\\li-99999999999 b\\par\\pard\\u99999999999 c\\uc99999999 d\\cf-5 e}",
       "<li-31680>[1638pt]ab | cde"},
      {"a huge binary length ends the text", "{\\rtf1 a\\bin99999999999 bcd}", "a"},
      {"bytes that are no text", "{\\rtf1 a" + QByteArray("\x00\x01\xff", 3) + "b}", "a\u0001\u00ffb"},
  };
  for (const Case& c : cases) {
    const auto doc = readDocument(c.rtf);
    EXPECT_EQ(describe(*doc), c.expected) << c.name;
  }
}

}  // namespace

TEST(RtfRead, BulletedParagraphsMakeOneList) {
  // The writer's bullets: the numbering group first, its bullet drawn by
  // the list (the "\pntext" of older readers is passed over).
  const auto doc = richtext_test::readDocument(
      "{\\rtf1\\ansi{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}{\\pntext\\'b7\\tab}one\\par"
      "{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}two\\par\\pard plain\\par}");
  // Three and not four, as the last \par opens no paragraph. The test stops here on another count,
  // since the blocks are walked one by one below.
  ASSERT_EQ(doc->blockCount(), 3);
  const QTextBlock one = doc->begin();
  const QTextBlock two = one.next();
  EXPECT_EQ(one.text(), "one");
  ASSERT_NE(one.textList(), nullptr);
  EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);
  // Compares the list objects themselves: two lists that merely look alike would not do, as the
  // second paragraph has to join the list of the first.
  EXPECT_EQ(two.textList(), one.textList());
  EXPECT_EQ(two.next().textList(), nullptr);
  // The writer puts a numbering group before each bulleted paragraph, not one for the whole list,
  // so two bullets give two.
  EXPECT_EQ(QString::fromLatin1(richtext::writeRtf(*doc)).count("\\pnlvlblt"), 2);
  // Another program's order (the bullet's text first) keeps that text.
  const auto other = richtext_test::readDocument("{\\rtf1\\ansi{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}item\\par}");
  // Here the \pntext comes before the \pn group, so the bullet has already been read as text when
  // the group is met. Making a list as well would show a second bullet, hence no list.
  EXPECT_EQ(other->begin().text(), QString::fromUtf8("\u00B7\titem"));
  EXPECT_EQ(other->begin().textList(), nullptr) << "one bullet, not two";
}

TEST(RtfRead, ADocumentReadWholeKeepsItsHeaderGroups) {
  const QByteArray header = "{\\*\\generator Writer;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}";
  // readDocument starts from an empty document, which is what lets the header groups be kept. The
  // \late group has the same form but comes after text has begun.
  const auto doc = richtext_test::readDocument("{\\rtf1\\ansi" + header + "Text{\\*\\late kept}\\par}");
  EXPECT_EQ(doc->toPlainText(), "Text");
  // The kept groups are compared byte for byte, in their order, including the \* marks.
  EXPECT_EQ(doc->property(richtext::kRtfKeptGroups).toByteArray(), header) << "a group after the text is not kept";
  // Written back after the colour table, read again the same, and the
  // writer's output settles.
  const QByteArray written = richtext::writeRtf(*doc);
  EXPECT_NE(written.indexOf(header), -1) << written.toStdString();
  const auto again = richtext_test::readDocument(written);
  EXPECT_EQ(again->property(richtext::kRtfKeptGroups).toByteArray(), header);
  // Writing, reading and writing again must give the same bytes; otherwise a document would change
  // a little on each save, for instance by gathering its header groups twice.
  EXPECT_EQ(richtext::writeRtf(*again), written);
  // Text read into a document that holds some keeps nothing of its header.
  QTextDocument target;
  target.setPlainText("before");
  QTextCursor cursor(&target);
  // A new cursor stands at the start, so it is moved behind "before" first. The document already
  // has text, so the RTF is a part put into it and its header must not become the document's.
  cursor.movePosition(QTextCursor::End);
  richtext::readRtf("{\\rtf1" + header + "more}", cursor);
  EXPECT_FALSE(target.property(richtext::kRtfKeptGroups).isValid());
}
