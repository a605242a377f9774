// Engine store: the PostgreSQL back end's term index (TermIndex) and the
// index tables' definitions. Sort keys and folds are the engine's own bytes
// (ICU sort keys, folded texts) kept as bytea, so that every comparison and
// every order is by bytes, as SQLite's BLOB and BINARY columns compare, and
// never by the server's collation.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_express.h"
#include "engine/src/store/server/pg_index_sql.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

using namespace pgindex;

// The term index: one row an entry, in two orders. Its primary key orders
// it by key, with the record and entry in it, so that a walk in key order
// (the sort), a range and a field's records are read from that B-tree
// alone. The second B-tree, term_keys_fold, finds the fold a search
// matches: it holds the field and fold only, so that the server keeps each
// fold once with the list of its rows (B-tree deduplication, about a
// quarter of a B-tree with the record and entry in it) and a search reads
// those rows' record and entry from the table. Then the word index (a
// tsvector per record under a GIN index: pg_words.cpp) and the word list.
// Texts are bytea, as the records' are: they take any byte and compare as
// bytes.
const char* const kPgIndexTables =
    "CREATE TABLE term_keys (fno integer NOT NULL, sortkey bytea NOT NULL, recno integer NOT NULL, "
    "entry bigint NOT NULL, display bytea NOT NULL, fold bytea NOT NULL, PRIMARY KEY (fno, sortkey, recno, entry));\n"
    "CREATE INDEX term_keys_fold ON term_keys (fno, fold);\n"
    "CREATE TABLE words (rowid bigint PRIMARY KEY, vec tsvector NOT NULL);\n"
    "CREATE INDEX words_vec ON words USING gin (vec);\n"
    "CREATE TABLE word_list (fno integer NOT NULL, word bytea NOT NULL, sortkey bytea NOT NULL, "
    "PRIMARY KEY (fno, word));\n"
    "CREATE INDEX word_order ON word_list (fno, sortkey);\n";

namespace {

// The indexes a first load builds after its rows, each built only where
// it is missing, and the table each is built on.
struct BulkIndex {
  const char* table;
  const char* build;
};
constexpr BulkIndex kBulkIndexes[] = {
    // The key B-tree is built first and then becomes the primary key (that
    // takes its table's whole lock, so it waits for a fold B-tree's build
    // beside it to commit).
    {"term_keys",
     "DO $$BEGIN IF to_regclass('term_keys_pkey') IS NULL THEN "
     "CREATE UNIQUE INDEX term_keys_pkey ON term_keys (fno, sortkey, recno, entry); "
     "ALTER TABLE term_keys ADD CONSTRAINT term_keys_pkey PRIMARY KEY USING INDEX term_keys_pkey; "
     "END IF; END$$"},
    {"term_keys", "CREATE INDEX IF NOT EXISTS term_keys_fold ON term_keys (fno, fold)"},
    {"words", "CREATE INDEX IF NOT EXISTS words_vec ON words USING gin (vec)"}};
constexpr const char* kBuildMemory = "SET LOCAL maintenance_work_mem = '256MB'";

// Outside a transaction: whichever is missing is built at the same time as
// the others, each on a connection of its own. False when any build did
// not end (a connection refused or lost, a lock or statement timeout):
// what did end stays, and the caller builds the rest its own way.
bool buildApart(PgDb& db) {
  pg::Connection& conn = db.Conn();
  std::string why;
  pg::Result r;
  if (!conn.Exec(std::string("SELECT ") + kBulkIndexesThere, {}, &r, why) || r.Rows() != 1) return false;
  if (r.Bool(0, 0)) return true;
  // Each in a transaction of its own. Its SHARE lock keeps writers out and
  // conflicts with the one-transaction builder's lock below, not with the
  // other builds, which run beside it: they are independent, and each is
  // mostly one long sort.
  constexpr size_t kBuilds = std::size(kBulkIndexes);
  std::unique_ptr<pg::Connection> builders[kBuilds];
  bool built[kBuilds] = {};
  std::thread threads[kBuilds];
  for (size_t i = 0; i < kBuilds; ++i) {
    builders[i] = conn.Sibling();
    // A build cut off is not run again on a new connection: the caller's
    // way builds what is missing.
    builders[i]->SetRedo(false);
    threads[i] = std::thread([&, i] {
      const BulkIndex& index = kBulkIndexes[i];
      const std::string script = std::string("BEGIN; ") + kBuildMemory + "; LOCK TABLE " + index.table +
                                 " IN SHARE MODE; " + index.build + "; COMMIT";
      std::string failed;
      built[i] = builders[i]->ExecScript(script, failed);
    });
  }
  for (std::thread& t : threads) t.join();
  return std::all_of(std::begin(built), std::end(built), [](bool b) { return b; });
}

}  // namespace

bool pgindex::buildBulkIndexes(PgDb& db) {
  if (!db.InTransaction() && buildApart(db)) return true;
  // Locked against a second builder (the lock conflicts with itself) and
  // against writers; each build is skipped where its index is there.
  Txn txn(db);
  if (!txn.Ok() || !db.Run("LOCK TABLE term_keys, words IN SHARE ROW EXCLUSIVE MODE") || !db.Run(kBuildMemory))
    return false;
  for (const BulkIndex& index : kBulkIndexes)
    if (!db.Run(index.build)) return false;
  return txn.Commit();
}

