// Engine records: the textbase log. A plain UTF-8 text file beside the
// textbase (file kind 14), kept open for appending while the textbase is
// open and its log is on. Every line is formatted with the string-table
// entries 256 to 289 (date and time first) and handed to the system whole,
// so the lines of several sessions never mix.
#include <fstream>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/log.h"
#include "engine/src/store/log_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/db.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "engine/values.h"

using engine::DatabaseState;

namespace {

enum : uint16_t {
  LOGS_RECORD_ADDED = 256,
  LOGS_RECORD_MODIFIED = 257,
  LOGS_RECORD_DELETED = 258,
  LOGS_STRUCTURE = 259,
  LOGS_PLAIN = 260,
  LOGS_IMPORT_START = 261,
  LOGS_IMPORT_END = 262,
  LOGS_BATCH_DELETE_START = 263,
  LOGS_BATCH_DELETE_END = 264,
  LOGS_BATCH_MODIFY_START = 265,
  LOGS_BATCH_MODIFY_END = 266,
  LOGS_DEFERRED = 267,
  LOGS_LINKS_START = 271,
  LOGS_LINKS_END = 273,
  LOGS_OPENED = 282,
  LOGS_CLOSED = 283,
  LOGS_LOCKED = 284,
  LOGS_UNLOCKED = 285,
  LOGS_UPGRADE_START = 286,
  LOGS_UPGRADE_END = 287,
};

// The line format of a program event and whether the event's text follows it.
struct EventLine {
  uint8_t code;
  uint16_t format;
  bool withText;
};
constexpr EventLine kEventLines[] = {
    {LOG_STRUCTURE, LOGS_STRUCTURE, true},
    {LOG_MESSAGE, LOGS_PLAIN, true},
    {LOG_IMPORT_START, LOGS_IMPORT_START, false},
    {LOG_IMPORT_END, LOGS_IMPORT_END, false},
    {LOG_BATCH_DELETE_START, LOGS_BATCH_DELETE_START, false},
    {LOG_BATCH_DELETE_END, LOGS_BATCH_DELETE_END, false},
    {LOG_BATCH_MODIFY_START, LOGS_BATCH_MODIFY_START, false},
    {LOG_BATCH_MODIFY_END, LOGS_BATCH_MODIFY_END, false},
    {LOG_NOTE, LOGS_PLAIN, true},
    {LOG_LINKS_START, LOGS_LINKS_START, true},
    {LOG_LINKS_END, LOGS_LINKS_END, false},
    {LOG_UPGRADE_START, LOGS_UPGRADE_START, false},
    {LOG_UPGRADE_END, LOGS_UPGRADE_END, true},
};

// "date time" arguments of every line.
void stamp(const CTX& ctx, std::string& date, std::string& time) {
  intlFormatCurrentDate(ctx, date, DATEFMT_SHORT);
  intlFormatCurrentTime(ctx, time, 0);
}

void putLine(DatabaseState& st, const std::string& line) {
  txtfPutS(line, st.log);
  tflush(st.log);
}

void withLineEnd(std::string& line) {
  if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) line += "\r\n";
}

// Writes a line now, or holds it while a write batch's group is open: a
// record's line is written only once the record is committed, and the
// lines keep their order.
void writeLine(DatabaseState& st, std::string line, bool ofRecord = false) {
  withLineEnd(line);
  if (st.batch.groupOpen) st.batch.lines.push_back({std::move(line), ofRecord});
  else putLine(st, line);
}

void atPoint(engine::HeldLogPoint point) {
  if (engine::heldLogPointForTests) engine::heldLogPointForTests(point);
}

// Hands whole lines to the log file in one piece, as every line is.
bool appendToLog(DatabaseState& st, std::string_view text) {
  txtfPutS(text, st.log);
  return tflush(st.log) == ST_OK;
}

// The rows of lines already in the log file go with the session's next
// write transaction (the one open now), which needs no lock of its own:
// a transaction just for them would let another writer in between, and
// wait for it. Until then a kill leaves them, and the next open finds
// their lines in the file.
void dropAppendedInTransaction(DatabaseState& st) {
  st.logDropping = 0;
  if (!st.logAppended.empty() && engine::store::dropHeldLines(*st.db, st.logAppended))
    st.logDropping = st.logAppended.size();
}

// After a commit: the rows it removed are gone; `seq` (0 none), whose lines
// are in the file now, waits for the next.
void committed(DatabaseState& st, int64_t seq) {
  st.logAppended.erase(st.logAppended.begin(), st.logAppended.begin() + static_cast<ptrdiff_t>(st.logDropping));
  st.logDropping = 0;
  if (seq) st.logAppended.push_back(seq);
}

// Whether the log file already has `held`'s lines after the size it had
// when they were held: the process was killed after its append, before the
// rows went.
bool alreadyInLog(const std::string& path, const engine::store::HeldLines& held) {
  std::ifstream in(path, std::ios::binary);
  if (!in.seekg(held.logOffset)) return false;
  const std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return tail.find(held.lines) != std::string::npos;
}

