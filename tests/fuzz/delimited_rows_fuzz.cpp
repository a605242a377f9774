// Fuzz target: the delimited-text reader on arbitrary bytes, with tokens
// taken from the input's first bytes. It must never crash or read past its
// input, must end (every row moves on), and rows written back with the
// same tokens (every value quoted, quotes doubled) must read as the same
// values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/delimited_text.h"

namespace {

std::vector<engine::DelimitedRow> readAll(std::string_view text, const engine::DelimitedTokens& tokens) {
  engine::DelimitedReader reader(text, tokens);
  std::vector<engine::DelimitedRow> rows;
  engine::DelimitedRow row;
  size_t last = 0;
  while (reader.ReadRow(row)) {
    if (reader.Position() <= last || reader.Position() > text.size()) __builtin_trap();
    last = reader.Position();
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Tokens from the first bytes: one character each (a 0 byte: none), the
  // record token a line end or a character.
  auto tok = [&](size_t i) { return data[i] ? std::string(1, static_cast<char>(data[i])) : std::string(); };
  engine::DelimitedTokens tokens{data[0] & 1 ? std::string("\r\n") : tok(0), tok(1), tok(2), tok(3), "!"};
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
  const auto rows = readAll(text, tokens);

  // Written back: only when the tokens are distinct, non-empty, no line
  // ends but the record's, and no value holds a token the format cannot
  // carry (the entry token's text inside a value reads as an entry).
  const engine::DelimitedTokens& t = tokens;
  if (t.record.empty() || t.field.empty() || t.entry.empty() || t.quote.empty()) return 0;
  const std::string one[] = {t.field, t.entry, t.quote, "!"};
  for (size_t i = 0; i < 4; ++i) {
    if (one[i] == "\r" || one[i] == "\n" || one[i] == "\x1F" || t.record.find(one[i]) != std::string::npos) return 0;
    for (size_t j = i + 1; j < 4; ++j)
      if (one[i] == one[j]) return 0;
  }
  std::string written;
  std::vector<std::vector<std::string>> expected;
  for (const auto& row : rows) {
    if (row.openQuote) continue;
    std::vector<std::string> values = row.values;
    bool ok = !(values.size() == 1 && values[0].empty());
    for (auto& v : values) {
      // The reader keeps line breaks as CR LF; a lone CR cannot be told from one.
      if (v.find(t.entry) != std::string::npos || v.find('\r') != std::string::npos) ok = false;
      if (!v.empty() && v[0] == '!') ok = false;
    }
    if (!ok) continue;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) written += t.field;
      written += t.quote;
      for (char c : values[i]) {
        if (c == '\x1F')
          written += t.entry;
        else if (std::string(1, c) == t.quote)
          written += t.quote + t.quote;
        else
          written += c;
      }
      written += t.quote;
    }
    written += t.record;
    expected.push_back(values);
  }
  const auto again = readAll(written, tokens);
  if (again.size() != expected.size()) __builtin_trap();
  for (size_t i = 0; i < again.size(); ++i)
    if (again[i].openQuote || again[i].values != expected[i]) __builtin_trap();
  return 0;
}
