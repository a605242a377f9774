// Engine internals: sixteen bytes compared at once, for the scans that pass
// over long texts (values read in 32 KB pieces) looking for a few bytes.
// The compiler's vector extension: SSE2 on x86-64, NEON on ARM, plain code
// elsewhere. A comparison gives a mask, each byte 0xFF where it holds and
// 0 where not; a scan turns the masks of 64 bytes into the bits of one
// word and visits the bits set.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef int8_t Mask16 __attribute__((vector_size(16)));

// The sixteen bytes at `at` (any alignment).
inline Bytes16 load16(const char* at) {
  Bytes16 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// A mask as sixteen bits: bit k for byte k.
inline uint32_t maskBits(Mask16 m) {
#if defined(__SSE2__)
  typedef char Chars16 __attribute__((vector_size(16)));  // what the instruction takes
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(std::bit_cast<Chars16>(m)));
#else
  uint32_t bits = 0;
  for (int k = 0; k < 16; ++k) bits |= static_cast<uint32_t>(m[k] != 0) << k;
  return bits;
#endif
}

// The masks `maskAt(offset)` gives for the offsets 0, 16, 32 and 48 of a
// block of 64 bytes, as one word: bit k for byte k of the block.
// (Written out: the compiler does not unroll a loop at -O2.)
template <class MaskAt>
uint64_t blockBits(MaskAt&& maskAt) {
  return static_cast<uint64_t>(maskBits(maskAt(0))) | static_cast<uint64_t>(maskBits(maskAt(16))) << 16 |
         static_cast<uint64_t>(maskBits(maskAt(32))) << 32 | static_cast<uint64_t>(maskBits(maskAt(48))) << 48;
}

// Calls `at(k)` for each bit k set in `bits`, in order.
template <class At>
void eachBit(uint64_t bits, At&& at) {
  for (; bits != 0; bits &= bits - 1) at(static_cast<size_t>(std::countr_zero(bits)));
}

// Whether scans may take 32 bytes at a time where the processor allows
// (true; the tests turn it off to compare the two ways).
inline bool& wideScans() {
  static bool allowed = true;
  return allowed;
}

}  // namespace engine
