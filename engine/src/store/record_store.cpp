// Engine store: records and field values.
#include "engine/src/store/record_store.h"

#include <algorithm>
#include <cerrno>

#include "engine/records.h"
#include "engine/src/raise.h"
#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {
constexpr int64_t kHighestRecno = 0x7FFFFFFF;
constexpr int kDeletedMask = RS_DELETED | RS_GONE;
}  // namespace

const std::string& valueOf(const FieldValues& values, uint16_t fno) {
  static const std::string empty;
  for (const auto& [f, data] : values)
    if (f == fno) return data;
  return empty;
}

bool SqliteRecordTable::recordStatus(Db& dbAny, int32_t recno, uint8_t& status, bool& found) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT status FROM records WHERE recno = ?");
  q.Bind(1, recno);
  found = q.Next();
  if (found) status = static_cast<uint8_t>(q.Int(0));
  return !q.Failed();
}

bool SqliteRecordTable::readValues(Db& dbAny, int32_t recno, FieldValues& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT fno, data FROM field_values WHERE recno = ? ORDER BY fno");
  q.Bind(1, recno);
  while (q.Next()) out.emplace_back(static_cast<uint16_t>(q.Int(0)), q.Text(1));
  return !q.Failed();
}

bool SqliteRecordTable::readRecord(Db& dbAny, int32_t recno, uint8_t& status, bool& found, FieldValues& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  found = false;
  Query q(db, "SELECT r.status, v.fno, v.data FROM records r LEFT JOIN field_values v ON v.recno = r.recno "
              "WHERE r.recno = ? ORDER BY v.fno");
  q.Bind(1, recno);
  while (q.Next()) {
    found = true;
    status = static_cast<uint8_t>(q.Int(0));
    if (!q.Null(1)) out.emplace_back(static_cast<uint16_t>(q.Int(1)), q.Text(2));
  }
  return !q.Failed();
}

bool SqliteRecordTable::recordState(Db& dbAny, int32_t recno, uint8_t& status, int64_t& version, bool& found) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT status, version FROM records WHERE recno = ?");
  q.Bind(1, recno);
  found = q.Next();
  if (found) {
    status = static_cast<uint8_t>(q.Int(0));
    version = q.Int(1);
  }
  return !q.Failed();
}

bool SqliteRecordTable::readRecordVersion(Db& dbAny, int32_t recno, uint8_t& status, int64_t& version, bool& found,
                                          FieldValues& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  found = false;
  // The record's row, marked by field -1, and then its values as the
  // values' own read walks them: a join would take the record's columns
  // again with every value.
  Query q(db, "SELECT -1, status, version FROM records WHERE recno = ?1 "
              "UNION ALL SELECT fno, data, 0 FROM field_values WHERE recno = ?1");
  q.Bind(1, recno);
  out.reserve(16);
  bool sorted = true;
  while (q.Next()) {
    const int64_t fno = q.Int(0);
    if (fno < 0) {
      found = true;
      status = static_cast<uint8_t>(q.Int(1));
      version = q.Int(2);
      continue;
    }
    sorted = sorted && (out.empty() || out.back().first < fno);
    out.emplace_back(static_cast<uint16_t>(fno), q.TextView(1));
  }
  if (q.Failed()) return false;
  // Values without their record's row are none (a damaged file).
  if (!found) out.clear();
  else if (!sorted) std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

bool SqliteRecordTable::readValue(Db& dbAny, int32_t recno, uint16_t fno, std::string& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT data FROM field_values WHERE recno = ? AND fno = ?");
  q.Bind(1, recno).Bind(2, fno);
  if (q.Next()) out = q.Text(0);
  return !q.Failed();
}

bool SqliteRecordTable::recordChange(Db& dbAny, int32_t recno, RecordChange& out, bool& found) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT r.version, r.modified, w.user, w.host FROM records r "
              "LEFT JOIN record_writers w ON w.recno = r.recno WHERE r.recno = ?");
  q.Bind(1, recno);
  found = q.Next();
  if (found) out = {q.Int(0), q.Int(1), q.Text(2), q.Text(3)};
  return !q.Failed();
}

bool SqliteRecordTable::noteWriter(Db& dbAny, int32_t recno, const std::string& user, const std::string& host) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "INSERT INTO record_writers (recno, user, host) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (recno) DO UPDATE SET user = ?2, host = ?3")
      .Bind(1, recno)
      .Bind(2, user)
      .Bind(3, host)
      .Run();
}

bool SqliteRecordTable::newRecord(Db& dbAny, uint8_t status, int64_t now, int32_t& recno, std::span<AutoDraw>) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // Automatic Numbers are left to takeAutoNumber: a counter here is a row
  // of this file, taken in the same transaction at no cost of its own.
  // The new number is one past the highest ever given: deleted records keep
  // their rows, so no number comes back.
  if (!Query(db, "INSERT INTO records (status, version, created, modified) VALUES (?1, 1, ?2, ?2)")
           .Bind(1, status)
           .Bind(2, now)
           .Run())
    return false;
  const int64_t n = sqlite3_last_insert_rowid(db.Handle());
  if (n > kHighestRecno) {  // record numbers are 32-bit and never reused
    raiseSysError(db.ErrorSink(), ERRT_WRITE, EOVERFLOW, db.Path());
    return false;
  }
  recno = static_cast<int32_t>(n);
  return true;
}