void pgindex::dropBulkIndexesForLoad(PgDb& db, bool& dropped) {
  dropped = false;
  if (db.InTransaction()) return;
  // Only where both indexes are empty (building them again after bulk work
  // on a textbase that has rows in them would cost more than it saves),
  // and the login owns the tables (may build them again). Anyone connected
  // now may be reading them; anyone who opens the textbase later finds
  // them missing and builds them first. Asked once outside a transaction,
  // the usual answer (no) costs one round trip; asked again under the lock.
  static const std::string kWhether =
      std::string("SELECT NOT EXISTS (SELECT 1 FROM term_keys) AND NOT EXISTS (SELECT 1 FROM words) AND "
                  "pg_has_role((SELECT relowner FROM pg_catalog.pg_class WHERE oid = 'term_keys'::regclass), "
                  "'USAGE') AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity WHERE datname = "
                  "current_database() AND pid <> pg_backend_pid() AND backend_type = 'client backend') AND ") +
      kBulkIndexesThere;
  std::string why;
  pg::Result r;
  pg::Connection& conn = db.Conn();
  const auto whether = [&] { return conn.Exec(kWhether, {}, &r, why) && r.Rows() == 1 && r.Bool(0, 0); };
  if (!whether() || !conn.Exec("BEGIN", why)) return;
  dropped = conn.Exec("LOCK TABLE term_keys, words IN ACCESS EXCLUSIVE MODE NOWAIT", why) && whether() &&
            conn.Exec("ALTER TABLE term_keys DROP CONSTRAINT term_keys_pkey", why) &&
            conn.Exec("DROP INDEX term_keys_fold, words_vec", why) && conn.Exec("COMMIT", why);
  if (!dropped) conn.Exec("ROLLBACK", why);
}

namespace {

// Before the term index is read: the rows held go in, and indexes an
// express load dropped are built.
bool readable(PgDb& db) {
  return pgTables().terms->termWriteHeld(db) && bulkIndexesBack(db);
}

// Rows of a statement to a sink of record numbers.
bool recnosTo(PgDb& db, std::string_view sql, const pg::Params& params, const RecnoSink& sink) {
  pg::Result r;
  if (!db.Run(sql, params, &r)) return false;
  for (int i = 0, n = r.Rows(); i < n; ++i) sink(static_cast<int32_t>(r.Int(i, 0)));
  return true;
}

// The fold every text starting with `prefix` sorts below: 0xFF never occurs
// in UTF-8.
std::string pastPrefix(std::string_view prefix) { return std::string(prefix) + '\xFF'; }

}  // namespace

// --- held rows ------------------------------------------------------------
// While a write transaction is open the term rows are held in the
// connection's term slot, a line each ("fno recno entry key fold display",
// tab-separated, the texts in hex). A write batch's group sends them with
// COPY, sorted by the primary key, as parts between its records
// (PgDb::SendEarly), when it commits or before the term index is read; a
// Txn's go in one statement queued ahead of its next statement
// (queueHeldTerms), so that a record's rows cost no statement of their
// own. Rows written while a savepoint is open stay in the slot behind a
// line "W" (written up to here, markHeldWritten): a rollback of the
// savepoint cuts the slot back, mark and all, and so holds them again, as
// the tables lose them.

namespace {

constexpr std::string_view kWrittenMark = "W\n";

struct HeldTerm {
  std::string_view fno, recno, entry, key, fold, display;  // the line's fields (texts in hex)
};

// The fields of a held line (without its newline).
HeldTerm heldTerm(std::string_view line) {
  std::string_view f[6];
  for (int i = 0; i < 6; ++i) {
    const size_t tab = i < 5 ? line.find('\t') : line.size();
    f[i] = line.substr(0, tab);
    line.remove_prefix(std::min(tab + 1, line.size()));
  }
  return {f[0], f[1], f[2], f[3], f[4], f[5]};
}

// Where the slot's rows not written yet start: after its last mark. "W"
// is neither a digit nor a hex digit, so the last one in the slot is the
// last mark.
size_t unwrittenStart(const std::string& slot) {
  const size_t mark = slot.rfind(kWrittenMark[0]);
  return mark == std::string::npos ? 0 : mark + kWrittenMark.size();
}

// Sends lines of COPY text to a table.
bool copyRows(PgDb& db, const char* sql, const std::string& rows) {
  std::string why;
  pg::Connection& conn = db.Conn();
  if (!conn.CopyInBegin(sql, why)) return db.Fail(why);
  bool ok = true;
  constexpr size_t kChunk = 1 << 20;
  for (size_t at = 0; ok && at < rows.size(); at += kChunk)
    ok = conn.CopyInPut(rows.data() + at, static_cast<int>(std::min(kChunk, rows.size() - at)), why);
  // The end is sent even after a failed chunk: it ends the COPY state.
  std::string endWhy;
  const bool ended = conn.CopyInEnd(endWhy);
  if (!ok) return db.Fail(why);
  return ended || db.Fail(endWhy);
}

// Rows sent inside a savepoint stay behind a mark, so that its rollback
// holds them again; else the slot empties.
void markHeldWritten(PgDb& db, std::string& slot) {
  if (db.InSavepoint()) {
    slot += kWrittenMark;
  } else {
    slot.clear();
    db.HeldTermRecnos().clear();
  }
}

}  // namespace

bool PgTermIndex::termAdd(Db& dbAny, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                          std::string_view fold, std::string_view display) {
  PgDb& db = PgDb::Of(dbAny);
  if (db.HoldsIndexRows()) {
    std::string& slot = db.Held(PgDb::kHeldTerms);
    appendNumber(fno, slot) += '\t';
    appendNumber(recno, slot) += '\t';
    appendNumber(entry, slot) += '\t';
    appendHex(sortkey, slot);
    slot += '\t';
    appendHex(fold, slot);
    slot += '\t';
    appendHex(display, slot);
    slot += '\n';
    db.HeldTermRecnos().insert(recno);
    return true;
  }
  return db.Run(
      "INSERT INTO term_keys (fno, sortkey, recno, entry, display, fold) VALUES ($1, $2::bytea, $3, $4, $5::bytea, "
      "$6::bytea)",
      {num(fno), bytes(sortkey), num(recno), num(entry), bytes(display), bytes(fold)});
}

