// Dump Textbase and Load New Textbase: the commands, the runs, their
// workers and status dialogs.
#include "admin/textbase_dump.h"

#include <QLabel>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

#include "admin/dump_read_ahead.h"
#include "admin/record_pass.h"
#include "app/app_context.h"
#include "app/app_options.h"
#include "app/application.h"
#include "engine/server.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "engine/write_batch_tally.h"
#include "exchange/exception_file_view.h"
#include "exchange/fast_load_dlg.h"
#include "exchange/import_params.h"
#include "exchange/import_run.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t kDumpOpenFamily = 12308;
constexpr uint16_t kDumpFileFamily = 12300;
constexpr uint16_t kLoadOpenFamily = 12309;
constexpr uint16_t kLoadDumpFamily = 12307;
constexpr int kDumpOpenMode = 3;
constexpr int kLoadOpenMode = 4;
constexpr UINT kExceptionFileKind = 146;
// The update setting the load holds for its run.
constexpr uint8_t kLoadUpdateSetting = 16;
constexpr char kAnnotationMark[] = ":::\r\n";

}  // namespace

std::string admComputerName() {
  if (!g_engineCtx) return {};
  return g_engineCtx->computerUser.substr(0, g_engineCtx->computerUser.find(':'));
}

CTrlSQLServer* admTextbaseServer(CDBCtx& dbctx) {
  // The application's cache keeps one connection per server for the whole
  // run (the context's own server object goes with its textbase).
  CTrlSQLServer* primary = dbctx.engPrimarySQLServer();
  CFvarTNGApp* app = fwGetApp();
  if (!primary || !app || !dbctx.Ctx()) return nullptr;
  return app->ServerCache().VerifyServer(*dbctx.Ctx(), &dbctx, primary->Instance(), 1);
}

std::string admInstanceShown(const std::string& instance) {
  return instance.empty() || instance == kEmbeddedInstance ? admComputerName() : trlServerDisplayName(instance);
}

bool admMayAdminister(const CDBCtx& dbctx) {
  const CDBHeader* header = dbctx.engPrimaryDBh();
  return header && (header->SqlPrivileges() & 0x3) != 0;
}

// --- the dump ---

namespace {

// Records read ahead per set of the dump's batched read.
constexpr int32_t kDumpRecordsPerSet = 4096;

enum class Dumped { Written, LeftOut, Failed };

// One record into the dump. Only a failed write ends the run; a record
// that cannot be read is left out and named.
Dumped DumpOne(DUMPTBCTX& run, CFVDatabase& db, int32_t recno) {
  CTX& ctx = *run.dbctx->Ctx();
  if (db.DumpRecord(run.file, recno) == ST_OK) {
    run.status.Advance();
    return Dumped::Written;
  }
  if (uCheckError(ctx, run.dbctx) >= ERRSEV_FATAL || tnospace(run.file)) {
    run.failed.store(1);
    return Dumped::Failed;
  }
  run.unreadable.push_back(recno);
  uResetError(ctx, run.dbctx);
  return Dumped::LeftOut;
}

}  // namespace

