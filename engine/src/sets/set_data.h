// Engine sets (internal): the stored body of a saved set (its layout is
// described in engine/recset.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// The record count a stored set's body holds; false when the body is not a
// set's. The body's head as far as kSetCountEnd bytes past its query's end
// is enough.
bool storedSetCount(std::span<const uint8_t> body, uint32_t& count);
constexpr size_t kSetCountEnd = 4;

}  // namespace engine
