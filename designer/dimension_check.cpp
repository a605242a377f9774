// Page and label measures typed into the set-up dialogs.
#include "designer/dimension_check.h"

#include "app/messages.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"
#include "forms/surface/unit_format.h"

namespace {

// Turns a typed measure into a stored value, or tells the user why it cannot. The text is parsed
// first, then tested for a negative value, and for the two page controls against the largest page.
// The view overload only supplies the vertical resolution and line height.
constexpr uint16_t IDS_NEGATIVE = 16720;
constexpr uint16_t IDS_NOT_A_NUMBER = 16802;
constexpr uint16_t IDS_WIDTH_TOO_BIG = 16831;
constexpr uint16_t IDS_HEIGHT_TOO_BIG = 16833;
constexpr int32_t kLargestPage = 2200;  // 22 inches, in hundredths

}  // namespace

int desValidateDimension(CTX& ctx, int controlId, const std::string& text, int32_t& value, uint8_t unit,
                         int pixelsPerInch, int lineHeight) {
  bool ok = false;
  const int32_t parsed = desParseUnitValue(ctx, text, ok, true, unit);
  if (!ok) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_A_NUMBER);
    return 0;
  }
  if (parsed < 0) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_NEGATIVE);
    return 0;
  }
  if (controlId == DIMENSION_PAGE_WIDTH || controlId == DIMENSION_PAGE_HEIGHT) {
    const bool width = controlId == DIMENSION_PAGE_WIDTH;
    // A working copy, because the converters change their argument in place. In hundredths of an
    // inch, 2200 passes and 2201 is refused.
    int32_t largest = kLargestPage;
    if (width)
      frmConvertUnits(largest, UNIT_INCH_100, unit);
    else
      desConvertUnitsY(largest, UNIT_INCH_100, unit, pixelsPerInch, lineHeight);
    if (parsed > largest) {
      // Formatted from the constant in its own unit, not from the already converted copy, which
      // would be converted twice.
      const std::string limit = width ? desFormatPixelsX(ctx, kLargestPage, UNIT_INCH_100, unit)
                                      : desFormatPixelsY(ctx, kLargestPage, UNIT_INCH_100, unit, pixelsPerInch, lineHeight);
      fwReportMessage(ctx, FWMB_ERROR, width ? IDS_WIDTH_TOO_BIG : IDS_HEIGHT_TOO_BIG, limit);
      return 0;
    }
  }
  // Reached only after every test, so a refused entry keeps the caller's old value.
  value = parsed;
  return 1;
}

int desValidateDimension(CTX& ctx, int controlId, const std::string& text, int32_t& value, uint8_t unit,
                         CFormWindowViewHelper& view) {
  return desValidateDimension(ctx, controlId, text, value, unit, view.PixelsPerInchY(), desDefaultLineHeight(view));
}