int admDumpWorker(DUMPTBCTX* run) {
  CDBHeader* header = run->dbctx->engPrimaryDBh();
  CFVDatabase& db = header->Database();
  db.TotRecs();
  if (db.isTextbaseEmpty(0)) {
    const bool written = txtfPutS(tagDumpEndLine(0), run->file) == ST_OK;
    run->failed.store(written ? 0 : 1);
    run->complete.store(written ? 1 : 0);
    return 0;
  }
  run->status.total.store(static_cast<uint32_t>(db.getRecordTotal(0)));
  // Records read a set at a time in order, the highest number read again
  // for each set (records added meanwhile are dumped too); after a set
  // whose part could not be read, one at a time.
  bool passed = true;
  bool batched = true;
  int32_t recno = 1;
  while (passed && batched && recno <= db.getHighestRecordID()) {
    const int32_t last = static_cast<int32_t>(
        std::min<int64_t>(db.getHighestRecordID(), static_cast<int64_t>(recno) + kDumpRecordsPerSet - 1));
    const PassEnd end = admPassRecordSet(*run->dbctx, run->status, recno, last, [&](int32_t at, STATUS read) {
      // No record under the number, or a deleted one: nothing to dump. Any
      // other (a record deleted under deferred indexing, one of a hidden
      // class) is read again by DumpRecord, which names why it cannot be.
      return read == ST_NO_RECORD || read == ST_FIELD_KILLED || DumpOne(*run, db, at) != Dumped::Failed;
    });
    passed = end == PassEnd::Read || end == PassEnd::Unread;
    batched = end == PassEnd::Read;
  }
  for (; passed && recno <= db.getHighestRecordID(); ++recno) {
    if (run->status.WaitWhilePaused()) {
      passed = false;
      break;
    }
    if (db.IsValidRecord(recno) && DumpOne(*run, db, recno) == Dumped::Failed) passed = false;
  }
  if (passed && db.IATableCount() > 0) {
    if (txtfPutS(kAnnotationMark, run->file) != ST_OK || db.IATableDumpKeys(run->file, 0) != ST_OK) {
      run->failed.store(1);
      passed = false;
    }
  }
  // A whole dump says how many records it holds; a stopped one has no end
  // line, and its load says it may not be whole.
  if (passed && txtfPutS(tagDumpEndLine(run->status.processed.load()), run->file) != ST_OK) {
    run->failed.store(1);
    passed = false;
  }
  run->complete.store(passed ? 1 : 0);
  return 0;
}

tagTFILE* admOpenDumpFile(CTX& ctx, const std::string& path) {
  tagTFILE* file = tFileOpen(ctx, path, TFO_REPLACE);
  if (file) txtfInitOutput(file, TextFileEncodingOption::eDefault, TXTBOM_UNICODE);
  return file;
}

bool admCloseDumpFile(DUMPTBCTX& run) {
  tagTFILE* file = run.file;
  run.file = nullptr;
  if (!file) return false;
  // A dump whose write failed is not kept: the file it would have
  // replaced stays as it was.
  if (run.failed.load()) {
    tdiscard(file);
    return false;
  }
  // A stopped dump is part of one: it never takes the place of an earlier
  // file, which may be the only whole dump there is.
  if (!run.complete.load() && tWritesAside(file) && texist(file->path)) {
    run.earlierKept = true;
    tdiscard(file);
    return true;
  }
  if (tclose(file) == ST_OK) return true;
  run.failed.store(1);
  return false;
}

CDumpTBStatus::CDumpTBStatus(DUMPTBCTX& run, CTX& ctx, CWnd* parent) : CWorkStatusDlg(IDD, run.status, ctx, parent) {}

