// HTML output: the small rules the boxes' HTML writers share (the display
// and picture boxes' values and labels, the inputs of exported edit forms,
// the query boxes' controls). Internal to output/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi.h"

class CBox;
class CFormWindowViewHelper;

// Written into a positioned page (box flag 0x40) of a layout that is not
// tabular.
bool htmlIsPositioned(const CBox& box, const CFormWindowViewHelper& helper);
// Written with style classes: positioned (0x40) or flowing with classes
// (0x80).
bool htmlIsCss(const CBox& box);
// A query screen exported by its designer that shows Boolean operators
// but no query buttons: its values move right by 57 pixels.
bool htmlQueryScreenShift(const CFormWindowViewHelper& helper);
// The query screen's web option "Show Boolean operators" and its form
// option "Show query buttons".
bool htmlShowsOperators(const CFormWindowViewHelper& helper);
bool htmlShowsQueryButtons(const CFormWindowViewHelper& helper);

// "%ldpx".
std::string htmlPx(int32_t value);
// Appends "%ld", or "%ldpx" with `px`.
void htmlAppendNumber(std::string& out, int32_t value, bool px = false);
// The background colour a box writes: its own, else the form defaults'
// box colour when they ask for one; false (none) otherwise.
bool htmlBoxBackground(const CBox& box, COLORREF& color);
// The background of an input: the box's as above, else the window colour.
COLORREF htmlInputBackground(const CBox& box);
// A text for a single-quoted script string inside an attribute: quotes and
// backslashes escaped for the script, then the whole for the attribute.
std::string htmlScriptArgument(std::string_view text);
