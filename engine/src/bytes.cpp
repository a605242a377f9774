// Engine utilities: bounded little-endian reading and writing.
#include "engine/bytes.h"

#include <algorithm>
#include <cstring>

// Reads and writes little-endian integers, fixed-width text and raw bytes at offsets in a span,
// each access passing its class's Has before a byte is touched. A range that does not fit sets
// failed_ and gives zero or empty, or writes nothing. No function here clears failed_, so a later
// good access does not hide an earlier bad one.
bool CByteReader::Has(size_t offset, size_t length) const {
  // Subtracting after the offset test cannot wrap, as offset + length could: in 10 bytes, offset 8
  // with length 4 fails because 4 > 2.
  if (offset > bytes_.size() || length > bytes_.size() - offset) {
    failed_ = true;
    return false;
  }
  return true;
}

uint8_t CByteReader::U8(size_t offset) const { return Has(offset, 1) ? bytes_[offset] : 0; }

uint16_t CByteReader::U16(size_t offset) const {
  return Has(offset, 2) ? static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8)) : 0;
}

uint32_t CByteReader::U32(size_t offset) const {
  if (!Has(offset, 4)) return 0;
  return static_cast<uint32_t>(bytes_[offset]) | (static_cast<uint32_t>(bytes_[offset + 1]) << 8) |
         (static_cast<uint32_t>(bytes_[offset + 2]) << 16) | (static_cast<uint32_t>(bytes_[offset + 3]) << 24);
}

std::string CByteReader::Text(size_t offset, size_t width) const {
  if (!Has(offset, width)) return {};
  const auto field = bytes_.subspan(offset, width);
  // With no zero byte, find gives the end and the text fills the whole width.
  const auto zero = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), zero);
}

std::span<const uint8_t> CByteReader::Bytes(size_t offset, size_t length) const {
  return Has(offset, length) ? bytes_.subspan(offset, length) : std::span<const uint8_t>();
}

bool CByteWriter::Has(size_t offset, size_t length) {
  if (offset > bytes_.size() || length > bytes_.size() - offset) {
    failed_ = true;
    return false;
  }
  return true;
}

void CByteWriter::U8(size_t offset, uint8_t v) {
  if (Has(offset, 1)) bytes_[offset] = v;
}

void CByteWriter::U16(size_t offset, uint16_t v) {
  if (!Has(offset, 2)) return;
  bytes_[offset] = static_cast<uint8_t>(v);
  bytes_[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void CByteWriter::U32(size_t offset, uint32_t v) {
  if (!Has(offset, 4)) return;
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

void CByteWriter::Text(size_t offset, size_t width, std::string_view text) {
  // Width 0 returns before Has, so it sets no failure and width - 1 cannot wrap.
  if (width == 0 || !Has(offset, width)) return;
  // One byte stays for the terminator: "abcd" in width 4 is stored as "abc" and a zero.
  const size_t n = std::min(text.size(), width - 1);
  std::memcpy(bytes_.data() + offset, text.data(), n);
  std::memset(bytes_.data() + offset + n, 0, width - n);
}

void CByteWriter::Bytes(size_t offset, std::span<const uint8_t> data) {
  // Has runs even for empty data, so an offset past the end still counts as a failure.
  if (Has(offset, data.size()) && !data.empty()) std::memcpy(bytes_.data() + offset, data.data(), data.size());
}

int32_t tBuffToLong(std::span<const uint8_t> bytes) { return CByteReader(bytes).S32(0); }
