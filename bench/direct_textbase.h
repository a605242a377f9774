// Benchmarks: the best plain way to keep a textbase's records in SQLite
// directly, beside which the engine's load, searches, sort and open are
// measured: tables of records, values, entries (their text as the key, with
// a B-tree index), numbers and days (indexed), and one FTS5 table per
// word-indexed field (unicode61, accents removed; a field's own table keeps
// its postings apart from the other fields', as the engine's word index
// does). A database that can answer every search the engine answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/bench_records.h"

struct sqlite3;

namespace bench {

// Fields of the catalogue (samples/catalogue.cbb) by how they are indexed.
constexpr uint16_t kTitleField = 2, kYearField = 10, kAcquiredField = 20;
// The word-indexed fields, and the names of their FTS5 tables ("w_<name>").
constexpr uint16_t kDirectWordFields[] = {2, 3, 4, 5, 6, 8, 13, 17, 21};
constexpr const char* kDirectWordTables[] = {"title", "subtitle", "author", "editor", "translator",
                                             "publisher", "series", "subject", "notes"};

// Makes the direct design's tables in the new, empty database `db` and
// loads the first `count` records of a shape into them in one transaction
// of prepared statements, with the pragmas the engine sets for bulk work
// (WAL, synchronous NORMAL, temp_store MEMORY, a 32 MB cache, a 16,384-page
// log), then its usual log size. False when a statement fails.
bool loadDirect(sqlite3* db, size_t count, Shape shape = Shape::Sample);

}  // namespace bench
