// Server objects: the libpq connection (pg_connection.h).
#include "engine/src/store/server/pg_connection.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace engine::pg {

namespace {

using Clock = std::chrono::steady_clock;

bool isPasswordOption(const char* keyword) {
  return std::string_view(keyword) == "password" || std::string_view(keyword) == "sslpassword";
}

// Connection-string value in single quotes where it needs them.
std::string quoteValue(std::string_view value) {
  if (!value.empty() && value.find_first_of(" '\\\t") == std::string_view::npos) return std::string(value);
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
  // The client library's lines, indented by tabs, read as one line.
  std::string out;
  for (const char c : text) {
    const bool blank = c == '\n' || c == '\r' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// The failures of a connection that no server answered, as the client
// library words them (its texts are not translated: the engine's
// connections set no other language).
bool NoServerAnswered(const std::string& why) {
  for (const char* mark : {"Connection refused", "No such file or directory", "timeout expired", "No route to host",
                           "Network is unreachable", "could not translate host name", "server closed the connection"})
    if (why.find(mark) != std::string::npos) return true;
  return false;
}

// Cuts what follows "password=" (and a URI's "user:password@") where the
// text cannot be parsed, so that a damaged connection text never shows its
// password either.
std::string cutByPattern(std::string text) {
  for (size_t at = text.find("password"); at != std::string::npos; at = text.find("password", at + 1)) {
    size_t v = at + 8;
    while (v < text.size() && text[v] == ' ') ++v;
    if (v >= text.size() || text[v] != '=') continue;
    ++v;
    while (v < text.size() && text[v] == ' ') ++v;
    size_t end = v;
    if (end < text.size() && text[end] == '\'') {
      for (++end; end < text.size() && text[end] != '\''; ++end)
        if (text[end] == '\\') ++end;
      end = std::min(end + 1, text.size());
    } else {
      while (end < text.size() && text[end] != ' ' && text[end] != '&') ++end;
    }
    text.replace(v, end - v, "****");
  }
  if (const size_t scheme = text.find("://"); scheme != std::string::npos) {
    const size_t at = text.find('@', scheme);
    const size_t colon = text.find(':', scheme + 3);
    if (at != std::string::npos && colon != std::string::npos && colon < at)
      text.replace(colon + 1, at - colon - 1, "****");
  }
  return text;
}

// The statement's first word, in capitals, as far as a verb goes ("" when
// it has none): every statement queued or sent is asked for it, so it is
// read without making a string. A word longer than the room compares
// equal to no verb.
class FirstWord {
 public:
  explicit FirstWord(std::string_view sql) {
    size_t at = 0;
    while (at < sql.size() && (std::isspace(static_cast<unsigned char>(sql[at])) || sql[at] == '(')) ++at;
    for (; at < sql.size() && std::isalpha(static_cast<unsigned char>(sql[at])); ++at, ++size_)
      if (size_ < sizeof text_) text_[size_] = static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at])));
  }
  bool operator==(std::string_view verb) const {
    return size_ <= sizeof text_ && std::string_view(text_, size_) == verb;
  }

 private:
  char text_[16] = {};
  size_t size_ = 0;
};

// `word` (capitals) stands in `sql` as a word of its own, in any case.
bool hasWord(std::string_view sql, std::string_view word) {
  const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // An ASCII letter in either case, masked, is its capital; no other byte
  // masks to a capital letter.
  const auto same = [](char c, char capital) { return (static_cast<unsigned char>(c) & 0xDF) == capital; };
  for (size_t at = 0; at + word.size() <= sql.size(); ++at) {
    if (!same(sql[at], word[0])) continue;
    if ((at > 0 && letter(sql[at - 1])) ||
        (at + word.size() < sql.size() && letter(sql[at + word.size()])))
      continue;
    size_t i = 1;
    while (i < word.size() && same(sql[at + i], word[i])) ++i;
    if (i == word.size()) return true;
  }
  return false;
}

// A statement worth planning once (Connection, header): one that changes
// rows, or whose plan cannot depend on its values.
bool planOnce(std::string_view sql, size_t params) {
  const FirstWord first(sql);
  if (first == "INSERT" || first == "UPDATE" || first == "DELETE") return true;
  if (!(first == "SELECT" || first == "WITH" || first == "VALUES")) return false;
  if (params == 0 || !hasWord(sql, "FROM")) return true;
  return first == "WITH" && (hasWord(sql, "INSERT") || hasWord(sql, "UPDATE") || hasWord(sql, "DELETE"));
}

}  // namespace

