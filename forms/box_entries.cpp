// Form boxes: content assembly, the entries loop: a field value's entries
// one after another, each with its search hits, the separators between
// them and the treatment around each.
//
// A value is read in pieces of 32 KB, and a long one is mostly entries of
// plain text without hits. So a piece is walked in bulk where nothing
// changes its entries: its UTF-8 is checked once, as it comes in (the
// textbase does not check what is written to it, so a value may hold
// bytes that are not UTF-8), and its entries and separators then go
// straight into the box's value, each byte copied once, without being
// checked again. An entry goes in as it stands unless it holds ESC, FS or
// CR (runs of such entries in a loop of their own); one holding a place
// where a hit may stand (the display context finds those for the whole
// piece at once) is looked at only there, and its hits are marked as it
// goes in. The value's last entry stays in the item
// buffer, as it does when the entries are flushed one by one, and so does
// an entry the piece ends inside. A piece that is not UTF-8, or an item
// whose text is reshaped, is walked entry by entry, flushing after each,
// so that the value refuses the entry that is not UTF-8 and keeps what
// came before.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_kind_ids.h"
#include "engine/display.h"
#include "engine/util.h"
#include "engine/values.h"
#include "forms/box.h"
#include "forms/content_assembly.h"
#include "forms/format_sequences.h"
#include "forms/form_view_helper.h"
#include "forms/marked_hits.h"

namespace {

constexpr int kReadOn = 1;  // the piece ended inside an entry: the next piece goes on

bool IsRawHtml(const FBOXITEM& item) { return (item.webFlags & TREAT_RAW_HTML) != 0; }

// What frmIsEntrySpace and frmIsEntryPunct answer for ASCII, looked up
// after every entry.
struct AsciiKinds {
  std::array<bool, 128> space{}, punct{};
  AsciiKinds() {
    for (char32_t c = 0; c < 128; ++c) {
      space[c] = frmIsEntrySpace(c);
      punct[c] = frmIsEntryPunct(c);
    }
  }
};

const AsciiKinds& Kinds() {
  static const AsciiKinds kinds;
  return kinds;
}

void NoteLineStart(CDispDCtx& d, const AsciiKinds& kinds) {
  const char32_t c = d.lastChar;
  if (c < 128) {
    d.atLineStart = c == 0 || kinds.space[c];
    d.afterPunctuation = kinds.punct[c];
    return;
  }
  d.atLineStart = frmIsEntrySpace(c);
  d.afterPunctuation = frmIsEntryPunct(c);
}

char32_t LastCharBeyondAscii(std::string_view text) {
  size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return uNextChar(text, at);
}

inline char32_t LastCharOf(std::string_view text) {
  const auto last = static_cast<unsigned char>(text.back());
  return last < 0x80 ? last : LastCharBeyondAscii(text);
}

// Where, in a piece, a hit may stand (CDispDCtx::FindHitCandidates).
// Asked about ranges that move forward only; found again for each piece,
// in the same room.
class HitPlaces {
 public:
  // The places of `text`, and its control characters into `controls` in
  // the same pass; answers whether the text is plain ASCII.
  bool Find(CDispDCtx& d, std::string_view text, std::vector<size_t>& controls) {
    bool ascii = false;
    everywhere_ = !d.FindHitCandidates(text, places_, controls, ascii);
    next_ = 0;
    return ascii;
  }
  // Whether a hit may stand anywhere: the places say nothing.
  bool Everywhere() const { return everywhere_; }
  // How many places are not yet passed.
  size_t Left() const { return places_.size() - next_; }
  // The first place at `from` or after it (npos when none is left), those
  // before it passed.
  size_t NextFrom(size_t from) {
    while (next_ < places_.size() && places_[next_] < from) ++next_;
    return next_ < places_.size() ? places_[next_] : std::string_view::npos;
  }
  // Whether a place stands in [from, to).
  bool Any(size_t from, size_t to) {
    while (next_ < places_.size() && places_[next_] < from) ++next_;
    return next_ < places_.size() && places_[next_] < to;
  }
  // The places in [from, to), counted from `from`.
  std::span<const size_t> In(size_t from, size_t to) {
    if (!Any(from, to)) return {};
    inRange_.clear();
    for (size_t i = next_; i < places_.size() && places_[i] < to; ++i) inRange_.push_back(places_[i] - from);
    return inRange_;
  }

