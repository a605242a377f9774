// The box and title fonts: reading, writing and making them.
#include "app/app_fonts.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_context.h"
#include "app/profile_values.h"

namespace {

struct FontSection {
  const char* section;
  const char* face;    // default face
  const char* params;  // default FontParams
};
// The default height is already negative, so PointsToPixels leaves it alone. The title font
// differs in face and in its fifth number, the weight of 700.
constexpr FontSection kBoxFont = {"Box Font", "Times New Roman", "-13,0,0,0,0,0,0,0,0,0,0,0,0"};
constexpr FontSection kTitleFont = {"Title Font", "Arial", "-13,0,0,0,700,0,0,0,0,0,0,0,0"};

// The font is cleared first, then the face and the numbers are filled separately; fwParseLogFont
// leaves the face name untouched.
void LoadFont(const fwprofile::Reader& in, const FontSection& which, LogFont& font) {
  font = LogFont();
  font.lfFaceName = QString::fromStdString(in.Text(which.section, "FontFace", which.face, LF_FACESIZE - 1));
  fwParseLogFont(in.Text(which.section, "FontParams", which.params, 999), font);
}

void SaveFont(fwprofile::Writer& out, const FontSection& which, const LogFont& font) {
  out.Text(which.section, "FontFace", font.lfFaceName.toStdString());
  out.Text(which.section, "FontParams", fwFormatLogFont(font));
}

// A height in points becomes the character height in screen pixels, as a
// negative number (rounded like the original's MulDiv).
void PointsToPixels(LogFont& font) {
  // Zero and negative heights stay as they are. A converted height is negative, so CreateFonts and
  // CreateBoxFont can run again on the same font without scaling it twice.
  if (font.lfHeight <= 0) return;
  const long long dpi = ScreenPixelsPerInch();
  // Adding 36, half of 72, rounds to the nearest pixel: 10 points at 96 per inch give (960 + 36) /
  // 72 = 13, stored as -13. The long long factor makes the product 64 bits wide.
  font.lfHeight = static_cast<int32_t>(-((font.lfHeight * dpi + 36) / 72));
}

}  // namespace

void fwParseLogFont(const std::string& params, LogFont& font) {
  long values[13] = {};
  const char* p = params.c_str();
  for (long& value : values) {
    char* end = nullptr;
    value = std::strtol(p, &end, 10);
    // No digits here ends the reading, so an empty item is not skipped: "-13,,5" gives -13 and
    // then twelve zeros.
    if (end == p) {
      value = 0;
      break;
    }
    p = end;
    while (*p == ' ') ++p;
    // Spaces before a comma are passed over above, and strtol skips those after it. Anything else
    // ends the list, leaving the remaining numbers 0.
    if (*p != ',') break;
    ++p;
  }
  font.lfHeight = static_cast<int32_t>(values[0]);
  font.lfWidth = static_cast<int32_t>(values[1]);
  font.lfEscapement = static_cast<int32_t>(values[2]);
  font.lfOrientation = static_cast<int32_t>(values[3]);
  font.lfWeight = static_cast<int32_t>(values[4]);
  font.lfItalic = static_cast<uint8_t>(values[5]);
  font.lfUnderline = static_cast<uint8_t>(values[6]);
  font.lfStrikeOut = static_cast<uint8_t>(values[7]);
  font.lfCharSet = static_cast<uint8_t>(values[8]);
  font.lfOutPrecision = static_cast<uint8_t>(values[9]);
  font.lfClipPrecision = static_cast<uint8_t>(values[10]);
  font.lfQuality = static_cast<uint8_t>(values[11]);
  font.lfPitchAndFamily = static_cast<uint8_t>(values[12]);
}

std::string fwFormatLogFont(const LogFont& f) {
  char text[200];
  // The order must match the indexes in fwParseLogFont. Five 32-bit numbers of up to 11
  // characters, eight bytes of up to 3 and twelve commas make 91 characters, well within the
  // buffer.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%u,%u,%u,%u,%u,%u,%u,%u", f.lfHeight, f.lfWidth,
                f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut,
                f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily);
  return text;
}

// Both descriptions must be loaded before CreateFonts, which converts their heights and builds
// both QFonts.
void fwLoadFonts(CAppContext& ctx, const fwprofile::Reader& in) {
  LoadFont(in, kBoxFont, ctx.boxLogFont);
  LoadFont(in, kTitleFont, ctx.titleLogFont);
  ctx.CreateFonts();
}

// The heights written are those held in the context, after conversion: a height of 10 read at 96
// pixels per inch is saved as -13.
void fwSaveFonts(const CAppContext& ctx, fwprofile::Writer& out) {
  SaveFont(out, kBoxFont, ctx.boxLogFont);
  SaveFont(out, kTitleFont, ctx.titleLogFont);
}

void CAppContext::CreateFonts() {
  PointsToPixels(boxLogFont);
  PointsToPixels(titleLogFont);
  boxFont = ToQFont(boxLogFont);
  titleFont = ToQFont(titleLogFont);
}

// Converts the shared box description in place but puts the result in the caller's font; the
// boxFont member is not changed.
void CAppContext::CreateBoxFont(QFont& font) {
  PointsToPixels(boxLogFont);
  font = ToQFont(boxLogFont);
}
