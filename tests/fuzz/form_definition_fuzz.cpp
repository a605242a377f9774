// Fuzz target: the form definition reader on arbitrary bytes, as a stored
// form, a menu-screen file or a pasted box would give it. It must never read
// past its buffer (ASan watches) and must end; and what it read, written and
// read again, must write the same bytes once more: the reader and the writer
// agree on everything the reader can make of any input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "forms/form_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reading window varies with the input's length: a form, a query
  // screen, a window that keeps no margin.
  FORMREADOPTS opts;
  opts.formType = size % 3 == 1 ? 2 : 1;
  opts.keepMargin = size % 3 != 2;
  constexpr int kDpi = 96;

  const FORMDEF first = frmParseDefinition(std::span(data, size), opts);
  for (const auto* list : {&first.recordBoxes, &first.marginBoxes})
    for (const BOXDEF& box : *list)
      for (uint16_t anchor : box.anchors)
        if (anchor >= list->size()) __builtin_trap();

  const std::vector<uint8_t> once = frmWriteDefinition(first, kDpi);
  const FORMDEF second = frmParseDefinition(once, opts);
  const std::vector<uint8_t> twice = frmWriteDefinition(second, kDpi);
  if (once != twice) __builtin_trap();
  return 0;
}