 private:
  std::vector<size_t> places_, inRange_;
  bool everywhere_ = false;
  size_t next_ = 0;
};

// The next entry separator of `piece` among the control characters at
// `marks[mark]` to `marks[count - 1]` (npos when none is left), `mark`
// moved past it; `special` set when ESC, FS or CR stands before it.
size_t nextSeparator(std::string_view piece, const size_t* marks, size_t count, size_t& mark, bool& special) {
  while (mark < count) {
    const size_t at = marks[mark++];
    const char c = piece[at];
    if (c == kEntrySeparator) return at;
    special = special || c == kSequenceStart || c == kSequenceEnd || c == '\r';
  }
  return std::string_view::npos;
}

// The loop over one field value's entries.
class EntriesWalk {
 public:
  EntriesWalk(CBox& box, FRMDISPCTX& c) : box_(box), c_(c), d_(c.d), item_(*c.item), value_(box.Value()) {
    findHits_ = c.helper && (c.helper->m_formOptions & FORMO_HIGHLIGHT) && !IsRawHtml(item_) &&
                !box.HasForcedValue() && !d_.hitValues.empty();
    // The separator's own text: the entries prefix for the stored separator.
    marked_ = !item_.separator.empty() && item_.separator.front() == kEntrySeparator;
    separator_ = marked_ ? frmEntriesPrefix() + item_.separator.substr(1) : item_.separator;
    separatorPlain_ = separator_.find('\r') == std::string::npos;  // no CR LF to make LF
    if (!separator_.empty()) separatorLast_ = LastCharOf(separator_);
    // What follows an entry after which the line goes on, and one that left
    // a blank: AppendSeparator's texts where it appends no line feed.
    runs_ = separatorPlain_ && !d_.lineBreakFlags;
    // The display window shows the entries of an item without a separator
    // of its own one a line: joined by blanks (or nothing) they run
    // together, and no one can tell where one ends. Reports and written
    // output join them as the box says.
    linePerEntry_ = separator_.empty() && !d_.lineBreakFlags && c.helper && c.helper->WindowKind() == KIND_DISPLAY;
    if (marked_) {
      afterWord_ = separator_ + " ";
      afterBlank_ = separator_;
    } else if (!separator_.empty()) {
      afterWord_ = afterBlank_ = separator_;
    } else if (linePerEntry_) {
      afterWord_ = afterBlank_ = "\n";
    } else if (!(box.m_flags & BOXF_NOSPACE)) {
      afterWord_ = " ";
    }
    for (size_t k = 0; k < 2; ++k) {
      After& after = after_[k];
      after.text = k == 0 ? afterWord_ : afterBlank_;
      after.size = after.text.size();
      if (after.size > 0) after.last = LastCharOf(after.text);
      std::copy_n(after.text.begin(), std::min(after.size, kAfterPad), after.padded.begin());
    }
    after_[0].room = std::max({after_[0].size, after_[1].size, kAfterPad});
    // In bulk no treatment opens around the entries (none is open now), and
    // what goes into the value unchecked is UTF-8: the text before the
    // entries and the separator are checked here, each piece as it is read.
    bulk_ = frmIsPlainValue(c) && !d_.treatmentOpen && value_ && uIsUtf8(d_.itemBuffer) && uIsUtf8(separator_);
    if (findHits_) {
      FRMSEQUENCE seq;
      hitStart_ = frmSequenceText(seq, frmWriteHitStart(d_.hitFont, d_.highlightFont, seq));
      hitEnd_ = frmSequenceText(seq, frmWriteHitEnd(d_.hitFont, d_.highlightFont, seq));
    }
  }

