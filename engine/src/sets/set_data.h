// Engine sets (internal): the stored body of a saved set (its layout is
// described in engine/recset.h).
#pragma once

#include <cstdint>
#include <span>

namespace engine {

// The record count a stored set's body holds; false when the body is not a
// set's.
bool storedSetCount(std::span<const uint8_t> body, uint32_t& count);

}  // namespace engine
