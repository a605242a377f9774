// Engine records: the read type and flags, batched reading and record
// skeletons (records.h, read_buffers.h).
#include "engine/src/read_buffers.h"

#include <algorithm>

#include "engine/header.h"
#include "engine/objinfo.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/batch_store.h"
#include "engine/src/store/skeleton_store.h"

namespace {

constexpr uint16_t kNoRecordFound = 16411;     // "No record found."
constexpr uint16_t kRecordDeleted = 16683;     // "Record %s has been deleted."
constexpr uint16_t kDeferredDeleted = 16684;   // "Record %s was deleted using deferred indexing."
constexpr size_t kBatchRecords = 256;          // records read ahead per query

// The file of an object file; null (with the error) when there is none.
engine::store::Db* fileOf(const CObjFile& file, engine::DatabaseState*& st) {
  st = file.header ? &file.header->Database().State() : nullptr;
  if (!st) return nullptr;
  engine::store::Db* db = (file.owner & OBJF_PRIVATE) ? st->UserDb() : st->db.get();
  if (!db) engine::raiseNotWriteable(st->Err(), st->path);
  return db;
}

// The status of a batched record as GetRecord answers it.
STATUS statusOf(engine::DatabaseState& st, int32_t recno, const engine::BatchedReads::Record* r) {
  if (!r) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_INPUT);
    return ST_NO_RECORD;
  }
  if (r->status & (RS_DELETED | RS_GONE)) {
    engine::raiseError(st.Err(), kRecordDeleted, ERRSEV_INPUT, recno);
    return ST_FIELD_KILLED;
  }
  if (r->status & RS_DEFERRED_DELETE) {
    engine::raiseError(st.Err(), kDeferredDeleted, ERRSEV_INPUT, recno);
    return ST_DEFERRED_DELETED;
  }
  return ST_OK;
}

}  // namespace

namespace engine {

const BatchedReads::Record* currentBatched(const DatabaseState& st, int32_t recno) {
  for (const auto& batch : st.batchedReads) {
    if (!batch || recno != batch->current) continue;
    const auto it = batch->part.find(recno);
    if (it != batch->part.end()) return &it->second;
  }
  return nullptr;
}

Buffered readBuffered(DatabaseState& st, int32_t recno, uint16_t fno, std::string& out) {
  if (st.readType == READREC_SKELETON) {
    out = store::valueOf(st.skeleton, fno);
    return Buffered::Value;
  }
  // The record is current in one reader's batch, or in both (either has
  // its values as they were read).
  Buffered found = Buffered::No;
  for (const auto& batch : st.batchedReads) {
    if (!batch || recno != batch->current) continue;
    const auto it = batch->part.find(recno);
    if (it == batch->part.end() || (it->second.status & (RS_DELETED | RS_GONE))) {
      found = Buffered::Gone;
      continue;
    }
    st.readFlags = readFlagsOf(it->second.status);
    out = it->second.hidden ? std::string() : store::valueOf(it->second.values, fno);
    return Buffered::Value;
  }
  return found;
}

STATUS skeletonRecord(DatabaseState& st, const CDBHeader& header, int flags, CFValueList& values) {
  for (size_t i = 0; i < values.Count(); ++i) {
    CFormattedValue* v = values.At(i);
    v->setData(store::valueOf(st.skeleton, v->FieldNo()));
    v->ClearModified();
  }
  if (flags & ~GETREC_LISTED) {
    for (const auto& [fno, data] : st.skeleton) {
      if (values.FindField(&header, fno)) continue;
      CFormattedValue* v = values.AddValue(fno);
      v->setData(data);
      v->ClearModified();
    }
  }
  st.readFlags = 0;
  return ST_OK;
}

}  // namespace engine

void CFVDatabase::InitReadRecord() {
  engine::DatabaseState& st = State();
  st.readType = READREC_RECORDS;
  st.skeleton.clear();
}

int CFVDatabase::GetReadRecordType() const { return state_->readType; }
uint8_t CFVDatabase::GetReadRecordFlags() const { return state_->readFlags; }

void CFVDatabase::ClearReadBuffers() {
  engine::DatabaseState& st = State();
  st.skeleton.clear();
  st.readFlags = 0;
}

namespace {

bool IsReader(int reader) { return reader >= 0 && reader < BATCH_READERS; }

}  // namespace

