/*
 * Encodes messages to MIME and judges the result twice: Python's email package reads it back to
 * show that structure and content survive, and the raw bytes are searched for what a tolerant
 * reader would hide, such as line lengths, escapes and header layout. The fixture fixes the clock
 * and seed behind the boundaries, so runs repeat exactly. Its encode step leaves the encoded body
 * in a shared member, so checks on the raw text must come after it. The last tests drive the
 * encoder directly, for boundary sizes and for content that an encoding refuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "mail/datasource.h"
#include "mail/encode.h"
#include "mail/message.h"
#include "tests/mail/mail_support.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class MimeEncoder : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2024-03-05 14:07:09.042 UTC
    auto fixed = std::chrono::system_clock::time_point(std::chrono::milliseconds(1709647629042LL));
    // Set on the class, not on one encoder, so it reaches the encoders that messages create for
    // themselves. It also outlives the test, which is why TearDown has to reset it.
    CUT_MimeEncode::SetBoundarySource([fixed] { return fixed; }, 7);
  }
  void TearDown() override { CUT_MimeEncode::ResetBoundarySource(); }

  // Encodes the message and writes it whole (global lines, a subject, the
  // body) to a file that Python's email package reads.
  std::string encode(CUT_Msg& msg, const std::string& name, int expected = 0) {
    // The source works on the message's own buffer, without a copy made here; the cast is needed
    // because it takes a non-const pointer.
    CUT_BufferDataSource body(const_cast<char*>(msg.GetMessageBody()), msg.GetMessageBodyLength());
    CUT_MapFileDataSource store(0, 4096, "Attachments", dir.file(name + ".body").c_str());
    EXPECT_EQ(msg.Encode(body, store), expected);
    std::string whole = "Subject: test\r\n";
    // The global lines end in their own CRLF, and a null marks the end of them. The CRLF added
    // further down is then the blank line between headers and body. A message without global lines
    // still gets a valid header block from the subject.
    for (int i = 0; msg.GetGlobalHeader(i); ++i) whole += msg.GetGlobalHeader(i);
    raw = testing_support::readFile(dir.file(name + ".body"));
    whole += "\r\n" + raw;
    testing_support::writeFile(dir.file(name + ".eml"), whole);
    return dir.file(name + ".eml");
  }

  // Splits at CRLF alone, so a stray CR or LF stays visible inside its line. Text that ends in
  // CRLF gives a last, empty element.
  std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
      out.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    out.push_back(text.substr(start));
    return out;
  }

  TempDir dir;
  std::string raw;
};

// Includes NUL, CR, LF and the bytes above 127, the ones a text path would stop at or change.
std::string allBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST_F(MimeEncoder, HtmlOnlyIsAnAlternativeOfTextThenHtml) {
  CUT_Msg msg;
  msg.SetMessageBody("Plain text\r\nsecond line");
  // The literal is split before the "e" because a hex escape takes every hex digit that follows:
  // "\x9fe" would be one escape, not a byte and a letter.
  msg.SetHtmlBody("<p>Gr\xc3\xbc\xc3\x9f" "e</p>");
  auto back = mail_test::readMessage(encode(msg, "html"));
  EXPECT_EQ(back.tree, "multipart/alternative(text/plain,text/html)");
  ASSERT_EQ(back.parts.size(), 2u);
  EXPECT_EQ(back.parts[0].bytes, mail_test::lf("Plain text\r\nsecond line"));
  EXPECT_EQ(back.parts[1].bytes, "<p>Gr\xc3\xbc\xc3\x9f" "e</p>");
  EXPECT_NE(raw.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  EXPECT_EQ(std::string(msg.GetGlobalHeader(0)), "MIME-Version: 1.0\r\n");
  // A search backwards from position 0 can match nowhere but at the start, so this is a prefix
  // check; the random tail of the boundary is left out. The header is folded, with a tab opening
  // the second line.
  EXPECT_EQ(std::string(msg.GetGlobalHeader(1)).rfind("Content-Type: Multipart/Alternative;\r\n\tboundary=\"Mark=_", 0),
            0u);
}

TEST_F(MimeEncoder, HtmlWithAnAttachmentNestsTheAlternativeInMixed) {
  testing_support::writeFile(dir.file("all.bin"), allBytes());
  CUT_Msg msg;
  msg.SetMessageBody("text");
  ASSERT_EQ(msg.AddAttachment(dir.file("all.bin").c_str()), 0);
  // Set after the attachment, yet the tree below has the alternative first: the order of the parts
  // does not follow the order of the calls.
  msg.SetHtmlBody("<b>html</b>");
  // A custom field named like a global line gives way to it.
  msg.AddHeaderField("2.0", kFieldCustom, "MIME-Version:");
  msg.AddHeaderField("kept", kFieldCustom, "X-Kept:");
  auto back = mail_test::readMessage(encode(msg, "mixed"));
  EXPECT_EQ(back.tree, "multipart/mixed(multipart/alternative(text/plain,text/html),application/octet-stream)");
  ASSERT_EQ(back.parts.size(), 3u);
  EXPECT_EQ(back.parts[0].bytes, "text");
  EXPECT_EQ(back.parts[1].bytes, "<b>html</b>");
  EXPECT_EQ(back.parts[2].bytes, allBytes());
  EXPECT_EQ(back.parts[2].fileName, "all.bin");
  // Encoding changes the message itself: of the two custom fields, the one that clashed with a
  // global line is gone afterwards.
  EXPECT_EQ(msg.GetFieldCount(kFieldCustom), 1);
  EXPECT_STREQ(msg.GetCustomFieldName(0), "X-Kept: ");
}

TEST_F(MimeEncoder, AttachmentsOnlyFollowTheTextInMixed) {
  testing_support::writeFile(dir.file("empty.txt"), "");
  std::string bytes58;
  // 58 is one byte more than a full BASE64 line: 57 bytes make 76 characters, and the last byte
  // makes 4, two of them padding.
  for (int i = 0; i < 58; ++i) bytes58 += static_cast<char>('A' + i % 26);
  testing_support::writeFile(dir.file("fifty-eight.bin"), bytes58);
  CUT_Msg msg;
  msg.SetMessageBody("see attached");
  ASSERT_EQ(msg.AddAttachment(dir.file("empty.txt").c_str()), 0);
  // The first parameter picks the transfer encoding and the second the content type; the
  // attachment added without parameters gets Application/Octet-stream.
  CUT_StringList params;
  params.AddString("9");  // not an encoding: BASE64
  params.AddString("image/png");
  ASSERT_EQ(msg.AddAttachment(dir.file("fifty-eight.bin").c_str(), &params), 0);
  auto back = mail_test::readMessage(encode(msg, "attached"));
  EXPECT_EQ(back.tree, "multipart/mixed(text/plain,application/octet-stream,image/png)");
  ASSERT_EQ(back.parts.size(), 3u);
  EXPECT_EQ(back.parts[0].bytes, "see attached");
  EXPECT_EQ(back.parts[1].bytes, "");
  EXPECT_EQ(back.parts[1].fileName, "empty.txt");
  EXPECT_EQ(back.parts[2].bytes, bytes58);
  EXPECT_EQ(back.parts[2].fileName, "fifty-eight.bin");
  EXPECT_EQ(back.parts[1].disposition, "attachment");
  EXPECT_EQ(back.parts[2].disposition, "attachment");
  EXPECT_EQ(back.parts[0].disposition, "");
  EXPECT_NE(raw.find("Content-Type: Application/Octet-stream; name=\"empty.txt\"; type=Unknown\r\n"
                     "Content-Transfer-Encoding: BASE64\r\n"
                     "Content-Disposition: attachment; filename=\"empty.txt\"\r\n\r\n\r\n--"),
            std::string::npos)
      << "an empty attachment has headers, a blank line and no content";
  auto all = lines(raw);
  size_t at = 0;
  while (at < all.size() && all[at].find("fifty-eight") == std::string::npos) ++at;
  // The line found is the Content-Type. Encoding, disposition and a blank line follow at 1 to 3,
  // so the content is at 4 and 5; the check keeps those indexes inside the vector.
  ASSERT_LT(at + 5, all.size());
  EXPECT_EQ(all[at + 2], "Content-Disposition: attachment; filename=\"fifty-eight.bin\"");
  EXPECT_EQ(all[at + 4].size(), 76u);
  EXPECT_EQ(all[at + 5].size(), 4u);
  EXPECT_EQ(all[at + 5].substr(2), "==");
}

TEST_F(MimeEncoder, QuotedPrintableLinesAndEscapes) {
  std::string body;
  // Even with "=" and both accented letters escaped, such a line stays near 50 characters. No soft
  // break is needed, so encoded lines can be matched one to one with the source lines.
  for (int i = 0; i < 30; ++i) body += "Line " + std::to_string(i) + " with a=b and \xc3\xa9t\xc3\xa9 and some words\r\n";
  body += "end\t ";
  CUT_Msg msg;
  msg.SetMessageBody(body.c_str());
  msg.SetHtmlBody("<p/>");
  auto back = mail_test::readMessage(encode(msg, "qp"));
  ASSERT_EQ(back.parts.size(), 2u);
  // A reader gives the text's line breaks in its own form (LF).
  EXPECT_EQ(back.parts[0].bytes, mail_test::lf(body));

  size_t start = raw.find("Content-Transfer-Encoding: Quoted-Printable\r\n\r\n");
  ASSERT_NE(start, std::string::npos);
  start = raw.find("\r\n\r\n", start) + 4;
  // The CRLF before a delimiter belongs to the delimiter, so the cut leaves it out and the part
  // ends with its last content character.
  std::string part = raw.substr(start, raw.find("\r\n--", start) - start);
  EXPECT_EQ(part.find("=0D"), std::string::npos) << "line breaks stay line breaks";
  EXPECT_NE(part.find("a=3Db"), std::string::npos);
  EXPECT_NE(part.find("=C3=A9"), std::string::npos);
  auto qpLines = lines(part);
  // 30 full lines and the unterminated "end" line; a soft break anywhere would raise the number.
  ASSERT_EQ(qpLines.size(), 31u) << part;
  for (size_t i = 0; i + 1 < qpLines.size(); ++i) {
    EXPECT_LE(qpLines[i].size(), 76u) << qpLines[i];
    EXPECT_EQ(qpLines[i].rfind("Line " + std::to_string(i) + " ", 0), 0u) << qpLines[i];
  }
  EXPECT_EQ(qpLines.back(), "end=09=20") << "blanks ending the text are escaped: transport may strip them";
}

TEST_F(MimeEncoder, QuotedPrintableKeepsLongLinesBlanksAndBareBreaksReadable) {
  // A line longer than a mail line takes soft breaks; blanks before a break
  // are escaped; a bare CR is no line break, a bare LF is one.
  const std::string longLine(200, 'x');
  // One sample for four rules: 200 characters exceed the 76 of an encoded line, "tail" ends in two
  // blanks, "bare" has a CR alone, and the last break is an LF alone.
  const std::string body = longLine + "\r\ntail  \r\nbare\rcr\nlf \xc3\xa9";
  CUT_Msg msg;
  msg.SetMessageBody(body.c_str());
  msg.SetHtmlBody("<p/>");
  auto back = mail_test::readMessage(encode(msg, "qp-long"));
  ASSERT_EQ(back.parts.size(), 2u);
  EXPECT_EQ(back.parts[0].bytes, longLine + "\ntail  \nbare\rcr\nlf \xc3\xa9");
  size_t start = raw.find("Content-Transfer-Encoding: Quoted-Printable\r\n\r\n");
  ASSERT_NE(start, std::string::npos);
  start = raw.find("\r\n\r\n", start) + 4;
  auto qpLines = lines(raw.substr(start, raw.find("\r\n--", start) - start));
  for (const auto& line : qpLines) EXPECT_LE(line.size(), 76u) << line;
  EXPECT_NE(std::find(qpLines.begin(), qpLines.end(), "tail=20=20"), qpLines.end());
  EXPECT_NE(std::find(qpLines.begin(), qpLines.end(), "bare=0Dcr"), qpLines.end());
}

TEST_F(MimeEncoder, Boundaries) {
  CUT_MimeEncode encoder;
  std::string outer = encoder.OuterBoundary(), inner = encoder.InnerBoundary();
  for (const auto& b : {outer, inner}) {
    EXPECT_EQ(b.size(), 29u);
    EXPECT_EQ(b.rfind("Mark=_20243514794", 0), 0u) << b;  // UTC 2024-3-5 14:7:9 and 42 ms
    EXPECT_EQ(b.find('/'), std::string::npos);
  }
  EXPECT_NE(outer, inner);
  char out[80];
  // The size counts the terminator: 70 gives 69 characters, within the 70 that MIME allows for a
  // boundary. 19 is too small and 71 too large, with a code for each. The buffer of 80 holds any
  // of them, so the limits come from the argument.
  EXPECT_EQ(encoder.MakeBoundary(out, 19), -1);
  EXPECT_EQ(encoder.MakeBoundary(out, 71), -2);
  EXPECT_EQ(encoder.MakeBoundary(out, 70), 0);
  EXPECT_EQ(std::string(out).size(), 69u);
  CUT_MimeEncode again;
  // A new encoder starts again from the seed; it does not go on from where the first one stopped.
  EXPECT_EQ(again.OuterBoundary(), outer) << "a fixed clock and seed give the same boundaries";
}

TEST_F(MimeEncoder, WithoutPartsTheBodyIsCopiedRaw) {
  CUT_Msg msg;
  std::string body(2000, 'q');
  msg.SetMessageBody(body.c_str());
  // With neither HTML nor attachment there is no multipart wrapper and no global line, and the
  // 2000 character line goes out unfolded.
  encode(msg, "raw");
  EXPECT_EQ(raw, body);
  EXPECT_EQ(msg.GetGlobalHeader(0), nullptr);
}

TEST_F(MimeEncoder, SevenBitAndBinaryWritersAndTheirRefusals) {
  CUT_MimeEncode encoder;
  struct Case {
    std::string content;
    const char* encoding;
    int result;
  };
  // Encoding "0" refuses a NUL with 84 and a line of 997 characters with 85, while 996 pass. "3"
  // lets the NUL through but still limits the line, and "4" takes any bytes. The explicit length 8
  // keeps the text after the NUL, where a plain C string would end.
  const std::vector<Case> cases = {
      {"plain\r\ntext", "0", 0},
      {std::string("nul\0here", 8), "0", 84},
      {std::string(997, 'x'), "0", 85},
      {std::string(996, 'x'), "0", 0},
      {std::string(998, 'x'), "3", 85},
      {std::string("nul\0here", 8), "3", 0},
      {allBytes(), "4", 0},
      {"x", "5", -1},
  };
  for (const auto& c : cases) {
    TempDir local;
    testing_support::writeFile(local.file("part"), c.content);
    CUT_MimeEncode one;
    CUT_FileDataSource source(local.file("part").c_str());
    CUT_StringList params;
    params.AddString(c.encoding);
    // Adding succeeds for every case, the unusable encoding "5" included; the refusal comes later,
    // from EncodeMessage.
    ASSERT_EQ(one.AddAttachment(source, "part", &params, false), 0);
    std::string text = "body";
    CUT_BufferDataSource body(text.data(), text.size());
    CUT_MapFileDataSource out(0, 0, "o", local.file("out").c_str());
    EXPECT_EQ(one.EncodeMessage(body, out, false), c.result) << c.encoding << " " << c.content.size();
    std::string written = testing_support::readFile(local.file("out"));
    EXPECT_NE(written.find("\r\n--" + std::string(one.OuterBoundary()) + "--\r\n"), std::string::npos)
        << "the closing delimiter is written after a failed part too";
    if (c.result == 0 && std::string(c.encoding) == "4") {
      // Found as one unbroken run, so nothing was escaped, folded or converted.
      EXPECT_NE(written.find(allBytes()), std::string::npos);
    }
  }
}

}  // namespace
