// Engine store (internal): the schemas of the textbase file and the user
// file, their identification and versions.
//
// Both files are SQLite databases marked by their application id; the
// user_version is the schema version. A file of an older version must be
// upgraded before use; a newer one is refused.
#pragma once

#include <cstdint>
#include <string>

namespace engine::store {

class Db;

constexpr int32_t kTextbaseAppId = 0x514C4E54;  // "QLNT"
constexpr int32_t kUserFileAppId = 0x514C4E55;  // "QLNU"
constexpr int kSchemaVersion = 1;

enum class FileKind { Textbase, UserFile };

// The statements that make the tables of the current schema of `kind`.
std::string schemaTables(FileKind kind);

// Makes the tables of a new file and marks it; false with the error raised.
bool createSchema(Db& db, FileKind kind);

enum class SchemaState { Current, Older, Newer, Foreign };
// Reads the file's mark and version (raising the error when the file is not
// a database at all, which also answers Foreign).
SchemaState checkSchema(Db& db, FileKind kind);

// Sets the connection up: write-ahead log, synchronous writes at commit
// points, temporary data in memory. False with the error raised.
bool configure(Db& db);

}  // namespace engine::store
