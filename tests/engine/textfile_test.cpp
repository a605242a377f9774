// Text files: every encoding with and without a byte-order mark, line
// reading across buffer boundaries, and 8-bit text in UTF-8 input.
#include <gtest/gtest.h>

#include "engine/codepages.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/textfile.h"
#include "tests/support/temp_dir.h"

namespace {

using Enc = TextFileEncodingOption;

// Runs the text-file functions against a real file in a temporary folder. Write puts lines out
// through the engine and hands back the raw bytes, and Read takes the same file in again line by
// line, so a test can check both the bytes on disk and the text that returns. Both work on `path`
// and take their default encodings from `ctx.engineOptions`, which a test must set before it calls
// them.
class TextFiles : public ::testing::Test {
 protected:
  std::string Write(int encoding, int bom, const std::vector<std::string>& lines) {
    tagTFILE* f = tFileOpen(ctx, path, TFO_CREATE);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(txtfInitOutput(f, encoding, bom), ST_OK);
    for (const auto& line : lines) EXPECT_EQ(txtfWriteLine(f, line), ST_OK);
    // Closed before the file is read back, so that the bytes returned are the finished file.
    EXPECT_EQ(tclose(f), ST_OK);
    return testing_support::readFile(path);
  }
  // Collects lines until txtfEOF. With `maxChars` 0 a line comes whole, whatever its length. A
  // line the limit cut short (result 1) gets "<cut>" appended, so that expected lists show where
  // the cuts fell.
  std::vector<std::string> Read(size_t maxChars = 0, int option = TXTREAD_KEEP_REST) {
    tagTFILE* f = tFileOpen(ctx, path, TFO_READ);
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(txtfInitInput(f), ST_OK);
    std::vector<std::string> lines;
    std::string line;
    while (!txtfEOF(f)) {
      const int r = txtfReadS(line, maxChars, f, option);
      EXPECT_GE(r, 0);
      lines.push_back(r == 1 ? line + "<cut>" : line);
    }
    // Past the end a further read must report -1, not an empty line.
    EXPECT_EQ(txtfReadS(line, maxChars, f, option), -1);
    tclose(f);
    return lines;
  }

