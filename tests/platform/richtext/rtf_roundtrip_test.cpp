// Document -> RTF -> document keeps the text and every format the writer
// writes; a second write gives the same bytes; the engine's reader of RTF
// text finds the document's text in what was written; a selection pasted
// through RTF arrives with its formats.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/src/index/rtf_text.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_units.h"
#include "platform/richtext/rtf_writer.h"
#include "tests/platform/richtext/rtf_dump.h"

namespace {

using richtext_test::describe;
using richtext_test::engineText;
using richtext_test::readDocument;

// A character format with the family and size stated, as read documents
// have them.
QTextCharFormat base() {
  QTextCharFormat f;
  f.setFontFamilies({"Arial"});
  f.setFontPointSize(10);
  return f;
}

// A document with every format the writer keeps, on text of every kind.
void fillRichDocument(QTextDocument& doc) {
  doc.setDefaultFont(QFont("Arial", 10));
  QTextCursor cursor(&doc);
  QTextCharFormat f = base();
  f.setFontFamilies({"Times New Roman"});
  f.setFontStyleHint(QFont::Serif);
  f.setFontPointSize(14);
  f.setFontWeight(QFont::Bold);
  cursor.insertText("Title {with} \\braces\\", f);

  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setTopMargin(richtext::twipsToPixels(120));
  centred.setBottomMargin(richtext::twipsToPixels(240));
  cursor.setBlockFormat(centred);

  QTextBlockFormat hanging;
  hanging.setLeftMargin(richtext::twipsToPixels(720));
  hanging.setRightMargin(richtext::twipsToPixels(360));
  hanging.setTextIndent(richtext::twipsToPixels(-360));
  hanging.setAlignment(Qt::AlignJustify);
  cursor.insertBlock(hanging, base());
  cursor.insertText("plain, ", base());
  QTextCharFormat italic = base();
  italic.setFontItalic(true);
  cursor.insertText("italic, ", italic);
  QTextCharFormat under = base();
  under.setFontUnderline(true);
  under.setFontStrikeOut(true);
  cursor.insertText("underlined and struck, ", under);
  QTextCharFormat coloured = base();
  coloured.setForeground(QColor(0x12, 0x34, 0x56));
  coloured.setBackground(QColor(255, 255, 0));
  coloured.setFontPointSize(8.5);
  cursor.insertText("coloured", coloured);
  QTextCharFormat raised = base();
  raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  cursor.insertText("2", raised);
  QTextCharFormat lowered = base();
  lowered.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  lowered.setForeground(QColor(0x12, 0x34, 0x56));
  cursor.insertText("i", lowered);

  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  cursor.insertBlock(right, base());
  cursor.insertText(QString::fromUtf8("caf\u00e9 \u20ac \u2014 \u201cq\u201d \u00a0nbsp \u00adsoft \u0416\u0436 "
                                      "\u05d0 \u4e2d \U0001F600 tab\there line\u2028break"),
                    base());

  cursor.insertBlock(QTextBlockFormat(), base());
  cursor.insertText("link: ", base());
  QTextCharFormat link = base();
  link.setAnchor(true);
  link.setAnchorHref("https://example.com/a b?c=\"d\"&e=\\f#g");
  link.setFontUnderline(true);
  link.setForeground(QColor(0, 0, 255));
  cursor.insertText("example", link);
  link.setFontWeight(QFont::Bold);
  cursor.insertText(" bold", link);
  QTextCharFormat other = base();
  other.setAnchor(true);
  other.setAnchorHref("#top");
  cursor.insertText("top", other);
  cursor.insertText(" after", base());

  QTextCharFormat mono = base();
  mono.setFontFamilies({"Courier New"});
  mono.setFontFixedPitch(true);
  mono.setFontStyleHint(QFont::TypeWriter);
  cursor.insertBlock(QTextBlockFormat(), mono);
  cursor.insertText("monospaced", mono);
  cursor.insertBlock(QTextBlockFormat(), base());  // an empty last paragraph
}

TEST(RtfRoundTrip, DocumentToRtfToDocumentKeepsTextAndFormats) {
  QTextDocument doc;
  fillRichDocument(doc);
  const QByteArray once = richtext::writeRtf(doc);

  richtext::RtfReadResult result;
  const auto back = readDocument(once, &result);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.skipped.isEmpty()) << result.skipped.join(' ').toStdString();
  EXPECT_EQ(back->blockCount(), doc.blockCount());
  EXPECT_EQ(describe(*back), describe(doc));
  // Style hints and pitch travel in the font table.
  const QTextCharFormat mono = back->lastBlock().previous().begin().fragment().charFormat();
  EXPECT_TRUE(mono.fontFixedPitch());
  EXPECT_EQ(mono.fontStyleHint(), QFont::TypeWriter);

