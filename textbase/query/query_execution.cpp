// Query execution: running queries and showing their results.
#include "textbase/query/query_execution.h"

#include <QString>
#include <optional>
#include <span>

#include "app/app_context.h"
#include "app/application.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/query/exec_query_status.h"
#include "textbase/query/query_document.h"
#include "textbase/query/set_references.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/work_status_dlg.h"

namespace {

constexpr uint16_t IDS_NO_RECORDS_FOUND = 16897;  // "No records found by latest query - ..."
constexpr uint16_t IDS_USING_SET = 16898;         // "Using set '%s' containing %li records."
constexpr uint16_t IDS_QUERY_FOUND = 16899;       // "Query found %li records."
constexpr uint16_t IDS_TEXTBASE_EMPTY = 16907;    // "The textbase is empty."

// Record windows.

std::function<void(CQEvalCtx*)>& Evaluator() {
  static std::function<void(CQEvalCtx*)> evaluator;
  return evaluator;
}

CTrlAppOptions* AppOptions() { return g_engineCtx ? g_engineCtx->appOptions.get() : nullptr; }

bool SameText(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The stored information of a saved set: the user's of that name, else a
// public one when the user may use public sets.
std::optional<TBOBJINFO> FindSavedSet(CDBHeader& header, const std::string& name) {
  TBOBJINFO info;
  info.name = TBOBJINFO::FitName(name);
  for (const uint16_t owner : {OBJF_PRIVATE, OBJF_PUBLIC}) {
    if (owner == OBJF_PUBLIC && !tbfPublicOK(header)) break;
    info.flags = owner;
    const std::vector<uint8_t> object = tbfGetObject(header, OBJ_SET, info);
    TBOBJINFO stored;
    if (object.size() >= kObjectHeaderSize &&
        stored.Unpack(std::span<const uint8_t>(object).first(TBOBJINFO::kPackedSize)))
      return stored;
  }
  return std::nullopt;
}

}  // namespace

void docSetQueryEvaluator(std::function<void(CQEvalCtx*)> evaluator) { Evaluator() = std::move(evaluator); }

void CQueryExecution::ExecuteQueryOfView(CQueryWindow* window) {
  if (!window || !doc_.ConfirmLeaveRecord(KIND_EDIT) || !window->FireQueryExecute()) return;
  const std::optional<std::string> text = window->BuildQueryText();
  if (!text || text->empty()) return;
  {
    CWaitCursor wait;
    std::optional<TBOBJINFO> info;
    if (const CTBRSet* current = doc_.GetCurrentSet()) info = current->info;
    RunQuery(*text, info ? &*info : nullptr, false);
  }
  window->FireQueryExecuted();
  doc_.ShowSetStatus();
}

int16_t CQueryExecution::RunQuery(std::string_view text, const TBOBJINFO* info, bool noWindow) {
  CDBCtx* db = doc_.GetDBCtx();
  if (!db) return -1;
  doc_.StopReportOutput();
  std::unique_ptr<STATEMENT> statement;
  std::unique_ptr<CRecSet> records = EvaluateQuery(text, statement);
  if (!records) return -1;
  return static_cast<int16_t>(
      ShowQueryResult(rsNewRSet(*db, text, std::move(records), std::move(statement), info), noWindow));
}

std::unique_ptr<CRecSet> CQueryExecution::EvaluateQuery(std::string_view text,
                                                        std::unique_ptr<STATEMENT>& statement) {
  CDBCtx* db = doc_.GetDBCtx();
  statement.reset();
  if (!db) return nullptr;
  statement = quParseQuery(*db, text, QP_EVALUATE);
  if (!statement) {
    fwCheckDbError(db, 0, nullptr, 1);
    return nullptr;
  }

  auto ctx = std::make_unique<CQEvalCtx>(db, statement.get());
  const std::function<void(CQEvalCtx*)> evaluate = Evaluator() ? Evaluator() : quDoQuery;
  // The worker has the textbase context to itself until it is done; this
  // thread only reads the status record and writes its state word. A short
  // query shows no dialog; a query of a worker of its own (the refresh of
  // saved sets) runs there, without one.
  CQEvalCtx* run = ctx.get();
  docRunWorker(*db, run->status, WORKER_BUSY | WORKER_DELAYED_DIALOG, [&evaluate, run] { evaluate(run); },
               [run] {
                 CExecQueryStatus status(run, docStatusCheckInterval());
                 status.DoModal();
               });

  std::unique_ptr<CRecSet> result = std::move(ctx->result);
  ctx.reset();
  if (!result) {
    fwCheckDbError(db, 0, nullptr, 1);  // a run that failed says why; a stopped one left nothing
    quFreeStatement(statement);
  }
  return result;
}

int CQueryExecution::ShowQueryResult(std::unique_ptr<CTBRSet> set, bool noWindow) {
  CDBCtx* db = doc_.GetDBCtx();
  if (!set || !db) return -1;
  doc_.StopReportOutput();
  const bool empty = !set->getRecSet() || set->getRecSet()->getSetCount() == 0;
  CTBRSet& current = *set;
  doc_.SetCurrentSet(std::move(set));
  db->SetState(STATE_SET_ENGINE | STATE_SET_EMPTY, false);
  if (noWindow) {
    if (empty) db->SetState(STATE_SET_EMPTY, true);
    return 0;
  }
  doc_.ClearQueryTitleSuffix();

  if (empty) {
    CDBHeader* header = db->engPrimaryDBh();
    bool textbaseEmpty = false;
    if (header) {
      header->Database().TotRecs();
      textbaseEmpty = header->Database().isTextbaseEmpty(1);
    }
    if (CTX* ctx = db->Ctx())
      fwReportMessage(*ctx, FWMB_INFORMATION, textbaseEmpty ? IDS_TEXTBASE_EMPTY : IDS_NO_RECORDS_FOUND);
    db->SetState(STATE_SET_EMPTY, true);
    for (const UINT kind : {KIND_DISPLAY, KIND_EDIT, KIND_REPORT, KIND_EDIT_SECONDARY, KIND_WRITE_TO_FILE,
                            KIND_WRITE_TO_HTML})
      doc_.CloseWindowOfKind(kind);
    return 0;
  }
  doc_.ShowSetStatus();
  ShowRecords(*db, current);
  return 0;
}

void CQueryExecution::ShowRecords(CDBCtx& db, const CTBRSet& set) {
  int choice = RESULTS_NONE;
  if (CTrlAppOptions* options = AppOptions(); options && db.Ctx()) {
    const uint8_t always = options->AutoReport, kept = options->AutoReportOpt;
    choice = docChooseResultsWindow(*db.Ctx(), *options, db.TestState(STATE_READ_ONLY) != 0, set);
    // "Always use this option" is written at once, as the options sheet's
    // choices are: a run that ends without its exit keeps it too.
    if (options->AutoReport != always || options->AutoReportOpt != kept)
      if (CFvarTNGApp* app = fwGetApp()) app->SaveSettings();
  }
  doc_.CloseWindowOfKind(KIND_WRITE_TO_FILE);
  doc_.CloseWindowOfKind(KIND_WRITE_TO_HTML);

  UINT opened = 0;
  switch (choice) {
    case RESULTS_REPORT:
      doc_.DisplayReport();
      if (doc_.HasWindowOfKind(KIND_REPORT)) opened = KIND_REPORT;
      break;
    case RESULTS_EDIT:
      doc_.CloseWindowOfKind(KIND_REPORT);
      if (doc_.EditRecord(doc_.HasWindowOfKind(KIND_EDIT) ? MOVE_FIRST : MOVE_AT) == 0) opened = KIND_EDIT;
      break;
    case RESULTS_DISPLAY:
      doc_.CloseWindowOfKind(KIND_REPORT);
      if (doc_.ShowDisplayWindow()) {
        doc_.RelayoutDisplayWindow();
        opened = KIND_DISPLAY;
      }
      break;
    default:
      for (const UINT kind : {KIND_DISPLAY, KIND_EDIT, KIND_REPORT}) doc_.CloseWindowOfKind(kind);
      break;
  }

  // The other record windows come to the first record of the new set.
  const bool synchronising = db.TestState(COND_SYNCHRONISING) == 0;
  if (synchronising) db.SetState(COND_SYNCHRONISING, true);
  if (opened != KIND_DISPLAY && doc_.HasWindowOfKind(KIND_DISPLAY)) doc_.MoveDisplayWindow(MOVE_FIRST);
  if (opened != KIND_EDIT && doc_.HasWindowOfKind(KIND_EDIT)) doc_.EditRecord(MOVE_FIRST);
  if (synchronising) db.SetState(COND_SYNCHRONISING, false);
  // The records are what the user looks at next: their window comes in
  // front of the query window the search was run from, also when it was
  // open already behind it.
  if (opened) doc_.BringWindowToFront(opened);
}

int docChooseResultsWindow(CTX& ctx, CTrlAppOptions& options, bool readOnly, const CTBRSet& set) {
  int choice = options.AutoReportOpt;
  if (choice == RESULTS_EDIT && readOnly) choice = RESULTS_DISPLAY;
  if (options.AutoReport) return choice;

  CViewReportOptionsDlg dlg;
  dlg.m_choice = choice;
  dlg.m_always = options.AutoReport;
  dlg.m_readOnly = readOnly;
  const int32_t count = set.getRecSet() ? set.getRecSet()->getSetCount() : 0;
  std::string message;
  if (!set.info.name.empty()) {
    wuLoadString(ctx, message, IDS_USING_SET, set.info.name, count);
  } else {
    wuLoadString(ctx, message, IDS_QUERY_FOUND, count);
  }
  dlg.m_message = QString::fromStdString(message);
  if (dlg.DoModal() != IDOK) return RESULTS_NONE;
  options.AutoReportOpt = static_cast<uint8_t>(dlg.m_choice);
  options.AutoReport = static_cast<uint8_t>(dlg.m_always);
  return dlg.m_choice;
}

int16_t CQueryExecution::RunSavedQuery(std::string_view name) {
  CDBCtx* db = doc_.GetDBCtx();
  CDBHeader* header = db ? db->engPrimaryDBh() : nullptr;
  if (!header) return -1;
  TBOBJINFO info;
  info.name = TBOBJINFO::FitName(name);
  info.flags = OBJF_PRIVATE;
  std::optional<std::string> query = tbfReadSetQuery(*header, info);
  if (!query) {
    info.flags = OBJF_PUBLIC;
    query = tbfReadSetQuery(*header, info);
  }
  if (!query) return -1;
  const int16_t status = RunQuery(*query, nullptr, false);
  doc_.ShowSetStatus();
  return status;
}

int16_t CQueryExecution::RefreshSavedSet(TBOBJINFO& info, uint16_t flags) {
  CDBCtx* db = doc_.GetDBCtx();
  CDBHeader* header = db ? db->engPrimaryDBh() : nullptr;
  if (!header || acfLockObject(*header, info, OBJLOCK_CHANGE) != ST_OK) return -1;
  int16_t result = -1;
  if (const std::optional<std::string> query = tbfReadSetQuery(*header, info)) {
    if (flags & REFRESH_REFERENCED_SETS) RefreshReferencedSets(*db, *query);
    result = RunQuery(*query, &info, true) != 0 ? -14 : SaveCurrentSet(*db, info);
  }
  // Unlocked whatever happened: a set left locked could not be refreshed,
  // renamed or deleted again until the session ends.
  acfUnlockObject(*header, info);
  return result;
}

void CQueryExecution::RefreshReferencedSets(CDBCtx& db, const std::string& query) {
  CDBHeader* header = db.engPrimaryDBh();
  std::unique_ptr<STATEMENT> statement = quParseQuery(db, query, QP_EVALUATE);
  if (!statement || !header || !db.Ctx()) {
    db.ErrorDesc().Clear();  // the run of the query itself reports it
    return;
  }
  std::string today;
  intlFormatCurrentDate(*db.Ctx(), today, DATEFMT_SHORT);
  const auto refresh = [&](QTERM& reference) {
    std::optional<TBOBJINFO> set = FindSavedSet(*header, reference.value);
    if (!set || SameText(set->createdDate, today)) return false;
    RefreshSavedSet(*set, 0);
    return true;
  };
  while (docRefreshSetReferences(*statement, refresh)) {
  }
}

int16_t CQueryExecution::SaveCurrentSet(CDBCtx& db, TBOBJINFO& info) {
  CDBHeader& header = *db.engPrimaryDBh();
  const CTBRSet* set = doc_.GetCurrentSet();
  if (!set) return -1;
  std::vector<uint8_t> data;
  const STATUS encoded = set->EncodeSet(header.Database().GetObjFile(info.flags), data);
  if (encoded != ST_OK) return static_cast<int16_t>(encoded);
  info.recordCount = static_cast<uint32_t>(set->getRecSet() ? set->getRecSet()->getSetCount() : 0);
  // The save stamps the date of this refresh: a set whose date is today's
  // is not refreshed again as the reference of another.
  info.createdDate.clear();
  info.createdTime.clear();
  return static_cast<int16_t>(tbfSaveObject(header, OBJ_SET, info, data));
}

UINT docChooseQueryWindow(UINT activeKind, const std::function<QUERYWINDOWSTATE(UINT kind)>& window) {
  constexpr UINT kinds[] = {KIND_QUERY_SCREEN, KIND_COMMAND_QUERY, KIND_SAVED_QUERIES};
  for (const UINT kind : kinds)
    if (kind == activeKind) return kind;
  for (const UINT kind : kinds) {
    const QUERYWINDOWSTATE state = window(kind);
    if (state.exists && !state.iconic) return kind;
  }
  for (const UINT kind : kinds)
    if (window(kind).exists) return kind;
  return 0;
}
