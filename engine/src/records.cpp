// Engine records: CFVDatabase's reading, writing, deleting, counting and
// status of records. Locks, update modes and access are in access.cpp, the
// log in log.cpp, automatic values in auto_values.cpp.
#include "engine/records.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/state.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/server.h"
#include "engine/strings.h"
#include "engine/src/auto_values.h"
#include "engine/src/computed.h"
#include "engine/src/read_buffers.h"
#include "engine/thesaurus.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/intl_locale.h"
#include "engine/src/log.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/list_store.h"
#include "engine/src/store/log_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/session_store.h"
#include "engine/src/utf8.h"
#include "engine/src/write_batch.h"
#include "engine/values.h"

using engine::DatabaseState;
namespace store = engine::store;

namespace {

constexpr uint16_t kNoRecordFound = 16411;     // "No record found."
constexpr uint16_t kRecordDeleted = 16683;     // "Record %s has been deleted."
constexpr uint16_t kDeferredDeleted = 16684;   // "Record %s was deleted using deferred indexing."
constexpr uint16_t kChangedSince = 21490;      // "This record was changed by %s after you read it. ..."
constexpr uint16_t kSomeoneElse = 21492;       // "someone else"
constexpr uint16_t kCountsRepaired = 21494;    // "The record counts kept ... were repaired: ..."
constexpr uint16_t kNotText = 21493;           // "Field '%s' holds bytes that are not text (UTF-8). ..."
constexpr int kPendingWrite = 1;
constexpr int kPendingDelete = 2;

int64_t nowSeconds() { return store::nowMs() / 1000; }

bool recordGone(uint8_t status) { return (status & (RS_DELETED | RS_GONE)) != 0; }

STATUS noRecord(DatabaseState& st) {
  engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_INPUT);
  return ST_NO_RECORD;
}

// A record that cannot be read or written any more: never there, deleted
// (since the search), or deleted under deferred indexing (ST_OK when it
// is none of them).
STATUS goneStatus(DatabaseState& st, int32_t recno, bool found, uint8_t status) {
  if (!found) return noRecord(st);
  if (recordGone(status)) {
    engine::raiseError(st.Err(), kRecordDeleted, ERRSEV_INPUT, recno);
    return ST_FIELD_KILLED;
  }
  if (status & RS_DEFERRED_DELETE) {
    st.readFlags = READF_OLD_VERSION;
    engine::raiseError(st.Err(), kDeferredDeleted, ERRSEV_INPUT, recno);
    return ST_DEFERRED_DELETED;
  }
  return ST_OK;
}

// Writes need a file, a write mode and write access (read-only access now;
// record classes with record-level security). The first write of a
// session on a file not closed cleanly waits for the check of the whole
// file: damage makes the session read-only with invalid information
// pending.
STATUS writeRefused(CFVDatabase& database) {
  DatabaseState& st = database.State();
  if (!st.db) return engine::raiseNotWriteable(st.Err(), st.path);
  if (!st.readOnly && !st.db->PassWholeCheck()) {
    st.readOnly = st.openedReadOnly = true;
    st.updateMode = static_cast<uint8_t>(st.updateMode & UPD_BULK);
    if (CDBCtx* dbctx = database.Header().DBCtx()) dbctx->SetState(STATE_READ_ONLY, true);
    return ST_NO_WRITE_ACCESS;
  }
  if (store::RecordCountCheck counts; st.db->RepairedCounts(counts)) {
    std::string note;
    if (st.ctx) wuLoadString(*st.ctx, note, kCountsRepaired, counts.held, counts.keptHeld, counts.live, counts.keptLive);
    database.LogEvent(LOG_NOTE, 0, note.c_str());
    database.TotRecs();
  }
  if (st.readOnly || !(st.updateMode & UPD_WRITE_MODES)) {
    engine::raiseNotWriteable(st.Err(), st.path);
    return ST_NO_WRITE_ACCESS;
  }
  return ST_OK;
}

// Text is stored as UTF-8, one rule for every writer: a value holding other
// bytes is refused, naming its field (loaders convert what they read).
STATUS notText(DatabaseState& st, const FLDDEF& field, uint16_t fno) {
  engine::raiseError(st.Err(), kNotText, ERRSEV_INPUT, field.name);
  st.Err().fieldNo = fno;
  return ST_FAIL;
}

