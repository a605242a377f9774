// ImageEditCtx: the annotation tool defaults in the settings file.
#include "app/image_edit_ctx.h"

#include "app/app_fonts.h"
#include "app/dialogs/gdi_utils.h"
#include "app/profile_values.h"

namespace {
constexpr char kSection[] = "Imaging";
constexpr size_t kMaxFace = 32;
constexpr size_t kMaxParams = 1000;
}  // namespace

const uint32_t g_stdColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                  0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                  0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

ImageEditCtx& fwImageEditCtx() {
  static ImageEditCtx defaults;
  return defaults;
}

int imgPaletteIndex(uint32_t colour) {
  for (int i = 0; i < kStdColorCount; ++i)
    if (g_stdColors[i] == (colour & 0xFFFFFF)) return i;
  return 0;
}

void ImageEditCtx::Load(const fwprofile::Reader& in) {
  lineStyle = static_cast<int16_t>(in.Int(kSection, "LineStyle", 0));
  lineThickness = static_cast<int16_t>(in.Int(kSection, "LineThickness", 1));
  foreColor = in.Int(kSection, "ForeColor", 9);
  backColor = in.Int(kSection, "BackColor", 11);
  const std::string face = in.Text(kSection, "FontFace", "", kMaxFace);
  const std::string params = in.Text(kSection, "FontParams", "", kMaxParams);
  hasFont = !face.empty() || !params.empty();
  font = LogFont{};
  if (hasFont) {
    fwParseLogFont(params, font);
    font.lfFaceName = QString::fromStdString(face).left(LF_FACESIZE - 1);
    if (font.lfHeight > 0) font.lfHeight = fwPointsToHeight(font.lfHeight);
    if (font.lfHeight >= -3 && font.lfHeight <= 0) font.lfHeight = -4;
  }
  Validate();
}

void ImageEditCtx::Validate() {
  if (lineStyle < 0 || lineStyle > 4) lineStyle = 0;
  if (lineThickness < 1 || lineThickness > 10) lineThickness = 1;
  // An index beyond the palette would read past it when drawn.
  if (foreColor < 0 || foreColor >= kStdColorCount) foreColor = 9;
  if (backColor < 0 || backColor >= kStdColorCount) backColor = 11;
}

void ImageEditCtx::Save(fwprofile::Writer& out) const {
  out.Int(kSection, "LineStyle", lineStyle);
  out.Int(kSection, "LineThickness", lineThickness);
  out.Int(kSection, "ForeColor", foreColor);
  out.Int(kSection, "BackColor", backColor);
  if (!hasFont || font.lfFaceName.isEmpty()) return;
  out.Text(kSection, "FontFace", font.lfFaceName.toStdString());
  out.Text(kSection, "FontParams", fwFormatLogFont(font));
}
