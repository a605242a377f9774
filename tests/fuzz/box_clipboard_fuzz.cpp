// Fuzz target: the box clipboard reader on arbitrary bytes, as any program
// could put them on the clipboard under the box format. It must never read
// past its buffer (ASan watches) and must end; a stream it takes must hold
// no anchor past its records and no circle of anchors, and what it took,
// written and read again, must be the same and write the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "forms/box_clipboard_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kDpi = 96;
  const std::optional<BOXCLIPBOARD> first = frmReadBoxClipboard(std::span(data, size), kDpi);
  if (!first) return 0;
  const size_t n = first->boxes.size();
  for (size_t i = 0; i < n; ++i) {
    // Following the anchors from any record ends within n steps.
    int16_t at = static_cast<int16_t>(i);
    for (size_t steps = 0; at >= 0; ++steps) {
      if (steps > n || static_cast<size_t>(at) >= n) __builtin_trap();
      at = first->boxes[static_cast<size_t>(at)].anchor;
    }
  }
  const std::vector<uint8_t> once = frmWriteBoxClipboard(*first, kDpi);
  const std::optional<BOXCLIPBOARD> second = frmReadBoxClipboard(once, kDpi);
  if (!second) __builtin_trap();
  const std::vector<uint8_t> twice = frmWriteBoxClipboard(*second, kDpi);
  if (once != twice) __builtin_trap();
  return 0;
}
