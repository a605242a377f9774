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
// locale), so one textbase sorts alike everywhere. Stored entries are read
// by the textbase's rules, so their keys never depend on who writes or
// reindexes; the texts of queries (terms, range bounds) are read in the
// user's locale and then compared by value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/src/value_reader.h"
#include "engine/strip.h"

class CDBHeader;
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
  // `stored` reads the field's entries (the textbase's rules), `typed` the
  // texts of queries (the user's locale).
  TermKeys(STRIPSPEC strip, ValueReader stored, ValueReader typed)
      : strip_(std::move(strip)), stored_(std::move(stored)), typed_(std::move(typed)) {}
  // The keys of a field of the textbase, for the user of `ctx` (may be null).
  static TermKeys ForField(const CDBHeader& header, STRIPSPEC strip, const CTX* ctx) {
    return TermKeys(std::move(strip), ValueReader::Stored(header), ValueReader(ctx));
  }

  const STRIPSPEC& Strip() const { return strip_; }
  const ValueReader& Stored() const { return stored_; }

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
  // Bounds of everything that files as the query text `text` regardless of
  // case and accents: the lowest such key, and the first key past all of
  // them. False when the text files nothing, and in a number or date field
  // when it is no number or date.
  bool Bounds(std::string_view text, std::string& lowest, std::string& pastEnd) const;
  // The keys [low, high) of a range between two query texts, either end
  // open (null; an open upper end gives an empty `high`); an inclusive end
  // takes what files as it. In a number or date field an open end stops at
  // the numbers or dates: a stray text is never above or below a value.
  // False when nothing can lie in the range.
  bool Range(const std::string* from, bool fromInclusive, const std::string* to, bool toInclusive, std::string& low,
             std::string& high) const;
  // Whether the field files by value (Number and Date types).
  bool ByValue() const { return KindOf() != Kind::Text; }

 private:
  enum class Kind { Number, Date, Text };
  Kind KindOf() const;
  // The keys of a number or date field's filing text that reads as one.
  bool ValueKey(const ValueReader& reader, std::string_view filing, std::string& key, std::string& fold) const;
  // Make and FoldOf of an entry (stored) or a query text (typed).
  bool KeysOf(const ValueReader& reader, std::string_view entry, TermKey& out) const;
  bool FoldWith(const ValueReader& reader, std::string_view entry, std::string& fold) const;

  STRIPSPEC strip_;
  ValueReader stored_;
  ValueReader typed_;
};

// A field's term keys made once for each of the texts met first: entries
// repeat within a field (the same author, place, language or subject in
// many records), and making the keys (the collation key above all) is the
// costly part of filing or comparing term rows. The keys depend on the text
// alone while `keys` stays as it is. Long texts rarely repeat and are not
// kept.
class KeptTermKeys {
 public:
  explicit KeptTermKeys(const TermKeys& keys) : keys_(&keys) {}

  // The keys an entry is filed under; null when it files nothing. Valid
  // until the next call.
  const TermKey* Of(std::string_view entry);

 private:
  static constexpr size_t kMostKept = 4096;
  static constexpr size_t kLongestKept = 256;
  struct Kept {
    bool files = false;
    TermKey key;
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  const TermKeys* keys_;
  std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> kept_;
  Kept spare_;  // an entry's keys when it is not kept
};

// A collation key of the index order: primary strength (case and accents
// ignored) or full, with or without digits compared by value.
std::string indexCollationKey(std::string_view text, bool full, bool numeric);

}  // namespace engine
