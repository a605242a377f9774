// Saved sets: what the program reads of a stored set, the description of
// a set that Manage Sets prints and the index browser lists, and the
// deletion of a saved set.
//
// A saved set is a stored object of kind OBJ_SET whose body starts with its
// query text (zero-terminated), the record count it was saved with (32
// bits) and a byte that is 0 when its record numbers follow
// (engine/recset.h). Each call here reads the set afresh: it is the stored
// object that counts, not a copy of its information.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/objinfo.h"

class CDBHeader;
struct tagTFILE;

// The head of a stored set's body.
struct STOREDSET {
  TBOBJINFO info;           // as stored with the object
  std::string query;        // the query text
  uint32_t count = 0;       // the record count of the stored data
  uint8_t kept = 0;         // 0: the record numbers are stored with the set
};

// The stored set of that name and owner (public or private by info.flags);
// none when there is no such set or its body is not a set's.
std::optional<STOREDSET> docReadStoredSet(CDBHeader& header, const TBOBJINFO& info);

// Writes the description of a saved set: its name and owner, textbase,
// creation date and time, description, the record count of the stored
// data and the query. 0, or -1 when the set cannot be read. A full output
// is the caller's to notice (tnospace).
int docWriteSetDescription(CDBHeader& header, const TBOBJINFO& info, tagTFILE* out);

// Deletes a saved set: the object and the record numbers stored with it
// go in one engine transaction, so a refused delete (another session holds
// the set, the user may not change public sets) leaves the set whole. The
// engine's status of the deletion (error pending on failure), or -1 when
// the set cannot be read.
int16_t docDeleteSavedSet(CDBHeader& header, const TBOBJINFO& info);
