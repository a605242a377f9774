// Engine index: reindexing a textbase, posting deferred updates, and
// dropping a field's indexes.
#include "engine/reindex.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/raise.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"
#include "engine/worker.h"

using engine::DatabaseState;
using engine::Indexer;
namespace store = engine::store;

namespace {

constexpr size_t kPostBatch = 2000;  // records posted per transaction

// The database and its indexer, when the textbase may be written.
Indexer* writableIndexer(CDBHeader& header) {
  DatabaseState& st = header.Database().State();
  return st.db && !st.readOnly ? engine::indexerOf(header) : nullptr;
}

bool stopAsked(WORKSTATUS* status) { return status && status->WaitWhilePaused(); }

bool postAll(store::Db& db, Indexer& indexer) {
  std::vector<int32_t> queued;
  if (!store::pendingRecords(db, queued)) return false;
  for (int32_t recno : queued)
    if (!indexer.PostPending(db, recno)) return false;
  return true;
}

// Takes a field's entries out of the word index and its words out of the
// word list (deferred updates posted first, so the stored values are what
// the index holds).
bool dropWords(store::Db& db, Indexer& indexer, const FLDDEF* field, uint16_t fno) {
  if (!field || !(field->indexFlags & IF_WORD)) return true;
  return indexer.DropFieldWords(db, fno);
}

// Files one field's values in the term index again: a reindex of one
// field's terms reads that field alone.
bool addFieldTerms(store::Db& db, Indexer& indexer, const FLDDEF* field, uint16_t fno, WORKSTATUS* status,
                   bool& stopped) {
  if (!field || field->Gone() || !(field->indexFlags & IF_TERM)) return true;
  bool added = true;
  const bool read = store::fieldValues(db, fno, [&](int32_t recno, std::string_view data) {
    if (!added || stopped) return;
    if (stopAsked(status)) {
      stopped = true;
      return;
    }
    added = indexer.AddTerms(db, recno, fno, data);
    if (status) status->Advance();
  });
  return read && added;
}

}  // namespace

STATUS rdxReindexTextbase(CDBHeader& header, uint16_t fno, uint8_t what, WORKSTATUS* status) {
  DatabaseState& st = header.Database().State();
  Indexer* indexer = writableIndexer(header);
  if (!indexer) return engine::raiseNotWriteable(st.Err(), st.path);
  store::Db& db = *st.db;
  // What a write batch holds is written first, not inside its transaction.
  if (!store::wordWriteHeld(db) || !store::termWriteHeld(db)) return ST_FAIL;
  if (status) {
    header.Database().TotRecs();
    status->total.store(static_cast<uint32_t>(header.Database().getRecordTotal(0)), std::memory_order_relaxed);
  }
  store::Txn txn(db);
  if (!txn.Ok() || !postAll(db, *indexer)) return ST_FAIL;
  const bool terms = what & RDX_TERMS, words = what & RDX_WORDS;
  if (terms) {
    for (uint16_t f = 1; f <= header.FieldCount(); ++f)
      if ((fno == 0 || f == fno) && !store::termRemoveField(db, f)) return ST_FAIL;
  }
  if (words) {
    indexer->ForgetWords();
    if (!store::wordRemoveAll(db)) return ST_FAIL;
  }
  int32_t last = 0;
  bool stopped = false;
  store::FieldValues record;  // the values of record `last`, for its words
  const auto recordDone = [&] { return !words || !last || indexer->AddRecordWords(db, last, record); };
  const auto addRecordValue = [&](int32_t recno, uint8_t, uint16_t f, std::string_view data) {
    if (recno != last) {
      if (!recordDone()) return false;
      if (last && status) status->Advance();
      if (stopAsked(status)) {
        stopped = true;
        return false;
      }
      last = recno;
      record.clear();
    }
    const FLDDEF* field = header.Field(f);
    if (!field || field->Gone()) return true;
    if (terms && (fno == 0 || f == fno) && (field->indexFlags & IF_TERM) && !indexer->AddTerms(db, recno, f, data))
      return false;
    if (words) record.emplace_back(f, std::string(data));
    return true;
  };
  const bool ok = terms && !words && fno != 0 ? addFieldTerms(db, *indexer, header.Field(fno), fno, status, stopped)
                                              : store::eachValue(db, addRecordValue) && (stopped || recordDone());
  if (stopped) {
    indexer->ForgetWords();  // the rollback takes back what was listed
    return ST_END;
  }
  if (!ok || st.Err().Pending()) return ST_FAIL;
  if (!txn.Commit()) return ST_FAIL;
  if (status && last) status->Advance();
  return ST_OK;
}

