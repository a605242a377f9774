// Engine sets: packing the sort descriptor and converting the older
// layout.
#include "engine/sortdesc.h"

#include <algorithm>

#include "engine/bytes.h"

namespace {

constexpr size_t kKeySize = 5;
constexpr size_t kKeysAt = 4;
constexpr size_t kInterfileAt = 29;
constexpr size_t kAlternatesAt = 49;

void PackKey(CByteWriter& w, size_t at, const SORTFLDID& key) {
  w.U16(at, key.field);
  w.U16(at + 2, key.linkField);
  w.U8(at + 4, key.flags);
}

SORTFLDID UnpackKey(const CByteReader& r, size_t at) {
  return SORTFLDID{r.U16(at), r.U16(at + 2), r.U8(at + 4)};
}

}  // namespace

std::vector<uint8_t> SORTDESC::Pack() const {
  CByteWriter w(kPackedSize);
  w.U8(0, kind);
  w.U8(1, keyCount);
  w.U8(2, interfileCount);
  w.U8(3, alternateCount);
  for (size_t i = 0; i < keys.size(); ++i) PackKey(w, kKeysAt + i * kKeySize, keys[i]);
  for (size_t i = 0; i < interfile.size(); ++i) PackKey(w, kInterfileAt + i * kKeySize, interfile[i]);
  for (size_t i = 0; i < alternates.size(); ++i) PackKey(w, kAlternatesAt + i * kKeySize, alternates[i]);
  return w.Bytes();
}

bool SORTDESC::Unpack(std::span<const uint8_t> bytes) {
  Clear();
  if (bytes.size() < kPackedSize) return false;
  const CByteReader r(bytes);
  kind = r.U8(0);
  keyCount = r.U8(1);
  interfileCount = r.U8(2);
  alternateCount = r.U8(3);
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = UnpackKey(r, kKeysAt + i * kKeySize);
  for (size_t i = 0; i < interfile.size(); ++i) interfile[i] = UnpackKey(r, kInterfileAt + i * kKeySize);
  for (size_t i = 0; i < alternates.size(); ++i) alternates[i] = UnpackKey(r, kAlternatesAt + i * kKeySize);
  return true;
}

namespace {

// One group of keys: the used ones that are kept move to the front.
template <size_t N>
bool ValidateKeys(std::array<SORTFLDID, N>& group, uint8_t& count,
                  const std::function<bool(const SORTFLDID&)>& keep) {
  bool changed = false;
  if (count > N) {
    count = static_cast<uint8_t>(N);
    changed = true;
  }
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (keep(group[i])) {
      group[kept++] = group[i];
    } else {
      changed = true;
    }
  }
  if (kept < count) {
    for (size_t i = kept; i < count; ++i) group[i] = SORTFLDID{};
    count = static_cast<uint8_t>(kept);
  }
  return changed;
}

}  // namespace

bool SORTDESC::Validate(const std::function<bool(const SORTFLDID&)>& keep) {
  bool changed = ValidateKeys(keys, keyCount, keep);
  changed |= ValidateKeys(interfile, interfileCount, keep);
  changed |= ValidateKeys(alternates, alternateCount, keep);
  return changed;
}

void SORTDESC_old::CopyNew(std::span<const uint8_t> bytes, SORTDESC& out) {
  // Missing bytes read as zero.
  const CByteReader r(bytes);
  out.Clear();
  out.kind = r.U8(0);
  out.keyCount = std::min<uint8_t>(r.U8(1), SORTDESC::kMaxKeys);
  out.alternateCount = std::min<uint8_t>(r.U8(2), SORTDESC::kMaxAlternates);
  for (size_t i = 0; i < SORTDESC::kMaxKeys; ++i) {
    const size_t at = 4 + i * 4;
    out.keys[i] = SORTFLDID{r.U16(at), r.U8(at + 2), r.U8(at + 3)};
  }
  for (size_t i = 0; i < SORTDESC::kMaxAlternates; ++i) {
    const size_t at = 24 + i * 4;
    out.alternates[i] = SORTFLDID{r.U16(at), r.U8(at + 2), r.U8(at + 3)};
  }
}
