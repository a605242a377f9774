// Engine store (internal): reading many records at once, for batched
// reading (CFVDatabase::BeginBatchedRecordGet).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/src/store/db.h"

namespace engine::store {

// The status and values of each listed record, in one query; a record
// without values comes once with field 0, a number without a record not at
// all.
using BatchSink = std::function<void(int32_t recno, uint8_t status, uint16_t fno, std::string_view data)>;
inline bool readRecords(Db& db, const std::vector<int32_t>& recnos, const BatchSink& sink);

// The BatchTable family of a back end (db.h).
class BatchTable {
 public:
  virtual ~BatchTable() = default;
  virtual bool readRecords(Db& db, const std::vector<int32_t>& recnos, const BatchSink& sink) = 0;
};

inline bool readRecords(Db& db, const std::vector<int32_t>& recnos, const BatchSink& sink) {
  return db.Tab().batch->readRecords(db, recnos, sink);
}

}  // namespace engine::store
