// Form units: the system's rounding, conversions between the fixed units,
// and form units to pixels and back on a device.
#include <gtest/gtest.h>

#include "forms/form_units.h"

namespace {

// Halves move away from zero on both sides: 3*1/2 is 1.5 and gives 2, 5*1/-2 is -2.5 and gives -3.
// A zero divisor or a quotient too large for 32 bits gives -1.
TEST(FormUnits, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int32_t a, b, c, expected;
  } const cases[] = {
      {3, 1, 2, 2},       {-3, 1, 2, -2},   {5, 1, -2, -3},  {1, 1, 3, 0},
      {2, 1, 3, 1},       {150, 96, 100, 144}, {7, 96, 254, 3}, {1, 2, 0, -1},
      {0x7FFFFFFF, 2, 1, -1},  // does not fit
  };
  for (const Case& c : cases) EXPECT_EQ(frmMulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Converts in place, so 150 hundredths of an inch become 150*72/100 = 108 points. A unit without a
// fixed length, as source or target, returns -1 and leaves the value as it was.
TEST(FormUnits, ConversionsBetweenTheFixedUnits) {
  struct Case {
    int32_t value;
    uint8_t from, to;
    int result;
    int32_t expected;
  } const cases[] = {
      {150, UNIT_INCH_100, UNIT_POINT, 0, 108},
      {-150, UNIT_INCH_100, UNIT_POINT, 0, -108},
      {10, UNIT_MM_10, UNIT_INCH_100, 0, 4},      // 3.94 rounds up
      {254, UNIT_MM_10, UNIT_INCH_100, 0, 100},
      {72, UNIT_POINT, UNIT_MM_10, 0, 254},
      {1100, UNIT_INCH_100, UNIT_MM_10, 0, 2794},
      {5, UNIT_MM_10, UNIT_POINT, 0, 1},          // 1.417
      {-5, UNIT_MM_10, UNIT_POINT, 0, -1},
      {123, UNIT_POINT, UNIT_POINT, 0, 123},
      {40, UNIT_LINE_10, UNIT_INCH_100, -1, 40},  // text lines are no fixed length
      {40, UNIT_INCH_100, 0, -1, 40},
  };
  for (const Case& c : cases) {
    int32_t value = c.value;
    EXPECT_EQ(frmConvertUnits(value, c.from, c.to), c.result) << c.value << " " << int(c.from) << "->" << int(c.to);
    EXPECT_EQ(value, c.expected) << c.value << " " << int(c.from) << "->" << int(c.to);
  }
  // The 16-bit variant must give the same result as the first row above.
  int16_t shortValue = 150;
  EXPECT_EQ(frmConvertUnitsShort(shortValue, UNIT_INCH_100, UNIT_POINT), 0);
  EXPECT_EQ(shortValue, 108);
}

// The values are chosen to divide evenly, since only those survive the way back: 254 tenths of a
// millimetre at 96 dpi are exactly 96 pixels, while 10 would round to 4 pixels and return as 11.
TEST(FormUnits, UnitsToPixelsAndBackOnADevice) {
  struct Case {
    int32_t value;
    uint8_t unit;
    int dpi;
    int lineHeight;
    int32_t pixels;
  } const cases[] = {
      {100, UNIT_INCH_100, 96, 0, 96},
      {150, UNIT_INCH_100, 96, 0, 144},
      {254, UNIT_MM_10, 96, 0, 96},
      {72, UNIT_POINT, 96, 0, 96},
      {100, UNIT_INCH_100, 600, 0, 600},   // a printer
      {-50, UNIT_INCH_100, 96, 0, -48},
      {15, UNIT_LINE_10, 96, 18, 27},      // one and a half lines of 18 pixels
      {10, UNIT_LINE_10, 300, 14, 14},
  };
  // The line height counts only for UNIT_LINE_10, as in 15*18/10 = 27; the other rows pass 0.
  for (const Case& c : cases) {
    int32_t value = c.value;
    EXPECT_EQ(frmUnitsToDevicePixels(value, c.unit, c.dpi, c.lineHeight), 0);
    EXPECT_EQ(value, c.pixels) << c.value << " unit " << int(c.unit);
    EXPECT_EQ(frmDevicePixelsToUnits(value, c.unit, c.dpi, c.lineHeight), 0);
    EXPECT_EQ(value, c.value) << "back from " << c.pixels;
  }
  // A horizontal value knows no text lines: it fails and stays.
  int32_t value = 40;
  // One variable goes through all three failing calls, so the last check covers each of them.
  EXPECT_EQ(frmUnitsToDevicePixels(value, UNIT_LINE_10, 96), -1);
  EXPECT_EQ(frmDevicePixelsToUnits(value, UNIT_LINE_10, 96), -1);
  EXPECT_EQ(frmUnitsToDevicePixels(value, 9, 96), -1);
  EXPECT_EQ(value, 40);
}

}  // namespace