int admDumpTextbase(CFvarTNGDoc& document, tagTFILE* file, int silent, DUMPRESULT* result) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  auto run = std::make_unique<DUMPTBCTX>();
  run->dbctx = &dbctx;
  run->file = file;
  const std::string name = file->path;
  DUMPTBCTX* record = run.get();
  docRunWorker(dbctx, run->status, WORKER_BUSY | WORKER_LONG_RUN, [record] { admDumpWorker(record); },
               [record, &ctx] {
                 CDumpTBStatus status(*record, ctx);
                 status.DoModal();
               });
  DUMPRESULT out;
  out.dumped = run->status.processed.load();
  out.unreadable = static_cast<uint32_t>(run->unreadable.size());
  // A stop that came after the end line was written stopped nothing.
  out.stopped = run->status.state.load() == WS_STOP && !run->complete.load();
  out.failed = run->failed.load() != 0;
  // The records left out are named in the log where it can be written.
  CFVDatabase& db = dbctx.engPrimaryDBh()->Database();
  for (int32_t recno : run->unreadable) {
    std::string why;
    wuLoadString(ctx, why, IDS_DUMP_UNREADABLE, 1L);
    db.LogEvent(LOG_RECORD_NOTE, recno, why.c_str());
  }
  if (!admCloseDumpFile(*run)) out.failed = true;
  if (out.failed) fwCheckCtxError(ctx);
  if (out.failed && dbctx.ErrorDesc().Pending()) fwCheckDbError(&dbctx, 0, nullptr, 1);
  if (!silent && !out.failed) {
    std::string text;
    if (run->earlierKept) {
      wuLoadString(ctx, text, IDS_DUMP_STOPPED_KEPT, static_cast<long>(out.dumped), name);
    } else {
      wuLoadString(ctx, text, out.stopped ? IDS_DUMP_STOPPED : IDS_DUMP_DONE, static_cast<long>(out.dumped), name);
      std::string notWhole;
      if (out.stopped) wuLoadString(ctx, notWhole, IDS_DUMP_NOT_WHOLE);
      if (!notWhole.empty()) text += " " + notWhole;
    }
    if (out.unreadable) {
      std::string more;
      wuLoadString(ctx, more, IDS_DUMP_UNREADABLE, static_cast<long>(out.unreadable));
      text += "\n\n" + more;
    }
    fwOutputMessage(ctx, MB_ICONINFORMATION, text, {}, IDS_DUMP_DONE);
  }
  if (result) *result = out;
  return out.stopped || out.failed || !run->complete.load() ? 0 : 1;
}

void admOnDumpTextbase(CFvarTNGApp& app) {
  if (app.EnsureUserFilePath() != 0) return;
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kDumpOpenFamily, OFN_HIDEREADONLY);
  if (!chosen) return;
  const QString path = QString::fromStdString(chosen->lpstrFile);
  fwFreeFileDialog(chosen);
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(path, kDumpOpenMode));
  if (!document) return;
  std::unique_ptr<OPENFILENAME> target = fwSaveFileDialog(nullptr, kDumpFileFamily, OFN_OVERWRITEPROMPT);
  if (target) {
    CTX& ctx = *document->GetDBCtx()->Ctx();
    if (tagTFILE* file = admOpenDumpFile(ctx, target->lpstrFile)) {
      admDumpTextbase(*document, file, 0);
    } else {
      fwCheckCtxError(ctx);
    }
    fwFreeFileDialog(target);
  }
  document->OnFileClose();
}

// --- the load ---

CReloadTBStatus::CReloadTBStatus(IMPDESC& desc, CDBCtx& dbctx, CWnd* parent)
    : CWorkStatusDlg(IDD, desc.status, *dbctx.Ctx(), parent), m_desc(desc), m_dbctx(dbctx) {}

bool CReloadTBStatus::OnInitDialog() {
  CWorkStatusDlg::OnInitDialog();
  for (int id : {IDC_PHASE_RECORDS, IDC_PHASE_TERMS, IDC_PHASE_WORDS})
    if (QWidget* line = framework::FindControl(GetWidget(), id)) line->setVisible(false);
  return true;
}

void CReloadTBStatus::ShowProgress() {
  SetDlgItemText(IDC_STATUS_COUNT, QString::number(m_desc.added.load(std::memory_order_relaxed)));
  SetDlgItemText(IDC_REJECTED, QString::number(m_desc.rejected.load(std::memory_order_relaxed)));
  const int phase = m_desc.getFastLoadState();
  const int shown[] = {IDC_PHASE_RECORDS, IDC_PHASE_TERMS, IDC_PHASE_WORDS};
  for (int i = 0; i < 3; ++i)
    if (QWidget* line = framework::FindControl(GetWidget(), shown[i])) line->setVisible(phase == i + 1);
}

void CReloadTBStatus::OnStopConfirmed() {
  m_dbctx.ErrorDesc().Clear();
  m_desc.endMessageId = 0;
}