std::string instanceConnInfo(std::string_view instance) {
  std::string text(instance);
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.find('=') != std::string::npos || text.rfind("postgres://", 0) == 0 || text.rfind("postgresql://", 0) == 0)
    return text;
  return "service=" + quoteValue(text);
}

std::string displayName(std::string_view instance) {
  const std::string info = instanceConnInfo(instance);
  char* err = nullptr;
  PQconninfoOption* options = PQconninfoParse(info.c_str(), &err);
  if (err) PQfreemem(err);
  if (!options) return cutByPattern(info);
  std::string out;
  for (const char* key : {"service", "host", "hostaddr", "port", "dbname", "user"})
    for (PQconninfoOption* o = options; o->keyword; ++o)
      if (std::string_view(o->keyword) == key && o->val && *o->val) {
        if (!out.empty()) out += ' ';
        out += std::string(key) + "=" + quoteValue(o->val);
      }
  PQconninfoFree(options);
  return out.empty() ? std::string("(default server)") : out;
}

std::string withoutPassword(std::string_view instance) {
  const std::string info = instanceConnInfo(instance);
  char* err = nullptr;
  PQconninfoOption* options = PQconninfoParse(info.c_str(), &err);
  if (err) PQfreemem(err);
  if (!options) return info;
  std::string out;
  bool cut = false;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val || !*o->val) continue;
    if (isPasswordOption(o->keyword)) {
      cut = true;
      continue;
    }
    if (!out.empty()) out += ' ';
    out += std::string(o->keyword) + "=" + quoteValue(o->val);
  }
  PQconninfoFree(options);
  return cut ? out : info;
}

std::string cutPassword(std::string text, std::string_view instance) {
  const std::string info = instanceConnInfo(instance);
  char* err = nullptr;
  PQconninfoOption* options = PQconninfoParse(info.c_str(), &err);
  if (err) PQfreemem(err);
  if (options) {
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      if (!isPasswordOption(o->keyword) || !o->val || !*o->val) continue;
      const std::string secret = o->val;
      for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
        text.replace(at, secret.size(), "****");
    }
    PQconninfoFree(options);
  }
  return cutByPattern(std::move(text));
}

// --- Result ------------------------------------------------------------------

Result::Result(PGresult* res) : res_(res) {}
Result::~Result() {
  if (res_) PQclear(res_);
}
Result::Result(Result&& other) noexcept : res_(other.res_) { other.res_ = nullptr; }
Result& Result::operator=(Result&& other) noexcept {
  if (this != &other) {
    if (res_) PQclear(res_);
    res_ = other.res_;
    other.res_ = nullptr;
  }
  return *this;
}
int Result::Rows() const { return res_ ? PQntuples(res_) : 0; }
bool Result::Null(int row, int col) const { return !res_ || PQgetisnull(res_, row, col); }
std::string Result::Text(int row, int col) const {
  return Null(row, col) ? std::string() : std::string(PQgetvalue(res_, row, col), PQgetlength(res_, row, col));
}
std::string Result::Tag() const { return res_ ? std::string(PQcmdStatus(res_)) : std::string(); }
std::string_view Result::Bytes(int row, int col) const {
  return Null(row, col) ? std::string_view() : std::string_view(PQgetvalue(res_, row, col), PQgetlength(res_, row, col));
}
int64_t Result::BinaryInt(int row, int col) const {
  // Two calls into libpq where Bytes makes three (a null has length 0):
  // the walk of a term index reads two values a row.
  const int n = res_ ? PQgetlength(res_, row, col) : 0;
  if (n == 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(res_, row, col));
  const auto be32 = [](const unsigned char* b) {
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
  };
  if (n == 4) return static_cast<int32_t>(be32(p));
  if (n == 8) return static_cast<int64_t>(uint64_t{be32(p)} << 32 | be32(p + 4));
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  // Sign-extended from the column's width.
  const unsigned bits = static_cast<unsigned>(n) * 8;
  if (bits < 64 && (v >> (bits - 1)) & 1) v |= ~uint64_t{0} << bits;
  return static_cast<int64_t>(v);
}
int64_t Result::Int(int row, int col) const {
  const std::string t = Text(row, col);
  return t.empty() ? 0 : std::strtoll(t.c_str(), nullptr, 10);
}

