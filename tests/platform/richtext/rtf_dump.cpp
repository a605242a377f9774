// Test helpers for the RTF reader and writer.
#include "tests/platform/richtext/rtf_dump.h"

#include <QTextBlock>
#include <QTextCursor>

#include "platform/richtext/rtf_units.h"

namespace richtext_test {

// The document is returned even when the reader refuses the input; it is then empty, and a caller
// that cares has to look at `result`, which may be null.
std::unique_ptr<QTextDocument> readDocument(QByteArrayView rtf, richtext::RtfReadResult* result) {
  auto doc = std::make_unique<QTextDocument>();
  QTextCursor cursor(doc.get());
  const richtext::RtfReadResult r = richtext::readRtf(rtf, cursor);
  if (result) *result = r;
  return doc;
}

namespace {

// The order of these checks fixes the order of the parts in the expected strings, so moving one
// breaks the tables that compare them. Only the first font family is named.
QString describeChars(const QTextCharFormat& f) {
  QStringList parts;
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty()) parts << families.first();
  if (f.fontPointSize() > 0) parts << QString::number(f.fontPointSize()) + "pt";
  if (f.fontWeight() > QFont::Medium) parts << "b";
  if (f.fontItalic()) parts << "i";
  if (f.fontUnderline()) parts << "u";
  if (f.fontStrikeOut()) parts << "s";
  // Asks whether a colour was set, not which one, so that black set by the RTF shows as
  // "fg#000000" while text without a colour shows nothing.
  if (f.hasProperty(QTextFormat::ForegroundBrush)) parts << "fg" + f.foreground().color().name();
  if (f.hasProperty(QTextFormat::BackgroundBrush)) parts << "bg" + f.background().color().name();
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) parts << "sup";
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) parts << "sub";
  if (f.isAnchor()) parts << "link=" + f.anchorHref();
  return parts.join(',');
}

QString describeBlock(const QTextBlockFormat& f) {
  QStringList parts;
  if (f.alignment() & Qt::AlignRight) parts << "right";
  if (f.alignment() & Qt::AlignHCenter) parts << "center";
  if (f.alignment() & Qt::AlignJustify) parts << "justify";
  // Margins are in pixels in the document and in twips in RTF. One that rounds to zero is left
  // out, as is left alignment, so a plain paragraph has no "<...>" part.
  auto twips = [&](const char* name, qreal px) {
    if (const int t = richtext::pixelsToTwips(px)) parts << name + QString::number(t);
  };
  twips("li", f.leftMargin());
  twips("ri", f.rightMargin());
  twips("fi", f.textIndent());
  twips("sb", f.topMargin());
  twips("sa", f.bottomMargin());
  return parts.join(',');
}

}  // namespace

QString describe(const QTextDocument& doc) {
  QStringList blocks;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QString out;
    if (const QString b = describeBlock(block.blockFormat()); !b.isEmpty()) out += '<' + b + '>';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QString chars = describeChars(it.fragment().charFormat());
      if (!chars.isEmpty()) out += '[' + chars + ']';
      out += it.fragment().text();
    }
    blocks << out;
  }
  return blocks.join(" | ");
}

std::string engineText(const QTextDocument& doc) {
  QString text;
  // block.text() leaves out the paragraph end, so the blank is added by hand: paragraphs "a" and
  // "b" give "a b ".
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) text += block.text() + ' ';
  text.replace('\t', ' ').replace(QChar(0x2028), ' ');
  return text.toStdString();
}

}  // namespace richtext_test