  int Run() {
    d_.hlBuffer.clear();
    d_.valueOffset = 0;
    reserve_ = bulk_;
    for (;;) {
      const int answer = Piece(std::string_view(d_.fieldValue.data, d_.fieldValue.len));
      if (answer != kReadOn) return answer;
      d_.valueContinues = true;
      if (d_.fieldValue.MoreField() != 0) break;
    }
    d_.valueContinues = false;
    return 0;
  }

 private:
  // The entries of one piece: 0 after the value's last entry, kReadOn when
  // the piece ends inside an entry, -1 when the value refused a flush.
  int Piece(std::string_view piece) {
    // The control characters: the separators, and those that keep an entry
    // from going in as it stands, ESC and FS (shown as U+FFFD) and CR
    // (dropped before LF).
    // Where a hit may stand is found in the same pass, for a piece that
    // is walked in bulk (one that is not UTF-8 does not use them).
    marks_.clear();
    const bool ascii = bulk_ && findHits_ ? hitPlaces_.Find(d_, piece, marks_) : uFindBytesBelow(piece, 0x20, marks_);
    inBulk_ = bulk_ && (ascii || uIsUtf8(piece));
    pieceAscii_ = ascii;
    if (reserve_) Reserve(piece);
    HitPlaces* hitPlaces = inBulk_ && findHits_ ? &hitPlaces_ : nullptr;
    size_t mark = 0;  // the first of marks_ after the entry before
    for (size_t pos = 0;;) {
      if (runs_ && inBulk_ && d_.hlBuffer.empty() && !(hitPlaces && hitPlaces->Everywhere()))
        pos = PlainRun(piece, pos, mark, hitPlaces);
      bool special = false;
      const size_t sep = NextSeparator(piece, mark, special);
      if (sep == std::string_view::npos && d_.fieldValue.continued) {
        d_.hlBuffer.append(piece.substr(pos));  // read on
        return kReadOn;
      }
      const size_t end = std::min(sep, piece.size());
      const std::string_view entry = piece.substr(pos, end - pos);
      const bool last = sep == std::string_view::npos;
      // 1-4. The entry with its hits.
      if (inBulk_ && d_.hlBuffer.empty() && !special && !(hitPlaces && hitPlaces->Everywhere())) {
        const std::span<const size_t> places = hitPlaces ? hitPlaces->In(pos, end) : std::span<const size_t>();
        if (places.empty() || d_.FindHilitesAt(entry, places, Known()) == 0)
          PutEntry(entry, last);
        else
          PutMarkedEntry(entry, last);
      } else {
        d_.hlBuffer.append(entry);
        frmSanitizeValue(d_.hlBuffer);
        if (findHits_) {
          d_.doFindHilites();
          frmMarkSearchHits(c_);
        }
        frmAppendDisplayText(c_, d_.hlBuffer, APPEND_VALUE | APPEND_STORED | d_.entryFlags);
        d_.hlBuffer.clear();
      }
      d_.valueStart = false;
      NoteLineStart(d_, kinds_);
      // 5. The last entry.
      if (last) {
        d_.entryFlags = 0;
        d_.valueContinues = false;
        return 0;
      }
      // 6. The separator, where the entry left the line.
      d_.entryFlags = DISPE_ENTRY_START;
      d_.valueStart = true;
      if (!inBulk_ && !IsRawHtml(item_)) box_.CloseTreatment(c_);  // in bulk none is open
      AppendSeparator();
      // 7, 8. Into the value; the treatment again for the next entry.
      if (!inBulk_) {
        if (frmFlushItemBuffer(c_) != 0) return -1;
        if (!IsRawHtml(item_)) box_.OpenTreatment(c_, item_);
      }
      pos = sep + 1;
      ++d_.valueOffset;
    }
  }

