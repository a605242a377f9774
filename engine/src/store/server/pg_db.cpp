// Engine store (internal): the PostgreSQL back end's connection.
#include "engine/src/store/server/pg_db.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

#include "engine/server.h"
#include "engine/src/store/express_load.h"
#include "engine/src/raise.h"
#include "engine/src/store/server/pg_express.h"
#include "engine/src/store/server/pg_index_sql.h"
#include "engine/src/store/server/pg_tables.h"
#include "engine/src/store/server/server_internal.h"

namespace engine::store {

namespace {

constexpr std::string_view kStubMagic = "quillon server textbase 1";

PgRecordTable pgRecordTable;
PgTermIndex pgTermIndex;
PgWordIndex pgWordIndex;
PgIndexFeed pgIndexFeed;
PgListTable pgListTable;
PgObjectTable pgObjectTable;
PgSkeletonTable pgSkeletonTable;
PgSessionTable pgSessionTable;
PgLogTable pgLogTable;
PgHeaderTable pgHeaderTable;
PgStructureTable pgStructureTable;
PgBatchTable pgBatchTable;
PgAdminTables pgAdminTables;
PgSchemaTable pgSchemaTable;
PgCleanClose pgCleanClose;
PgFileCheck pgFileCheck;

}  // namespace

const Tables& pgTables() {
  static const Tables tables{&pgRecordTable, &pgTermIndex,   &pgWordIndex,      &pgIndexFeed,
                             &pgListTable,   &pgObjectTable, &pgSkeletonTable,  &pgSessionTable,
                             &pgLogTable,    &pgHeaderTable, &pgStructureTable, &pgBatchTable,
                             &pgAdminTables, &pgSchemaTable, &pgCleanClose,     &pgFileCheck};
  return tables;
}

bool readServerStub(const std::string& path, ServerStub& out, bool& damaged) {
  damaged = false;
  // Every open asks this of its file, nearly always a SQLite textbase: its
  // first bytes answer, read without a stream.
  char head[kStubMagic.size()] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof head) || std::string_view(head, sizeof head) != kStubMagic) return false;
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sizeof head));
  if (!in) return false;
  std::string line;
  std::getline(in, line);  // the rest of the first line
  bool id = false;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "instance") {
      out.instance = value;
    } else if (key == "database") {
      out.database = value;
    } else if (key == "database_id") {
      char* end = nullptr;
      out.databaseId = static_cast<int32_t>(std::strtol(value.c_str(), &end, 10));
      id = end && *end == '\0' && !value.empty();
    }
  }
  damaged = out.instance.empty() || out.database.empty() || !id;
  return !damaged;
}

bool writeServerStub(const std::string& path, const ServerStub& stub, ERRORDESC& err) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    raiseSysError(err, ERRT_OPEN, errno, path);
    return false;
  }
  std::ostringstream text;
  text << kStubMagic << "\ninstance=" << pg::cutPassword(pg::withoutPassword(stub.instance), stub.instance)
       << "\ndatabase_id=" << stub.databaseId << "\ndatabase=" << stub.database << "\n";
  const std::string s = text.str();
  const bool ok = ::write(fd, s.data(), s.size()) == static_cast<ssize_t>(s.size()) && ::fsync(fd) == 0;
  const int e = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    raiseSysError(err, ERRT_WRITE, e, path);
  }
  return ok;
}

namespace {

std::atomic<int> connectSeconds{10};
std::atomic<int> statementMs{60000};

// SQLSTATEs of a statement the server undid whole because it met another
// transaction: a deadlock, a serialization failure.
bool retryable(const std::string& state) { return state == "40P01" || state == "40001"; }
constexpr int kRetries = 5;

}  // namespace

void setServerTimeouts(int seconds, int ms) {
  connectSeconds = seconds;
  statementMs = ms;
}

PgDb::PgDb() : Db(pgTables()) {}

PgDb::~PgDb() {
  if (conn_ && conn_->Connected() && (depth_ > 0 || read_)) {
    conn_->DropQueued();
    std::string why;
    conn_->Exec("ROLLBACK", why);
  }
}