// Who wrote a record last and when, as a message names them.
void describeChange(DatabaseState& st, const store::RecordChange& change, std::string* who, std::string* when) {
  if (who) {
    *who = change.user;
    if (who->empty() && st.ctx) wuLoadString(*st.ctx, *who, kSomeoneElse);
  }
  if (when && st.ctx) *when = engine::localMoment(*st.ctx, change.modified);
}

}  // namespace

namespace engine {

DatabaseState::~DatabaseState() {
  if (thesaurusLock >= 0) ::close(thesaurusLock);  // closing the file gives the lock back
  if (db && !logAppended.empty()) engine::store::dropHeldLines(*db, logAppended);
  if (log) tclose(log);
  if (db) db->AbandonWholeCheck();  // a close does not wait for the check of the file's contents
  if (sessionId && db) store::closeSession(*db, sessionId);
}

void DatabaseState::SetErrorSink(ERRORDESC* e) {
  err = e;
  if (db) db->SetErrorSink(e);
  if (userDb) userDb->SetErrorSink(e);
  if (log) log->errors = e;
}

}  // namespace engine

namespace {

// The file of a textbase on a server: the stub naming the server and the
// database, once the server has shown that the database is one it made
// for a textbase. Nothing is written otherwise.
bool writeServerTextbaseFile(DatabaseState& st, CDBHeader& h) {
  CTX& ctx = *st.ctx;
  CTrlSQLServer server(h.sqlServer, ctx.engineOptions.serverConnectTimeout,
                       static_cast<int>(ctx.engineOptions.serverStatementTimeout));
  store::ServerStub stub;
  stub.instance = h.sqlServer;
  stub.databaseId = h.sqlDatabaseId;
  return server.verifyTextbase(ctx, h.DBCtx(), h.sqlDatabaseId, stub.database) == ST_OK &&
         store::writeServerStub(st.path, stub, st.Err());
}

}  // namespace

CFVDatabase::CFVDatabase(CDBHeader& header) : header_(header), state_(std::make_unique<DatabaseState>()) {}
CFVDatabase::~CFVDatabase() {
  // Closing ends a write batch: its open group commits.
  if (state_->batch.depth) {
    state_->batch.depth = 1;
    EndWriteBatch();
  }
}

void CFVDatabase::SetIndexMaintenance(std::unique_ptr<engine::IndexMaintenance> hook) {
  state_->index = std::move(hook);
}

void CFVDatabase::BindDBFSpec(CTX& ctx, std::string_view folder, std::string_view name) {
  DatabaseState& st = *state_;
  st.ctx = &ctx;
  st.folder = std::string(folder);
  st.name = std::string(name);
  tcatfname(name, folder, FK_TEXTBASE, st.path);
  st.lockIntervalMs = ctx.engineOptions.lockInterval;
  st.SetErrorSink(header_.DBCtx() ? &header_.DBCtx()->ErrorDesc() : &ctx.errorDesc);
}

STATUS CFVDatabase::InitializeDB(int initMode, int structureDefined) {
  (void)initMode;
  (void)structureDefined;
  DatabaseState& st = *state_;
  if (!st.ctx) return engine::raiseNotWriteable(st.Err(), st.path);
  header_.name = st.name;
  header_.folder = st.folder;
  intlFormatCurrentDate(*st.ctx, header_.createdDate, DATEFMT_SHORT);
  intlFormatCurrentTime(*st.ctx, header_.createdTime, 0);
  header_.modifiedDate = header_.createdDate;
  header_.modifiedTime = header_.createdTime;
  // What the definition leaves open of how dates and numbers are written,
  // the creator's locale decides, once for every user.
  const VALUERULES creator = intlRulesOf(*st.ctx);
  VALUERULES& rules = header_.valueRules;
  if (rules.dateOrder.empty()) rules.dateOrder = creator.dateOrder;
  if (rules.decimalPoint.empty()) rules.decimalPoint = creator.decimalPoint;
  if (rules.locale.empty()) rules.locale = creator.locale;
  header_.setACFldNo();
  // Lists staged while the structure was defined (InitializeRestore) go
  // into the new file.
  std::vector<store::ListSlot> staged;
  if (staging_) {
    if (!store::allLists(*st.db, staged)) return ST_FAIL;
    st.index.reset();
    st.db.reset();
    staging_ = false;
  }
  // A textbase on a server: its file names the database, whose tables the
  // open with Create makes.
  store::setServerTimeouts(st.ctx->engineOptions.serverConnectTimeout,
                           static_cast<int>(st.ctx->engineOptions.serverStatementTimeout));
  const bool onServer = !header_.sqlServer.empty() && header_.sqlServer != kEmbeddedInstance;
  if (onServer && !writeServerTextbaseFile(st, header_)) return ST_FAIL;
  // A textbase with passwords holds their hashes: its owner's alone.
  st.db = store::Db::Open(st.path, store::Db::Mode::Create, st.Err(), !header_.masterHash.empty());
  if (st.db && store::createSchema(*st.db, store::FileKind::Textbase) && store::saveHeader(*st.db, header_) &&
      (staged.empty() || store::replaceAllLists(*st.db, staged)) && engine::attachIndexes(header_)) {
    st.readOnly = false;
    return ST_OK;
  }
  // Leave no half-made textbase behind.
  const bool made = st.db != nullptr || onServer;
  st.db.reset();
  if (made)
    for (int kind : {FK_TEXTBASE, FK_TEXTBASE_WAL, FK_TEXTBASE_SHM, FK_TEXTBASE_JOURNAL}) {
      std::string path;
      if (tcatfname(st.name, st.folder, kind, path) == ST_OK) ::remove(path.c_str());
    }
  return ST_FAIL;
}