// --- Connection --------------------------------------------------------------

Connection::Connection(std::string instance, std::string database, Timeouts timeouts)
    : instance_(std::move(instance)), database_(std::move(database)), timeouts_(timeouts) {}

std::unique_ptr<Connection> Connection::Sibling() const {
  return std::make_unique<Connection>(instance_, database_, timeouts_);
}

Connection::~Connection() { Close(); }

void Connection::Close() {
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  // The server forgets a session's prepared statements with it.
  statements_.clear();
  deallocate_ = false;
  queue_.clear();
  yield_ = nullptr;
  pending_ = false;
  copyOpen_ = false;
  std::string().swap(copy_);
  copyAt_ = 0;
}

std::string Connection::Host() const {
  const char* host = conn_ ? PQhost(conn_) : nullptr;
  return host ? std::string(host) : std::string();
}

std::string Connection::Why(std::string_view what) const {
  return cutPassword(trimmed(std::string(what)), instance_);
}

bool Connection::Ensure(std::string& why) {
  connectFailed_ = false;
  bool ended = false;
  if (Connected()) {
    if (held_ || !EndedByServer()) return true;
    ended = true;
  }
  if (held_) {
    why = "the connection to the server was lost; the open transaction was rolled back";
    return false;
  }
  if (ended && !redo_) {
    // Found ended: bulk work ends here, as where a statement finds it so.
    why = Why(PQerrorMessage(conn_));
    Close();
    return false;
  }
  // Nothing of what is queued went out on the ended connection: it goes
  // on the new one.
  std::deque<Queued> queued;
  queued.swap(queue_);
  if (!Connect(why)) return false;
  queue_ = std::move(queued);
  return true;
}

bool Connection::EndedByServer() {
  // Only an idle connection is asked: one with a statement under way (or
  // a transaction open on the server) finds out from that statement.
  if (!conn_ || pending_ || PQtransactionStatus(conn_) != PQTRANS_IDLE) return false;
  // Something to read while idle is a notice, or the server's last words
  // and the end of the stream, which libpq reads in turn (the words
  // parsed first) and then marks the connection bad. A few looks suffice:
  // the server closes right after its last words.
  for (int look = 0; look < 4; ++look) {
    pollfd fd{PQsocket(conn_), POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0) return false;
    if (PQconsumeInput(conn_) != 1 || PQstatus(conn_) != CONNECTION_OK) return true;
    PQisBusy(conn_);
  }
  return PQstatus(conn_) != CONNECTION_OK;
}

bool Connection::Connect(std::string& why) {
  connectFailed_ = true;
  noAnswer_ = false;
  Close();
  const std::string info = instanceConnInfo(instance_);
  const std::string timeout = std::to_string(std::max(2, timeouts_.connectSeconds));
  std::vector<std::pair<std::string, std::string>> settings{
      {"statement_timeout", std::to_string(std::max(0, timeouts_.statementMs))}};
  settings.insert(settings.end(), settings_.begin(), settings_.end());
  // The settings go with the connection's start, after the options the
  // instance gives (the later of two settings of one name wins).
  bool service = std::getenv("PGSERVICE") != nullptr;
  std::string options;
  char* err = nullptr;
  if (PQconninfoOption* given = PQconninfoParse(info.c_str(), &err)) {
    for (PQconninfoOption* o = given; o->keyword; ++o) {
      if (!o->val || !*o->val) continue;
      if (std::string_view(o->keyword) == "service") service = true;
      if (std::string_view(o->keyword) == "options") options = o->val;
    }
    PQconninfoFree(given);
  }
  if (err) PQfreemem(err);
  if (options.empty())
    if (const char* env = std::getenv("PGOPTIONS")) options = env;
  if (!service)
    for (const auto& [name, value] : settings) options += (options.empty() ? "-c " : " -c ") + name + "=" + value;
  // The first dbname is the whole connection text (expanded); what follows
  // overrides it: the textbase's database, the engine's timeout.
  std::vector<const char*> keys{"dbname", "connect_timeout", "client_encoding", "fallback_application_name"};
  std::vector<const char*> values{info.c_str(), timeout.c_str(), "UTF8", "quillon"};
  if (!database_.empty()) {
    keys.push_back("dbname");
    values.push_back(database_.c_str());
  }
  if (!service) {
    keys.push_back("options");
    values.push_back(options.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
  ++generation_;
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    why = conn_ ? Why(PQerrorMessage(conn_)) : std::string("out of memory");
    noAnswer_ = NoServerAnswered(why);
    Close();
    return false;
  }
  // The server's notices (a warning of a statement that still did its
  // work) are nobody's to read: the program reports failures, not notices.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  const auto runNow = [this, &why](const char* sql, const Params& params, Result* out = nullptr) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    if (PQsendQueryParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0) &&
        Collect(out, why))
      return true;
    if (why.empty()) why = Why(PQerrorMessage(conn_));
    Close();
    return false;
  };
  for (const auto& [name, value] : service ? settings : decltype(settings){})
    if (!runNow("SELECT pg_catalog.set_config($1, $2, false)", Params{name, value})) return false;
  if (!onConnect_.empty()) {
    Result answer;
    if (!runNow(onConnect_.c_str(), onConnectParams_ ? onConnectParams_() : Params{}, &answer)) return false;
    if (onConnectAnswer_) onConnectAnswer_(answer);
  }
  connectFailed_ = false;
  everConnected_ = true;
  return true;
}

