// Form runtime: the formatting sequences embedded in a box's assembled
// text. Content assembly writes them between the characters of the text
// (where the font changes from one content item to the next, where a
// search hit starts and ends, where a link or HTML treatment of a value
// starts and ends); the contents control and the output writers read them.
// No Qt: the layout is bytes.
//
// Every sequence is 23 bytes:
//
//   offset  length  content
//        0       1  ESC (0x1B), the start mark
//        1       1  the type letter (SEQ_*)
//        2      10  field 1: ten blanks, or a number as ten digits ("%010u")
//       12      10  field 2, the same way
//       22       1  FS (0x1C), the end mark
//
//   type            field 1                         field 2
//   '@' hit start   the item's own font-use index   the highlight font-use index
//   'A' hit end     the same two numbers as its start
//   'B' font change the previous font-use index     the new one
//                   (65535 before a box's first item)
//   'C' treatment   laid out below
//   'D' end of treatment: blanks
//
// A treatment sequence: at 2 the treatment letter (frmWriteTreatment) or a
// blank; at 3 and 6 the first and second numbers (a see-also link's field
// and link) as the first three characters of "%03u"; at 9 "1" to open in a
// new window, else "0"; at 10 and 15 both numbers in full ("%05u"), which
// the reader prefers, so that a field or link above 999 is not taken for
// another; 20 and 21 blanks.
//
// Inside a sequence only digits, upper-case letters, "@" and blanks occur,
// and assembly keeps ESC and FS out of everything else (a value's own are
// shown as U+FFFD), so a reader that meets either is at a sequence's first
// or last byte. Every reader still checks its bounds. Positions in texts
// are bytes, except frmParseSequenceAt's, which counts characters like the
// sequence offsets a loaded box records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kSequenceLength = 23;
constexpr size_t kSequenceField1 = 2;
constexpr size_t kSequenceField2 = 12;
constexpr char kSequenceStart = '\x1B';
constexpr char kSequenceEnd = '\x1C';
// The font-use index a box's first font change comes from.
constexpr uint16_t kFirstFontChange = 65535;

using FRMSEQUENCE = std::array<char, kSequenceLength>;

// Type letters.
enum : char {
  SEQ_HIT_START = '@',
  SEQ_HIT_END = 'A',
  SEQ_FONT_CHANGE = 'B',
  SEQ_TREATMENT = 'C',
  SEQ_END_TREATMENT = 'D',
};

// Treatment bits of a content item (its web flags) that a treatment
// sequence carries.
enum : uint16_t {
  TREAT_RAW_HTML = 0x0001,
  TREAT_HTML_FILE = 0x0002,
  TREAT_ALT_TEXT = 0x0004,     // an alternate text precedes the value
  TREAT_IMAGE = 0x0008,        // an inline image
  TREAT_IMAGE_LINK = 0x0010,
  TREAT_FILE_URL = 0x0020,     // image addresses with "file://"
  TREAT_MAIL = 0x0040,
  TREAT_RECORD_LINK = 0x0080,
  TREAT_SEE_ALSO = 0x0100,     // a search of the linked textbase for the value
  TREAT_URL = 0x0200,
  TREAT_NEW_RECORD = 0x0400,
  TREAT_EDIT_RECORD = 0x0800,
  TREAT_DELETE_RECORD = 0x1000,
  TREAT_NEW_WINDOW = 0x2000,
  // Any of these opens a treatment.
  TREAT_OPENING = 0x1FDB,
};

// --- Writers: each writes a whole sequence and answers its length (23), or
// 0 when it writes nothing. -------------------------------------------------

size_t frmWriteBlankSequence(char type, FRMSEQUENCE& seq);
size_t frmCopySequence(const FRMSEQUENCE& source, FRMSEQUENCE& target);
// The ten digits of a number field at `field` (2 or 12).
void frmWriteSequenceNumber(uint32_t value, FRMSEQUENCE& seq, size_t field);
size_t frmWriteHitStart(uint16_t itemFont, uint16_t highlightFont, FRMSEQUENCE& seq);
size_t frmWriteHitEnd(uint16_t itemFont, uint16_t highlightFont, FRMSEQUENCE& seq);
// Nothing (0) when the two indexes are equal.
size_t frmWriteFontChange(uint16_t previousFont, uint16_t newFont, FRMSEQUENCE& seq);
size_t frmWriteTreatment(FRMSEQUENCE& seq, uint16_t bits, uint16_t first, uint16_t second);
size_t frmWriteEndTreatment(FRMSEQUENCE& seq);
// The sequence as text, to append.
inline std::string_view frmSequenceText(const FRMSEQUENCE& seq, size_t length = kSequenceLength) {
  return {seq.data(), length};
}

// --- Readers -----------------------------------------------------------------

// Where the sequence holding byte `at` starts: `at` itself at a start mark,
// 22 bytes before at an end mark; npos at any other byte, or when the
// sequence would start before the text.
size_t frmSequenceStart(std::string_view text, size_t at);
// The byte after the sequence that starts at `at` (at most the text's end).
size_t frmSkipSequence(std::string_view text, size_t at);
// Copies the sequence whose start or end mark is character `index` of the
// text: 0, or -1 (nothing copied) at any other character or for a
// sequence cut short by either end of the text.
int frmParseSequenceAt(std::string_view text, size_t index, FRMSEQUENCE& target);
// The same at byte `at`.
int frmParseSequenceAtByte(std::string_view text, size_t at, FRMSEQUENCE& target);
// A number field read as a decimal; field 2 is the font-use index a hit
// start or font change switches to, field 1 the one a hit end goes back to.
uint32_t frmGetSequenceNumber(const FRMSEQUENCE& seq, size_t field = kSequenceField2);
// A treatment sequence's bits and numbers: 1, or 0 (nothing set) for any
// other type.
int frmParseStyleSequence(const FRMSEQUENCE& seq, uint16_t& bits, uint16_t& first, uint16_t& second);
// Removes every sequence from the text. A start mark so late that its
// sequence would run past the text's end cuts the text there; the answer
// is then how many bytes it ran over, else 0.
size_t frmStripSequences(std::string& text);
