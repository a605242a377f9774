// Engine import: the express load's bulk path (engine/import.h,
// imxBeginExpressLoad): the store holds the records of each write-batch
// group and sends them in bulk when the group commits.
#include "engine/import.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/store/express_load.h"

bool imxBeginExpressLoad(CFVDatabase& db, IMPDESC& desc) {
  engine::DatabaseState& st = db.State();
  if (!st.db || st.readOnly) return false;
  const uint32_t rows = desc.maxBufferedRecords ? desc.maxBufferedRecords : 30000;
  return engine::store::beginExpressLoad(*st.db, &desc.fastLoadState, &desc.fastLoadSeen, rows);
}

void imxEndExpressLoad(CFVDatabase& db) {
  engine::DatabaseState& st = db.State();
  if (st.db) engine::store::endExpressLoad(*st.db);
}
