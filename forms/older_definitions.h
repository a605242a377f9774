// Form definitions: the records of older definitions the reader converts.
// Private to the definition reader.
#pragma once

#include <cstdint>
#include <span>

#include "forms/form_definition.h"

// An item-1 form record: the form's units, kind, options, grids, spacing,
// reference and sort descriptor.
void frmReadOldFormRecord(std::span<const uint8_t> record, FORMDEF& def);
// An item-2 box record of 54 bytes (a field box).
void frmReadOldBoxRecord(std::span<const uint8_t> record, BOXFIELDS& box);
// A 52-byte font record; its height is already the screen height.
LOGFONT frmReadOldFont(std::span<const uint8_t> record);
// The eight one-byte fields of a font record (italic to pitch and family),
// at `at`.
void frmReadFontBytes(std::span<const uint8_t> record, size_t at, LOGFONT& font);