namespace {

// The loop's state on the worker: the records written since the group
// began are counted only once it has committed.
struct LoadRun {
  CDBCtx& dbctx;
  IMPDESC& desc;
  CFVDatabase& db;
  tagTFILE* exceptions = nullptr;
  // The exception file could not be made or written: the run stops with
  // its error, counting the rejected records it could not keep.
  bool exceptionsFailed = false;
  uint32_t pendingAdded = 0;
  uint32_t pendingRejected = 0;
  int64_t committedSeen = dbGetWriteBatchTally(db).committed;

  // Whether the engine committed a group on its own (its held index text
  // or its age) since the last look: every record added so far is then
  // stored, and counted.
  bool EngineCommitted() {
    const int64_t committed = dbGetWriteBatchTally(db).committed;
    if (committed == committedSeen) return false;
    committedSeen = committed;
    desc.added += pendingAdded;
    desc.status.processed.store(desc.added.load());
    pendingAdded = 0;
    return true;
  }

  bool Commit() {
    const bool ok = db.EndWriteBatch() == ST_OK;
    if (ok) desc.added += pendingAdded;
    desc.rejected += pendingRejected;
    desc.status.processed.store(desc.added.load());
    pendingAdded = pendingRejected = 0;
    return ok;
  }

  void ExceptionsFailed() {
    CTX& ctx = *dbctx.Ctx();
    exceptionsFailed = true;
    ++desc.rejectedNotKept;
    dbctx.ErrorDesc() = ctx.errorDesc;
    ctx.errorDesc.Clear();
  }

  void Reject(const TAGGEDRECORD& rec, const std::string& reason) {
    ++pendingRejected;
    if (!(desc.writeExceptions & 1)) return;
    CTX& ctx = *dbctx.Ctx();
    if (!exceptions) {
      exceptions = tFileOpen(ctx, desc.exceptionFile, TFO_CREATE);
      if (!exceptions) return ExceptionsFailed();
      txtfInitOutput(exceptions, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE);
    }
    std::string where;
    wuLoadString(ctx, where, IDS_IMPORT_AT_LINE, static_cast<unsigned long>(rec.firstLine), reason);
    std::replace(where.begin(), where.end(), '\r', ' ');
    std::replace(where.begin(), where.end(), '\n', ' ');
    std::string text = "!" + where + "\r\n";
    if (rec.recno) text += tagRecordNumberLine(rec.recno);
    for (const TAGGEDFIELD& field : rec.fields) text += tagFormatField(field.name, field.value);
    text += "$\r\n";
    // Handed to the system at once: a full disk stops the run at the first
    // record it could not keep.
    if (txtfWriteBuffer(exceptions, text) != ST_OK || tflush(exceptions) != ST_OK) ExceptionsFailed();
  }
};

}  // namespace

