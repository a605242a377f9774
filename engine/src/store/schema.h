// Engine store (internal): the schemas of the textbase file and the user
// file, their identification and versions.
//
// Both files are SQLite databases marked by their application id; the
// user_version is the schema version. A file of an older version from
// kOldestInPlaceVersion on is brought up to date in place when it is opened
// (the later versions add tables and rebuild the indexes, which are the
// engine's own; no record is rewritten and nobody is asked); an older one
// must be upgraded; a newer one is refused.
#pragma once

#include <cstdint>
#include <string>

#include "engine/src/store/db.h"

namespace engine::store {

constexpr int32_t kTextbaseAppId = 0x514C4E54;  // "QLNT"
constexpr int32_t kUserFileAppId = 0x514C4E55;  // "QLNU"
constexpr int kSchemaVersion = 7;
// The version whose word index holds a row per record (before it: per entry).
constexpr int kRecordWordsVersion = 3;
constexpr int kOldestInPlaceVersion = 1;

enum class FileKind { Textbase, UserFile };

// The statements that make the tables of the current schema of `kind`.
std::string schemaTables(FileKind kind);
// The statements that bring a file of `kind` from version `from` to the
// current one, making the new tables in the database `schema` ("main", or
// "temp" for a stand-in).
std::string schemaUpgrade(FileKind kind, int from, const char* schema);

// Makes the tables of a new file and marks it; false with the error raised.
inline bool createSchema(Db& db, FileKind kind);

enum class SchemaState {
  Current,
  Upgradable,  // older, from kOldestInPlaceVersion on: brought up to date at open
  Older,       // older still: must be upgraded
  Newer,
  Foreign,
};
// Reads the file's mark and version (raising the error when the file is not
// a database at all, which also answers Foreign); `version` gets the
// file's version when it is marked as the kind's.
inline SchemaState checkSchema(Db& db, FileKind kind, int* version = nullptr);

// Brings an Upgradable file to the current version in one write
// transaction (nothing when another session did meanwhile); `from` gets
// the version it found. False with the error raised.
inline bool upgradeSchema(Db& db, FileKind kind, int* from = nullptr);
// Whether a connection that may not write can read a file of version
// `from` as current, through standInSchema: each later step stands in with
// empty temporary tables or with views of the older tables. (The word
// index of a file older than kRecordWordsVersion is the reader's to stand
// in for: textbase.cpp.)
bool standsInForReader(int from);
inline bool standInSchema(Db& db, FileKind kind, int from);

// Sets the connection up: write-ahead log, synchronous writes at commit
// points, temporary data in memory. False with the error raised.
inline bool configure(Db& db);

// The SchemaTable family of a back end (db.h).
class SchemaTable {
 public:
  virtual ~SchemaTable() = default;
  virtual bool createSchema(Db& db, FileKind kind) = 0;
  virtual SchemaState checkSchema(Db& db, FileKind kind, int* version) = 0;
  virtual bool upgradeSchema(Db& db, FileKind kind, int* from) = 0;
  virtual bool standInSchema(Db& db, FileKind kind, int from) = 0;
  virtual bool configure(Db& db) = 0;
};

inline bool createSchema(Db& db, FileKind kind) { return db.Tab().schema->createSchema(db, kind); }
inline SchemaState checkSchema(Db& db, FileKind kind, int* version) {
  return db.Tab().schema->checkSchema(db, kind, version);
}
inline bool upgradeSchema(Db& db, FileKind kind, int* from) { return db.Tab().schema->upgradeSchema(db, kind, from); }
inline bool standInSchema(Db& db, FileKind kind, int from) { return db.Tab().schema->standInSchema(db, kind, from); }
inline bool configure(Db& db) { return db.Tab().schema->configure(db); }

}  // namespace engine::store
