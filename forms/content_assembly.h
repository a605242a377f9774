// Form runtime: content assembly, the text a box shows for a record. A box
// appends its content items one after another through the textbase's
// display context (engine/display.h): fields entry by entry with their
// separators, numbering, reformatted dates and numbers and marked search
// hits; variables, texts, calculations and prompted answers; the begin,
// punctuate and end texts around them; and the formatting sequences
// (format_sequences.h) for font changes, hits and treatments. Without a
// record (a blank form) it appends a placeholder that names each item.
//
// The box operations (LoadContent, AssembleBoxContent, LoadBlankContent,
// the entries loop, treatments) are CBox's (box_assembly.cpp); the free
// functions below are the steps they share.
//
// A value's own ESC and FS characters are shown as U+FFFD, so that no
// reader ever takes them for a sequence; the stored value is untouched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CBox;
class CDBCtx;
class CDispDCtx;
struct DISPHIT;
class CFormWindowViewHelper;
struct FBOXITEM;

// The display context as a box assembles its text: the textbase's context
// and the program's side of it (the engine's display context names no
// program classes).
struct FRMDISPCTX {
  CDispDCtx& d;
  CFormWindowViewHelper* helper = nullptr;
  CBox* box = nullptr;
  const FBOXITEM* item = nullptr;  // the item being appended
};

// Flags of frmAppendDisplayText.
enum : int {
  APPEND_VALUE = 0x1,        // the text is (part of) a value: formats and numbering apply
  APPEND_ENTRY_START = 0x2,  // it starts an entry (the display context's DISPE_ENTRY_START)
  APPEND_FORMATTED = 0x4,    // already formatted: no date or number reformatting
  APPEND_STORED = 0x8,       // a stored value: dates and numbers read by the textbase's rules
};

// Prepares the box's textbase's display context (a context of its own for a
// box without a textbase): helper and box, blank mode, no current item, the
// box's line-break flags, last character 0, item counter 1, the item buffer
// empty, at line start, no punctuation, no treatment open.
FRMDISPCTX frmPrepareDisplayContext(CFormWindowViewHelper* helper, CBox* box, bool blank);

// Whether value text of the current item goes in as it stands: no date or
// number format, upper case, numbering, line per word or underscores as
// spaces to apply (CR before LF is still dropped).
bool frmIsPlainValue(const FRMDISPCTX& c);
// Adds text to the item buffer by the rules of the current item and box:
// CR before LF removed; for value text dates and numbers reformatted (with
// omit text), upper case, a line per word, "_" as U+00A0, and the entry's
// number in front; the last character noted.
void frmAppendDisplayText(FRMDISPCTX& c, std::string_view text, int flags);
// The item buffer into the box's value; 0, or -1 when the box has no value
// or the value refuses the text.
int frmFlushItemBuffer(FRMDISPCTX& c);
// Marks the hits of the highlight buffer (doFindHilites) with hit-start and
// hit-end sequences.
void frmMarkSearchHits(FRMDISPCTX& c);
// Appends `text` to `out` with each of its hits (characters; a whole-entry
// hit ends the list) between the sequences `start` and `end`; an
// overlapping hit is marked once. `ascii`: the text is plain ASCII, its
// characters its bytes.
void frmAppendMarkedHits(std::string& out, std::string_view text, const std::vector<DISPHIT>& hits,
                         std::string_view start, std::string_view end, bool ascii);
// The current item's value: a field's default or automatic value, a
// variable, a text, a calculation, a prompted answer.
void frmAppendItemValue(CDBCtx* dbctx, FRMDISPCTX& c, bool empty, bool automatic);
// A placeholder naming an item that is not a field (blank forms).
void frmAppendItemPlaceholder(const FBOXITEM& item, FRMDISPCTX& c, CDBCtx* dbctx);
// The sort key of a sort level for the record shown in a sorted report;
// none without the helper's sort-break strings.
std::optional<std::string> frmSortKeyText(const CFormWindowViewHelper& helper, CDBCtx* dbctx, int level);
int frmSortLevelHasKey(int level, const CFormWindowViewHelper& helper);
// Upper-case roman numerals followed by "." and U+00A0 (0 gives "." and
// U+00A0 alone).
std::string frmFormatRoman(uint32_t number);
// The entry number as letters: 1 "A", 26 "Z", 27 "AA", then "." and U+00A0.
std::string frmFormatLetters(uint32_t number);
// A value's text as it may be shown: ESC and FS become U+FFFD.
void frmSanitizeValue(std::string& text);
