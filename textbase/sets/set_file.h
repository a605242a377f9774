// Saved sets: the set text file, in which Manage Sets exports sets and
// imports them into another textbase.
//
// The file is blocks of key lines ("key=value"), one block per set:
//
//   sname=Cats
//   textbase=books
//   sdesc=The cats of the catalogue
//   query=
//   find (Title CT cats)
//   <empty line>
//
// The query text follows the "query=" line as it is stored, over as many
// lines as it has, and ends at the first empty line: a query cannot hold
// an empty line, and nothing is escaped, since files written elsewhere are
// read the same way. Keys are read without regard to case; a key is
// everything before the first "=", blanks included. Reading stops at the
// first line it cannot use, leaving the reason pending in the textbase's
// error descriptor with severity 2 (16599 a line or key it does not know,
// 16640 a reserved Basic name, 16555 a brace in a name); the sets read
// before it are stored.
#pragma once

#include <cstdint>
#include <string>

#include "engine/objinfo.h"

class CDBHeader;
class CTBRSet;
struct tagTFILE;

// Writes one set's block, up to its query's last line and its line end;
// the caller writes the empty line after each set (and opened the file
// for output: encoding option 1, byte-order mark option 1). 0, or -1 when
// the set cannot be read.
int docExportSetToFile(CDBHeader& header, const TBOBJINFO& info, tagTFILE* out);

// Reads a set file and stores its sets with the owner flag `flags`
// (OBJF_PUBLIC or OBJF_PRIVATE), each under a name no set of the textbase
// has yet and with a record count of 0 (its query has not been run).
// Answers the number of sets stored; `names` gets the number of set names
// read. A file that cannot be opened stores nothing and leaves the open's
// error pending; an empty file stores nothing and leaves nothing pending.
int docImportSetsFromFile(CDBHeader& header, const std::string& path, uint16_t flags, uint16_t& names);

// Stores a set read from a file (see above). 0 when stored; -1 for a set
// without a name or one that cannot be encoded; otherwise the engine's
// status of the save, its error pending.
int16_t docSaveImportedSet(CTBRSet& set, CDBHeader& header, uint16_t flags);
