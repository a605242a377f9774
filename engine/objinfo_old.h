// Engine objects: the earlier 134-byte layout of an object reference
// (TBOBJINFO_old), met in older form definitions, menu lines and web
// settings, and its conversion into the current packed reference of 284
// bytes (engine/objinfo.h describes that layout).
//
// The earlier layout, little-endian:
//
//   offset  width  member
//        0     31  name, zero-terminated
//       31     81  description, zero-terminated
//      112      9  creation date text, zero-terminated
//      121      9  creation time text, zero-terminated
//      130      2  flags (the same bits as now)
//      132      1  label-sheet index
//      133      1  layout of a new object
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr size_t kObjInfoOldSize = 134;
constexpr size_t kObjInfoPackedSize = 284;

// The packed current reference made from an older one (missing bytes count
// as zero).
std::array<uint8_t, kObjInfoPackedSize> tbfObjInfoFromOld(std::span<const uint8_t> older);
