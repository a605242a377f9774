// The HTML text functions: escaping, URL encoding, file addresses and the
// link writers, written into a real output file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ctx.h"
#include "engine/header.h"
#include "forms/html_text.h"
#include "tests/output/html_check.h"

namespace {

using htmltest::OutFile;

// What a writer puts into a fresh UTF-8 file.
std::string Written(const std::function<void(tagTFILE*)>& write, int encoding = 3) {
  // The context is declared before the file that is built on it, so it is destroyed after it. The
  // writer has returned by the time Text() reads the file back, so a comparison sees its whole
  // output.
  CTX ctx;
  OutFile out(ctx, encoding);
  write(out.get());
  return out.Text();
}

std::string Entity(char32_t c, bool lineBreaks) {
  std::string out;
  // A false return means the character has no replacement. It is shown as "(kept)", so a table row
  // can tell an untouched character from one replaced by a blank.
  return rptHtmlCharEntity(c, out, lineBreaks) ? out : "(kept)";
}

TEST(HtmlText, CharacterTable) {
  // The two expected columns are the results without and with line breaks. The flag matters for
  // 10, 13 and 31, which turn from a blank into a break element; 8 stays a blank either way, and
  // the markup characters ignore the flag.
  struct Case {
    char32_t c;
    const char* off;
    const char* on;
  } cases[] = {
      {8, " ", " "},
      {10, " ", "<br />\r\n"},
      {13, " ", "<br />\r\n"},
      {31, " ", "<br />\r\n"},
      {'"', "&quot;", "&quot;"},
      {'&', "&amp;", "&amp;"},
      {'<', "&lt;", "&lt;"},
      {'>', "&gt;", "&gt;"},
      {0xA0, "&nbsp;", "&nbsp;"},
      {'a', "(kept)", "(kept)"},
      {0xE0, "(kept)", "(kept)"},  // its UTF-8 holds the byte A0: no entity
      {'\'', "(kept)", "(kept)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Entity(c.c, false), c.off) << "U+" << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_EQ(Entity(c.c, true), c.on) << "U+" << std::hex << static_cast<uint32_t>(c.c);
  }
}

TEST(HtmlText, EscapeAndInputText) {
  // The ampersand of the input is escaped once, and the ampersands that the entities bring in are
  // not escaped again.
  EXPECT_EQ(rptHtmlEscape("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
  // Carriage return and line feed are replaced one by one, so a single line end gives two blanks.
  EXPECT_EQ(rptHtmlEscape("x\r\ny"), "x  y");
  // Characters, not bytes: à (C3 A0) stays, the no-break space does not.
  EXPECT_EQ(rptHtmlEscape("voil\u00E0\u00A0!"), "voil\u00E0&nbsp;!");
  // Unlike rptHtmlEscape, this writer leaves the no-break space as a character. The pair 1F and
  // backspace gives two blanks, as the line end does.
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteHtmlText(f, "a\"b\r\nc\x1F\bd\u00A0<&>", false); }),
            "a&quot;b  c  d\u00A0&lt;&amp;&gt;");
  // With the flag set the line end goes out unchanged. It does not become a break element, as it
  // does with the flag of rptHtmlCharEntity.
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteHtmlText(f, "a\r\nb", true); }), "a\r\nb");
}

TEST(HtmlText, UrlEncoding) {
  struct Case {
    const char* text;
    bool plus;
    const char* encoded;
  } cases[] = {
      {"a b/c", false, "a b%2Fc"},
      {"a b/c", true, "a+b%2Fc"},
      {"a+b c", true, "a%2Bb+c"},  // the input's plus is encoded before blanks turn into plus signs
      {"\"#%&'+/:;<=>?@\\", false, "%22%23%25%26%27%2B%2F%3A%3B%3C%3D%3E%3F%40%5C"},
      {"x\r\ny\x1F", true, "x++y+"},
      {"caf\u00E9", false, "caf\u00E9"},
  };
  // With plus signs on, control characters end up as plus signs too: the line end and the 1F of
  // the fifth row give "x++y+". Characters beyond ASCII pass through unencoded in the last row.
  for (const Case& c : cases) EXPECT_EQ(rptUrlEncode(c.text, c.plus), c.encoded) << c.text;
  // This lighter encoder is for whole addresses: blank and quote are encoded, but the slash must
  // survive as a separator, where rptUrlEncode would turn it into %2F.
  EXPECT_EQ(rptEncodeUrlSpaces("a b\"c/d"), "a%20b%22c/d");
}

