// Engine store (internal): checking a database file before anything is
// written to it: its tables against the schema this engine makes, its
// size against the size it says it has, and SQLite's own consistency check
// bounded in time.
//
// Every check only reads. A file that fails one is left exactly as it was
// found, so a refused file is never changed by having been looked at.
#pragma once

#include <cstdint>
#include <string>

namespace engine::store {

class Db;
enum class FileKind;

enum class SchemaTables {
  Whole,    // every table of the current schema of the kind, with its columns (extra tables are allowed)
  Differ,   // a table is missing or has other columns: not this engine's file
  Damaged,  // the schema cannot be read
};
// A file of an older version (`version`, brought up to date in place) is
// checked by making its tables in memory and upgrading them there: the
// file itself is only read.
SchemaTables checkSchemaTables(Db& db, FileKind kind, int version);

// Whether the file is shorter than the pages it says it has (a file cut
// short), unless a write-ahead log beside it holds newer pages.
bool cutShort(Db& db, const std::string& walPath);

enum class Consistency {
  Sound,     // the check found nothing (or ran out of time finding nothing)
  Damaged,   // the check found a problem, or the file failed while checked
};
// SQLite's consistency check: the full integrity check for files up to
// kFullCheckBytes, the quicker structural check beyond, either interrupted
// after `limitMs` by a watchdog thread (what was checked by then counts).
constexpr int64_t kFullCheckBytes = 64 << 20;
Consistency checkConsistency(Db& db, int64_t fileBytes, int limitMs);

}  // namespace engine::store
