// Engine index: the sort keys and folds of term-index entries.
#include "engine/src/index/term_keys.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/header.h"
#include "engine/intl.h"
#include "engine/src/entry_values.h"
#include "engine/src/intl_locale.h"
#include "engine/src/index/words.h"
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

// Appends the shortest text that reads back as the same number.
void appendNumberText(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Appends a text's fold (foldText) to `out`: plain ASCII, most entries, in
// place, without a string of its own.
void appendFold(std::string& out, std::string_view text) {
  if (!isAsciiText(text)) {
    out += foldText(text);
    return;
  }
  const size_t from = out.size();
  out.append(text);
  for (size_t i = from; i < out.size(); ++i)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
}

// Appends the collation key of `text` (indexCollationKey) to `out`. Every
// entry filed makes one, so the text's UTF-16 form goes into a buffer the
// thread keeps and the key is written straight after what `out` holds.
void appendCollationKey(std::string& out, std::string_view text, bool full, bool numeric) {
  const UCollator* coll = collators().Get(full, numeric);
  if (!coll) {
    appendFold(out, text);
    return;
  }
  thread_local std::u16string u16;
  u16.resize(text.size() + 1);
  int32_t len = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(u16.data()), static_cast<int32_t>(u16.size()), &len, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &err);
  if (U_FAILURE(err)) len = 0;
  appendSortKeyU16(out, coll, std::u16string_view(u16.data(), static_cast<size_t>(len)));
}

}  // namespace

std::string indexCollationKey(std::string_view text, bool full, bool numeric) {
  std::string key;
  appendCollationKey(key, text, full, numeric);
  return key;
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
    fold.assign(1, '#');
    appendNumberText(fold, v);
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
    fold.assign(1, '@');
    fold += storedDateText(d, nullptr);
    return true;
  }
  return false;
}

bool TermKeys::KeysOf(const ValueReader& reader, std::string_view entry, TermKey& out) const {
  const std::string filing = uStripStr(strip_, entry);
  if (filing.empty()) return false;
  if (ValueKey(reader, filing, out.sortkey, out.fold)) return true;
  out.sortkey.assign(1, static_cast<char>(KEY_TEXT));
  appendCollationKey(out.sortkey, filing, true, strip_.indexFlags & IF_NUMERIC);
  out.fold.clear();
  appendFold(out.fold, filing);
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
  appendCollationKey(lowest, uStripStr(strip_, text), false, strip_.indexFlags & IF_NUMERIC);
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