  // Room in the value for all it will hold, made at the first piece once
  // its pass has counted what the piece adds: each time the value grows it
  // is moved, all that was written before copied again. What the piece
  // may come to (its bytes; at each control character the longest text
  // after an entry, or U+FFFD for ESC or FS; the marks of a hit at each
  // place) is taken in proportion for the rest of the value, and once
  // more the room a run asks (PlainRun's roomFor), which is more than it
  // writes: the value grows wherever that room is not at its end. A value
  // whose later pieces add more than its first grows as before. The room
  // for the rest is held to twice its bytes, what growth by doubling would
  // have given: the places of a search for a short word (each "a" in the
  // text) are many more than its hits, and the room stays with the box.
  void Reserve(std::string_view piece) {
    reserve_ = false;
    if (piece.empty()) return;
    const std::string& whole = d_.fieldValue.LoadField();
    size_t rest = whole.size();  // the value's bytes from the piece on
    const std::less_equal<const char*> notAfter;
    if (notAfter(whole.data(), piece.data()) && notAfter(piece.data(), whole.data() + whole.size()))
      rest -= static_cast<size_t>(piece.data() - whole.data());
    const size_t places = findHits_ ? hitPlaces_.Left() : 0;
    const size_t marksAdd = places * (hitStart_.size() + hitEnd_.size());
    const size_t perControl = std::max({after_[0].size, after_[1].size, size_t{3}});
    const size_t most = piece.size() + marks_.size() * perControl + marksAdd;
    const size_t asked = piece.size() + marks_.size() * after_[0].room + kAfterPad + marksAdd;
    const size_t forRest = std::min(most * rest / piece.size(), 2 * rest);
    value_->reserveData(value_->getData().size() + d_.itemBuffer.size() + forRest + asked);
  }

  // The next separator of the piece from marks_[mark] on (npos when none
  // is left), `mark` moved past it; `special` set when ESC, FS or CR stands
  // before it.
  size_t NextSeparator(std::string_view piece, size_t& mark, bool& special) const {
    return nextSeparator(piece, marks_.data(), marks_.size(), mark, special);
  }

  // What the walk knows of an entry it hands FindHilitesAt: it holds no
  // ESC (such an entry is walked on its own), and it is plain ASCII when
  // its piece is.
  unsigned Known() const {
    return CDispDCtx::kEntryWithoutEsc | (pieceAscii_ ? CDispDCtx::kEntryAscii : 0u);
  }