STATUS CFVDatabase::GetRecord(int32_t recno, int flags, CFValueList& values) {
  DatabaseState& st = *state_;
  if (!values.Header()) values.BindTextbase(&header_);
  if (st.readType == READREC_SKELETON) return engine::skeletonRecord(st, header_, flags, values);
  if (!st.db) return noRecord(st);
  uint8_t status = 0;
  int64_t version = -1;
  bool found = false;
  st.lastRead.recno = 0;
  store::FieldValues stored;
  if (!store::readRecordVersion(*st.db, recno, status, version, found, stored)) return ST_FAIL;
  if (const STATUS gone = goneStatus(st, recno, found, status); gone != ST_OK) return gone;
  const store::Db::ChangeMark mark = version >= 0 ? st.db->Changes() : store::Db::ChangeMark{};
  store::FieldValues whole;  // the values as stored, where the caller is given fewer
  if (st.access) {
    if (engine::hidesRecords(st) && engine::levelOfClassValue(header_, store::valueOf(stored, st.access->acField)) == RAC_NONE)
      return engine::refuseHiddenRecord(st, recno);
    // A hidden field gives no value.
    if (mark.known) whole = stored;
    std::erase_if(stored, [&](const auto& value) {
      const FLDDEF* f = header_.Field(value.first);
      return f && (f->flags & FF_HIDDEN);
    });
  }
  st.readFlags = engine::readFlagsOf(status);
  if (version >= 0) values.SetReadVersion(recno, version);
  else if (GetRecordVersion(recno, version) == ST_OK) values.SetReadVersion(recno, version);
  for (size_t i = 0; i < values.Count(); ++i) {
    CFormattedValue* v = values.At(i);
    v->setData(store::valueOf(stored, v->FieldNo()));
    v->ClearModified();
  }
  if (flags & ~GETREC_LISTED) {
    // A list that held no value before takes every stored one.
    const bool listedNone = values.Count() == 0;
    values.ReserveValues(stored.size());
    for (const auto& [fno, data] : stored) {
      if (!listedNone && values.FindField(&header_, fno)) continue;
      CFormattedValue* v = values.AddValue(fno);
      v->BindField(&header_, fno);
      v->setData(data);
      v->ClearModified();
    }
  }
  if (mark.known) st.lastRead = {recno, version, mark, st.access ? std::move(whole) : std::move(stored)};
  return ST_OK;
}

bool CFVDatabase::IsValidRecord(int32_t recno) {
  DatabaseState& st = *state_;
  uint8_t status = 0;
  bool found = false;
  return st.db && store::recordStatus(*st.db, recno, status, found) && found && !recordGone(status);
}

STATUS CFVDatabase::GetRecordStatus(int32_t recno, uint8_t& status) {
  DatabaseState& st = *state_;
  bool found = false;
  if (!st.db) return noRecord(st);
  if (!store::recordStatus(*st.db, recno, status, found)) return ST_FAIL;
  if (found) return ST_OK;
  return noRecord(st);
}

STATUS CFVDatabase::GetRecordVersion(int32_t recno, int64_t& version, std::string* who, std::string* when) {
  DatabaseState& st = *state_;
  store::RecordChange change;
  bool found = false;
  if (!st.db) return noRecord(st);
  if (!store::recordChange(*st.db, recno, change, found)) return ST_FAIL;
  if (!found) return noRecord(st);
  version = change.version;
  describeChange(st, change, who, when);
  return ST_OK;
}

