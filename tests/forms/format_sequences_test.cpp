// The embedded formatting sequences: the bytes each writer lays out, the
// treatment letters and their bits both ways, full numbers above 999, and
// readers that stay inside their text.
#include <gtest/gtest.h>

#include "forms/format_sequences.h"

namespace {

std::string Text(const FRMSEQUENCE& seq) { return std::string(seq.begin(), seq.end()); }

TEST(FormattingSequences, WritersLayOutTheirBytes) {
  FRMSEQUENCE seq;
  EXPECT_EQ(frmWriteHitStart(3, 7, seq), 23u);
  EXPECT_EQ(Text(seq), "\x1B@00000000030000000007\x1C");
  EXPECT_EQ(frmGetSequenceNumber(seq), 7u);
  EXPECT_EQ(frmWriteHitEnd(3, 7, seq), 23u);
  EXPECT_EQ(Text(seq), "\x1B" "A00000000030000000007\x1C");
  EXPECT_EQ(frmWriteFontChange(kFirstFontChange, 2, seq), 23u);
  EXPECT_EQ(Text(seq), "\x1B" "B00000655350000000002\x1C");
  EXPECT_EQ(frmGetSequenceNumber(seq), 2u);
  EXPECT_EQ(frmWriteEndTreatment(seq), 23u);
  EXPECT_EQ(Text(seq), "\x1B" "D" + std::string(20, ' ') + "\x1C");

  // Between two items of one font nothing is written.
  seq.fill('x');
  EXPECT_EQ(frmWriteFontChange(4, 4, seq), 0u);
  EXPECT_EQ(Text(seq), std::string(23, 'x'));
}

TEST(FormattingSequences, TreatmentsPickTheirLetterInOrder) {
  struct Case {
    uint16_t bits;
    char letter;
    uint16_t readBack;  // the bits the letter stands for
  };
  const Case cases[] = {
      {TREAT_RECORD_LINK, '@', TREAT_RECORD_LINK},
      {TREAT_SEE_ALSO, 'A', TREAT_SEE_ALSO},
      {TREAT_MAIL, 'B', TREAT_MAIL},
      {TREAT_MAIL | TREAT_ALT_TEXT, 'C', 0x44},
      {TREAT_MAIL | TREAT_URL, 'B', TREAT_MAIL},  // the earlier rule wins
      {TREAT_URL, 'D', TREAT_URL},
      {TREAT_URL | TREAT_ALT_TEXT, 'E', 0x204},
      {TREAT_RAW_HTML, 'F', TREAT_RAW_HTML},
      {TREAT_HTML_FILE, 'G', TREAT_HTML_FILE},
      {TREAT_HTML_FILE | TREAT_ALT_TEXT, 'H', 0x6},
      {TREAT_IMAGE, 'I', TREAT_IMAGE},
      {TREAT_IMAGE | TREAT_FILE_URL, 'J', 0x28},
      {TREAT_IMAGE_LINK, 'K', TREAT_IMAGE_LINK},
      {TREAT_IMAGE_LINK | TREAT_ALT_TEXT, 'L', 0x14},
      {TREAT_IMAGE_LINK | TREAT_FILE_URL, 'M', 0x30},
      {TREAT_IMAGE_LINK | TREAT_ALT_TEXT | TREAT_FILE_URL, 'N', 0x34},
      {TREAT_NEW_RECORD, 'O', TREAT_NEW_RECORD},
      {TREAT_EDIT_RECORD, 'P', TREAT_EDIT_RECORD},
      {TREAT_DELETE_RECORD, 'Q', TREAT_DELETE_RECORD},
      {TREAT_NEW_WINDOW, ' ', 0},
  };
  for (const Case& c : cases) {
    FRMSEQUENCE seq;
    ASSERT_EQ(frmWriteTreatment(seq, c.bits, 0, 0), 23u);
    EXPECT_EQ(seq[2], c.letter) << std::hex << c.bits;
    uint16_t bits = 0xFFFF, first = 1, second = 1;
    EXPECT_EQ(frmParseStyleSequence(seq, bits, first, second), 1);
    EXPECT_EQ(bits, c.readBack) << c.letter;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
  }
}

TEST(FormattingSequences, SeeAlsoCarriesFieldAndLinkInFull) {
  FRMSEQUENCE seq;
  frmWriteTreatment(seq, TREAT_SEE_ALSO, 12, 3);
  EXPECT_EQ(Text(seq).substr(2, 8), "A0120030");
  EXPECT_EQ(Text(seq).substr(10, 12), "0001200003  ");
  frmWriteTreatment(seq, TREAT_SEE_ALSO | TREAT_NEW_WINDOW, 12, 3);
  EXPECT_EQ(seq[9], '1');

  // Numbers above 999 keep three digits in the old places (what older
  // readers see) and come back whole from the full ones.
  frmWriteTreatment(seq, TREAT_SEE_ALSO, 1234, 1000);
  EXPECT_EQ(Text(seq).substr(3, 6), "123100");
  uint16_t bits = 0, field = 0, link = 0;
  ASSERT_EQ(frmParseStyleSequence(seq, bits, field, link), 1);
  EXPECT_EQ(field, 1234);
  EXPECT_EQ(link, 1000);

  // Without the full numbers the three-digit ones are read.
  std::fill(seq.begin() + 10, seq.begin() + 22, ' ');
  ASSERT_EQ(frmParseStyleSequence(seq, bits, field, link), 1);
  EXPECT_EQ(field, 123);

  FRMSEQUENCE hit;
  frmWriteHitStart(1, 2, hit);
  EXPECT_EQ(frmParseStyleSequence(hit, bits, field, link), 0);
}

TEST(FormattingSequences, ReadersFindSequencesByEitherMarkWithinTheText) {
  FRMSEQUENCE hit;
  frmWriteHitStart(1, 2, hit);
  // "é" is two bytes and one character.
  const std::string text = "\xC3\xA9x" + Text(hit) + "y";
  FRMSEQUENCE got;
  EXPECT_EQ(frmParseSequenceAt(text, 2, got), 0);
  EXPECT_EQ(got, hit);
  got.fill(0);
  EXPECT_EQ(frmParseSequenceAt(text, 24, got), 0) << "at the end mark";
  EXPECT_EQ(got, hit);
  EXPECT_EQ(frmParseSequenceAt(text, 1, got), -1);
  EXPECT_EQ(frmParseSequenceAt(text, 25, got), -1);
  EXPECT_EQ(frmParseSequenceAt(text, 99, got), -1);

  EXPECT_EQ(frmSequenceStart(text, 3), 3u);
  EXPECT_EQ(frmSequenceStart(text, 25), 3u);
  EXPECT_EQ(frmSequenceStart(text, 4), std::string_view::npos);
  EXPECT_EQ(frmSkipSequence(text, 3), 26u);

  // Marks without their sequence: an end mark near the start, a start mark
  // near the end, an end mark 22 bytes after something else.
  EXPECT_EQ(frmSequenceStart("ab\x1C", 2), std::string_view::npos);
  EXPECT_EQ(frmParseSequenceAtByte("ab\x1C", 2, got), -1);
  EXPECT_EQ(frmParseSequenceAtByte("ab\x1B" "cd", 2, got), -1);
  EXPECT_EQ(frmParseSequenceAtByte(std::string(22, 'a') + "\x1C", 22, got), -1);
  EXPECT_EQ(frmSkipSequence("ab\x1B", 2), 3u);
}

TEST(FormattingSequences, StrippingRemovesSequencesAndCutsOneRunningOver) {
  FRMSEQUENCE font;
  frmWriteFontChange(kFirstFontChange, 1, font);
  std::string text = "x" + Text(font) + "y" + Text(font);
  EXPECT_EQ(frmStripSequences(text), 0u);
  EXPECT_EQ(text, "xy");

  text = "ab" + Text(font).substr(0, 5);
  EXPECT_EQ(frmStripSequences(text), 18u);
  EXPECT_EQ(text, "ab");
}

}  // namespace
