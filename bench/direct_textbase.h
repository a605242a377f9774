// Benchmarks: the plain program a user would write to keep a textbase's
// records in SQLite, beside which the engine's load, searches, sort and
// open are measured. It keeps
//   - one table of records, a column per field ("f<number>", a field of
//     several entries joined by the entry separator), INTEGER PRIMARY KEY;
//   - one contentless FTS5 table per word-indexed field ("w_<name>";
//     unicode61, accents removed);
//   - one table of exact terms (field, lower-cased entry, record) as a
//     WITHOUT ROWID primary key, for the term-indexed fields;
//   - an index on the name column (Title, for the sort) and on the number
//     and date columns (Year, Acquired, for the ranges), made after the
//     rows, in the load's one transaction;
//   - WAL, synchronous NORMAL and prepared statements, with the cache the
//     engine sets on every database it opens (32 MB, temp_store MEMORY).
// Dates are kept as yyyymmdd numbers, numbers as numbers: what a plain
// program does to search ranges on them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/bench_records.h"

struct sqlite3;

namespace bench {

// Fields of the catalogue (samples/catalogue.cbb) by how they are indexed.
constexpr uint16_t kTitleField = 2, kYearField = 10, kAcquiredField = 20;
constexpr uint16_t kLastField = 22;  // the records table has f1 .. f22
// The word-indexed fields, and the names of their FTS5 tables ("w_<name>").
constexpr uint16_t kDirectWordFields[] = {2, 3, 4, 5, 6, 8, 13, 17, 21};
constexpr const char* kDirectWordTables[] = {"title", "subtitle", "author", "editor", "translator",
                                             "publisher", "series", "subject", "notes"};

// Makes the plain program's tables in the new, empty database `db` and
// loads the first `count` records of a shape into them in one transaction
// of prepared statements (WAL, synchronous NORMAL), its indexes made after
// the rows. False when a statement fails.
bool loadDirect(sqlite3* db, size_t count, Shape shape = Shape::Sample);

}  // namespace bench
