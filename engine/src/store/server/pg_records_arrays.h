// Engine store (internal): many values as one bound parameter of the
// PostgreSQL back end: an array literal that the statement casts
// (`$1::int[]`, `$2::bytea[]`) and unnests, so that many rows go in one
// statement instead of one round trip each.
#pragma once

#include <string>
#include <string_view>

#include "engine/src/store/server/pg_db.h"

namespace engine::store::pgarray {

// "{1,2,3}" of integers.
template <typename Range>
std::string ints(const Range& values) {
  std::string out = "{";
  for (const auto& v : values) {
    if (out.size() > 1) out += ',';
    out += std::to_string(v);
  }
  return out + "}";
}

// Builds `{"\\x0a1b","\\x"}` (each element bytea's hex form, its backslash
// escaped as array literals want).
class Bytea {
 public:
  void Add(std::string_view bytes) {
    text_ += text_.size() > 1 ? ",\"\\" : "\"\\";
    text_ += PgDb::Bytea(bytes);
    text_ += '"';
  }
  std::string Take() { return std::move(text_) + "}"; }

 private:
  std::string text_ = "{";
};

}  // namespace engine::store::pgarray