std::unique_ptr<PgDb> PgDb::OpenServer(const std::string& path, const ServerStub& stub, Mode mode, ERRORDESC& err) {
  std::unique_ptr<PgDb> db(new PgDb);
  db->path_ = path;
  db->err_ = &err;
  db->readOnly_ = mode == Mode::ReadOnly;
  db->stub_ = stub;
  db->conn_ = std::make_unique<pg::Connection>(stub.instance, stub.database,
                                               pg::Timeouts{connectSeconds.load(), statementMs.load()});
  // A connection opened to read only is refused every write by the server
  // too.
  if (db->readOnly_) db->conn_->SetSessionSetting("default_transaction_read_only", "on");
  std::string why;
  if (!db->conn_->Ensure(why)) {
    // No server answering is told in the program's words, with what to
    // check; any other refusal (a login, a database) keeps its reason.
    if (db->conn_->NoAnswer())
      raiseError(err, server::kServerNoAnswer, ERRSEV_ERROR, pg::displayName(stub.instance));
    else
      raiseError(err, server::kServerUnreachable, ERRSEV_ERROR, pg::displayName(stub.instance), why);
    return nullptr;
  }
  if (db->conn_->ServerVersion() < kMinServerVersionNum) {
    raiseError(err, server::kServerTooOld, ERRSEV_ERROR, pg::displayName(stub.instance),
               std::to_string(db->conn_->ServerVersion()));
    return nullptr;
  }
  return db;
}

bool PgDb::Fail(std::string_view why) {
  if (depth_ > 0) ++failures_;
  if (!err_ || err_->Pending()) return false;
  // A server that went away while the textbase was open is named in the
  // program's words: what it committed is kept there, and the next call
  // once it is back connects again. The client library's own text says
  // nothing more to the user.
  if (conn_ && conn_->Lost())
    raiseError(*err_, server::kServerLost, ERRSEV_ERROR, pg::displayName(stub_.instance));
  else if (conn_ && conn_->NoAnswer())
    raiseError(*err_, server::kServerNoAnswer, ERRSEV_ERROR, pg::displayName(stub_.instance));
  else
    raiseError(*err_, conn_ && conn_->ConnectFailed() ? server::kServerUnreachable : server::kServerFailed,
               ERRSEV_ERROR, pg::displayName(stub_.instance), std::string(why));
  return false;
}

bool PgDb::Connect() {
  if (broken_) return Fail("the connection to the server was lost; the open transaction was rolled back");
  std::string why;
  return conn_->Ensure(why) || Fail(why);
}

bool PgDb::Try(std::string_view sql, const pg::Params& params, pg::Result* out, std::string& why,
               pg::Format format) {
  const bool inTxn = depth_ > 0 || read_;
  // A transaction the server lost with its connection is not carried on
  // in a new one: what it did is gone, and its commit must say so.
  if (inTxn && (broken_ || !conn_->Connected())) {
    broken_ = true;
    why = "the connection to the server was lost; the open transaction was rolled back";
    return false;
  }
  // Every statement sees the records the group holds, and the index rows
  // a Txn holds.
  if (!SendHeld(why)) return false;
  QueueHeldRows();
  for (int attempt = 0;; ++attempt) {
    if (conn_->Exec(sql, params, out, why, format)) return true;
    if (depth_ > 0) ++failures_;
    if (inTxn && !conn_->Connected()) broken_ = true;
    if (inTxn || attempt == kRetries || !retryable(conn_->sqlState())) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
  }
}

bool PgDb::Run(std::string_view sql, const pg::Params& params, pg::Result* out, pg::Format format) {
  std::string why;
  if (Try(sql, params, out, why, format)) return true;
  return Fail(why);
}

bool PgDb::Later(std::string_view sql, pg::Params params) {
  if (!QueuesLater()) return Run(sql, params);
  if (broken_ || !conn_->Connected()) {
    broken_ = true;
    return Fail("the connection to the server was lost; the open transaction was rolled back");
  }
  conn_->Queue(std::string(sql), std::move(params));
  return true;
}

