// Engine store (internal): the stored structure of a textbase (tables
// tb_info, fields, passwords) read into and written from a CDBHeader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/src/store/db.h"

class CDBHeader;

namespace engine::store {

// Reads the structure into `h` (fields, properties, passwords); false with
// the error raised when a table cannot be read or holds what this engine
// does not write.
inline bool loadHeader(Db& db, CDBHeader& h);
// Writes the structure in one transaction. Automatic-number counters never
// go back: a counter keeps the higher of the stored and the header's value.
inline bool saveHeader(Db& db, const CDBHeader& h);
// Stores the textbase properties not stored yet (one transaction; what
// another session stored first stays) and hands back what is stored under
// their keys.
inline bool keepProperties(Db& db, std::vector<std::pair<std::string, std::string>>& props);
// The thesaurus bindings of fields (folder and name; an empty name: none),
// stored into their definitions in one transaction, the rest of each
// stored definition kept.
struct Binding {
  uint16_t fno = 0;
  std::string folder, name;
};
inline bool updateBindings(Db& db, const std::vector<Binding>& bindings);
// One textbase property (tb_info), read (`found` false when it has none)
// and stored.
inline bool readProperty(Db& db, const std::string& key, std::string& value, bool& found);
inline bool writeProperty(Db& db, const std::string& key, const std::string& value);
// The stored counter of an Automatic Number field.
inline bool readAutoNext(Db& db, uint16_t fno, uint32_t& next);
// Raises the counter to `next` unless it is there already (its own
// transaction when the caller has none).
inline bool raiseAutoNext(Db& db, uint16_t fno, uint32_t next);
// Takes the counter's value for a new record and advances it by
// `increment` (inside the caller's transaction).
inline bool takeAutoNumber(Db& db, uint16_t fno, uint32_t increment, uint32_t& value);

// The HeaderTable family of a back end (db.h).
class HeaderTable {
 public:
  virtual ~HeaderTable() = default;
  virtual bool loadHeader(Db& db, CDBHeader& h) = 0;
  virtual bool saveHeader(Db& db, const CDBHeader& h) = 0;
  virtual bool keepProperties(Db& db, std::vector<std::pair<std::string, std::string>>& props) = 0;
  virtual bool updateBindings(Db& db, const std::vector<Binding>& bindings) = 0;
  virtual bool readProperty(Db& db, const std::string& key, std::string& value, bool& found) = 0;
  virtual bool writeProperty(Db& db, const std::string& key, const std::string& value) = 0;
  virtual bool readAutoNext(Db& db, uint16_t fno, uint32_t& next) = 0;
  virtual bool raiseAutoNext(Db& db, uint16_t fno, uint32_t next) = 0;
  virtual bool takeAutoNumber(Db& db, uint16_t fno, uint32_t increment, uint32_t& value) = 0;
};

inline bool loadHeader(Db& db, CDBHeader& h) { return db.Tab().header->loadHeader(db, h); }
inline bool saveHeader(Db& db, const CDBHeader& h) { return db.Tab().header->saveHeader(db, h); }
inline bool keepProperties(Db& db, std::vector<std::pair<std::string, std::string>>& props) {
  return db.Tab().header->keepProperties(db, props);
}
inline bool updateBindings(Db& db, const std::vector<Binding>& bindings) {
  return db.Tab().header->updateBindings(db, bindings);
}
inline bool readProperty(Db& db, const std::string& key, std::string& value, bool& found) {
  return db.Tab().header->readProperty(db, key, value, found);
}
inline bool writeProperty(Db& db, const std::string& key, const std::string& value) {
  return db.Tab().header->writeProperty(db, key, value);
}
inline bool readAutoNext(Db& db, uint16_t fno, uint32_t& next) { return db.Tab().header->readAutoNext(db, fno, next); }
inline bool raiseAutoNext(Db& db, uint16_t fno, uint32_t next) { return db.Tab().header->raiseAutoNext(db, fno, next); }
inline bool takeAutoNumber(Db& db, uint16_t fno, uint32_t increment, uint32_t& value) {
  return db.Tab().header->takeAutoNumber(db, fno, increment, value);
}

}  // namespace engine::store
