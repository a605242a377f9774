// Engine textbases: opening and closing, the header alone, access checks,
// the access decided at open, and the user file.
#include "engine/textbase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/reindex.h"
#include "engine/src/current_forms.h"
#include "engine/src/database_state.h"
#include "engine/src/dbctx_access.h"
#include "engine/src/index/filed_rules.h"
#include "engine/src/index/indexer.h"
#include "engine/src/links/link_table.h"
#include "engine/src/log.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/clean_close.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/opening_reads.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/session_store.h"

using engine::DatabaseState;
namespace store = engine::store;

namespace {

constexpr uint16_t kOpenFailed = 16409;  // "Failed to open textbase."
// "Textbase %s cannot be opened now because someone else is updating records. ..."
constexpr uint16_t kOpenWhileUpdating = 16408;

// Open modes of administrative runs, which need full (master) access.
bool administrativeMode(uint8_t mode) {
  switch (mode) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 13: case 14: case 15: case 19: case 20: case 24:
      return true;
    default:
      return false;
  }
}

std::string userName(const CTX& ctx) {
  if (!ctx.computerUser.empty()) return ctx.computerUser;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

// How long the consistency check of an open may take, whatever the size of
// the file, is store::fileCheckLimits().openCheckMs: a few thousand records
// are checked whole, and a larger file's check goes on beside the session,
// whose first write waits for it (store::WholeFileCheck). A file its last
// session closed cleanly, and nothing wrote since, is not checked at all.

int64_t fileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Decides the access level: through the access callback when the textbase
// has a master password, else none is needed. False when it is refused.
bool decideAccess(CDBHeader& h, uint8_t openMode, uint16_t openFlags, const ACCESSPROC& access, int32_t extra) {
  h.accessLevel = PWL_NONE;
  if (h.masterHash.empty()) {
    h.accessLevel = PWL_NO_MASTER;
    return true;
  }
  const bool needMaster = administrativeMode(openMode);
  uint16_t flags = needMaster ? ACCESSF_MASTER : 0;
  if (openFlags & 0x2) flags |= ACCESSF_EMPTY_OK;
  if (access && !access(h, flags, extra)) return false;
  if (h.accessLevel == PWL_NONE) {
    // The callback only agreed (or there is none): no password, the silent one.
    ASKPASSWD ask;
    ask.header = &h;
    h.matchPsWd(4, "", ask);
    if (ask.result != 0) return false;
    h.accessLevel = ask.level;
  }
  if (h.accessLevel == PWL_ACCESS && h.passwordIndex >= h.accessPasswords.size()) return false;
  return !needMaster || h.accessLevel == PWL_NO_MASTER || h.accessLevel == PWL_MASTER;
}

STATUS refuseSession(DatabaseState& st, store::LockResult r, int sem) {
  ERRORDESC& err = st.Err();
  if (r == store::LockResult::Held) err.SetSysError(ERRT_LOCK_HELD, static_cast<uint32_t>(sem), st.path, ERRSEV_ERROR);
  else if (r == store::LockResult::Refused)
    err.SetSysError(ERRT_LOCK_REFUSED, static_cast<uint32_t>(sem), st.path, ERRSEV_ERROR);
  else if (r == store::LockResult::Full) engine::raiseError(err, kOpenFailed, ERRSEV_ERROR);
  return ST_FAIL;
}

// A textbase of an older version gets the later versions' tables (in the
// caller's transaction; `version` becomes the version it was at then), or,
// on a connection that may not write, stand-ins for them: empty temporary
// tables, views of its older tables, an empty word index. Versions checked
// by validateTextbaseFile.
bool bringUpToDate(DatabaseState& st, store::FileKind kind, int& version) {
  if (version >= store::kSchemaVersion || version < store::kOldestInPlaceVersion) return true;
  if (!st.db->ReadOnly()) return store::upgradeSchema(*st.db, kind, &version);
  if (store::standsInForReader(version)) {
    st.olderWordIndex = version < store::kRecordWordsVersion;
    return store::standInSchema(*st.db, kind, version);
  }
  st.Err().SetSysError(ERRT_NEEDS_UPGRADE, 0, st.path, ERRSEV_UPGRADE);
  return false;
}

}  // namespace

