// Record skeletons as stored objects: reading one's reference, writing its
// values and storing it.
#include "editing/skeleton/skeleton_store.h"

#include "engine/bytes.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/values.h"

// Keeps a record skeleton in two parts: its values in a cell chain of an object file, and a stored
// object whose body holds that chain's address. Reading gives back the object's information and
// the address, not the values. Writing stores the values first, because the object can be stored
// only once their address is known.
int edtReadSkeletonInfo(CDBHeader& header, const TBOBJINFO& skeleton, SKELETONREF& result) {
  result.Clear();
  const std::vector<uint8_t> block = tbfGetObject(header, OBJ_SKELETON, skeleton);
  if (block.size() < kObjectHeaderSize) return -1;
  const std::span<const uint8_t> whole(block);
  result.info.Unpack(whole.first(TBOBJINFO::kPackedSize));
  result.info.objectId = skeleton.objectId;
  const std::span<const uint8_t> body = whole.subspan(kObjectHeaderSize);
  if (body.size() >= 4) result.address = CByteReader(body).U32(0);
  return 0;
}

// Lowest byte first, as the header's format asks: address 0x00012345 becomes the bytes 45 23 01
// 00.
std::vector<uint8_t> edtSkeletonBody(uint32_t address) {
  return {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address >> 16),
          static_cast<uint8_t>(address >> 24)};
}

int edtWriteSkeletonObject(CDBHeader& header, const CFValueList& values, SKELETONREF& skeleton, bool uniqueName) {
  CFVDatabase& database = header.Database();
  const CObjFile file = database.GetObjFile(skeleton.info.flags);
  // Noted before WriteRecSkel updates the address, since afterwards new values could not be told
  // from rewritten ones.
  const bool fresh = skeleton.address == 0;
  if (database.WriteRecSkel(values, file, skeleton.address) != ST_OK) return -1;
  if ((!uniqueName || tbfGetUniqueName(header, skeleton.info, OBJ_SKELETON) == ST_OK) &&
      tbfSaveObject(header, OBJ_SKELETON, skeleton.info, edtSkeletonBody(skeleton.address)) == 0)
    return 0;
  if (fresh) {
    // Nothing refers to the values just written. The store's refusal stays
    // the error told.
    CDBCtx* dbctx = header.DBCtx();
    const ERRORDESC refusal = dbctx ? dbctx->ErrorDesc() : ERRORDESC();
    cfFreeCellChain(file, skeleton.address);
    if (dbctx) dbctx->ErrorDesc() = refusal;
    // Zero again, so that a retry writes new values instead of using the freed chain.
    skeleton.address = 0;
  }
  return -1;
}