  back->setDefaultFont(doc.defaultFont());
  EXPECT_EQ(richtext::writeRtf(*back), once);
  EXPECT_EQ(engine::rtfPlainText(once.toStdString()), engineText(doc));
}

TEST(RtfRoundTrip, ForeignRtfSettlesAfterOneWrite) {
  // What other programs write: read, written, read and written again gives
  // the same bytes, with the text the first reading found.
  const QByteArray inputs[] = {
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
      "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\\viewkind4\\uc1\\pard\\cf1\\highlight2\\f0\\fs18"
      " Title\\par}",
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times;}{\\f1\\fcharset204 Cyr;}}{\\colortbl;\\red9\\green8\\blue7;}"
      "\\pard\\qc\\li100 {\\b\\cf1 a}\\f1\\'cf\\par\\pard\\fi-200 b{\\v hidden}\\tab c\\line d\\par\\par}",
      "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"x\" \\\\o \"tip\"}}{\\fldrslt{\\ul link}}}"
      "\\trowd\\intbl a\\cell b\\cell\\row{\\pict 0102}\\u8364?}",
      "{\\rtf1 unclosed {\\b bold {\\i both",
  };
  for (const QByteArray& input : inputs) {
    const auto first = readDocument(input);
    const QByteArray once = richtext::writeRtf(*first);
    const auto second = readDocument(once);
    EXPECT_EQ(second->toPlainText(), first->toPlainText()) << input.constData();
    EXPECT_EQ(richtext::writeRtf(*second), once) << input.constData();
    EXPECT_EQ(engine::rtfPlainText(once.toStdString()), engineText(*first)) << input.constData();
  }
}

TEST(RtfRoundTrip, ASelectionPastedThroughRtfKeepsItsFormats) {
  QTextDocument source;
  fillRichDocument(source);
  // From "italic" in the second paragraph to "caf" in the third.
  const QString text = source.toPlainText();
  QTextCursor selection(&source);
  selection.setPosition(text.indexOf("italic"));
  selection.setPosition(text.indexOf("caf") + 3, QTextCursor::KeepAnchor);
  const QByteArray rtf = richtext::writeRtf(selection);

  QTextDocument target;
  QTextCursor into(&target);
  into.insertText("[]", QTextCharFormat());
  into.setPosition(1);
  richtext::readRtf(rtf, into);
  EXPECT_EQ(target.toPlainText(), "[" + selection.selectedText().replace(QChar::ParagraphSeparator, '\n') + "]");
  // The paragraph the text went into takes the format of the first pasted
  // one, the runs theirs; the rest of that paragraph keeps its own format.
  EXPECT_EQ(describe(target),
            "<justify,li720,ri360,fi-360>[[Arial,10pt,i]italic, [Arial,10pt,u,s]underlined and struck, "
            "[Arial,8.5pt,fg#123456,bg#ffff00]coloured[Arial,10pt,sup]2[Arial,10pt,fg#123456,sub]i | [Arial,10pt]caf]");
}

}  // namespace
