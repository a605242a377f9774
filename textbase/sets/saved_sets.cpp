// Saved sets: reading the head of a stored set, its description, and its
// deletion.
#include "textbase/sets/saved_sets.h"

#include <cstring>
#include <span>

#include "engine/bytes.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/textfile.h"

namespace {

constexpr uint16_t IDS_SET_NAME = 21398;     // "Set Name: '%s'"
constexpr uint16_t IDS_PUBLIC = 17596;       // " (public)"
constexpr uint16_t IDS_PRIVATE = 17957;      // " (private)"
constexpr uint16_t IDS_TEXTBASE = 20893;     // "  Textbase: %s\r\n"
constexpr uint16_t IDS_CREATED = 21399;      // "  Created: %s %s\r\n"
constexpr uint16_t IDS_DESCRIPTION = 21400;  // "  Description: %s\r\n"
constexpr uint16_t IDS_RECORDS = 21401;      // "  Number of records found: %li\r\n"
constexpr uint16_t IDS_QUERY = 21402;        // "  Query:\r\n'"

// The set body's head after the query text: the count (32 bits), then the
// kept byte.
constexpr size_t kKeptOffset = 4;

}  // namespace

std::optional<STOREDSET> docReadStoredSet(CDBHeader& header, const TBOBJINFO& info) {
  const std::vector<uint8_t> block = tbfGetObject(header, OBJ_SET, info);
  if (block.size() < kObjectHeaderSize) return std::nullopt;
  const std::span<const uint8_t> whole(block);
  STOREDSET set;
  if (!set.info.Unpack(whole.first(TBOBJINFO::kPackedSize))) return std::nullopt;
  const std::span<const uint8_t> body = whole.subspan(kObjectHeaderSize);
  const auto* nul = static_cast<const uint8_t*>(std::memchr(body.data(), 0, body.size()));
  if (!nul) return std::nullopt;
  const size_t queryEnd = static_cast<size_t>(nul - body.data());
  set.query.assign(reinterpret_cast<const char*>(body.data()), queryEnd);
  const CByteReader head(body.subspan(queryEnd + 1));
  set.count = head.U32(0);
  set.kept = head.U8(kKeptOffset);
  if (head.Failed()) return std::nullopt;
  return set;
}

int docWriteSetDescription(CDBHeader& header, const TBOBJINFO& info, tagTFILE* out) {
  const std::optional<STOREDSET> stored = docReadStoredSet(header, info);
  CDBCtx* db = header.DBCtx();
  if (!stored || !db || !db->Ctx()) return -1;
  const CTX& ctx = *db->Ctx();
  std::string text, piece;
  wuLoadString(ctx, text, IDS_SET_NAME, info.name);
  wuLoadString(ctx, piece, (info.flags & OBJF_PUBLIC) ? IDS_PUBLIC : IDS_PRIVATE);
  text += piece;
  text += "\r\n";
  wuLoadString(ctx, piece, IDS_TEXTBASE, header.name);
  text += piece;
  wuLoadString(ctx, piece, IDS_CREATED, info.createdDate, info.createdTime);
  text += piece;
  wuLoadString(ctx, piece, IDS_DESCRIPTION, info.description);
  text += piece;
  // The count the set was saved with, which a refresh keeps current; the
  // information's may be a list's older copy.
  wuLoadString(ctx, piece, IDS_RECORDS, static_cast<int32_t>(stored->count));
  text += piece;
  wuLoadString(ctx, piece, IDS_QUERY);
  text += piece;
  text += stored->query;
  text += "'\r\n\r\n";
  txtfPutS(text, out);
  return 0;
}

int16_t docDeleteSavedSet(CDBHeader& header, const TBOBJINFO& info) {
  const std::optional<STOREDSET> stored = docReadStoredSet(header, info);
  if (!stored) return -1;
  // The record numbers are part of the set's object, so one deletion takes
  // both; they are let go only once the object is gone, never before.
  const STATUS status = tbfDeleteObject(header, OBJ_SET, info);
  if (status == ST_OK && stored->kept == 0) cfFreeCellChain(header.Database().GetObjFile(info.flags), 0);
  return static_cast<int16_t>(status);
}
