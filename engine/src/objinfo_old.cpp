// Engine objects: converting the earlier object reference.
#include "engine/objinfo_old.h"

#include <algorithm>

#include "engine/bytes.h"
#include "engine/objinfo.h"

// The array returned below has this size, and its readers unpack it as a TBOBJINFO.
static_assert(kObjInfoPackedSize == TBOBJINFO::kPackedSize);

std::array<uint8_t, kObjInfoPackedSize> tbfObjInfoFromOld(std::span<const uint8_t> older) {
  // Missing bytes read as zero.
  const CByteReader r(older);
  CByteWriter w(kObjInfoPackedSize);
  // Each text moves to the wider place that TBOBJINFO::Pack gives it: the name from 31 bytes to
  // 51, the description from 81 to 201.
  w.Text(0, 51, r.Text(0, 31));
  w.Text(51, 201, r.Text(31, 81));
  w.Text(252, 12, r.Text(112, 9));
  w.Text(264, 12, r.Text(121, 9));
  w.U16(276, r.U16(130));
  w.U8(278, r.U8(132));
  w.U8(279, r.U8(133));
  std::array<uint8_t, kObjInfoPackedSize> out{};
  std::copy(w.Bytes().begin(), w.Bytes().end(), out.begin());
  return out;
}
