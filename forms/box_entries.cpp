// Form boxes: content assembly, the entries loop: a field value's entries
// one after another, each with its search hits, the separators between
// them and the treatment around each.
//
// A value is read in pieces of 32 KB, and a long one is mostly entries of
// plain text without hits. So a piece is walked in bulk where nothing
// changes its entries: an entry goes into the item buffer as it stands
// unless it holds ESC, FS or CR, or a place where a hit may stand (the
// display context finds those for the whole piece at once), and the item
// buffer goes into the value once per piece instead of after each entry.
// Should the value refuse that, the piece is walked again entry by entry,
// flushing after each as the loop always does, so that the value keeps
// exactly what those flushes keep.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.h"
#include "engine/util.h"
#include "engine/values.h"
#include "forms/box.h"
#include "forms/content_assembly.h"
#include "forms/format_sequences.h"
#include "forms/form_view_helper.h"

namespace {

constexpr int kReadOn = 1;    // the piece ended inside an entry: the next piece goes on
constexpr int kRefused = 2;   // a bulk flush was refused: the piece is to be walked again

bool IsRawHtml(const FBOXITEM& item) { return (item.webFlags & TREAT_RAW_HTML) != 0; }

void NoteLineStart(CDispDCtx& d) {
  d.atLineStart = d.lastChar == 0 || frmIsEntrySpace(d.lastChar);
  d.afterPunctuation = frmIsEntryPunct(d.lastChar);
}

char32_t LastCharOf(std::string_view text) {
  const auto last = static_cast<unsigned char>(text.back());
  if (last < 0x80) return last;
  size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return uNextChar(text, at);
}

// Where, in a piece, the bytes stand that keep an entry from going in as
// it is: ESC and FS (shown as U+FFFD) and CR (dropped before LF). Asked
// about ranges that move forward only.
class SpecialBytes {
 public:
  explicit SpecialBytes(std::string_view text) : text_(text) {
    for (size_t i = 0; i < kBytes.size(); ++i) next_[i] = text.find(kBytes[i]);
  }
  bool In(size_t from, size_t to) {
    for (size_t i = 0; i < kBytes.size(); ++i)
      if (next_[i] < from) next_[i] = text_.find(kBytes[i], from);
    return std::min({next_[0], next_[1], next_[2]}) < to;
  }

 private:
  static constexpr std::array<char, 3> kBytes = {'\x1B', '\x1C', '\r'};
  std::string_view text_;
  std::array<size_t, 3> next_;  // the next of each, or npos
};

// Where, in a piece, a hit may stand (CDispDCtx::FindHitCandidates).
// Asked about ranges that move forward only.
class HitPlaces {
 public:
  HitPlaces(CDispDCtx* d, std::string_view text) { everywhere_ = d && !d->FindHitCandidates(text, places_); }
  bool In(size_t from, size_t to) {
    if (everywhere_) return true;
    while (next_ < places_.size() && places_[next_] < from) ++next_;
    return next_ < places_.size() && places_[next_] < to;
  }

 private:
  std::vector<size_t> places_;
  bool everywhere_ = false;
  size_t next_ = 0;
};

// The loop over one field value's entries.
class EntriesWalk {
 public:
  EntriesWalk(CBox& box, FRMDISPCTX& c) : box_(box), c_(c), d_(c.d), item_(*c.item) {
    findHits_ = c.helper && (c.helper->m_formOptions & FORMO_HIGHLIGHT) && !IsRawHtml(item_) &&
                !box.HasForcedValue() && !d_.hitValues.empty();
    // The separator's own text: the entries prefix for the stored separator.
    marked_ = !item_.separator.empty() && item_.separator.front() == kEntrySeparator;
    separator_ = marked_ ? frmEntriesPrefix() + item_.separator.substr(1) : item_.separator;
    separatorPlain_ = separator_.find('\r') == std::string::npos;  // no CR LF to make LF
    if (!separator_.empty()) separatorLast_ = LastCharOf(separator_);
    // No treatment opens around the entries when none is open now.
    bulk_ = frmIsPlainValue(c) && !d_.treatmentOpen && box.Value();
  }

  int Run() {
    d_.hlBuffer.clear();
    d_.valueOffset = 0;
    for (;;) {
      const std::string_view piece(d_.fieldValue.data, d_.fieldValue.len);
      int answer = 0;
      if (bulk_) {
        const State before = Save();
        answer = Piece(piece, true);
        if (answer == kRefused) {
          Restore(before);
          answer = Piece(piece, false);
        }
      } else {
        answer = Piece(piece, false);
      }
      if (answer != kReadOn) return answer;
      d_.valueContinues = true;
      if (d_.fieldValue.MoreField() != 0) break;
    }
    d_.valueContinues = false;
    return 0;
  }

