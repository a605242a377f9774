// Plain graphics records the program keeps in its stored layouts and passes
// between windows: colours, rectangles and font descriptions. Header only and
// free of Qt, so that stored-layout code can use them anywhere; conversion to
// Qt's colours, rectangles and fonts happens where things are painted.
#pragma once

#include <cstdint>
#include <string>

// A colour as stored: 0x00BBGGRR.
using COLORREF = uint32_t;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// A rectangle in pixels; right and bottom lie just outside it, so the width
// is right - left.
struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  void Offset(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  bool operator==(const RECT&) const = default;
};

// A font description. The height is in device pixels: negative for the
// character height, positive for the cell height.
struct LOGFONT {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;  // 400 regular, 700 bold
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;  // UTF-8, at most 31 bytes in stored records

  bool operator==(const LOGFONT&) const = default;
};
