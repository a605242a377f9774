// Fuzz target: the tagged record reader on arbitrary bytes. It must never
// crash or read past its input, must end, and what it reads must be written
// and read back to the same records (a name holding both "\"=" and "'="
// cannot be written and is left out of that check). The input taken whole
// as a value (any bytes: lone CR and LF, separators, escapes) must come
// back byte for byte under its record number, as a dump writes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tagged_text.h"

namespace {

std::vector<TAGGEDRECORD> readAll(std::string_view text) {
  CTaggedRecordReader reader(tagLinesOf(text));
  std::vector<TAGGEDRECORD> out;
  TAGGEDRECORD rec;
  while (reader.ReadRecord(rec)) {
    if (rec.fields.empty()) __builtin_trap();
    out.push_back(rec);
  }
  if (reader.LinesRead() > text.size() + 1) __builtin_trap();
  return out;
}

bool writable(const std::string& name) {
  return name.find("\"=") == std::string::npos || name.find("'=") == std::string::npos;
}

// One record of one field holding `value`, written as a dump writes it.
void checkValueRoundTrip(const std::string& value) {
  const int32_t recno = 1 + static_cast<int32_t>(value.size() % 1000);
  const std::string written = tagRecordNumberLine(recno) + tagFormatField("Field", value) + "$\r\n";
  CTaggedRecordReader reader(tagLinesOf(written));
  TAGGEDRECORD rec;
  if (!reader.ReadRecord(rec) || rec.recno != recno || rec.fields.size() != 1 || rec.fields[0].value != value ||
      !reader.Problems().empty())
    __builtin_trap();
  if (reader.ReadRecord(rec)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  checkValueRoundTrip(input);
  const std::vector<TAGGEDRECORD> first = readAll(input);

  std::string written;
  std::vector<std::vector<std::pair<std::string, std::string>>> expected;
  for (const auto& rec : first) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& f : rec.fields) {
      if (!writable(f.name)) continue;
      written += tagFormatField(f.name, f.value);
      fields.emplace_back(f.name, f.value);
    }
    if (fields.empty()) continue;
    written += "$\r\n";
    expected.push_back(std::move(fields));
  }
  const std::vector<TAGGEDRECORD> again = readAll(written);
  if (again.size() != expected.size()) __builtin_trap();
  for (size_t i = 0; i < again.size(); ++i) {
    if (again[i].fields.size() != expected[i].size()) __builtin_trap();
    for (size_t j = 0; j < expected[i].size(); ++j)
      if (again[i].fields[j].name != expected[i][j].first || again[i].fields[j].value != expected[i][j].second)
        __builtin_trap();
  }
  return 0;
}
