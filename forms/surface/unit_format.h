// Lengths in form units as the designers show and read them: a stored
// value (hundredths of an inch, tenths of a millimetre, points, tenths of a
// text line) as a number with two decimals and, with its unit's name,
// "1.00 inches"; a number typed in the form's unit back to the stored
// value; and stored values to pixels of a device and back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi.h"

class CTX;
class CFormDevice;
class CFormWindowViewHelper;

// Form units to pixels of a device (null: the screen) and back. Each
// answers 0, or -1 for a unit it cannot convert (tenths of a line
// horizontally, an unknown code), leaving the value as it was.
//   units to pixels: inches and points rounded half away from zero, tenths
//     of a millimetre and tenths of a line truncated toward zero;
//   pixels to units: inches and points up when the fraction is 0.5 or more
//     (negatives therefore toward zero), the others truncated.
// A line is the height plus external leading of `font` on the device.
// Values kept in 16 bits are clamped to their range rather than wrapped, so
// a box 500 inches wide stays the widest box there can be.
int desUnitsToPixelsX(CFormDevice* dc, int16_t& value, uint8_t unit);
int desUnitsToPixelsXUnsigned(CFormDevice* dc, uint16_t& value, uint8_t unit);
int desUnitsToPixelsY(CFormDevice* dc, int32_t& value, uint8_t unit, const LOGFONT& font);
// As desUnitsToPixelsY, the result at most 32767.
int desUnitsToPixelsYClamped(CFormDevice* dc, int16_t& value, uint8_t unit, const LOGFONT& font);
int desPixelsToUnitsX(CFormDevice* dc, int16_t& value, uint8_t unit);
int desPixelsToUnitsY(CFormDevice* dc, int16_t& value, uint8_t unit, const LOGFONT& font);

// The stored value as a number in the unit (value / 100, / 10 or / 1),
// two decimals, as the engine formats numbers.
std::string desFormatNumber(const CTX& ctx, int32_t value, uint8_t unit);
// The number typed (in the locale's way) as the stored value of the unit,
// rounded half away from zero and kept within 32 bits; `valid` false, and
// 0, when the text is not a number or is negative without `negatives`.
int32_t desParseUnitValue(const CTX& ctx, const std::string& text, bool& valid, bool negatives, uint8_t unit);
// desFormatNumber, a blank and the unit's name ("inches", "mm", "points",
// "lines").
std::string desFormatUnitValue(const CTX& ctx, int32_t value, uint8_t unit);
// A value of one fixed unit shown in another (horizontally; vertically,
// where tenths of a text line are measured with `lineHeight` pixels at
// `pixelsPerInch`, or with the helper's default font).
std::string desFormatPixelsX(const CTX& ctx, int32_t value, uint8_t from, uint8_t to);
std::string desFormatPixelsY(const CTX& ctx, int32_t value, uint8_t from, uint8_t to, int pixelsPerInch, int lineHeight);
std::string desFormatPixelsYForView(const CTX& ctx, int32_t value, uint8_t from, uint8_t to,
                                    CFormWindowViewHelper& helper);
// The line height of the view's default font (the first box's first
// item's font), which measures tenths of a text line.
int desDefaultLineHeight(CFormWindowViewHelper& helper);
// A value of one unit in another vertically, through the line height for
// tenths of a line: 0, or -1 when it cannot be converted.
int desConvertUnitsY(int32_t& value, uint8_t from, uint8_t to, int pixelsPerInch, int lineHeight);
