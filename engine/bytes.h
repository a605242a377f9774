// Engine utilities: explicit little-endian access to stored byte layouts.
//
// Records whose bytes are kept (form definition items, sort descriptions,
// menu lines, stored set data) are read and written field by field through
// these classes, never by casting a struct. Every access is bounded: a read
// past the end answers 0 and marks the reader failed; a write past the end
// writes nothing and marks the writer failed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CByteReader {
 public:
  explicit CByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Size() const { return bytes_.size(); }
  bool Failed() const { return failed_; }

  uint8_t U8(size_t offset) const;
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  int16_t S16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
  int32_t S32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
  // A zero-terminated text in a field of `width` bytes (the whole field
  // when it holds no zero).
  std::string Text(size_t offset, size_t width) const;
  // `length` bytes at `offset`; empty (and failed) when they are not all there.
  std::span<const uint8_t> Bytes(size_t offset, size_t length) const;

 private:
  bool Has(size_t offset, size_t length) const;

  std::span<const uint8_t> bytes_;
  mutable bool failed_ = false;
};

// Builds a record of a fixed size, zero-filled.
class CByteWriter {
 public:
  explicit CByteWriter(size_t size) : bytes_(size, 0) {}

  bool Failed() const { return failed_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  void U8(size_t offset, uint8_t v);
  void U16(size_t offset, uint16_t v);
  void U32(size_t offset, uint32_t v);
  // Writes at most width - 1 bytes of `text` and a terminating zero (a text
  // is cut at a byte boundary: callers keep their texts within the width).
  void Text(size_t offset, size_t width, std::string_view text);
  void Bytes(size_t offset, std::span<const uint8_t> data);

 private:
  bool Has(size_t offset, size_t length);

  std::vector<uint8_t> bytes_;
  bool failed_ = false;
};

// The signed 32-bit little-endian value of the first four bytes (0 when
// fewer are given).
int32_t tBuffToLong(std::span<const uint8_t> bytes);
