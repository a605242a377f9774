// Engine store (internal): the PostgreSQL back end's structure snapshot,
// the structure's four tables kept also as one row of text for the open
// (pg_snapshot.cpp says how it is kept right).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/store/server/pg_db.h"

namespace engine::store {

// The version of the tables (textbase_schema) from which the snapshot is
// kept, and the statements that add it to a textbase's tables (after the
// structure's own).
inline constexpr int64_t kStructureSnapshotVersion = 4;
extern const char* const kPgStructureSnapshot;

namespace pgsnapshot {

// One table's rows as the snapshot keeps them, read as a statement's rows
// are (the loaders take either).
class TextRows {
 public:
  TextRows() = default;
  // From the snapshot's text: a line a row, a carriage return between
  // columns, each value escaped as a property's (escapeValue: \\, \n and
  // \r for a backslash and the two line ends); \N alone is null.
  explicit TextRows(std::string_view text);
  int Rows() const { return static_cast<int>(rows_.size()); }
  bool Null(int row, int col) const { return !At(row, col); }
  std::string Text(int row, int col) const { return At(row, col).value_or(std::string()); }
  int64_t Int(int row, int col) const;

 private:
  const std::optional<std::string>& At(int row, int col) const;
  std::vector<std::vector<std::optional<std::string>>> rows_;
};

// The structure as the snapshot's row has it.
struct Structure {
  TextRows info, fields, passwords, groups;
};

// The textbase's tables keep the snapshot (the open found or made them at
// its version).
bool Kept(PgDb& db);
// The statement that reads `columns` (values of one row) and then the
// snapshot's row (null where there is none) in four columns, its tables.
std::string ReadSql(std::string_view columns);
// The row of such a statement's columns from `first` on (four texts, in
// `out`; false where they are null).
bool TakeRow(const pg::Result& r, int first, std::vector<std::string>& out);
// The structure of those texts.
Structure Parse(const std::vector<std::string>& row);
// Writes the row from the four tables, inside the structure's save, which
// holds their writers off; true where the snapshot is not kept. False with
// the error raised.
bool Write(PgDb& db);
// Makes the row again where it is missing, when this connection may write
// and no one is writing the structure; what fails is left to the next open.
void Remake(PgDb& db);

}  // namespace pgsnapshot

}  // namespace engine::store