int admLoadWorker(CDBCtx* dbctx, IMPDESC* desc, tagTFILE* dump, std::atomic<int32_t>* complete) {
  CDBHeader* header = dbctx->engPrimaryDBh();
  CTX& ctx = *dbctx->Ctx();
  LoadRun run{*dbctx, *desc, header->Database()};
  const auto started = std::chrono::steady_clock::now();
  const int64_t length = std::max<int64_t>(tlength(dump), 1);
  int64_t read = 0;
  txtfInitInput(dump);
  CDumpReadAhead records(dump);
  desc->fastLoadState.store(FASTLOAD_RECORDS);
  const uint32_t group = desc->maxBufferedRecords ? desc->maxBufferedRecords : 30000;
  bool ok = run.db.BeginWriteBatch() == ST_OK;
  // On a server each group goes in by COPY, the store telling the phases.
  const bool bulkPath = ok && imxBeginExpressLoad(run.db, *desc);
  uint32_t inGroup = 0;
  TAGGEDRECORD rec;
  uint32_t readRecords = 0;
  while (ok && !desc->status.WaitWhilePaused() && records.Next(rec, read)) {
    ++readRecords;
    CFValueList values;
    values.Initialize(*dbctx);
    values.setUsage(VLU_BATCH);
    values.BindTextbase(header);
    std::string reason;
    for (const TAGGEDFIELD& field : rec.fields) {
      const uint16_t fno = header->FldNameToFldNo(field.name);
      if (!fno) {
        wuLoadString(ctx, reason, IDS_IMPORT_UNKNOWN_FIELD, field.name);
        break;
      }
      values.AddValue(fno)->setData(field.value);
    }
    int32_t recno = rec.recno;
    if (reason.empty() && run.db.WriteRecord(values, recno, 0, 0) != ST_OK) {
      if (uCheckError(ctx, dbctx) >= ERRSEV_FATAL) {
        ok = false;
        break;
      }
      reason = uErrorText(ctx, dbctx->ErrorDesc());
      uResetError(ctx, dbctx);
    }
    if (reason.empty())
      ++run.pendingAdded;
    else
      run.Reject(rec, reason);
    if (run.exceptionsFailed) {
      ok = false;
      break;
    }
    desc->status.fraction.store(std::min(1.0f, static_cast<float>(static_cast<double>(read) / length)));
    // The run's groups are `group` records at most, counted from the last
    // commit whoever made it: a group the engine ended is not followed by
    // a short one.
    if (run.EngineCommitted())
      inGroup = 0;
    else if (++inGroup >= group) {
      inGroup = 0;
      ok = run.Commit() && run.db.BeginWriteBatch() == ST_OK;
    }
  }
  records.Finish();
  // A read of the dump that failed (pending where the file leaves its
  // failures) ends the run on that error, as a failed write does: what was
  // read before it is kept, and the load is not reported complete.
  if (ERRORDESC& read = *dump->errors; ok && read.Pending() && !read.reported && !dbctx->ErrorDesc().Pending()) {
    dbctx->ErrorDesc() = read;
    read.Clear();
    ok = false;
  }
  if (!bulkPath) desc->fastLoadState.store(FASTLOAD_TERMS);
  // The group is committed also after the exception file failed: its
  // added records are whole (the error stays pending).
  const ERRORDESC pending = dbctx->ErrorDesc();
  if (!run.Commit()) ok = false;
  if (run.exceptionsFailed && !dbctx->ErrorDesc().Pending()) dbctx->ErrorDesc() = pending;
  if (bulkPath) imxEndExpressLoad(run.db);
  const bool stopped = desc->status.state.load() == WS_STOP;
  // The annotation keys after ":::" replace the table's; the dump's end
  // line follows them, else its records.
  const CTaggedRecordReader& reader = records.Reader();
  int64_t endCount = reader.DumpEndCount();
  if (ok && !stopped && reader.AtAnnotations() && run.db.IATableRestoreKeys(dump, 0, 1, &endCount) != ST_OK) ok = false;
  desc->dumpRecordsRead = readRecords;
  desc->dumpEndCount = endCount;
  desc->fastLoadState.store(FASTLOAD_IDLE);
  if (run.exceptions && tclose(run.exceptions) != ST_OK) {
    ok = false;
    if (!dbctx->ErrorDesc().Pending()) dbctx->ErrorDesc() = ctx.errorDesc;
    ctx.errorDesc.Clear();
  }
  if (ok && !stopped) desc->status.fraction.store(1.0f);
  const auto secs =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  desc->elapsedH = static_cast<int32_t>(secs / 3600);
  desc->elapsedM = static_cast<int32_t>(secs / 60 % 60);
  desc->elapsedS = static_cast<int32_t>(secs % 60);
  if (complete) complete->store(ok && !stopped ? 1 : 0);
  return 0;
}

