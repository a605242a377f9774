// Applying a structure edit; Rebuild a Field Index.
#include "admin/apply_structure.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <variant>
#include <vector>

#include "admin/field_choice_dlg.h"
#include "admin/structure_edit_dlg.h"
#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/engine_dialogs.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/structure_edit.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "forms/form_fonts.h"
#include "forms/form_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/initial_window.h"
#include "textbase/textbase_doc.h"

namespace {

// Changes a textbase's structure, or rebuilds one field's indexes, as one engine update that is
// committed whole or rolled back. Both entry points begin the update, remove indexes, write the
// copied header's definition and, where records must be filed again, run the worker under a modal
// status dialog. They share the DBEDIT: its update map tells the worker what to file, its state
// carries a stop back, and its count goes into the closing message. The commit is asked for only
// when no step failed and nobody stopped the run.
constexpr uint8_t kDocFromMenuLine = 0x04;  // the document was opened from a menu-screen line
constexpr uint8_t kRecordActive = 0x1;
constexpr uint8_t kRecordDeleted = 0x8;
constexpr UINT kReindexPoll = 100;  // milliseconds

// The setter and the worker reach the same static object through this function. Nothing locks it,
// so it is to be set only while no run is going on.
std::function<void(DBEDIT&, uint32_t)>& Observer() {
  static std::function<void(DBEDIT&, uint32_t)> observer;
  return observer;
}

std::function<int64_t()>& ElapsedOverride() {
  static std::function<int64_t()> seconds;
  return seconds;
}

// Shows a status text in the message pane for as long as it lives.
class CPaneMessage {
 public:
  // Without an engine context the text stays empty, and without a main frame nothing is shown;
  // neither stops the work the message accompanies.
  explicit CPaneMessage(uint16_t id) {
    std::string text;
    if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
    const QString message = QString::fromStdString(text);
    if (CMainFrame* main = fwGetMainFrame()) main->SetIdleMessage(&message);
  }
  // Runs on every way out of the scope, so an early return needs no clean-up of its own.
  ~CPaneMessage() {
    if (CMainFrame* main = fwGetMainFrame()) main->SetIdleMessage();
  }
  CPaneMessage(const CPaneMessage&) = delete;
  CPaneMessage& operator=(const CPaneMessage&) = delete;

 private:
  CWaitCursor m_wait;
};

// Reduces the engine's status to 0 or -1. The pane text is the only thing in which the two public
// index removals differ.
int RemoveIndex(CDBHeader& header, uint16_t fno, int kind, uint16_t text) {
  CPaneMessage pane(text);
  return header.Database().removeTextbaseIndex(fno, kind) == ST_OK ? 0 : -1;
}

// Runs the worker under the status dialog; answers what the worker
// answered and the elapsed seconds.
int RunReindex(CDBCtx& db, DBEDIT& edit, uint32_t& failed, int64_t& seconds) {
  CTX& ctx = *db.Ctx();
  edit.dbctx = &db;
  edit.fraction = 0.0f;
  // Both callers read the state after the run to choose between commit and rollback, so a WS_STOP
  // left from before must not survive into this one.
  edit.state = WS_RUNNING;
  edit.done = 0;
  edit.processed = 0;
  edit.interrupted = 0;
  // The steady clock is not moved by a change of the system time. Time spent paused counts too,
  // and fractions are cut off: 59.9 seconds are reported as 59.
  const auto start = std::chrono::steady_clock::now();
  int result = 0;
  // The two functions hold references to locals of this call, so the worker and the dialog must
  // both be finished when docRunWorker returns; the result is read straight after.
  docRunWorker(
      db, edit, WORKER_BUSY, [&] { result = admReindexThreadProc(edit, failed); },
      [&] {
        CReindexStatus status(edit, ctx, fwGetMainFrame());
        status.DoModal();
      });
  seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  if (ElapsedOverride()) seconds = ElapsedOverride()();
  return result;
}

// A null name selects the message form without a field name. Records that failed are told in a
// second message, a warning, and only when there were some.
void ReportDone(CTX& ctx, uint16_t id, const std::string* name, uint32_t processed, int64_t seconds, uint32_t failed) {
  int h = 0, m = 0, s = 0;
  admSplitElapsed(seconds, h, m, s);
  CMsgOutGuard out(ctx, MSGOUT_LOG_AND_BOX);
  const long count = static_cast<long>(processed);
  if (name) fwReportMessage(ctx, FWMB_INFORMATION, id, *name, count, h, m, s);
  else fwReportMessage(ctx, FWMB_INFORMATION, id, count, h, m, s);
  if (failed) fwReportMessage(ctx, FWMB_WARNING, 17475, static_cast<long>(failed));
}

// The fields whose index a stopped run was building.
void ReportInterrupted(CTX& ctx, const CDBHeader& header, const DBEDIT& edit, uint32_t flags) {
  CMsgOutGuard out(ctx, MSGOUT_LOG_AND_BOX);
  // Field numbers begin at 1, so entry 0 of the map is passed over.
  for (size_t c = 1; c < edit.updMap.size(); ++c) {
    if (!edit.updMap[c].testFlag(flags)) continue;
    const FLDDEF* f = header.Field(edit.updMap[c].after);
    if (f) fwReportMessage(ctx, FWMB_INFORMATION, 16753, f->name);
  }
}

}  // namespace

