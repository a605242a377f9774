// LogFont: a font as the program describes and stores it (face, height in
// device units, weight, style bits), and its conversions to and from QFont.
//
// The height follows the original convention: negative is the character
// height (the em) in pixels of the device, positive the cell height (which
// is taken as the character height here), 0 the default size. Pixels become
// points at the device's vertical pixels per inch, which the conversions
// take; the screen's by default.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

// Weights (lfWeight).
enum : int {
  FW_DONTCARE = 0,
  FW_THIN = 100,
  FW_LIGHT = 300,
  FW_NORMAL = 400,
  FW_MEDIUM = 500,
  FW_SEMIBOLD = 600,
  FW_BOLD = 700,
  FW_HEAVY = 900,
};

// Pitch (low two bits of lfPitchAndFamily) and family (high four bits).
enum : std::uint8_t {
  DEFAULT_PITCH = 0,
  FIXED_PITCH = 1,
  VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00,
  FF_ROMAN = 0x10,
  FF_SWISS = 0x20,
  FF_MODERN = 0x30,
  FF_SCRIPT = 0x40,
  FF_DECORATIVE = 0x50,
};

constexpr int LF_FACESIZE = 32;  // the face name holds at most 31 characters

struct LogFont {
  std::int32_t lfHeight = 0;        // see above
  std::int32_t lfWidth = 0;         // average character width; 0 chooses by the height
  std::int32_t lfEscapement = 0;    // angle of the text line, tenths of degrees
  std::int32_t lfOrientation = 0;   // angle of each character, tenths of degrees
  std::int32_t lfWeight = 0;        // 0 (don't care) or 100 to 900
  std::uint8_t lfItalic = 0;        // non-zero: italic
  std::uint8_t lfUnderline = 0;     // non-zero: underlined
  std::uint8_t lfStrikeOut = 0;     // non-zero: struck out
  std::uint8_t lfCharSet = 0;       // character set code, kept as given
  std::uint8_t lfOutPrecision = 0;  // kept as given
  std::uint8_t lfClipPrecision = 0; // kept as given
  std::uint8_t lfQuality = 0;       // kept as given
  std::uint8_t lfPitchAndFamily = 0;
  QString lfFaceName;               // at most LF_FACESIZE - 1 characters

  bool operator==(const LogFont&) const = default;
};

// The screen's vertical pixels per inch.
int ScreenPixelsPerInch();

// The installed family that shows a stored face name, the same on every
// run: the face itself when it is installed; for the Windows names forms
// store (Times New Roman, Arial, Courier New, ...) the metric-compatible
// Liberation family; for any other face that is not installed, the
// Liberation family of its kind (roman: serif, modern or fixed pitch: mono,
// else sans). Left to the font matching of the system only when that
// family is not installed either.
QString ResolveFontFamily(const QString& face, std::uint8_t pitchAndFamily);

// The QFont of a LogFont on a device of `pixelsPerInch` (0: the screen's),
// its face resolved by ResolveFontFamily.
QFont ToQFont(const LogFont& lf, int pixelsPerInch = 0);
// The LogFont of a QFont: negative height rounded to whole pixels of the
// device, the face cut to 31 characters; the fields Qt has no part in are
// taken from `base`, and so is the face when the font's family is the one
// `base`'s face resolves to (a stored "Arial" stays "Arial").
LogFont FromQFont(const QFont& font, int pixelsPerInch = 0, const LogFont& base = {});