TEST(HtmlText, FileAddresses) {
  // The header supplies what a path lacks. A bare name gets the whole folder, while "\Docs\a.pdf"
  // takes just the drive from "D:\TB\". A path with its own drive, a share or a leading slash on a
  // POSIX folder stands by itself.
  CDBHeader windowsTb;
  windowsTb.folder = "D:\\TB\\";
  CDBHeader posixTb;
  posixTb.folder = "/srv/books/";
  struct Case {
    const CDBHeader* header;
    const char* path;
    const char* url;
  } cases[] = {
      {nullptr, "E:\\Docs\\a.pdf", "file:///E|/Docs/a.pdf"},
      {nullptr, "\\\\srv\\share\\a.pdf", "file://///srv/share/a.pdf"},
      {&windowsTb, "a.pdf", "file:///D|/TB/a.pdf"},
      {&windowsTb, "\\Docs\\a.pdf", "file:///D|/Docs/a.pdf"},
      {nullptr, "/a/b.pdf", "file:///a/b.pdf"},
      {&posixTb, "/a/b.pdf", "file:///a/b.pdf"},
      {&posixTb, "a.pdf", "file:///srv/books/a.pdf"},
      {&posixTb, "scans/a.pdf", "file:///srv/books/scans/a.pdf"},
      {&posixTb, "\\\\srv\\share\\a.pdf", "file://///srv/share/a.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(rptMakeFileUrl(c.header, c.path), c.url) << c.path;
  // A path past the limit is cut first, never inside a character.
  const std::string longPath = "/" + std::string(518, 'a') + "\u00E9\u00E9";
  // The slash and 518 letters fill 519 bytes, and the first é takes bytes 520 and 521. The
  // expected address ends at byte 519, so that é is dropped whole instead of leaving half a UTF-8
  // sequence.
  EXPECT_EQ(rptMakeFileUrl(nullptr, longPath), "file://" + longPath.substr(0, 519));
}

TEST(HtmlText, WebAndMailLinks) {
  const std::string text = "Site";
  // A null text shows the address itself. The blank is encoded in the href but stays readable in
  // the shown text.
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteWebLink(f, "WWW.Example.org/a b", nullptr, false); }),
            "<a href=\"http://WWW.Example.org/a%20b\">WWW.Example.org/a b</a>");
  EXPECT_EQ(Written([&](tagTFILE* f) { rptWriteWebLink(f, "ftp.x.org", &text, true); }),
            "<a href=\"ftp://ftp.x.org\" target=\"_blank\">Site</a>");
  // An address that already has its scheme gets no second one.
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteWebLink(f, "https://x.org/", nullptr, false); }),
            "<a href=\"https://x.org/\">https://x.org/</a>");
  // The mail prefix is recognised whatever its case and kept as typed; the bare address below gets
  // "mailto:" added.
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteMailLink(f, "MailTo:ann@x.org", nullptr); }),
            "<a href=\"MailTo:ann@x.org\">MailTo:ann@x.org</a>");
  EXPECT_EQ(Written([&](tagTFILE* f) { rptWriteMailLink(f, "ann@x.org", &text); }),
            "<a href=\"mailto:ann@x.org\">Site</a>");
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteFileLink(nullptr, f, "E:\\Docs\\a.pdf", nullptr); }),
            "<a href =\"file:///E|/Docs/a.pdf\">E:\\Docs\\a.pdf</a>");
}

