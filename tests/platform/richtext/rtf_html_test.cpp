// A rich-text value as an HTML fragment: paragraphs with their alignment,
// formats as inline styles, links, escaped text, the length limit.
#include <gtest/gtest.h>

#include "platform/richtext/rtf_html.h"

namespace {

const char* const kValue =
    "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
    "\\pard\\qc\\f0\\fs20 plain {\\b bold} {\\i\\cf1 red}\\par"
    "\\pard a<b & \"c\"\\line next\\par"
    "\\pard {\\field{\\*\\fldinst{HYPERLINK \"http://x.org/?a=1&b=2\"}}{\\fldrslt{site}}}\\par}";

TEST(RtfHtml, ParagraphsFormatsAndLinks) {
  const std::string html = richtext::RTFToHTML(kValue, 1, -1);
  EXPECT_EQ(html,
            "<p style=\"text-align:center\"><span style=\"font-family:'Arial'; font-size:10pt\">plain </span>"
            "<span style=\"font-family:'Arial'; font-size:10pt; font-weight:bold\">bold</span>"
            "<span style=\"font-family:'Arial'; font-size:10pt\"> </span>"
            "<span style=\"font-family:'Arial'; font-size:10pt; font-style:italic; color:#ff0000\">red</span></p>\r\n"
            "<p><span style=\"font-family:'Arial'; font-size:10pt\">a&lt;b &amp; &quot;c&quot;<br />next</span></p>\r\n"
            "<p><a href=\"http://x.org/?a=1&amp;b=2\"><span style=\"font-family:'Arial'; font-size:10pt\">site</span>"
            "</a></p>\r\n")
      << html;
}

TEST(RtfHtml, LimitAndPlainValues) {
  // The limit counts the document's positions: "plain bold red" and its
  // paragraph end are 15, so 8 stops inside "bold" and the second
  // paragraph is left out.
  const std::string cut = richtext::RTFToHTML(kValue, 1, 8);
  EXPECT_NE(cut.find(">plain </span>"), std::string::npos) << cut;
  EXPECT_NE(cut.find(">bo</span>"), std::string::npos) << cut;
  EXPECT_EQ(cut.find("red"), std::string::npos) << cut;
  EXPECT_EQ(cut.find("<p>"), std::string::npos) << cut;
  // A value that is not RTF is its own text, escaped; the whole-document
  // form wraps it.
  EXPECT_EQ(richtext::RTFToHTML("x<y", 0, -1), "<html><body><p>x&lt;y</p>\r\n</body></html>");
  EXPECT_EQ(richtext::RTFToHTML("", 1, -1), "<p>&nbsp;</p>\r\n");
}

}  // namespace
