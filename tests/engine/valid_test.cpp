// Entry validation: the series increments of the edit windows (numbers in
// texts, dates by calendar units).
#include <gtest/gtest.h>

#include <string>

#include "engine/ctx.h"
#include "engine/valid.h"

namespace {

TEST(EntryValidation, StrIncrStepsTheLastNumberOfTheName) {
  CTX ctx;
  struct Case {
    const char* text;
    int32_t by;
    size_t maxChars;
    const char* expected;  // null: refused, the text unchanged
  };
  const Case cases[] = {
      {"Box 9", 1, 100, "Box 10"},
      {"scan007.tif", 1, 100, "scan008.tif"},
      {"scan099.tif", 1, 100, "scan100.tif"},
      {"Item 10", -1, 100, "Item 9"},
      {"Item 010", -1, 100, "Item 009"},
      {"Box", 1, 100, "Box1"},
      {"Chapter 1 part 3", 2, 100, "Chapter 1 part 5"},
      {"/data/scans2/page.tif", 1, 100, "/data/scans2/page.tif1"},  // the folder's digits are not the name's
      {"C:\\scans\\p12.tif", 3, 100, "C:\\scans\\p15.tif"},
      {"99999999999999999999", 1, 100, "100000000000000000000"},  // longer than any integer
      {"Box 3", -4, 100, nullptr},  // below 0
      {"Box 99", 1, 6, nullptr},    // one character too many
      {"Größe 9", 1, 8, "Größe 10"}, // characters, not bytes
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    const STATUS st = vStrIncr(ctx, text, c.maxChars, c.by);
    if (c.expected) {
      EXPECT_EQ(st, ST_OK) << c.text;
      EXPECT_EQ(text, c.expected) << c.text;
    } else {
      EXPECT_EQ(st, ST_FAIL) << c.text;
      EXPECT_EQ(text, c.text);
    }
    EXPECT_FALSE(ctx.errorDesc.Pending()) << c.text;
  }
}

TEST(EntryValidation, DateAddMovesByCalendarUnits) {
  struct Case {
    VDATE from;
    int32_t amount;
    int unit;
    VDATE expected;  // empty: refused
  };
  const Case cases[] = {
      {{2024, 2, 28}, 1, DATEUNIT_DAYS, {2024, 2, 29}},
      {{2024, 3, 1}, -1, DATEUNIT_DAYS, {2024, 2, 29}},
      {{2024, 12, 30}, 2, DATEUNIT_WEEKS, {2025, 1, 13}},
      {{2024, 1, 31}, 1, DATEUNIT_MONTHS, {2024, 2, 29}},  // the month's last day
      {{2024, 3, 31}, -13, DATEUNIT_MONTHS, {2023, 2, 28}},
      {{2024, 2, 29}, 1, DATEUNIT_YEARS, {2025, 2, 28}},
      {{2024, 1, 1}, 2, DATEUNIT_HALF_MONTHS, {2024, 2, 1}},
      {{2024, 1, 1}, 3, DATEUNIT_HALF_MONTHS, {2024, 2, 16}},
      {{2024, 3, 16}, -1, DATEUNIT_HALF_MONTHS, {2024, 3, 1}},
      {{9999, 12, 31}, 1, DATEUNIT_DAYS, {}},
      {{1, 1, 1}, -1, DATEUNIT_MONTHS, {}},
      {{}, 1, DATEUNIT_DAYS, {}},
  };
  for (const Case& c : cases) {
    VDATE date = c.from;
    const STATUS st = vDateAdd(date, c.amount, c.unit);
    if (c.expected.Empty()) {
      EXPECT_EQ(st, ST_FAIL) << c.from.year << "-" << int(c.from.month) << "-" << int(c.from.day);
      EXPECT_EQ(date, c.from);
    } else {
      EXPECT_EQ(st, ST_OK);
      EXPECT_EQ(date, c.expected) << c.from.year << "-" << int(c.from.month) << "-" << int(c.from.day) << " + "
                                  << c.amount << " unit " << c.unit;
    }
  }
}

// The half-month series of the edit windows: odd steps alternate between
// adding 15 days with n / 2 months and taking the days back with n / 2 + 1
// months, so the series stays on the 1st and the 16th.
TEST(EntryValidation, HalfMonthSeriesAlternatesBetweenTheFirstAndTheSixteenth) {
  VDATE date{2024, 1, 1};
  const int32_t n = 3;
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    seen += std::to_string(date.month) + "/" + std::to_string(date.day) + " ";
    if (i % 2 == 0) {
      ASSERT_EQ(intlDateAdd(date, 15), ST_OK);
      ASSERT_EQ(vDateAdd(date, n / 2, DATEUNIT_MONTHS), ST_OK);
    } else {
      ASSERT_EQ(intlDateAdd(date, -15), ST_OK);
      ASSERT_EQ(vDateAdd(date, n / 2 + 1, DATEUNIT_MONTHS), ST_OK);
    }
  }
  EXPECT_EQ(seen, "1/1 2/16 4/1 5/16 ");
}

}  // namespace
