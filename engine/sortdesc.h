// Engine sets: SORTDESC, the sort descriptor of a set, a report form or
// the textbase's own sort order, as a record of fixed layout.
//
// Report form definitions keep it as a packed record of 74 bytes (Pack,
// Unpack), little-endian:
//
//   offset  width  member
//        0      1  sort kind (SORTK_*)
//        1      1  number of sort keys, 0 to 5
//        2      1  number of interfile keys, 0 to 4
//        3      1  number of alternate keys, 0 to 5
//        4     25  five sort keys (SORTFLDID, 5 bytes each)
//       29     20  four interfile keys
//       49     25  five alternate keys
//
// A key is: field number (16 bits), link field number (16 bits; 0 for a
// field of this textbase, else the link field through which the field of
// the linked textbase is reached), flags (8 bits, SORTF_*). Every key slot
// is kept, used or not, so a record unpacked and packed again gives the
// same bytes.
//
// Older definitions carry the earlier 44-byte layout (SORTDESC_old).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Sort kinds (SORTDESC::kind).
enum : uint8_t {
  SORTK_FIELDS = 0,         // by the sort keys
  SORTK_FIELDS_OMIT = 2,    // by the sort keys, omitting records whose first key is empty
  SORTK_TEXTBASE = 4,       // the textbase's sort order
  SORTK_UNSORTED = 8,
  SORTK_RELEVANCE = 16,     // relevance-ranked
};

// Sort key flags (SORTFLDID::flags).
enum : uint8_t {
  SORTF_REVERSE = 0x01,
  SORTF_EXPLODED = 0x02,
  SORTF_EMPTIES_LAST = 0x04,
};

struct SORTFLDID {
  uint16_t field = 0;
  uint16_t linkField = 0;
  uint8_t flags = 0;  // SORTF_*
  bool operator==(const SORTFLDID&) const = default;
};

struct SORTDESC {
  static constexpr size_t kPackedSize = 74;
  static constexpr size_t kMaxKeys = 5;
  static constexpr size_t kMaxInterfile = 4;
  static constexpr size_t kMaxAlternates = 5;

  uint8_t kind = SORTK_FIELDS;  // SORTK_*
  uint8_t keyCount = 0;
  uint8_t interfileCount = 0;
  uint8_t alternateCount = 0;
  std::array<SORTFLDID, kMaxKeys> keys{};
  std::array<SORTFLDID, kMaxInterfile> interfile{};
  std::array<SORTFLDID, kMaxAlternates> alternates{};

  void Clear() { *this = SORTDESC(); }
  void Copy(const SORTDESC& src) { *this = src; }
  bool operator==(const SORTDESC&) const = default;

  std::vector<uint8_t> Pack() const;
  // Fewer than 74 bytes give a cleared record and false.
  bool Unpack(std::span<const uint8_t> bytes);

  // Checks the record against its textbase: counts beyond the record's room
  // are cut, and used keys that `keep` refuses (a field the textbase no
  // longer has) are dropped, the later keys of the group moving up and the
  // freed slots cleared. Answers whether anything changed; a record that
  // needed nothing keeps every byte.
  bool Validate(const std::function<bool(const SORTFLDID&)>& keep);
};

// The earlier layout of 44 bytes: kind, key count, alternate count, one
// unused byte, then five sort keys and five alternate keys of 4 bytes each
// (field number 16 bits, link field number 8 bits, flags 8 bits). It had no
// interfile keys.
struct SORTDESC_old {
  static constexpr size_t kPackedSize = 44;

  // Reads the older record from `bytes` (missing bytes count as zero) and
  // converts it into `out`; counts beyond the newer record's room are cut.
  static void CopyNew(std::span<const uint8_t> bytes, SORTDESC& out);
};
