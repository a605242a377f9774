// LogFont to QFont and back.
#include "platform/framework/log_font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

// Converts stored fonts to Qt's and back, with sizes passing between device pixels and points at
// the given resolution or, for 0 or less, the screen's. The way out resolves the face to a family,
// and the way back resolves the base's face again to see whether the stored name can be kept.
int Dpi(int pixelsPerInch) { return pixelsPerInch > 0 ? pixelsPerInch : ScreenPixelsPerInch(); }

QFont::StyleHint HintOf(std::uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN: return QFont::Serif;
    case FF_SWISS: return QFont::SansSerif;
    case FF_MODERN: return QFont::TypeWriter;
    case FF_SCRIPT: return QFont::Cursive;
    case FF_DECORATIVE: return QFont::Decorative;
    default: return QFont::AnyStyle;
  }
}

// Windows face names and the installed families made to their metrics.
struct MetricTwin {
  const char* face;
  const char* family;
};
constexpr MetricTwin kMetricTwins[] = {
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},        {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},        {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"}, {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

QString FamilyOfKind(std::uint8_t pitchAndFamily) {
  // Fixed pitch is tested before the family bits, so a fixed-pitch roman face gets the mono
  // family.
  if ((pitchAndFamily & 0x3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
    return QStringLiteral("Liberation Mono");
  if ((pitchAndFamily & 0xF0) == FF_ROMAN) return QStringLiteral("Liberation Serif");
  return QStringLiteral("Liberation Sans");
}

}  // namespace

QString ResolveFontFamily(const QString& face, std::uint8_t pitchAndFamily) {
  // The table is asked before the installed families, so "arial" gives Liberation Sans even where
  // Arial itself is installed.
  for (const MetricTwin& twin : kMetricTwins) {
    if (face.compare(QLatin1String(twin.face), Qt::CaseInsensitive) == 0) return QString::fromLatin1(twin.family);
  }
  if (face.isEmpty() || QFontDatabase::hasFamily(face)) return face;
  const QString family = FamilyOfKind(pitchAndFamily);
  return QFontDatabase::hasFamily(family) ? family : face;
}

int ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

QFont ToQFont(const LogFont& lf, int pixelsPerInch) {
  QFont font;
  if (!lf.lfFaceName.isEmpty()) font.setFamily(ResolveFontFamily(lf.lfFaceName, lf.lfPitchAndFamily));
  // The sign is dropped: -16 and 16 both give 12 points at 96 pixels per inch (16 * 72 / 96).
  // Height 0 leaves Qt's default size.
  if (lf.lfHeight != 0) font.setPointSizeF(std::abs(lf.lfHeight) * 72.0 / Dpi(pixelsPerInch));
  // Weight 0 means no preference and becomes normal; others are held to 1 to 1000, the range QFont
  // accepts.
  font.setWeight(static_cast<QFont::Weight>(lf.lfWeight > 0 ? std::clamp(lf.lfWeight, 1, 1000) : FW_NORMAL));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setFixedPitch((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH);
  font.setStyleHint(HintOf(lf.lfPitchAndFamily));
  return font;
}

LogFont FromQFont(const QFont& font, int pixelsPerInch, const LogFont& base) {
  LogFont lf = base;
  const double points = font.pointSizeF();
  // A font sized in pixels reports -1 points, so its pixel size is used as it is. With neither
  // size the base's height stays. 12 points at 96 pixels per inch give -16.
  if (points > 0) {
    lf.lfHeight = -static_cast<std::int32_t>(std::lround(points * Dpi(pixelsPerInch) / 72.0));
  } else if (font.pixelSize() > 0) {
    lf.lfHeight = -font.pixelSize();
  }
  lf.lfWeight = font.weight();
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  const bool sameFace = !base.lfFaceName.isEmpty() &&
                        font.family() == ResolveFontFamily(base.lfFaceName, base.lfPitchAndFamily);
  lf.lfFaceName = sameFace ? base.lfFaceName : font.family().left(LF_FACESIZE - 1);
  return lf;
}
