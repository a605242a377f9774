// Engine store (internal): the substitution and validation lists of fields
// (table lists), and the access-control class list of the Access Control
// field, which is its validation list with an index per entry. A list is
// small (engine/src/index/lists.cpp limits it) and read whole. The keys
// are the index module's; here they are bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::store {

class Db;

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
bool listRows(Db& db, uint16_t fno, int kind, std::vector<ListRow>& out);
// Adds an entry, or replaces the one of the same fold.
bool listPut(Db& db, uint16_t fno, int kind, const ListRow& row);
bool listRemove(Db& db, uint16_t fno, int kind, const std::string& fold);
bool listClear(Db& db, uint16_t fno, int kind);
// Replaces a list whole (one transaction).
bool listReplace(Db& db, uint16_t fno, int kind, const std::vector<ListRow>& rows);
// Every entry of every list, and putting them all back (one transaction).
bool allLists(Db& db, std::vector<ListSlot>& out);
bool replaceAllLists(Db& db, const std::vector<ListSlot>& slots);
// Whether any field has a list of the kind (0: of any kind).
bool anyList(Db& db, int kind, bool& any);

}  // namespace engine::store
