// Engine display: CDispDCtx, the display context through which the program
// builds the text a form box shows from a record. There is one per open
// textbase (CDBCtx::DisplayContext); the program prepares it for each box
// and then reads and writes its members directly while it appends the
// box's items: where the entries loop stands in a field's value, the text
// collected for the item, one entry's text in which search hits are found,
// and the state of the text appended so far.
//
// The engine's part is binding the field whose terms are highlighted and
// finding the search values in one entry (doFindHilites) by the rules the
// word and term indexes file the field with: words cut and folded as the
// word index does (stop words left out, accents ignored unless the engine
// option says they count), truncated terms matching what starts with
// them, phrases as words side by side, and exact terms as whole entries.
//
// Texts are UTF-8; hit offsets and lengths count characters.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "engine/query_eval.h"
#include "engine/values.h"

class CDBCtx;
class CDBHeader;
struct FLDDEF;

// One search hit in the highlight buffer.
struct DISPHIT {
  uint32_t offset = 0;  // characters from the start of the buffer
  uint16_t length = 0;  // characters; kWholeEntryHit: the whole entry is the hit
  bool operator==(const DISPHIT&) const = default;
};
constexpr uint16_t kWholeEntryHit = 0xFFFF;

// Entry flags of the display context.
enum : uint8_t {
  DISPE_ENTRY_START = 0x2,  // the next append starts an entry
};

class CDispDCtx {
 public:
  explicit CDispDCtx(CDBCtx& dbctx);
  ~CDispDCtx();
  CDispDCtx(const CDispDCtx&) = delete;
  CDispDCtx& operator=(const CDispDCtx&) = delete;

  CDBCtx& DbCtx() const { return dbctx_; }

  // --- What the program reads and writes ----------------------------------

  uint8_t blankMode = 0;          // 1 while a placeholder text is assembled
  uint16_t hitFont = 0;           // font-use index written into hit sequences: the item's own
  uint16_t highlightFont = 0;     // and the highlighting one
  uint8_t entryFlags = 0;         // DISPE_*; 0 after the last entry of a value

  // The field bound by BindField, and the reader its values are read with.
  uint16_t fno = 0;
  uint16_t linkFno = 0;           // 0: a field of this textbase
  const FLDDEF* field = nullptr;  // null when the field is not known
  CFldVal fieldValue;

  // Where the entries loop stands in the value read so far (characters).
  size_t valueOffset = 0;
  bool valueContinues = false;    // the value was read in pieces and more remains
  size_t nextReadPosition = 0;    // where the next piece starts

  std::string itemBuffer;         // appended text, until it is flushed into the box's value
  std::string hlBuffer;           // one entry's text while its hits are found and marked

  std::vector<FLDSRCHVAL> hitValues;  // the search's values in the bound field
  std::vector<DISPHIT> hits;          // what doFindHilites found, by offset

  uint32_t itemCounter = 1;       // the number the next numbered entry gets
  uint16_t lineBreakFlags = 0;    // the box's line-break flags 0x8 and 0x10
  char32_t lastChar = 0;          // the last character appended; 0 before any
  bool valueStart = false;        // the next append is the first text of a value or entry
  bool atLineStart = true;        // the text so far ends in a blank, or is empty
  bool afterPunctuation = false;  // the text so far ends in punctuation
  bool treatmentOpen = false;     // a treatment sequence waits for its end

  // --- Calls ---------------------------------------------------------------

  void ResetItemBuffer() { itemBuffer.clear(); }
  // Room for `n` more bytes in the item buffer, or for `n` bytes in the
  // highlight buffer (a hint: the buffers grow as needed anyway).
  void GuaranteeItmBuffSize(size_t n) { itemBuffer.reserve(itemBuffer.size() + n); }
  void GuaranteeHLBuffSize(size_t n) { hlBuffer.reserve(n); }

  // Binds the field whose values are read and whose terms are highlighted:
  // a field of this textbase (`link` 0) or of the textbase link field
  // `link` reaches, found by that textbase's indexes. ST_FAIL, nothing
  // pending, when the field is not known or its textbase cannot be
  // reached; hits are then never found.
  STATUS BindField(uint16_t field, uint16_t link);

  // Finds the hit values in the highlight buffer: the hit list by offset,
  // overlapping hits joined; one hit of kWholeEntryHit when an exact value
  // matches the whole entry. Answers the number of hits.
  size_t doFindHilites();
  // What a caller of FindHilitesAt already knows of the entry (bits of
  // `known`): it is plain ASCII; it holds no ESC, so no sequence. What is
  // not known is looked at.
  enum : unsigned { kEntryAscii = 1, kEntryWithoutEsc = 2 };
  // The same for `entry` instead of the highlight buffer, given the places
  // FindHitCandidates found in it (byte offsets in the entry, ascending;
  // none outside it), with the values FindHitCandidates made ready (the
  // places were found with them). Where the entry is plain ASCII and every
  // value one word, only the words holding a place are looked at, and the
  // text is cut into words only as far as the last place.
  size_t FindHilitesAt(std::string_view entry, std::span<const size_t> places, unsigned known = 0);

  // The places in `text` (entries of the bound field, one after the other)
  // where a hit may stand, ascending: each place a value's first word
  // stands, case aside, and the start of each run of characters beyond
  // ASCII. An entry holding none of them has no hits, so doFindHilites
  // need not look at it. False when any entry may have one (an exact term
  // may be a whole entry); true without places when nothing can be found.
  // `ascii`: the caller knows the text is plain ASCII (no run beyond it
  // to look for).
  bool FindHitCandidates(std::string_view text, std::vector<size_t>& places, bool ascii = false);
  // The same, and in the same pass over the text what uFindBytesBelow
  // (engine/util.h) finds below 0x20 (added to `controls`) and answers
  // (`ascii`): a long value's pieces are looked at once for both.
  bool FindHitCandidates(std::string_view text, std::vector<size_t>& places, std::vector<size_t>& controls,
                         bool& ascii);

 private:
  struct Prepared;
  // The values made ready for the bound field; null when nothing can be
  // found.
  Prepared* Prepare();
  // doFindHilites of an entry with the values `ready` (null: nothing can
  // be found), looking only at the words that hold `places` when they are
  // given; `known` as for FindHilitesAt.
  size_t FindHilites(std::string_view entry, const std::span<const size_t>* places, Prepared* ready, unsigned known);
  // The byte ranges of the words and phrases searched for in an entry: of
  // any text; (quicker) of plain ASCII, with p.lower the entry in lower
  // case; of plain ASCII where every value is one word, from the words
  // holding `places`.
  void WordHits(Prepared& p, std::string_view text, std::vector<std::pair<size_t, size_t>>& ranges);
  void AsciiWordHits(Prepared& p, std::string_view text, std::vector<std::pair<size_t, size_t>>& ranges);
  void AsciiWordHitsAt(Prepared& p, std::string_view text, std::span<const size_t> places,
                       std::vector<std::pair<size_t, size_t>>& ranges);
  // Whether a word of plain ASCII in lower case matches a word searched
  // for, itself or by one of its parts, as the word index files it.
  bool AsciiWordMatches(const Prepared& p, std::string_view word, const std::string& wanted, bool stem,
                        bool phrases) const;

  CDBCtx& dbctx_;
  CDBHeader* fieldHeader_ = nullptr;  // the textbase of the bound field
  std::unique_ptr<Prepared> prepared_;
  // The last FindHitCandidates found values to look for: FindHilitesAt
  // takes them as they were made ready, once for a whole piece.
  bool candidatesReady_ = false;
};
