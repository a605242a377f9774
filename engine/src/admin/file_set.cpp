// Engine administration: the files that make up a textbase, listed one by
// one, renamed or deleted all together or not at all, copied online; new
// user files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/server_files.h"
#include "engine/textbase.h"
#include "engine/src/database_state.h"
#include "engine/src/file_state.h"
#include "engine/src/raise.h"
#include "engine/src/store/admin_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/session_store.h"
#include "engine/src/store/db.h"

namespace store = engine::store;

namespace {

constexpr uint16_t kOpenElsewhere = 62840;  // "Textbase '%s' is open in another session; close it there first."
constexpr uint16_t kNameTaken = 62841;      // "A textbase named '%s' exists already."
constexpr uint16_t kNotItsServer = 62842;   // "Textbase '%s' is kept on a server: removing it needs that server and ..."

// The kinds kept in the user file directory rather than beside the textbase.
bool inUserFolder(int kind) { return kind == FK_USER_FILE || kind == FK_SETTINGS || kind == FK_STORE; }

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The files of a textbase that exist now: (kind, path).
std::vector<std::pair<int, std::string>> presentFiles(std::string_view name, std::string_view folder,
                                                      std::string_view userFolder) {
  std::vector<std::pair<int, std::string>> out;
  EnumTBFiles files;
  files.Initialize(name, folder, userFolder);
  int kind = 0, required = 0;
  std::string path;
  for (STATUS st; (st = dbGetNextTBAFileName(files, kind, path, required)) != ST_END;)
    if (st == ST_OK && exists(path)) out.emplace_back(kind, path);
  return out;
}

// Where a file of the textbase goes under the new name.
std::string destinationOf(int kind, const TBCOPYRENAME& r, const std::string& userFolder) {
  std::string path;
  const std::string& folder = inUserFolder(kind) ? userFolder : (r.newFolder.empty() ? r.folder : r.newFolder);
  tcatfname(r.newName, folder, kind, path);
  return path;
}

// Opens the textbase file to look at its sessions: refused while another
// session is alive; its log copied into the file. The connection closes
// before anything moves.
bool readyToMove(CTX& ctx, ERRORDESC& err, const std::string& path, const std::string& shown) {
  if (!exists(path)) return true;  // nothing to look at (an older textbase, a lost file)
  std::unique_ptr<store::Db> db = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  if (!db) return false;
  int version = 0;
  if (store::checkSchema(*db, store::FileKind::Textbase, &version) == store::SchemaState::Foreign) return true;
  int32_t live = 0;
  const store::SessionOwner me = store::thisProcess(ctx.computerUser);
  if (!store::liveSessionCount(*db, me, live)) return false;
  if (live > 0) {
    engine::raiseError(err, kOpenElsewhere, ERRSEV_ERROR, shown);
    return false;
  }
  return store::checkpoint(*db);
}

// Moves every file or none: what moved is put back when a move fails.
bool moveAll(ERRORDESC& err, const std::vector<std::pair<std::string, std::string>>& moves) {
  for (size_t i = 0; i < moves.size(); ++i) {
    if (::rename(moves[i].first.c_str(), moves[i].second.c_str()) == 0) continue;
    engine::raiseSysError(err, ERRT_RENAME, errno, moves[i].first);
    while (i-- > 0) ::rename(moves[i].second.c_str(), moves[i].first.c_str());
    return false;
  }
  return true;
}

// Writes a stub at `path` in one step: beside it first, then renamed over
// whatever is there.
bool replaceStub(ERRORDESC& err, const std::string& path, const store::ServerStub& stub) {
  const std::string scratch = path + ".renaming-" + std::to_string(::getpid());
  ::unlink(scratch.c_str());
  if (!store::writeServerStub(scratch, stub, err)) return false;
  if (::rename(scratch.c_str(), path.c_str()) == 0) return true;
  engine::raiseSysError(err, ERRT_RENAME, errno, scratch);
  ::unlink(scratch.c_str());
  return false;
}

// A textbase on a server: its database takes the new name too, so that the
// old name is free for a new textbase. The server renames first (refused
// while anyone is connected); the files move next, and the stub naming the
// renamed database replaces the moved one last. A failed step undoes the
// ones before; where the server cannot take the old name back, the stub at
// the old place names the database as it is, so the textbase still opens.
int renameOnServer(CDBCtx& dbctx, const TBCOPYRENAME& r, const store::ServerStub& stub, const std::string& from,
                   const std::string& to, const std::vector<std::pair<std::string, std::string>>& moves) {
  CTX& ctx = *dbctx.Ctx();
  ERRORDESC& err = dbctx.ErrorDesc();
  std::unique_ptr<CTrlSQLServer> own;
  auto* server = static_cast<CTrlSQLServer*>(r.server);
  if (!server || r.databaseId != stub.databaseId) {
    own = std::make_unique<CTrlSQLServer>(stub.instance, ctx.engineOptions.serverConnectTimeout,
                                          static_cast<int>(ctx.engineOptions.serverStatementTimeout));
    server = own.get();
  }
  if (server->Verify(ctx, &dbctx) != ST_OK) return 0;
  store::ServerStub renamed = stub;
  const std::string newFolder = r.newFolder.empty() ? r.folder : r.newFolder;
  if (server->renameTextbase(ctx, &dbctx, stub.databaseId, r.newName, newFolder, renamed.database) != ST_OK) {
    if (renamed.database != stub.database) replaceStub(err, from, renamed);
    return 0;
  }
  const auto undo = [&](const std::string& at) {
    const ERRORDESC kept = err;
    std::string database = renamed.database;
    if (server->renameTextbase(ctx, &dbctx, stub.databaseId, r.name, r.folder, database) != ST_OK &&
        database != stub.database) {
      store::ServerStub now = stub;
      now.database = database;
      replaceStub(err, at, now);
    }
    err = kept;
  };
  const std::string scratch = to + ".renaming-" + std::to_string(::getpid());
  ::unlink(scratch.c_str());
  if (!store::writeServerStub(scratch, renamed, err)) {
    undo(from);
    return 0;
  }
  if (!moveAll(err, moves)) {
    ::unlink(scratch.c_str());
    undo(from);
    return 0;
  }
  if (::rename(scratch.c_str(), to.c_str()) != 0) {
    engine::raiseSysError(err, ERRT_RENAME, errno, scratch);
    ::unlink(scratch.c_str());
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) ::rename(move->second.c_str(), move->first.c_str());
    undo(exists(from) ? from : to);
    return 0;
  }
  return 1;
}

}  // namespace

