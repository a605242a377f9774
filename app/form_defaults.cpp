// FORMDEFAULTS: the built-in defaults and section [FormSettings].
#include "app/form_defaults.h"

#include <QGuiApplication>
#include <QPalette>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/profile_values.h"
#include "engine/intl.h"

namespace {

// Every key of [FormSettings] but UseDefaults and the two undo keys, with
// its INI default; colours (default: unchanged) are flagged.
template <class Defaults, class F>
void ForEachKey(Defaults& d, F&& f) {
  // ReadFormSettings and WriteFormSettings both walk this list, so a key added here is read and
  // written alike. The third argument stands in for a missing key once the user has his own
  // settings; it is not always the built-in value: BoxRecLabelWidth is 150 here but 100 in the
  // U.S. defaults.
  constexpr bool kColour = true;
  f("RegFontColor", d.RegFontColor, 0, kColour);
  f("BoldFontColor", d.BoldFontColor, 0, kColour);
  f("XUnits", d.XUnits, 1, false);
  f("YUnits", d.YUnits, 1, false);
  f("FormFlags", d.FormFlags, 16, false);
  f("FormBkgColor", d.FormBkgColor, 0, kColour);
  f("ApplyBkgOpt", d.ApplyBkgOpt, 1, false);
  f("BoxXOffset", d.BoxXOffset, 5, false);
  f("BoxYOffset", d.BoxYOffset, 5, false);
  f("BoxWidth", d.BoxWidth, 400, false);
  f("BoxHeight", d.BoxHeight, 50, false);
  f("BoxMinLines", d.BoxMinLines, 0, false);
  f("BoxFlags", d.BoxFlags, 0, false);
  f("BoxBkgColor", d.BoxBkgColor, 0, kColour);
  f("BoxRecFlags", d.BoxRecFlags, 2053, false);
  f("BoxRecLabel", d.BoxRecLabel, 1, false);
  f("BoxRecMaxLines", d.BoxRecMaxLines, 3, false);
  f("BoxRecLabelWidth", d.BoxRecLabelWidth, 150, false);
  f("BoxRptFlags", d.BoxRptFlags, 4, false);
  f("BoxRptLabel", d.BoxRptLabel, 8, false);
  f("BoxRptMaxLines", d.BoxRptMaxLines, 0, false);
  f("BoxRptLabelWidth", d.BoxRptLabelWidth, 150, false);
  f("YQBEUnits", d.YQBEUnits, 1, false);
  f("BoxQBEYOffset", d.BoxQBEYOffset, 5, false);
  f("BoxQBEFlags", d.BoxQBEFlags, 4, false);
  f("BoxQBELabel", d.BoxQBELabel, 8, false);
  f("BoxQBEMaxLines", d.BoxQBEMaxLines, 0, false);
  f("BoxQBELabelWidth", d.BoxQBELabelWidth, 150, false);
  f("PageFlags", d.PageFlags, 8, false);
  f("PageLength", d.PageLength, 1100, false);
  f("PageWidth", d.PageWidth, 850, false);
  f("PageTopMargin", d.PageTopMargin, 100, false);
  f("PageLeftMargin", d.PageLeftMargin, 100, false);
  f("PageBottomMargin", d.PageBottomMargin, 100, false);
  f("PageRightMargin", d.PageRightMargin, 100, false);
}

// The system's window colour, the background of new forms and boxes.
uint32_t WindowColour() {
  // The palette belongs to a GUI application. Without one, as in a console run, the background is
  // white.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return fwprofile::Rgb(255, 255, 255);
  const QColor c = QGuiApplication::palette().color(QPalette::Base);
  return fwprofile::Rgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                        static_cast<uint8_t>(c.blue()));
}

// Device pixels in form units: hundredths of an inch (1) or tenths of a
// millimetre (2).
int PixelsToUnits(int pixels, int pixelsPerInch, int unit) {
  // A device that gives no resolution cannot be converted; the caller's test for length and width
  // >= 0 drops the -1 and keeps the built-in size.
  if (pixelsPerInch <= 0) return -1;
  // The long long keeps the product from overflowing an int. 6600 pixels at 600 per inch give 6600
  // * 100 / 600 = 1100 hundredths of an inch, or 6600 * 254 / 600 = 2794 tenths of a millimetre; a
  // fraction is cut off.
  const long long perInch = unit == 1 ? 100 : 254;
  return static_cast<int>(pixels * perInch / pixelsPerInch);
}

}  // namespace

