// Engine sets: saved sets. Encoding a set into the body of its stored
// object, reading it back, and the stored query of a set.
#include <algorithm>
#include <cstring>

#include "engine/bytes.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/sets/set_data.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"
#include "engine/textbase.h"

namespace {

constexpr uint8_t kNumbersKept = 0;
constexpr uint8_t kQueryOnly = 1;

void putVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// A variable-length number at `at`; false when the bytes end first or it
// runs longer than a 64-bit number.
bool getVarint(std::span<const uint8_t> in, size_t& at, uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= in.size()) return false;
    const uint8_t b = in[at++];
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

struct DecodedSet {
  std::string query;
  uint32_t count = 0;
  bool numbersKept = false;
  std::vector<int32_t> recnos;
};

// Reads a stored set's body; false when it is not one this engine wrote.
bool decodeSet(std::span<const uint8_t> body, DecodedSet& out) {
  const auto* nul = static_cast<const uint8_t*>(std::memchr(body.data(), 0, body.size()));
  if (!nul) return false;
  size_t at = static_cast<size_t>(nul - body.data());
  out.query.assign(reinterpret_cast<const char*>(body.data()), at);
  ++at;
  const CByteReader r(body.subspan(at));
  out.count = r.U32(0);
  const uint8_t kept = r.U8(4);
  if (r.Failed() || kept > kQueryOnly) return false;
  at += 5;
  out.numbersKept = kept == kNumbersKept;
  if (!out.numbersKept) return true;
  // Never trust the count for a reservation: every number takes a byte.
  if (out.count > body.size() - at) return false;
  out.recnos.reserve(out.count);
  int64_t previous = 0;
  for (uint32_t i = 0; i < out.count; ++i) {
    uint64_t v = 0;
    if (!getVarint(body, at, v)) return false;
    previous += unzigzag(v);
    if (previous <= 0 || previous > INT32_MAX) return false;
    out.recnos.push_back(static_cast<int32_t>(previous));
  }
  return at == body.size();
}

// The body of a stored set, or nothing (with a failure pending when the
// files failed, or a stored body that is not a set).
std::optional<DecodedSet> readStoredSet(CDBHeader& header, const TBOBJINFO& info) {
  const std::vector<uint8_t> block = tbfGetObject(header, OBJ_SET, info);
  if (block.size() < kObjectHeaderSize) return std::nullopt;
  DecodedSet set;
  if (!decodeSet(std::span<const uint8_t>(block).subspan(kObjectHeaderSize), set)) {
    engine::DatabaseState& st = header.Database().State();
    if (!st.Err().Pending() || st.Err().reported) st.Err().SetSysError(ERRT_INVALID, 0, st.path, ERRSEV_SYSTEM);
    return std::nullopt;
  }
  return set;
}

}  // namespace

namespace engine {

bool storedSetCount(std::span<const uint8_t> body, uint32_t& count) {
  const auto* nul = static_cast<const uint8_t*>(std::memchr(body.data(), 0, body.size()));
  if (!nul) return false;
  const CByteReader r(body.subspan(static_cast<size_t>(nul - body.data()) + 1));
  count = r.U32(0);
  return !r.Failed();
}

}  // namespace engine

STATUS CTBRSet::EncodeSet(const CObjFile& file, std::vector<uint8_t>& data) const {
  (void)file;  // the record numbers go with the set's object, wherever it is kept
  data.assign(query_.begin(), query_.end());
  data.push_back(0);
  const std::vector<int32_t>& recnos = recSet_->Recnos();
  const uint32_t count = static_cast<uint32_t>(recnos.size());
  for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<uint8_t>(count >> shift));
  data.push_back(kNumbersKept);
  int64_t previous = 0;
  for (int32_t r : recnos) {
    putVarint(data, zigzag(static_cast<int64_t>(r) - previous));
    previous = r;
  }
  return ST_OK;
}

CObjFile CFVDatabase::GetObjFile(uint16_t flags) const {
  return CObjFile{static_cast<uint16_t>((flags & OBJF_PRIVATE) ? OBJF_PRIVATE : OBJF_PUBLIC), &header_};
}

std::unique_ptr<CTBRSet> rsNewRSet(CDBCtx& dbctx, std::string_view query, std::unique_ptr<CRecSet> set,
                                   std::unique_ptr<STATEMENT> statement, const TBOBJINFO* info) {
  auto tbset = std::make_unique<CTBRSet>(&dbctx, std::string(query), std::move(set), std::move(statement));
  if (info) tbset->info = *info;
  tbset->info.recordCount = static_cast<uint32_t>(tbset->getRecSet()->getSetCount());
  return tbset;
}

std::unique_ptr<CTBRSet> rsReadSet(CDBCtx& dbctx, const TBOBJINFO& info, int32_t& dropped) {
  dropped = 0;
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return nullptr;
  std::optional<DecodedSet> stored = readStoredSet(*header, info);
  if (!stored) return nullptr;
  CFVDatabase& db = header->Database();
  engine::store::Db& file = *db.State().db;
  // A few records are looked up one by one; for many, the live records are
  // read in one pass and the stored numbers kept that are among them.
  const bool fewRecords = stored->recnos.size() * 8 < static_cast<size_t>(db.getRecordTotal(0));
  std::vector<int32_t> live;
  if (!fewRecords && !engine::store::liveRecords(file, [&](int32_t recno) { live.push_back(recno); })) return nullptr;
  std::vector<int32_t> kept;
  kept.reserve(stored->recnos.size());
  for (int32_t recno : stored->recnos) {
    bool isLive = false;
    if (fewRecords) {
      uint8_t status = 0;
      bool found = false;
      if (!engine::store::recordStatus(file, recno, status, found)) return nullptr;
      isLive = found && !(status & (RS_DELETED | RS_GONE | RS_DEFERRED_DELETE));
    } else {
      isLive = std::binary_search(live.begin(), live.end(), recno);
    }
    if (!isLive || db.GetRecordACLevel(recno) == RAC_NONE) {
      ++dropped;
      continue;
    }
    kept.push_back(recno);
  }
  return rsNewRSet(dbctx, stored->query, std::make_unique<CRecSet>(std::move(kept)), nullptr, &info);
}

std::optional<std::string> tbfReadSetQuery(CDBHeader& header, const TBOBJINFO& info) {
  std::optional<DecodedSet> stored = readStoredSet(header, info);
  if (!stored) return std::nullopt;
  return std::move(stored->query);
}

std::optional<std::string> tbfReadSetQuery(CTX& ctx, std::string_view folder, std::string_view name,
                                           const TBOBJINFO& info) {
  std::unique_ptr<CDBHeader> header = dbGetDBh(ctx, folder, name, 0, 0);
  if (!header) return std::nullopt;
  if ((info.flags & OBJF_PRIVATE) &&
      engine::openUserFile(*header, ctx.userFilePath, false, false) != ST_OK)
    return std::nullopt;
  return tbfReadSetQuery(*header, info);
}
