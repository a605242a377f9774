// Engine store (internal): what maintenance asks of a textbase file: the
// image-annotation table (ia_table), the Automatic Number counters against
// the numbers stored, the check's reading of the whole file, the store's
// description, the locks and semaphores held, the online copy, and the
// field_parameters table for outside SQL tools.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::store {

class Db;

// --- image-annotation table ---------------------------------------------
// `found` false when the key has no entry.
bool iaLookup(Db& db, std::string_view key, std::string& path, bool& found);
bool iaPut(Db& db, std::string_view key, std::string_view path);
bool iaDelete(Db& db, std::string_view key);
bool iaCount(Db& db, int64_t& count);
bool iaClear(Db& db);
// Every entry in key order.
bool iaEach(Db& db, const std::function<bool(std::string_view key, std::string_view path)>& sink);

// --- numbers ----------------------------------------------------------------
// The highest number among the field's entries (digits read, separators
// and other characters passed over); 0 when none.
bool highestStoredNumber(Db& db, uint16_t fno, uint32_t& highest);

// --- the check --------------------------------------------------------------
// The kept record counts are compared (and repaired) by checkRecordCounts
// (file_check.h), the same comparison the open makes.
// The tables of the file (schema order), SQLite's own left out.
bool tableNames(Db& db, std::vector<std::string>& out);
// SQLite's check of one table and its indexes, every page read: each
// problem found as SQLite words it (none: the table is whole).
bool checkTable(Db& db, const std::string& table, std::vector<std::string>& problems);
// Every stored element with its kind, name, description and body.
bool eachObject(Db& db, const std::function<bool(int kind, std::string_view name, std::string_view info,
                                                 std::string_view data)>& sink);
// The field numbers that have values, and records by field in record order.
bool valueFields(Db& db, std::vector<uint16_t>& out);
bool valuesOfField(Db& db, uint16_t fno, const std::function<bool(int32_t recno, std::string_view data)>& sink);
// The fields with term rows or word-list rows.
bool termFields(Db& db, std::vector<uint16_t>& out);
bool wordListFields(Db& db, std::vector<uint16_t>& out);
// The rows of a field in each of the term index's two tables.
bool termTableCounts(Db& db, uint16_t fno, int64_t& keys, int64_t& folds);
// The words of a field's word list.
bool wordListWords(Db& db, uint16_t fno, std::vector<std::string>& out);
// Removes entries of the deferred queue.
bool removePendingUpdates(Db& db, const std::vector<int64_t>& seqs);
// Rebuilds every SQLite index of the file from its table (REINDEX).
bool rebuildSqlIndexes(Db& db);
// Every record's number and status, in order.
bool eachRecordStatus(Db& db, const std::function<bool(int32_t recno, uint8_t status)>& sink);
// The deferred queue's entries whose record is gone or not marked pending.
bool strayPendingUpdates(Db& db, std::vector<std::pair<int64_t, int32_t>>& out);
// The word index's tokens with the number of records holding each, and
// the records holding one token (from FTS5's own vocabulary, through
// temporary vocabulary tables made by the first call and dropped by
// wordVocabularyDone).
bool wordTokenCounts(Db& db, const std::function<bool(std::string_view token, int64_t records)>& sink);
bool wordTokenRecords(Db& db, std::string_view token, std::vector<int64_t>& recnos);
bool wordVocabularyDone(Db& db);

// --- description and sizes -------------------------------------------------
struct TableRows {
  std::string name;
  int64_t rows = 0;
};
bool tableRowCounts(Db& db, std::vector<TableRows>& out);
bool pageCounts(Db& db, int64_t& pageSize, int64_t& pages, int64_t& freePages);

// --- locks -------------------------------------------------------------------
struct LockRow {
  int32_t recno;
  int64_t sessionId;
  std::string holder;
  int64_t expires;
};
bool lockedRecords(Db& db, std::vector<LockRow>& out);
// Sessions holding a semaphore, the first one's holder text.
bool semaphoreHolders(Db& db, int sem, int32_t& count, std::string& holder);

// --- copies -----------------------------------------------------------------
// Copies the database into a new file at `path` with SQLite's online
// backup, page by page, while other connections write (it starts over when
// they change what was copied); the copy's sessions and locks are cleared.
bool onlineCopy(Db& db, const std::string& path);
// Copies a write-ahead log's pages into the file (before files are moved).
bool checkpoint(Db& db);

// --- field parameters --------------------------------------------------------
struct FieldParameters {
  uint16_t fno;
  std::string name;
  int type, flags, indexFlags;
  std::string definition;
};
bool writeFieldParameters(Db& db, const std::vector<FieldParameters>& fields);

}  // namespace engine::store
