// Engine store (internal): what a textbase's open reads once its session
// is taken, asked together (SessionTable::readOpening): a server answers
// them in one round trip where each alone was one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/src/store/log_store.h"
#include "engine/src/store/object_store.h"

namespace engine::store {

struct OpeningReads {
  bool orphansWanted = false;      // asked: the orphans too (an open with a session)
  bool counted = false;            // held and live were read (countRecords)
  int32_t held = 0, live = 0;
  bool formsRead = false;          // the current forms came with them (a server's one round trip reads them too)
  CurrentForms forms;
  bool orphansRead = false;        // orphans were read (orphanedLogLines)
  std::vector<HeldLines> orphans;
};

}  // namespace engine::store
