// Form windows: which of the window kinds (app/window_kind_ids.h) only
// produce output, for the definition codec and the font rules.
#pragma once

#include <cstdint>

#include "app/window_kind_ids.h"

// Windows that only produce output (a report, a print job, a file or HTML
// written): no one edits their boxes.
constexpr bool frmIsOutputWindow(uint32_t kind) {
  return kind == KIND_REPORT || kind == KIND_PRINTING || kind == KIND_WRITE_TO_FILE || kind == KIND_WRITE_TO_HTML;
}