bool PgDb::RunEach(std::vector<Statement>& statements, std::string* why) {
  if (statements.empty()) return true;
  // What is held goes ahead of them, as ahead of any statement (Try).
  std::string reason;
  if (!SendHeld(reason)) return why ? (*why = reason, false) : Fail(reason);
  QueueHeldRows();
  std::vector<uint64_t> tickets;
  for (size_t i = 0; i + 1 < statements.size(); ++i)
    tickets.push_back(conn_->Queue(std::string(statements[i].sql), statements[i].params,
                                   [&rows = statements[i].rows](pg::Result& r) { rows = std::move(r); }));
  Statement& last = statements.back();
  const bool ok = Try(last.sql, last.params, &last.rows, reason);
  // None of them outlives this call, sent or not.
  for (uint64_t t : tickets) conn_->Unqueue(t);
  if (ok) return true;
  if (why) {
    *why = reason;
    return false;
  }
  return Fail(reason);
}

bool PgDb::Exec(std::string_view script) {
  std::string why;
  if ((depth_ > 0 || read_) && (broken_ || !conn_->Connected())) {
    broken_ = true;
    return Fail("the connection to the server was lost; the open transaction was rolled back");
  }
  if (!SendHeld(why)) return false;
  QueueHeldRows();
  if (conn_->ExecScript(script, why)) return true;
  if (depth_ > 0) ++failures_;
  if ((depth_ > 0 || read_) && !conn_->Connected()) broken_ = true;
  return Fail(why);
}

std::string PgDb::TextArray(const std::vector<std::string>& values) {
  size_t size = 2;
  for (const std::string& v : values) size += v.size() + 3;
  std::string out;
  // A few escapes past the reserve cost one more growth, not one a value.
  out.reserve(size + size / 16);
  out += '{';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    AppendArrayElement(values[i], out);
  }
  out += '}';
  return out;
}

void PgDb::AppendArrayElement(std::string_view value, std::string& out) {
  out += '"';
  // Runs without a quote or a backslash go whole.
  size_t run = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '"' && c != '\\') continue;
    out.append(value.data() + run, i - run);
    out += '\\';
    run = i;
  }
  out.append(value.data() + run, value.size() - run);
  out += '"';
}

std::string PgDb::Bytea(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "\\x";
  s.reserve(2 + bytes.size() * 2);
  for (unsigned char c : bytes) {
    s.push_back(kHex[c >> 4]);
    s.push_back(kHex[c & 15]);
  }
  return s;
}

std::string PgDb::FromBytea(std::string_view text) {
  if (text.substr(0, 2) != "\\x") return std::string(text);
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string s;
  s.reserve((text.size() - 2) / 2);
  for (size_t i = 2; i + 1 < text.size(); i += 2) s.push_back(static_cast<char>(digit(text[i]) << 4 | digit(text[i + 1])));
  return s;
}

std::string PgDb::BackEndText() const {
  const int v = conn_ ? conn_->ServerVersion() : 0;
  return "PostgreSQL " + std::to_string(v / 10000) + "." + std::to_string(v % 10000);
}

namespace {

// The server's current snapshot (the transactions running, the next to
// come) changes whenever any transaction began writing or ended, ours and
// others': cheap, with no row for writers to queue on, and it changes at
// least whenever another connection committed.
constexpr std::string_view kSnapshotSql = "SELECT pg_catalog.pg_current_snapshot()::text";
// The open transaction's id, given to it if it has none yet.
constexpr std::string_view kXactIdSql = "SELECT pg_catalog.pg_current_xact_id()::text";
// How often, and how far apart, a commit whose answer was lost asks the
// server about it while the lost connection's process ends (5 s in all).
constexpr int kCommitLooks = 100;
constexpr int kCommitLookMs = 50;

}  // namespace