const std::vector<int>& tbFileKinds() {
  static const std::vector<int> kinds = {FK_TEXTBASE,  FK_TEXTBASE_WAL, FK_TEXTBASE_JOURNAL, FK_TEXTBASE_SHM,
                                         FK_INI,       FK_TEXTBASE_LOG, FK_CREATING,         FK_THES_LOCK,
                                         FK_RESTART,   FK_SETTINGS,     FK_STORE,            FK_USER_FILE};
  return kinds;
}

STATUS EnumTBFiles::Initialize(std::string_view n, std::string_view f, std::string_view u) {
  name = std::string(n);
  folder = std::string(f);
  userFolder = std::string(u);
  position = 0;
  return name.empty() ? ST_FAIL : ST_OK;
}

STATUS dbGetNextTBAFileName(EnumTBFiles& files, int& kind, std::string& path, int& required) {
  const std::vector<int>& kinds = tbFileKinds();
  if (files.position >= kinds.size()) return ST_END;
  kind = kinds[files.position++];
  required = kind == FK_TEXTBASE ? 1 : 0;
  path.clear();
  // Without a user file directory its files have no place: passed over.
  if (inUserFolder(kind) && files.userFolder.empty()) return ST_PASSED_OVER;
  tcatfname(files.name, inUserFolder(kind) ? files.userFolder : files.folder, kind, path);
  return ST_OK;
}

STATUS tbuCreate(CTX& ctx, std::string_view folder, std::string_view name) {
  std::string path;
  if (tcatfname(name, folder, FK_USER_FILE, path) != ST_OK) return ST_FAIL;
  std::unique_ptr<store::Db> db = store::Db::Open(path, store::Db::Mode::Create, ctx.errorDesc);
  if (!db) return ST_FAIL;
  if (store::createSchema(*db, store::FileKind::UserFile)) return ST_OK;
  db.reset();
  ::remove(path.c_str());
  return ST_FAIL;
}

int CDBCtx::doTextbaseRename(const TBCOPYRENAME& r) {
  ERRORDESC& err = ErrorDesc();
  if (!Ctx()) return 0;
  CTX& ctx = *Ctx();
  std::string from, to;
  tcatfname(r.name, r.folder, FK_TEXTBASE, from);
  tcatfname(r.newName, r.newFolder.empty() ? r.folder : r.newFolder, FK_TEXTBASE, to);
  if (!readyToMove(ctx, err, from, from)) return 0;
  std::vector<std::pair<std::string, std::string>> moves;
  for (const auto& [kind, path] : presentFiles(r.name, r.folder, ctx.userFilePath)) {
    if (kind == FK_TEXTBASE_SHM) continue;  // SQLite's own, made again at the next open
    const std::string dest = destinationOf(kind, r, ctx.userFilePath);
    if (exists(dest)) {
      engine::raiseError(err, kNameTaken, ERRSEV_ERROR, to);
      return 0;
    }
    moves.emplace_back(path, dest);
  }
  if (moves.empty()) {
    engine::raiseSysError(err, ERRT_OPEN, ENOENT, from);
    return 0;
  }
  store::ServerStub stub;
  bool damagedStub = false;
  if (store::readServerStub(from, stub, damagedStub)) return renameOnServer(*this, r, stub, from, to, moves);
  return moveAll(err, moves) ? 1 : 0;
}

