// Engine administration: reading a textbase of the older format (opened
// with OPENF_UPGRADE as a read-only source) and the element files' headers
// the debug dumps write. The older format is this engine's own schema
// history: a file it cannot bring up to date in place. Its lists, element
// directories, element-file header and records are read through the calls
// here and CFVDatabase's SearchForXListKey, GetNextXListKey and
// DumpOldRecord (engine/records.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/objinfo.h"

class CDBHeader;
struct tagTFILE;

// A walk through one list of a field (SearchForXListKey, GetNextXListKey):
// the key found and its number (an access-control class's entry id; 0 in
// other lists).
struct KEYPARAMS {
  std::string key;
  int32_t number = 0;
  // The walk's own state.
  uint16_t fno = 0;
  int kind = 0;
  size_t position = 0;
  std::vector<std::pair<std::string, int32_t>> keys;
};

// An element file's header: the textbase file (type 1) or a user file (2),
// with its preferred elements (display, edit, report, print, query screen
// forms and the record skeleton).
enum : int { APPF_TEXTBASE = 1, APPF_USER_FILE = 2 };
struct APPFHEADER {
  int type = APPF_TEXTBASE;
  std::string name;          // the textbase's name
  int32_t nextID = 0;        // the next element id
  std::string date, time;    // created
  std::string userPath;      // user file: its folder and name
  std::string userFName;
  std::array<TBOBJINFO, 6> preferred;
};
// Reads the header of the textbase's element file (APPF_TEXTBASE) or the
// user file (APPF_USER_FILE). Null with the error pending.
std::unique_ptr<APPFHEADER> tbfReadAppfHeader(CDBHeader& header, int file);
// The same of a textbase opened as an older source.
std::unique_ptr<APPFHEADER> tbfReadAppfHeaderOld(CDBHeader& oldHeader, int file);

// An element directory of an older textbase: directory n holds the
// elements of kind n (1 forms, 2 query screens, 3 saved sets, 4 record
// skeletons); each entry its address, its description in the older 134-byte
// layout (engine/objinfo_old.h; TBOBJINFO::Copy_old reads it) and its body.
struct TBOBJDIR_OLD {
  struct Entry {
    uint32_t address = 0;
    std::array<uint8_t, 134> info{};
    std::vector<uint8_t> data;
  };
  int directory = 0;
  std::vector<Entry> entries;
};
// Null (nothing pending) for a directory the file does not have.
std::unique_ptr<TBOBJDIR_OLD> tbfReadObjDirOld(CDBHeader& oldHeader, int file, int directory);

// The user file of the open textbase when it is of an older schema still
// (the open left it closed; CDBCtx::OpenDBFile with mode 0 reads it as the
// source of its upgrade): its path; empty when the textbase has its user
// file open, or none, or one the open could not use for another reason.
std::string dbOlderUserFile(CDBHeader& header);

// Appends what `from` holds, from its start, to the end of `to` (the old
// textbase log into the new one).
STATUS tcopyData(tagTFILE* from, tagTFILE* to);
