// Fuzz target: the tagged-item reader on arbitrary bytes. It must never read
// past its buffer (ASan watches), must end, and what it reads must encode
// back to exactly the bytes it consumed.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>
#include <vector>

#include "engine/tagged.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);

  // Pass 1: read every item, write it again, compare.
  CTagReader reader(input);
  CTagWriter writer;
  uint8_t tag;
  uint16_t value;
  while (reader.ReadTag(tag, value)) {
    if (uTagDataItem(tag)) {
      const auto block = reader.ReadBlock();
      if (block.size() != value || !writer.WriteData(tag, block)) __builtin_trap();
    } else {
      writer.WriteValue(tag, value);
    }
  }
  const auto& again = writer.Bytes();
  if (again.size() != reader.Position() || !std::equal(again.begin(), again.end(), input.begin())) __builtin_trap();
  if (!reader.Failed() && reader.Position() != size) __builtin_trap();

  // Pass 2: the other ways of taking a data item, as the form reader does.
  CTagReader other(input);
  std::vector<uint8_t> record;
  while (other.ReadTag(tag, value)) {
    const TagItemInfo* info = uTagDataItem(tag);
    if (!info) continue;
    switch (tag % 3) {
      case 0:
        record.assign(info->size ? info->size : 64, 0);
        other.ReadData(record);
        break;
      case 1:
        if (other.ReadString().size() != value) __builtin_trap();
        break;
      default:
        other.Skip();
    }
  }
  return 0;
}