namespace engine {

STATUS validateTextbaseFile(DatabaseState& st, bool acceptOlder, bool checkContents, int& version) {
  ERRORDESC& err = st.Err();
  store::Db& db = *st.db;
  const bool pendingBefore = err.Pending() && !err.reported;
  // What the file is: a textbase of this engine (a SQLite file, or a stub
  // naming a server database: Db::Open told them apart), of which version.
  version = 0;
  const store::SchemaState schema = store::checkSchema(db, store::FileKind::Textbase, &version);
  if (!pendingBefore && err.Pending() && err.errType == ERRT_CORRUPT) {
    // SQLite found it damaged on its first page (a file cut short says so).
    err.Clear();
    raiseSysError(err, ERRT_INVALID, 0, st.path);
    return ST_FAIL;
  }
  if (db.Server()) {
    // A textbase on a server: checkSchema has looked at its database (the
    // marker of a textbase, the version of its tables) and named it in any
    // refusal. Its tables were made whole in one transaction, and an
    // earlier version of them is brought up to date in place in one, as a
    // file's is, by any open that may write; the server keeps its own
    // integrity: there is no file to check.
    st.wholeCheck = WholeCheck::None;
    if (schema == store::SchemaState::Current) return ST_OK;
    if (schema == store::SchemaState::Older) {
      if (!db.ReadOnly() && store::upgradeSchema(db, store::FileKind::Textbase)) return ST_OK;
      if (!err.Pending() || err.reported) err.SetSysError(ERRT_NEEDS_UPGRADE, 0, st.path, ERRSEV_UPGRADE);
      return ST_FAIL;
    }
    if (!err.Pending() || err.reported) raiseSysError(err, ERRT_UNREADABLE, 0, st.path);
    return ST_FAIL;
  }
  if (schema == store::SchemaState::Older && !acceptOlder) {
    if (!err.Pending() || err.reported) err.SetSysError(ERRT_NEEDS_UPGRADE, 0, st.path, ERRSEV_UPGRADE);
    return ST_FAIL;
  }
  if (schema == store::SchemaState::Newer || schema == store::SchemaState::Foreign) {
    raiseSysError(err, ERRT_UNREADABLE, 0, st.path);
    return ST_FAIL;
  }
  // Whether it is whole: its length, its tables (one brought up to date in
  // place as they will be; a schema older still is the upgrade's to look
  // at), SQLite's consistency check.
  // SQLite names the log after the file it opened, whether or not the
  // textbase was named with its extension.
  const std::string walPath = st.path + "-wal";
  bool damaged = store::cutShort(db, walPath);
  // A file that still has the mark of this engine's clean close, at this
  // schema version, is as that close left it: its tables are the ones the
  // engine made, and neither they nor its contents need reading again.
  const bool clean =
      !damaged && checkContents && schema == store::SchemaState::Current && store::closedClean(db, walPath);
  if (!damaged && !clean) {
    // An older schema still (opened to be upgraded) must have a textbase's
    // tables all the same: a file of some other program is refused before
    // anything is written to it.
    const int tablesOf = schema == store::SchemaState::Older ? store::kSchemaVersion : version;
    switch (store::checkSchemaTables(db, store::FileKind::Textbase, tablesOf)) {
      case store::SchemaTables::Whole:
        break;
      case store::SchemaTables::Differ:  // marked as a textbase, but some other database
        raiseSysError(err, ERRT_UNREADABLE, 0, st.path);
        return ST_FAIL;
      case store::SchemaTables::Damaged:
        damaged = true;
    }
  }
  st.wholeCheck = WholeCheck::None;
  if (!damaged && checkContents && !clean) {
    // What the open's time leaves unchecked, and the record counts kept for
    // a constant-time open, are checked beside the session.
    switch (store::checkConsistency(db, fileSize(st.path), store::fileCheckLimits().openCheckMs)) {
      case store::Consistency::Damaged:
        damaged = true;
        break;
      case store::Consistency::Unfinished:
        st.wholeCheck = WholeCheck::Contents;
        break;
      case store::Consistency::Sound:
        st.wholeCheck = WholeCheck::Counts;
    }
  }
  if (damaged) {
    // "Invalid information found ... Please use Check Textbase": reading
    // what can be read is left to a salvage open (check, dump, recover).
    raiseSysError(err, ERRT_INVALID, 0, st.path);
    return ST_FAIL;
  }
  return ST_OK;
}

STATUS openTextbaseFile(CDBHeader& header, bool write, bool acceptOlder, bool salvage) {
  DatabaseState& st = header.Database().State();
  ERRORDESC& err = st.Err();
  // Asked with one stat: a new process's first use of std::filesystem
  // costs more than both questions.
  struct stat info {};
  if (::stat(st.path.c_str(), &info) != 0) {
    raiseSysError(err, ERRT_OPEN, ENOENT, st.path);
    return ST_FAIL;
  }
  if (!S_ISREG(info.st_mode)) {  // a folder named like a textbase, a device
    raiseSysError(err, ERRT_UNREADABLE, 0, st.path);
    return ST_FAIL;
  }
  // A file the user may not write, or in a folder the user may not write
  // (SQLite keeps its log beside the file), is still read: read-only. A
  // textbase on a server is written there, whoever may write its file.
  // The folder holds a regular file SQLite can open: access() tells the
  // truth there (a read-only mount, an immutable folder, the user's
  // rights) without the probe file tDirWriteable makes for any folder,
  // which costs a file made and removed at every open.
  std::string folder, base;
  tGetPath(st.path, folder, base);
  store::ServerStub stub;
  bool damagedStub = false;
  const bool onServer = store::readServerStub(st.path, stub, damagedStub);
  const bool canWrite = write && (onServer || (::access(st.path.c_str(), W_OK) == 0 &&
                                               ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0));
  if (st.ctx)
    store::setServerTimeouts(st.ctx->engineOptions.serverConnectTimeout,
                             static_cast<int>(st.ctx->engineOptions.serverStatementTimeout));
  st.db = store::Db::Open(st.path, canWrite ? store::Db::Mode::ReadWrite : store::Db::Mode::ReadOnly, err, onServer,
                          stub, damagedStub);
  if (!st.db) return ST_FAIL;
  // Nothing is written before the file has shown it is a whole textbase.
  // A file's checks and its structure are read in one read transaction
  // (each statement on its own takes and gives back the file's read lock
  // and asks its size again), which also gives them one state of the file.
  // The connection is configured after it (SQLite refuses to change its
  // syncs inside one), and before anything is written: a file of an older
  // version is configured before its structure is read, for its upgrade.
  std::optional<store::ReadScope> reading;
  if (!onServer) reading.emplace(*st.db);
  int version = 0;
  const auto fail = [&st, &reading] {
    reading.reset();
    st.index.reset();  // it keeps the connection
    st.db.reset();
    return ST_FAIL;
  };
  if (validateTextbaseFile(st, acceptOlder, !salvage, version) != ST_OK) return fail();
  const bool current = version >= store::kSchemaVersion;
  if (!current) reading.reset();
  if (!current && !store::configure(*st.db)) return fail();
  st.readOnly = st.openedReadOnly = st.db->ReadOnly();
  // A file of an older version is brought up to date in one transaction:
  // its tables, and a word index of the current kind made from its values.
  std::optional<store::Txn> upgrade;
  if (!current && version >= store::kOldestInPlaceVersion && !st.readOnly) upgrade.emplace(*st.db);
  if ((upgrade && !upgrade->Ok()) || !bringUpToDate(st, store::FileKind::Textbase, version) ||
      !store::loadHeader(*st.db, header)) {
    upgrade.reset();
    return fail();
  }
  reading.reset();
  if ((current && !store::configure(*st.db)) || !engine::attachIndexes(header) || !engine::settleValueRules(header) ||
      (upgrade && version < store::kRecordWordsVersion &&
       rdxReindexTextbase(header, 0, RDX_WORDS, nullptr) != ST_OK) ||
      (upgrade && !upgrade->Commit())) {
    upgrade.reset();
    return fail();
  }
  header.name = st.name;
  header.folder = st.folder;
  if (const store::ServerStub* server = st.db->Server()) {
    header.sqlServer = server->instance;
    header.sqlDatabaseId = server->databaseId;
  }
  header.Database().forgetPermissions();
  return ST_OK;
}

namespace {

// Opens the user file `path` that exists into st.userDb, bringing one of an
// upgradable version up to date; one of an older version is left for the
// program to upgrade (dbOlderUserFile) once the open is done. ST_FAIL with
// the error in `err`.
STATUS openFoundUserFile(DatabaseState& st, const std::string& path, ERRORDESC& err) {
  st.userDb = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  if (!st.userDb) return ST_FAIL;
  int version = 0;
  switch (store::checkSchema(*st.userDb, store::FileKind::UserFile, &version)) {
    case store::SchemaState::Current:
      if (store::configure(*st.userDb)) return ST_OK;
      break;
    case store::SchemaState::Upgradable:
      if (store::checkSchemaTables(*st.userDb, store::FileKind::UserFile, version) != store::SchemaTables::Whole) {
        raiseSysError(err, ERRT_UNREADABLE, 0, path);
        break;
      }
      if (store::configure(*st.userDb) && store::upgradeSchema(*st.userDb, store::FileKind::UserFile)) return ST_OK;
      break;
    case store::SchemaState::Older:
      st.userDb.reset();
      return ST_OK;
    default:
      raiseSysError(err, ERRT_UNREADABLE, 0, path);
  }
  st.userDb.reset();
  return ST_FAIL;
}

}  // namespace

STATUS openUserFile(CDBHeader& header, const std::string& userFolder, bool create, bool whenNeeded) {
  DatabaseState& st = header.Database().State();
  if (userFolder.empty()) return ST_OK;
  std::string path;
  if (tcatfname(st.name, userFolder, FK_USER_FILE, path) != ST_OK) return ST_FAIL;
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (!exists && !create) return ST_OK;
  if (exists) {
    engine::keepBesideFilesWithinTextbase(header);
    if (whenNeeded) {
      st.userFileUnopened = path;
      return ST_OK;
    }
    return openFoundUserFile(st, path, st.Err());
  }
  // The user file keeps the textbase's own permissions: private beside a
  // private textbase.
  struct stat textbaseInfo {};
  const bool ownerOnly = ::stat(st.path.c_str(), &textbaseInfo) == 0 && (textbaseInfo.st_mode & 077) == 0;
  st.userDb = store::Db::Open(path, store::Db::Mode::Create, st.Err(), ownerOnly);
  if (!st.userDb) return ST_FAIL;
  if (store::createSchema(*st.userDb, store::FileKind::UserFile)) return ST_OK;
  st.userDb.reset();
  ::remove(path.c_str());
  return ST_FAIL;
}

store::Db* DatabaseState::UserDb() {
  if (!userDb && !userFileUnopened.empty()) {
    const std::string path = std::move(userFileUnopened);
    userFileUnopened.clear();
    // Without a session the textbase is read whether or not its user file
    // can be; with one, the failure is the caller's to report, with the
    // texts the open gave it.
    ERRORDESC quiet;
    if (openFoundUserFile(*this, path, userFileQuiet ? quiet : Err()) == ST_OK && userDb) userDb->SetErrorSink(err);
  }
  return userDb.get();
}

}  // namespace engine

