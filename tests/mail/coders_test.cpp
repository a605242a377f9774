/*
 * Checks three mail coders: Base64, MIME encoded words for headers, and uuencoded attachments.
 * Small cases are compared with fixed strings. Where the exact layout matters less than whether a
 * reader understands it, the coder's output goes to Python and the decoded result is compared with
 * the input. A Python script that fails also fails the test, so an undecodable word or body shows
 * up even before the comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "mail/coders.h"
#include "mail/datasource.h"
#include "mail/encode.h"
#include "tests/mail/mail_support.h"
#include "tests/support/temp_dir.h"

namespace {

// Returns the text only up to its first NUL, so the size of the result is the encoded length and
// not the size of the buffer. The coder's own answer goes out through result.
std::string b64(const std::string& bytes, size_t size, int* result) {
  std::string out(size, '\0');
  CBase64 coder;
  *result = coder.EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(), size);
  return out.c_str();
}

TEST(MailCoders, Base64RoomRulesAndRoundTrip) {
  int result = 0;
  EXPECT_EQ(b64("abc", 10, &result), "YWJj");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(b64("a", 10, &result), "YQ==");
  EXPECT_EQ(b64("ab", 10, &result), "YWI=");
  // 372 bytes are 124 groups of three, so 124 * 4 = 496 characters, and with the terminator 497 of
  // the 500 are used. One byte more starts a 125th group: 500 characters and no place left for the
  // terminator.
  EXPECT_EQ(b64(std::string(372, 'x'), 500, &result).size(), 496u);
  EXPECT_EQ(result, 1);
  b64(std::string(373, 'x'), 500, &result);
  EXPECT_EQ(result, 0) << "the last group and the terminator would not fit";

  CBase64 coder;
  unsigned char out[500];
  // The size goes in as the room in out and comes back as the number of bytes decoded, so it has
  // to be set again before each call.
  size_t size = sizeof out;
  EXPECT_EQ(coder.DecodeBase64("YQ==", out, &size), 1);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(out[0], 'a');
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string text = mailBase64(all);
  size = sizeof out;
  ASSERT_EQ(coder.DecodeBase64(text.c_str(), out, &size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), all);
  // The eight characters decode to six bytes, one more than the room given.
  size = 5;
  EXPECT_EQ(coder.DecodeBase64("YWJjYWJj", out, &size), 0) << "no room for the second group";
}

TEST(MailCoders, EncodedWords) {
  CUT_HeaderEncoding coder;
  const std::string text(100, 'a');
  std::string b = coder.EncodeHeaderText(text.c_str(), "windows-1252");
  // Chunks of 37 bytes: 37, 37, 26.
  EXPECT_EQ(b, "=?windows-1252?B?" + mailBase64(std::string(37, 'a')) + "?=\r\n =?windows-1252?B?" +
                   mailBase64(std::string(37, 'a')) + "?=\r\n =?windows-1252?B?" + mailBase64(std::string(26, 'a')) +
                   "?=");

  struct Refused {
    const char* text;
    const char* charset;
    int code;
  };
  // A charset name with '.' or '@' gives 149, a missing or empty text or an empty charset 106, and
  // a name of 41 characters 150.
  const Refused refused[] = {{"x", "iso.8859", 149}, {"x", "a@b", 149}, {"", "utf-8", 106},
                             {nullptr, "utf-8", 106}, {"x", "", 106},
                             {"x", "abcdefghijabcdefghijabcdefghijabcdefghijX", 150}};
  for (const auto& r : refused) {
    EXPECT_EQ(coder.EncodeHeaderText(r.text, r.charset), nullptr) << r.charset;
    EXPECT_EQ(coder.GetLastError(), r.code) << r.charset;
  }

  // The blank becomes =20 rather than the underscore that Q encoding also allows, and '=' has to
  // be escaped because it starts an escape.
  EXPECT_STREQ(coder.EncodeHeaderText("a b=c", "utf-8", true), "=?utf-8?Q?a=20b=3Dc?=");

  // UTF-8 words hold whole characters, and Python reads the words back.
  std::string umlauts;
  // Each character is two bytes, so a word cut at an odd byte would hold half a character and
  // Python's UTF-8 decoding of that word alone would fail.
  for (int i = 0; i < 40; ++i) umlauts += "\xc3\xa4";
  for (bool q : {false, true}) {
    std::string words = coder.EncodeHeaderText(umlauts.c_str(), "utf-8", q);
    size_t start = 0;
    while (start < words.size()) {
      size_t end = words.find("\r\n ", start);
      std::string word = words.substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::string decoded = mail_test::runPython(
          {"-c", "import sys,email.header as h; print(b''.join(p if isinstance(p,bytes) else p.encode() for p,c in "
                 "h.decode_header(sys.argv[1])).decode('utf-8'), end='')",
           word});
      EXPECT_FALSE(decoded.empty()) << word;
      EXPECT_LE(word.size(), 75u);
      // Skips the CR, LF and blank that fold the header between two words.
      start = end == std::string::npos ? words.size() : end + 3;
    }
    // A reader drops the white space between adjacent encoded words, so the folded header must
    // come back as the unbroken text.
    std::string whole = mail_test::runPython(
        {"-c", "import sys,email.header as h; print(str(h.make_header(h.decode_header(sys.argv[1]))), end='')",
         words});
    EXPECT_EQ(whole, umlauts) << (q ? "Q" : "B");
  }
}

TEST(MailCoders, UUEncodedAttachmentsReadBackByPython) {
  testing_support::TempDir dir;
  std::string data;
  // The cast wraps values above 255, so the data holds bytes from both halves of the range; the
  // zeros added next check that trailing NULs survive.
  for (int i = 0; i < 100; ++i) data += static_cast<char>(i * 7);
  data += std::string(3, '\0');
  CUT_UUEncode encoder;
  std::string body = "body text\r\n";
  CUT_BufferDataSource bodySource(body.data(), body.size());
  EXPECT_EQ(encoder.GetEncoderName(), std::string("UUEncode"));
  // A buffer source measures its content as text: binary data comes from a file.
  CUT_MapFileDataSource file(0, 0, "a", dir.file("data.bin").c_str());
  testing_support::writeFile(dir.file("data.bin"), data);
  ASSERT_EQ(encoder.AddAttachment(file, "C:\\folder\\data.bin", nullptr, false), 0);
  // The raw size, 100 + 3 bytes, not that of the longer encoded text.
  EXPECT_EQ(encoder.GetAttachmentSize(-1), 103);
  EXPECT_EQ(encoder.AddHtmlBody("<p/>"), 1);
  EXPECT_EQ(encoder.GetGlobalHeaderCount(), 0);
  CUT_MapFileDataSource out(0, 0, "out", dir.file("out.txt").c_str());
  ASSERT_EQ(encoder.EncodeMessage(bodySource, out, false), 0);
  const std::string written = testing_support::readFile(dir.file("out.txt"));
  // The folder is cut from the attachment's name. The 'M' is the length character of a full
  // uuencoded line: 32 + 45 bytes = 77.
  EXPECT_EQ(written.rfind("body text\r\n\r\n\r\nbegin 660 data.bin\r\nM", 0), 0u) << written;
  EXPECT_NE(written.find("\r\nend\r\n"), std::string::npos);
  // A full line is at most 61 characters: the length character and 60 for 45 bytes. Python prints
  // hex because the data is not valid text.
  std::string decoded = mail_test::runPython(
      {"-c",
       "import sys,binascii\n"
       "lines=open(sys.argv[1],'rb').read().split(b'\\r\\n')\n"
       "i=lines.index(b'begin 660 data.bin')+1\n"
       "out=b''\n"
       "while lines[i]!=b'end':\n"
       "  assert len(lines[i])<=61\n"
       "  out+=binascii.a2b_uu(lines[i]); i+=1\n"
       "print(out.hex(), end='')",
       dir.file("out.txt")});
  EXPECT_EQ(decoded, mail_test::hex(data));
}

}  // namespace