bool SqliteRecordTable::newRecordAt(Db& dbAny, uint8_t status, int64_t now, int32_t recno, bool& placed) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // Deleted records keep their rows: a number without a row was never given.
  Query q(db, "INSERT OR IGNORE INTO records (recno, status, version, created, modified) VALUES (?1, ?2, 1, ?3, ?3)");
  if (!q.Bind(1, recno).Bind(2, status).Bind(3, now).Run()) return false;
  placed = sqlite3_changes(db.Handle()) == 1;
  return true;
}

bool SqliteRecordTable::putValue(Db& dbAny, int32_t recno, uint16_t fno, const std::string& before,
                                 const std::string& data) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (data.empty())
    return Query(db, "DELETE FROM field_values WHERE recno = ? AND fno = ?").Bind(1, recno).Bind(2, fno).Run();
  if (before.empty())
    return Query(db, "INSERT INTO field_values (recno, fno, data) VALUES (?, ?, ?)")
        .Bind(1, recno)
        .Bind(2, fno)
        .Bind(3, data)
        .Run();
  return Query(db, "UPDATE field_values SET data = ? WHERE recno = ? AND fno = ?")
      .Bind(1, data)
      .Bind(2, recno)
      .Bind(3, fno)
      .Run();
}

bool SqliteRecordTable::addValues(Db& dbAny, int32_t recno,
                                  const std::vector<std::pair<uint16_t, std::string_view>>& values) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // One statement text per number of rows up to kRows, made once (a cached
  // statement is known by its text's address).
  constexpr size_t kRows = 32;
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out(kRows + 1);
    for (size_t n = 1; n <= kRows; ++n) {
      out[n] = "INSERT INTO field_values (recno, fno, data) VALUES ";
      for (size_t i = 0; i < n; ++i) out[n] += i ? ", (?, ?, ?)" : "(?, ?, ?)";
    }
    return out;
  }();
  for (size_t at = 0; at < values.size(); at += kRows) {
    const size_t n = std::min(kRows, values.size() - at);
    Query q(db, texts[n].c_str());
    for (size_t k = 0; k < n; ++k) {
      const int i = static_cast<int>(3 * k);
      q.Bind(i + 1, recno).Bind(i + 2, values[at + k].first).BindKept(i + 3, values[at + k].second);
    }
    if (!q.Run()) return false;
  }
  return true;
}

bool SqliteRecordTable::removeValues(Db& dbAny, int32_t recno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM field_values WHERE recno = ?").Bind(1, recno).Run();
}

bool SqliteRecordTable::updateRecord(Db& dbAny, int32_t recno, uint8_t status, int64_t now) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (now == 0) return Query(db, "UPDATE records SET status = ? WHERE recno = ?").Bind(1, status).Bind(2, recno).Run();
  return Query(db, "UPDATE records SET status = ?, modified = ?, version = version + 1 WHERE recno = ?")
      .Bind(1, status)
      .Bind(2, now)
      .Bind(3, recno)
      .Run();
}

bool SqliteRecordTable::updateRecordFrom(Db& dbAny, int32_t recno, uint8_t before, uint8_t status, int64_t now) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // Setting the status runs the trigger that keeps the counts, for nothing
  // when it stays.
  if (before != status || now == 0) return updateRecord(db, recno, status, now);
  return Query(db, "UPDATE records SET modified = ?, version = version + 1 WHERE recno = ?").Bind(1, now).Bind(2, recno).Run();
}

bool SqliteRecordTable::queuePending(Db& dbAny, int32_t recno, int op) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "INSERT INTO pending_updates (recno, op) VALUES (?, ?)").Bind(1, recno).Bind(2, op).Run();
}

bool SqliteRecordTable::anyPending(Db& dbAny, bool& any) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT EXISTS (SELECT 1 FROM pending_updates)");
  any = q.Next() && q.Int(0) != 0;
  return !q.Failed();
}

bool SqliteRecordTable::countRecords(Db& dbAny, int32_t& held, int32_t& live) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // Kept by the triggers on records (schema.cpp) in the writes' transactions.
  Query q(db, "SELECT held, live FROM record_counts");
  if (!q.Next()) {
    if (!q.Failed()) raiseSysError(db.ErrorSink(), ERRT_INVALID, 0, db.Path());  // the row is gone
    return false;
  }
  held = static_cast<int32_t>(q.Int(0));
  live = static_cast<int32_t>(q.Int(1));
  return true;
}

bool SqliteRecordTable::countRecordRows(Db& dbAny, int32_t& held, int32_t& live) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT count(*), coalesce(sum((status & ?2) = 0), 0) FROM records WHERE (status & ?1) = 0");
  q.Bind(1, kDeletedMask).Bind(2, RS_DEFERRED_DELETE);
  if (!q.Next()) return false;
  held = static_cast<int32_t>(q.Int(0));
  live = static_cast<int32_t>(q.Int(1));
  return true;
}

bool SqliteRecordTable::anyRecord(Db& dbAny, bool liveOnly, bool& any) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  int32_t held = 0, live = 0;
  if (!countRecords(db, held, live)) return false;
  any = (liveOnly ? live : held) > 0;
  return true;
}

bool SqliteRecordTable::highestRecord(Db& dbAny, int32_t& recno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT coalesce(max(recno), 0) FROM records");
  if (!q.Next()) return false;
  recno = static_cast<int32_t>(q.Int(0));
  return true;
}

}  // namespace engine::store