// " <record>" and the values of the header's identifying fields, cached for
// the record until ResetLogFieldCache.
std::string recordIdent(CDBHeader& h, DatabaseState& st, int32_t recno) {
  if (recno != st.logCacheRecno) {
    st.logCacheRecno = recno;
    st.logCacheText.clear();
    for (uint16_t fno : {h.logField1, h.logField2}) {
      std::string value;
      if (!fno || !h.Field(fno) || !engine::store::readValue(*st.db, recno, fno, value) || value.empty()) continue;
      value = value.substr(0, value.find(kEntrySeparator));
      st.logCacheText += (st.logCacheText.empty() ? " (" : "; ") + value;
    }
    if (!st.logCacheText.empty()) st.logCacheText += ")";
  }
  return " " + std::to_string(recno) + st.logCacheText;
}

}  // namespace

void CFVDatabase::LogEvent(uint8_t code, int32_t recno, const char* text) {
  DatabaseState& st = *state_;
  if (!st.log || !st.ctx) return;
  std::string date, time, line;
  stamp(*st.ctx, date, time);
  const EventLine* ev = nullptr;
  for (const auto& e : kEventLines)
    if (e.code == code) ev = &e;
  if (!ev && (code == LOG_RECORD_NOTE || code == LOG_MAIL_FAILED)) {
    wuLoadString(*st.ctx, line, LOGS_PLAIN, date, time);
    line += recordIdent(header_, st, recno).substr(1);
    if (text && *text) line += std::string(": ") + text;
  } else {
    wuLoadString(*st.ctx, line, ev ? ev->format : uint16_t{LOGS_PLAIN}, date, time);
    if ((!ev || ev->withText) && text) line += text;
  }
  writeLine(st, std::move(line));
}

void CFVDatabase::ResetLogFieldCache() {
  state_->logCacheRecno = 0;
  state_->logCacheText.clear();
}

tagTFILE* CFVDatabase::LogFile() const { return state_->log; }

