// Server objects (internal): one libpq connection to a PostgreSQL server.
//
// Every statement goes out with its values as bound parameters; names reach
// SQL text only through quoteIdent (PQescapeIdentifier). No call waits
// without limit: connecting is bounded by the connect timeout, and every
// statement by the statement timeout, which the server enforces and which
// the client enforces again (cancel, then drop the connection) for a server
// that no longer answers at all. A connection the server ended while it
// was idle is found so before anything is sent on it (its socket is asked
// first, at no round trip) and made again, so that whatever was to go goes
// on the new one: the first thing done after a server came back works, a
// write included. A connection found broken by a statement (the server
// went away between that look and the statement) is made again at once
// and the statement goes once more when the server cannot have carried it
// out: a read (or reads alone, in one pipeline), or a transaction's first
// statements sent with its BEGIN.
// Anything else fails, and the next call makes the connection again; one
// inside an open transaction does not (SetHeld).
//
// Statements whose answer nobody waits for (a savepoint, its release, a
// single write's values) may be queued: they go out in one pipeline with
// the next statement (libpq's pipeline mode), so that they cost no round
// trip of their own; the first failure among them fails that statement. A
// queued statement may hand its rows to a taker once answered.
//
// A statement may also be sent without waiting for its answer (SendAsync,
// CopyInAsync): the server works on it while the caller goes on, Pump
// hands it more of the statement as the socket takes it, and its answer is
// read before anything else goes out on the connection. Its failure is the
// failure of that next call, which still goes out (a rollback must reach
// the server), unless it was sent as one whose answer does not matter (the
// end of a read-only transaction).
//
// A statement that may be planned once is prepared on the connection the
// second time it goes out (named; sent with it, in one pipeline) and runs
// by its name from then on, so that the server parses it once a session:
// statements that change rows, and statements whose plan cannot depend on
// their values (no values, or no table read). A statement that reads
// tables by its values is parsed and planned for them every time, as the
// server could otherwise settle on one plan for all values. Each distinct
// text has its own name, up to kStatementTexts texts a connection (then
// all are dropped and prepared anew). A new connection prepares anew, and
// so does the connection after it changed a structure itself (CREATE,
// ALTER, DROP, a script): a table of the same name made earlier in the
// search path (a temporary one) is then found, which the server would not
// look for. A statement run by name that the server refuses because
// another session changed the columns it answers with goes again,
// prepared anew, when no transaction is open (inside one, the
// transaction has failed, as on any error).
//
// A connection is used by one thread at a time.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::pg {

struct Timeouts {
  int connectSeconds = 10;  // libpq's connect_timeout (2 at least)
  int statementMs = 60000;  // 0: no limit (copies of whole databases)
};

// The connection text of an instance: a libpq connection string or URI as
// it stands, a bare service name as "service=<name>".
std::string instanceConnInfo(std::string_view instance);
// The instance as it may be shown: the parsed connection options without
// any password ("host=... port=... dbname=... user=..."), else the service
// name; never the password.
std::string displayName(std::string_view instance);
// The instance without its password options, still a connection text
// that connects (the password then comes from libpq's own means); as given
// when it cannot be parsed.
std::string withoutPassword(std::string_view instance);
// `text` with every password of `instance` cut out ("****").
std::string cutPassword(std::string text, std::string_view instance);

// The rows of one statement, as text (null values as nullopt).
class Result {
 public:
  Result() = default;
  explicit Result(PGresult* res);
  ~Result();
  Result(Result&& other) noexcept;
  Result& operator=(Result&& other) noexcept;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  int Rows() const;
  bool Null(int row, int col) const;
  std::string Text(int row, int col) const;
  int64_t Int(int row, int col) const;
  bool Bool(int row, int col) const { return Text(row, col) == "t"; }
  // The statement's command tag ("COMMIT", "ROLLBACK", "INSERT 0 1").
  std::string Tag() const;
  // A value of a result in binary form (Format::kBinary): its bytes
  // as they stand (bytea's own), and an integer column's value (int2, int4
  // or int8, in network order); empty and 0 for null.
  std::string_view Bytes(int row, int col) const;
  int64_t BinaryInt(int row, int col) const;

 private:
  PGresult* res_ = nullptr;
};

using Params = std::vector<std::optional<std::string>>;

// The form a statement's rows come in: text (Result::Text, Int), or binary
// (Result::Bytes, BinaryInt: bytea as its bytes, not as hex text to decode).
enum class Format { kText, kBinary };