  // The entries from `pos` on that go in without a change but their hits'
  // marks, each with the separator after it, as the loop below would
  // append them, straight into the value (most of a long value): up to the
  // first entry that holds ESC, FS or CR, or that the piece does not end.
  // An entry holding a place where a hit may stand has its hits found
  // there and goes in marked (PutMarkedEntry's text). The display
  // context's state is noted once, after the last of them. Answers where
  // the entry after them starts; `mark` is moved past their marks.
  //
  // The run is written in place at the value's end, after what the item
  // buffer holds (as Put would drain it), each byte once: a long value's
  // entries are short, and appending each entry and each text after it on
  // its own cost more than copying them, as did writing the run into a
  // buffer first and copying that into the value. The room given is the
  // rest of the piece, the longest text after each entry it may hold and
  // the marks of a hit at each place left; a marked entry that needs more
  // ends the write, and the run goes on in room made for it.
  size_t PlainRun(std::string_view piece, size_t pos, size_t& mark, HitPlaces* hitPlaces) {
    size_t count = 0;
    char32_t last = d_.lastChar, entryEnd = 0;
    const size_t markRoom = hitStart_.size() + hitEnd_.size();
    // Room for what is left of the piece from `from` on.
    const auto roomFor = [&](size_t from) {
      return piece.size() - from + (marks_.size() - mark) * after_[0].room + kAfterPad +
             (hitPlaces ? hitPlaces->Left() * markRoom : 0);
    };
    // What the loop reads for each entry, held where the bytes it writes
    // cannot reach (a store through char* may alias any member).
    const size_t* const marks = marks_.data();
    const size_t markCount = marks_.size();
    struct Next {
      size_t size;
      char32_t last;
      std::array<char, kAfterPad> padded;
      const char* text;
    };
    const Next afters[2] = {{after_[0].size, after_[0].last, after_[0].padded, after_[0].text.data()},
                           {after_[1].size, after_[1].last, after_[1].padded, after_[1].text.data()}};
    const auto& space = kinds_.space;
    size_t more = 0;  // room wanted beyond roomFor: a marked entry that did not fit
    for (bool full = true; full;) {
      full = false;
      const std::string_view held = d_.itemBuffer;
      const size_t room = held.size() + roomFor(pos) + more;
      bool drained = false;
      value_->appendWritten(room, [&](char* const start) -> size_t {
        char* const end = start + room;
        char* out = start;
        if (!held.empty()) std::memcpy(out, held.data(), held.size());
        out += held.size();
        // The walk's state in locals of its own, handed back when it ends:
        // those of PlainRun are reached through references, which each
        // copy (a call that may write anywhere) makes the loop read again.
        size_t at = mark, from = pos, entries = 0;
        char32_t lastChar = last, lastOfEntry = entryEnd;
        // The next place where a hit may stand: an entry before it holds none.
        size_t nextPlace = hitPlaces ? hitPlaces->NextFrom(from) : std::string_view::npos;
        for (;;) {
          // The next separator; none, or ESC, FS or CR before it, ends the run.
          size_t next = at;
          bool special = false;
          const size_t sep = nextSeparator(piece, marks, markCount, next, special);
          if (sep == std::string_view::npos || special) break;
          std::string_view entry = piece.substr(from, sep - from);
          std::span<const size_t> places;
          if (nextPlace < sep && d_.FindHilitesAt(entry, places = hitPlaces->In(from, sep), Known()) != 0) {
            // Marked as PutMarkedEntry marks it, straight into the room:
            // the entry marked, at most, with the text after it, and room
            // for the rest of the piece, the places in the entry passed.
            // Each hit holds a place, so the room made for the places'
            // marks holds its marks; if it ever did not, the write ends
            // here and the run goes on in room made for the entry.
            const size_t marked = entry.size() + d_.hits.size() * markRoom + after_[0].room;
            const size_t rest = piece.size() - (sep + 1) + (markCount - next) * after_[0].room + kAfterPad +
                                (hitPlaces->Left() - places.size()) * markRoom;
            if (static_cast<size_t>(end - out) < marked + rest) {
              more = marked;
              full = true;
              break;
            }
            char* const first = out;
            frmEachMarkedPart(entry, d_.hits, hitStart_, hitEnd_, pieceAscii_, [&](std::string_view part) {
              std::memcpy(out, part.data(), part.size());
              out += part.size();
            });
            entry = std::string_view(first, static_cast<size_t>(out - first));
          } else {
            std::memcpy(out, entry.data(), entry.size());
            out += entry.size();
          }
          at = next;
          if (!entry.empty()) lastChar = LastCharOf(entry);
          lastOfEntry = lastChar;
          const bool blank = lastChar == 0 || (lastChar < 128 ? space[lastChar] : frmIsEntrySpace(lastChar));
          const Next& after = afters[blank ? 1 : 0];
          if (after.size > 0) {
            if (after.size <= kAfterPad)
              std::memcpy(out, after.padded.data(), kAfterPad);  // one store; the room holds it
            else
              std::memcpy(out, after.text, after.size);
            out += after.size;
            lastChar = after.last;
          }
          ++entries;
          from = sep + 1;
          if (nextPlace < from) nextPlace = hitPlaces->NextFrom(from);
        }
        mark = at;
        pos = from;
        count += entries;
        last = lastChar;
        entryEnd = lastOfEntry;
        // The item buffer goes in only before text of the run, as Put
        // would drain it.
        const auto wrote = static_cast<size_t>(out - start);
        drained = wrote > held.size();
        return drained ? wrote : 0;
      });
      if (drained && !held.empty()) d_.ResetItemBuffer();
    }
    if (count > 0) {
      d_.lastChar = entryEnd;
      NoteLineStart(d_, kinds_);  // as after the last entry, before its separator
      d_.lastChar = last;
      d_.valueStart = true;
      d_.entryFlags = DISPE_ENTRY_START;
      d_.valueOffset += count;
    }
    return pos;
  }