bool Connection::WaitReadable(int ms, std::string& why) {
  pollfd fd{PQsocket(conn_), POLLIN, 0};
  for (;;) {
    const int n = ::poll(&fd, 1, ms);
    if (n > 0) return true;
    if (n == 0) {
      why = "no answer within " + std::to_string(ms / 1000) + " seconds";
      return false;
    }
    if (errno != EINTR) {
      why = "the connection failed";
      return false;
    }
  }
}

// Reads the statement's results: its last result (or the first COPY state)
// goes to `out`; an error's text and SQLSTATE are kept. A server that gives
// no answer within the statement timeout (plus a grace the server needs to
// enforce the timeout itself) is cancelled, and when it still says nothing
// the connection is dropped.
bool Connection::Collect(Result* out, std::string& why, bool pipeline, std::vector<bool>* each,
                         std::vector<Result>* rows) {
  const bool limited = timeouts_.statementMs > 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeouts_.statementMs + 5000);
  bool ok = true;
  bool stepOk = true;  // the pipeline's statement being read
  Result stepRows;     // its rows (`rows`)
  stopped_ = false;
  for (;;) {
    while (PQisBusy(conn_)) {
      int wait = -1;
      if (limited) {
        wait = static_cast<int>(
            std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
      }
      // The watch is asked between slices of the wait; once it said stop,
      // the server is asked to cancel and its answer (an error) awaited.
      const bool watching = watch_ && !stopped_;
      if (watching && (wait < 0 || wait > watchEveryMs_)) {
        pollfd fd{PQsocket(conn_), POLLIN, 0};
        const int n = ::poll(&fd, 1, watchEveryMs_);
        if (n == 0 || (n < 0 && errno == EINTR)) {
          if (watch_()) {
            stopped_ = true;
            if (PGcancel* cancel = PQgetCancel(conn_)) {
              char buffer[256];
              PQcancel(cancel, buffer, sizeof buffer);
              PQfreeCancel(cancel);
            }
          }
          continue;
        }
      } else if (!WaitReadable(wait, why)) {
        if (PGcancel* cancel = PQgetCancel(conn_)) {
          char buffer[256];
          PQcancel(cancel, buffer, sizeof buffer);
          PQfreeCancel(cancel);
        }
        std::string ignored;
        if (!WaitReadable(2000, ignored)) {
          why = "no answer within " + std::to_string((timeouts_.statementMs + 5000) / 1000) + " seconds";
          timedOut_ = true;
          Close();
          return false;
        }
      }
      if (!PQconsumeInput(conn_)) {
        why = Why(PQerrorMessage(conn_));
        return false;
      }
    }
    PGresult* res = PQgetResult(conn_);
    // In a pipeline, null ends one statement's results; its sync ends all.
    if (!res) {
      if (!pipeline) break;
      if (each) each->push_back(stepOk);
      if (rows) rows->push_back(std::move(stepRows));
      stepRows = Result();
      stepOk = true;
      continue;
    }
    const ExecStatusType status = PQresultStatus(res);
    if (status == PGRES_PIPELINE_SYNC) {
      PQclear(res);
      break;
    }
    if (status == PGRES_PIPELINE_ABORTED) {
      // Skipped after an earlier statement of the pipeline failed.
      ok = stepOk = false;
      PQclear(res);
      continue;
    }
    if (status == PGRES_COPY_OUT || status == PGRES_COPY_IN) {
      if (out) *out = Result(res);
      else PQclear(res);
      return true;
    }
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
      if (ok) {
        const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        sqlState_ = state ? state : "";
        why = stopped_ ? std::string("the query was stopped") : Why(PQresultErrorMessage(res));
      }
      ok = stepOk = false;
      PQclear(res);
      continue;
    }
    if (rows && pipeline) stepRows = Result(res);
    else if (out) *out = Result(res);
    else PQclear(res);
  }
  return ok;
}