void pgindex::queueHeldTerms(PgDb& db) {
  std::string& slot = db.Held(PgDb::kHeldTerms);
  const size_t from = unwrittenStart(slot);
  if (from == slot.size()) return;
  // The arrays' literals are made straight from the held lines: the
  // numbers are their decimal text, the texts their hex behind an escaped
  // "\x" (a bytea[] element in quotes).
  constexpr size_t kColumns = 6;
  constexpr bool kText[kColumns] = {false, true, false, false, true, true};
  std::string arrays[kColumns];
  const size_t held = slot.size() - from;
  for (size_t c = 0; c < kColumns; ++c) {
    // Room enough as a rule (a text column's hex is a part of the lines, a
    // number column's digits a small part); a literal grows past it where
    // it must.
    arrays[c].reserve(kText[c] ? held + held / 4 : held / 4 + 2);
    arrays[c] += '{';
  }
  for (size_t at = from; at < slot.size();) {
    const size_t end = slot.find('\n', at);
    const HeldTerm t = heldTerm(std::string_view(slot).substr(at, end - at));
    at = end + 1;
    const std::string_view fields[kColumns] = {t.fno, t.key, t.recno, t.entry, t.display, t.fold};
    for (size_t c = 0; c < kColumns; ++c) {
      std::string& a = arrays[c];
      if (a.size() > 1) a += ',';
      if (!kText[c]) a += fields[c];
      else (a += "\"\\\\x").append(fields[c]) += '"';
    }
  }
  for (std::string& a : arrays) a += '}';
  db.Conn().Queue(
      "INSERT INTO term_keys (fno, sortkey, recno, entry, display, fold) SELECT * FROM unnest($1::int[], "
      "$2::bytea[], $3::int[], $4::bigint[], $5::bytea[], $6::bytea[])",
      {std::move(arrays[0]), std::move(arrays[1]), std::move(arrays[2]), std::move(arrays[3]), std::move(arrays[4]),
       std::move(arrays[5])});
  markHeldWritten(db, slot);
}

namespace {

constexpr const char* kCopyKeysSql = "COPY term_keys (fno, sortkey, recno, entry, display, fold) FROM STDIN";

// Writes the slot's rows not written yet (`parts`: makes them parts to
// send instead).
bool writeHeldTerms(PgDb& db, std::deque<PgPart>* parts) {
  std::string& slot = db.Held(PgDb::kHeldTerms);
  const size_t from = unwrittenStart(slot);
  if (from == slot.size()) {
    if (slot.empty()) db.HeldTermRecnos().clear();
    return true;
  }
  std::vector<HeldTerm> rows;
  for (size_t at = from; at < slot.size();) {
    const size_t end = slot.find('\n', at);
    rows.push_back(heldTerm(std::string_view(slot).substr(at, end - at)));
    at = end + 1;
  }
  // The rows go in the order of the primary key, so that its B-tree takes
  // them a page after another rather than all over itself (the texts are
  // hex, which orders as their bytes; numbers are decimal without leading
  // zeros). Into a bare table they go sorted too: an exact term's rows
  // then lie together on a few heap pages, where the fold B-tree, which
  // holds each fold once, sends its reads.
  const auto number = [](std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  };
  const auto byKey = [&](std::string_view HeldTerm::*text) {
    return [&, text](const HeldTerm& a, const HeldTerm& b) {
      if (a.fno != b.fno) return number(a.fno, b.fno);
      if (a.*text != b.*text) return a.*text < b.*text;
      if (a.recno != b.recno) return number(a.recno, b.recno);
      return number(a.entry, b.entry);
    };
  };
  // COPY's text form: bytea in hex behind an escaped backslash.
  std::string keys;
  keys.reserve(slot.size() - from + rows.size() * 12);
  std::sort(rows.begin(), rows.end(), byKey(&HeldTerm::key));
  for (const HeldTerm& t : rows) {
    ((keys += t.fno) += '\t').append("\\\\x").append(t.key) += '\t';
    ((keys += t.recno) += '\t') += t.entry;
    keys.append("\t\\\\x").append(t.display);
    keys.append("\t\\\\x").append(t.fold) += '\n';
  }
  db.CountBulkTermRows(rows.size());
  if (parts) parts->push_back({kCopyKeysSql, {}, std::move(keys), true});
  else if (!copyRows(db, kCopyKeysSql, keys)) return false;
  markHeldWritten(db, slot);
  return true;
}

}  // namespace

bool PgTermIndex::termWriteHeld(Db& dbAny) {
  PgDb& db = PgDb::Of(dbAny);
  // A Txn's rows go ahead of its next statement, whoever sends it.
  return db.QueuesHeldRows() || writeHeldTerms(db, nullptr);
}

bool takeHeldTermParts(PgDb& db, std::deque<PgPart>& parts) { return writeHeldTerms(db, &parts); }

bool PgTermIndex::termWriteHeldOf(Db& dbAny, int32_t recno) {
  PgDb& db = PgDb::Of(dbAny);
  return !db.HeldTermRecnos().count(recno) || termWriteHeld(db);
}

bool PgTermIndex::termRemoveEntry(Db& dbAny, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                                  std::string_view fold) {
  PgDb& db = PgDb::Of(dbAny);
  // A row the same record write held is taken back: the last rows held,
  // all of that record (rows an earlier write of it held were written
  // before this write began).
  std::string& slot = db.Held(PgDb::kHeldTerms);
  if (!slot.empty()) {
    const std::string f = std::to_string(fno), r = std::to_string(recno), e = std::to_string(entry);
    std::string key, fd;
    appendHex(sortkey, key);
    appendHex(fold, fd);
    for (size_t end = slot.size(); end > 0;) {
      const size_t start = end >= 2 ? slot.rfind('\n', end - 2) : std::string::npos;
      const size_t from = start == std::string::npos ? 0 : start + 1;
      if (std::string_view(slot).substr(from, end - from) == kWrittenMark) break;
      const HeldTerm t = heldTerm(std::string_view(slot).substr(from, end - from - 1));
      if (t.recno != r) break;
      if (t.fno == f && t.entry == e && t.key == key && t.fold == fd) {
        slot.erase(from, end - from);
        return true;
      }
      end = from;
    }
  }
  pg::Result res;
  if (!bulkIndexesBack(db)) return false;
  if (!db.Run("DELETE FROM term_keys WHERE fno = $1 AND sortkey = $2::bytea AND recno = $3 AND entry = $4 "
              "AND fold = $5::bytea RETURNING 1",
              {num(fno), bytes(sortkey), num(recno), num(entry), bytes(fold)}, &res))
    return false;
  if (res.Rows() > 0) return true;
  // Filed under keys it no longer makes: found by its place.
  return db.Run("DELETE FROM term_keys WHERE fno = $1 AND recno = $2 AND entry = $3",
                {num(fno), num(recno), num(entry)});
}

