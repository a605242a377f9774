// Engine index (internal): the keys of the term index. Every entry is filed
// under two keys, made from its filing text (uStripStr):
//
//   sortkey  the order of the term lists, comparisons, ranges and sorts: a
//            class byte, then for a number (KEY_NUMBER) its value as 8
//            bytes that order as the numbers do; for a date (KEY_DATE)
//            year (2 bytes), month, day, hour, minute, second; for any other
//            text (KEY_TEXT) its ICU collation key in the root order
//            (tertiary strength; with IF_NUMERIC digits compare by value).
//            Numbers sort before dates and dates before texts, so a number
//            field's stray text entries come last.
//   fold     what an exact term or a truncated one matches: "#" and the
//            number's shortest form, "@" and the date (yyyy-mm-dd, no time),
//            or the text case-folded without accents.
//
// The order is the same for every user (the root order, not the user's
// locale), so one textbase sorts alike everywhere. Dates are read as ISO
// dates or in the writing context's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/strip.h"

class CTX;

namespace engine {

enum : uint8_t {
  KEY_NUMBER = 0x10,
  KEY_DATE = 0x20,
  KEY_TEXT = 0x30,
};

struct TermKey {
  std::string sortkey;
  std::string fold;
};

class TermKeys {
 public:
  // `ctx` reads dates written in the user's way; it may be null.
  TermKeys(STRIPSPEC strip, const CTX* ctx) : strip_(std::move(strip)), ctx_(ctx) {}

  const STRIPSPEC& Strip() const { return strip_; }

  // The keys an entry is filed under; false when it files nothing.
  bool Make(std::string_view entry, TermKey& out) const;
  // The fold alone, for matching without ordering: a text's collation key
  // is the costly part of Make and is not made.
  bool FoldOf(std::string_view entry, std::string& fold) const;
  // The fold of a query term (of its stripped text; a truncated term's
  // stem is matched as a prefix of the folds of texts); empty when it files
  // nothing.
  std::string Fold(std::string_view text) const;
  std::string StemFold(std::string_view stem) const;
  // Bounds of everything that files as `text` regardless of case and
  // accents: the lowest such key, and the first key past all of them.
  // False when the text files nothing.
  bool Bounds(std::string_view text, std::string& lowest, std::string& pastEnd) const;
  // The keys [low, high) of a range between two texts, either end open
  // (null; an open upper end gives an empty `high`); an inclusive end
  // takes what files as it. False when nothing can lie in the range.
  bool Range(const std::string* from, bool fromInclusive, const std::string* to, bool toInclusive, std::string& low,
             std::string& high) const;

 private:
  enum class Kind { Number, Date, Text };
  Kind KindOf() const;
  bool NumberKey(std::string_view text, std::string& key, std::string& fold) const;
  bool DateKey(std::string_view text, std::string& key, std::string& fold) const;
  // The keys of a number or date field's filing text that reads as one.
  bool ValueKey(std::string_view filing, std::string& key, std::string& fold) const;

  STRIPSPEC strip_;
  const CTX* ctx_;
};

// A collation key of the index order: primary strength (case and accents
// ignored) or full, with or without digits compared by value.
std::string indexCollationKey(std::string_view text, bool full, bool numeric);

}  // namespace engine