int admLoadTextbase(CFvarTNGDoc& document, IMPDESC& desc, int silent, bool* complete, const std::string& shownAs) {
  if (complete) *complete = false;
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return 0;
  // 1-2. The exception file beside the dump.
  desc.writeExceptions = 1;
  if (desc.GetExceptionFileName() == 0 && fwAskQuestion(ctx, IDS_IMPORT_NO_FREE_EXCEPTION_NAME) != IDYES) {
    document.OnFileClose();
    return 0;
  }
  // 3. The load's values.
  desc.kind = IMPKIND_LOAD;
  desc.format = IMPFMT_TAGGED;
  desc.method = IMPMETHOD_EXPRESS;
  desc.match = IMPMATCH_NONE;
  desc.noMatch = IMPNOMATCH_ADD;
  desc.validation = IMPVALID_ACCEPT;
  desc.ResetResults();
  desc.status.askInDialog.store(0);
  if (!silent) {
    IMPPARAM params(desc, dbctx);
    CAskFastLoadOptDlg express;
    express.Init(params, imxTextbaseServerName(dbctx));
    if (express.DoModal() != IDOK) {
      document.OnFileClose();
      return 0;
    }
  }
  tagTFILE* dump = tFileOpen(ctx, desc.importFile, 4);
  if (!dump) {
    fwCheckCtxError(ctx);
    document.OnFileClose();
    return 0;
  }
  // 4-5. What sessions that ended left is cleared; the load holds its
  // update setting for the run.
  CFVDatabase& db = header->Database();
  dbctx.validationMode = 0;
  if (db.RecreateACSFile() != ST_OK) {
    tclose(dump);
    fwCheckDbError(&dbctx, 0, nullptr, 1);
    document.OnFileClose();
    return 0;
  }
  db.setUpdateSetting(kLoadUpdateSetting);
  document.UpdateMainTitle(true);
  // 6. The run.
  std::atomic<int32_t> wholeRun{0};
  docRunWorker(dbctx, desc.status, WORKER_BUSY | WORKER_LONG_RUN | WORKER_ABORT,
               [&] { admLoadWorker(&dbctx, &desc, dump, &wholeRun); },
               [&] {
                 CReloadTBStatus status(desc, dbctx);
                 status.DoModal();
               });
  tclose(dump);
  // 7-9.
  db.clearUpdateSetting(kLoadUpdateSetting);
  const bool ranToEnd = wholeRun.load() == 1;
  const bool endedOnError = dbctx.ErrorDesc().Pending();
  if (endedOnError)
    fwCheckDbError(&dbctx, 0, nullptr, 1);
  else if (desc.endMessageId)
    fwReportMessage(ctx, 0, desc.endMessageId, std::string());
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno)
    if (db.ResetAutoNumb(fno) != ST_OK) fwCheckDbError(&dbctx, 0, nullptr, 1);
  // 10. The report.
  std::string word;
  wuLoadString(ctx, word, IDS_LOAD_WORD);
  const bool logs = db.LogFile() != nullptr;
  const uint16_t id = imxImportResultId(desc, logs);
  // A dump read to its end that lacks its end line, or whose line counts
  // other records than were read, is not whole: loaded, with a warning,
  // and the load is not called complete.
  const long read = static_cast<long>(desc.dumpRecordsRead);
  std::string warning;
  if (ranToEnd && desc.dumpEndCount < 0)
    wuLoadString(ctx, warning, IDS_LOAD_NO_END_MARK, read);
  else if (ranToEnd && desc.dumpEndCount != read)
    wuLoadString(ctx, warning, IDS_LOAD_COUNT_DIFFERS, static_cast<long>(desc.dumpEndCount), read);
  const std::string& named = shownAs.empty() ? desc.importFile : shownAs;
  std::string result = imxImportResultText(ctx, desc, word, named, logs, endedOnError,
                                           warning.empty() ? uint16_t{0} : uint16_t{IDS_LOAD_NOT_WHOLE});
  if (!warning.empty()) result += "\n\n" + warning;
  if (!ctx.msgBoxUp)
    fwOutputMessage(ctx, warning.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION, result, ctx.appTitle, id);
  if (complete) *complete = ranToEnd;
  // 11. The rejected records are shown in the textbase's exception window,
  // which keeps the document open.
  if (id == IDS_IMPORT_DONE_EXCEPTIONS) {
    if (auto* view = dynamic_cast<CExcpFileView*>(document.ShowWindowOfKind(kExceptionFileKind))) {
      view->SetFileName(desc.exceptionFile);
      return 1;
    }
  }
  document.OnFileClose();
  return 1;
}