bool Connection::Exec(std::string_view sql, const Params& params, Result* out, std::string& why, Format format) {
  return AfterPending(why, [&] {
    sqlState_.clear();
    if (!Ensure(why)) return false;
    Yield();
    const std::string text(sql);
    Notice(text);
    const bool alone = queue_.empty();
    // Should the connection prove broken (a server that went away and came
    // back since the last statement), a statement the server cannot have
    // carried out goes once more on a new connection.
    std::deque<Queued> again;
    const bool redo = Redoable(text, again);
    timedOut_ = false;
    bool named = false;
    if (Run(text, params, out, why, format, named)) return true;
    if (redo && !Connected() && !timedOut_ && !stopped_) {
      const std::string broke = why, brokeState = sqlState_;
      if (!Connect(why)) {
        // Still away: the failure is the break, which the next call, not
        // this one, reports as a server that cannot be reached.
        why = broke;
        sqlState_ = brokeState;
        connectFailed_ = false;
        return false;
      }
      queue_ = std::move(again);
      why.clear();
      return Run(text, params, out, why, format, named);
    }
    // Prepared before another session changed the columns it answers with
    // (feature_not_supported: "cached plan must not change result type"):
    // outside a transaction it goes again, prepared anew.
    if (!named || sqlState_ != "0A000" || !Connected()) return false;
    Forget();
    if (!alone || PQtransactionStatus(conn_) != PQTRANS_IDLE) return false;
    sqlState_.clear();
    why.clear();
    return Run(text, params, out, why, format, named);
  });
}

bool Connection::Run(const std::string& sql, const Params& params, Result* out, std::string& why, Format format,
                     bool& named) {
  // Named in the order they go: the queued statements first.
  if (!queue_.empty()) return Pipeline(&sql, &params, out, why, format, named);
  const Naming naming = Name(sql, params.size());
  named = !naming.name.empty();
  if (naming.prepare) return Pipeline(&sql, &params, out, why, format, named, &naming);
  std::vector<const char*> values;
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  const int n = static_cast<int>(values.size()), binary = format == Format::kBinary ? 1 : 0;
  if (!(named ? PQsendQueryPrepared(conn_, naming.name.c_str(), n, values.data(), nullptr, nullptr, binary)
              : PQsendQueryParams(conn_, sql.c_str(), n, nullptr, values.data(), nullptr, nullptr, binary))) {
    why = Why(PQerrorMessage(conn_));
    return false;
  }
  return Collect(out, why);
}

bool Connection::Redoable(const std::string& sql, std::deque<Queued>& again) const {
  if (!redo_ || !Connected() || PQtransactionStatus(conn_) != PQTRANS_IDLE) return false;
  const auto ends = [](const std::string& text) {
    const FirstWord first(text);
    return first == "COMMIT" || first == "END" || first == "ROLLBACK" || first == "PREPARE";
  };
  const auto reads = [](const std::string& text) {
    const FirstWord first(text);
    if (!(first == "SELECT" || first == "WITH" || first == "VALUES" || first == "SHOW")) return false;
    for (const char* word : {"INSERT", "UPDATE", "DELETE", "INTO", "MERGE"})
      if (hasWord(text, word)) return false;
    return true;
  };
  const FirstWord first(sql);
  if (queue_.empty()) {
    // No transaction is open: a read, or the BEGIN of one.
    if (held_) return false;
    return first == "BEGIN" || first == "START" || reads(sql);
  }
  // Reads alone, outside any transaction.
  if (!held_ && reads(sql) &&
      std::all_of(queue_.begin(), queue_.end(), [&reads](const Queued& q) { return reads(q.sql); })) {
    again = queue_;
    return true;
  }
  // A transaction that begins with this pipeline: the server rolled back
  // whatever of it arrived when the connection broke, unless it ends in it.
  const FirstWord opens(queue_.front().sql);
  if (!(opens == "BEGIN" || opens == "START") || ends(sql)) return false;
  for (const Queued& q : queue_)
    if (ends(q.sql)) return false;
  again = queue_;
  return true;
}