// With a usual period of 500 milliseconds this dialog polls every 100; a usual period of 50 is
// kept.
CReindexStatus::CReindexStatus(DBEDIT& edit, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(IDD, edit, ctx, parent), m_edit(edit) {
  // The textbase waits for the run's end (the change commits after it), so
  // the end is seen sooner than the usual poll period would see it.
  SetCheckInterval(std::min<UINT>(docStatusCheckInterval(), kReindexPoll));
}

void admSetReindexObserver(std::function<void(DBEDIT&, uint32_t)> observer) { Observer() = std::move(observer); }
void admSetElapsedOverride(std::function<int64_t()> seconds) { ElapsedOverride() = std::move(seconds); }

// The modes are tried in the order written, so exclusive is answered first if more than one test
// would succeed.
uint8_t admCurrentUpdateMode(const CFVDatabase& database) {
  for (const uint8_t mode : {UPD_EXCLUSIVE, UPD_SHARED, UPD_DEFERRED})
    if (database.testUpdateSetting(mode)) return mode;
  return 0;
}

// 3725 seconds give 1, 2 and 5. Hours are not wrapped into days, so 90000 seconds give 25 hours,
// and a negative time counts as 0.
void admSplitElapsed(int64_t seconds, int& hours, int& minutes, int& secondsLeft) {
  if (seconds < 0) seconds = 0;
  hours = static_cast<int>(seconds / 3600);
  minutes = static_cast<int>(seconds / 60 % 60);
  secondsLeft = static_cast<int>(seconds % 60);
}

int admRemoveFieldIndex(CDBHeader& header, uint16_t fno, int kind) { return RemoveIndex(header, fno, kind, 16767); }

int admRemoveCurrentIndex(CDBHeader& header, uint16_t fno, int kind) { return RemoveIndex(header, fno, kind, 16754); }

// Both indexes go before the field itself, and a failure at either leaves the field in place. What
// was already removed comes back with the caller's rollback.
int admRemoveDeletedField(CDBHeader& header, uint16_t fno) {
  if (admRemoveFieldIndex(header, fno, CFVDatabase::INDEX_WORDS) != 0) return -1;
  if (admRemoveFieldIndex(header, fno, CFVDatabase::INDEX_TERMS) != 0) return -1;
  CPaneMessage pane(16754);
  return header.Database().removeTextbaseField(fno) == ST_OK ? 0 : -1;
}

// Runs on the worker thread and talks to the caller through its result, the failed count and the
// edit. A stop answers 0 like a completed run, so callers must also look at the edit's state.
int admReindexThreadProc(DBEDIT& edit, uint32_t& failed) {
  CDBCtx& db = *edit.dbctx;
  CDBHeader& header = *db.engPrimaryDBh();
  CFVDatabase& data = header.Database();
  CTX& ctx = *db.Ctx();
  failed = 0;
  if (data.rdxInitialize() != ST_OK) return -1;
  data.InitReadRecord();
  header.TotRecs();
  // Stays null unless a field is to be recomputed; the engine calls below then get a null value
  // list.
  std::unique_ptr<CFValueList> values;
  FLDDEF* recompute = header.Field(edit.recomputeField);
  if (recompute) {
    // The flag is set on the open header's own field, not on a copy, so it has to be taken off
    // again after the pass.
    recompute->flags |= FF_RECOMPUTE;
    values = std::make_unique<CFValueList>();
    values->Initialize(db);
    values->setUsage(VLU_RECOMPUTE);
    values->BindTextbase(&header);
  }
  const auto* app = dynamic_cast<const CAppContext*>(&ctx);
  // Built once, before the loop, because the same header serves each record.
  const std::string rtfHeader =
      CFormWindowViewHelper::BuildDefaultRtfHeader(frmToLOGFONT(app ? app->boxLogFont : LogFont()), 96);
  const int32_t highest = data.getHighestRecordID();
  // A negative total would turn into a huge unsigned number and spoil the dialog's percentage,
  // hence the floor of 0.
  edit.total = static_cast<uint32_t>(std::max(data.getRecordTotal(0), 0));
  // When every number up to the highest holds a record not deleted (the
  // usual case), there is no status to ask for: the engine reads each
  // record for the pass anyway, and a second read of each record's status
  // cost about a twentieth of the pass. The count of records held would
  // not do: it includes those deleted under deferred indexing.
  const bool everyNumberHeld = highest > 0 && data.getRecordTotal(1) == highest;
  int result = 0;
  uint32_t passed = 0;
  for (int32_t recno = 1; recno <= highest; ++recno) {
    if (edit.WaitWhilePaused()) break;
    uint8_t status = 0;
    // A number that holds no record has no status either.
    if (!everyNumberHeld) {
      // A number skipped here counts neither as done nor as failed.
      if (data.GetRecordStatus(recno, status) != ST_OK) continue;
      if ((status & kRecordDeleted) || !(status & kRecordActive)) continue;
    }
    // The update map goes to both calls, but only reindexing is told of data deletion and of the
    // field to recompute.
    const STATUS st = edit.richTextRewrite
                          ? data.RewriteRichTextChanges(recno, values.get(), edit.updMap, rtfHeader)
                          : data.rdxReindexRecord(recno, values.get(), edit.updMap, edit.fieldDataDeletion,
                                                  edit.recomputeField);
    // Three outcomes are kept apart: ST_FAIL ends the run with its error left pending for the
    // caller, ST_OK counts as done, and any other status costs only this record.
    if (st == ST_FAIL) {
      result = -1;
      break;
    }
    if (st == ST_OK) {
      edit.Advance();
    } else {
      // Kept as it was and counted apart; the run goes on.
      ++failed;
      // The error belongs to the skipped record; left pending, it could be taken for a failure of
      // the whole run.
      uResetError(ctx, &db);
    }
    ++passed;
    if (Observer()) Observer()(edit, passed);
  }
  // Automatic numbering is reset only after a complete pass, and only for fields whose index was
  // being built.
  if (result == 0 && edit.state.load() != WS_STOP)
    for (size_t c = 1; c < edit.updMap.size(); ++c)
      if (edit.updMap[c].testFlag(UPDF_BUILDING) && edit.updMap[c].after) {
        const FLDDEF* f = header.Field(edit.updMap[c].after);
        if (f && f->type == FT_AUTO_NUMBER) data.ResetAutoNumb(edit.updMap[c].after);
      }
  // The loop is left by break and not by return, so the flag is cleared after a stop or a failure
  // as well.
  if (recompute) recompute->flags &= static_cast<uint16_t>(~FF_RECOMPUTE);
  db.ResetAbortFlag();
  return result;
}

int admApplyStructureChanges(CFvarTNGDoc& document, DBEDIT& edit, CBackupXList* backup) {
  CDBCtx& db = *document.GetDBCtx();
  CDBHeader& open = *db.engPrimaryDBh();
  CFVDatabase& data = open.Database();
  CTX& ctx = *db.Ctx();
  CFVDatabase& copy = edit.header->Database();
  // Read now because edit.header is released further down, and compared before the open header is
  // updated from the copy.
  const uint16_t maxUsers = edit.header->maxUsers;
  const bool maxUsersChanged = maxUsers != open.maxUsers;
  // Kept as copies, since they are needed to reopen the textbase after it has been closed.
  const std::string folder = db.TextbaseFolder(), name = db.TextbaseName();

  bool ok = data.BeginDBUpdate(edit) == ST_OK;
  bool reindex = false;
  if (ok && !data.isTextbaseEmpty(0)) {
    for (uint16_t fno = 1; ok && fno <= open.FieldCount() && fno < edit.updMap.size(); ++fno) {
      const CFldUpdMap& m = edit.updMap[fno];
      // Records whose fields move or lose data are filed again too (their
      // words are renumbered): under the status dialog, not unseen at the
      // commit.
      if (m.testFlag(UPDF_DELETED_DATA)) {
        // The field goes with its indexes and data, so the map's other requests for it are not
        // looked at.
        ok = admRemoveDeletedField(open, fno) == 0;
        reindex = true;
        continue;
      }
      // The two plain removal flags are missing from this list: dropping an index without a
      // replacement needs no pass over the records.
      if (m.testFlag(UPDF_RICH_TEXT | UPDF_ADD_WORDS | UPDF_RECREATE_WORDS | UPDF_ADD_TERMS | UPDF_RECREATE_TERMS |
                     UPDF_MOVED))
        reindex = true;
      if (ok && m.testFlag(UPDF_REMOVE_WORDS)) ok = admRemoveFieldIndex(open, fno, CFVDatabase::INDEX_WORDS) == 0;
      if (ok && m.testFlag(UPDF_RECREATE_WORDS)) ok = admRemoveCurrentIndex(open, fno, CFVDatabase::INDEX_WORDS) == 0;
      if (ok && m.testFlag(UPDF_REMOVE_TERMS)) ok = admRemoveFieldIndex(open, fno, CFVDatabase::INDEX_TERMS) == 0;
      if (ok && m.testFlag(UPDF_RECREATE_TERMS)) ok = admRemoveCurrentIndex(open, fno, CFVDatabase::INDEX_TERMS) == 0;
    }
  }
  // Changed word lists change what the word and term indexes hold.
  if (!data.isTextbaseEmpty(0) &&
      (open.stopWords != edit.header->stopWords || open.leadingArticles != edit.header->leadingArticles))
    reindex = true;
  // The new definition must be in the open header before the run, because the worker looks its
  // fields up there.
  ok = ok && copy.WriteDBSpec() == ST_OK && copy.UpdateDB(open) == ST_OK;
  uint32_t failed = 0;
  int64_t seconds = 0;
  if (ok && reindex) ok = RunReindex(db, edit, failed, seconds) == 0;
  const bool stopped = edit.state.load() == WS_STOP;
  if (ok && !stopped) ok = data.EndDBUpdate(1) == ST_OK;
  else if (data.InDBUpdate()) data.EndDBUpdate(0);
  if (backup) copy.RestoreXLists(*backup, ok && !stopped ? 0 : 1);
  copy.CloseDBEdit();
  if (!ok || stopped) {
    data.UngrabSemaphore(SEM_DBDEF);
    // A failure leaves its error pending for the caller to report. A stop is the user's choice:
    // the error is cleared, a message tells of it and the answer is 0.
    if (!ok) return -1;
    uResetError(ctx, &db);
    CMsgOutGuard out(ctx, MSGOUT_LOG_AND_BOX);
    fwReportMessage(ctx, FWMB_INFORMATION, 17474);
    return 0;
  }

  // Committed: the textbase has the new structure.
  if (maxUsersChanged) acfSetMaxInstances(data, maxUsers);
  // The reference `copy` points into this header and must not be used from here on.
  edit.header.reset();
  std::string restart;
  if (tcatfname(name, folder, FK_RESTART, restart) == ST_OK) tdelete(ctx, restart);
  uResetError(ctx, &db);
  data.UngrabSemaphore(SEM_DBDEF);
  document.CloseAllWindows();
  // The same access as before: the user gave the password already.
  const uint8_t level = open.accessLevel;
  const uint16_t index = open.passwordIndex;
  dbCloseTextbase(db);
  const ACCESSPROC access = [level, index](CDBHeader& header, uint16_t, int32_t) {
    header.accessLevel = level;
    header.passwordIndex = index;
    return 1;
  };
  if (dbOpenTextbase(db, folder, name, 0, document.GetDocOpenFlags(), document.GetOpenMode(), {}, access, 0) != ST_OK)
    return -1;
  document.RunCopySpecial(1);
  document.RunCopySpecial(3);
  CFvarTNGApp* app = fwGetApp();
  if ((document.GetDocOpenFlags() & kDocFromMenuLine) && app) tbfTBMenuOverride(db, *app->GetMenuLine());
  // The header is asked for again because the textbase was closed and reopened; `open` dates from
  // before the close.
  dbInitAutoTextValues(*db.engPrimaryDBh());
  if (reindex) ReportDone(ctx, 16743, nullptr, edit.processed.load(), seconds, failed);
  document.OpenInitialWindow(reindex ? 0 : IWF_REOPEN);
  return 0;
}

void admRebuildFieldIndex(CFvarTNGDoc& document) {
  CDBCtx& db = *document.GetDBCtx();
  CDBHeader* header = db.engPrimaryDBh();
  CTX* ctx = db.Ctx();
  if (!header || !ctx) return;
  CFVDatabase& data = header->Database();
  int32_t counts[2] = {0, 0};
  // The question is put only when the second count is above 0; any answer but yes ends the command
  // before anything is changed.
  if (GetDeferredCounts(*header, counts) == ST_OK && counts[1] > 0 && fwAskQuestion(*ctx, 16912) != IDYES) return;
  uResetError(*ctx, &db);
  uint8_t remembered = 0;
  bool switched = false;
  if (!data.testUpdateSetting(UPD_EXCLUSIVE)) {
    // Going exclusive takes the right itself or one of the two access levels named here; lacking
    // all three, the user gets a message and nothing changes.
    if (!(header->rights & PWR_EXCLUSIVE) && header->accessLevel != PWL_MASTER &&
        header->accessLevel != PWL_NO_MASTER) {
      fwReportMessage(*ctx, FWMB_INFORMATION, 16915);
      return;
    }
    if (fwAskQuestion(*ctx, 16944) != IDYES) return;
    remembered = static_cast<uint8_t>(admCurrentUpdateMode(data) & 9);
    document.ChangeAccessMode(UPD_EXCLUSIVE);
    switched = true;
    // ChangeAccessMode's outcome is judged by testing the mode again, not by an answer from the
    // call.
    if (!data.testUpdateSetting(UPD_EXCLUSIVE)) return;
  }
  FIELDCHOICE choice;
  const int chosen = fwRunEngineDialog(*ctx, fwGetMainFrame(), DLGCODE_REBUILD_FIELD, &choice);
  // Cancelling, or choosing neither index, puts back the access mode changed above; a remembered 0
  // means there is none to return to.
  if (chosen != 1 || (!choice.term && !choice.word)) {
    if (switched && remembered) document.ChangeAccessMode(remembered);
    return;
  }
  const FLDDEF* field = header->Field(choice.field);
  if (!field) return;
  const std::string fieldName = field->name;
  // Both indexes ask with 17026, the term index alone with 17027 and the word index alone with
  // 17028.
  const uint16_t ask = choice.term && choice.word ? 17026 : choice.term ? 17027 : 17028;
  if (fwAskQuestion(*ctx, ask, fieldName) != IDYES) return;
  // The last point at which the user can decline; index removal starts only after it.
  if (!document.ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;
  document.ResetForNewQuery(false);
  for (const UINT kind : {KIND_DISPLAY, KIND_EDIT, KIND_EDIT_SECONDARY, KIND_REPORT, KIND_THESAURUS_MAINTENANCE,
                          KIND_WRITE_TO_FILE, KIND_WRITE_TO_HTML, KIND_HTML_PREVIEW})
    document.CloseWindowOfKind(kind);
  document.NotifyRecordRemoved(-1);

  // The field is filed afresh through the engine's structure change, with
  // nothing changed but the map's request: the old index stands until the
  // rebuilt one is committed.
  std::unique_ptr<DBEDIT> made = admMakeStructureEdit(db);
  if (!made) return;
  DBEDIT& edit = *made;
  edit.mode = DBEDIT_REBUILD;
  edit.updMap = dbIdentityUpdMap(*header, static_cast<uint16_t>(header->FieldCount() + 1));
  edit.recomputeField = choice.recompute ? choice.field : 0;
  CFVDatabase& copy = edit.header->Database();
  bool ok = copy.OpenDBEdit() == ST_OK && data.BeginDBUpdate(edit) == ST_OK;
  if (ok && choice.term) ok = admRemoveCurrentIndex(*header, choice.field, CFVDatabase::INDEX_TERMS) == 0;
  if (ok && choice.word) ok = admRemoveCurrentIndex(*header, choice.field, CFVDatabase::INDEX_WORDS) == 0;
  const uint32_t building = (choice.term ? uint32_t{UPDF_ADD_TERMS} : 0) | (choice.word ? uint32_t{UPDF_ADD_WORDS} : 0);
  // A recomputed field's indexes are filed by the recompute itself; the
  // map asks only for the others.
  if (!edit.recomputeField) edit.updMap[choice.field].setFlag(building);
  ok = ok && copy.WriteDBSpec() == ST_OK && copy.UpdateDB(*header) == ST_OK;
  // Now set for a recomputed field too, after the definition was written without it:
  // ReportInterrupted finds the field by these flags. For other fields this repeats what is
  // already set.
  edit.updMap[choice.field].setFlag(building);
  uint32_t failed = 0;
  int64_t seconds = 0;
  if (ok) ok = RunReindex(db, edit, failed, seconds) == 0;
  const bool stopped = edit.state.load() == WS_STOP;
  if (ok && !stopped) ok = data.EndDBUpdate(1) == ST_OK;
  else if (data.InDBUpdate()) data.EndDBUpdate(0);
  copy.CloseDBEdit();
  if (!ok) {
    fwCheckDbError(&db, 0, nullptr, 1);
    return;
  }
  // The rollback has been done by now, so only the leftover error is cleared and the unfinished
  // index named.
  if (stopped) {
    uResetError(*ctx, &db);
    ReportInterrupted(*ctx, *header, edit, UPDF_ADD_TERMS | UPDF_ADD_WORDS);
    return;
  }
  const uint16_t done = choice.term && choice.word ? 16747 : choice.term ? 16748 : 16749;
  ReportDone(*ctx, done, &fieldName, edit.processed.load(), seconds, failed);
}