class Connection {
 public:
  // `instance`: the instance name (instanceConnInfo); `database`: the
  // database to use instead of the one the instance names (empty: its own).
  Connection(std::string instance, std::string database, Timeouts timeouts);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A connection of its own to the same database with the same timeouts,
  // not connected yet: work that runs beside this one's.
  std::unique_ptr<Connection> Sibling() const;
  // Connects when there is no usable connection; false with the reason
  // (no password in it).
  bool Ensure(std::string& why);
  // Runs one statement, its rows in `format`; false with the reason and,
  // when the server gave one, its SQLSTATE (sqlState()).
  bool Exec(std::string_view sql, const Params& params, Result* out, std::string& why,
            Format format = Format::kText);
  bool Exec(std::string_view sql, std::string& why) { return Exec(sql, {}, nullptr, why); }
  // Runs several statements without values (the simple protocol: table
  // definitions); false with the first failure's reason.
  bool ExecScript(std::string_view sql, std::string& why);
  // Queues a statement to go ahead of the next one (Exec pipelines them;
  // a COPY, a script or SendQueued sends them first). The ticket names it
  // for Unqueue. A connection that closes forgets what it queued. `take`,
  // when given, is handed the statement's rows once it succeeded (a
  // statement that failed or was skipped hands none).
  using Take = std::function<void(Result&)>;
  uint64_t Queue(std::string sql, Params params = {}, Take take = nullptr);
  // Takes a queued statement back: true when it had not been sent.
  bool Unqueue(uint64_t ticket);
  // Forgets every queued statement (a rollback undoes what they would do).
  void DropQueued() { queue_.clear(); }
  bool HasQueued() const { return !queue_.empty(); }
  // Sends what is queued now; false with the first failure's reason.
  bool SendQueued(std::string& why);
  // A reader that holds a cursor (and perhaps its own transaction) across
  // calls lends the connection out meanwhile: before the next statement
  // that is not its own is sent or queued, `yield` runs once and gives the
  // hold up (it may run a statement of its own, which then goes first:
  // nothing else is queued while a hold lasts). The reader takes the hook
  // off around its own statements (TakeYield). A connection that closes
  // forgets it: the server ended the hold.
  void SetYield(std::function<void()> yield) { yield_ = std::move(yield); }
  std::function<void()> TakeYield() { return std::exchange(yield_, nullptr); }
  // Counts the connections made, so that a holder sees its hold gone with
  // the connection that held it.
  uint64_t Generation() const { return generation_; }
  // While set, asked every `everyMs` while a statement runs: true cancels
  // the statement, which then fails (Stopped() tells why).
  void SetWatch(std::function<bool()> stop, int everyMs = 100) {
    watch_ = std::move(stop);
    watchEveryMs_ = everyMs;
  }
  // The last statement was cancelled by the watch.
  bool Stopped() const { return stopped_; }
  // While held (a transaction is open on it), a connection that broke is
  // not made again: the server rolled the transaction back, and a new
  // connection would carry on without it. Calls fail until it is let go.
  void SetHeld(bool held) { held_ = held; }
  // While off, no statement goes again on a new connection (see above):
  // bulk work ends where its connection broke, wherever that was.
  void SetRedo(bool on) { redo_ = on; }
  // A setting of the session (`name` = `value`, both plain words) made
  // with every new connection, as the statement timeout is: sent with the
  // connection's start (libpq's options), so that it costs no round trip,
  // unless the instance names a service (whose own options the engine
  // cannot see to keep): then set by a statement once connected.
  void SetSessionSetting(std::string_view name, std::string_view value) { settings_.emplace_back(name, value); }
  // A statement run on every connection made from now on, before anything
  // else goes on it (a session's lock, which the server let go with the
  // connection that held it); empty: none. `params` gives its values as
  // each connection is made; `answer`, when given, is handed its rows.
  // Its failure fails the connection.
  void SetOnConnect(std::string sql, std::function<Params()> params = nullptr, Take answer = nullptr) {
    onConnect_ = std::move(sql);
    onConnectParams_ = std::move(params);
    onConnectAnswer_ = std::move(answer);
  }
  // A quoted identifier; empty when the name cannot be one (not UTF-8, or
  // no connection).
  std::string QuoteIdent(std::string_view name);

  // COPY ... TO STDOUT: every chunk to `sink` (false from the sink stops).
  bool CopyOut(std::string_view sql, const std::function<bool(const char*, int)>& sink, std::string& why);
  // COPY ... FROM STDIN: Begin, Put per chunk, End.
  bool CopyInBegin(std::string_view sql, std::string& why);
  bool CopyInPut(const char* data, int size, std::string& why);
  bool CopyInEnd(std::string& why);

  // COPY ... FROM STDIN of `data` (whole lines of COPY text), or one
  // statement, sent without waiting for the answer (see above); false when
  // it could not be sent, with the reason (or that of the statement sent
  // before it).
  bool CopyInAsync(std::string_view sql, std::string data, std::string& why);
  bool SendAsync(std::string_view sql, const Params& params, std::string& why, bool answerMatters = true);
  // A statement sent without waiting has not been answered yet.
  bool Pending() const { return pending_; }
  // Sends more of that statement, as much as the socket takes without
  // waiting: true once its answer is there (reading it then waits for
  // nothing).
  bool Pump();
  // Reads its answer, waiting for it: false with its failure.
  bool Settle(std::string& why);

