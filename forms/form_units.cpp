// Form units: conversions between the fixed units and to device pixels.
#include "forms/form_units.h"

#include <cmath>
#include <limits>

// Division is done on unsigned magnitudes and the sign is put back at the end, so negative values
// round like positive ones. For -5 * 1 / 2 it computes (5 + 1) / 2 = 3 and answers -3.
int32_t frmMulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const uint64_t num = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
  const uint64_t den = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
  const uint64_t magnitude = (num + den / 2) / den;
  // A magnitude above INT32_MAX answers -1, and that includes INT32_MIN itself.
  if (magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return -1;
  return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

int frmUnitsPerInch(uint8_t unit) {
  switch (unit) {
    case UNIT_INCH_100: return 100;
    case UNIT_MM_10: return 254;
    case UNIT_POINT: return 72;
    default: return 0;
  }
}

int frmConvertUnits(int32_t& value, uint8_t from, uint8_t to) {
  const int fromPerInch = frmUnitsPerInch(from);
  const int toPerInch = frmUnitsPerInch(to);
  if (fromPerInch == 0 || toPerInch == 0) return -1;
  if (from == to) return 0;
  // For example, 127 tenths of a millimetre become 127 / 254 * 100 = 50 hundredths of an inch.
  const double converted = static_cast<double>(value) / fromPerInch * toPerInch;
  value = static_cast<int32_t>(std::round(converted));  // std::round: half away from zero
  return 0;
}

int frmConvertUnitsShort(int16_t& value, uint8_t from, uint8_t to) {
  int32_t wide = value;
  if (frmConvertUnits(wide, from, to) != 0) return -1;
  value = static_cast<int16_t>(wide);
  return 0;
}

int frmUnitsToDevicePixels(int32_t& value, uint8_t unit, int pixelsPerInch, int lineHeight) {
  if (unit == UNIT_LINE_10) {
    if (lineHeight <= 0) return -1;
    // With a line height of 16 pixels, 25 tenths of a line become 25 * 16 / 10 = 40 pixels.
    value = frmMulDiv(value, lineHeight, 10);
    return 0;
  }
  const int perInch = frmUnitsPerInch(unit);
  if (perInch == 0) return -1;
  value = frmMulDiv(value, pixelsPerInch, perInch);
  return 0;
}

int frmDevicePixelsToUnits(int32_t& value, uint8_t unit, int pixelsPerInch, int lineHeight) {
  if (unit == UNIT_LINE_10) {
    if (lineHeight <= 0) return -1;
    value = frmMulDiv(value, 10, lineHeight);
    return 0;
  }
  const int perInch = frmUnitsPerInch(unit);
  // The resolution is the divisor here, so it is tested first; otherwise the -1 that frmMulDiv
  // answers for a zero divisor would be stored as a length.
  if (perInch == 0 || pixelsPerInch <= 0) return -1;
  value = frmMulDiv(value, perInch, pixelsPerInch);
  return 0;
}