int64_t PgDb::VersionOf(const pg::Result& r) {
  if (r.Rows() != 1) return -1;
  // "xmin:xmax:xip,xip,...": the transactions running, and the next id.
  const std::string text = r.Text(0, 0);
  Snapshot now;
  const size_t first = text.find(':'), second = text.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) return -1;
  now.xmax = std::strtoull(text.c_str() + first + 1, nullptr, 10);
  for (size_t at = second + 1; at < text.size();) {
    const size_t comma = std::min(text.find(',', at), text.size());
    now.running.push_back(std::strtoull(text.c_str() + at, nullptr, 10));
    at = comma + 1;
  }
  std::sort(now.running.begin(), now.running.end());
  // Unchanged: the same transactions running, and every id given out
  // since is one of this connection's commits.
  bool same = lastSnapshot_ && lastVersion_ >= 0 && now.running == lastSnapshot_->running &&
              now.xmax >= lastSnapshot_->xmax;
  if (same) {
    const uint64_t from = lastSnapshot_->xmax;
    const auto own = std::count_if(ownCommits_.begin(), ownCommits_.end(),
                                   [&](uint64_t id) { return id >= from && id < now.xmax; });
    same = static_cast<uint64_t>(own) == now.xmax - from;
  }
  if (!same) lastVersion_ = static_cast<int64_t>(std::hash<std::string>{}(text) >> 1);
  lastSnapshot_ = std::move(now);
  ownCommits_.clear();
  return lastVersion_;
}

int64_t PgDb::DataVersion() {
  // Inside a single write, as the transaction found the server when it
  // began: what changed since is its own doing.
  if (depth_ > 0 && !group_ && txnVersion_ >= 0) return txnVersion_;
  pg::Result r;
  std::string why;
  if (!Try(kSnapshotSql, {}, &r, why)) return -1;
  return VersionOf(r);
}

bool PgDb::ServerPermissions(uint32_t& privileges) {
  std::string why;
  return !stub_.database.empty() && !InTransaction() && conn_->Ensure(why) &&
         server::readPermissionsOn(*conn_, stub_.databaseId, stub_.database, privileges, why) > 0;
}

std::string PgDb::ServerOwner() {
  pg::Result r;
  std::string why;
  if (!Try("SELECT pg_catalog.pg_get_userbyid(datdba) FROM pg_catalog.pg_database WHERE datname = current_database()",
           {}, &r, why) ||
      r.Rows() != 1)
    return {};
  return r.Text(0, 0);
}

bool PgDb::InTransaction() { return depth_ > 0 || read_; }

void PgDb::NoteXactId(const pg::Result& id) {
  if (id.Rows() == 1 && !id.Null(0, 0)) xactId_ = std::strtoull(id.Text(0, 0).c_str(), nullptr, 10);
}

bool PgDb::Commit() {
  commitUnknown_ = false;
  std::string why;
  // The transaction's id is known before its COMMIT goes out. A Txn that
  // has asked the server nothing yet still has its BEGIN queued: what it
  // queued goes first, with the read of its id (a round trip of its own,
  // which only such a Txn pays; on a connection found broken it goes
  // again whole, as it began no transaction on the server).
  if (!xactId_ && !group_ && conn_->Unqueue(xactTicket_)) {
    pg::Result id;
    if (!Try(kXactIdSql, {}, &id, why)) return Fail(why);
    NoteXactId(id);
  }
  // A transaction in which a statement failed (and was not undone by its
  // savepoint) ends in a rollback that the server reports as a success
  // with the tag ROLLBACK: that is a failed commit.
  pg::Result r;
  const bool wasConnected = !broken_ && conn_->Connected();
  if (!Try("COMMIT", {}, &r, why)) {
    // The connection went with the COMMIT on its way: the server may have
    // carried it out. Without the id the transaction had failed before.
    if (!wasConnected || conn_->Connected() || !xactId_) return Fail(why);
    switch (FindOutCommit()) {
      case Outcome::kCommitted:
        broken_ = false;
        break;
      case Outcome::kRolledBack:
        broken_ = true;
        return Raise(server::kServerLost);
      case Outcome::kUnknown:
        broken_ = true;
        commitUnknown_ = true;
        return Raise(server::kCommitUnknown);
    }
  } else if (r.Tag() == "ROLLBACK") {
    return Fail("the server rolled the transaction back: a statement in it had failed");
  }
  // DataVersion tells this connection's own commits from others'.
  if (xactId_) ownCommits_.push_back(*xactId_);
  // Kept only until the next snapshot is read; a connection that reads
  // none for long forgets them, and its next version is a new one.
  if (ownCommits_.size() > 4096) {
    ownCommits_.clear();
    lastSnapshot_.reset();
  }
  return true;
}