STATUS rdxPostDeferredUpdates(CDBHeader& header, WORKSTATUS* status) {
  DatabaseState& st = header.Database().State();
  Indexer* indexer = writableIndexer(header);
  if (!indexer) return engine::raiseNotWriteable(st.Err(), st.path);
  std::vector<int32_t> queued;
  if (!store::pendingRecords(*st.db, queued)) return ST_FAIL;
  if (status) status->total.store(static_cast<uint32_t>(queued.size()), std::memory_order_relaxed);
  // Bulk work: the back end's settings of a write batch (Db::SetBulk).
  struct Bulk {
    store::Db& db;
    explicit Bulk(store::Db& d) : db(d) { db.SetBulk(true); }
    ~Bulk() { db.SetBulk(false); }
  } bulk(*st.db);
  // Each transaction holds its index rows as a write batch's group does
  // (db.h) and writes them in the indexes' orders when it commits;
  // inside a transaction already open (a write batch's group) the records
  // are posted in savepoints of it.
  const bool grouped = !st.db->InTransaction();
  for (size_t i = 0; i < queued.size();) {
    if (stopAsked(status)) return ST_END;
    std::optional<store::Txn> txn;
    if (grouped ? !st.db->BeginGroup() : !txn.emplace(*st.db).Ok()) return ST_FAIL;
    const size_t end = std::min(queued.size(), i + kPostBatch);
    bool posted = true;
    for (; i < end && posted; ++i) {
      posted = indexer->PostPending(*st.db, queued[i]);
      if (posted && status) status->Advance();
    }
    if (grouped ? posted && indexer->GroupEnding(*st.db) && st.db->CommitGroup() : posted && txn->Commit()) continue;
    if (grouped) st.db->RollbackGroup();
    return ST_FAIL;
  }
  header.Database().TotRecs();
  return ST_OK;
}

STATUS CFVDatabase::removeTextbaseIndex(uint16_t fno, int kind) {
  DatabaseState& st = *state_;
  Indexer* indexer = writableIndexer(header_);
  if (!indexer) return engine::raiseNotWriteable(st.Err(), st.path);
  if (!store::wordWriteHeld(*st.db)) return ST_FAIL;
  store::Txn txn(*st.db);
  if (!txn.Ok() || !postAll(*st.db, *indexer)) return ST_FAIL;
  if (kind == INDEX_TERMS && !store::termRemoveField(*st.db, fno)) return ST_FAIL;
  if (kind == INDEX_WORDS && !dropWords(*st.db, *indexer, header_.Field(fno), fno)) return ST_FAIL;
  return txn.Commit() ? ST_OK : ST_FAIL;
}

STATUS CFVDatabase::removeTextbaseField(uint16_t fno) {
  DatabaseState& st = *state_;
  Indexer* indexer = writableIndexer(header_);
  if (!indexer) return engine::raiseNotWriteable(st.Err(), st.path);
  if (!store::wordWriteHeld(*st.db)) return ST_FAIL;
  store::Txn txn(*st.db);
  if (!txn.Ok() || !postAll(*st.db, *indexer) || !store::termRemoveField(*st.db, fno) ||
      !dropWords(*st.db, *indexer, header_.Field(fno), fno) || !store::removeFieldValues(*st.db, fno))
    return ST_FAIL;
  return txn.Commit() ? ST_OK : ST_FAIL;
}
