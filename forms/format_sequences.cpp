// Form runtime: writing and reading the embedded formatting sequences.
#include "forms/format_sequences.h"

#include <algorithm>
#include <cstdio>

#include "engine/util.h"

namespace {

// Writer and reader share these offsets, so moving one changes the format for both. In a treatment
// the fields follow without gaps: letter at 2, short numbers at 3 to 5 and 6 to 8, window flag at
// 9, full numbers at 10 to 14 and 15 to 19.
constexpr size_t kField1 = kSequenceField1;
constexpr size_t kField2 = kSequenceField2;
constexpr size_t kLetter = 2;      // treatment sequences
constexpr size_t kFirst = 3;
constexpr size_t kSecond = 6;
constexpr size_t kNewWindow = 9;
constexpr size_t kFirstFull = 10;
constexpr size_t kSecondFull = 15;

// The letters of treatment sequences and their bits, in the order the
// writer tests them; for one treatment the later rows add an alternate
// text or "file://" addresses.
struct TreatmentLetter {
  uint16_t bit;    // the treatment that picks the row
  uint16_t extra;  // further bits the row needs
  char letter;
};
// Row order matters: for one treatment the row that needs more extra bits comes first, and a row
// with no extra bits closes the group so that a letter is found for it.
constexpr TreatmentLetter kLetters[] = {
    {TREAT_RECORD_LINK, 0, '@'},
    {TREAT_SEE_ALSO, 0, 'A'},
    {TREAT_MAIL, TREAT_ALT_TEXT, 'C'},
    {TREAT_MAIL, 0, 'B'},
    {TREAT_URL, TREAT_ALT_TEXT, 'E'},
    {TREAT_URL, 0, 'D'},
    {TREAT_RAW_HTML, 0, 'F'},
    {TREAT_HTML_FILE, TREAT_ALT_TEXT, 'H'},
    {TREAT_HTML_FILE, 0, 'G'},
    {TREAT_IMAGE, TREAT_FILE_URL, 'J'},
    {TREAT_IMAGE, 0, 'I'},
    {TREAT_IMAGE_LINK, TREAT_ALT_TEXT | TREAT_FILE_URL, 'N'},
    {TREAT_IMAGE_LINK, TREAT_FILE_URL, 'M'},
    {TREAT_IMAGE_LINK, TREAT_ALT_TEXT, 'L'},
    {TREAT_IMAGE_LINK, 0, 'K'},
    {TREAT_NEW_RECORD, 0, 'O'},
    {TREAT_EDIT_RECORD, 0, 'P'},
    {TREAT_DELETE_RECORD, 0, 'Q'},
};

// Picks the letter for a set of treatment bits. TREAT_IMAGE_LINK with TREAT_FILE_URL fails row
// 'N', which also needs the alternate text, and gets 'M'. With both TREAT_MAIL and TREAT_URL set,
// mail wins because its rows stand earlier.
char LetterOf(uint16_t bits) {
  // The first treatment present decides; within it the most specific row.
  for (const TreatmentLetter& row : kLetters) {
    if (!(bits & row.bit)) continue;
    for (const TreatmentLetter& alt : kLetters)
      if (alt.bit == row.bit && (bits & alt.extra) == alt.extra) return alt.letter;
  }
  return ' ';
}

// Reverses LetterOf by returning the row's treatment with its extra bits: 'L' gives
// TREAT_IMAGE_LINK and TREAT_ALT_TEXT. A letter not in the table gives 0, like a blank.
uint16_t BitsOf(char letter) {
  if (letter == ' ') return 0;
  for (const TreatmentLetter& row : kLetters)
    if (row.letter == letter) return row.bit | row.extra;
  return 0;
}

// Digits at [from, from + n) read as a decimal; false when one is not a digit.
bool ReadDigits(const FRMSEQUENCE& seq, size_t from, size_t n, uint32_t& value) {
  value = 0;
  for (size_t i = from; i < from + n; ++i) {
    // On failure value keeps the digits read so far, so callers must test the result before using
    // it.
    if (seq[i] < '0' || seq[i] > '9') return false;
    value = value * 10 + static_cast<uint32_t>(seq[i] - '0');
  }
  return true;
}

// Leading digits of a field read as a decimal (blanks and the rest ignored).
uint32_t ReadNumber(const FRMSEQUENCE& seq, size_t from, size_t n) {
  uint32_t value = 0;
  for (size_t i = from; i < from + n && seq[i] >= '0' && seq[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint32_t>(seq[i] - '0');
  return value;
}

// Copies exactly n characters and no terminator; text must hold at least n.
void WriteDigits(FRMSEQUENCE& seq, size_t at, const char* text, size_t n) {
  std::copy(text, text + n, seq.begin() + static_cast<std::ptrdiff_t>(at));
}

size_t WriteTwoNumbers(char type, uint32_t one, uint32_t two, FRMSEQUENCE& seq) {
  frmWriteBlankSequence(type, seq);
  frmWriteSequenceNumber(one, seq, kField1);
  frmWriteSequenceNumber(two, seq, kField2);
  return kSequenceLength;
}

}  // namespace

size_t frmWriteBlankSequence(char type, FRMSEQUENCE& seq) {
  // Blanks go in first, so a field that is never written holds no digits: ReadNumber gives 0 for
  // it and ReadDigits refuses it.
  seq.fill(' ');
  seq[0] = kSequenceStart;
  seq[1] = type;
  seq[kSequenceLength - 1] = kSequenceEnd;
  return kSequenceLength;
}

size_t frmCopySequence(const FRMSEQUENCE& source, FRMSEQUENCE& target) {
  target = source;
  return kSequenceLength;
}

void frmWriteSequenceNumber(uint32_t value, FRMSEQUENCE& seq, size_t field) {
  // Ten digits have to end before the closing mark; a field too far along leaves the sequence
  // unchanged.
  if (field + 10 > kSequenceLength - 1) return;
  // "%010u": ten digits, zeros in front (written around every hit, so by
  // hand rather than through printf).
  for (size_t i = 10; i-- > 0; value /= 10) seq[field + i] = static_cast<char>('0' + value % 10);
}

size_t frmWriteHitStart(uint16_t itemFont, uint16_t highlightFont, FRMSEQUENCE& seq) {
  return WriteTwoNumbers(SEQ_HIT_START, itemFont, highlightFont, seq);
}

size_t frmWriteHitEnd(uint16_t itemFont, uint16_t highlightFont, FRMSEQUENCE& seq) {
  return WriteTwoNumbers(SEQ_HIT_END, itemFont, highlightFont, seq);
}

size_t frmWriteFontChange(uint16_t previousFont, uint16_t newFont, FRMSEQUENCE& seq) {
  // No change of font writes nothing: the length is 0 and seq keeps its old content.
  if (previousFont == newFont) return 0;
  return WriteTwoNumbers(SEQ_FONT_CHANGE, previousFont, newFont, seq);
}

size_t frmWriteTreatment(FRMSEQUENCE& seq, uint16_t bits, uint16_t first, uint16_t second) {
  frmWriteBlankSequence(SEQ_TREATMENT, seq);
  seq[kLetter] = LetterOf(bits);
  char digits[16];
  // The width is a minimum, and only three characters are copied: 1234 leaves "123" here, while
  // the five-digit field below holds "01234", enough for any 16-bit value.
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(first));
  WriteDigits(seq, kFirst, digits, 3);
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(second));
  WriteDigits(seq, kSecond, digits, 3);
  seq[kNewWindow] = (bits & TREAT_NEW_WINDOW) ? '1' : '0';
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(first));
  WriteDigits(seq, kFirstFull, digits, 5);
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(second));
  WriteDigits(seq, kSecondFull, digits, 5);
  return kSequenceLength;
}