Connection::Naming Connection::Name(const std::string& sql, size_t params) {
  if (!planOnce(sql, params)) return {};
  const auto it = statements_.find(sql);
  if (it == statements_.end()) {
    // Seen once; a connection that kept too many texts starts afresh.
    if (statements_.size() >= kStatementTexts) Forget();
    statements_.emplace(sql, Statement{});
    return {};
  }
  // Ready, or prepared earlier in the pipeline being sent.
  if (it->second.ready || it->second.sent) return {it->second.name, false};
  // A new name at every try: a prepare whose answer was not read may
  // still have made the last.
  it->second.name = "s" + std::to_string(++names_);
  it->second.sent = true;
  return {it->second.name, true};
}

void Connection::Notice(std::string_view sql) {
  const FirstWord first(sql);
  if (first == "CREATE" || first == "ALTER" || first == "DROP" || first == "DISCARD" || first == "DEALLOCATE")
    Forget();
}

void Connection::Forget() {
  for (const auto& [text, statement] : statements_)
    if (statement.ready) deallocate_ = true;
  statements_.clear();
}

uint64_t Connection::Queue(std::string sql, Params params, Take take) {
  // A statement queued is one that goes out: a holder gives its hold up
  // first, ahead of it.
  Yield();
  Notice(sql);
  queue_.push_back({++tickets_, std::move(sql), std::move(params), std::move(take)});
  return tickets_;
}

bool Connection::Unqueue(uint64_t ticket) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it)
    if (it->ticket == ticket) {
      queue_.erase(it);
      return true;
    }
  return false;
}

bool Connection::SendQueued(std::string& why) {
  return AfterPending(why, [&] {
    if (conn_) Yield();
    if (queue_.empty()) return true;
    sqlState_.clear();
    if (!Ensure(why)) return false;
    bool named = false;
    return Pipeline(nullptr, nullptr, nullptr, why, Format::kText, named);
  });
}

