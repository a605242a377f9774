// The box and title fonts of the settings file: sections [Box Font] and
// [Title Font], each with FontFace (at most 31 characters) and FontParams,
// thirteen comma-separated numbers: height, width, escapement, orientation,
// weight, italic, underline, strike-out, character set, output precision,
// clipping precision, quality, pitch and family.
#pragma once

#include <string>

#include "platform/framework/log_font.h"

class CAppContext;
namespace fwprofile {
class Reader;
class Writer;
}

// Fills `font`'s numbers from a FontParams text; numbers missing at the end
// count as 0.
void fwParseLogFont(const std::string& params, LogFont& font);
// The FontParams text of a font (bytes unsigned).
std::string fwFormatLogFont(const LogFont& font);

// Reads both fonts into the context and makes them.
void fwLoadFonts(CAppContext& ctx, const fwprofile::Reader& in);
// Writes both fonts.
void fwSaveFonts(const CAppContext& ctx, fwprofile::Writer& out);