bool PgDb::Raise(uint16_t id) {
  if (depth_ > 0) ++failures_;
  if (err_ && !err_->Pending()) raiseError(*err_, id, ERRSEV_ERROR, pg::displayName(stub_.instance));
  return false;
}

PgDb::Outcome PgDb::FindOutCommit() {
  // The transaction is over whatever became of it: the new connection is
  // no longer held to it.
  conn_->SetHeld(false);
  std::string why;
  if (!conn_->Ensure(why)) return Outcome::kUnknown;
  const std::string id = std::to_string(*xactId_);
  // The server shows a running transaction's id without its epoch.
  const std::string shortId = std::to_string(*xactId_ & 0xFFFFFFFFu);
  for (int look = 0; look < kCommitLooks; ++look) {
    pg::Result r;
    if (!conn_->Exec("SELECT pg_catalog.pg_xact_status($1::xid8)", {id}, &r, why) || r.Rows() != 1 || r.Null(0, 0))
      return Outcome::kUnknown;  // an id the server no longer keeps
    const std::string status = r.Text(0, 0);
    if (status == "committed") return Outcome::kCommitted;
    if (status == "aborted") return Outcome::kRolledBack;
    // Still in progress: the lost connection's server process has not seen
    // it go yet (it waits for the COMMIT that never came, or is still at
    // it). It is this session's own and serves no one: it is ended, which
    // settles the transaction one way or the other.
    if (look == 0)
      conn_->Exec("SELECT pg_catalog.pg_terminate_backend(pid) FROM pg_catalog.pg_stat_activity "
                  "WHERE backend_xid::text = $1 AND pid <> pg_catalog.pg_backend_pid()",
                  {shortId}, nullptr, why);
    std::this_thread::sleep_for(std::chrono::milliseconds(kCommitLookMs));
  }
  return Outcome::kUnknown;
}

void PgDb::UseHolder(PgExpressLoad* holder) {
  holder_ = holder;
  tables_ = holder ? &holder->Tables() : &pgTables();
}

bool PgDb::SendHeld(std::string& why) {
  if (!parts_.empty() && !SendParts(why)) return false;
  if (!holder_ || holder_->Sending() || !holder_->Unsent()) return true;
  if (holder_->SendRecords()) return true;
  why = "the records the group holds could not be sent";
  return false;
}

void PgDb::Hold() { conn_->SetHeld(depth_ > 0 || read_); }