bool PgTermIndex::termRemoveField(Db& dbAny, uint16_t fno) {
  PgDb& db = PgDb::Of(dbAny);
  return termWriteHeld(db) &&
         db.Run("DELETE FROM term_keys WHERE fno = $1", {num(fno)});
}

bool PgTermIndex::termMatch(Db& dbAny, uint16_t fno, std::string_view fold, bool prefix, const RecnoSink& sink) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  if (!prefix) return recnosTo(db, "SELECT recno FROM term_keys WHERE fno = $1 AND fold = $2::bytea", {num(fno), bytes(fold)}, sink);
  return recnosTo(db, "SELECT recno FROM term_keys WHERE fno = $1 AND fold >= $2::bytea AND fold < $3::bytea",
                  {num(fno), bytes(fold), bytes(pastPrefix(fold))}, sink);
}

bool PgTermIndex::termMatchEntries(Db& dbAny, uint16_t fno, std::string_view fold, bool prefix,
                                   const EntrySink& sink) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  pg::Result r;
  const bool ok =
      prefix ? db.Run("SELECT recno, entry FROM term_keys WHERE fno = $1 AND fold >= $2::bytea AND fold < $3::bytea",
                      {num(fno), bytes(fold), bytes(pastPrefix(fold))}, &r)
             : db.Run("SELECT recno, entry FROM term_keys WHERE fno = $1 AND fold = $2::bytea", {num(fno), bytes(fold)},
                      &r);
  if (!ok) return false;
  for (int i = 0, n = r.Rows(); i < n; ++i) sink(static_cast<int32_t>(r.Int(i, 0)), static_cast<uint32_t>(r.Int(i, 1)));
  return true;
}

bool PgTermIndex::termRange(Db& dbAny, uint16_t fno, std::string_view from, std::string_view to,
                            const RecnoSink& sink) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  if (to.empty())
    return recnosTo(db, "SELECT recno FROM term_keys WHERE fno = $1 AND sortkey >= $2::bytea", {num(fno), bytes(from)},
                    sink);
  return recnosTo(db, "SELECT recno FROM term_keys WHERE fno = $1 AND sortkey >= $2::bytea AND sortkey < $3::bytea",
                  {num(fno), bytes(from), bytes(to)}, sink);
}

bool PgTermIndex::termAll(Db& dbAny, uint16_t fno, const RecnoSink& sink) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  return recnosTo(db, "SELECT recno FROM term_keys WHERE fno = $1", {num(fno)}, sink);
}

bool PgTermIndex::termOther(Db& dbAny, uint16_t fno, std::string_view fold, const RecnoSink& sink) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  return recnosTo(db, "SELECT recno FROM term_keys WHERE fno = $1 AND fold <> $2::bytea", {num(fno), bytes(fold)},
                  sink);
}

namespace {

// Rows of term_keys read in key order (or its reverse), a statement at a
// time, each continuing after the last row read (keyset pagination on the
// table's own order: every statement is one range of its primary key).
class KeyOrderReader {
 public:
  struct Row {
    std::string sortkey;
    int32_t recno;
    uint32_t entry;
    std::string display;
  };
  // The rows after `key` (or from it, `inclusive`); `backward`: before it
  // (or up to it), nearest first. `display`: the text shown comes along.
  KeyOrderReader(PgDb& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, bool display,
                 size_t batch)
      : db_(db), fno_(fno), backward_(backward), display_(display), batch_(batch), key_(key),
        inclusive_(inclusive) {}
  // The whole field from its start.
  KeyOrderReader(PgDb& db, uint16_t fno, bool display, size_t batch)
      : db_(db), fno_(fno), backward_(false), display_(display), batch_(batch), open_(true) {}

  // Replaces `r` with the next rows (binary: sortkey, recno, entry and the
  // display when asked for); none at the end; false on failure.
  bool NextResult(pg::Result& r) {
    r = pg::Result();
    if (done_) return true;
    const std::string columns = display_ ? "sortkey, recno, entry, display" : "sortkey, recno, entry";
    const char* order = backward_ ? " ORDER BY sortkey DESC, recno DESC, entry DESC LIMIT "
                                  : " ORDER BY sortkey, recno, entry LIMIT ";
    std::string sql = "SELECT " + columns + " FROM term_keys WHERE fno = $1";
    pg::Params params{num(fno_)};
    if (started_) {
      sql += backward_ ? " AND (sortkey, recno, entry) < ($2::bytea, $3, $4)"
                       : " AND (sortkey, recno, entry) > ($2::bytea, $3, $4)";
      params.push_back(bytes(lastKey_));
      params.push_back(num(lastRecno_));
      params.push_back(num(lastEntry_));
    } else if (!open_) {
      sql += backward_ ? (inclusive_ ? " AND sortkey <= $2::bytea" : " AND sortkey < $2::bytea")
                       : (inclusive_ ? " AND sortkey >= $2::bytea" : " AND sortkey > $2::bytea");
      params.push_back(bytes(key_));
    }
    sql += order + std::to_string(batch_);
    // Binary: the keys come as their bytes, with nothing to decode.
    if (!db_.Run(sql, params, &r, pg::Format::kBinary)) return false;
    const int n = r.Rows();
    if (static_cast<size_t>(n) < batch_) done_ = true;
    if (n > 0) {
      started_ = true;
      lastKey_.assign(r.Bytes(n - 1, 0));
      lastRecno_ = static_cast<int32_t>(r.BinaryInt(n - 1, 1));
      lastEntry_ = static_cast<uint32_t>(r.BinaryInt(n - 1, 2));
    }
    return true;
  }
  // Carries on after this row, as if it had been read last.
  void ResumeAfter(std::string_view key, int32_t recno, uint32_t entry) {
    started_ = true;
    lastKey_.assign(key);
    lastRecno_ = recno;
    lastEntry_ = entry;
  }
  // Replaces `out` with the next rows; empty at the end; false on failure.
  bool Next(std::vector<Row>& out) {
    out.clear();
    pg::Result r;
    if (!NextResult(r)) return false;
    const int n = r.Rows();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      out.push_back({std::string(r.Bytes(i, 0)), static_cast<int32_t>(r.BinaryInt(i, 1)),
                     static_cast<uint32_t>(r.BinaryInt(i, 2)), display_ ? std::string(r.Bytes(i, 3)) : std::string()});
    return true;
  }