size_t frmWriteEndTreatment(FRMSEQUENCE& seq) { return frmWriteBlankSequence(SEQ_END_TREATMENT, seq); }

// Accepts a position on either mark and answers where the sequence starts. A position between the
// marks gives npos. The closing mark counts only if a start mark stands exactly one sequence
// length before it.
size_t frmSequenceStart(std::string_view text, size_t at) {
  if (at >= text.size()) return std::string_view::npos;
  if (text[at] == kSequenceStart) return at;
  if (text[at] == kSequenceEnd && at >= kSequenceLength - 1 && text[at - (kSequenceLength - 1)] == kSequenceStart)
    return at - (kSequenceLength - 1);
  return std::string_view::npos;
}

size_t frmSkipSequence(std::string_view text, size_t at) { return std::min(text.size(), at + kSequenceLength); }

// Copies a sequence only when it lies wholly inside the text and has its closing mark; otherwise
// answers -1 and leaves target untouched.
int frmParseSequenceAtByte(std::string_view text, size_t at, FRMSEQUENCE& target) {
  const size_t start = frmSequenceStart(text, at);
  if (start == std::string_view::npos || start + kSequenceLength > text.size()) return -1;
  if (text[start + kSequenceLength - 1] != kSequenceEnd) return -1;
  std::copy_n(text.data() + start, kSequenceLength, target.begin());
  return 0;
}

int frmParseSequenceAt(std::string_view text, size_t index, FRMSEQUENCE& target) {
  return frmParseSequenceAtByte(text, uCharOffset(text, index), target);
}

uint32_t frmGetSequenceNumber(const FRMSEQUENCE& seq, size_t field) {
  // Same bound as in frmWriteSequenceNumber, so a field that could not be written reads as 0.
  return field + 10 < kSequenceLength ? ReadNumber(seq, field, 10) : 0;
}

// Answers 0 and leaves the outputs alone for other sequence types.
int frmParseStyleSequence(const FRMSEQUENCE& seq, uint16_t& bits, uint16_t& first, uint16_t& second) {
  if (seq[1] != SEQ_TREATMENT) return 0;
  bits = BitsOf(seq[kLetter]);
  uint32_t one = 0, two = 0;
  // The full numbers when written, else the three-digit ones.
  if (!ReadDigits(seq, kFirstFull, 5, one) || !ReadDigits(seq, kSecondFull, 5, two)) {
    one = ReadNumber(seq, kFirst, 3);
    two = ReadNumber(seq, kSecond, 3);
  }
  // Five digits can exceed 16 bits: 99999 becomes 65535 instead of wrapping.
  first = static_cast<uint16_t>(std::min<uint32_t>(one, 0xFFFF));
  second = static_cast<uint16_t>(std::min<uint32_t>(two, 0xFFFF));
  return 1;
}

// Compacts the text in place; out never passes in, so no unread byte is overwritten. Sequences are
// skipped by length alone, without looking at the closing mark.
size_t frmStripSequences(std::string& text) {
  size_t out = 0;
  for (size_t in = 0; in < text.size();) {
    if (text[in] != kSequenceStart) {
      text[out++] = text[in++];
      continue;
    }
    if (in + kSequenceLength > text.size()) {
      // A sequence cut off by the end of the text is dropped, and the answer is how many of its
      // bytes are missing: with 5 bytes present, kSequenceLength - 5. One that ends exactly at the
      // end is complete and gives 0.
      const size_t over = in + kSequenceLength - text.size();
      text.resize(out);
      return over;
    }
    in += kSequenceLength;
  }
  text.resize(out);
  return 0;
}
