// Lengths in form units for the designers' dialogs and messages.
#include "forms/surface/unit_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/intl.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/form_device.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"

namespace {

// Indexed by the unit code less one, so the order must follow the UNIT_ codes.
constexpr uint16_t kUnitNames[] = {20963, 20964, 20966, 20965};  // inches, mm, points, lines

// Stored steps per displayed unit: 125 is 1.25 for hundredths of an inch and 12.5 for tenths.
// Points and unknown codes divide by 1.
int Divisor(uint8_t unit) { return unit == UNIT_INCH_100 ? 100 : unit == UNIT_MM_10 || unit == UNIT_LINE_10 ? 10 : 1; }

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(x + 0.5)
// alone would give -2.
double RoundAway(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

// Up by one when the fraction is 0.5 or more, then toward zero.
double RoundUpFraction(double x) {
  // A negative x has a fraction of zero or below, so it is never raised: 2.5 gives 3, but -2.7
  // gives -2.
  if (x - std::trunc(x) >= 0.5) x += 1;
  return std::trunc(x);
}

// The limits are applied while the value is still a double, because casting one outside T's range
// is undefined behaviour.
template <class T>
T Clamp(double x) {
  return static_cast<T>(std::clamp<double>(x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// The device's lengths: pixels per inch across or down, and the line
// height of a font.
struct DeviceMeasure {
  // Must be declared before dc, which may be bound to it in the constructor; members are
  // initialised in declaration order.
  CScreenDC screen;
  CFormDevice& dc;
  explicit DeviceMeasure(CFormDevice* given) : dc(given ? *given : screen) {}
  int LineHeight(const LOGFONT& font) const { return dc.Metrics(dc.MakeFont(font)).LineHeight(); }
};

// Units to pixels; false for a unit that has no such conversion.
bool ToPixels(double value, uint8_t unit, int dpi, int lineHeight, double& pixels) {
  // One inch is 100, 72 or 254 steps of the first three units. At 96 dpi, 100 tenths of a
  // millimetre come to 37.8 pixels and are cut to 37.
  switch (unit) {
    case UNIT_INCH_100: pixels = RoundAway(value * dpi / 100); return true;
    case UNIT_POINT: pixels = RoundAway(value * dpi / 72); return true;
    case UNIT_MM_10: pixels = std::trunc(value * dpi / 254); return true;
    case UNIT_LINE_10:
      // The horizontal callers pass 0 as the line height, which is how tenths of a line are
      // refused across.
      if (lineHeight <= 0) return false;
      pixels = std::trunc(value * lineHeight / 10);
      return true;
    default: return false;
  }
}

// The inverse of ToPixels, though a round trip can lose a little: at 96 dpi, 100 tenths of a
// millimetre become 37 pixels, and those come back as 97.
bool ToUnits(double pixels, uint8_t unit, int dpi, int lineHeight, double& value) {
  // The resolution is a divisor here, unlike in ToPixels.
  if (dpi <= 0) return false;
  switch (unit) {
    case UNIT_INCH_100: value = RoundUpFraction(pixels * 100 / dpi); return true;
    case UNIT_POINT: value = RoundUpFraction(pixels * 72 / dpi); return true;
    case UNIT_MM_10: value = std::trunc(pixels * 254 / dpi); return true;
    case UNIT_LINE_10:
      if (lineHeight <= 0) return false;
      value = std::trunc(pixels * 10 / lineHeight);
      return true;
    default: return false;
  }
}

}  // namespace

int desUnitsToPixelsX(CFormDevice* dc, int16_t& value, uint8_t unit) {
  const DeviceMeasure device(dc);
  double pixels = 0;
  if (!ToPixels(value, unit, device.dc.PixelsPerInchX(), 0, pixels)) return -1;
  // A large value can leave 16 bits at a high resolution: 32767 hundredths of an inch at 300 dpi
  // is 98301 pixels, stored as 32767.
  value = Clamp<int16_t>(pixels);
  return 0;
}

int desUnitsToPixelsXUnsigned(CFormDevice* dc, uint16_t& value, uint8_t unit) {
  const DeviceMeasure device(dc);
  double pixels = 0;
  if (!ToPixels(value, unit, device.dc.PixelsPerInchX(), 0, pixels)) return -1;
  value = Clamp<uint16_t>(pixels);
  return 0;
}

int desUnitsToPixelsY(CFormDevice* dc, int32_t& value, uint8_t unit, const LOGFONT& font) {
  const DeviceMeasure device(dc);
  double pixels = 0;
  // The font is created and measured only for tenths of a line; the other units ignore the height.
  const int lineHeight = unit == UNIT_LINE_10 ? device.LineHeight(font) : 0;
  if (!ToPixels(value, unit, device.dc.PixelsPerInchY(), lineHeight, pixels)) return -1;
  value = Clamp<int32_t>(pixels);
  return 0;
}

int desUnitsToPixelsYClamped(CFormDevice* dc, int16_t& value, uint8_t unit, const LOGFONT& font) {
  // Converts in a 32-bit copy, so the result is narrowed by clamping and a failure leaves the
  // caller's value alone.
  int32_t wide = value;
  if (desUnitsToPixelsY(dc, wide, unit, font) != 0) return -1;
  value = Clamp<int16_t>(wide);
  return 0;
}

int desPixelsToUnitsX(CFormDevice* dc, int16_t& value, uint8_t unit) {
  const DeviceMeasure device(dc);
  double units = 0;
  if (!ToUnits(value, unit, device.dc.PixelsPerInchX(), 0, units)) return -1;
  value = Clamp<int16_t>(units);
  return 0;
}

int desPixelsToUnitsY(CFormDevice* dc, int16_t& value, uint8_t unit, const LOGFONT& font) {
  const DeviceMeasure device(dc);
  double units = 0;
  const int lineHeight = unit == UNIT_LINE_10 ? device.LineHeight(font) : 0;
  if (!ToUnits(value, unit, device.dc.PixelsPerInchY(), lineHeight, units)) return -1;
  value = Clamp<int16_t>(units);
  return 0;
}

std::string desFormatNumber(const CTX& ctx, int32_t value, uint8_t unit) {
  std::string text;
  // The cast keeps the division from being an integer one, which would turn 125 hundredths into 1
  // instead of 1.25.
  intlFormatNumber(ctx, static_cast<double>(value) / Divisor(unit), FMT_NUMBER | FMT_LEADING_ZERO, 2, text);
  return text;
}

int32_t desParseUnitValue(const CTX& ctx, const std::string& text, bool& valid, bool negatives, uint8_t unit) {
  // Blanks are trimmed at both ends first, because the parse must consume the whole remaining text
  // to count as valid.
  std::string trimmed = text;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
  size_t start = 0;
  while (start < trimmed.size() && std::isspace(static_cast<unsigned char>(trimmed[start]))) ++start;
  trimmed.erase(0, start);
  double number = 0;
  int consumed = 0;
  valid = !trimmed.empty() && intlParseNumber(ctx, trimmed, number, &consumed) == ST_OK &&
          consumed == static_cast<int>(trimmed.size()) && std::isfinite(number) && (negatives || number >= 0);
  if (!valid) return 0;
  // Scales to stored steps before rounding: 1.25 in a unit of tenths is 12.5 and becomes 13.
  // Numbers too large for 32 bits end at the limit and still count as valid.
  return Clamp<int32_t>(std::trunc(RoundAway(number * Divisor(unit))));
}

std::string desFormatUnitValue(const CTX& ctx, int32_t value, uint8_t unit) {
  std::string text = desFormatNumber(ctx, value, unit);
  std::string name;
  // The range check guards the table index; for any other code the name stays empty and the text
  // ends with the blank.
  if (unit >= UNIT_INCH_100 && unit <= UNIT_LINE_10) wuLoadString(ctx, name, kUnitNames[unit - 1]);
  return text + " " + name;
}

// The value comes in the unit `from`, not in pixels, and is converted in the local copy.
std::string desFormatPixelsX(const CTX& ctx, int32_t value, uint8_t from, uint8_t to) {
  frmConvertUnits(value, from, to);
  return desFormatUnitValue(ctx, value, to);
}

int desConvertUnitsY(int32_t& value, uint8_t from, uint8_t to, int pixelsPerInch, int lineHeight) {
  // Tenths of a line have no fixed length, so if either side uses them the conversion goes through
  // device pixels. With 96 pixels per inch and 16-pixel lines, one inch is 96 pixels, or 60
  // tenths.
  if (from != UNIT_LINE_10 && to != UNIT_LINE_10) return frmConvertUnits(value, from, to);
  int32_t pixels = value;
  if (frmUnitsToDevicePixels(pixels, from, pixelsPerInch, lineHeight) != 0 ||
      frmDevicePixelsToUnits(pixels, to, pixelsPerInch, lineHeight) != 0)
    return -1;
  // Stored only once both steps have succeeded, so a failure in the second does not leave a pixel
  // count in value.
  value = pixels;
  return 0;
}

std::string desFormatPixelsY(const CTX& ctx, int32_t value, uint8_t from, uint8_t to, int pixelsPerInch,
                             int lineHeight) {
  desConvertUnitsY(value, from, to, pixelsPerInch, lineHeight);
  return desFormatUnitValue(ctx, value, to);
}

int desDefaultLineHeight(CFormWindowViewHelper& helper) {
  const CBox* first = helper.GetFirstBox();
  // Font 0 stands in when the view has no box or its first box has no items.
  const uint16_t font = first && !first->m_items.empty() ? first->m_items.front().font : 0;
  return helper.FontMetrics(font).LineHeight();
}

std::string desFormatPixelsYForView(const CTX& ctx, int32_t value, uint8_t from, uint8_t to,
                                    CFormWindowViewHelper& helper) {
  // Resolution and line height both come from the same helper, so they measure the same device.
  return desFormatPixelsY(ctx, value, from, to, helper.PixelsPerInchY(), desDefaultLineHeight(helper));
}
