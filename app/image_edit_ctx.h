// ImageEditCtx: the annotation editor's tool defaults, one set for the
// program: the line style and thickness, the foreground and background
// colours (positions in the sixteen standard colours) and the text font.
// They live in the user's settings file, section "Imaging", are read at
// start-up and written at exit with the other settings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/log_font.h"

namespace fwprofile {
class Reader;
class Writer;
}

// The sixteen standard colours as colour references (0x00BBGGRR), black
// first and white last; a colour index is a position here.
extern const uint32_t g_stdColors[16];
constexpr int kStdColorCount = 16;
// The position of a colour reference among them; 0 when it is not one.
int imgPaletteIndex(uint32_t colour);

struct ImageEditCtx {
  int16_t lineStyle = 0;      // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  int16_t lineThickness = 1;  // 1..10
  int32_t foreColor = 9;      // red
  int32_t backColor = 11;     // yellow
  bool hasFont = false;       // false until a face or parameters are set
  LogFont font;

  // Reads section "Imaging"; a positive stored height is points (made a
  // pixel height of the screen), a height of -3..0 becomes -4. Validate
  // follows.
  void Load(const fwprofile::Reader& in);
  // A style outside 0..4 becomes 0, a thickness outside 1..10 becomes 1;
  // colour indices outside the palette become the defaults.
  void Validate();
  // Writes the four numbers and, with a font, its face and parameters.
  void Save(fwprofile::Writer& out) const;
};

// The program's tool defaults, read and written with the application
// context's settings.
ImageEditCtx& fwImageEditCtx();