bool CFVDatabase::IsFieldModified(const CFValueList& values, int32_t recno, uint16_t fno) {
  DatabaseState& st = *state_;
  const CFormattedValue* v = values.FindField(&header_, fno);
  std::string stored;
  if (!v || !st.db || !store::readValue(*st.db, recno, fno, stored)) return false;
  return v->getData() != stored;
}

STATUS CFVDatabase::WriteRecord(CFValueList& values, int32_t& recno, int interactive, int normal) {
  if (engine::joinWriteBatch(*this, recno) != ST_OK) return ST_FAIL;
  return engine::leaveWriteBatch(*this, WriteOneRecord(values, recno, interactive, normal));
}

STATUS CFVDatabase::WriteOneRecord(CFValueList& values, int32_t& recno, int interactive, int normal) {
  DatabaseState& st = *state_;
  if (const STATUS refused = writeRefused(*this); refused != ST_OK) return refused;
  const bool deferred = st.updateMode & UPD_DEFERRED;
  // A load gives the record's own number: a new record all the same.
  const bool isNew = recno == 0 || !normal;
  const int64_t now = nowSeconds();
  store::Txn txn(*st.db);
  if (!txn.Ok()) return ST_FAIL;

  store::FieldValues old;
  uint8_t status = RS_ACTIVE;
  int64_t version = -1;  // the record's before this write, where the store gave it
  // A new record's Automatic Numbers, which a server draws with its number
  // (a write refused below has used them up there, as it has the number).
  // A user whose rights may refuse the write below draws them after those
  // checks, as before, so that a refusal leaves no gap in the numbers.
  std::vector<store::AutoDraw> draws;
  if (isNew) {
    const uint8_t newStatus = RS_ACTIVE | (deferred ? RS_PENDING : 0);
    bool placed = false;
    if (recno > 0 && !store::newRecordAt(*st.db, newStatus, now, recno, placed)) return ST_FAIL;
    if (normal && !st.access) draws = engine::autoNumberDraws(header_, values);
    if (!placed && !store::newRecord(*st.db, newStatus, now, recno, draws)) return ST_FAIL;
  } else {
    bool found = false, byOther = false, byAnyone = false;
    if (!store::recordState(*st.db, recno, status, version, found)) return ST_FAIL;
    if (const STATUS gone = goneStatus(st, recno, found, status); gone != ST_OK) return gone;
    // The values GetRecord read just now are those stored when nothing has
    // changed in the store since (the mark, taken inside this transaction)
    // and the record's version is the one it read.
    const bool readJustNow = version >= 0 && st.lastRead.recno == recno && st.lastRead.version == version &&
                             st.lastRead.mark.known && st.lastRead.mark == st.db->Changes();
    st.lastRead.recno = 0;
    if (!store::recordLock(*st.db, st.me, st.sessionId, recno, st.lockIntervalMs, byOther, byAnyone)) return ST_FAIL;
    if (byOther) {
      st.Err().SetSysError(ERRT_LOCK_HELD, SEM_RECDATA, st.path, ERRSEV_ERROR);
      return ST_LOCKED;
    }
    // A user's save writes only over the version it read, checked inside
    // the write's transaction: a record someone wrote since (their lock
    // lapsed, or was taken over) is the user's to decide on.
    if (const int64_t read = interactive ? values.ReadVersion(recno) : 0; read && read != version) {
      store::RecordChange change;
      bool there = false;
      if (!store::recordChange(*st.db, recno, change, there)) return ST_FAIL;
      if (there && change.version != read) {
        // Who, but not when: the writer's clock may not be this one's.
        std::string who;
        describeChange(st, change, &who, nullptr);
        engine::raiseError(st.Err(), kChangedSince, ERRSEV_INPUT, who);
        return ST_CHANGED;
      }
    }
    if (!deferred && (status & RS_PENDING) && st.index) {
      if (!st.index->PostPending(*st.db, recno)) return ST_FAIL;
      status &= static_cast<uint8_t>(~RS_PENDING);
    }
    if (readJustNow) old = std::move(st.lastRead.values);
    else if (!store::readValues(*st.db, recno, old)) return ST_FAIL;
    if (st.access && engine::levelOfClassValue(header_, store::valueOf(old, st.access->acField)) != RAC_WRITE)
      return engine::refuseRecordWrite(st, recno);
  }
  // The record must end in a class the user may write: no record is moved
  // (or made) out of the user's reach.
  if (st.access && st.access->acField) {
    const CFormattedValue* v = values.FindField(&header_, st.access->acField);
    if (engine::levelOfClassValue(header_, v ? v->getData() : store::valueOf(old, st.access->acField)) != RAC_WRITE)
      return engine::refuseRecordWrite(st, recno);
  }

  std::vector<engine::FieldChange> changes;
  std::vector<std::pair<uint16_t, std::string_view>> added;  // values of fields that had none
  changes.reserve(values.Count());
  added.reserve(values.Count());
  for (size_t i = 0; i < values.Count(); ++i) {
    const CFormattedValue* v = values.At(i);
    const FLDDEF* f = header_.Field(v->FieldNo());
    if (!f || f->Gone() || engine::isComputedType(f->type)) continue;  // computed fields are computed below
    const std::string& before = store::valueOf(old, v->FieldNo());
    if (v->getData() == before) continue;
    if (st.access && (f->flags & (FF_HIDDEN | FF_READ_ONLY))) {
      // A hidden field read as empty keeps its value.
      if ((f->flags & FF_HIDDEN) && v->getData().empty()) continue;
      return engine::refuseFieldWrite(st, *f);
    }
    if (!engine::utf8Valid(v->getData())) return notText(st, *f, v->FieldNo());
    // A stored value that is not UTF-8 (written by an older engine) reaches
    // readers with U+FFFD for its stray bytes; coming back as they showed
    // it, the user did not change it, and it stays as stored.
    if (!engine::utf8Valid(before) && v->getData() == engine::utf8Repaired(before)) continue;
    if (before.empty()) added.emplace_back(v->FieldNo(), v->getData());
    else if (!store::putValue(*st.db, recno, v->FieldNo(), before, v->getData())) return ST_FAIL;
    changes.push_back({v->FieldNo(), before, v->getData()});
  }
  // The automatic values of fields that had none go with the list's first
  // values, in the same write.
  std::vector<std::pair<uint16_t, std::string>> automatic;
  if (normal && !engine::fillAutomaticValues(header_, *st.db, recno, isNew, old, draws, values, changes, automatic))
    return ST_FAIL;
  for (const auto& [fno, value] : automatic) {
    const auto listed = std::find_if(added.begin(), added.end(), [f = fno](const auto& a) { return a.first == f; });
    if (listed != added.end()) listed->second = value;
    else added.emplace_back(fno, value);
  }
  if (!store::addValues(*st.db, recno, added)) return ST_FAIL;
  if (!engine::storeComputedValues(header_, *st.db, recno, values, changes)) return ST_FAIL;
  if (!isNew && !store::updateRecordFrom(*st.db, recno, status, status | (deferred ? RS_PENDING : 0), normal ? now : 0))
    return ST_FAIL;
  // Who wrote it, for a save that finds it changed since it read it. A
  // writer alone on the textbase (a load into its new file) meets no such
  // save.
  if (normal && !(st.batch.depth && st.batch.alone) && !store::noteWriter(*st.db, recno, st.me.user, st.me.host))
    return ST_FAIL;
  if (deferred) {
    if (!store::queuePending(*st.db, recno, kPendingWrite)) return ST_FAIL;
    for (const auto& c : changes)
      if (!store::pendingKeepValue(*st.db, recno, c.fno, c.before)) return ST_FAIL;
  } else if (st.index) {
    for (const auto& c : changes)
      if (!st.index->FieldWritten(*st.db, recno, c.fno, c.before, c.after)) return ST_FAIL;
    // The values stored now: those read before with the changes made since
    // (moved there: nothing below asks for the changes again).
    store::FieldValues now = std::move(old);
    now.reserve(now.size() + changes.size());
    for (auto& c : changes) {
      const auto at = std::lower_bound(now.begin(), now.end(), c.fno,
                                       [](const auto& value, uint16_t f) { return value.first < f; });
      if (at != now.end() && at->first == c.fno) {
        if (c.after.empty()) now.erase(at);
        else at->second = std::move(c.after);
      } else if (!c.after.empty()) {
        now.emplace(at, c.fno, std::move(c.after));
      }
    }
    if (!st.index->RecordDone(*st.db, recno, &now)) return ST_FAIL;
  }
  // Its log line is kept with it: a commit is never without its line.
  engine::HeldLine logLine;
  if (normal && !engine::holdRecordEvent(*this, isNew ? engine::RecordEvent::Added : engine::RecordEvent::Modified,
                                         recno, deferred, logLine))
    return ST_FAIL;
  if (!txn.Commit()) return ST_FAIL;

  if (isNew) {
    ++st.heldTotal;
    ++st.liveTotal;
  }
  values.ClearModified();
  // What the list holds now is the version just written (the write raised
  // the version it read by one; a new record's is the first, whatever
  // another writer has made of it since).
  if (values.ReadVersion(recno) || isNew) {
    if (isNew) values.SetReadVersion(recno, 1);
    else if (normal && version >= 0) values.SetReadVersion(recno, version + 1);
    else if (int64_t written = 0; GetRecordVersion(recno, written) == ST_OK) values.SetReadVersion(recno, written);
  }
  if (interactive && !isNew) {
    bool held = false;
    store::refreshRecordLock(*st.db, st.sessionId, recno, st.lockIntervalMs, held);
  }
  engine::releaseRecordEvent(*this, logLine);
  return ST_OK;
}

