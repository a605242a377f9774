// Rich text: a rich-text value as an HTML fragment, for the HTML writers.
// The value is read by the RTF reader into a document, and the document's
// paragraphs and runs are written as <p> and <span> elements with inline
// styles, its links as <a> (only to addresses a browser may follow); every
// text is escaped, so no value can bring markup of its own into a page.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cstdio>
#include <string>

#include "platform/richtext/rtf_html.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/link_address.h"

namespace {

void AppendEscaped(std::string& out, const QString& text) {
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case 0x00A0: out += "&nbsp;"; break;
      case 0x2028: out += "<br />"; break;
      case 0xFFFC: break;  // an embedded object: not written
      default:
        // Control characters are not allowed in a page: a blank for a
        // line's end, nothing for the others.
        if (c.unicode() == '\n' || c.unicode() == '\r') out += ' ';
        else if ((c.unicode() < 0x20 && c.unicode() != '\t') || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) break;
        else out += QString(c).toStdString();
    }
  }
}

std::string Hex(const QColor& color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red(), color.green(), color.blue());
  return text;
}

// The inline style of a run: only what the run states.
std::string RunStyle(const QTextCharFormat& format) {
  std::string style;
  const auto add = [&](const std::string& item) { style += (style.empty() ? "" : "; ") + item; };
  if (format.hasProperty(QTextFormat::FontFamilies)) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty()) {
      // A name is a CSS string here: its own quotes, backslashes and
      // semicolons would end it.
      QString name = families.front();
      name.remove(QLatin1Char('\'')).remove(QLatin1Char('\\')).remove(QLatin1Char(';'));
      std::string family;
      AppendEscaped(family, name);
      add("font-family:'" + family + "'");
    }
  }
  if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
    add("font-size:" + std::to_string(static_cast<int>(format.fontPointSize() + 0.5)) + "pt");
  if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() > QFont::Medium) add("font-weight:bold");
  if (format.fontItalic()) add("font-style:italic");
  if (format.fontUnderline() && format.fontStrikeOut()) add("text-decoration:underline line-through");
  else if (format.fontUnderline()) add("text-decoration:underline");
  else if (format.fontStrikeOut()) add("text-decoration:line-through");
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) add("vertical-align:super");
  else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) add("vertical-align:sub");
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
    add("color:" + Hex(format.foreground().color()));
  if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
    add("background-color:" + Hex(format.background().color()));
  return style;
}

const char* Alignment(Qt::Alignment alignment) {
  if (alignment & Qt::AlignHCenter) return "center";
  if (alignment & Qt::AlignRight) return "right";
  if (alignment & Qt::AlignJustify) return "justify";
  return nullptr;
}

}  // namespace

std::string richtext::RTFToHTML(std::string_view rtf, int fragment, int limit) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  const QByteArray bytes(rtf.data(), static_cast<qsizetype>(rtf.size()));
  if (!richtext::readRtf(bytes, cursor).ok) cursor.insertText(QString::fromUtf8(bytes));

  std::string out = fragment ? "" : "<html><body>";
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (limit >= 0 && block.position() >= limit) break;
    const char* align = Alignment(block.blockFormat().alignment());
    out += align ? std::string("<p style=\"text-align:") + align + "\">" : "<p>";
    bool any = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment piece = it.fragment();
      if (!piece.isValid()) continue;
      QString text = piece.text();
      if (limit >= 0) {
        if (piece.position() >= limit) break;
        text.truncate(limit - piece.position());
      }
      const QTextCharFormat format = piece.charFormat();
      const std::string style = RunStyle(format);
      // A link a browser should not follow (a script's) is its text alone.
      const bool link = format.isAnchor() && !format.anchorHref().isEmpty() &&
                        richtext::isSafeLinkAddress(format.anchorHref().toStdString());
      if (link) {
        out += "<a href=\"";
        AppendEscaped(out, format.anchorHref());
        out += "\">";
      }
      if (!style.empty()) out += "<span style=\"" + style + "\">";
      AppendEscaped(out, text);
      if (!style.empty()) out += "</span>";
      if (link) out += "</a>";
      any = any || !text.isEmpty();
    }
    out += any ? "</p>\r\n" : "&nbsp;</p>\r\n";
  }
  if (!fragment) out += "</body></html>";
  return out;
}
