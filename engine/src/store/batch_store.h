// Engine store (internal): reading many records at once, for batched
// reading (CFVDatabase::BeginBatchedRecordGet).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine::store {

class Db;

// The status and values of each listed record, in one query; a record
// without values comes once with field 0, a number without a record not at
// all.
using BatchSink = std::function<void(int32_t recno, uint8_t status, uint16_t fno, std::string_view data)>;
bool readRecords(Db& db, const std::vector<int32_t>& recnos, const BatchSink& sink);

}  // namespace engine::store
