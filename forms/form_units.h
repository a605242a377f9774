// Form units: the units a form stores its geometry in, and their
// conversion to pixels of an output device and back.
//
// A form has a horizontal and a vertical unit code. Units 1, 2 and 3 are
// fixed lengths; the vertical code may also be 4, a tenth of a text line,
// whose length is the line height (height plus external leading) of a font
// on the output device. Every conversion answers 0, or -1 for a unit it
// cannot convert, and changes the value in place only on success.
#pragma once

#include <cstdint>

enum : uint8_t {
  UNIT_INCH_100 = 1,   // 1/100 inch
  UNIT_MM_10 = 2,      // 1/10 millimetre
  UNIT_POINT = 3,      // 1/72 inch
  UNIT_LINE_10 = 4,    // 1/10 of a text line (vertical only)
};

// a * b / c, rounded half away from zero; -1 when c is 0 or the result does
// not fit, as the system's own integer helper answers.
int32_t frmMulDiv(int32_t a, int32_t b, int32_t c);

// How many of a fixed unit make an inch: 100, 254 or 72; 0 for any other.
int frmUnitsPerInch(uint8_t unit);

// Between fixed units (1 to 3), through inches in floating point, rounded
// half away from zero. Equal units leave the value.
int frmConvertUnits(int32_t& value, uint8_t from, uint8_t to);
int frmConvertUnitsShort(int16_t& value, uint8_t from, uint8_t to);

// Form units to pixels at `pixelsPerInch` (MulDiv); unit 4 counts tenths of
// `lineHeight`, and fails when no line height is given (horizontal values).
int frmUnitsToDevicePixels(int32_t& value, uint8_t unit, int pixelsPerInch, int lineHeight = 0);
int frmDevicePixelsToUnits(int32_t& value, uint8_t unit, int pixelsPerInch, int lineHeight = 0);