namespace {

STATUS openTextbase(CDBCtx& dbctx, std::string_view folder, std::string_view name, uint16_t openFlags,
                    uint8_t docFlags, uint8_t openMode, const ASKQUESTIONPROC& ask, const ACCESSPROC& access,
                    int32_t extra) {
  (void)docFlags;  // the document's own flags: nothing for the engine to do
  (void)ask;       // the engine has no question to ask while opening
  if (dbctx.engPrimaryDBh()) dbCloseTextbase(dbctx);
  if (!dbctx.Ctx()) return ST_FAIL;
  CTX& ctx = *dbctx.Ctx();

  auto header = std::make_unique<CDBHeader>();
  engine::DbCtxAccess::BindContext(*header, &dbctx);
  CFVDatabase& db = header->Database();
  db.BindDBFSpec(ctx, folder, name);
  DatabaseState& st = db.State();
  const bool salvage = openFlags & OPENF_SALVAGE;
  // Check Textbase reaches a textbase the ordinary open refuses as damaged:
  // it reads the whole file itself; its repair works alone.
  const bool checking = openMode >= OPENMODE_CHECK_USER_FILE && openMode <= OPENMODE_CHECK_REPAIR;
  const bool exclusive = (openFlags & OPENF_EXCLUSIVE) || openMode == OPENMODE_CHECK_REPAIR;
  if (engine::openTextbaseFile(*header, !salvage, openFlags & OPENF_UPGRADE, salvage || checking) != ST_OK)
    return ST_FAIL;

  st.me = store::thisProcess(userName(ctx));
  // A file this user cannot write is read without a session: nothing it
  // does needs a lock, and nothing could be written.
  const bool session = !salvage && !st.db->ReadOnly();
  if (session) {
    int sem = 0;
    // A session whose connection broke keeps its record locks for one lock
    // interval; others are judged by the same.
    st.db->SetLeaseMs(st.lockIntervalMs);
    const store::LockResult r = store::openSession(*st.db, st.me, exclusive, header->maxUsers, st.sessionId, sem);
    if (r != store::LockResult::Taken) return refuseSession(st, r, sem);
  }
  // From here on a failure releases the session with the header.
  if (!decideAccess(*header, openMode, openFlags, access, extra)) return ST_FAIL;
  // The user's own objects (private sets, skeletons, form choices) live in
  // the user's folder, not beside the textbase: a textbase the user may
  // only read keeps them there too, and is still read when they cannot be.
  // One that is there is opened when first needed (the current forms are
  // read from it then): many opens never need it. A check reads it whole.
  st.userFileQuiet = !session;
  if (session && engine::openUserFile(*header, ctx.userFilePath, true, !checking) != ST_OK) return ST_FAIL;
  if (!session && !salvage && engine::openUserFile(*header, ctx.userFilePath, true, !checking) != ST_OK)
    st.Err().Clear();

  st.openedReadOnly = !session || (openFlags & (OPENF_READ_ONLY | OPENF_COPY_SOURCE)) != 0;
  st.readOnly = st.openedReadOnly;
  st.updateMode = exclusive && !st.readOnly ? UPD_EXCLUSIVE : 0;
  dbSetDBAccess(*header);
  if (!st.readOnly && !exclusive) {
    uint8_t mode = UPD_SHARED;
    if (header->defaultMode == UPD_EXCLUSIVE || header->defaultMode == UPD_DEFERRED) mode = header->defaultMode;
    if (db.setUpdateSetting(mode) != ST_OK) {
      // The default exclusive mode is not to be had now: open shared.
      st.Err().Clear();
      db.setUpdateSetting(UPD_SHARED);
    }
  }
  // The counts and (with a session) whether ended sessions left log lines,
  // asked together (a server answers the textbase's current forms with
  // them, kept for when they are first asked). The counts tell whether
  // the textbase holds records: they are not read again for it.
  store::OpeningReads opening;
  opening.orphansWanted = session;
  store::readOpening(*st.db, opening);
  if (opening.counted) {
    st.heldTotal = opening.held;
    st.liveTotal = opening.live;
  }
  st.formsUnread = true;
  if (opening.formsRead) st.formsAtOpen = std::move(opening.forms);
  header->fresh = opening.counted && st.heldTotal == 0 &&
                  tbfObjectCount(*header, {OBJ_FORM, OBJ_QUERY_SCREEN, OBJ_SKELETON}) == 0;
  engine::openLog(*header);
  if (session)
    engine::appendOrphanedLog(db, opening.orphansRead ? std::optional<bool>(!opening.orphans.empty()) : std::nullopt);
  engine::logSessionEvent(db, true);
  // The rest of the check of a file not closed cleanly, once the open's own
  // writes are done; a writer's first write waits for it.
  if (session && st.wholeCheck != engine::WholeCheck::None)
    st.db->SetWholeCheck(std::make_unique<store::WholeFileCheck>(st.path, st.wholeCheck == engine::WholeCheck::Contents,
                                                                 fileSize(st.path)));
  engine::DbCtxAccess::Attach(dbctx, std::move(header), openMode);
  // Secondary textbases reached later ask through the same callback.
  engine::LinkTable& links = engine::DbCtxAccess::Links(dbctx);
  links.access = access;
  links.extra = extra;
  dbctx.SetState(COND_TEXTBASE_OPEN, true);
  // No set has been made yet: the commands that work on the current set
  // wait for one.
  dbctx.SetState(STATE_SET_ENGINE, true);
  return ST_OK;
}

}  // namespace