// Works in two steps: the whole record is filled for the measurement system, then the printer's
// page may replace the length and width. The margins stay as built in, whatever the page.
void fwInitPageSetup(const CTX& ctx, FORMDEFAULTS& d, const PrinterPage* page) {
  const bool us = intlMeasureSetting(ctx) == 1;
  // Each pair is one size in both units: 400 hundredths of an inch is 4 inches, or 1016 tenths of
  // a millimetre; 5 hundredths is 12.7 tenths, rounded to 13.
  auto pick = [us](int usValue, int metricValue) { return static_cast<int16_t>(us ? usValue : metricValue); };
  const uint32_t window = WindowColour();
  // Everything the record held goes here, the undo settings too, so call this before reading the
  // user's values and not after.
  d = FORMDEFAULTS();
  d.UseDefaults = 1;
  d.RegFontColor = 0;
  d.BoldFontColor = 0;
  d.XUnits = us ? 1 : 2;
  d.YUnits = us ? 1 : 2;
  d.FormFlags = 0x210;
  d.UndoLevels = 4;
  d.UndoBufferInitSize = 4096;
  d.FormBkgColor = window;
  d.ApplyBkgOpt = 1;
  d.BoxXOffset = pick(5, 13);
  d.BoxYOffset = pick(5, 13);
  d.BoxWidth = pick(400, 1016);
  d.BoxHeight = pick(50, 127);
  d.BoxMinLines = 0;
  d.BoxFlags = 0;
  d.BoxBkgColor = window;
  d.BoxRecFlags = 2053;
  d.BoxRecLabel = 1;
  d.BoxRecMaxLines = 3;
  d.BoxRecLabelWidth = pick(100, 254);
  d.BoxRptFlags = 4;
  d.BoxRptLabel = 8;
  d.BoxRptMaxLines = 0;
  d.BoxRptLabelWidth = pick(100, 254);
  // Unit 4 is tenths of a text line in both systems, so the offset of 5 below, half a line, needs
  // no metric twin.
  d.YQBEUnits = 4;
  d.BoxQBEYOffset = 5;
  d.BoxQBEFlags = 2053;
  d.BoxQBELabel = 1;
  d.BoxQBEMaxLines = 5;
  d.BoxQBELabelWidth = pick(100, 254);
  d.PageFlags = 8;
  d.PageLength = pick(1100, 2794);
  d.PageWidth = pick(850, 2159);
  d.PageTopMargin = pick(100, 254);
  d.PageLeftMargin = pick(100, 254);
  d.PageBottomMargin = pick(100, 254);
  d.PageRightMargin = pick(100, 254);
  d.reserved = 0;

  if (!page || page->width <= 0 || page->height <= 0) return;
  // A page beyond 24 inches is no real printer's: keep the built-in size.
  const int limit = us ? 2400 : 6096;
  // XUnits and YUnits were set to 1 or 2 above, the only units PixelsToUnits tells apart.
  const int length = PixelsToUnits(page->height, page->pixelsPerInchY, d.YUnits);
  const int width = PixelsToUnits(page->width, page->pixelsPerInchX, d.XUnits);
  // Length and width are judged separately, so one may come from the printer while the other stays
  // built in. The limit also keeps both within int16_t.
  if (length >= 0 && length <= limit) d.PageLength = static_cast<int16_t>(length);
  if (width >= 0 && width <= limit) d.PageWidth = static_cast<int16_t>(width);
}

void CTrlAppOptions::ReadFormSettings(const std::string& file, const std::string&, const PrinterPage* page) {
  FORMDEFAULTS& d = formDefaults;
  const fwprofile::Reader in(file);
  d.UndoLevels = static_cast<int16_t>(in.Int(kFormSettingsSection, "UndoLevels", 4));
  // A value out of range goes back to 4 and is not cut to the nearest bound: 51 gives 4, not 50.
  if (d.UndoLevels < 0 || d.UndoLevels > 50) d.UndoLevels = 4;
  d.UndoBufferInitSize = in.Int(kFormSettingsSection, "UndoBufferInitSize", 4096);
  d.UseDefaults = static_cast<uint8_t>(in.Int(kFormSettingsSection, "UseDefaults", 1));
  // The other fields keep what they held before the call; the built-in values are not filled in
  // here.
  if (d.UseDefaults) return;
  ForEachKey(d, [&](const char* key, auto& field, int def, bool colour) {
    using T = std::remove_reference_t<decltype(field)>;
    // The lambda is compiled for each field type, and if constexpr leaves the colour call out for
    // all but the 32-bit fields. Colours take no default from the list.
    if (colour) {
      if constexpr (std::is_same_v<T, uint32_t>) in.Colour(kFormSettingsSection, key, field);
    } else {
      field = static_cast<T>(in.Int(kFormSettingsSection, key, def));
    }
  });
  // Units the program does not know make every size meaningless.
  if (d.XUnits < 1 || d.XUnits > 3 || d.YUnits < 1 || d.YUnits > 4) {
    if (owner) {
      fwInitPageSetup(*owner, d, page);
    } else {
      // With no owner, a fresh context supplies the measurement system.
      fwInitPageSetup(CTX(), d, page);
    }
  }
}

void CTrlAppOptions::WriteFormSettings(fwprofile::Writer& out) const {
  const FORMDEFAULTS& d = formDefaults;
  out.Int(kFormSettingsSection, "UndoLevels", d.UndoLevels);
  out.Int(kFormSettingsSection, "UndoBufferInitSize", d.UndoBufferInitSize);
  out.Int(kFormSettingsSection, "UseDefaults", d.UseDefaults);
  // While the built-in defaults stand, the other keys are neither written nor deleted here.
  if (!d.UseDefaults) {
    ForEachKey(d, [&](const char* key, const auto& field, int, bool colour) {
      if (colour) {
        out.Colour(kFormSettingsSection, key, static_cast<uint32_t>(field));
      } else {
        out.Int(kFormSettingsSection, key, field);
      }
    });
  }
}
