// CFvarTNGDoc: Records > Batch Modify and Records > Batch Delete, which run
// record editing's batch runs on the current set (batch_services.h).
#include "engine/recset.h"
#include "platform/framework/cmd_ui.h"
#include "textbase/batch_services.h"
#include "textbase/textbase_doc.h"

namespace {

struct BatchCommands {
  DOCBATCHCOMMAND modify;
  DOCBATCHCOMMAND remove;
};

BatchCommands& Installed() {
  static BatchCommands commands;
  return commands;
}

// The states in which no batch run is offered: read-only, a set being
// made, a report being formatted, searching off, an empty set.
constexpr uint32_t kNoBatchStates =
    STATE_READ_ONLY | STATE_SET_ENGINE | STATE_REPORT_FORMATTING | STATE_SEARCH_DISABLED | STATE_SET_EMPTY;

}  // namespace

void docSetBatchCommands(DOCBATCHCOMMAND modify, DOCBATCHCOMMAND remove) {
  Installed() = BatchCommands{std::move(modify), std::move(remove)};
}

bool docHasBatchCommands() { return Installed().modify && Installed().remove; }

void docRunBatchModify(CFvarTNGDoc& document) {
  if (Installed().modify) Installed().modify(document);
}

void docRunBatchDelete(CFvarTNGDoc& document) {
  if (Installed().remove) Installed().remove(document);
}

bool CFvarTNGDoc::CanRunBatch(UINT id) const {
  if (!docHasBatchCommands() || !m_db.TestState(COND_TEXTBASE_OPEN) || m_db.TestState(kNoBatchStates)) return false;
  if (id == ID_BATCH_DELETE && m_db.TestState(STATE_NO_SCRIPT_DELETE)) return false;
  // A run needs records to work on.
  const CRecSet* records = m_pCurrentSet ? m_pCurrentSet->getRecSet() : nullptr;
  return records && records->getSetCount() > 0;
}

void CFvarTNGDoc::OnBatchModify() {
  if (CanRunBatch(ID_BATCH_MODIFY)) docRunBatchModify(*this);
}

void CFvarTNGDoc::OnBatchDelete() {
  if (CanRunBatch(ID_BATCH_DELETE)) docRunBatchDelete(*this);
}

void CFvarTNGDoc::OnUpdateBatch(CCmdUI* pCmdUI) { pCmdUI->Enable(CanRunBatch(pCmdUI->m_nID)); }