// A read costs its statements' round trips alone: its BEGIN goes out with
// the first of them, and its COMMIT is sent without waiting for the answer
// (read before the connection's next statement; a read-only transaction's
// end cannot lose anything). A read that sent nothing sends neither.
bool PgDb::BeginRead() {
  if (!Connect()) return false;
  readBegin_ = conn_->Queue("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  read_ = true;
  Hold();
  return true;
}

void PgDb::EndRead() {
  if (!read_) return;
  read_ = false;
  if (broken_) {
    broken_ = false;
  } else if (!conn_->Unqueue(readBegin_)) {
    std::string why;
    conn_->SendAsync("COMMIT", {}, why, false);
  }
  Hold();
}

// A write batch's group writes alone, as on a file: two groups writing the
// same records in other orders would otherwise each hold rows the other
// waits for, and the server would end one of them with every record its
// group had already answered for. Single writes (a record at a time) share
// the turn and go side by side; readers never wait (they read their
// snapshot). The turn is the transaction's own advisory lock, so it ends
// with the transaction or with a client that dies.
bool PgDb::BeginGroupWriting() {
  xactId_.reset();
  if (!Run("BEGIN")) return false;
  // The transaction's id comes with the turn (Commit).
  pg::Result r;
  if (Run("SELECT pg_advisory_xact_lock($1::int4, $2::int4), pg_catalog.pg_current_xact_id()::text",
          {std::to_string(LockSpace()), std::to_string(kWriterTurn)}, &r)) {
    if (r.Rows() == 1 && !r.Null(0, 1)) xactId_ = std::strtoull(r.Text(0, 1).c_str(), nullptr, 10);
    return true;
  }
  std::string why;
  conn_->Exec("ROLLBACK", why);
  return false;
}

bool PgDb::BeginTxn(TxnMark& mark) {
  mark.nested = depth_ > 0;
  // Outside any transaction whatever a slot keeps was written before.
  if (!mark.nested) {
    ClearHeld();
    fresh_ = {};
    commitUnknown_ = false;
  }
  for (int i = 0; i < kHeldSlots; ++i) mark.held[i] = held_[i].size();
  if (!mark.nested) {
    // A single write's BEGIN and its share of the writers' turn go out
    // with its first statement, in one round trip.
    if (!Connect()) return false;
    beginTicket_ = conn_->Queue("BEGIN");
    conn_->Queue("SELECT pg_advisory_xact_lock_shared($1::int4, $2::int4)",
                 {std::to_string(LockSpace()), std::to_string(kWriterTurn)});
    txnVersion_ = -1;
    conn_->Queue(std::string(kSnapshotSql), {}, [this](pg::Result& r) { txnVersion_ = VersionOf(r); });
    // Its id, for a COMMIT whose answer is lost (Commit): given now, with
    // the snapshot read before it.
    xactId_.reset();
    if (!readOnly_) xactTicket_ = conn_->Queue(std::string(kXactIdSql), {}, [this](pg::Result& r) { NoteXactId(r); });
  } else {
    if (broken_ || !conn_->Connected())
      return Fail("the connection to the server was lost; the open transaction was rolled back");
    // What a single write queued (Later) goes first, so that its failure
    // is the write's, not the savepoint's that a caller may undo and go on.
    if (!group_ && depth_ == 1 && conn_->HasQueued()) {
      std::string why;
      if (!conn_->SendQueued(why)) return Fail(why);
    }
    // A record of a group begins (its held rows are marked); inside a
    // record, what is held goes to the server first, so that a savepoint
    // undone there undoes nothing the group holds.
    if (holder_ && group_) {
      std::string why;
      if (depth_ == 1 ? !SendEarly() || !holder_->Mark() : !SendHeld(why)) return false;
    }
    // Sent with the first statement inside it: a record written only into
    // what the group holds costs the server nothing.
    savepoints_.push_back({conn_->Queue("SAVEPOINT txn"), failures_});
  }
  ++depth_;
  Hold();
  return true;
}

bool PgDb::CommitTxn(TxnMark& mark) {
  if (mark.nested) {
    const Savepoint sp = savepoints_.back();
    const auto released = [this] {
      savepoints_.pop_back();
      --depth_;
      if (holder_ && group_ && depth_ == 1) holder_->Committed();
      if (depth_ == 1) partsInRecord_.clear();
      Hold();
      return true;
    };
    // Nothing went to the server inside it.
    if (conn_->Unqueue(sp.ticket)) return released();
    // The release goes out with the next statement, unless a statement
    // failed inside the savepoint (its transaction may be in error): then
    // it is sent now, so that the failure is this commit's.
    if (broken_ || !conn_->Connected() || failures_ != sp.failures) {
      if (!Run("RELEASE SAVEPOINT txn")) return false;
    } else {
      conn_->Queue("RELEASE SAVEPOINT txn");
    }
    return released();
  }
  // The rows it holds go ahead of its COMMIT (Try).
  if (!Commit()) return false;
  --depth_;
  ClearHeld();
  Hold();
  if (watcher_) watcher_->Committed();
  return true;
}

void PgDb::ClearHeld() {
  for (std::string& h : held_) h.clear();
  heldTermRecnos_.clear();
}

void PgDb::UndoTxn(TxnMark& mark) {
  for (int i = 0; i < kHeldSlots; ++i)
    if (held_[i].size() > mark.held[i]) held_[i].resize(mark.held[i]);
  if (!mark.nested) ClearHeld();
  --depth_;
  bool sent = true;
  if (mark.nested && !savepoints_.empty()) {
    sent = !conn_->Unqueue(savepoints_.back().ticket);
    savepoints_.pop_back();
  } else if (!mark.nested && conn_->Unqueue(beginTicket_)) {
    // Nothing went to the server: what it queued goes with its BEGIN.
    conn_->DropQueued();
    sent = false;
  }
  if (broken_) {
    // The server rolled the transaction back with its connection.
    if (depth_ == 0) broken_ = false;
  } else if (sent) {
    // Whatever is still queued was queued inside what is undone.
    conn_->DropQueued();
    std::string why;
    if (!mark.nested) conn_->Exec("ROLLBACK", why);
    else if (conn_->Exec("ROLLBACK TO SAVEPOINT txn", why)) conn_->Exec("RELEASE SAVEPOINT txn", why);
  }
  // The record's held rows go with it; those sent inside it are held again.
  if (mark.nested && holder_ && group_ && depth_ == 1) holder_->Undo();
  if (mark.nested && depth_ == 1 && !partsInRecord_.empty()) {
    parts_.insert(parts_.begin(), std::make_move_iterator(partsInRecord_.begin()),
                  std::make_move_iterator(partsInRecord_.end()));
    partsInRecord_.clear();
  }
  Hold();
  // The index module forgets the words it learned in a transaction that
  // did not commit (a savepoint's rollback leaves them, as on a file).
  if (!mark.nested && watcher_) watcher_->RolledBack();
}

bool PgDb::BeginGroup() {
  commitUnknown_ = false;
  if (!Connect() || !BeginGroupWriting()) return false;
  depth_ = 1;
  group_ = true;
  fresh_ = {};
  // The group holds its new records (an express load's holder holds them
  // already). A group writes alone (BeginGroupWriting): no one else takes a
  // record number or an Automatic Number while it is open.
  if (!holder_) {
    if (!groupHolder_) groupHolder_ = std::make_unique<PgExpressLoad>(*this, nullptr, nullptr, kGroupCopyRecords);
    UseHolder(groupHolder_.get());
  }
  Hold();
  return true;
}

bool PgDb::CommitGroup() {
  if (WriteHeldRows() && Commit()) {
    unvacuumedTermRows_ += std::exchange(groupTermRows_, 0);
    EndGroup();
    if (watcher_) watcher_->Committed();
    return true;
  }
  RollbackGroup();
  return false;
}

void PgDb::EndGroup() {
  parts_.clear();
  partsInRecord_.clear();
  group_ = false;
  depth_ = 0;
  savepoints_.clear();
  if (holder_) holder_->Drop();
  if (holder_ == groupHolder_.get()) UseHolder(nullptr);
  Hold();
}

void PgDb::RollbackGroup() {
  ClearHeld();
  groupTermRows_ = 0;
  bulkLost_ = true;
  if (broken_) {
    broken_ = false;
  } else {
    conn_->DropQueued();
    std::string why;
    conn_->Exec("ROLLBACK", why);
  }
  EndGroup();
  if (watcher_) watcher_->RolledBack();
}

void PgDb::QueueHeldRows() {
  if (!QueuesHeldRows() || IndexHeldBytes() == 0) return;
  pgindex::queueHeldTerms(*this);
  pgindex::queueHeldWords(*this);
}

bool PgDb::WriteHeldRows() {
  if (group_ && holder_ && depth_ == 1) return WriteHeldParts(nullptr);
  // The held records first, then each index family writes what it holds
  // in its slots and empties them.
  std::string why;
  if (!SendHeld(why)) return false;
  if (QueuesHeldRows()) {
    QueueHeldRows();
    return !conn_->HasQueued() || conn_->SendQueued(why) || Fail(why);
  }
  if (IndexHeldBytes() == 0) return true;
  return wordWriteHeld(*this) && termWriteHeld(*this);
}

bool PgDb::SendEarly() {
  // The server is still at the last part: the client goes on meanwhile.
  if (conn_->Pending() && !conn_->Pump()) return true;
  std::string why;
  if (conn_->Pending() && !conn_->Settle(why)) return Fail(why);
  if (parts_.empty()) {
    if (holder_->HeldRecords() < kPartRecords && held_[kHeldTerms].size() < kPartBytes &&
        held_[kHeldWords].size() < kPartBytes)
      return true;
    // The term rows go first, the server's longest work, and the word rows
    // are cut while it does it.
    return StartHeldParts() && takeHeldWordParts(*this, parts_);
  }
  PgPart part = std::move(parts_.front());
  parts_.pop_front();
  return StartPart(part, why) || Fail(why);
}

bool PgDb::WriteHeldParts(const std::function<void(int)>& phase) {
  std::string why;
  if (!SendParts(why)) return Fail(why);
  if (phase) phase(1);
  // As between records: the term rows first, the word rows cut meanwhile.
  if (!StartHeldParts()) return false;
  if (phase) phase(2);
  if (!takeHeldWordParts(*this, parts_)) return false;
  if (phase) phase(3);
  // The held records' counters and anything else held go after them.
  return SendHeld(why) || Fail(why);
}

// The held term rows and records become parts, and the first of them goes
// to the server at once; the rest wait for SendEarly or SendParts.
bool PgDb::StartHeldParts() {
  if (!takeHeldTermParts(*this, parts_)) return false;
  holder_->TakeParts(parts_);
  if (parts_.empty()) return true;
  PgPart part = std::move(parts_.front());
  parts_.pop_front();
  std::string why;
  return StartPart(part, why) || Fail(why);
}

bool PgDb::StartPart(PgPart& part, std::string& why) {
  if (broken_ || !conn_->Connected()) {
    broken_ = true;
    why = "the connection to the server was lost; the open transaction was rolled back";
    return false;
  }
  return part.isCopy ? conn_->CopyInAsync(part.sql, std::move(part.copy), why)
                     : conn_->SendAsync(part.sql, part.params, why);
}

bool PgDb::SendParts(std::string& why) {
  while (!parts_.empty()) {
    PgPart part = std::move(parts_.front());
    parts_.pop_front();
    // Sent inside a record: its savepoint's rollback takes it back.
    if (depth_ >= 2) partsInRecord_.push_back(part);
    if (!StartPart(part, why)) {
      parts_.clear();
      return false;
    }
  }
  return true;
}

size_t PgDb::IndexHeldBytes() const {
  size_t bytes = 0;
  for (const std::string& h : held_) bytes += h.size();
  return bytes;
}

size_t PgDb::HeldBytes() const {
  // Parts made and not sent yet are held too.
  size_t parts = 0;
  for (const PgPart& part : parts_) {
    parts += part.copy.size();
    for (const auto& p : part.params) parts += p ? p->size() : 0;
  }
  return IndexHeldBytes() + (holder_ ? holder_->Bytes() : 0) + parts;
}

void PgDb::SetBulk(bool on) {
  // A run of groups that lost its connection ends there, between groups
  // as inside one: none of it goes on over a new connection.
  // A first load's index rows go into bare tables (pg_express.h).
  if (on) {
    if (bulk_++ == 0) {
      bulkLost_ = false;
      beginBulkIndexes(*this);
    }
    conn_->SetRedo(false);
    return;
  }
  if (--bulk_ == 0) {
    conn_->SetRedo(true);
    // Tables whose indexes are away are vacuumed once, at the express
    // load's end; the vacuum goes before the indexes are built, so that it
    // reads the tables alone.
    if (bulkIndexesAway(*this) && expressLoading(*this)) return;
    VacuumLoaded(kVacuumTermRows);
    endBulkIndexes(*this, !bulkLost_);
  }
}

void PgDb::VacuumLoaded(size_t atLeast) {
  if (bulk_ > 0 || bulkLost_ || unvacuumedTermRows_ == 0 || unvacuumedTermRows_ < atLeast) return;
  vacuumAfterBulk(*this);
  unvacuumedTermRows_ = 0;
}

void PgDb::Watch(QueryWatch* watch) {
  watch_ = watch;
  if (watch) conn_->SetWatch([watch] { return watch->Stop(0); });
  else conn_->SetWatch(nullptr);
}

bool PgDb::UseWordCutter(WordCutterMaker maker) {
  cutter_ = maker ? maker() : nullptr;
  return true;
}

}  // namespace engine::store
