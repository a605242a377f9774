// Design units: stored values to pixels of a device and back with the
// designers' rounding, the 16-bit clamps, and measurements typed in the
// locale's way.
#include <gtest/gtest.h>

#include "engine/ctx.h"
#include "forms/form_device.h"
#include "forms/form_units.h"
#include "forms/surface/unit_format.h"

namespace {

// A font 16 pixels high at 96 dpi: 16 plus 2 of leading on the fixed
// metrics device, so a line is 18 pixels.
LOGFONT Font() {
  // A negative height gives the character height without the leading, which the device then adds
  // to make a line.
  LOGFONT font;
  font.lfHeight = -16;
  return font;
}

TEST(DesignUnits, UnitsToPixelsAndBack) {
  CFixedMetricsDC dc(96, 96);
  // Expected pixels are the value times 96 over the units in an inch: 145 hundredths give 139.2,
  // hence 139. Units 0 and 7 fail and leave the value as it was.
  const struct {
    int16_t value;
    uint8_t unit;
    int result;
    int16_t pixelsX;  // desUnitsToPixelsX (unchanged on -1)
    int32_t pixelsY;  // desUnitsToPixelsY
  } cases[] = {
      {150, UNIT_INCH_100, 0, 144, 144},
      {145, UNIT_INCH_100, 0, 139, 139},      // 139.2
      {-150, UNIT_INCH_100, 0, -144, -144},
      {-145, UNIT_INCH_100, 0, -139, -139},
      {254, UNIT_MM_10, 0, 96, 96},
      {-25, UNIT_MM_10, 0, -9, -9},           // -9.45 toward zero
      {72, UNIT_POINT, 0, 96, 96},
      {9, UNIT_POINT, 0, 12, 12},
      {10, UNIT_POINT, 0, 13, 13},            // 13.33
      {15, UNIT_LINE_10, -1, 15, 27},         // a line and a half; not across
      {5, 0, -1, 5, 5},
      {5, 7, -1, 5, 5},
  };
  for (const auto& c : cases) {
    // The conversions overwrite their argument, so each direction works on its own copy of the
    // table's value.
    int16_t x = c.value;
    EXPECT_EQ(desUnitsToPixelsX(&dc, x, c.unit), c.result) << c.value << " unit " << int(c.unit);
    EXPECT_EQ(x, c.pixelsX) << c.value << " unit " << int(c.unit);
    int32_t y = c.value;
    // The table's result column holds for X only. Y also accepts tenths of a line, as it has a
    // font to take the line height from: 1.5 * 18 = 27.
    const int resultY = c.unit >= 1 && c.unit <= 4 ? 0 : -1;
    EXPECT_EQ(desUnitsToPixelsY(&dc, y, c.unit, Font()), resultY) << c.value;
    EXPECT_EQ(y, c.pixelsY) << c.value << " unit " << int(c.unit);
  }

  // Halves are rounded differently by sign, so a round trip may drift: 145 becomes 139 and returns
  // as 145, but -145 becomes -139 and returns as -144.
  const struct {
    int16_t pixels;
    uint8_t unit;
    int16_t unitsX, unitsY;
  } back[] = {
      {144, UNIT_INCH_100, 150, 150},
      {-144, UNIT_INCH_100, -150, -150},
      {139, UNIT_INCH_100, 145, 145},    // 144.79: up
      {-139, UNIT_INCH_100, -144, -144}, // -144.79: toward zero
      {96, UNIT_MM_10, 254, 254},
      {13, UNIT_POINT, 10, 10},          // 9.75: up
      {27, UNIT_LINE_10, 27, 15},        // lines only down the page
  };
  for (const auto& c : back) {
    int16_t x = c.pixels;
    desPixelsToUnitsX(&dc, x, c.unit);
    EXPECT_EQ(x, c.unitsX) << c.pixels << " unit " << int(c.unit);
    int16_t y = c.pixels;
    EXPECT_EQ(desPixelsToUnitsY(&dc, y, c.unit, Font()), 0);
    EXPECT_EQ(y, c.unitsY) << c.pixels << " unit " << int(c.unit);
  }
}

TEST(DesignUnits, SixteenBitResultsAreClampedNotWrapped) {
  CFixedMetricsDC dc(600, 600);  // a printer
  // 300 inches at 600 dpi are 180000 pixels. Cut to 16 bits that would be -16608, a position on
  // the wrong side of zero. The call still reports success when it clamps.
  int16_t wide = 30000;          // 300 inches
  ASSERT_EQ(desUnitsToPixelsX(&dc, wide, UNIT_INCH_100), 0);
  EXPECT_EQ(wide, 32767);
  int16_t left = -30000;
  ASSERT_EQ(desUnitsToPixelsX(&dc, left, UNIT_INCH_100), 0);
  EXPECT_EQ(left, -32768);
  uint16_t width = 50000;  // 500 inches
  ASSERT_EQ(desUnitsToPixelsXUnsigned(&dc, width, UNIT_INCH_100), 0);
  EXPECT_EQ(width, 65535);
  int16_t tall = 30000;
  ASSERT_EQ(desUnitsToPixelsYClamped(&dc, tall, UNIT_INCH_100, Font()), 0);
  EXPECT_EQ(tall, 32767);
  // The same height in 32 bits keeps its full value, so the limit belongs to the clamped variant
  // and not to the conversion.
  int32_t tallWide = 30000;
  ASSERT_EQ(desUnitsToPixelsY(&dc, tallWide, UNIT_INCH_100, Font()), 0);
  EXPECT_EQ(tallWide, 180000);
  // A low resolution makes the way back overflow: 32000 pixels at 10 dpi are 320000 hundredths of
  // an inch.
  CFixedMetricsDC coarse(10, 10);
  int16_t pixels = 32000;
  ASSERT_EQ(desPixelsToUnitsX(&coarse, pixels, UNIT_INCH_100), 0);
  EXPECT_EQ(pixels, 32767);
}

TEST(DesignUnits, TypedMeasurements) {
  CTX ctx;
  ASSERT_EQ(ctx.LoadLangDLL(), ST_OK);
  ctx.SetLocale("en_US");
  // Stored values are the typed number times 100, 10 or 1 by unit, so 0.125 inches is 12.5 and
  // rounds to 13. Numbers too large for 32 bits stay valid and are clamped, while rejected text
  // gives 0 with valid false.
  const struct {
    const char* text;
    bool negatives;
    uint8_t unit;
    bool valid;
    int32_t stored;
  } cases[] = {
      {"2.5", false, UNIT_INCH_100, true, 250},
      {" 2.5 ", false, UNIT_MM_10, true, 25},
      {"2.5", false, UNIT_LINE_10, true, 25},
      {"2.5", false, UNIT_POINT, true, 3},          // half away from zero
      {"-2.5", true, UNIT_POINT, true, -3},
      {"0.125", false, UNIT_INCH_100, true, 13},
      {"-1", false, UNIT_INCH_100, false, 0},
      {"-1", true, UNIT_INCH_100, true, -100},
      {"99999999999", false, UNIT_INCH_100, true, 2147483647},
      {"-99999999999", true, UNIT_INCH_100, true, -2147483647 - 1},
      {"two", false, UNIT_INCH_100, false, 0},
      {"", false, UNIT_INCH_100, false, 0},
      {"2.5 in", false, UNIT_INCH_100, false, 0},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of what is expected, so a call that never sets the flag fails the
    // check.
    bool valid = !c.valid;
    EXPECT_EQ(desParseUnitValue(ctx, c.text, valid, c.negatives, c.unit), c.stored) << c.text;
    EXPECT_EQ(valid, c.valid) << c.text;
  }
  EXPECT_EQ(desFormatNumber(ctx, 250, UNIT_INCH_100), "2.50");
  // Two decimals are written even for a unit stored in tenths: -15 is -1.5 and shows as -1.50.
  EXPECT_EQ(desFormatNumber(ctx, -15, UNIT_MM_10), "-1.50");

  // The same context switches locale, and both parsing and formatting follow it to the decimal
  // comma.
  ctx.SetLocale("de_DE");
  bool valid = false;
  EXPECT_EQ(desParseUnitValue(ctx, "2,5", valid, false, UNIT_INCH_100), 250);
  EXPECT_TRUE(valid);
  EXPECT_EQ(desFormatNumber(ctx, 250, UNIT_INCH_100), "2,50");
}

}  // namespace
