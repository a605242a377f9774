// Engine store (internal): the substitution and validation lists of fields
// (table lists), and the access-control class list of the Access Control
// field, which is its validation list with an index per entry. A list is
// small (engine/src/index/lists.cpp limits it) and read whole. The keys
// are the index module's; here they are bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/src/store/db.h"

namespace engine::store {

struct ListRow {
  std::string fold;     // what the entry matches as (its identity in the list)
  std::string sortkey;  // its place in the list's order
  std::string text;     // as entered
  int32_t entryId = 0;  // access-control index; 0 in other lists
};
struct ListSlot {
  uint16_t fno = 0;
  int kind = 0;
  ListRow row;
};

// A list in its order.
inline bool listRows(Db& db, uint16_t fno, int kind, std::vector<ListRow>& out);
// Adds an entry, or replaces the one of the same fold.
inline bool listPut(Db& db, uint16_t fno, int kind, const ListRow& row);
inline bool listRemove(Db& db, uint16_t fno, int kind, const std::string& fold);
inline bool listClear(Db& db, uint16_t fno, int kind);
// Replaces a list whole (one transaction).
inline bool listReplace(Db& db, uint16_t fno, int kind, const std::vector<ListRow>& rows);
// Every entry of every list, and putting them all back (one transaction).
inline bool allLists(Db& db, std::vector<ListSlot>& out);
inline bool replaceAllLists(Db& db, const std::vector<ListSlot>& slots);
// Whether any field has a list of the kind (0: of any kind).
inline bool anyList(Db& db, int kind, bool& any);

// The ListTable family of a back end (db.h).
class ListTable {
 public:
  virtual ~ListTable() = default;
  virtual bool listRows(Db& db, uint16_t fno, int kind, std::vector<ListRow>& out) = 0;
  virtual bool listPut(Db& db, uint16_t fno, int kind, const ListRow& row) = 0;
  virtual bool listRemove(Db& db, uint16_t fno, int kind, const std::string& fold) = 0;
  virtual bool listClear(Db& db, uint16_t fno, int kind) = 0;
  virtual bool listReplace(Db& db, uint16_t fno, int kind, const std::vector<ListRow>& rows) = 0;
  virtual bool allLists(Db& db, std::vector<ListSlot>& out) = 0;
  virtual bool replaceAllLists(Db& db, const std::vector<ListSlot>& slots) = 0;
  virtual bool anyList(Db& db, int kind, bool& any) = 0;
};

inline bool listRows(Db& db, uint16_t fno, int kind, std::vector<ListRow>& out) {
  return db.Tab().lists->listRows(db, fno, kind, out);
}
inline bool listPut(Db& db, uint16_t fno, int kind, const ListRow& row) {
  return db.Tab().lists->listPut(db, fno, kind, row);
}
inline bool listRemove(Db& db, uint16_t fno, int kind, const std::string& fold) {
  return db.Tab().lists->listRemove(db, fno, kind, fold);
}
inline bool listClear(Db& db, uint16_t fno, int kind) { return db.Tab().lists->listClear(db, fno, kind); }
inline bool listReplace(Db& db, uint16_t fno, int kind, const std::vector<ListRow>& rows) {
  return db.Tab().lists->listReplace(db, fno, kind, rows);
}
inline bool allLists(Db& db, std::vector<ListSlot>& out) { return db.Tab().lists->allLists(db, out); }
inline bool replaceAllLists(Db& db, const std::vector<ListSlot>& slots) {
  return db.Tab().lists->replaceAllLists(db, slots);
}
inline bool anyList(Db& db, int kind, bool& any) { return db.Tab().lists->anyList(db, kind, any); }

}  // namespace engine::store
