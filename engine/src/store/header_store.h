// Engine store (internal): the stored structure of a textbase (tables
// tb_info, fields, passwords) read into and written from a CDBHeader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CDBHeader;

namespace engine::store {

class Db;

// Reads the structure into `h` (fields, properties, passwords); false with
// the error raised when a table cannot be read or holds what this engine
// does not write.
bool loadHeader(Db& db, CDBHeader& h);
// Writes the structure in one transaction. Automatic-number counters never
// go back: a counter keeps the higher of the stored and the header's value.
bool saveHeader(Db& db, const CDBHeader& h);
// Stores the textbase properties not stored yet (one transaction; what
// another session stored first stays) and hands back what is stored under
// their keys.
bool keepProperties(Db& db, std::vector<std::pair<std::string, std::string>>& props);
// The thesaurus bindings of fields (folder and name; an empty name: none),
// stored into their definitions in one transaction, the rest of each
// stored definition kept.
struct Binding {
  uint16_t fno = 0;
  std::string folder, name;
};
bool updateBindings(Db& db, const std::vector<Binding>& bindings);
// One textbase property (tb_info), read (`found` false when it has none)
// and stored.
bool readProperty(Db& db, const std::string& key, std::string& value, bool& found);
bool writeProperty(Db& db, const std::string& key, const std::string& value);
// The stored counter of an Automatic Number field.
bool readAutoNext(Db& db, uint16_t fno, uint32_t& next);
// Raises the counter to `next` unless it is there already (its own
// transaction when the caller has none).
bool raiseAutoNext(Db& db, uint16_t fno, uint32_t next);
// Takes the counter's value for a new record and advances it by
// `increment` (inside the caller's transaction).
bool takeAutoNumber(Db& db, uint16_t fno, uint32_t increment, uint32_t& value);

}  // namespace engine::store