STATUS dbOpenTextbase(CDBCtx& dbctx, std::string_view folder, std::string_view name, uint16_t openFlags,
                      uint8_t docFlags, uint8_t openMode, const ASKQUESTIONPROC& ask, const ACCESSPROC& access,
                      int32_t extra) {
  if (openTextbase(dbctx, folder, name, openFlags, docFlags, openMode, ask, access, extra) == ST_OK) return ST_OK;
  // An open that waited in vain on another session's write says so as an
  // open, not as a save of record data.
  ERRORDESC& err = dbctx.ErrorDesc();
  if (err.Pending() && err.errType == ERRT_LOCK_REFUSED && err.sysCode == SEM_RECDATA) {
    const FmtArg path = err.arg1;  // the textbase file
    err.SetError(kOpenWhileUpdating, 0, ERRSEV_ERROR, path);
  }
  return ST_FAIL;
}

void dbCloseTextbase(CDBCtx& dbctx) {
  std::unique_ptr<CDBHeader> header = engine::DbCtxAccess::Detach(dbctx);
  dbctx.SetState(COND_TEXTBASE_OPEN, false);
  dbctx.SetState(STATE_READ_ONLY | STATE_SET_ENGINE, false);
  if (!header) return;
  engine::logSessionEvent(header->Database(), false);
  // The database state closes the log and the session as it goes.
}

