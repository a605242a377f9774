// Engine admin (internal): the state of a structure change being applied
// (CFVDatabase::BeginDBUpdate .. EndDBUpdate), kept by the open
// textbase's database state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/header.h"

struct DBEDIT;

namespace engine {

struct StructureUpdate {
  DBEDIT* edit = nullptr;                 // the edit applied (its state word and update map)
  std::unique_ptr<CDBHeader> before;      // the structure as it was, for a rollback
  bool updated = false;                   // UpdateDB has run
  bool failed = false;                    // a step failed: EndDBUpdate(1) rolls back
  bool ownLock = false;                   // BeginDBUpdate took the structure lock itself
  std::vector<uint16_t> termRefile;       // fields (new numbers) whose term rows the pass files
  bool wordsRefile = false;               // the pass files every record's words
  struct RichField {
    uint16_t fno;                         // the new number
    bool toRtf;                           // Text to Rich Text (else back)
  };
  std::vector<RichField> rich;            // fields changed to or from Rich Text
  uint16_t recompute = 0;                 // the field whose values the pass computes again
  std::vector<bool> processed;            // by record number: the pass has done it
  int32_t processedCount = 0;

  bool PassNeeded() const { return !termRefile.empty() || wordsRefile || !rich.empty() || recompute; }
};

}  // namespace engine
