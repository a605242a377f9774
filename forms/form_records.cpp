// Form definitions: packing the page set-up and HTML options records, and
// converting older web publishing settings blocks.
#include "forms/form_records.h"

#include <algorithm>
#include <cstring>

#include "engine/bytes.h"
#include "engine/objects.h"
#include "engine/objinfo_old.h"

namespace {


}  // namespace

// Two single bytes and seven 16-bit values fill the 16 bytes. Unpack reads the same offsets, so
// the two must change together.
std::vector<uint8_t> PAGESETUP::Pack() const {
  CByteWriter w(kPackedSize);
  w.U8(0, flags);
  w.U8(1, unused);
  w.U16(2, pageHeight);
  w.U16(4, pageWidth);
  w.U16(6, topMargin);
  w.U16(8, leftMargin);
  w.U16(10, bottomMargin);
  w.U16(12, rightMargin);
  w.U16(14, firstPage);
  return w.Bytes();
}

void PAGESETUP::Unpack(std::span<const uint8_t> bytes) {
  const CByteReader r(bytes);
  flags = r.U8(0);
  unused = r.U8(1);
  pageHeight = r.U16(2);
  pageWidth = r.U16(4);
  topMargin = r.U16(6);
  leftMargin = r.U16(8);
  bottomMargin = r.U16(10);
  rightMargin = r.U16(12);
  firstPage = r.U16(14);
}

COLORREF HTMLOPTIONS::BackgroundColor() const { return CByteReader(bytes).U32(15); }

// Meant for query screens only, since in other layouts bytes 9 to 12 hold the border and rule
// widths. The limit of 20 is written as 20 in byte 10 and 0 in byte 11.
void HTMLOPTIONS::SetQueryScreenDefaults() {
  bytes[9] = 0;
  bytes[12] = 0;
  SetUseRecordSeparator(0);
  SetRecordLimit(20);
}

std::vector<uint8_t> HTMLOPTIONS::Pack() const {
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  // The logo and image references point into memory; only their texts are stored.
  std::fill(out.begin(), out.begin() + 8, uint8_t{0});
  // Clears the background image reference in the copy only; the record in memory stays as it is.
  std::fill(out.begin() + 19, out.end(), uint8_t{0});
  return out;
}

// Input beyond 23 bytes is ignored. The three reference texts are not touched, as they are stored
// as separate items.
void HTMLOPTIONS::Unpack(std::span<const uint8_t> in) {
  bytes.fill(0);
  std::copy_n(in.begin(), std::min(in.size(), bytes.size()), bytes.begin());
  std::fill(bytes.begin(), bytes.begin() + 8, uint8_t{0});
  std::fill(bytes.begin() + 19, bytes.end(), uint8_t{0});
}

// Leaves `out` unwritten when it is shorter than 285 bytes. An empty older record gives flag byte
// 0, and the converted reference has to fit in the 284 bytes after it.
void fwUpgradeFormRefRecord(std::span<const uint8_t> older, std::span<uint8_t> out) {
  if (out.size() < WEBPUBSETTINGS::kReferenceRecord) return;
  out[0] = older.empty() ? 0 : older[0];
  const auto reference = tbfObjInfoFromOld(older.empty() ? older : older.subspan(1));
  std::copy(reference.begin(), reference.end(), out.begin() + 1);
}

void WEBPUBSETTINGS::ConvertOlder(std::span<const uint8_t> older) {
  constexpr size_t kOldRecord = 1 + kObjInfoOldSize;
  constexpr size_t kTextsAt = 13;
  constexpr size_t kTextsSize = 2 * 260;
  // Six records of 135 bytes from here end at 1343, where the seventh starts; at 285 bytes each
  // they end at 2243.
  constexpr size_t kRecordsAt = 533;
  constexpr size_t kLastOldRecord = 1343;
  constexpr size_t kLastRecord = 2243;
  constexpr size_t kOldSwitches = 1635;
  constexpr size_t kSwitches = 2835;

  std::array<uint8_t, kOlderSize> scratch{};
  std::copy_n(older.begin(), std::min(older.size(), scratch.size()), scratch.begin());
  // The uncut length is kept because it alone tells which older layout the block has.
  const size_t length = older.size();
  if (length == 1629) {
    // The list switches sat 8 bytes earlier.
    scratch[kOldSwitches] = scratch[1627];
    scratch[kOldSwitches + 1] = scratch[1628];
    scratch[1627] = scratch[1628] = 0;
  } else if (length <= 1377 && length > 281) {
    // The oldest blocks had a shorter second text: the references started at 281.
    std::memmove(scratch.data() + kRecordsAt, scratch.data() + 281, length - 281);
    // What the move leaves behind is not part of the second text.
    std::fill(scratch.begin() + 281, scratch.begin() + kRecordsAt, uint8_t{0});
  }

  // Bytes 0 to 9 and whatever has no older counterpart stay zero.
  bytes.fill(0);
  std::copy_n(scratch.begin() + 10, 3, bytes.begin() + 10);
  std::copy_n(scratch.begin() + kTextsAt, kTextsSize, bytes.begin() + kTextsAt);
  // Each reference moves as it grows: number 2 goes from 533 + 270 = 803 to 533 + 570 = 1103.
  for (size_t i = 0; i < 6; ++i)
    fwUpgradeFormRefRecord(std::span(scratch).subspan(kRecordsAt + i * kOldRecord, kOldRecord),
                           std::span(bytes).subspan(kRecordsAt + i * kReferenceRecord, kReferenceRecord));
  fwUpgradeFormRefRecord(std::span(scratch).subspan(kLastOldRecord, kOldRecord),
                         std::span(bytes).subspan(kLastRecord, kReferenceRecord));
  // Both switch bytes are read from 1635 and 1636, where the 1629-byte layout was moved above.
  bytes[kSwitches] = scratch[kOldSwitches];
  bytes[kSwitches + 1] = scratch[kOldSwitches + 1];
}
