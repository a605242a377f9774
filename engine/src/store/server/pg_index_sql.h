// Engine store (internal): what the PostgreSQL back end's term and word
// indexes share: their values as bound text parameters.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/store/server/pg_db.h"

namespace engine::store::pgindex {

inline std::optional<std::string> num(int64_t n) { return std::to_string(n); }
inline std::optional<std::string> bytes(std::string_view s) { return PgDb::Bytea(s); }
// A row limit: SQLite's negative LIMIT has no limit, as has PostgreSQL's
// LIMIT NULL.
inline std::optional<std::string> limit(int64_t n) {
  return n < 0 ? std::nullopt : std::optional<std::string>(std::to_string(n));
}
// An int[] or bigint[] parameter ("{1,2,3}").
template <typename Int>
std::optional<std::string> intArray(const std::vector<Int>& values) {
  std::string s = "{";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(values[i]);
  }
  s += '}';
  return s;
}

// Bytes in hex (held rows keep their texts so: no tab or newline in them).
inline void appendHex(std::string_view bytes, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Written in place: a load makes hundreds of megabytes of it.
  const size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  char* p = out.data() + at;
  for (unsigned char c : bytes) {
    *p++ = kHex[c >> 4];
    *p++ = kHex[c & 15];
  }
}

// A number's decimal text appended, with no string of its own; `out` back.
inline std::string& appendNumber(int64_t n, std::string& out) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  return out.append(buf, r.ptr);
}

// The indexes a first load builds after its rows (pg_terms.cpp): the term
// table's two B-trees and the words' GIN index. Bulk work (a write batch,
// an express load) that begins on empty term and word indexes with no
// other client connected drops them and builds them once its rows are in
// (pg_express.h): an index built once is built faster, and packed, than
// one that takes the rows group by group. Whoever finds them missing
// builds them before reading: an open that may write (PgSchemaTable), a
// write of the bulk work before it reads the term or word index, its end.
// Builds whichever is missing (in the caller's transaction; outside one,
// each at the same time in a transaction and on a connection of its own,
// then what those left in one transaction); false with the error raised.
bool buildBulkIndexes(PgDb& db);
// Drops them when the term and word indexes are empty, the login owns
// them and no other client is connected to the database (`dropped`);
// nothing is raised when they stay.
void dropBulkIndexesForLoad(PgDb& db, bool& dropped);
// SQL: true when all are there.
inline constexpr const char* kBulkIndexesThere =
    "to_regclass('term_keys_pkey') IS NOT NULL AND to_regclass('term_keys_fold') IS NOT NULL AND "
    "to_regclass('words_vec') IS NOT NULL";

// The rows a walk of the term index in key order (TermCursor) reads with
// its first statement, without keys and with them; a longer field goes on
// through a server cursor (pg_terms.cpp).
inline constexpr size_t kWalkFirstRows = 131072;
inline constexpr size_t kWalkFirstRowsWithKeys = 65536;

// A Txn's held rows (PgDb::QueuesHeldRows): the term slot's rows not yet
// sent, the word rows and the list's words, as a statement a table
// queued on the connection to go ahead of the statement about to be sent;
// their slot is then marked written (inside a savepoint) or emptied.
// pg_terms.cpp and pg_words.cpp.
void queueHeldTerms(PgDb& db);
void queueHeldWords(PgDb& db);

}  // namespace engine::store::pgindex