STATUS CFVDatabase::DeleteRecord(int32_t recno, int mode) {
  if (engine::joinWriteBatch(*this, recno) != ST_OK) return ST_FAIL;
  return engine::leaveWriteBatch(*this, DeleteOneRecord(recno, mode));
}

STATUS CFVDatabase::DeleteOneRecord(int32_t recno, int mode) {
  DatabaseState& st = *state_;
  if (const STATUS refused = writeRefused(*this); refused != ST_OK) return refused;
  const bool deferred = mode == DEL_DEFERRED || (mode == DEL_BY_MODE && (st.updateMode & UPD_DEFERRED));
  store::Txn txn(*st.db);
  if (!txn.Ok()) return ST_FAIL;
  uint8_t status = 0;
  bool found = false, byOther = false, byAnyone = false;
  if (!store::recordStatus(*st.db, recno, status, found)) return ST_FAIL;
  // An immediate delete finishes one made under deferred indexing.
  if (const STATUS gone = goneStatus(st, recno, found, deferred ? status : static_cast<uint8_t>(status & ~RS_DEFERRED_DELETE));
      gone != ST_OK)
    return gone;
  if (st.access && st.access->classes) {
    uint8_t level = RAC_NONE;
    if (!engine::recordLevel(header_, recno, level)) return ST_FAIL;
    if (level != RAC_WRITE) return engine::refuseRecordWrite(st, recno);
  }
    if (!store::recordLock(*st.db, st.me, st.sessionId, recno, st.lockIntervalMs, byOther, byAnyone)) return ST_FAIL;
  if (byOther) {
    st.Err().SetSysError(ERRT_LOCK_HELD, SEM_RECDATA, st.path, ERRSEV_ERROR);
    return ST_LOCKED;
  }
  const int64_t now = nowSeconds();
  engine::cacheRecordIdent(*this, recno);
  if (deferred) {
    if (!store::updateRecord(*st.db, recno, status | RS_PENDING | RS_DEFERRED_DELETE, now) ||
        !store::queuePending(*st.db, recno, kPendingDelete))
      return ST_FAIL;
  } else {
    if ((status & RS_PENDING) && st.index && !st.index->PostPending(*st.db, recno)) return ST_FAIL;
    store::FieldValues old;
    if (!store::readValues(*st.db, recno, old)) return ST_FAIL;
    if (st.index && !st.index->RecordRemoved(*st.db, recno, old)) return ST_FAIL;
    if (!store::removeValues(*st.db, recno) || !store::updateRecord(*st.db, recno, RS_DELETED, now) ||
        !store::unlockRecord(*st.db, st.sessionId, recno))
      return ST_FAIL;
  }
  engine::HeldLine logLine;
  if (!engine::holdRecordEvent(*this, engine::RecordEvent::Deleted, recno, deferred, logLine) || !txn.Commit())
    return ST_FAIL;
  if (!(status & RS_DEFERRED_DELETE)) --st.liveTotal;
  if (!deferred) --st.heldTotal;
  engine::releaseRecordEvent(*this, logLine);
  return ST_OK;
}

void CFVDatabase::TotRecs() {
  DatabaseState& st = *state_;
  if (st.db) store::countRecords(*st.db, st.heldTotal, st.liveTotal);
}

int32_t CFVDatabase::getRecordTotal(int which) const { return which == 1 ? state_->liveTotal : state_->heldTotal; }

int32_t CFVDatabase::getHighestRecordID() {
  int32_t highest = 0;
  if (state_->db) store::highestRecord(*state_->db, highest);
  return highest;
}

bool CFVDatabase::isTextbaseEmpty(int which) {
  bool any = false;
  return !state_->db || (store::anyRecord(*state_->db, which == 1, any) && !any);
}