int CDBCtx::doTextbaseDelete(const TBCOPYRENAME& r) {
  ERRORDESC& err = ErrorDesc();
  if (!Ctx()) return 0;
  CTX& ctx = *Ctx();
  std::string from;
  tcatfname(r.name, r.folder, FK_TEXTBASE, from);
  // A textbase on a server: its database goes with its files. The server
  // refuses the drop while anyone is connected to it, which stands for the
  // file's session check.
  store::ServerStub stub;
  bool damagedStub = false;
  const bool onServer = store::readServerStub(from, stub, damagedStub);
  auto* server = static_cast<CTrlSQLServer*>(r.server);
  if (onServer && (!server || r.databaseId != stub.databaseId)) {
    engine::raiseError(err, kNotItsServer, ERRSEV_ERROR, from);
    return 0;
  }
  if (!onServer && !readyToMove(ctx, err, from, from)) return 0;
  // Every file first goes aside under a name of its own (all or none);
  // only then are they removed, so a failure leaves the textbase whole.
  const std::string mark = ".deleting-" + std::to_string(::getpid());
  std::vector<std::pair<std::string, std::string>> moves;
  for (const auto& [kind, path] : presentFiles(r.name, r.folder, ctx.userFilePath)) {
    if (inUserFolder(kind) && !r.alsoUserFile) continue;
    moves.emplace_back(path, path + mark);
  }
  if (moves.empty()) {
    engine::raiseSysError(err, ERRT_OPEN, ENOENT, from);
    return 0;
  }
  if (!moveAll(err, moves)) return 0;
  if (onServer) {
    bool dropped = false;
    for (int attempt = 0; attempt < std::max<int32_t>(r.removalTries, 1) && !dropped; ++attempt) {
      if (attempt > 0) err.Clear();
      dropped = server->deleteTextbase(ctx, this, r.databaseId) == ST_OK;
    }
    // The files come back: the textbase stays whole.
    if (!dropped) {
      for (const auto& [path, aside] : moves) ::rename(aside.c_str(), path.c_str());
      return 0;
    }
  }
  // A file another process still holds may refuse for a while.
  bool removed = true;
  for (const auto& [path, aside] : moves) {
    bool gone = false;
    for (int attempt = 0; attempt < std::max<int32_t>(r.removalTries, 1) && !gone; ++attempt) {
      std::error_code ec;
      gone = std::filesystem::remove_all(aside, ec) > 0 || !exists(aside);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!gone) {
      engine::raiseSysError(err, ERRT_DELETE, EBUSY, aside);
      removed = false;
    }
  }
  return removed ? 1 : 0;
}

STATUS dbWriteServerTextbaseFile(CTX& ctx, CDBCtx* dbctx, CTrlSQLServer& server, int32_t databaseId,
                                 std::string_view folder, std::string_view name) {
  store::ServerStub stub;
  stub.instance = server.Instance();
  stub.databaseId = databaseId;
  if (server.verifyTextbase(ctx, dbctx, databaseId, stub.database) != ST_OK) return ST_FAIL;
  std::string path;
  tcatfname(name, folder, FK_TEXTBASE, path);
  return store::writeServerStub(path, stub, dbctx ? dbctx->ErrorDesc() : ctx.errorDesc) ? ST_OK : ST_FAIL;
}

namespace {

// Removes a file of a database and the files SQLite keeps beside it.
void removeWithLogs(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-journal", "-shm"}) ::unlink((path + suffix).c_str());
}

}  // namespace

STATUS CFVDatabase::copyTextbase(std::string_view pathView, const std::function<bool()>& beforeFinal) {
  engine::DatabaseState& st = State();
  const std::string path(pathView);
  if (!st.db) return engine::raiseNotWriteable(st.Err(), path);
  if (exists(path)) {
    engine::raiseError(st.Err(), kNameTaken, ERRSEV_ERROR, path);
    return ST_FAIL;
  }
  // The aside stays locked while its copy runs; the lock goes with the
  // process. An aside no one holds is what a copy that died left behind,
  // and this copy starts it again; one that is held is another copy to
  // the same name, running now.
  const std::string aside = tCopyAsidePath(path);
  bool held = false;
  const int fd = engine::claimScratchFile(aside, O_RDWR | O_CREAT, 0666, held);
  if (held) {
    engine::raiseError(st.Err(), kNameTaken, ERRSEV_ERROR, path);
    return ST_FAIL;
  }
  if (fd < 0) {
    engine::raiseSysError(st.Err(), ERRT_OPEN, errno, aside);
    return ST_FAIL;
  }
  for (const char* log : {"-wal", "-journal", "-shm"}) ::unlink((aside + log).c_str());
  bool ok = ::ftruncate(fd, 0) == 0;
  if (!ok) engine::raiseSysError(st.Err(), ERRT_WRITE, errno, aside);
  ok = ok && store::onlineCopy(*st.db, aside) && (!beforeFinal || beforeFinal());
  ok = ok && tFinishAside(st.Err(), path) == ST_OK;
  if (!ok) removeWithLogs(aside);
  ::close(fd);
  return ok ? ST_OK : ST_FAIL;
}
