// Locale formatting and parsing of numbers and dates, folding and order.
#include <gtest/gtest.h>

#include "engine/ctx.h"
#include "engine/intl.h"

namespace {

// Hands out one context per locale, made on first use and kept until the program ends, so the
// returned reference stays valid. The tests share these contexts: a setting changed in one would
// carry over into the others.
CTX& localeCtx(const char* locale) {
  static std::map<std::string, std::unique_ptr<CTX>> contexts;
  auto& ctx = contexts[locale];
  if (!ctx) {
    ctx = std::make_unique<CTX>();
    ctx->SetLocale(locale);
  }
  return *ctx;
}

TEST(IntlNumbers, Formatting) {
  struct Case {
    const char* locale;
    double value;
    uint16_t format;
    int decimals;
    const char* expected;
  };
  const uint16_t num = FMT_NUMBER;
  // Without FMT_LEADING_ZERO a value below one starts at its decimal point. Rounding comes before
  // the sign, so -0.001 at two places is a plain zero. The number of decimals passed holds only
  // with FMT_NUMBER: currency shows two places although 0 is passed, and format 0 keeps the .5 of
  // 2.5.
  const Case cases[] = {
      {"en_US", -1234.56, num, 2, "-1234.56"},
      {"en_US", -1234.56, num | FMT_THOUSANDS, 2, "-1,234.56"},
      {"en_US", -1234.56, num | FMT_THOUSANDS | FMT_TRAILING_MINUS, 2, "1,234.56-"},
      {"en_US", -1234.56, num | FMT_THOUSANDS | FMT_PARENTHESES, 2, "(1,234.56)"},
      {"en_US", 0.789, num, 2, ".79"},
      {"en_US", 0.789, num | FMT_LEADING_ZERO, 2, "0.79"},
      {"en_US", 0.125, num | FMT_LEADING_ZERO, 2, "0.13"},  // half up
      {"en_US", -0.001, num | FMT_LEADING_ZERO, 2, "0.00"},  // no sign on a zero
      {"en_US", 1234567.0, num | FMT_THOUSANDS, 0, "1,234,567"},
      {"en_US", 2.5, 0, 0, "2.5"},
      {"en_US", -1234.5, FMT_CURRENCY, 0, "-$1,234.50"},
      {"de_DE", -1234.56, num | FMT_THOUSANDS | FMT_LEADING_ZERO, 2, "-1.234,56"},
      {"de_DE", 0.5, num | FMT_LEADING_ZERO, 1, "0,5"},
      {"de_DE", 2.5, 0, 0, "2,5"},
      {"de_DE", 1234.5, FMT_CURRENCY, 0, "1.234,50\xC2\xA0\xE2\x82\xAC"},
  };
  std::string out;
  for (const Case& c : cases) {
    // One string serves all cases, so the formatter must replace its content; appending would fail
    // from the second case on.
    EXPECT_EQ(intlFormatNumber(localeCtx(c.locale), c.value, c.format, c.decimals, out), ST_OK);
    EXPECT_EQ(out, c.expected) << c.locale << " " << c.value << " " << c.format;
  }
  // Dividing by zero gives infinity here, which has no digits to write and must be refused.
  EXPECT_EQ(intlFormatNumber(localeCtx("en_US"), 1.0 / 0.0, num, 2, out), ST_FAIL);
  // Too big for 32 bits, so a narrowing anywhere on the way would show in the digits.
  intlFormatInt64(localeCtx("en_US"), 123456789012LL, FMT_THOUSANDS, out);
  EXPECT_EQ(out, "123,456,789,012");
  intlFormatInt64(localeCtx("de_DE"), -5000, 0, out);
  EXPECT_EQ(out, "-5000");
}

TEST(IntlNumbers, Parsing) {
  struct Case {
    const char* locale;
    const char* text;
    bool ok;
    double value;
    int consumed;
  };
  // The count of what was consumed includes leading blanks and is in characters, not bytes: the
  // narrow no-break space takes three bytes in UTF-8, yet "1 234,5" counts 7 with it or with a
  // plain blank. Parsing stops at the first character that doesn't fit, so "1e999" gives 1 and
  // leaves the exponent unread.
  const Case cases[] = {
      {"en_US", "1234.5", true, 1234.5, 6},
      {"en_US", "  -1,234.56", true, -1234.56, 11},
      {"en_US", "1,234.56-", true, -1234.56, 9},
      {"en_US", "(12.5)", true, -12.5, 6},
      {"en_US", "$1,000", true, 1000, 6},
      {"en_US", ".5 kg", true, 0.5, 2},
      {"en_US", "12abc", true, 12, 2},
      {"en_US", "1,23", true, 1, 1},  // a group needs three digits
      {"en_US", "abc", false, 0, 0},
      {"en_US", "", false, 0, 0},
      {"en_US", "-", false, 0, 0},
      {"en_US", ".", false, 0, 0},
      {"en_US", "(12", false, 0, 0},
      {"en_US", "1e999", true, 1, 1},
      {"en_US", "9999999999999999999999999999999999999", true, 1e37, 37},
      {"de_DE", "1.234,5", true, 1234.5, 7},
      {"de_DE", "1,5", true, 1.5, 3},
      {"fr_FR", "1 234,5", true, 1234.5, 7},  // a plain blank for the narrow no-break space
      {"fr_FR", "1\xE2\x80\xAF" "234,5", true, 1234.5, 7},
  };
  for (const Case& c : cases) {
    double v = 0;
    // Starts at a value no parse returns, so a parser that forgets to set it is caught.
    int consumed = -1;
    EXPECT_EQ(intlParseNumber(localeCtx(c.locale), c.text, v, &consumed) == ST_OK, c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  // 400 nines are far above the largest double, about 1.8e308. The parse must fail and not return
  // infinity.
  std::string huge(400, '9');
  double v = 0;
  EXPECT_EQ(intlParseNumber(localeCtx("en_US"), huge, v), ST_FAIL);  // too big
}

TEST(IntlNumbers, Integers) {
  struct Case {
    const char* text;
    int option;
    bool valid;
    uint16_t value;
  };
  // The result is always 16 bits wide, so a signed -1 comes back as 0xFFFF. 65536 and -32769 lie
  // just outside the two ranges. The whole text must be a number: blanks around it are allowed,
  // but trailing letters and thousands separators are not.
  const Case cases[] = {
      {"42", INTL_UNSIGNED, true, 42},     {" 65535 ", INTL_UNSIGNED, true, 65535},
      {"65536", INTL_UNSIGNED, false, 0},  {"-1", INTL_UNSIGNED, false, 0},
      {"-1", INTL_SIGNED, true, 0xFFFF},   {"-32769", INTL_SIGNED, false, 0},
      {"12x", INTL_UNSIGNED, false, 0},    {"", INTL_UNSIGNED, false, 0},
      {"1,000", INTL_UNSIGNED, false, 0},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so the check passes only if the function sets
    // it.
    bool valid = !c.valid;
    EXPECT_EQ(intlParseInt(localeCtx("en_US"), c.text, &valid, c.option), c.value) << c.text;
    EXPECT_EQ(valid, c.valid) << c.text;
  }
  int32_t l = 0;
  int consumed = 0;
  // Unlike intlParseInt, this accepts text after the number and reports where it stopped: one
  // blank, the minus sign and ten digits make 12.
  EXPECT_EQ(intlParseLong(localeCtx("en_US"), " -2147483648 rest", l, &consumed), ST_OK);
  EXPECT_EQ(l, INT32_MIN);
  EXPECT_EQ(consumed, 12);
  // One more than the largest 32-bit value: refused, not wrapped round to a negative number.
  EXPECT_EQ(intlParseLong(localeCtx("en_US"), "2147483648", l), ST_FAIL);
}

TEST(IntlDates, FormattingByStyle) {
  struct Case {
    const char* locale;
    uint16_t format;
    const char* expected;
  };
  // Day and month are different single digits, so both their order and any padding with zeros show
  // in the result.
  const VDATE date{2024, 3, 5};
  const Case cases[] = {
      {"en_US", DATEFMT_SHORT, "3/5/2024"},
      {"en_US", DATEFMT_LONG, "Tuesday, March 5, 2024"},
      {"en_US", DATEFMT_LONG_NO_DAY, "March 5, 2024"},
      {"en_US", 0, "3/5/2024"},
      {"en_GB", DATEFMT_SHORT, "05/03/2024"},
      {"de_DE", DATEFMT_SHORT, "5.3.2024"},
      {"de_DE", DATEFMT_LONG_NO_DAY, "5. M\xC3\xA4rz 2024"},
      {"fr_FR", DATEFMT_LONG, "mardi 5 mars 2024"},
  };
  std::string out;
  for (const Case& c : cases) {
    EXPECT_EQ(intlFormatDate(localeCtx(c.locale), date, c.format, out), ST_OK);
    EXPECT_EQ(out, c.expected) << c.locale << " " << c.format;
  }
  EXPECT_EQ(intlFormatDate(localeCtx("en_US"), VDATE{1200, 2, 29}, DATEFMT_SHORT, out), ST_OK);
  EXPECT_EQ(out, "2/29/1200");  // proleptic Gregorian: 1200 is a leap year
  EXPECT_EQ(intlFormatDate(localeCtx("en_US"), VDATE{2023, 2, 29}, DATEFMT_SHORT, out), ST_FAIL);
  // An empty date is no error, unlike the impossible 29 February above: it succeeds and gives an
  // empty text.
  EXPECT_EQ(intlFormatDate(localeCtx("en_US"), VDATE{}, DATEFMT_SHORT, out), ST_OK);
  EXPECT_EQ(out, "");
  EXPECT_EQ(intlFormatTime(localeCtx("de_DE"), VTIME{14, 5, 9}, 0, out), ST_OK);
  EXPECT_EQ(out, "14:05:09");
  // Hours end at 23, so midnight can't be written as 24:00:00.
  EXPECT_EQ(intlFormatTime(localeCtx("en_US"), VTIME{24, 0, 0}, 0, out), ST_FAIL);
}

TEST(IntlDates, Parsing) {
  struct Case {
    const char* locale;
    const char* text;
    VDATE expected;  // empty: the parse fails
    int consumed;
  };
  // Numeric dates follow the locale's order and are never swapped to make them fit: "13/1/2024"
  // fails in en_US and isn't taken as 13 January. Year-first dates are read as well. Two-digit
  // years get a century, 24 becoming 2024 and 99 becoming 1999.
  const Case cases[] = {
      {"en_US", "3/5/2024", {2024, 3, 5}, 8},
      {"en_US", " 3-5-24 and more", {2024, 3, 5}, 7},
      {"en_US", "12/31/99", {1999, 12, 31}, 8},
      {"en_US", "2024-03-05", {2024, 3, 5}, 10},
      {"en_US", "March 5, 2024", {2024, 3, 5}, 13},
      {"en_US", "Tuesday, March 5, 2024", {2024, 3, 5}, 22},
      {"en_US", "5 mar 2024", {2024, 3, 5}, 10},
      {"en_US", "2/29/2024", {2024, 2, 29}, 9},
      {"en_US", "2/29/2023", {}, 0},
      {"en_US", "13/1/2024", {}, 0},
      {"en_US", "0/1/2024", {}, 0},
      {"en_US", "3/5", {}, 0},
      {"en_US", "Smarch 5, 2024", {}, 0},
      {"en_US", "", {}, 0},
      {"en_US", "12345/1/1", {}, 0},
      {"en_GB", "05/03/2024", {2024, 3, 5}, 10},
      {"de_DE", "5.3.2024", {2024, 3, 5}, 8},
      {"de_DE", "5. M\xC3\xA4rz 2024", {2024, 3, 5}, 12},
      {"de_DE", "5 MARCH 2024", {2024, 3, 5}, 12},  // English month names everywhere
      {"fr_FR", "mardi 5 mars 2024", {2024, 3, 5}, 17},
      {"es_ES", "5 de marzo de 2024 y m\xC3\xA1s", {2024, 3, 5}, 18},  // the locale's own long form
      {"es_ES", "31 de febrero de 2024", {}, 0},
  };
  for (const Case& c : cases) {
    VDATE d;
    int consumed = -1;
    const STATUS st = intlParseDate(localeCtx(c.locale), c.text, d, &consumed);
    EXPECT_EQ(st == ST_OK, !c.expected.Empty()) << c.locale << " " << c.text;
    // A failed parse promises nothing about the date or the count, so the 0 in those rows is only
    // a filler.
    if (c.expected.Empty()) continue;
    EXPECT_EQ(d, c.expected) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

// Whatever a locale writes, it reads back.
TEST(IntlDates, EveryStyleReadsBack) {
  // 5 March would come back as 3 May if writing and reading disagreed on the order. The day 31
  // can't pass for a month, and 1066 tests a year long before the Gregorian calendar began.
  const VDATE dates[] = {{2024, 3, 5}, {1999, 12, 31}, {1066, 10, 14}};
  for (const char* locale : {"en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "it_IT", "nl_NL"}) {
    for (uint16_t style : {DATEFMT_SHORT, DATEFMT_LONG, DATEFMT_LONG_NO_DAY}) {
      for (const VDATE& date : dates) {
        std::string text;
        ASSERT_EQ(intlFormatDate(localeCtx(locale), date, style, text), ST_OK);
        VDATE back;
        int consumed = 0;
        EXPECT_EQ(intlParseDate(localeCtx(locale), text, back, &consumed), ST_OK) << locale << " " << text;
        EXPECT_EQ(back, date) << locale << " " << text;
      }
    }
  }
}

TEST(IntlText, FoldingOrderAndCharacters) {
  CTX& en = localeCtx("en_US");
  // Folding lowers case and turns the sharp s into "ss" but keeps accents, unless
  // INTL_FOLD_ACCENTS asks to drop them as well.
  EXPECT_EQ(intlFold(en, "Stra\xC3\x9F" "e \xC3\x89mile"), "strasse \xC3\xA9mile");
  EXPECT_EQ(intlFold(en, "Stra\xC3\x9F" "e \xC3\x89mile", INTL_FOLD_ACCENTS), "strasse emile");

  // Collation keys order as the locale does, unlike bytes.
  const std::string a = intlCollationKey(en, "apple"), b = intlCollationKey(en, "Banana"),
                    e = intlCollationKey(en, "\xC3\xA9" "clair"), z = intlCollationKey(en, "zebra");
  // By bytes "Banana" would come before "apple", and the accented "éclair" after "zebra".
  EXPECT_LT(a, b);
  EXPECT_LT(b, e);
  EXPECT_LT(e, z);
  // Case counts in a key unless it is set aside. Keys are comparable only when made with the same
  // options, so both sides of a comparison must pass the same ones.
  EXPECT_NE(intlCollationKey(en, "Apple"), intlCollationKey(en, "apple"));
  EXPECT_EQ(intlCollationKey(en, "Apple", INTL_COLL_IGNORE_CASE), intlCollationKey(en, "apple", INTL_COLL_IGNORE_CASE));
  EXPECT_EQ(intlCollationKey(en, "\xC3\xA9t\xC3\xA9", INTL_COLL_IGNORE_ACCENTS), intlCollationKey(en, "ete", INTL_COLL_IGNORE_ACCENTS));

  // Returns 1, 2 or 3 for before, equal and after, so equality is 2 and not 0. A text that begins
  // another comes before it.
  EXPECT_EQ(w32StrCmp("abc", "abc"), 2);
  EXPECT_EQ(w32StrCmp("abc", "Abc"), 3);
  EXPECT_EQ(w32StrCmp("ab", "abc"), 1);
  EXPECT_TRUE(tisFieldChar(U'\u00E9'));
  EXPECT_TRUE(tisFieldChar('_'));
  EXPECT_FALSE(tisFieldChar('.'));
  EXPECT_EQ(intlToUpper(U'\u00E9'), U'\u00C9');
  EXPECT_EQ(intlMeasureSetting(en), 1);
  EXPECT_EQ(intlMeasureSetting(localeCtx("de_DE")), 0);
  EXPECT_EQ(intlLeastAlpha(en), U'a');
  EXPECT_EQ(tThousandSep(localeCtx("de_DE")), ".");
  EXPECT_EQ(tDecimalPoint(localeCtx("de_DE")), ",");
}

}  // namespace