 private:
  PgDb& db_;
  uint16_t fno_;
  bool backward_;
  bool display_;
  size_t batch_;
  std::string key_;
  bool inclusive_ = false;
  bool open_ = false;
  bool started_ = false;
  bool done_ = false;
  std::string lastKey_;
  int32_t lastRecno_ = 0;
  uint32_t lastEntry_ = 0;
};

// Rows the walk's first statement reads: many walks' batches, so that a
// sort of a large field costs few round trips.
constexpr size_t kWalkRows = kTermBatch * 8;
// The most rows a FETCH asks for. A FETCH's rows wait in the server's memory
// until they are all sent (it is a utility statement: its rows go through a
// store of its own), and past about a megabyte there each row cost it more:
// 65,536 rows a FETCH took about twice as long a row as 16,384. A row
// without its key takes about half the room of one with it.
constexpr size_t kFetchRows = kWalkRows * 4;
constexpr size_t kFetchRowsWithKeys = kWalkRows * 2;
static_assert(pgindex::kWalkFirstRows % kFetchRows == 0 && pgindex::kWalkFirstRowsWithKeys % kFetchRowsWithKeys == 0);

// The walk reads the field's first rows (pgindex::kWalkFirstRows) with one
// plain statement and the rest, if any, through one server cursor declared
// past them, planned once for the whole walk and for reading it all in key
// order (the index's own order), where statements of a keyset each were
// planned anew, and right after a load, with no statistics, each read and
// sorted the whole field again. Both live in a transaction: outside any,
// the walk opens a read-only one of its own; inside a read snapshot it uses
// that. While the walk
// lasts it lends the connection out (pg::Connection::SetYield): the first
// statement of anyone else, sent or queued, ends the walk's own
// transaction ahead of it,
// and the walk carries on by keyset after the last row it read, as it
// reads inside a write transaction (a cursor would not see the writes) and
// after a connection was lost (what a new connection then answers is what
// any other read gets).
class PgTermCursor final : public TermCursor {
 public:
  PgTermCursor(PgDb& db, uint16_t fno, bool withoutKeys)
      : db_(db), fno_(fno), reader_(db, fno, false, kWalkRows), withoutKeys_(withoutKeys) {}
  ~PgTermCursor() override { Release(); }
  PgTermCursor(const PgTermCursor&) = delete;
  PgTermCursor& operator=(const PgTermCursor&) = delete;

  bool Fill(std::vector<Entry>& out) override {
    while (out.size() < kTermBatch) {
      if (at_ == rows_.Rows()) {
        at_ = 0;
        if (!NextRows(rows_)) return false;
        if (rows_.Rows() == 0) break;
      }
      const int row = at_++;
      bool newKey = true;
      if (!withoutKeys_) {
        const std::string_view key = rows_.Bytes(row, 0);
        newKey = first_ || key != last_;
        if (newKey) last_.assign(key);
        first_ = false;
      }
      int32_t recno;
      uint32_t entry;
      RecnoEntry(rows_, row, recno, entry);
      out.push_back({recno, entry, newKey});
    }
    return true;
  }

 private:
  enum class Mode { kStart, kCursor, kKeyset, kDone };

  bool NextRows(pg::Result& r) {
    r = pg::Result();
    bothColumn_ = -1;  // keyset rows: sortkey, recno, entry
    switch (mode_) {
      case Mode::kStart:
        return Open(r);
      case Mode::kCursor:
        if (yielded_) return Keyset(r);
        return Fetch(r);
      case Mode::kKeyset:
        return reader_.NextResult(r);
      case Mode::kDone:
        return true;
    }
    return true;
  }