STATUS dbSetDBAccess(CDBHeader& header) {
  DatabaseState& st = header.Database().State();
  const FLDPASSWD* pw = nullptr;
  if (header.accessLevel == PWL_SILENT) pw = &header.silent;
  else if (header.accessLevel == PWL_ACCESS && header.passwordIndex < header.accessPasswords.size())
    pw = &header.accessPasswords[header.passwordIndex];
  const bool full = header.accessLevel == PWL_NO_MASTER || header.accessLevel == PWL_MASTER;
  header.rights = full ? uint8_t{0} : pw ? pw->rights : uint8_t{PWR_READ_ONLY};
  const bool readOnlyRights = header.rights & PWR_READ_ONLY;
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    FLDDEF& f = *header.Field(fno);
    f.flags &= static_cast<uint16_t>(~FF_ACCESS_MASK);
    const uint8_t s = pw ? pw->FieldSetting(fno) : 0;
    if (s & PWF_HIDDEN) f.flags |= FF_HIDDEN;
    if ((s & PWF_READ_ONLY) || readOnlyRights) f.flags |= FF_READ_ONLY;
    if (s & PWF_LINK_HIDDEN) f.flags |= FF_LINK_HIDDEN;
    if (s & PWF_LINK_READ_ONLY) f.flags |= FF_LINK_READ_ONLY;
  }
  // A password change may make the textbase read-only or writable again.
  const bool wasReadOnly = st.readOnly;
  st.readOnly = st.openedReadOnly || readOnlyRights;
  if (st.readOnly) header.Database().clearUpdateSetting(UPD_WRITE_MODES);
  else if (wasReadOnly && !(st.updateMode & UPD_WRITE_MODES)) header.Database().setUpdateSetting(UPD_SHARED);
  if (CDBCtx* dbctx = header.DBCtx()) dbctx->SetState(STATE_READ_ONLY, st.readOnly);
  engine::applyRecordAccess(header);
  return ST_OK;
}

