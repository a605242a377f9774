// desValidateDimension: a page or label measure typed into a set-up dialog
// (the label set-up here, the page set-up and the form's property sheets),
// read in the form's unit and checked before the dialog takes it.
#pragma once

#include <cstdint>
#include <string>

class CTX;
class CFormWindowViewHelper;

// Control ids with a limit: the page width (3567) and the page height
// (3568), each at most 22 inches; other ids have no upper limit.
enum : int { DIMENSION_PAGE_WIDTH = 3567, DIMENSION_PAGE_HEIGHT = 3568 };

// Reads `text` as a measure in `unit` (desParseUnitValue) for the control
// `controlId`. On success writes the stored value to `value` and answers
// 1. Otherwise the user is told (error icon) and the answer is 0, `value`
// untouched: 16802 for no number, 16720 for a negative one, 16831 "Width
// cannot exceed %s." for a page width beyond 22 inches and 16833 "Height
// cannot exceed %s." for a page height beyond them, the limit shown in the
// unit with its name. Tenths of a text line are measured with
// `lineHeight` pixels at `pixelsPerInch` (the form's default font). The
// caller puts the focus back on the control.
int desValidateDimension(CTX& ctx, int controlId, const std::string& text, int32_t& value, uint8_t unit,
                         int pixelsPerInch, int lineHeight);
// The same, text lines measured with the view's default font.
int desValidateDimension(CTX& ctx, int controlId, const std::string& text, int32_t& value, uint8_t unit,
                         CFormWindowViewHelper& view);
