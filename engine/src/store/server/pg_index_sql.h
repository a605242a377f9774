// Engine store (internal): what the PostgreSQL back end's term and word
// indexes share: their values as bound text parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/store/server/pg_db.h"

namespace engine::store::pgindex {

inline std::optional<std::string> num(int64_t n) { return std::to_string(n); }
inline std::optional<std::string> bytes(std::string_view s) { return PgDb::Bytea(s); }
// A row limit: SQLite's negative LIMIT has no limit, as has PostgreSQL's
// LIMIT NULL.
inline std::optional<std::string> limit(int64_t n) {
  return n < 0 ? std::nullopt : std::optional<std::string>(std::to_string(n));
}
// An int[] or bigint[] parameter ("{1,2,3}").
template <typename Int>
std::optional<std::string> intArray(const std::vector<Int>& values) {
  std::string s = "{";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(values[i]);
  }
  s += '}';
  return s;
}

}  // namespace engine::store::pgindex