  testing_support::TempDir dir;
  // Uses `dir`, so it has to stay declared after it: members are initialised in the order of
  // declaration.
  std::string path = dir.file("t.txt");
  CTX ctx;
};

TEST_F(TextFiles, RoundTripInEveryEncodingWithAndWithoutMark) {
  // Each of these characters exists in both 8-bit encodings tested. The empty last line checks
  // that a closing line end yields one empty line and not two.
  const std::vector<std::string> latin = {"Caf\xC3\xA9 na\xC3\xAFve \xC2\xBD", "\xC3\x84\xC3\x96\xC3\x9C \xC3\x9F", ""};
  // The clef lies beyond U+FFFF, so UTF-16 needs a surrogate pair for it.
  const std::vector<std::string> any = {"\xF0\x9D\x84\x9E clef", "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x80\xA2 \xC2\xB6", "x"};
  struct Case {
    int encoding;
    int bom;
    std::string head;  // the file's first bytes
    bool unicode;      // can hold any character
  };
  // TXTBOM_UTF16_ONLY marks UTF-16 but leaves UTF-8 bare. Heads with zero bytes need an explicit
  // length, and "\xBF" stands apart from "Caf" because C, a and f would be taken as further hex
  // digits.
  const Case cases[] = {
      {Enc::eUTF8, TXTBOM_NONE, "Caf\xC3\xA9", true},
      {Enc::eUTF8, TXTBOM_UNICODE, "\xEF\xBB\xBF" "Caf", true},
      {Enc::eUTF8, TXTBOM_UTF16_ONLY, "Caf\xC3\xA9", true},
      {Enc::eUTF16, TXTBOM_NONE, std::string("C\0a\0", 4), true},
      {Enc::eUTF16, TXTBOM_UNICODE, "\xFF\xFE" + std::string("C\0", 2), true},
      {Enc::eUTF16, TXTBOM_UTF16_ONLY, "\xFF\xFE" + std::string("C\0", 2), true},
      {Enc::eANSI, TXTBOM_NONE, "Caf\xE9", false},
      {Enc::eANSI, TXTBOM_UNICODE, "Caf\xE9", false},  // no mark exists for 8-bit text
      {Enc::eOEM, TXTBOM_NONE, "Caf\x82", false},
      {Enc::eOEM, TXTBOM_UNICODE, "Caf\x82", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding " << c.encoding << " bom " << c.bom);
    ctx.engineOptions.inputEncoding = static_cast<uint8_t>(c.encoding);  // for files without a mark
    const std::string bytes = Write(c.encoding, c.bom, latin);
    EXPECT_EQ(bytes.substr(0, c.head.size()), c.head);
    EXPECT_EQ(Read(), latin);
    if (c.unicode) {
      Write(c.encoding, c.bom, any);
      EXPECT_EQ(Read(), any);
    }
  }
}

TEST_F(TextFiles, DefaultEncodingFollowsTheEngineOptions) {
  ctx.engineOptions.outputEncoding = Enc::eANSI;
  EXPECT_EQ(Write(Enc::eDefault, TXTBOM_UNICODE, {"\xC3\xA9"}), "\xE9\r\n");
  ctx.engineOptions.outputEncoding = Enc::eUTF16;
  // The line end is widened as well: 2 bytes of mark and 2 each for a, CR and LF make 8.
  EXPECT_EQ(Write(Enc::eDefault, TXTBOM_UNICODE, {"a"}), std::string("\xFF\xFE" "a\0\r\0\n\0", 8));
}

TEST_F(TextFiles, AppendingWritesNoSecondMark) {
  // The first run starts the file and writes the mark; the second finds text there and must add
  // only its line.
  for (int run = 0; run < 2; ++run) {
    tagTFILE* f = tFileOpen(ctx, path, TFO_APPEND);
    ASSERT_EQ(txtfInitOutput(f, Enc::eUTF8, TXTBOM_UNICODE), ST_OK);
    txtfWriteLine(f, "run");
    ASSERT_EQ(tclose(f), ST_OK);
  }
  EXPECT_EQ(testing_support::readFile(path), "\xEF\xBB\xBFrun\r\nrun\r\n");
}

TEST_F(TextFiles, CharactersACodePageLacksBecomeQuestionMarks) {
  // The euro sign is 0x80 in the ANSI page. The other character takes three bytes in UTF-8 but
  // becomes a single question mark.
  EXPECT_EQ(Write(Enc::eANSI, TXTBOM_NONE, {"\xE2\x82\xAC \xE6\x97\xA5"}), "\x80 ?\r\n");
  EXPECT_EQ(Write(Enc::eOEM, TXTBOM_NONE, {"\xE2\x82\xAC \xE2\x94\x80"}), "? \xC4\r\n");
}

TEST_F(TextFiles, AMarkOverridesThePreference) {
  ctx.engineOptions.inputEncoding = Enc::eANSI;
  testing_support::writeFile(path, std::string("\xFE\xFF\0h\0i", 6));  // big-endian UTF-16
  EXPECT_EQ(Read(), std::vector<std::string>{"hi"});
  testing_support::writeFile(path, "\xEF\xBB\xBF\xC3\xA9");
  EXPECT_EQ(Read(), std::vector<std::string>{"\xC3\xA9"});
}

TEST_F(TextFiles, EightBitBytesInUtf8InputReadAsWindows1252) {
  // The fallback works byte by byte, not for the file as a whole: E9 before a space is no UTF-8
  // sequence and reads as é, while the valid pair C3 A9 on the same line stays one é.
  testing_support::writeFile(path, "caf\xE9 \x93quoted\x94 \xC3\xA9");
  EXPECT_EQ(Read(), std::vector<std::string>{"caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xC3\xA9"});
}

TEST_F(TextFiles, LineEndsAndLongLines) {
  // CR LF, LF and a lone CR each end a line, CR LF counts once, and the last line needs no end.
  testing_support::writeFile(path, "one\r\ntwo\nthree\rfour\r\n\r\nlast");
  EXPECT_EQ(Read(), (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));

  // Five characters in ten bytes: a limit of 3 counts characters. KEEP_REST returns the other two
  // at the next read; DISCARD_REST drops them and goes on with "ab".
  testing_support::writeFile(path, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\nab\n");
  EXPECT_EQ(Read(3, TXTREAD_KEEP_REST),
            (std::vector<std::string>{"\xC3\xA9\xC3\xA9\xC3\xA9<cut>", "\xC3\xA9\xC3\xA9", "ab"}));
  EXPECT_EQ(Read(3, TXTREAD_DISCARD_REST), (std::vector<std::string>{"\xC3\xA9\xC3\xA9\xC3\xA9<cut>", "ab"}));
}

// The reader takes the file in pieces: a character or a CR LF cut by a
// piece boundary must come out whole.
TEST_F(TextFiles, SequencesSplitAcrossReadBuffers) {
  // With 65535 letters in front, C3 falls at offset 65535 and A9 at 65536, on either side of a 64
  // KB boundary.
  const std::string a(65535, 'a');
  testing_support::writeFile(path, a + "\xC3\xA9" + "\r\n" + a + "\r\nend");
  EXPECT_EQ(Read(), (std::vector<std::string>{a + "\xC3\xA9", a, "end"}));

  // Now CR and LF are the two bytes parted; taken as two line ends they would give an extra empty
  // line.
  testing_support::writeFile(path, a + "\r\nx");
  EXPECT_EQ(Read(), (std::vector<std::string>{a, "x"}));

  std::string utf16 = "\xFF\xFE";
  for (int i = 0; i < 32767; ++i) utf16 += std::string("a\0", 2);
  utf16 += std::string("\x34\xD8\x1E\xDD", 4);  // U+1D11E as a surrogate pair across the boundary
  testing_support::writeFile(path, utf16);
  tagTFILE* f = tFileOpen(ctx, path, TFO_READ);
  std::string whole;
  // Called without txtfInitInput, yet the mark must not show up in the text, and D834 DD1E must
  // come out as one four-byte UTF-8 character.
  EXPECT_EQ(txtfReadWholeFile(f, whole), ST_OK);
  tclose(f);
  EXPECT_EQ(whole, std::string(32767, 'a') + "\xF0\x9D\x84\x9E");
}

TEST_F(TextFiles, WriteLineLengthCountsCharacters) {
  tagTFILE* f = tFileOpen(ctx, path, TFO_CREATE);
  // Three characters are five bytes here. The line end still follows the shortened text, whereas
  // txtfPutS adds none.
  txtfWriteLine(f, "\xC3\xA9t\xC3\xA9 long", 3);
  txtfPutS("no end", f);
  tclose(f);
  EXPECT_EQ(testing_support::readFile(path), "\xC3\xA9t\xC3\xA9\r\nno end");
  EXPECT_STREQ(txtfGetTextEncodingOptionName(Enc::eOEM), "OEM");
}

}  // namespace

// Every code page a rich-text value may name: a byte's character and back.
TEST(CodePages, EveryPageDecodesAndEncodesItsBytes) {
  struct Case {
    int number;
    uint8_t byte;
    char32_t character;
  };
  const Case cases[] = {
      {1252, 0x80, U'\u20AC'}, {1252, 0xE9, U'\u00E9'}, {1250, 0x8A, U'\u0160'}, {1250, 0xE8, U'\u010D'},
      {1251, 0xC0, U'\u0410'}, {1251, 0xFF, U'\u044F'}, {1253, 0xC1, U'\u0391'}, {1254, 0xF0, U'\u011F'},
      {1255, 0xE0, U'\u05D0'}, {1256, 0xC7, U'\u0627'}, {1257, 0xE0, U'\u0105'}, {1258, 0xD2, U'\u0309'},
      {437, 0x82, U'\u00E9'},  {437, 0xB3, U'\u2502'},  {850, 0x82, U'\u00E9'},  {850, 0xD5, U'\u0131'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const auto page = engine::codePageByNumber(c.number);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(engine::codePageDecode(*page, c.byte), c.character);
    EXPECT_EQ(engine::codePageEncode(*page, c.character), c.byte);
  }
  for (int number : {437, 850, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    SCOPED_TRACE(number);
    const engine::CodePage page = *engine::codePageByNumber(number);
    // Holds only if a page decodes its 256 bytes to 256 different characters, including bytes to
    // which it assigns no character: two that shared one could not both encode back to themselves.
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(engine::codePageEncode(page, engine::codePageDecode(page, static_cast<uint8_t>(b))), b);
  }
  // 932 is a double-byte page, which a table of single bytes cannot hold.
  EXPECT_FALSE(engine::codePageByNumber(932).has_value());
  EXPECT_EQ(engine::codePageEncode(engine::CodePage::Windows1251, U'\u00E9'), '?');
}
