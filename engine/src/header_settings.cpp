// Engine header: settings kept with the structure that the program changes
// on their own: the spelling settings and the default update mode.
#include "engine/header.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/header_props.h"
#include "engine/src/raise.h"
#include "engine/src/store/header_store.h"

namespace {

constexpr const char* kSpellingKey = "spelling";

// Shared by both writers below. With no open database, or a read-only one, it raises the
// not-writeable error instead of touching the store.
STATUS storeProperty(CDBHeader& header, const std::string& key, const std::string& value) {
  engine::DatabaseState& st = header.Database().State();
  if (!st.db || st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  return engine::store::writeProperty(*st.db, key, value) ? ST_OK : ST_FAIL;
}

}  // namespace

// A stored value that is missing, is not hex or has the wrong length gives way to the defaults and
// still returns ST_OK. Only a failed read returns ST_FAIL, and then spellingRead is left as it
// was.
STATUS CDBHeader::ReadSCSettings() {
  engine::DatabaseState& st = Database().State();
  std::string text;
  bool found = false;
  if (st.db && !engine::store::readProperty(*st.db, kSpellingKey, text, found)) return ST_FAIL;
  std::vector<uint8_t> stored;
  if (found && engine::parseHex(text, stored) && stored.size() == SC_BLOCK_SIZE) spelling = std::move(stored);
  else if (!st.db && spelling.size() == SC_BLOCK_SIZE) {
    // A header bound to no file keeps what it holds.
  } else {
    DefaultSCSettings(SCDEF_DEFAULTS);
  }
  spellingRead = true;
  return ST_OK;
}

STATUS CDBHeader::WriteSCSettings() {
  // ReadSCSettings takes back only a block of exactly SC_BLOCK_SIZE bytes, so any other size is
  // replaced by the defaults before it is stored.
  if (spelling.size() != SC_BLOCK_SIZE) DefaultSCSettings(SCDEF_DEFAULTS);
  return storeProperty(*this, kSpellingKey, engine::hexBytes(spelling));
}

void CDBHeader::DefaultSCSettings(int code) {
  if (spelling.size() != SC_BLOCK_SIZE) spelling.assign(SC_BLOCK_SIZE, 0);
  // Field numbers start at 1 and bytes at 0: field 3 has its mark in byte 2.
  for (size_t n = 1; n <= SC_FIELD_COUNT; ++n) {
    const FLDDEF* f = Field(static_cast<uint16_t>(n));
    bool skip = code == SCDEF_SKIP_ALL;
    if (code == SCDEF_DEFAULTS) skip = !f || f->type != FT_TEXT;
    spelling[n - 1] = skip ? SC_SKIP : 0;
  }
  // Other codes change only the field marks and keep the options.
  if (code == SCDEF_DEFAULTS) {
    for (size_t i = SC_OPTIONS; i < SC_BLOCK_SIZE; ++i) spelling[i] = 0;
    spelling[SC_AS_YOU_TYPE] = 1;
  }
}

STATUS CDBHeader::SetDefaultMode(uint8_t mode) {
  if (mode != UPD_EXCLUSIVE && mode != UPD_SHARED && mode != UPD_DEFERRED) return ST_FAIL;
  const STATUS st = storeProperty(*this, "default-mode", std::to_string(mode));
  // The member follows the store, so a failed write leaves the old mode in force.
  if (st == ST_OK) defaultMode = mode;
  return st;
}
