// Engine records (internal): the hook through which index maintenance
// takes part in every record write.
//
// CFVDatabase calls the installed IndexMaintenance inside the write
// transaction of WriteRecord and DeleteRecord, after the values are stored
// and before the commit; a false answer (with the error raised on the Db)
// rolls the whole write back (inside a write batch: the record's savepoint). Under deferred indexing the hook is not
// called: the write queues the record in pending_updates (and keeps each
// changed field's first old value in pending_values) and sets RS_PENDING,
// and posting the queue calls the hook later.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/src/store/record_store.h"

namespace engine {

namespace store {
class Db;
}

class IndexMaintenance {
 public:
  virtual ~IndexMaintenance() = default;
  // A field's value changed from `oldData` to `newData` (either may be
  // empty: the field gained or lost its value).
  virtual bool FieldWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData,
                            std::string_view newData) = 0;
  // Every changed field of the record has been told: what the hook keeps
  // for the whole record is brought up to date. `now` is the record's
  // values as stored, when the caller has them (else they are read).
  virtual bool RecordDone(store::Db& db, int32_t recno, const store::FieldValues* now = nullptr) = 0;
  // A record with these values was removed.
  virtual bool RecordRemoved(store::Db& db, int32_t recno, const store::FieldValues& oldValues) = 0;
  // Brings the indexes of a record written or deleted under deferred
  // indexing up to date (status RS_PENDING; the values it had when last
  // indexed were kept in pending_values) and clears its queue entries. A
  // write or delete under immediate indexing calls it first for such a
  // record, so the index always learns a change from the value it holds.
  virtual bool PostPending(store::Db& db, int32_t recno) = 0;
  // A record's writes were undone inside a transaction that goes on (a
  // write batch's savepoint): what the hook learnt of the indexes since the
  // transaction began may no longer hold.
  virtual void WritesUndone() {}
  // A write batch's group is about to commit: what the hook left to the
  // group's end is done now. False with the error raised.
  virtual bool GroupEnding(store::Db& db) {
    (void)db;
    return true;
  }
};

}  // namespace engine