STATUS CFVDatabase::BeginBatchedRecordGet(const CRecSet& set, int sorted, int reader) {
  (void)sorted;  // the set is read in the order given, sorted or not
  engine::DatabaseState& st = State();
  if (!IsReader(reader)) return ST_FAIL;
  st.batchedReads[reader].reset();
  if (!st.db) return ST_FAIL;
  st.batchedReads[reader] = std::make_unique<engine::BatchedReads>();
  st.batchedReads[reader]->recnos = set.Recnos();
  return ST_OK;
}

STATUS CFVDatabase::GetBatchedRecord(int32_t position, int reader) {
  engine::DatabaseState& st = State();
  engine::BatchedReads* b = IsReader(reader) ? st.batchedReads[reader].get() : nullptr;
  if (!b || position < 0 || static_cast<size_t>(position) >= b->recnos.size()) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_INPUT);
    return ST_NO_RECORD;
  }
  const int32_t recno = b->recnos[static_cast<size_t>(position)];
  if (!b->part.count(recno)) {
    // The next part of the set from here, in one query.
    const size_t from = static_cast<size_t>(position);
    const size_t to = std::min(b->recnos.size(), from + kBatchRecords);
    std::vector<int32_t> wanted(b->recnos.begin() + static_cast<ptrdiff_t>(from),
                                b->recnos.begin() + static_cast<ptrdiff_t>(to));
    b->part.clear();
    // The rows come a record at a time: one lookup a record, not a value.
    engine::BatchedReads::Record* record = nullptr;
    int32_t recordNo = 0;
    const bool ok = engine::store::readRecords(*st.db, wanted, [&](int32_t r, uint8_t status, uint16_t fno,
                                                                   std::string_view data) {
      if (!record || r != recordNo) {
        record = &b->part[r];
        recordNo = r;
      }
      record->status = status;
      if (fno) record->values.emplace_back(fno, std::string(data));
    });
    if (!ok) return ST_FAIL;
    b->partEnd = to;
    if (st.access)
      for (auto& [r, record] : b->part) {
        record.hidden = engine::hidesRecords(st) &&
                        engine::levelOfClassValue(header_, engine::store::valueOf(record.values, st.access->acField)) == RAC_NONE;
        if (record.hidden) record.values.clear();
        std::erase_if(record.values, [&](const auto& v) {
          const FLDDEF* f = header_.Field(v.first);
          return f && (f->flags & FF_HIDDEN);
        });
      }
  }
  const auto it = b->part.find(recno);
  b->current = recno;
  const engine::BatchedReads::Record* r = it == b->part.end() ? nullptr : &it->second;
  st.readFlags = r ? engine::readFlagsOf(r->status) : 0;
  const STATUS status = statusOf(st, recno, r);
  if (status == ST_OK && r->hidden) return engine::refuseHiddenRecord(st, recno);
  return status;
}

void CFVDatabase::EndBatchedRecordGet(int reader) {
  if (IsReader(reader)) State().batchedReads[reader].reset();
}

STATUS CFVDatabase::WriteRecSkel(const CFValueList& values, const CObjFile& file, uint32_t& address) {
  engine::DatabaseState* st = nullptr;
  engine::store::Db* db = fileOf(file, st);
  if (!db) return ST_FAIL;
  engine::store::FieldValues kept;
  for (size_t i = 0; i < values.Count(); ++i) {
    const CFormattedValue* v = values.At(i);
    const FLDDEF* f = header_.Field(v->FieldNo());
    if (f && !f->Gone() && !v->getData().empty()) kept.emplace_back(v->FieldNo(), v->getData());
  }
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
             kept.end());
  return engine::store::skeletonWrite(*db, address, kept) ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::InitReadSkel(const CObjFile& file, uint32_t address) {
  engine::DatabaseState* st = nullptr;
  engine::store::Db* db = fileOf(file, st);
  if (!db) return ST_FAIL;
  bool found = false;
  engine::store::FieldValues values;
  if (!engine::store::skeletonRead(*db, address, values, found)) return ST_FAIL;
  st->skeleton = std::move(values);  // a skeleton never written reads as empty
  st->readType = READREC_SKELETON;
  st->readFlags = 0;
  return ST_OK;
}

STATUS cfFreeCellChain(const CObjFile& file, uint32_t chainStart) {
  if (chainStart == 0) return ST_OK;
  engine::DatabaseState* st = nullptr;
  engine::store::Db* db = fileOf(file, st);
  if (!db) return ST_FAIL;
  return engine::store::skeletonFree(*db, chainStart) ? ST_OK : ST_FAIL;
}
