// Engine index: the sort keys and folds of term-index entries.
#include "engine/src/index/term_keys.h"

#include <unicode/ucol.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/header.h"
#include "engine/intl.h"
#include "engine/src/entry_values.h"
#include "engine/src/intl_locale.h"
#include "engine/src/utf8.h"

namespace engine {

namespace {

// The four collators of the index order (root locale): by strength
// (primary, tertiary) and by digits (as characters, by value). ICU's const
// calls on a collator are safe from several threads.
class IndexCollators {
 public:
  IndexCollators() {
    for (int i = 0; i < 4; ++i) {
      UErrorCode err = U_ZERO_ERROR;
      coll_[i] = ucol_open("", &err);
      if (U_FAILURE(err)) {
        coll_[i] = nullptr;
        continue;
      }
      ucol_setStrength(coll_[i], (i & 1) ? UCOL_TERTIARY : UCOL_PRIMARY);
      ucol_setAttribute(coll_[i], UCOL_NUMERIC_COLLATION, (i & 2) ? UCOL_ON : UCOL_OFF, &err);
    }
  }
  ~IndexCollators() {
    for (UCollator* c : coll_)
      if (c) ucol_close(c);
  }
  const UCollator* Get(bool full, bool numeric) const { return coll_[(full ? 1 : 0) | (numeric ? 2 : 0)]; }

 private:
  std::array<UCollator*, 4> coll_{};
};

const IndexCollators& collators() {
  static const IndexCollators all;
  return all;
}

std::string foldText(std::string_view text) { return foldU8(text, true); }

// 8 bytes whose byte order is the numbers' order.
void appendNumber(std::string& out, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
  for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

// The shortest text that reads back as the same number.
std::string numberText(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string indexCollationKey(std::string_view text, bool full, bool numeric) {
  const UCollator* coll = collators().Get(full, numeric);
  const std::u16string s = toU16(text);
  return coll ? sortKeyU16(coll, s) : foldText(text);
}

TermKeys::Kind TermKeys::KindOf() const {
  if (isNumberType(strip_.type)) return Kind::Number;
  if (isDateType(strip_.type)) return Kind::Date;
  return Kind::Text;
}

bool TermKeys::ValueKey(const ValueReader& reader, std::string_view filing, std::string& key,
                        std::string& fold) const {
  const Kind kind = KindOf();
  if (kind == Kind::Number) {
    double v = 0;
    if (!reader.Number(filing, v)) return false;
    if (v == 0) v = 0;  // -0 files as 0
    key.assign(1, static_cast<char>(KEY_NUMBER));
    appendNumber(key, v);
    fold = "#" + numberText(v);
    return true;
  }
  if (kind == Kind::Date) {
    VDATE d;
    VTIME t;
    if (!reader.Date(filing, d, t)) return false;
    key.assign(1, static_cast<char>(KEY_DATE));
    for (uint8_t b : {static_cast<uint8_t>(d.year >> 8), static_cast<uint8_t>(d.year & 0xFF), d.month, d.day, t.hour,
                      t.minute, t.second})
      key += static_cast<char>(b);
    char buf[16];
    std::snprintf(buf, sizeof buf, "@%04u-%02u-%02u", d.year, d.month, d.day);
    fold = buf;
    return true;
  }
  return false;
}

bool TermKeys::KeysOf(const ValueReader& reader, std::string_view entry, TermKey& out) const {
  const std::string filing = uStripStr(strip_, entry);
  if (filing.empty()) return false;
  if (ValueKey(reader, filing, out.sortkey, out.fold)) return true;
  out.sortkey.assign(1, static_cast<char>(KEY_TEXT));
  out.sortkey += indexCollationKey(filing, true, strip_.indexFlags & IF_NUMERIC);
  out.fold = foldText(filing);
  return true;
}

bool TermKeys::FoldWith(const ValueReader& reader, std::string_view entry, std::string& fold) const {
  const std::string filing = uStripStr(strip_, entry);
  if (filing.empty()) return false;
  std::string key;  // a number's or a date's key costs little
  if (!ValueKey(reader, filing, key, fold)) fold = foldText(filing);
  return true;
}

bool TermKeys::Make(std::string_view entry, TermKey& out) const { return KeysOf(stored_, entry, out); }

const TermKey* KeptTermKeys::Of(std::string_view entry) {
  if (const auto it = kept_.find(entry); it != kept_.end()) return it->second.files ? &it->second.key : nullptr;
  Kept& k = kept_.size() < kMostKept && entry.size() <= kLongestKept ? kept_[std::string(entry)] : spare_;
  k.files = keys_->Make(entry, k.key);
  return k.files ? &k.key : nullptr;
}

bool TermKeys::FoldOf(std::string_view entry, std::string& fold) const { return FoldWith(stored_, entry, fold); }

std::string TermKeys::Fold(std::string_view text) const {
  std::string fold;
  return FoldWith(typed_, text, fold) ? fold : std::string();
}

std::string TermKeys::StemFold(std::string_view stem) const {
  // A stem matches the beginning of folds: of a number's or a date's
  // written value ("18*" finds 1886, "1948-05*" the days of that month)
  // or of a text.
  const std::string filing = uStripStr(strip_, stem);
  switch (KindOf()) {
    case Kind::Number: return "#" + filing;
    case Kind::Date: return "@" + filing;
    default: return foldText(filing);
  }
}

bool TermKeys::Bounds(std::string_view text, std::string& lowest, std::string& pastEnd) const {
  TermKey key;
  if (!KeysOf(typed_, text, key)) return false;
  const auto cls = static_cast<uint8_t>(key.sortkey[0]);
  if (ByValue() && cls == KEY_TEXT) return false;  // no number or date: nothing of the field lies beside it
  if (cls == KEY_NUMBER) {
    lowest = key.sortkey;
    pastEnd = key.sortkey + '\0';
    return true;
  }
  if (cls == KEY_DATE) {
    lowest = key.sortkey.substr(0, 5);  // the day, from its first second
    pastEnd = lowest + '\xFF';
    return true;
  }
  // Every text equal at the primary level has a key that starts with the
  // primary weights and goes on with the level separator 0x01.
  lowest.assign(1, static_cast<char>(KEY_TEXT));
  lowest += indexCollationKey(uStripStr(strip_, text), false, strip_.indexFlags & IF_NUMERIC);
  pastEnd = lowest + '\x02';
  return true;
}

bool TermKeys::Range(const std::string* from, bool fromInclusive, const std::string* to, bool toInclusive,
                     std::string& low, std::string& high) const {
  std::string lowest, pastEnd;
  low.clear();
  high.clear();
  if (from) {
    if (!Bounds(*from, lowest, pastEnd)) return false;
    low = fromInclusive ? lowest : pastEnd;
  }
  if (to) {
    if (!Bounds(*to, lowest, pastEnd)) return false;
    high = toInclusive ? pastEnd : lowest;
  }
  if (ByValue()) {
    // An open end reaches to the end of the numbers (or dates), not into
    // the stray texts filed after them.
    const char cls = static_cast<char>(KindOf() == Kind::Number ? KEY_NUMBER : KEY_DATE);
    if (!from) low.assign(1, cls);
    if (!to) high.assign(1, static_cast<char>(cls + 1));
  }
  return high.empty() || high > low;
}

}  // namespace engine