  bool Open(pg::Result& r) {
    if (db_.Writing()) {
      mode_ = Mode::kKeyset;
      return reader_.NextResult(r);
    }
    if (!db_.Connect()) return false;
    pg::Connection& conn = db_.Conn();
    // Another holder gives its hold up before this walk's statements queue.
    if (auto other = conn.TakeYield()) other();
    own_ = !db_.InTransaction();
    generation_ = conn.Generation();
    static std::atomic<uint64_t> walks{0};
    name_ = "quillon_walk_" + std::to_string(++walks);
    // Its own transaction, as a read snapshot's (PgDb::BeginRead), holds
    // one snapshot for all its statements (a write transaction reads by
    // keyset above), so that a statement beside the cursor sees the rows
    // the cursor reads.
    if (own_) conn.Queue("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // A row's record and entry come as one bigint (the record in its high
    // half; entries are 32-bit): one value for the server to send and
    // libpq to take in where there were two. A walk without keys sends
    // nothing else: a key is needed only to carry on by keyset, and is then
    // looked up (PlaceInSnapshot, Place).
    const std::string select = std::string("SELECT ") + (withoutKeys_ ? "" : "sortkey, ") +
                               "(recno::bigint << 32) | entry FROM term_keys WHERE fno = $1 ORDER BY sortkey, recno, entry";
    // The field's first rows come by one plain statement, which the server
    // sends as it reads them, where a FETCH's rows wait in a store of their
    // own until all are there (100,000 rows: 42 ms where the FETCHes took
    // 56): a field up to that long is read in one statement. A longer one
    // goes on through the cursor, declared past those rows.
    mode_ = Mode::kCursor;
    const size_t first = withoutKeys_ ? pgindex::kWalkFirstRows : pgindex::kWalkFirstRowsWithKeys;
    std::string why;
    if (!conn.Exec(select + " LIMIT " + std::to_string(first), {num(fno_)}, &r, why, pg::Format::kBinary))
      return Failed(r, why);
    if (static_cast<size_t>(r.Rows()) == first) {
      // Planned for reading every row: a cursor is otherwise planned for
      // its first rows, which without a visibility map (right after a
      // load) fetches each row from the table in key order, far dearer
      // than one sort of the field.
      conn.Queue("SET LOCAL cursor_tuple_fraction = 1");
      conn.Queue("DECLARE " + name_ + " NO SCROLL CURSOR FOR " + select + " OFFSET " + std::to_string(first),
                 {num(fno_)});
      declared_ = true;
      fetch_ = withoutKeys_ ? kFetchRows : kFetchRowsWithKeys;
    }
    return Took(r, first);
  }

  bool Fetch(pg::Result& r) {
    pg::Connection& conn = db_.Conn();
    conn.TakeYield();  // its own statement gives nothing up
    std::string why;
    const size_t asked = fetch_;
    if (!conn.Exec("FETCH FORWARD " + std::to_string(asked) + " FROM " + name_, {}, &r, why, pg::Format::kBinary))
      return Failed(r, why);
    return Took(r, asked);
  }

  // The rows of the walk's first statement or of a FETCH (`asked` of them
  // asked for): fewer end the walk.
  bool Took(pg::Result& r, size_t asked) {
    pg::Connection& conn = db_.Conn();
    bothColumn_ = withoutKeys_ ? 0 : 1;
    const int n = r.Rows();
    if (static_cast<size_t>(n) < asked) {
      End();
      return true;
    }
    read_ += static_cast<size_t>(n);
    RecnoEntry(r, n - 1, endRecno_, endEntry_);
    placed_ = !withoutKeys_;
    if (placed_) reader_.ResumeAfter(r.Bytes(n - 1, 0), endRecno_, endEntry_);
    // A long field comes in ever larger FETCHes, up to what the server
    // keeps in memory at little cost: fewer round trips.
    fetch_ = std::min(fetch_ * 2, withoutKeys_ ? kFetchRows : kFetchRowsWithKeys);
    // Another statement ends the walk's own transaction first, at once
    // (queued, a COMMIT could be dropped with what it went ahead of); a
    // walk without keys first finds where it stopped, in the cursor's
    // snapshot.
    conn.SetYield([this] {
      yielded_ = true;
      if (!placed_) PlaceInSnapshot();
      std::string ignored;
      if (own_) db_.Conn().Exec("COMMIT", ignored);
    });
    return true;
  }

  // The record and entry of a row of the cursor's or the keyset's.
  void RecnoEntry(const pg::Result& r, int row, int32_t& recno, uint32_t& entry) const {
    if (bothColumn_ < 0) {
      recno = static_cast<int32_t>(r.BinaryInt(row, 1));
      entry = static_cast<uint32_t>(r.BinaryInt(row, 2));
      return;
    }
    const int64_t both = r.BinaryInt(row, bothColumn_);
    recno = static_cast<int32_t>(both >> 32);
    entry = static_cast<uint32_t>(both);
  }

  // The key of the row the last full FETCH of a walk without keys ended on,
  // read in the cursor's snapshot, where that row is the one as many rows
  // into the field (the order is the primary key's); a failure leaves it to
  // Place. Looked up only when the walk must carry on by keyset: after
  // every FETCH, it cost the server about as much again as reading that
  // FETCH's rows.
  void PlaceInSnapshot() {
    pg::Result k;
    std::string why;
    if (!db_.Conn().Exec("SELECT sortkey, recno, entry FROM term_keys WHERE fno = $1 ORDER BY sortkey, recno, "
                         "entry OFFSET $2 LIMIT 1",
                         {num(fno_), num(static_cast<int64_t>(read_) - 1)}, &k, why, pg::Format::kBinary) ||
        k.Rows() != 1 || k.BinaryInt(0, 1) != endRecno_ || k.BinaryInt(0, 2) != endEntry_)
      return;
    reader_.ResumeAfter(k.Bytes(0, 0), endRecno_, endEntry_);
    placed_ = true;
  }

  // A walk without keys whose place was not read in the cursor's snapshot
  // (its connection lost, or the lookup failed) cannot carry on: the key
  // the server has now for the row it stopped at may not be the one it had
  // (the entry filed anew, or gone), and carrying on from another key would
  // skip rows or read them twice. It fails, as any read whose connection
  // went does.
  bool Place() {
    if (placed_) return true;
    return db_.Fail("a walk of the term index lost its place with its connection; it cannot carry on");
  }

  // The walk carries on by keyset after the last full FETCH's rows.
  bool Keyset(pg::Result& r) {
    mode_ = Mode::kKeyset;
    if (read_ > 0 && !Place()) {
      mode_ = Mode::kDone;
      return false;
    }
    return reader_.NextResult(r);
  }

  // A cursor statement failed: a connection lost took the cursor with it,
  // and the walk carries on by keyset where it knows its place (Keyset);
  // any other failure is the walk's.
  bool Failed(pg::Result& r, const std::string& why) {
    pg::Connection& conn = db_.Conn();
    if (!conn.Connected() || conn.Generation() != generation_) return Keyset(r);
    if (own_) {
      std::string ignored;
      conn.Exec("ROLLBACK", ignored);
    }
    mode_ = Mode::kDone;
    return db_.Fail(why);
  }

  // The walk read its last row: its transaction ends, or its cursor closes
  // with the next statement.
  void End() {
    mode_ = Mode::kDone;
    pg::Connection& conn = db_.Conn();
    if (!conn.Connected() || conn.Generation() != generation_) return;
    if (own_) {
      std::string ignored;
      conn.Exec("COMMIT", ignored);
    } else if (declared_) {
      conn.Queue("CLOSE " + name_);
    }
  }

  // The walk is left before its end.
  void Release() {
    if (mode_ != Mode::kCursor || yielded_) return;
    db_.Conn().TakeYield();
    End();
  }

  PgDb& db_;
  uint16_t fno_;
  KeyOrderReader reader_;
  bool withoutKeys_;
  Mode mode_ = Mode::kStart;
  bool own_ = false;          // the cursor's transaction is the walk's own
  bool declared_ = false;     // the cursor was declared (the field is longer than the first statement)
  size_t read_ = 0;           // rows of the full FETCHes
  int32_t endRecno_ = 0;      // the last of them
  uint32_t endEntry_ = 0;
  bool placed_ = true;        // the keyset reader carries on after it
  bool yielded_ = false;      // another statement took the connection
  uint64_t generation_ = 0;   // the connection the cursor lives on
  size_t fetch_ = kWalkRows;  // rows the next FETCH asks for
  std::string name_;
  pg::Result rows_;
  int bothColumn_ = -1;       // rows_'s record and entry as one (the cursor's), or -1
  int at_ = 0;
  std::string last_;
  bool first_ = true;
};

}  // namespace

std::unique_ptr<TermCursor> PgTermIndex::termWalk(Db& dbAny, uint16_t fno, bool withoutKeys) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return nullptr;
  return std::make_unique<PgTermCursor>(db, fno, withoutKeys);
}