  // Text after the entries: in bulk into the value, after what the item
  // buffer holds; else into the item buffer.
  void Put(std::string_view text) {
    if (!inBulk_) {
      d_.itemBuffer.append(text);
      return;
    }
    if (!d_.itemBuffer.empty()) DrainItemBuffer();
    value_->appendCheckedData(text);
  }
  void DrainItemBuffer() {
    value_->appendCheckedData(d_.itemBuffer);
    d_.ResetItemBuffer();
  }
  // An entry without hits, as frmAppendDisplayText would append it: the
  // value's last entry into the item buffer.
  void PutEntry(std::string_view entry, bool last) {
    if (last)
      d_.itemBuffer.append(entry);
    else
      Put(entry);
    if (!entry.empty()) d_.lastChar = LastCharOf(entry);
  }
  // An entry with the hits FindHilitesAt found, marked as frmMarkSearchHits
  // marks them (none is the whole entry: a place is a word's).
  void PutMarkedEntry(std::string_view entry, bool last) {
    if (last) {
      frmAppendMarkedHits(d_.itemBuffer, entry, d_.hits, hitStart_, hitEnd_, pieceAscii_);
      d_.lastChar = LastCharOf(d_.itemBuffer);
      return;
    }
    markedText_.clear();
    frmAppendMarkedHits(markedText_, entry, d_.hits, hitStart_, hitEnd_, pieceAscii_);
    Put(markedText_);
    d_.lastChar = LastCharOf(markedText_);
  }

  // Text that is no value, as frmAppendDisplayText appends it.
  void Append(std::string_view text) {
    if (text.empty()) return;
    Put(text);
    d_.lastChar = LastCharOf(text);
  }
  void AppendSeparatorText() {
    if (!separatorPlain_) {
      frmAppendDisplayText(c_, separator_, 0);
    } else if (!separator_.empty()) {
      Put(separator_);
      d_.lastChar = separatorLast_;
    }
  }

  void AppendSeparator() {
    if (marked_) {
      AppendSeparatorText();
      if (!d_.atLineStart && !d_.lineBreakFlags) Append(" ");
    } else if (!separator_.empty()) {
      AppendSeparatorText();
    } else if (linePerEntry_) {
      Append("\n");
    } else if (!d_.atLineStart && !d_.lineBreakFlags && !(box_.m_flags & BOXF_NOSPACE)) {
      Append(" ");
    }
    if (d_.lineBreakFlags && d_.lastChar != '\n' && d_.lastChar != static_cast<char32_t>(kEntrySeparator)) Append("\n");
  }

  CBox& box_;
  FRMDISPCTX& c_;
  CDispDCtx& d_;
  const FBOXITEM& item_;
  CFormattedValue* value_;
  const AsciiKinds& kinds_ = Kinds();
  bool findHits_ = false;
  bool marked_ = false;
  std::string separator_;
  bool runs_ = false;           // plain entries go in by PlainRun
  std::string afterWord_, afterBlank_;  // what PlainRun puts after an entry
  bool linePerEntry_ = false;           // each entry on a line of its own (display window)
  // What PlainRun puts after an entry that ends in a word [0] and in a
  // blank [1]: the text, padded for a copy of fixed size, and its last
  // character; `room` is the longer one's size (with its padding) in [0].
  static constexpr size_t kAfterPad = 16;
  struct After {
    std::string text;
    std::array<char, kAfterPad> padded{};
    size_t size = 0, room = 0;
    char32_t last = 0;
  };
  std::array<After, 2> after_;
  bool separatorPlain_ = true;
  char32_t separatorLast_ = 0;
  bool reserve_ = false;  // the value's room is made at the next piece
  bool bulk_ = false;    // pieces that are UTF-8 are walked in bulk
  bool inBulk_ = false;  // this one is
  bool pieceAscii_ = false;  // this one is plain ASCII
  std::string hitStart_, hitEnd_;  // the item's hit sequences
  std::string markedText_;         // scratch: an entry with its hits marked
  std::vector<size_t> marks_;      // scratch: a piece's control characters
  HitPlaces hitPlaces_;            // scratch: a piece's places
};

}  // namespace

int CBox::AppendEntries(FRMDISPCTX& c) { return EntriesWalk(*this, c).Run(); }
