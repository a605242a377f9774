// The store file's object archive: the byte layout that script store files
// have always had, read and written by explicit code. All numbers are
// little-endian. Each object is preceded by its class: a new class record
// the first time the class occurs in the file (0xFFFF, schema, name length,
// name), the known-class tag after that (0x8000 + the class's index, or
// 0x7FFF and 0x80000000 + index for an index of 0x7FFF or more), or 0x0000
// for no object. Classes and objects share one index sequence from 1, in
// order of first appearance. Counts are 16-bit, or 0xFFFF and 32-bit;
// strings carry a one-byte length below 255, else 0xFF and a 16-bit length
// below 0xFFFE, else 0xFF 0xFFFF and a 32-bit length.
//
// Every read is bounded by the bytes there are: a short or malformed file
// makes the reader fail (and stay failed), never read past its end.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CStoreArchiveWriter {
 public:
  void U16(uint16_t value);
  void U32(uint32_t value);
  void Count(uint32_t count);
  // The string's bytes (UTF-8) with their length prefix.
  void String(std::string_view text);
  // The class record of an object about to be written (new or known class),
  // taking the class's index and the object's.
  void BeginObject(std::string_view className, uint16_t schema);
  void NullObject() { U16(0); }

  const QByteArray& Bytes() const { return m_out; }

 private:
  QByteArray m_out;
  std::map<std::string, uint32_t, std::less<>> m_classes;  // class name -> index
  uint32_t m_next = 1;                                      // the next index
};

class CStoreArchiveReader {
 public:
  explicit CStoreArchiveReader(const QByteArray& data) : m_data(data) {}

  bool U16(uint16_t& value);
  bool U32(uint32_t& value);
  bool Count(uint32_t& count);
  // A string: UTF-8 as it stands; bytes that are not UTF-8 (files of the
  // old single-byte code page) read as Windows-1252.
  bool String(std::string& text);
  // The class record of the next object: its class name and schema, or
  // `null` for no object. A known-class tag must name a class read before;
  // a reference back to an object already read is not part of store files
  // and fails.
  bool BeginObject(std::string& className, uint16_t& schema, bool& null);

  bool Failed() const { return m_failed; }
  // Fails the reader (a caller found something it cannot take).
  bool Fail() {
    m_failed = true;
    return false;
  }

 private:
  bool Bytes(size_t count, const char*& at);

  struct Index {
    bool isClass = false;
    std::string name;
    uint16_t schema = 0;
  };
  const QByteArray& m_data;
  size_t m_pos = 0;
  bool m_failed = false;
  std::vector<Index> m_indexes{Index()};  // 0 unused
};
