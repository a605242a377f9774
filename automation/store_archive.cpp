// The store file's object archive.
#include "automation/store_archive.h"

#include <cstring>

#include "platform/text_encoding.h"

namespace {

// Turns values into archive bytes and back, with the two classes as mirror images. The writer
// appends to one buffer, its numbers all built from U16. The reader takes its bytes through Bytes,
// the one place that checks bounds and moves the position. Both sides number classes and objects
// as they go, so a caller must read fields and objects in exactly the order they were written, or
// later class tags resolve to the wrong entry.
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000;
constexpr uint8_t kByteLengthMark = 0xFF;
constexpr uint16_t kWordLengthLimit = 0xFFFE;
constexpr uint16_t kWordMark = 0xFFFF;

}  // namespace

// --- writing -----------------------------------------------------------------------

void CStoreArchiveWriter::U16(uint16_t value) {
  // Shifting fixes the byte order whatever the host's is: 0x1234 goes out as 34 12.
  const char bytes[] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  m_out.append(bytes, 2);
}

void CStoreArchiveWriter::U32(uint32_t value) {
  U16(static_cast<uint16_t>(value & 0xFFFF));
  U16(static_cast<uint16_t>(value >> 16));
}

void CStoreArchiveWriter::Count(uint32_t count) {
  // 65535 itself needs the long form, since as a plain word it would read back as the mark.
  if (count < kWordMark) {
    U16(static_cast<uint16_t>(count));
  } else {
    U16(kWordMark);
    U32(count);
  }
}

void CStoreArchiveWriter::String(std::string_view text) {
  const size_t length = text.size();
  // A length of 254 is the byte FE, and 255 becomes FF FF 00. A length of 0xFFFE already takes the
  // 32-bit form, because the reader rejects that word.
  if (length < kByteLengthMark) {
    m_out.append(static_cast<char>(length));
  } else {
    m_out.append(static_cast<char>(kByteLengthMark));
    if (length < kWordLengthLimit) {
      U16(static_cast<uint16_t>(length));
    } else {
      U16(kWordMark);
      U32(static_cast<uint32_t>(length));
    }
  }
  m_out.append(text.data(), static_cast<qsizetype>(length));
}

void CStoreArchiveWriter::BeginObject(std::string_view className, uint16_t schema) {
  if (const auto known = m_classes.find(className); known != m_classes.end()) {
    // Index 5 gives 0x8005. Index 0x7FFF would give 0xFFFF, the new-class tag, so it goes the long
    // way.
    if (known->second < kBigObjectTag) {
      U16(static_cast<uint16_t>(kClassTag + known->second));
    } else {
      U16(kBigObjectTag);
      U32(kBigClassTag + known->second);
    }
  } else {
    U16(kNewClassTag);
    U16(schema);
    U16(static_cast<uint16_t>(className.size()));
    m_out.append(className.data(), static_cast<qsizetype>(className.size()));
    m_classes.emplace(std::string(className), m_next++);
  }
  // With the first class at 1 and its object at 2, the next new class gets 3.
  ++m_next;  // the object's own index
}

// --- reading -----------------------------------------------------------------------

bool CStoreArchiveReader::Bytes(size_t count, const char*& at) {
  if (m_failed) return false;
  const size_t size = static_cast<size_t>(m_data.size());
  // Subtracting avoids an overflow of m_pos + count for a huge count, and the first test keeps the
  // subtraction from wrapping.
  if (m_pos > size || count > size - m_pos) return Fail();
  // Points into the caller's array, which must outlive the reader and stay unchanged.
  at = m_data.constData() + m_pos;
  m_pos += count;
  return true;
}

bool CStoreArchiveReader::U16(uint16_t& value) {
  const char* at = nullptr;
  if (!Bytes(2, at)) return false;
  // The uint8_t casts stop a byte of 0x80 or more from sign-extending over the other half.
  value = static_cast<uint16_t>(static_cast<uint8_t>(at[0]) | (static_cast<uint8_t>(at[1]) << 8));
  return true;
}

bool CStoreArchiveReader::U32(uint32_t& value) {
  uint16_t low = 0;
  uint16_t high = 0;
  if (!U16(low) || !U16(high)) return false;
  value = low | (static_cast<uint32_t>(high) << 16);
  return true;
}

bool CStoreArchiveReader::Count(uint32_t& count) {
  uint16_t small = 0;
  if (!U16(small)) return false;
  if (small != kWordMark) {
    count = small;
    return true;
  }
  return U32(count);
}

bool CStoreArchiveReader::String(std::string& text) {
  const char* at = nullptr;
  if (!Bytes(1, at)) return false;
  uint32_t length = static_cast<uint8_t>(*at);
  if (length == kByteLengthMark) {
    uint16_t word = 0;
    if (!U16(word)) return false;
    length = word;
    // 0xFFFE marks a wide string, which store files never hold.
    if (word == kWordLengthLimit) return Fail();
    if (word == kWordMark && !U32(length)) return false;
  }
  if (!Bytes(length, at)) return false;
  const std::string_view bytes(at, length);
  text = platform::isValidUtf8(bytes) ? std::string(bytes) : platform::windows1252ToUtf8(bytes);
  return true;
}

bool CStoreArchiveReader::BeginObject(std::string& className, uint16_t& schema, bool& null) {
  null = false;
  uint16_t tag = 0;
  if (!U16(tag)) return false;
  // Returns before any index is taken, matching NullObject, which takes none.
  if (tag == kNullTag) {
    null = true;
    return true;
  }
  if (tag == kNewClassTag) {
    uint16_t length = 0;
    const char* at = nullptr;
    if (!U16(schema) || !U16(length) || !Bytes(length, at)) return false;
    className.assign(at, length);
    m_indexes.push_back(Index{true, className, schema});
  } else {
    uint32_t index = 0;
    if (tag == kBigObjectTag) {
      if (!U32(index)) return false;
      if (!(index & kBigClassTag)) return Fail();
      index &= ~kBigClassTag;
    } else {
      if (!(tag & kClassTag)) return Fail();
      index = tag & ~kClassTag;
    }
    // After one new record, 0x8001 finds the class, while 0x8002 names its object and 0x8000 the
    // unused slot, so both fail.
    if (index >= m_indexes.size() || !m_indexes[index].isClass) return Fail();
    className = m_indexes[index].name;
    schema = m_indexes[index].schema;
  }
  m_indexes.push_back(Index());  // the object's own index
  return true;
}