namespace engine {

namespace {

// The line of a record's event (added, modified, deleted), with its end.
std::string recordEventLine(CFVDatabase& db, RecordEvent event, int32_t recno, bool deferred) {
  DatabaseState& st = db.State();
  std::string date, time, line;
  stamp(*st.ctx, date, time);
  std::string suffix = recordIdent(db.Header(), st, recno);
  if (deferred) {
    std::string note;
    wuLoadString(*st.ctx, note, LOGS_DEFERRED);
    suffix += note;
  }
  const uint16_t id = event == RecordEvent::Added      ? LOGS_RECORD_ADDED
                      : event == RecordEvent::Modified ? LOGS_RECORD_MODIFIED
                                                       : LOGS_RECORD_DELETED;
  wuLoadString(*st.ctx, line, id, date, time, suffix);
  // The next event may find other values in the same record.
  db.ResetLogFieldCache();
  withLineEnd(line);
  return line;
}

}  // namespace

std::function<void(HeldLogPoint)> heldLogPointForTests;

void logRecordEvent(CFVDatabase& db, RecordEvent event, int32_t recno, bool deferred) {
  DatabaseState& st = db.State();
  if (!st.log || !st.ctx) return;
  if (event != RecordEvent::Locked && event != RecordEvent::Unlocked) {
    writeLine(st, recordEventLine(db, event, recno, deferred), true);
    return;
  }
  std::string date, time, line;
  stamp(*st.ctx, date, time);
  wuLoadString(*st.ctx, line, event == RecordEvent::Locked ? LOGS_LOCKED : LOGS_UNLOCKED, date, time, recno);
  writeLine(st, std::move(line));
}

bool holdRecordEvent(CFVDatabase& db, RecordEvent event, int32_t recno, bool deferred, HeldLine& held) {
  DatabaseState& st = db.State();
  if (!st.log || !st.ctx) return true;
  held.text = recordEventLine(db, event, recno, deferred);
  // A group keeps its lines all at once; a textbase opened without a
  // session is nobody's to finish.
  if (st.batch.groupOpen || !st.sessionId) return true;
  dropAppendedInTransaction(st);
  const int64_t offset = tlength(st.log);
  return store::holdLogLines(*st.db, st.sessionId, offset < 0 ? 0 : offset, held.text, held.seq);
}

void releaseRecordEvent(CFVDatabase& db, HeldLine& held) {
  DatabaseState& st = db.State();
  if (held.text.empty() || !st.log) return;
  if (!held.seq) {
    writeLine(st, std::move(held.text), true);
    return;
  }
  atPoint(HeldLogPoint::Committed);
  // A line that did not reach the file keeps its row for the next open.
  const bool appended = appendToLog(st, held.text);
  committed(st, appended ? held.seq : 0);
  if (appended) atPoint(HeldLogPoint::Appended);
}

void cacheRecordIdent(CFVDatabase& db, int32_t recno) {
  DatabaseState& st = db.State();
  if (st.log) recordIdent(db.Header(), st, recno);
}

void logSessionEvent(CFVDatabase& db, bool opened) {
  DatabaseState& st = db.State();
  if (!st.log || !st.ctx) return;
  std::string date, time, line;
  stamp(*st.ctx, date, time);
  wuLoadString(*st.ctx, line, opened ? LOGS_OPENED : LOGS_CLOSED, date, time, st.sessionId);
  writeLine(st, std::move(line));
  // The log names the session: its number is not to be given again.
  if (st.db) st.db->KeepSessionNumber();
}

bool holdGroupLog(CFVDatabase& db) {
  DatabaseState& st = db.State();
  WriteBatch& b = st.batch;
  b.heldSeq = 0;
  if (!st.log || !st.sessionId) return true;
  std::string text;
  bool ofRecords = false;
  for (const auto& line : b.lines) {
    text += line.text;
    ofRecords = ofRecords || line.ofRecord;
  }
  if (!ofRecords) return true;
  dropAppendedInTransaction(st);
  const int64_t offset = tlength(st.log);
  return store::holdLogLines(*st.db, st.sessionId, offset < 0 ? 0 : offset, text, b.heldSeq);
}

void releaseHeldLog(CFVDatabase& db, bool groupKept) {
  DatabaseState& st = db.State();
  std::vector<WriteBatch::Line> lines;
  lines.swap(st.batch.lines);
  // A lost group's row went with its transaction, and the removals with it.
  const int64_t seq = groupKept ? st.batch.heldSeq : 0;
  st.batch.heldSeq = 0;
  if (!groupKept) st.logDropping = 0;
  if (!st.log) return;
  std::string text;
  for (const auto& line : lines)
    if (groupKept || !line.ofRecord) text += line.text;
  if (text.empty()) return;
  if (seq) atPoint(HeldLogPoint::Committed);
  const bool appended = appendToLog(st, text);
  if (!seq) return;
  committed(st, appended ? seq : 0);
  if (appended) atPoint(HeldLogPoint::Appended);
}

void appendOrphanedLog(CFVDatabase& db, std::optional<bool> anyKnown) {
  DatabaseState& st = db.State();
  if (!st.db || !st.sessionId || !st.ctx || anyKnown == false) return;
  const bool wasPending = st.Err().Pending();
  std::vector<store::HeldLines> rows;
  if (anyKnown == true || (store::orphanedLogLines(*st.db, rows) && !rows.empty())) {
    // One session at a time, so that two opening together do not both
    // append them: read again under the write lock.
    rows.clear();
    store::Txn txn(*st.db);
    if (txn.Ok() && store::orphanedLogLines(*st.db, rows) && !rows.empty()) {
      std::string text;
      std::vector<int64_t> seqs;
      for (const auto& row : rows) {
        seqs.push_back(row.seq);
        if (st.log && !alreadyInLog(st.log->path, row)) text += row.lines;
      }
      // With the log turned off since, the lines are not wanted; with a log
      // this session cannot write, they wait for one that can.
      const bool logOff = !db.Header().logEnabled;
      if ((logOff || (st.log && (text.empty() || appendToLog(st, text)))) &&
          store::dropHeldLines(*st.db, seqs))
        txn.Commit();
    }
  }
  if (!wasPending) st.Err().Clear();  // nothing of it is the open's to report
}

void openLog(CDBHeader& header) {
  DatabaseState& st = header.Database().State();
  if (!header.logEnabled || st.log || !st.ctx) return;
  std::string path;
  if (tcatfname(st.name, st.folder, FK_TEXTBASE_LOG, path) != ST_OK) return;
  const bool wasPending = st.ctx->errorDesc.Pending();
  st.log = tFileOpen(*st.ctx, path, TFO_APPEND);
  if (!st.log) {
    if (!wasPending) st.ctx->errorDesc.Clear();  // no log, and nothing to report: logging stays off
    return;
  }
  store::keepWithinModeOf(path, st.path);
  txtfInitOutput(st.log, TextFileEncodingOption::eUTF8, TXTBOM_NONE);
  st.log->errors = st.err;
}

void keepBesideFilesWithinTextbase(CDBHeader& header) {
  DatabaseState& st = header.Database().State();
  std::string path;
  if (tcatfname(st.name, st.folder, FK_TEXTBASE_LOG, path) == ST_OK) store::keepWithinModeOf(path, st.path);
  // This user's file; another user's follows when that user next opens.
  if (!st.ctx || st.ctx->userFilePath.empty() || tcatfname(st.name, st.ctx->userFilePath, FK_USER_FILE, path) != ST_OK)
    return;
  for (const char* suffix : {"", "-wal", "-shm"}) store::keepWithinModeOf(path + suffix, st.path);
}

}  // namespace engine