TEST(HtmlText, LinkValues) {
  // Two lines (a quoted one with its rest cut, an empty line, formatting
  // sequences and trailing blanks): two links, or one image.
  const std::string value = "\"C:\\img\\a.png\" rest\n\n\x1B" "B0000000001000000000" "2\x1C" "pics/b.png  \r\n";
  // Without the file address flag, the path with a drive shrinks to its name, "a.png", while the
  // relative "pics/b.png" keeps its folder.
  EXPECT_EQ(Written([&](tagTFILE* f) { rptWriteHtmlLinks(nullptr, f, HTMLLINK_LINK, value); }),
            "<a href=\"a.png\">a.png</a><a href=\"pics/b.png\">pics/b.png</a>");
  // The image mode stops after the first usable line, so "pics/b.png" is not written.
  EXPECT_EQ(Written([&](tagTFILE* f) { rptWriteHtmlLinks(nullptr, f, HTMLLINK_IMAGE, value); }),
            "<img src=\"a.png\" alt=\"\" />");
  // An image for a new window is wrapped in a link to the same address, and the target sits on
  // that link. The two numbers become width and height.
  EXPECT_EQ(Written([&](tagTFILE* f) {
              rptWriteHtmlLinks(nullptr, f, HTMLLINK_IMAGE | HTMLLINK_NEW_WINDOW, "pics/b.png", 120, 80);
            }),
            "<a href=\"pics/b.png\" target=\"_blank\"><img src=\"pics/b.png\" width=\"120\" height=\"80\" alt=\"\" /></a>");
  EXPECT_EQ(Written([&](tagTFILE* f) {
              rptWriteHtmlLinks(nullptr, f, HTMLLINK_LINK | HTMLLINK_FILE_URL | HTMLLINK_NEW_WINDOW, "E:\\a.pdf");
            }),
            "<a href=\"file:///E|/a.pdf\" target=\"_blank\">file:///E|/a.pdf</a>");
  EXPECT_EQ(Written([&](tagTFILE* f) { rptWriteHtmlLinks(nullptr, f, HTMLLINK_IMAGE, "\n \n"); }), "");
}

TEST(HtmlText, ValuesCannotBreakOutOfLinks) {
  // A value with a quote, a less-than sign and an ampersand stays inside its
  // attribute and its element in every link writer, and reads back as the
  // value itself.
  const std::string hostile = "x\"<b>&y";
  // The order counts: the check after the loop takes the web link as pages[0]. The last entry is
  // the one page with both a link and an image.
  const std::string pages[] = {
      Written([&](tagTFILE* f) { rptWriteWebLink(f, "www.a.org/" + hostile, &hostile, false); }),
      Written([&](tagTFILE* f) { rptWriteMailLink(f, hostile, &hostile); }),
      Written([&](tagTFILE* f) { rptWriteFileLink(nullptr, f, "/d/" + hostile, &hostile); }),
      Written([&](tagTFILE* f) { rptWriteHtmlLinks(nullptr, f, HTMLLINK_LINK, "d/" + hostile); }),
      Written([&](tagTFILE* f) { rptWriteHtmlLinks(nullptr, f, HTMLLINK_IMAGE | HTMLLINK_NEW_WINDOW, "d/" + hostile); }),
  };
  for (const std::string& page : pages) {
    // The writers produce fragments, so each is put into a body before parsing.
    const htmltest::ParsedPage parsed("<html><body>" + page + "</body></html>");
    EXPECT_TRUE(parsed.Errors().empty()) << page;
    // An unescaped value would show up here as a real b element.
    EXPECT_EQ(parsed.Count("//b"), 0u) << page;
    EXPECT_EQ(parsed.Count("//a|//img"), page.find("<img") != std::string::npos && page.find("<a") != std::string::npos
                                             ? 2u
                                             : 1u)
        << page;
    const std::vector<std::string> refs = parsed.Texts("//a/@href|//img/@src");
    ASSERT_FALSE(refs.empty()) << page;
    // The parser has decoded the entities by now, so the raw characters are expected in the
    // attribute.
    EXPECT_NE(refs[0].find("<b>&y"), std::string::npos) << page;
  }
  // The quote of a web address is encoded, not escaped.
  EXPECT_NE(pages[0].find("x%22&lt;b&gt;&amp;y"), std::string::npos) << pages[0];
}

TEST(HtmlText, CharsetMeta) {
  // In a UTF-8 file the charset passed in is overruled. With encoding 2 the passed name is
  // written.
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteCharsetMeta(f, "iso-8859-1"); }),
            "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\" />");
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteCharsetMeta(f, "windows-1252"); }, 2),
            "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=windows-1252\" />");
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteCharsetMeta(f, ""); }, 2),
            "<meta http-equiv=\"Content-Type\" content=\"text/html\" />");
  EXPECT_EQ(Written([](tagTFILE* f) { rptWriteString(f, rptFileCharsetName(f)); }, 2), "windows-1252");
}

}  // namespace
