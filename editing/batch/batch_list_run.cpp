// The value-list run of batch modify: each update line of a validation
// list ("old|new", "old") finds the records with the old entry and changes
// or deletes that entry in them.
#include <algorithm>

#include "app/application.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "editing/batch/batch_commands.h"
#include "editing/batch/batch_modify_run.h"
#include "editing/batch/batch_records.h"
#include "editing/batch/batch_status.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/query_term.h"
#include "engine/recset.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_TERMS_UPDATED = 107;       // "%ld terms updated in %ld records."
constexpr uint16_t IDS_TERMS_NOT_ALL = 101;       // "%ld terms updated in %ld records. Some updates weren't made; ..."

// The query that finds the records holding the entry: the field in
// apostrophes and the entry as the term index holds it, apostrophes
// included.
std::string QueryFor(const std::string& field, const std::string& entry) {
  return "find '" + field + "' = " + quQuotedTerm(entry);
}

// The set of records the line's query finds; an empty set when it does not
// parse (the line is passed over without a word).
std::unique_ptr<CTBRSet> FindRecords(CDBCtx& dbctx, const std::string& query) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(dbctx, query, QP_EVALUATE);
  std::unique_ptr<CRecSet> found;
  if (statement) {
    CQEvalCtx run(&dbctx, statement.get());
    quDoQuery(&run);
    found = std::move(run.result);
  }
  if (!found) dbctx.ErrorDesc().Clear();
  return rsNewRSet(dbctx, query, std::move(found), std::move(statement), nullptr);
}

// The document whose textbase context this is.
CFvarTNGDoc* DocumentOf(const CDBCtx& dbctx) {
  CFvarTNGApp* app = fwGetApp();
  auto* document = app ? dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument()) : nullptr;
  return document && document->GetDBCtx() == &dbctx ? document : nullptr;
}

}  // namespace

int edtBatchModifyListThread(BATCHMODDESC* desc) {
  CDBCtx& dbctx = *desc->context;
  const CDBHeader* header = dbctx.engPrimaryDBh();
  const FLDDEF* field = header ? header->Field(desc->fieldNo) : nullptr;
  int result = 0;
  for (desc->pass = 0; field; ++desc->pass) {
    if (desc->status.WaitWhilePaused()) break;
    const size_t end = desc->listText.find('\n');
    if (end == std::string::npos) {
      result = 1;
      break;
    }
    const std::string line = desc->listText.substr(0, end);
    desc->listText.erase(0, end + 1);
    const size_t bar = line.find('|');
    desc->findWhat = line.substr(0, bar);
    if (bar == std::string::npos) {
      desc->opCode = BMOP_DELETE;
      desc->replaceWith.clear();
    } else {
      desc->opCode = BMOP_SUBSTITUTE;
      desc->replaceWith = line.substr(bar + 1);
    }
    desc->listSet = FindRecords(dbctx, QueryFor(field->name, desc->findWhat));
    desc->set = desc->listSet.get();
    const CRecSet* found = desc->set->getRecSet();
    if (found && found->getSetCount() > 0) {
      edtBatchModifyRun(*desc);
      if (desc->status.state.load() == WS_STOP) break;
    }
  }
  desc->status.Finish();
  return result;
}

void edtBatchModifyFromList(CDBCtx& dbctx, uint16_t fieldNo, const std::string& text) {
  CFvarTNGDoc* document = DocumentOf(dbctx);
  CTX* ctx = dbctx.Ctx();
  if (!document || !ctx || !dbctx.engPrimaryDBh()) return;
  // 1.
  BATCHMODDESC desc;
  desc.context = &dbctx;
  desc.NewValueList(dbctx);
  desc.AddValue(fieldNo);
  desc.selCode = BMSEL_MATCHING;
  desc.allFields = 0;
  desc.fieldNo = fieldNo;
  desc.valueListRun = true;
  desc.listText = text;
  desc.passCount = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
  desc.ResetCounters();
  // 2, 3. The edits of the record windows are asked about first: the
  // windows of the old query close.
  if (!document->ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;
  document->ResetForNewQuery(false);
  edtRunBatchModifyWorker(desc, UPDATE_ONE_FIELD, edtBatchModifyListThread);
  // The last line's records are the current set.
  if (desc.listSet) {
    const CRecSet* found = desc.listSet->getRecSet();
    const bool empty = !found || found->getSetCount() == 0;
    desc.set = nullptr;
    document->SetCurrentSet(std::move(desc.listSet));
    dbctx.SetState(STATE_SET_EMPTY, empty);
    document->ShowSetStatus();
  }
  if (desc.changed.load() > 0) document->NotifyRecordsChanged({});
  // 4.
  fwReportMessage(*ctx, FWMB_INFORMATION, desc.NotChanged() == 0 ? IDS_TERMS_UPDATED : IDS_TERMS_NOT_ALL,
                  desc.passCount, desc.changed.load());
}