bool Connection::Pipeline(const std::string* sql, const Params* params, Result* out, std::string& why,
                          Format format, bool& named, const Naming* naming) {
  std::deque<Queued> sending;
  sending.swap(queue_);
  // The statements' places in the pipeline: what each prepare made, and
  // the DEALLOCATE ALL ahead of them.
  struct Made {
    size_t step;
    const std::string* sql;
    std::string name;
  };
  std::vector<Made> made;
  // The queued statements whose rows are taken, and their steps.
  std::vector<std::pair<size_t, const Queued*>> takers;
  size_t steps = 0, deallocated = SIZE_MAX;
  bool anyNamed = false, someNamed = false;
  const auto send = [&](const std::string& text, const Params& ps, Format f, const Naming& naming) {
    std::vector<const char*> values;
    for (const auto& p : ps) values.push_back(p ? p->c_str() : nullptr);
    const int n = static_cast<int>(values.size()), binary = f == Format::kBinary ? 1 : 0;
    if (naming.prepare) {
      if (deallocate_ && deallocated == SIZE_MAX) {
        if (PQsendQueryParams(conn_, "DEALLOCATE ALL", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) return false;
        deallocated = steps++;
      }
      // Typed as the unnamed statement would be: by the server, from the
      // text, with as many values as given.
      if (PQsendPrepare(conn_, naming.name.c_str(), text.c_str(), n, nullptr) != 1) return false;
      made.push_back({steps++, &text, naming.name});
    }
    ++steps;
    if (naming.name.empty())
      return PQsendQueryParams(conn_, text.c_str(), n, nullptr, values.data(), nullptr, nullptr, binary) == 1;
    anyNamed = someNamed = true;
    return PQsendQueryPrepared(conn_, naming.name.c_str(), n, values.data(), nullptr, nullptr, binary) == 1;
  };
  bool sent = PQenterPipelineMode(conn_) == 1;
  for (const Queued& q : sending) {
    sent = sent && send(q.sql, q.params, Format::kText, Name(q.sql, q.params.size()));
    if (q.take) takers.emplace_back(steps - 1, &q);
  }
  if (sql) {
    anyNamed = false;
    sent = sent && send(*sql, *params, format, naming ? *naming : Name(*sql, params->size()));
    named = anyNamed;
  }
  if (!sent || PQpipelineSync(conn_) != 1) {
    // Only a connection that failed refuses them: it goes.
    why = Why(PQerrorMessage(conn_));
    Close();
    return false;
  }
  std::vector<bool> each;
  std::vector<Result> rows;
  const bool ok = Collect(nullptr, why, true, &each, &rows);
  if (!conn_) return false;  // no answer: Collect dropped the connection
  // Only what the server answered for is kept.
  const auto done = [&each](size_t step) { return step < each.size() && each[step]; };
  if (sql && out && done(steps - 1)) *out = std::move(rows[steps - 1]);
  for (const auto& [step, q] : takers)
    if (done(step)) q->take(rows[step]);
  if (done(deallocated)) deallocate_ = false;
  for (const Made& m : made) {
    const auto it = statements_.find(*m.sql);
    if (it == statements_.end() || it->second.name != m.name) continue;
    it->second.ready = done(m.step);
    it->second.sent = false;
  }
  // A statement run by name whose answer's columns changed (Exec).
  if (!ok && someNamed && sqlState_ == "0A000") Forget();
  if (PQexitPipelineMode(conn_) != 1) {
    // Left inside the pipeline (the connection failed while it was read).
    if (ok) why = Why(PQerrorMessage(conn_));
    Close();
    return false;
  }
  return ok;
}

bool Connection::ExecScript(std::string_view sql, std::string& why) {
  return AfterPending(why, [&] {
    sqlState_.clear();
    if (!Ensure(why) || !SendQueued(why)) return false;
    // Table definitions.
    Forget();
    const std::string text(sql);
    if (!PQsendQuery(conn_, text.c_str())) {
      why = Why(PQerrorMessage(conn_));
      return false;
    }
    return Collect(nullptr, why);
  });
}

std::string Connection::QuoteIdent(std::string_view name) {
  std::string why;
  if (!Ensure(why)) return {};
  char* quoted = PQescapeIdentifier(conn_, name.data(), name.size());
  if (!quoted) return {};
  std::string out(quoted);
  PQfreemem(quoted);
  return out;
}

bool Connection::CopyOut(std::string_view sql, const std::function<bool(const char*, int)>& sink, std::string& why) {
  return AfterPending(why, [&] {
    sqlState_.clear();
    if (!Ensure(why) || !SendQueued(why)) return false;
    const std::string text(sql);
    Result state;
    if (!PQsendQuery(conn_, text.c_str()) || !Collect(&state, why)) {
      if (why.empty()) why = Why(PQerrorMessage(conn_));
      return false;
    }
    const int idle = std::max(timeouts_.statementMs, 60000);
    for (;;) {
      char* buffer = nullptr;
      const int n = PQgetCopyData(conn_, &buffer, 1);
      if (n > 0) {
        const bool more = sink(buffer, n);
        PQfreemem(buffer);
        if (!more) {
          // The receiver failed: the rest is not wanted, and this connection
          // is in the middle of a COPY, so it goes.
          Close();
          if (why.empty()) why = "the copy was stopped";
          return false;
        }
      } else if (n == 0) {
        if (!WaitReadable(idle, why) || !PQconsumeInput(conn_)) {
          if (why.empty()) why = Why(PQerrorMessage(conn_));
          Close();
          return false;
        }
      } else if (n == -1) {
        return Collect(nullptr, why);
      } else {
        why = Why(PQerrorMessage(conn_));
        return false;
      }
    }
  });
}

bool Connection::CopyInBegin(std::string_view sql, std::string& why) {
  return AfterPending(why, [&] {
    sqlState_.clear();
    if (!Ensure(why) || !SendQueued(why)) return false;
    const std::string text(sql);
    if (!PQsendQuery(conn_, text.c_str()) || !Collect(nullptr, why)) {
      if (why.empty()) why = Why(PQerrorMessage(conn_));
      return false;
    }
    return true;
  });
}

bool Connection::CopyInPut(const char* data, int size, std::string& why) {
  if (PQputCopyData(conn_, data, size) == 1) return true;
  why = Why(PQerrorMessage(conn_));
  return false;
}

bool Connection::CopyInEnd(std::string& why) {
  if (PQputCopyEnd(conn_, nullptr) != 1) {
    why = Why(PQerrorMessage(conn_));
    return false;
  }
  return Collect(nullptr, why);
}

bool Connection::AfterPending(std::string& why, const std::function<bool()>& call) {
  if (!pending_) return call();
  std::string late;
  const bool matters = pendingMatters_;
  const bool settled = Settle(late);
  const std::string lateState = sqlState_;
  const bool ok = call();
  if (settled || !matters) return ok;
  why = late;
  sqlState_ = lateState;
  return false;
}

bool Connection::Feed() {
  // A megabyte at a time, and only once libpq has handed the last to the
  // socket: its buffer stays small however large the COPY.
  constexpr size_t kChunk = size_t{1} << 20;
  while (copyAt_ < copy_.size()) {
    if (PQflush(conn_) != 0) return true;
    const size_t n = std::min(kChunk, copy_.size() - copyAt_);
    if (PQputCopyData(conn_, copy_.data() + copyAt_, static_cast<int>(n)) != 1) return false;
    copyAt_ += n;
  }
  if (copyOpen_) {
    if (PQputCopyEnd(conn_, nullptr) != 1) return false;
    copyOpen_ = false;
    std::string().swap(copy_);
    copyAt_ = 0;
  }
  return true;
}

bool Connection::Pump() {
  if (!pending_ || !conn_) return true;
  // Failures are left to Settle, which reads the answer.
  if (!Feed() || copyOpen_ || PQflush(conn_) != 0) return false;
  return PQconsumeInput(conn_) == 0 || !PQisBusy(conn_);
}

bool Connection::Settle(std::string& why) {
  if (!pending_) return true;
  pending_ = false;
  sqlState_.clear();
  if (!conn_) {
    why = "the connection to the server was lost";
    return false;
  }
  // The rest of the statement goes out; the server's answers meanwhile are
  // read, so that neither side waits on a full socket.
  const int ms = timeouts_.statementMs > 0 ? timeouts_.statementMs + 5000 : -1;
  for (;;) {
    if (!Feed()) {
      why = Why(PQerrorMessage(conn_));
      Close();
      return false;
    }
    const int left = PQflush(conn_);
    if (left == 0 && !copyOpen_) break;
    pollfd fd{PQsocket(conn_), POLLIN | POLLOUT, 0};
    const int n = left < 0 ? -1 : ::poll(&fd, 1, ms);
    if (n < 0 && left > 0 && errno == EINTR) continue;
    if (n <= 0 || ((fd.revents & POLLIN) && !PQconsumeInput(conn_))) {
      why = n == 0 ? "no answer within " + std::to_string(ms / 1000) + " seconds" : Why(PQerrorMessage(conn_));
      Close();
      return false;
    }
  }
  PQsetnonblocking(conn_, 0);
  return Collect(nullptr, why);
}

bool Connection::CopyInAsync(std::string_view sql, std::string data, std::string& why) {
  if (!CopyInBegin(sql, why)) return false;
  // Handed to libpq as the socket takes it (Pump, Settle).
  PQsetnonblocking(conn_, 1);
  pending_ = true;
  pendingMatters_ = true;
  copyOpen_ = true;
  copy_ = std::move(data);
  copyAt_ = 0;
  Pump();
  return true;
}

bool Connection::SendAsync(std::string_view sql, const Params& params, std::string& why, bool answerMatters) {
  return AfterPending(why, [&] {
    sqlState_.clear();
    if (!Ensure(why) || !SendQueued(why)) return false;
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    const std::string text(sql);
    PQsetnonblocking(conn_, 1);
    if (!PQsendQueryParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0)) {
      why = Why(PQerrorMessage(conn_));
      Close();
      return false;
    }
    pending_ = true;
    pendingMatters_ = answerMatters;
    Pump();
    return true;
  });
}

}  // namespace engine::pg