std::unique_ptr<CDBHeader> dbGetDBh(CTX& ctx, std::string_view folder, std::string_view name, int32_t extra,
                                    int mode) {
  (void)extra;
  auto header = std::make_unique<CDBHeader>();
  header->Database().BindDBFSpec(ctx, folder, name);
  if (engine::openTextbaseFile(*header, true, mode == DBH_UPGRADE) != ST_OK) return nullptr;
  return header;
}

void dbCloseDbd(std::unique_ptr<CDBHeader>& header) { header.reset(); }

bool dbCheckAccess(CTX* ctx, int mode, std::string_view folder, std::string_view name, std::string* path) {
  (void)ctx;
  std::string file;
  if (tcatfname(name, folder, FK_TEXTBASE, file) != ST_OK) return false;
  if (path) *path = file;
  const bool exists = ::access(file.c_str(), F_OK) == 0;
  switch (mode) {
    case DBACC_EXISTS:
      return exists;
    case DBACC_WRITE:
      return exists && tTBWriteable(name, folder);
    case DBACC_NONE:
      return !exists;
    default:
      return false;
  }
}

bool tTBWriteable(std::string_view name, std::string_view folder, int flag) {
  (void)flag;
  std::string file, dir, base;
  if (tcatfname(name, folder, FK_TEXTBASE, file) != ST_OK) return false;
  tGetPath(file, dir, base);
  // SQLite writes its log and shared memory files beside the textbase.
  return ::access(file.c_str(), W_OK) == 0 && tDirWriteable(dir.empty() ? "." : dir);
}

int tbfCreate(CTX& ctx, std::string_view folder, std::string_view name) {
  (void)folder;
  if (ctx.userFilePath.empty()) {
    engine::raiseSysError(ctx.errorDesc, ERRT_OPEN, ENOENT, std::string(name));
    return -1;
  }
  CDBHeader scratch;
  scratch.Database().BindDBFSpec(ctx, folder, name);
  return engine::openUserFile(scratch, ctx.userFilePath, true, false) == ST_OK ? 0 : -1;
}
