// Lengths in form units as the designers show and read them: a stored
// value (hundredths of an inch, tenths of a millimetre, points, tenths of a
// text line) as a number with two decimals and, with its unit's name,
// "1.00 inches"; and a number typed in the form's unit back to the stored
// value.
#pragma once

#include <cstdint>
#include <string>

class CTX;
class CFormWindowViewHelper;

// The stored value as a number in the unit (value / 100, / 10 or / 1),
// two decimals, as the engine formats numbers.
std::string desFormatNumber(const CTX& ctx, int32_t value, uint8_t unit);
// The number typed as the stored value of the unit; `ok` false when the
// text is not a number.
int32_t desParseUnitValue(const CTX& ctx, const std::string& text, bool& ok, uint8_t unit);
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
