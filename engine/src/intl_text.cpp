// Engine locale: characters, folding and collation keys.
#include <unicode/uchar.h>
#include <unicode/ulocdata.h>
#include <unicode/uset.h>
#include <unicode/utf8.h>

#include "engine/ctx.h"
#include "engine/intl.h"
#include "engine/src/intl_locale.h"
#include "engine/src/utf8.h"

// Answers questions about a locale's symbols, about single characters and about text order.
// Functions that depend on the locale fetch its shared data through intlOf, while the character
// tests and case changes go straight to ICU by code point. Text arrives as UTF-8 and is turned
// into UTF-16 only for the collator, whose keys intlLeastAlpha then compares as plain strings.
int intlMeasureSetting(const CTX& ctx) { return engine::intlOf(ctx)->UsMeasures() ? 1 : 0; }

std::string tThousandSep(const CTX& ctx) { return engine::intlOf(ctx)->GroupSep(); }
std::string tDecimalPoint(const CTX& ctx) { return engine::intlOf(ctx)->DecimalSep(); }

// ICU's simple mapping gives one code point for one, so "ß" stays "ß" instead of becoming "SS".
char32_t intlToUpper(char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); }
char32_t intlToLower(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }

std::string intlLowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) engine::utf8Append(out, intlToLower(engine::utf8Next(text, pos)));
  return out;
}

bool tisPrint(char32_t c) { return u_isprint(static_cast<UChar32>(c)); }

bool tisFieldChar(char32_t c) {
  return c == ' ' || c == '-' || c == '_' || u_isalpha(static_cast<UChar32>(c)) || u_isdigit(static_cast<UChar32>(c));
}

// The result is 1, 2 or 3 for less, equal or greater: "a" against "b" gives 1, and a prefix sorts
// before the longer text.
int w32StrCmp(std::string_view a, std::string_view b) {
  // UTF-8 byte order is code point order.
  const int r = a.compare(b);
  return r < 0 ? 1 : (r == 0 ? 2 : 3);
}

std::string intlFold(const CTX& ctx, std::string_view text, uint16_t flags) {
  (void)ctx;  // Unicode's default folding; no locale tailors it in our languages
  return engine::foldU8(text, flags & INTL_FOLD_ACCENTS);
}

std::string intlCollationKey(const CTX& ctx, std::string_view text, uint16_t strength) {
  auto loc = engine::intlOf(ctx);
  const UCollator* coll = loc->Collator(strength);
  const std::u16string s = engine::toU16(text);
  // Without a collator the text itself is the key, so such keys order by code point and compare
  // only with keys made the same way.
  return coll ? engine::sortKeyU16(coll, s) : engine::toU8(s);
}

char32_t intlLeastAlpha(const CTX& ctx) {
  auto loc = engine::intlOf(ctx);
  UErrorCode err = U_ZERO_ERROR;
  ULocaleData* data = ulocdata_open(loc->Id().c_str(), &err);
  // With null as the set to fill, ICU allocates one, which must be closed below.
  USet* set = U_SUCCESS(err) ? ulocdata_getExemplarSet(data, nullptr, 0, ULOCDATA_ES_STANDARD, &err) : nullptr;
  char32_t best = 'a';
  std::string bestKey = intlCollationKey(ctx, "a");
  if (set && U_SUCCESS(err)) {
    const int32_t n = uset_size(set);
    for (int32_t i = 0; i < n; ++i) {
      const UChar32 c = uset_charAt(set, i);
      // The set's size counts its strings too; an index beyond the characters gives -1.
      if (c < 0 || !u_isalpha(c)) continue;
      std::string utf8;
      char buf[4];
      int32_t len = 0;
      U8_APPEND_UNSAFE(buf, len, c);
      utf8.assign(buf, static_cast<size_t>(len));
      const std::string key = intlCollationKey(ctx, utf8);
      // On equal keys the earlier letter stays.
      if (key < bestKey) best = static_cast<char32_t>(c), bestKey = key;
    }
  }
  uset_close(set);
  ulocdata_close(data);
  return best;
}
