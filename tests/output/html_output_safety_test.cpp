// What a browser or a reader trusts in written output: links only to
// addresses a browser may follow (any other is written as text), and no
// control character where HTML or RTF has none.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

#include "engine/ctx.h"
#include "platform/richtext/rtf_html.h"
#include "forms/report_output.h"
#include "forms/html_text.h"
#include "platform/richtext/link_address.h"
#include "platform/richtext/rtf_writer.h"
#include "tests/output/html_check.h"
#include "tests/support/temp_dir.h"

namespace {

using htmltest::OutFile;
using htmltest::ParsedPage;

std::string WebLink(const std::string& address) {
  CTX ctx;
  OutFile out(ctx);
  rptWriteWebLink(out.get(), address, nullptr, false);
  return out.Text();
}

// The value is written as a link field's content, without a helper, so the result depends on the
// text alone.
std::string LinkField(const std::string& value) {
  CTX ctx;
  OutFile out(ctx);
  rptWriteHtmlLinks(nullptr, out.get(), 0, value);
  return out.Text();
}

// Builds an RTF hyperlink field whose visible text is "click" and converts it. The address goes in
// unescaped, so a test address must hold no quote, brace or backslash.
std::string RichTextLink(const std::string& address) {
  return richtext::RTFToHTML(
      "{\\rtf1\\ansi {\\field{\\*\\fldinst{HYPERLINK \"" + address + "\"}}{\\fldrslt{click}}}\\par}", 1, -1);
}

// One table drives the address check and the three writers, which have to agree on each case. A
// colon makes a scheme only when it comes before the path or query: "a.html?x=y:z" stays a
// relative link, while "c:/windows/..." is refused. Tabs, line ends and control characters inside
// "javascript" must not hide the scheme, since browsers drop some of them.
TEST(HtmlOutputSafety, OnlyLinksABrowserMayFollowAreWrittenAsLinks) {
  const struct {
    const char* address;
    bool link;
  } cases[] = {
      {"http://example.com/a?b=1", true},
      {"HTTPS://example.com/", true},
      {"mailto:someone@example.com", true},
      {"ftp://ftp.example.com/pub", true},
      {"file:///srv/docs/a.pdf", true},
      {"docs/a.html", true},
      {"../up/a.html#part", true},
      {"#top", true},
      {"?page=2", true},
      {"a.html?x=y:z", true},
      {"javascript:alert(4)", false},
      {"JavaScript:alert(4)", false},
      {" \tjava\nscript:alert(4)", false},
      {"java\x01script:alert(4)", false},
      {"vbscript:msgbox(1)", false},
      {"data:text/html,<script>alert(4)</script>", false},
      {"c:/windows/system32/calc.exe", false},
      {"www.example.com", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(richtext::isSafeLinkAddress(c.address), c.link);
    const std::string web = WebLink(c.address);
    EXPECT_EQ(web.find("<a href") != std::string::npos, c.link) << web;
    if (std::string(c.address).find('\n') == std::string::npos) {  // a link field's lines are links of their own
      const std::string field = LinkField(std::string(c.address) + "/");
      EXPECT_EQ(field.find("<a href") != std::string::npos, c.link) << field;
    }
    const std::string rich = RichTextLink(c.address);
    EXPECT_EQ(rich.find("<a href") != std::string::npos, c.link) << rich;
    // Refusing the address costs the anchor, not the words the reader sees.
    EXPECT_NE(rich.find("click"), std::string::npos) << "the text stays: " << rich;
  }
  // A web address the writer completes is a link whatever follows.
  EXPECT_NE(WebLink("ftp.example.com:21/pub").find("<a href=\"ftp://ftp.example.com:21/pub\">"), std::string::npos);
  // Written as text, a script's address is escaped like any text.
  EXPECT_EQ(WebLink("javascript:alert(\"<4>\")"), "javascript:alert(&quot;&lt;4&gt;&quot;)");
  // The searches above look for the exact text "<a href"; parsing the joined output also finds an
  // anchor or href spelled another way.
  const ParsedPage page("<html><body>" + RichTextLink("javascript:alert(4)") + WebLink("javascript:alert(4)") +
                        LinkField("javascript:alert(4)//") + "</body></html>");
  EXPECT_EQ(page.Count("//a"), 0u);
  EXPECT_EQ(page.Count("//@href"), 0u);
}

TEST(HtmlOutputSafety, ControlCharactersAreLeftOutOfPages) {
  std::string controls;
  // The loop starts at 0, so the value holds a NUL and has to travel as a std::string with its
  // length.
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  controls += "\x7F" "\u0085" "\u009F";
  const std::string value = "a" + controls + "b";
  // The escaping the writers share keeps blanks for line ends and the tab.
  EXPECT_EQ(rptHtmlEscape(value), "a \t   b");
  std::string entity;
  // For code 0 the call answers 1 but leaves the entity empty, so nothing is written for it.
  EXPECT_EQ(rptHtmlCharEntity(0, entity, false), 1);
  EXPECT_EQ(entity, "");
  CTX ctx;
  OutFile out(ctx);
  rptWriteHtmlText(out.get(), value, true);
  // The line feed and carriage return stay here, in the order the loop added them, where
  // rptHtmlEscape gave blanks.
  EXPECT_EQ(out.Text(), "a \t\n\r b");
  // Rich text: a value whose text holds them.
  QTextDocument doc;
  QTextCursor(&doc).insertText(QString::fromUtf8("x\x01y\x1Bz"));
  // The RTF between the two steps still carries the controls as escapes, so it is the conversion
  // to HTML that has to drop them.
  const std::string rich = richtext::RTFToHTML(richtext::writeRtf(doc).toStdString(), 1, -1);
  EXPECT_NE(rich.find(">xyz<"), std::string::npos) << rich;
  const std::string page = "<html><body><p>" + rptHtmlEscape(value) + "</p>" + rich + "</body></html>";
  const ParsedPage parsed(page);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(parsed.Errors().empty()) << parsed.Errors().front();
  // The cast matters where char is signed: the bytes of a UTF-8 sequence would be negative and
  // count as controls.
  for (const char c : page)
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
        << "byte " << static_cast<int>(c);
}

TEST(HtmlOutputSafety, RtfLeavesControlCharactersOutAndLibreOfficeReadsIt) {
  std::string body;
  // The length is given because the NUL after "one" would end the string: 19 letters and 4
  // controls make 23. The literal is split before "four" and "five" since f would be read as a
  // further hex digit.
  frmAppendRtfText(body, std::string("one\0two\x01three\x1B" "four\x7F" "five", 23));
  EXPECT_EQ(body, "onetwothreefourfive");
  QTextDocument doc;
  QTextCursor(&doc).insertText(QString::fromUtf8("six\x02seven"));
  const QByteArray written = richtext::writeRtf(doc);
  // The rich-text writer escapes them (its reader reads them back).
  EXPECT_TRUE(written.contains("six\\'02seven")) << written.toStdString();
  for (const char c : written) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n');

  testing_support::TempDir dir;
  // The text under test is wrapped in the smallest RTF document, so what LibreOffice reads back
  // comes from frmAppendRtfText and not from the rich-text writer.
  const std::string rtf = "{\\rtf1\\ansi " + body + "\\par }";
  QFile file(QString::fromStdString(dir.file("out.rtf")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(rtf.data(), static_cast<qint64>(rtf.size()));
  file.close();
  const QString outDir = QString::fromStdString(dir.file("converted"));
  QDir().mkpath(outDir);
  QProcess soffice;
  // A profile of its own in the temporary folder keeps the run apart from the user's settings and
  // from a LibreOffice already open.
  soffice.start("soffice", {"-env:UserInstallation=file://" + QString::fromStdString(dir.file("lo-profile")),
                            "--headless", "--convert-to", "txt:Text", "--outdir", outDir, file.fileName()});
  // Allows three minutes. The wait also fails when the program cannot be started, so the test
  // needs soffice on the path.
  ASSERT_TRUE(soffice.waitForFinished(180000));
  QFile text(outDir + "/out.txt");
  // The exit code is not looked at; a failed conversion shows as a missing out.txt, and the
  // program's error output is then reported.
  ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << soffice.readAllStandardError().toStdString();
  // Trimming takes off the line end that \par leaves in the converted text.
  EXPECT_EQ(QString::fromUtf8(text.readAll()).trimmed().toStdString(), "onetwothreefourfive");
}

}  // namespace