  const std::string& sqlState() const { return sqlState_; }
  // The last call failed because no connection could be made.
  bool ConnectFailed() const { return connectFailed_; }
  // It failed because no server answered at all (none listening, no route,
  // no answer in time): what the user checks is the server and the way to
  // it, not what the client library said.
  bool NoAnswer() const { return connectFailed_ && noAnswer_; }
  bool Connected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
  // A statement failed in the open transaction (the server ignores every
  // statement but its end).
  bool TransactionFailed() const { return conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR; }
  // A connection was made once and is gone now (the server went away, or
  // cannot be reached again since): not a server that was never there.
  bool Lost() const { return everConnected_ && !Connected(); }
  // The server's version number (150018); 0 before a connection.
  int ServerVersion() const { return conn_ ? PQserverVersion(conn_) : 0; }
  std::string Host() const;
  void Close();
  // The statement texts this connection keeps (prepared, or seen once).
  static constexpr size_t kStatementTexts = 256;

 private:
  struct Queued {
    uint64_t ticket;
    std::string sql;
    Params params;
    Take take;
  };
  // Makes a new connection, held or not (Ensure asks whether it may).
  bool Connect(std::string& why);
  // Whether the server ended this idle connection (stopped, restarted, an
  // administrator's end): its socket then reads as closed, or holds the
  // server's last words. Asks the socket without waiting.
  bool EndedByServer();
  // `sql`, after what is queued, may go again on a new connection should
  // this one prove broken: no transaction is open and the statement only
  // reads or begins one, or the queue begins a transaction that nothing in
  // the pipeline ends. `again` gets the queue to send again.
  bool Redoable(const std::string& sql, std::deque<Queued>& again) const;
  bool WaitReadable(int ms, std::string& why);
  // `pipeline`: the results of a pipeline, up to its sync; `each` (when
  // given) is told, statement by statement, which succeeded (a statement
  // whose result was not read counts as failed), and `rows` (when given)
  // gets each statement's rows, in place of `out`.
  bool Collect(Result* out, std::string& why, bool pipeline = false, std::vector<bool>* each = nullptr,
               std::vector<Result>* rows = nullptr);
  // The queued statements and then `sql` (when given, its rows in
  // `format`; `naming`: how it goes, when Name told already) in one
  // pipeline; `named`: whether it went by its prepared name.
  struct Naming;
  bool Pipeline(const std::string* sql, const Params* params, Result* out, std::string& why,
                Format format, bool& named, const Naming* naming = nullptr);
  // Runs `sql` after what is queued (Exec without the retry).
  bool Run(const std::string& sql, const Params& params, Result* out, std::string& why, Format format,
           bool& named);

  // How a statement goes out: unnamed, or by `name` (prepared first when
  // `prepare`).
  struct Naming {
    std::string name;
    bool prepare = false;
  };
  Naming Name(const std::string& sql, size_t params);
  // A statement that changes structures makes the prepared ones go.
  void Notice(std::string_view sql);
  // Drops every prepared statement: DEALLOCATE ALL goes ahead of the next
  // that is prepared.
  void Forget();
  struct Statement {
    std::string name;    // its prepared name; empty: seen once
    bool ready = false;  // the server has it
    bool sent = false;   // its prepare is in the pipeline being sent
  };
  std::unordered_map<std::string, Statement> statements_;
  uint64_t names_ = 0;
  bool deallocate_ = false;
  std::string Why(std::string_view what) const;
  // Runs the yield hook, if any, before a statement not its holder's.
  void Yield() {
    if (yield_) std::exchange(yield_, nullptr)();
  }
  // Runs `call` after the answer of a statement sent without waiting has
  // been read; that statement's failure is the call's.
  bool AfterPending(std::string& why, const std::function<bool()>& call);

  std::string instance_;
  std::string database_;
  Timeouts timeouts_;
  PGconn* conn_ = nullptr;
  std::string sqlState_;
  bool connectFailed_ = false;
  bool noAnswer_ = false;  // the last connection's failure: no server answered
  std::function<bool()> watch_;
  int watchEveryMs_ = 100;
  bool stopped_ = false;
  bool timedOut_ = false;  // the last statement's connection went for want of an answer
  bool held_ = false;
  bool redo_ = true;
  std::vector<std::pair<std::string, std::string>> settings_;
  std::string onConnect_;  // SetOnConnect
  std::function<Params()> onConnectParams_;
  Take onConnectAnswer_;
  std::deque<Queued> queue_;
  uint64_t tickets_ = 0;
  std::function<void()> yield_;
  uint64_t generation_ = 0;
  bool everConnected_ = false;
  bool pending_ = false;  // a statement sent without waiting has its answer to come
  bool pendingMatters_ = true;  // its failure fails the next call
  // The rows of a COPY sent without waiting, handed to libpq as the socket
  // takes them: from copyAt_ on; copyOpen_ until its end is sent.
  bool Feed();
  std::string copy_;
  size_t copyAt_ = 0;
  bool copyOpen_ = false;
};

}  // namespace engine::pg