bool PgTermIndex::termKeysByRecord(Db& dbAny, uint16_t fno, const TermKeySink& sink) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  pg::Result r;
  if (!db.Run("SELECT recno, entry, sortkey FROM term_keys WHERE fno = $1 ORDER BY recno, entry", {num(fno)}, &r))
    return false;
  for (int i = 0, n = r.Rows(); i < n; ++i)
    sink(static_cast<int32_t>(r.Int(i, 0)), static_cast<uint32_t>(r.Int(i, 1)), PgDb::FromBytea(r.Text(i, 2)));
  return true;
}

bool PgTermIndex::termEntries(Db& dbAny, uint16_t fno, const TermEntrySink& sink) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  pg::Result r;
  if (!db.Run("SELECT recno, entry, sortkey, fold FROM term_keys WHERE fno = $1 ORDER BY recno, entry", {num(fno)},
              &r))
    return false;
  for (int i = 0, n = r.Rows(); i < n; ++i)
    sink(static_cast<int32_t>(r.Int(i, 0)), static_cast<uint32_t>(r.Int(i, 1)), PgDb::FromBytea(r.Text(i, 2)),
         PgDb::FromBytea(r.Text(i, 3)));
  return true;
}

namespace {

// The value a key's entry was filed from: the value kept for deferred
// indexing, else the value stored (bytea, as the records keep it).
#define FILED_VALUE(recno)                                                          \
  "coalesce((SELECT data FROM pending_values p WHERE p.recno = " recno " AND p.fno = $1), " \
  "(SELECT v.vals[$1] FROM record_values v WHERE v.recno = " recno "))"

// The text a key shows when no display was kept with it: its entry of the
// value it was filed from (entries are separated by 0x1F); empty when
// there is none.
std::string entryOf(const pg::Result& r, int row, int col, int64_t entry) {
  if (r.Null(row, col)) return {};
  const std::string value = PgDb::FromBytea(r.Text(row, col));
  size_t start = 0;
  for (; entry > 0; --entry) {
    const size_t sep = value.find('\x1F', start);
    if (sep == std::string::npos) return {};
    start = sep + 1;
  }
  return value.substr(start, std::min(value.find('\x1F', start), value.size()) - start);
}

// Fills in the texts of rows whose display is empty, for the records and
// entries given, in one statement.
bool entryTexts(PgDb& db, uint16_t fno, std::vector<TermRow>& out, const std::vector<size_t>& which,
                const std::vector<int32_t>& recnos, const std::vector<int64_t>& entries) {
  if (which.empty()) return true;
  pg::Result r;
  if (!db.Run("SELECT " FILED_VALUE("u.r") " FROM unnest($2::int[]) WITH ORDINALITY AS u(r, n) ORDER BY u.n",
              {num(fno), intArray(recnos)}, &r))
    return false;
  for (int i = 0, n = std::min<int>(r.Rows(), static_cast<int>(which.size())); i < n; ++i)
    out[which[static_cast<size_t>(i)]].text = entryOf(r, i, 0, entries[static_cast<size_t>(i)]);
  return true;
}

// Whether the current password may see a record, asked once per record.
class VisibleRecords {
 public:
  explicit VisibleRecords(PgDb& db) : db_(db) {}
  bool Of(int32_t recno, bool& visible) {
    if (const auto it = known_.find(recno); it != known_.end()) {
      visible = it->second;
      return true;
    }
    if (!db_.Visible() || !db_.Visible()(recno, visible)) return db_.Fail("record class unreadable");
    known_.emplace(recno, visible);
    return true;
  }

