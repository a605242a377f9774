// Lengths in form units for the designers' dialogs and messages.
#include "forms/surface/unit_format.h"

#include <cmath>

#include "engine/intl.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"

namespace {

constexpr uint16_t kUnitNames[] = {20963, 20964, 20966, 20965};  // inches, mm, points, lines

int Divisor(uint8_t unit) { return unit == UNIT_INCH_100 ? 100 : unit == UNIT_MM_10 || unit == UNIT_LINE_10 ? 10 : 1; }

}  // namespace

std::string desFormatNumber(const CTX& ctx, int32_t value, uint8_t unit) {
  std::string text;
  intlFormatNumber(ctx, static_cast<double>(value) / Divisor(unit), FMT_NUMBER | FMT_LEADING_ZERO, 2, text);
  return text;
}

int32_t desParseUnitValue(const CTX& ctx, const std::string& text, bool& ok, uint8_t unit) {
  std::string trimmed = text;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
  size_t start = 0;
  while (start < trimmed.size() && std::isspace(static_cast<unsigned char>(trimmed[start]))) ++start;
  trimmed.erase(0, start);
  double number = 0;
  int consumed = 0;
  ok = !trimmed.empty() && intlParseNumber(ctx, trimmed, number, &consumed) == ST_OK &&
       consumed == static_cast<int>(trimmed.size()) && std::isfinite(number);
  if (!ok) return 0;
  const double stored = std::round(number * Divisor(unit));
  if (stored > INT32_MAX || stored < INT32_MIN) {
    ok = false;
    return 0;
  }
  return static_cast<int32_t>(stored);
}

std::string desFormatUnitValue(const CTX& ctx, int32_t value, uint8_t unit) {
  std::string text = desFormatNumber(ctx, value, unit);
  std::string name;
  if (unit >= UNIT_INCH_100 && unit <= UNIT_LINE_10) wuLoadString(ctx, name, kUnitNames[unit - 1]);
  return text + " " + name;
}

std::string desFormatPixelsX(const CTX& ctx, int32_t value, uint8_t from, uint8_t to) {
  frmConvertUnits(value, from, to);
  return desFormatUnitValue(ctx, value, to);
}

int desConvertUnitsY(int32_t& value, uint8_t from, uint8_t to, int pixelsPerInch, int lineHeight) {
  if (from != UNIT_LINE_10 && to != UNIT_LINE_10) return frmConvertUnits(value, from, to);
  int32_t pixels = value;
  if (frmUnitsToDevicePixels(pixels, from, pixelsPerInch, lineHeight) != 0 ||
      frmDevicePixelsToUnits(pixels, to, pixelsPerInch, lineHeight) != 0)
    return -1;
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
  const uint16_t font = first && !first->m_items.empty() ? first->m_items.front().font : 0;
  return helper.FontMetrics(font).LineHeight();
}

std::string desFormatPixelsYForView(const CTX& ctx, int32_t value, uint8_t from, uint8_t to,
                                    CFormWindowViewHelper& helper) {
  return desFormatPixelsY(ctx, value, from, to, helper.PixelsPerInchY(), desDefaultLineHeight(helper));
}