 private:
  // What walking a piece changes.
  struct State {
    std::string itemBuffer, hlBuffer;
    char32_t lastChar;
    bool atLineStart, afterPunctuation, valueStart;
    uint8_t entryFlags;
    size_t valueOffset;
  };
  State Save() const {
    return {d_.itemBuffer, d_.hlBuffer,         d_.lastChar,   d_.atLineStart,
            d_.afterPunctuation, d_.valueStart, d_.entryFlags, d_.valueOffset};
  }
  void Restore(const State& s) {
    d_.itemBuffer = s.itemBuffer;
    d_.hlBuffer = s.hlBuffer;
    d_.lastChar = s.lastChar;
    d_.atLineStart = s.atLineStart;
    d_.afterPunctuation = s.afterPunctuation;
    d_.valueStart = s.valueStart;
    d_.entryFlags = s.entryFlags;
    d_.valueOffset = s.valueOffset;
  }

  // The entries of one piece: 0 after the value's last entry, kReadOn when
  // the piece ends inside an entry, -1 when the value refused a flush (in
  // bulk, kRefused).
  int Piece(std::string_view piece, bool bulk) {
    SpecialBytes special(piece);
    HitPlaces hitPlaces(bulk && findHits_ ? &d_ : nullptr, piece);
    size_t committed = 0;  // in bulk: the item buffer up to the last separator
    const auto flush = [&] {
      if (committed == 0) return 0;
      if (box_.AppendValueText(std::string_view(d_.itemBuffer).substr(0, committed)) != 0) return kRefused;
      d_.itemBuffer.erase(0, committed);
      return 0;
    };
    for (size_t pos = 0;;) {
      const size_t sep = piece.find(kEntrySeparator, pos);
      if (sep == std::string_view::npos && d_.fieldValue.continued) {
        d_.hlBuffer.append(piece.substr(pos));  // read on
        return bulk ? (flush() ? kRefused : kReadOn) : kReadOn;
      }
      const size_t end = std::min(sep, piece.size());
      const std::string_view entry = piece.substr(pos, end - pos);
      // 1-4. The entry with its hits.
      if (bulk && d_.hlBuffer.empty() && !special.In(pos, end) && !(findHits_ && hitPlaces.In(pos, end))) {
        d_.itemBuffer.append(entry);
        if (!entry.empty()) d_.lastChar = LastCharOf(entry);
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
      NoteLineStart(d_);
      // 5. The last entry.
      if (sep == std::string_view::npos) {
        d_.entryFlags = 0;
        d_.valueContinues = false;
        return bulk ? (flush() ? kRefused : 0) : 0;
      }
      // 6. The separator, where the entry left the line.
      d_.entryFlags = DISPE_ENTRY_START;
      d_.valueStart = true;
      if (!bulk && !IsRawHtml(item_)) box_.CloseTreatment(c_);  // in bulk none is open
      AppendSeparator();
      // 7, 8. Into the value; the treatment again for the next entry.
      if (bulk)
        committed = d_.itemBuffer.size();
      else if (frmFlushItemBuffer(c_) != 0)
        return -1;
      if (!bulk && !IsRawHtml(item_)) box_.OpenTreatment(c_, item_);
      pos = sep + 1;
      ++d_.valueOffset;
    }
  }

  // Text that is no value, as frmAppendDisplayText appends it.
  void Append(std::string_view text) {
    if (text.empty()) return;
    d_.itemBuffer.append(text);
    d_.lastChar = LastCharOf(text);
  }
  void AppendSeparatorText() {
    if (!separatorPlain_) {
      frmAppendDisplayText(c_, separator_, 0);
    } else if (!separator_.empty()) {
      d_.itemBuffer.append(separator_);
      d_.lastChar = separatorLast_;
    }
  }

  void AppendSeparator() {
    if (marked_) {
      AppendSeparatorText();
      if (!d_.atLineStart && !d_.lineBreakFlags) Append(" ");
    } else if (!separator_.empty()) {
      AppendSeparatorText();
    } else if (!d_.atLineStart && !d_.lineBreakFlags && !(box_.m_flags & BOXF_NOSPACE)) {
      Append(" ");
    }
    if (d_.lineBreakFlags && d_.lastChar != '\n' && d_.lastChar != static_cast<char32_t>(kEntrySeparator)) Append("\n");
  }

  CBox& box_;
  FRMDISPCTX& c_;
  CDispDCtx& d_;
  const FBOXITEM& item_;
  bool findHits_ = false;
  bool marked_ = false;
  std::string separator_;
  bool separatorPlain_ = true;
  char32_t separatorLast_ = 0;
  bool bulk_ = false;
};

}  // namespace

int CBox::AppendEntries(FRMDISPCTX& c) { return EntriesWalk(*this, c).Run(); }