namespace {

// Whether the chosen file is a dump rather than a textbase: a file that is
// there and does not carry the textbase's extension.
bool IsDumpFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension != ".cba";
}

// Asks for the textbase to load into, which may be a name not yet made,
// or a dump file. Empty when the user cancelled.
std::string AskLoadTarget() {
  // Saved-file mode: a name that does not exist is let through, and
  // nothing is asked about replacing one that does.
  std::unique_ptr<OPENFILENAME> chosen = fwFileDialog(nullptr, kLoadOpenFamily, FILEDLG_SAVE_AS, OFN_HIDEREADONLY);
  if (!chosen) return {};
  std::string path = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  return path;
}

}  // namespace

void admOnLoadNewTextbase(CFvarTNGApp& app) {
  if (app.EnsureUserFilePath() != 0) return;
  CTX& ctx = app.Context();
  std::string path = AskLoadTarget();
  if (path.empty()) return;
  // A dump picked first is the dump; the textbase is asked for next.
  std::string dump;
  if (IsDumpFile(path)) {
    dump = path;
    path = AskLoadTarget();
    if (path.empty() || IsDumpFile(path)) return;
  }
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    // A dump holds records, not the fields they go into: the textbase is
    // made with File > New first, and the load goes on into it.
    if (fwAskQuestion(ctx, IDS_LOAD_MAKE_TEXTBASE_FIRST, path) != IDYES) return;
    CDocument* before = app.GetCurrentDocument();
    // File > New takes the name the user gave here: it is not asked twice.
    // The textbase is made to be loaded, not to be worked in: an empty
    // textbase's offer to enter its first records is not made (the load
    // is what fills it, and the textbase is closed again at once).
    CTrlAppOptions* options = app.Context().appOptions.get();
    const uint8_t notify = options ? options->EmptyTBNotify : 0;
    if (options) options->EmptyTBNotify = 0;
    app.NewTextbase(path);
    if (options) options->EmptyTBNotify = notify;
    auto* made = dynamic_cast<CFvarTNGDoc*>(app.GetCurrentDocument());
    if (!made || made == before) return;
    path = made->GetPathName().toStdString();
    made->OnFileClose();
  }
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(QString::fromStdString(path), kLoadOpenMode));
  if (!document) return;
  CDBCtx& dbctx = *document->GetDBCtx();
  if (!admMayAdminister(dbctx)) {
    fwReportMessage(*dbctx.Ctx(), MB_ICONEXCLAMATION, IDS_LOAD_PRIVILEGES);
    document->OnFileClose();
    return;
  }
  if (dump.empty()) {
    std::unique_ptr<OPENFILENAME> dumpFile = fwOpenFileDialog(nullptr, kLoadDumpFamily, OFN_HIDEREADONLY);
    if (!dumpFile) {
      document->OnFileClose();
      return;
    }
    dump = dumpFile->lpstrFile;
    fwFreeFileDialog(dumpFile);
  }
  auto desc = std::make_unique<IMPDESC>();
  desc->Init(dbctx, 0, 1);
  desc->kind = IMPKIND_LOAD;
  desc->importFile = dump;
  admLoadTextbase(*document, *desc, 0);
}
