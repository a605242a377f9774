// Form windows: the kinds of window a form is shown in (the document
// templates' ids). Plain codes, so that the definition codec and the font
// rules can tell windows apart without the form windows themselves.
#pragma once

#include <cstdint>

enum : uint32_t {
  WK_DISPLAY = 130,
  WK_EDIT = 131,
  WK_REPORT = 132,
  WK_QUERY_SCREEN = 133,
  WK_MENU_DESIGNER = 141,
  WK_LINKED_EDIT = 142,
  WK_FORM_DESIGNER = 147,
  WK_QUERY_DESIGNER = 148,
  WK_DISPLAY_PREVIEW = 153,
  WK_PRINT = 155,
  WK_WRITE_FILE = 156,
  WK_WRITE_HTML = 159,
};

// Windows that only produce output (a report, a print job, a file or HTML
// written): no one edits their boxes.
constexpr bool frmIsOutputWindow(uint32_t kind) {
  return kind == WK_REPORT || kind == WK_PRINT || kind == WK_WRITE_FILE || kind == WK_WRITE_HTML;
}