 private:
  PgDb& db_;
  std::unordered_map<int32_t, bool> known_;
};

// The records of a field the current password may see.
bool visibleRecnos(PgDb& db, uint16_t fno, std::vector<int32_t>& out) {
  pg::Result r;
  if (!db.Run("SELECT DISTINCT recno FROM term_keys WHERE fno = $1", {num(fno)}, &r)) return false;
  VisibleRecords visible(db);
  for (int i = 0, n = r.Rows(); i < n; ++i) {
    const int32_t recno = static_cast<int32_t>(r.Int(i, 0));
    bool v = false;
    if (!visible.Of(recno, v)) return false;
    if (v) out.push_back(recno);
  }
  return true;
}

// termRows of the visible records only: the rows are read in key order a
// batch at a time and the filter is asked here, once per record, rather
// than by the server once per row.
bool visibleTermRows(PgDb& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                     std::vector<TermRow>& out) {
  VisibleRecords visible(db);
  KeyOrderReader reader(db, fno, key, inclusive, backward, true, kTermBatch);
  std::vector<KeyOrderReader::Row> rows;
  std::vector<size_t> which;
  std::vector<int32_t> recnos;
  std::vector<int64_t> entries;
  // The key being counted: its lowest record's entry, and its records.
  bool open = false;
  TermRow current;
  int32_t firstRecno = 0, lastRecno = 0;
  uint32_t firstEntry = 0;
  const auto close = [&] {
    if (!open) return;
    open = false;
    if (current.text.empty()) {
      which.push_back(out.size());
      recnos.push_back(firstRecno);
      entries.push_back(firstEntry);
    }
    out.push_back(std::move(current));
    current = TermRow();
  };
  const size_t wanted = limit < 0 ? SIZE_MAX : static_cast<size_t>(limit);
  while (out.size() < wanted) {
    if (!reader.Next(rows)) return false;
    if (rows.empty()) break;
    for (const KeyOrderReader::Row& row : rows) {
      bool v = false;
      if (!visible.Of(row.recno, v)) return false;
      if (!v) continue;
      if (open && row.sortkey != current.sortkey) {
        close();
        if (out.size() >= wanted) break;
      }
      if (!open) {
        open = true;
        current.sortkey = row.sortkey;
        current.records = 0;
        lastRecno = 0;
      }
      // The row shown is the first of the key's lowest record met (as in
      // termRows below): forward the key's first row, backward the first
      // of its last record.
      if (current.records == 0 || (backward && row.recno < firstRecno)) {
        firstRecno = row.recno;
        firstEntry = row.entry;
        current.text = row.display;
      }
      if (current.records == 0 || row.recno != lastRecno) ++current.records;
      lastRecno = row.recno;
    }
  }
  if (out.size() < wanted) close();
  return entryTexts(db, fno, out, which, recnos, entries);
}

}  // namespace

bool PgTermIndex::termRows(Db& dbAny, uint16_t fno, std::string_view key, bool inclusive, bool backward,
                           int32_t limit, std::vector<TermRow>& out, bool visibleOnly) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  if (visibleOnly) return visibleTermRows(db, fno, key, inclusive, backward, limit, out);
  // A key shows the text of its lowest record's entry: the display kept
  // with it, else the entry's text. Of that record's entries it is the
  // first the SQLite store's walk meets: the lowest walking forward, the
  // highest walking backward.
#define TERM_ROWS(condition, order)                                                                          \
  "SELECT g.sortkey, f.display, f.entry, CASE WHEN f.display = '' THEN " FILED_VALUE("f.recno") " END, g.records " \
  "FROM (SELECT sortkey, count(DISTINCT recno) AS records FROM term_keys "                                     \
  "WHERE fno = $1 AND sortkey " condition " $2::bytea GROUP BY sortkey ORDER BY sortkey " order " LIMIT $3) g " \
  "CROSS JOIN LATERAL (SELECT recno, entry, display FROM term_keys t WHERE t.fno = $1 AND t.sortkey = g.sortkey " \
  "ORDER BY recno, entry " order " LIMIT 1) f ORDER BY g.sortkey " order
  static constexpr const char* kAfter = TERM_ROWS(">", "");
  static constexpr const char* kFrom = TERM_ROWS(">=", "");
  static constexpr const char* kBefore = TERM_ROWS("<", "DESC");
  static constexpr const char* kUpTo = TERM_ROWS("<=", "DESC");
#undef TERM_ROWS
  pg::Result r;
  if (!db.Run(backward ? (inclusive ? kUpTo : kBefore) : (inclusive ? kFrom : kAfter),
              {num(fno), bytes(key), pgindex::limit(limit)}, &r))
    return false;
  for (int i = 0, n = r.Rows(); i < n; ++i) {
    std::string shown = PgDb::FromBytea(r.Text(i, 1));
    if (shown.empty()) shown = entryOf(r, i, 3, r.Int(i, 2));
    out.push_back(TermRow{PgDb::FromBytea(r.Text(i, 0)), std::move(shown), static_cast<int32_t>(r.Int(i, 4))});
  }
  return true;
}

#undef FILED_VALUE

bool PgTermIndex::termKeyCount(Db& dbAny, uint16_t fno, int64_t& count, bool visibleOnly) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  pg::Result r;
  if (visibleOnly) {
    std::vector<int32_t> recnos;
    if (!visibleRecnos(db, fno, recnos) ||
        !db.Run("SELECT count(DISTINCT sortkey) FROM term_keys WHERE fno = $1 AND recno = ANY ($2::int[])",
                {num(fno), intArray(recnos)}, &r))
      return false;
  } else if (!db.Run("SELECT count(DISTINCT sortkey) FROM term_keys WHERE fno = $1", {num(fno)}, &r)) {
    return false;
  }
  count = r.Rows() ? r.Int(0, 0) : 0;
  return true;
}

bool PgTermIndex::termKeysBefore(Db& dbAny, uint16_t fno, std::string_view key, int64_t& count, bool visibleOnly) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  pg::Result r;
  if (visibleOnly) {
    std::vector<int32_t> recnos;
    if (!visibleRecnos(db, fno, recnos) ||
        !db.Run("SELECT count(DISTINCT sortkey) FROM term_keys WHERE fno = $1 AND sortkey < $2::bytea AND "
                "recno = ANY ($3::int[])",
                {num(fno), bytes(key), intArray(recnos)}, &r))
      return false;
  } else if (!db.Run("SELECT count(DISTINCT sortkey) FROM term_keys WHERE fno = $1 AND sortkey < $2::bytea",
                     {num(fno), bytes(key)}, &r)) {
    return false;
  }
  count = r.Rows() ? r.Int(0, 0) : 0;
  return true;
}

bool PgTermIndex::termKeyAt(Db& dbAny, uint16_t fno, int64_t position, std::string& key) {
  PgDb& db = PgDb::Of(dbAny);
  if (!readable(db)) return false;
  pg::Result r;
  if (!db.Run("SELECT DISTINCT sortkey FROM term_keys WHERE fno = $1 ORDER BY sortkey LIMIT 1 OFFSET $2",
              {num(fno), num(std::max<int64_t>(position, 0))}, &r))
    return false;
  key = r.Rows() ? PgDb::FromBytea(r.Text(0, 0)) : std::string();
  return true;
}

}  // namespace engine::store
