// Engine store: the term index, the word index and its word list, and the
// values kept for deferred indexing.
#include "engine/src/store/index_store.h"

#include <algorithm>
#include <charconv>
#include <future>
#include <limits>
#include <system_error>
#include <tuple>

#include "engine/records.h"
#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"
#include "engine/src/store/word_check.h"

namespace engine::store {

namespace {

// Records that hold no values any more, or wait to be removed.
constexpr int kNotLive = RS_DELETED | RS_GONE | RS_DEFERRED_DELETE;

template <typename Row, typename Read>
bool readRows(Query& q, int32_t limit, std::vector<Row>& out, Read read) {
  q.Bind(3, limit);
  while (q.Next()) out.push_back(read(q));
  return !q.Failed();
}

TermRow termRow(const Query& q) {
  return TermRow{std::string(q.BlobView(0)), q.Text(1), static_cast<int32_t>(q.Int(2))};
}

WordRow wordRow(const Query& q) { return WordRow{std::string(q.BlobView(0)), q.Text(1)}; }

}  // namespace

// --- term index ---------------------------------------------------------

namespace {

bool insertTermKey(SqliteDb& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                   std::string_view display) {
  return Query(db, "INSERT INTO term_keys (fno, sortkey, recno, entry, display) VALUES (?, ?, ?, ?, ?)")
      .Bind(1, fno)
      .BindBlob(2, sortkey)
      .Bind(3, recno)
      .Bind(4, entry)
      .Bind(5, display)
      .Run();
}

bool insertTermFold(SqliteDb& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view fold) {
  return Query(db, "INSERT INTO term_folds (fno, fold, recno, entry) VALUES (?, ?, ?, ?)")
      .Bind(1, fno)
      .Bind(2, fold)
      .Bind(3, recno)
      .Bind(4, entry)
      .Run();
}

// A held row that is not written yet and was held by the record write
// going on: the last rows held, all of that record (the rows an earlier
// write of it held are written before its next write begins).
std::vector<SqliteDb::HeldTermRow>::iterator heldOfThisWrite(SqliteDb::HeldTerms& held, uint16_t fno, int32_t recno,
                                                             uint32_t entry, std::string_view sortkey,
                                                             std::string_view fold) {
  for (size_t i = held.rows.size(); i > held.written && held.rows[i - 1].recno == recno; --i) {
    const SqliteDb::HeldTermRow& r = held.rows[i - 1];
    if (r.fno == fno && r.entry == entry && held.Key(r) == sortkey && held.Fold(r) == fold)
      return held.rows.begin() + static_cast<std::ptrdiff_t>(i - 1);
  }
  return held.rows.end();
}

}  // namespace

bool SqliteTermIndex::termAdd(Db& dbAny, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                              std::string_view fold, std::string_view display) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (db.HoldingIndexRows()) {
    SqliteDb::HeldTerms& held = db.HeldTermRows();
    held.rows.push_back({held.texts.size(), recno, entry, static_cast<uint32_t>(sortkey.size()),
                         static_cast<uint32_t>(fold.size()), static_cast<uint32_t>(display.size()), fno});
    held.texts.append(sortkey).append(fold).append(display);
    held.recnos.insert(recno);
    return true;
  }
  return insertTermKey(db, fno, recno, entry, sortkey, display) && insertTermFold(db, fno, recno, entry, fold);
}

namespace {

// Held rows go in by statements of kRowsAtOnce rows: a statement's own
// work (its start, end and reset) is then shared by many rows.
constexpr size_t kRowsAtOnce = 32;

// "<insert> <table> <columns> VALUES (?, ...), ..." for kRowsAtOnce rows
// of `width` columns (the cached statement is known by its text's address).
std::string insertRowsSql(const char* table, int width, const char* insert = "INSERT INTO") {
  std::string row = "(";
  for (int i = 0; i < width; ++i) row += i ? ", ?" : "?";
  row += ")";
  std::string sql = std::string(insert) + " " + table + " VALUES ";
  for (size_t i = 0; i < kRowsAtOnce; ++i) sql += (i ? ", " : "") + row;
  return sql;
}

// Inserts `count` rows: kRowsAtOnce at a time by `sql`, the rest one by
// one; `bind` binds the columns of the k-th row from a place, `insertOne`
// inserts the k-th row alone.
template <typename Bind, typename InsertOne>
bool insertRows(SqliteDb& db, size_t count, const std::string& sql, Bind bind, InsertOne insertOne) {
  size_t at = 0;
  for (; at + kRowsAtOnce <= count; at += kRowsAtOnce) {
    Query q(db, sql.c_str());
    int i = 0;
    for (size_t k = at; k < at + kRowsAtOnce; ++k) i = bind(q, i, k);
    if (!q.Run()) return false;
  }
  for (; at < count; ++at)
    if (!insertOne(at)) return false;
  return true;
}

bool insertKeyRows(SqliteDb& db, const SqliteDb::HeldTerms& held, const std::vector<uint32_t>& order) {
  static const std::string sql = insertRowsSql("term_keys (fno, sortkey, recno, entry, display)", 5);
  return insertRows(
      db, order.size(), sql,
      [&](Query& q, int i, size_t k) {
        const SqliteDb::HeldTermRow& r = held.rows[order[k]];
        q.Bind(i + 1, r.fno).BindKeptBlob(i + 2, held.Key(r)).Bind(i + 3, r.recno).Bind(i + 4, r.entry);
        q.BindKept(i + 5, held.Display(r));
        return i + 5;
      },
      [&](size_t k) {
        const SqliteDb::HeldTermRow& r = held.rows[order[k]];
        return insertTermKey(db, r.fno, r.recno, r.entry, held.Key(r), held.Display(r));
      });
}

bool insertFoldRows(SqliteDb& db, const SqliteDb::HeldTerms& held, const std::vector<uint32_t>& order) {
  static const std::string sql = insertRowsSql("term_folds (fno, fold, recno, entry)", 4);
  return insertRows(
      db, order.size(), sql,
      [&](Query& q, int i, size_t k) {
        const SqliteDb::HeldTermRow& r = held.rows[order[k]];
        q.Bind(i + 1, r.fno).BindKept(i + 2, held.Fold(r)).Bind(i + 3, r.recno).Bind(i + 4, r.entry);
        return i + 4;
      },
      [&](size_t k) {
        const SqliteDb::HeldTermRow& r = held.rows[order[k]];
        return insertTermFold(db, r.fno, r.recno, r.entry, held.Fold(r));
      });
}

// Held rows from this many on are put in one table's order on a second
// thread while they go into the other (a thread costs more than sorting
// fewer).
constexpr size_t kSortAsideRows = 8192;

// The first eight bytes of a text as a number that orders as the bytes do
// (shorter texts padded with zeros): most comparisons of a sort end there,
// without reading the texts.
uint64_t prefixOf(std::string_view text) {
  uint64_t n = 0;
  for (size_t i = 0; i < 8; ++i) n = (n << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return n;
}

// The held rows not written yet, in a table's order: by field, then the
// text `textOf` gives (the sort key or the fold). Rows of one key keep the
// order they were held in (the order among them only spares pages).
template <typename TextOf>
std::vector<uint32_t> heldInOrder(const SqliteDb::HeldTerms& held, TextOf textOf) {
  // 16 bytes an item: a group's items, two sorts at once, are much of what
  // a load holds at its peak. The text is read from the row on a tie.
  struct Item {
    uint64_t prefix;
    uint32_t row;
    uint16_t fno;
  };
  std::vector<Item> items;
  items.reserve(held.rows.size() - held.written);
  for (size_t i = held.written; i < held.rows.size(); ++i)
    items.push_back({prefixOf(textOf(held.rows[i])), static_cast<uint32_t>(i), held.rows[i].fno});
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.fno != b.fno) return a.fno < b.fno;
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (const int c = textOf(held.rows[a.row]).compare(textOf(held.rows[b.row])); c != 0) return c < 0;
    return a.row < b.row;
  });
  std::vector<uint32_t> order;
  order.reserve(items.size());
  for (const Item& item : items) order.push_back(item.row);
  return order;
}

}  // namespace

bool SqliteTermIndex::termWriteHeld(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  SqliteDb::HeldTerms& held = db.HeldTermRows();
  if (held.written == held.rows.size()) return true;
  // Each table takes them in its own order: one pass over its pages. Many
  // rows (a write batch's group) are put in the folds' order on a second
  // thread while the key rows go in.
  auto foldOrder = [&] { return heldInOrder(held, [&](const SqliteDb::HeldTermRow& r) { return held.Fold(r); }); };
  std::future<std::vector<uint32_t>> aside;
  try {
    if (held.rows.size() - held.written >= kSortAsideRows) aside = std::async(std::launch::async, foldOrder);
  } catch (const std::system_error&) {
    // No thread to be had: the folds are put in order after the key rows.
  }
  const bool keysIn =
      insertKeyRows(db, held, heldInOrder(held, [&](const SqliteDb::HeldTermRow& r) { return held.Key(r); }));
  const std::vector<uint32_t> folds = aside.valid() ? aside.get() : keysIn ? foldOrder() : std::vector<uint32_t>();
  if (!keysIn || !insertFoldRows(db, held, folds)) return false;
  held.written = held.rows.size();
  held.recnos.clear();
  return true;
}

bool SqliteTermIndex::termWriteHeldOf(Db& dbAny, int32_t recno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return !db.HeldTermRows().recnos.count(recno) || termWriteHeld(db);
}

bool SqliteTermIndex::termRemoveEntry(Db& dbAny, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                                      std::string_view fold) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  SqliteDb::HeldTerms& held = db.HeldTermRows();
  if (const auto it = heldOfThisWrite(held, fno, recno, entry, sortkey, fold); it != held.rows.end()) {
    held.rows.erase(it);
    return true;
  }
  Query byKey(db, "DELETE FROM term_keys WHERE fno = ? AND sortkey = ? AND recno = ? AND entry = ?");
  if (!byKey.Bind(1, fno).BindBlob(2, sortkey).Bind(3, recno).Bind(4, entry).Run()) return false;
  const bool keyFound = sqlite3_changes(db.Handle()) > 0;
  Query byFold(db, "DELETE FROM term_folds WHERE fno = ? AND fold = ? AND recno = ? AND entry = ?");
  if (!byFold.Bind(1, fno).Bind(2, fold).Bind(3, recno).Bind(4, entry).Run()) return false;
  if (keyFound && sqlite3_changes(db.Handle()) > 0) return true;
  // Filed under keys it no longer makes: found by its place.
  return Query(db, "DELETE FROM term_keys WHERE fno = ? AND recno = ? AND entry = ?")
             .Bind(1, fno)
             .Bind(2, recno)
             .Bind(3, entry)
             .Run() &&
         Query(db, "DELETE FROM term_folds WHERE fno = ? AND recno = ? AND entry = ?")
             .Bind(1, fno)
             .Bind(2, recno)
             .Bind(3, entry)
             .Run();
}

bool SqliteTermIndex::termRemoveField(Db& dbAny, uint16_t fno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return termWriteHeld(db) && Query(db, "DELETE FROM term_keys WHERE fno = ?").Bind(1, fno).Run() &&
         Query(db, "DELETE FROM term_folds WHERE fno = ?").Bind(1, fno).Run();
}

namespace {

// 0xFF never occurs in UTF-8, so every text that starts with a prefix sorts
// below the prefix followed by it.
std::string pastPrefix(std::string_view prefix) { return std::string(prefix) + '\xFF'; }

}  // namespace

bool SqliteTermIndex::termMatch(Db& dbAny, uint16_t fno, std::string_view fold, bool prefix, const RecnoSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  if (!prefix) {
    Query q(db, "SELECT recno FROM term_folds WHERE fno = ? AND fold = ?");
    q.Bind(1, fno).Bind(2, fold);
    while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
    return !q.Failed();
  }
  Query q(db, "SELECT recno FROM term_folds WHERE fno = ? AND fold >= ? AND fold < ?");
  q.Bind(1, fno).Bind(2, fold).Bind(3, pastPrefix(fold));
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteTermIndex::termMatchEntries(Db& dbAny, uint16_t fno, std::string_view fold, bool prefix,
                                       const EntrySink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  if (!prefix) {
    Query q(db, "SELECT recno, entry FROM term_folds WHERE fno = ? AND fold = ?");
    q.Bind(1, fno).Bind(2, fold);
    while (q.Next()) sink(static_cast<int32_t>(q.Int(0)), static_cast<uint32_t>(q.Int(1)));
    return !q.Failed();
  }
  Query q(db, "SELECT recno, entry FROM term_folds WHERE fno = ? AND fold >= ? AND fold < ?");
  q.Bind(1, fno).Bind(2, fold).Bind(3, pastPrefix(fold));
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)), static_cast<uint32_t>(q.Int(1)));
  return !q.Failed();
}

bool SqliteTermIndex::termRange(Db& dbAny, uint16_t fno, std::string_view from, std::string_view to,
                                const RecnoSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  if (to.empty()) {
    Query q(db, "SELECT recno FROM term_keys WHERE fno = ? AND sortkey >= ?");
    q.Bind(1, fno).BindBlob(2, from);
    while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
    return !q.Failed();
  }
  Query q(db, "SELECT recno FROM term_keys WHERE fno = ? AND sortkey >= ? AND sortkey < ?");
  q.Bind(1, fno).BindBlob(2, from).BindBlob(3, to);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteTermIndex::termAll(Db& dbAny, uint16_t fno, const RecnoSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  Query q(db, "SELECT recno FROM term_folds WHERE fno = ?");
  q.Bind(1, fno);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteTermIndex::termOther(Db& dbAny, uint16_t fno, std::string_view fold, const RecnoSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  Query q(db, "SELECT recno FROM term_folds WHERE fno = ? AND fold != ?");
  q.Bind(1, fno).Bind(2, fold);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
  return !q.Failed();
}

namespace {

// term_keys is kept in this order: one walk of its rows.
class SqliteTermCursor final : public TermCursor {
 public:
  SqliteTermCursor(SqliteDb& db, uint16_t fno, bool withoutKeys)
      : query_(db, withoutKeys ? "SELECT recno, entry FROM term_keys WHERE fno = ? ORDER BY sortkey, recno, entry"
                               : "SELECT recno, entry, sortkey FROM term_keys WHERE fno = ? "
                                 "ORDER BY sortkey, recno, entry"),
        withoutKeys_(withoutKeys) {
    query_.Bind(1, fno);
  }
  bool Fill(std::vector<Entry>& out) override {
    // A statement stepped again after its end would start over.
    while (!done_ && out.size() < kTermBatch) {
      if (!query_.Next()) {
        done_ = true;
        break;
      }
      bool newKey = true;
      if (!withoutKeys_) {
        const std::string_view key = query_.BlobView(2);
        newKey = first_ || key != last_;
        if (newKey) last_.assign(key);
        first_ = false;
      }
      out.push_back({static_cast<int32_t>(query_.Int(0)), static_cast<uint32_t>(query_.Int(1)), newKey});
    }
    return !query_.Failed();
  }

 private:
  Query query_;
  bool withoutKeys_;
  bool done_ = false;
  std::string last_;
  bool first_ = true;
};

}  // namespace

std::unique_ptr<TermCursor> SqliteTermIndex::termWalk(Db& dbAny, uint16_t fno, bool withoutKeys) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return nullptr;
  return std::make_unique<SqliteTermCursor>(db, fno, withoutKeys);
}

bool SqliteTermIndex::termKeysByRecord(Db& dbAny, uint16_t fno, const TermKeySink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  Query q(db, "SELECT recno, entry, sortkey FROM term_keys WHERE fno = ? ORDER BY recno, entry");
  q.Bind(1, fno);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)), static_cast<uint32_t>(q.Int(1)), q.BlobView(2));
  return !q.Failed();
}

bool SqliteTermIndex::termEntries(Db& dbAny, uint16_t fno, const TermEntrySink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  // Each order is read once in one pass over its own rows and the two are
  // merged by record and entry: a join would look each key's fold up in
  // the fold order, which no index serves by record, and so read the
  // field's fold rows once for every key row.
  Query keys(db, "SELECT recno, entry, sortkey FROM term_keys WHERE fno = ? ORDER BY recno, entry");
  Query folds(db, "SELECT recno, entry, fold FROM term_folds WHERE fno = ? ORDER BY recno, entry");
  keys.Bind(1, fno);
  folds.Bind(1, fno);
  auto at = [](const Query& q) { return std::pair{q.Int(0), q.Int(1)}; };
  bool haveKey = keys.Next(), haveFold = folds.Next();
  while (haveKey && haveFold) {
    const auto k = at(keys), f = at(folds);
    if (k < f) {
      haveKey = keys.Next();
    } else if (f < k) {
      haveFold = folds.Next();
    } else {
      sink(static_cast<int32_t>(k.first), static_cast<uint32_t>(k.second), keys.BlobView(2), folds.TextView(2));
      haveKey = keys.Next();
      haveFold = folds.Next();
    }
  }
  return !keys.Failed() && !folds.Failed();
}

bool SqliteTermIndex::termRows(Db& dbAny, uint16_t fno, std::string_view key, bool inclusive, bool backward,
                               int32_t limit, std::vector<TermRow>& out, bool visibleOnly) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  // One statement per direction: each walks term_keys in its order. A key
  // shows the text of its lowest record's entry: the display kept with it,
  // else the entry as the index last filed it (its value kept for deferred
  // indexing, else the value stored).
#define TERM_ROWS(condition, order, visible)                                                               \
  "SELECT g.sortkey, CASE WHEN g.display <> '' THEN g.display ELSE coalesce(entry_of(coalesce("            \
  "(SELECT data FROM pending_values p WHERE p.recno = g.recno AND p.fno = ?1), "                           \
  "(SELECT data FROM field_values v WHERE v.recno = g.recno AND v.fno = ?1)), g.entry), '') END, g.records " \
  "FROM (SELECT sortkey, min(recno) AS recno, entry, display, count(DISTINCT recno) AS records "            \
  "FROM term_keys WHERE fno = ?1 AND sortkey " condition " ?2" visible " GROUP BY sortkey ORDER BY sortkey " order \
  " LIMIT ?3) AS g ORDER BY g.sortkey " order
  static constexpr const char* kAfter = TERM_ROWS(">", "", "");
  static constexpr const char* kFrom = TERM_ROWS(">=", "", "");
  static constexpr const char* kBefore = TERM_ROWS("<", "DESC", "");
  static constexpr const char* kUpTo = TERM_ROWS("<=", "DESC", "");
  // Only the records the current password may see (record-level security
  // registers record_visible on the connection).
#define VISIBLE " AND record_visible(recno)"
  static constexpr const char* kAfterVisible = TERM_ROWS(">", "", VISIBLE);
  static constexpr const char* kFromVisible = TERM_ROWS(">=", "", VISIBLE);
  static constexpr const char* kBeforeVisible = TERM_ROWS("<", "DESC", VISIBLE);
  static constexpr const char* kUpToVisible = TERM_ROWS("<=", "DESC", VISIBLE);
#undef VISIBLE
#undef TERM_ROWS
  Query q(db, visibleOnly ? (backward ? (inclusive ? kUpToVisible : kBeforeVisible)
                                      : (inclusive ? kFromVisible : kAfterVisible))
                          : (backward ? (inclusive ? kUpTo : kBefore) : (inclusive ? kFrom : kAfter)));
  q.Bind(1, fno).BindBlob(2, key);
  return readRows(q, limit, out, termRow);
}

bool SqliteTermIndex::termKeyCount(Db& dbAny, uint16_t fno, int64_t& count, bool visibleOnly) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  Query q(db, visibleOnly ? "SELECT count(DISTINCT sortkey) FROM term_keys WHERE fno = ? AND record_visible(recno)"
                          : "SELECT count(DISTINCT sortkey) FROM term_keys WHERE fno = ?");
  q.Bind(1, fno);
  count = q.Next() ? q.Int(0) : 0;
  return !q.Failed();
}

bool SqliteTermIndex::termKeysBefore(Db& dbAny, uint16_t fno, std::string_view key, int64_t& count, bool visibleOnly) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  Query q(db, visibleOnly ? "SELECT count(DISTINCT sortkey) FROM term_keys WHERE fno = ? AND sortkey < ? AND "
                            "record_visible(recno)"
                          : "SELECT count(DISTINCT sortkey) FROM term_keys WHERE fno = ? AND sortkey < ?");
  q.Bind(1, fno).BindBlob(2, key);
  count = q.Next() ? q.Int(0) : 0;
  return !q.Failed();
}

bool SqliteTermIndex::termKeyAt(Db& dbAny, uint16_t fno, int64_t position, std::string& key) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!termWriteHeld(db)) return false;
  Query q(db, "SELECT DISTINCT sortkey FROM term_keys WHERE fno = ? ORDER BY sortkey LIMIT 1 OFFSET ?");
  q.Bind(1, fno).Bind(2, position);
  key = q.Next() ? std::string(q.BlobView(0)) : std::string();
  return !q.Failed();
}

// --- word index ---------------------------------------------------------

namespace {

// The word index as this program makes it: a row per record, each field's
// entry boundaries and entries with a joined word marked by tokens of the
// field's own (kWordsMarkedByField). One made before files one boundary
// token for every field, and is kept so (its records written the same way,
// its searches as they were) until it is made again whole (wordRemoveAll).
std::string wordsTokenizer() { return "'tbwords " + std::string(kWordsMarkedByField) + "'"; }
std::string wordsTableSql(const char* schema) {
  return std::string("CREATE VIRTUAL TABLE ") + schema + "words USING fts5 (entry, content = '', tokenize = " +
         wordsTokenizer() + ");";
}

// Reads whether the word index marks each field's own (the tokenizer its
// declaration names; a temporary stand-in first, as unqualified names find
// it) into db.wordsMarkedByField: at the first search that asks (the open
// prepares no statement for it), and again once the schema has changed
// (this connection's rebuild, rolled back or not, or another's). What a
// write transaction saw is not kept: it may yet be rolled back to a schema
// of the same version.
bool readWordsFormat(SqliteDb& db) {
  Query version(db, "PRAGMA schema_version");
  if (!version.Next()) return false;
  const int64_t schema = version.Int(0);
  if (schema == db.wordsFormatSchema) return true;
  Query q(db,
          "SELECT sql FROM sqlite_temp_schema WHERE type = 'table' AND name = 'words' UNION ALL "
          "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'words'");
  db.wordsMarkedByField = q.Next() && q.TextView(0).find(wordsTokenizer()) != std::string_view::npos;
  if (q.Failed()) return false;
  db.wordsFormatSchema = sqlite3_txn_state(db.Handle(), "main") == SQLITE_TXN_WRITE ? -1 : schema;
  return true;
}

}  // namespace

bool SqliteWordIndex::wordTablesEnsure(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // Looked up in the schema SQLite has read already: a file that has them
  // (every file but a new one) is spared preparing the statements. Which
  // kind of word index it is waits for the first search that asks.
  const auto has = [&db](const char* table) {
    return sqlite3_table_column_metadata(db.Handle(), "main", table, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
  };
  if (!has("words") && !db.Exec(wordsTableSql("").c_str())) return false;
  return has("words_vocab") || db.Exec("CREATE VIRTUAL TABLE IF NOT EXISTS words_vocab USING fts5vocab (words, row);");
}

bool SqliteWordIndex::wordTablesStandIn(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // Unqualified names find the temporary database first.
  return db.Exec(wordsTableSql("temp.").c_str()) &&
         db.Exec("CREATE VIRTUAL TABLE temp.words_vocab USING fts5vocab (temp, words, row);");
}

namespace {

bool writeWordRow(SqliteDb& db, int64_t rowid, std::string_view text, bool remove) {
  Db::WordRowWatcher* watcher = db.Watcher();
  if (watcher) watcher->RowBegins();
  const bool written =
      remove ? Query(db, "INSERT INTO words (words, rowid, entry) VALUES ('delete', ?, ?)").Bind(1, rowid).BindKept(2, text).Run()
             : Query(db, "INSERT INTO words (rowid, entry) VALUES (?, ?)").Bind(1, rowid).BindKept(2, text).Run();
  return watcher ? watcher->RowWritten(db, rowid, remove) && written : written;
}

bool putWordRow(SqliteDb& db, int64_t rowid, std::string_view text, bool remove) {
  if (!db.HoldingIndexRows()) return writeWordRow(db, rowid, text, remove);
  db.HoldWordRow({rowid, std::string(text), remove});
  return true;
}

}  // namespace

bool SqliteWordIndex::wordAdd(Db& dbAny, int64_t rowid, std::string_view text) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return putWordRow(db, rowid, text, false);
}

bool SqliteWordIndex::wordRemove(Db& dbAny, int64_t rowid, std::string_view text) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return putWordRow(db, rowid, text, true);
}

namespace {

bool insertListedWord(SqliteDb& db, uint16_t fno, std::string_view word, std::string_view sortkey) {
  return Query(db, "INSERT OR IGNORE INTO word_list (fno, word, sortkey) VALUES (?, ?, ?)")
      .Bind(1, fno)
      .Bind(2, word)
      .BindBlob(3, sortkey)
      .Run();
}

// Puts the words the written rows added to the word lists into word_list,
// in its order, and lets go of them.
bool insertListedWords(SqliteDb& db) {
  SqliteDb::ListedWords& listed = db.Listed();
  std::vector<uint32_t> order(listed.rows.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const SqliteDb::ListedWord &x = listed.rows[a], &y = listed.rows[b];
    return x.fno != y.fno ? x.fno < y.fno : listed.Word(x) < listed.Word(y);
  });
  static const std::string sql = insertRowsSql("word_list (fno, word, sortkey)", 3, "INSERT OR IGNORE INTO");
  const bool inserted = insertRows(
      db, order.size(), sql,
      [&](Query& q, int i, size_t k) {
        const SqliteDb::ListedWord& w = listed.rows[order[k]];
        q.Bind(i + 1, w.fno).BindKept(i + 2, listed.Word(w)).BindKeptBlob(i + 3, listed.Key(w));
        return i + 3;
      },
      [&](size_t k) {
        const SqliteDb::ListedWord& w = listed.rows[order[k]];
        return insertListedWord(db, w.fno, listed.Word(w), listed.Key(w));
      });
  listed.rows.clear();
  listed.texts.clear();
  return inserted;
}

}  // namespace

bool SqliteWordIndex::wordWriteHeld(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  SqliteDb::Held<SqliteDb::HeldWordRow>& held = db.HeldWords();
  if (held.written == held.rows.size()) return true;
  // In the order they were held: a record's text goes before its next.
  // The words they add to the word lists go in after them, together.
  SqliteDb::ListedWords& listed = db.Listed();
  listed.collecting = true;
  bool written = true;
  for (; held.written < held.rows.size(); ++held.written) {
    const SqliteDb::HeldWordRow& row = held.rows[held.written];
    if (!(written = writeWordRow(db, row.rowid, row.text, row.remove))) break;
  }
  listed.collecting = false;
  return insertListedWords(db) && written;
}

namespace {

// A full-text expression the word index refuses (FTS5 answers a plain
// error) is a search that cannot be run, never damage of the file.
bool matchOutcome(SqliteDb& db, const Query& q) {
  if (!q.Failed()) return true;
  if (q.Code() == SQLITE_ERROR) {
    ERRORDESC& err = db.ErrorSink();
    if (!err.Pending() || err.reported) err.SetError(kSearchRefused, 0, ERRSEV_INPUT);
  } else {
    db.Fail(q.Code());
  }
  return false;
}

// A double-quoted FTS5 string: inner quotes doubled.
void ftsQuoted(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Whether a sub-tree has an exact proximity that the rows' places decide
// (tb_words, below): all but one in order to the next word, which is a
// phrase (ftsExpression).
bool hasCheckedNear(const WordQuery& q) {
  switch (q.op) {
    case WordQuery::Op::Phrase:
      return false;
    case WordQuery::Op::Near:
      return q.exact && (q.distance > 1 || !q.ordered);
    default:
      return hasCheckedNear(*q.a) || hasCheckedNear(*q.b);
  }
}

// The FTS5 expression of a word sub-tree without a checked proximity (an
// exact one to the next word in order is the phrase of its two phrases
// side by side, which is its rule: nothing between, no overlap).
void ftsExpression(const WordQuery& q, std::string& out) {
  switch (q.op) {
    case WordQuery::Op::Phrase:
      ftsQuoted(wordIndexText(q.fno, q.text), out);
      if (q.truncated) out += '*';
      return;
    case WordQuery::Op::Near:
      if (q.exact) {
        ftsExpression(*q.a, out);
        out += " + ";
        ftsExpression(*q.b, out);
        return;
      }
      out += "NEAR(";
      ftsExpression(*q.a, out);
      out += ' ';
      ftsExpression(*q.b, out);
      out += ", " + std::to_string(q.distance) + ")";
      return;
    case WordQuery::Op::And:
    case WordQuery::Op::Or:
    case WordQuery::Op::Not:
      out += '(';
      ftsExpression(*q.a, out);
      out += q.op == WordQuery::Op::And ? " AND " : q.op == WordQuery::Op::Or ? " OR " : " NOT ";
      ftsExpression(*q.b, out);
      out += ')';
      return;
  }
}

std::string ftsExpression(const WordQuery& q) {
  std::string out;
  ftsExpression(q, out);
  return out;
}

// --- Exact proximities ---
//
// FTS5's NEAR has a rule of its own: either order, phrases that may
// overlap, and the boundary word between two entries counted as a word.
// A sub-tree with an exact proximity is found in two steps inside one
// statement: FTS5 finds the rows that may hold it (each proximity as the
// NEAR of its two phrases with one word fewer between, which every row
// that holds it has; a NOT leaving out only what surely holds its right),
// and the function tb_words keeps those that do, from where the
// sub-tree's phrases and the entry boundaries stand in the row (FTS5 keeps
// every word's places).
//
// Each place of the tree that has a phrase reads that phrase where it
// stands in the expression: FTS5 gives a phrase's places in a row when its
// node stands on that row, which every node does whose part of the
// expression holds there and whose every enclosing part does (AND, OR, the
// left of NOT), and otherwise none. The check is exact on the places it
// reads and can only turn false with fewer, so a part that the tree needs
// true reads all it needs; a NEAR gives the places of its phrases that
// stand near the other's, among them those of every pair the proximity
// accepts. What must be read in full wherever the tree may hold is listed
// once more at the end, in an OR that every row found satisfies (it lists
// as well a phrase of each row the tree can find): the phrases on the
// right of a NOT (where fewer places would make the NOT true), the entry
// boundaries where a proximity reaches past the next word, and the
// phrases whose places FTS5 may have emptied (Standing, below).

constexpr const char* kWordProgramType = "tb_word_program";

// A sub-tree as tb_words reads it: the shared check (word_check.h, a
// phrase for each place) and where the MATCH text has each phrase's places.
struct WordProgram {
  WordCheck check;
  std::vector<int> places;      // by the check's phrase: which phrase of the MATCH text has its places
  std::vector<int> boundaries;  // which have the entry boundaries' (none: the rows found have none)
  int listed = 0;               // how many phrases the MATCH text has
  // The places read in the current row, kept from row to row so that a
  // row allocates nothing (and the boundaries of each field, merged).
  std::vector<std::vector<int>> rowPlaces;
  std::vector<int> rowBoundaries;
  std::vector<char> rowRead;
  // The words of each phrase (by the check's phrase), the same on every
  // row: read on the first.
  std::vector<int> sizes;
  bool shapeRead = false;
};

// The MATCH text as it is written, counting the phrases FTS5 numbers in
// it (in the order they are written).
struct Rendering {
  std::string text;
  int phrases = 0;

  int Phrase(const WordQuery& phrase) {
    ftsExpression(phrase, text);
    return phrases++;
  }
  void Append(const Rendering& other) {
    text += other.text;
    phrases += other.phrases;
  }
};

// Where each of the check's phrases (one a place, left to right) is read.
struct PlaceReads {
  std::vector<int> places;          // by the check's phrase: its phrase in the text, or -2 - k: the k-th listed
  std::vector<std::string> listed;  // phrases to be read in every row found
  size_t next = 0;                  // the check's next phrase

  void Read(const WordQuery& phrase, Rendering& out) { places.at(next++) = out.Phrase(phrase); }
  void List(const WordQuery& phrase) {
    std::string text;
    ftsExpression(phrase, text);
    const auto at = std::find(listed.begin(), listed.end(), text);
    places.at(next++) = -2 - static_cast<int>(at - listed.begin());
    if (at == listed.end()) listed.push_back(std::move(text));
  }
  // Every place of a sub-tree listed, left to right.
  void ListAll(const WordQuery& q) {
    if (q.op == WordQuery::Op::Phrase) {
      List(q);
      return;
    }
    ListAll(*q.a);
    ListAll(*q.b);
  }
};

// Where a place stands in the expression, for whether FTS5 keeps its
// phrase's places there. An AND that is not the top one (FTS5 merges ANDs
// under ANDs into one) and finds that a row does not hold it empties the
// places of every phrase under it, even of one under an OR below it that
// has already moved on to a later row where it holds, and that keeps what
// it read there without reading it again: such a place is listed.
enum class Standing : uint8_t {
  Top,      // under ANDs alone
  Nested,   // under an OR or a NOT
  AndBelow, // under an AND that is not the top one
  Unsafe,   // under an OR under such an AND
};

Standing below(Standing s, WordQuery::Op op) {
  switch (s) {
    case Standing::Top:
      return op == WordQuery::Op::And ? Standing::Top : Standing::Nested;
    case Standing::Nested:
      return op == WordQuery::Op::And ? Standing::AndBelow : Standing::Nested;
    case Standing::AndBelow:
      return op == WordQuery::Op::Or ? Standing::Unsafe : Standing::AndBelow;
    case Standing::Unsafe:
      return Standing::Unsafe;
  }
  return Standing::Unsafe;
}

void ftsPhrase(const WordQuery& phrase, Rendering& out, PlaceReads* reads, Standing at) {
  if (!reads) {
    out.Phrase(phrase);
  } else if (at == Standing::Unsafe) {
    reads->List(phrase);
    out.Phrase(phrase);
  } else {
    reads->Read(phrase, out);
  }
}

// A NEAR node as FTS5 takes it: an exact proximity as the NEAR of its
// phrases with one word fewer between (which holds wherever it does).
void ftsNearNode(const WordQuery& q, Rendering& out, PlaceReads* reads, Standing at) {
  out.text += "NEAR(";
  ftsPhrase(*q.a, out, reads, at);
  out.text += ' ';
  ftsPhrase(*q.b, out, reads, at);
  const int between = q.exact ? std::max<int>(q.distance, 1) - 1 : q.distance;
  out.text += ", " + std::to_string(between) + ")";
}

bool ftsAtMost(const WordQuery& q, Rendering& out);

// An expression of every row that holds the sub-tree (and perhaps more);
// with `reads`, each place read where it stands, or listed.
void ftsAtLeast(const WordQuery& q, Rendering& out, PlaceReads* reads, Standing at = Standing::Top) {
  switch (q.op) {
    case WordQuery::Op::Phrase:
      ftsPhrase(q, out, reads, at);
      return;
    case WordQuery::Op::Near:
      ftsNearNode(q, out, reads, at);
      return;
    case WordQuery::Op::And:
    case WordQuery::Op::Or:
      out.text += '(';
      ftsAtLeast(*q.a, out, reads, below(at, q.op));
      out.text += q.op == WordQuery::Op::And ? " AND " : " OR ";
      ftsAtLeast(*q.b, out, reads, below(at, q.op));
      out.text += ')';
      return;
    case WordQuery::Op::Not: {
      Rendering right;
      const bool narrows = ftsAtMost(*q.b, right);
      out.text += '(';
      ftsAtLeast(*q.a, out, reads, below(at, q.op));
      if (reads) reads->ListAll(*q.b);
      if (narrows) {
        out.text += " NOT ";
        out.Append(right);
      }
      out.text += ')';
      return;
    }
  }
}

// An expression of rows that all hold the sub-tree (perhaps not every
// one); false when there is none to say.
bool ftsAtMost(const WordQuery& q, Rendering& out) {
  switch (q.op) {
    case WordQuery::Op::Phrase:
      out.Phrase(q);
      return true;
    case WordQuery::Op::Near:
      if (q.exact) return false;
      ftsNearNode(q, out, nullptr, Standing::Top);
      return true;
    case WordQuery::Op::And: {
      Rendering a, b;
      if (!ftsAtMost(*q.a, a) || !ftsAtMost(*q.b, b)) return false;
      out.text += '(';
      out.Append(a);
      out.text += " AND ";
      out.Append(b);
      out.text += ')';
      return true;
    }
    case WordQuery::Op::Or: {
      Rendering a, b;
      const bool hasA = ftsAtMost(*q.a, a), hasB = ftsAtMost(*q.b, b);
      if (hasA && hasB) {
        out.text += '(';
        out.Append(a);
        out.text += " OR ";
        out.Append(b);
        out.text += ')';
      } else if (hasA || hasB) {
        out.Append(hasA ? a : b);
      }
      return hasA || hasB;
    }
    case WordQuery::Op::Not: {
      Rendering a;
      if (!ftsAtMost(*q.a, a)) return false;
      out.text += '(';
      out.Append(a);
      out.text += " NOT ";
      ftsAtLeast(*q.b, out, nullptr);
      out.text += ')';
      return true;
    }
  }
  return false;
}

// Phrases one of which every row that ftsAtLeast's expression finds has.
void ftsCover(const WordQuery& q, std::vector<std::string>& out) {
  const auto add = [&](const WordQuery& phrase) {
    std::string text;
    ftsExpression(phrase, text);
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
  };
  switch (q.op) {
    case WordQuery::Op::Phrase:
      add(q);
      return;
    case WordQuery::Op::Near:
      add(*q.a);
      return;
    case WordQuery::Op::Or:
      ftsCover(*q.a, out);
      ftsCover(*q.b, out);
      return;
    case WordQuery::Op::And:
    case WordQuery::Op::Not:
      ftsCover(*q.a, out);
      return;
  }
}

// Where a MATCH text has the entry boundaries a sub-tree's proximities
// need (WordCheck::boundaries).
enum class Boundaries : uint8_t {
  Listed,    // the one token of every field, read in every row found (listed)
  None,      // not at all: the rows found have none of the fields'
  Required,  // with the joined-word marks, each field's own, in an AND: only
             // rows that hold a mark of a field of an exact proximity are found
};

// The fields of a sub-tree's exact proximities: whose entry boundaries
// they reach across (`across`), and all of them (`all`).
void markFields(const WordQuery& q, std::vector<uint16_t>& across, std::vector<uint16_t>& all) {
  const auto add = [](std::vector<uint16_t>& out, uint16_t fno) {
    if (std::find(out.begin(), out.end(), fno) == out.end()) out.push_back(fno);
  };
  switch (q.op) {
    case WordQuery::Op::Phrase:
      return;
    case WordQuery::Op::Near:
      if (!q.exact) return;
      add(all, q.fno);
      if (q.distance > 1) add(across, q.fno);
      return;
    default:
      markFields(*q.a, across, all);
      markFields(*q.b, across, all);
  }
}

// Whether no token can stand for a word of both phrases: each one word of
// ASCII letters and digits, not the same, neither a stem of the other.
// Two such phrases stand at one place only where a joined word's parts
// do.
bool neverAtOnePlace(const WordQuery& a, const WordQuery& b) {
  const auto word = [](const std::string& text, std::string& folded) {
    folded.clear();
    for (char c : text) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
      folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return !folded.empty();
  };
  std::string wa, wb;
  if (!word(a.text, wa) || !word(b.text, wb) || wa == wb) return false;
  return !(a.truncated && wb.starts_with(wa)) && !(b.truncated && wa.starts_with(wb));
}

// An expression of the rows that hold the sub-tree among those where no
// field of its exact proximities has a mark (Boundaries::Required): there
// every entry of such a field is the only one and no two words share a
// place, so that an exact proximity is FTS5's NEAR with one word fewer
// between when its phrases never stand at one place otherwise and it
// takes either order (or is the next word in order, the phrase). False
// when there is none.
bool ftsUnmarked(const WordQuery& q, std::string& out) {
  switch (q.op) {
    case WordQuery::Op::Phrase:
      ftsExpression(q, out);
      return true;
    case WordQuery::Op::Near:
      if (!q.exact || (q.ordered && q.distance <= 1)) {
        ftsExpression(q, out);
        return true;
      }
      if (q.ordered || !neverAtOnePlace(*q.a, *q.b)) return false;
      {
        Rendering near;
        ftsNearNode(q, near, nullptr, Standing::Top);
        out += near.text;
      }
      return true;
    default:
      out += '(';
      if (!ftsUnmarked(*q.a, out)) return false;
      out += q.op == WordQuery::Op::And ? " AND " : q.op == WordQuery::Op::Or ? " OR " : " NOT ";
      if (!ftsUnmarked(*q.b, out)) return false;
      out += ')';
      return true;
  }
}

// The MATCH text of a sub-tree with an exact proximity, and its program.
std::string ftsExactExpression(const WordQuery& q, WordProgram& program, Boundaries boundaries) {
  program.check = wordCheckOf(q, true);
  PlaceReads reads;
  reads.places.assign(program.check.phrases.size(), -1);
  Rendering r;
  ftsAtLeast(q, r, &reads);
  std::vector<std::string> tail = std::move(reads.listed);
  const auto listed = static_cast<std::ptrdiff_t>(tail.size());
  program.places.resize(reads.places.size());
  for (size_t p = 0; p < reads.places.size(); ++p)
    program.places[p] = reads.places[p] >= 0 ? reads.places[p] : r.phrases + (-2 - reads.places[p]);
  if (program.check.boundaries && boundaries == Boundaries::Listed) {
    program.boundaries.push_back(r.phrases + static_cast<int>(listed));
    std::string b;
    ftsQuoted(kWordBoundaryQuery, b);
    tail.push_back(std::move(b));
  }
  std::string text;
  if (tail.empty()) {
    program.listed = r.phrases;
    text = std::move(r.text);
  } else {
    // Every row found has a phrase of the cover: the OR narrows nothing.
    std::vector<std::string> cover;
    ftsCover(q, cover);
    for (std::string& c : cover)
      if (std::find(tail.begin(), tail.begin() + listed, c) == tail.begin() + listed) tail.push_back(std::move(c));
    program.listed = r.phrases + static_cast<int>(tail.size());
    text = "(" + r.text + ") AND (";
    for (size_t i = 0; i < tail.size(); ++i) text += (i ? " OR " : "") + tail[i];
    text += ')';
  }
  if (boundaries != Boundaries::Required) return text;
  // FTS5 makes one AND of ANDs under an AND: the tree's parts keep where
  // they stand, and the marks' phrases stand under an OR of the top one,
  // with their places wherever a row has them.
  std::vector<uint16_t> across, all;
  markFields(q, across, all);
  text = "(" + text + ") AND (";
  const int first = program.listed;
  const auto mark = [&](const std::string& query) {
    if (program.listed > first) text += " OR ";
    ftsQuoted(query, text);
    return program.listed++;
  };
  for (uint16_t fno : across) program.boundaries.push_back(mark(wordBoundaryQuery(fno)));
  for (uint16_t fno : all) mark(wordJoinedQuery(fno));
  return text + ')';
}

// Where a phrase of the expression starts in the current row, ascending.
bool placesOf(const Fts5ExtensionApi* api, Fts5Context* fts, int phrase, std::vector<int>& out) {
  out.clear();
  Fts5PhraseIter it;
  int column = 0, offset = 0;
  if (api->xPhraseFirst(fts, phrase, &it, &column, &offset) != SQLITE_OK) return false;
  for (; column >= 0; api->xPhraseNext(fts, &it, &column, &offset)) out.push_back(offset);
  return true;
}

// A row's places as FTS5 has them, for the shared check.
class ProgramRun final : public WordPlaces {
 public:
  ProgramRun(WordProgram& program, const Fts5ExtensionApi* api, Fts5Context* fts)
      : program_(program), api_(api), fts_(fts), places_(program.rowPlaces), read_(program.rowRead) {
    // The expression is the same on every row: its shape is read on the first.
    if (!program.shapeRead) {
      if (api->xPhraseCount(fts) != program.listed) return;
      program.shapeRead = true;
      for (int listed : program.places) program.sizes.push_back(listed >= 0 ? api->xPhraseSize(fts, listed) : 0);
      places_.resize(program.places.size() + 1);
      read_.resize(places_.size());
    }
    ok_ = true;
    std::fill(read_.begin(), read_.end(), 0);
  }
  bool Ok() const { return ok_; }
  const std::vector<int>& Places(int phrase) override {
    const size_t i = phrase < 0 ? program_.places.size() : static_cast<size_t>(phrase);
    if (!read_[i]) {
      read_[i] = 1;
      if (phrase >= 0) {
        if (program_.places[i] < 0 || !placesOf(api_, fts_, program_.places[i], places_[i])) ok_ = false;
      } else {
        ReadBoundaries(places_[i]);
      }
    }
    return places_[i];
  }
  int Size(int phrase) override { return program_.sizes[static_cast<size_t>(phrase)]; }

 private:
  // The entry boundaries of the row: of each field the program has, in
  // one ascending list.
  void ReadBoundaries(std::vector<int>& out) {
    out.clear();
    std::vector<int>& field = program_.rowBoundaries;
    for (int listed : program_.boundaries) {
      if (!placesOf(api_, fts_, listed, field)) {
        ok_ = false;
        return;
      }
      const size_t before = out.size();
      out.insert(out.end(), field.begin(), field.end());
      std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
    }
  }

  WordProgram& program_;
  const Fts5ExtensionApi* api_;
  Fts5Context* fts_;
  std::vector<std::vector<int>>& places_;
  std::vector<char>& read_;
  bool ok_ = false;
};

void wordFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int count,
                  sqlite3_value** values) {
  // The program is the statement's: read from its parameter on the first
  // row and kept with FTS5's cursor for the rest.
  auto* program = static_cast<WordProgram*>(api->xGetAuxdata(fts, 0));
  if (!program) {
    program = count == 1 ? static_cast<WordProgram*>(sqlite3_value_pointer(values[0], kWordProgramType)) : nullptr;
    if (!program || program->check.root < 0) {
      sqlite3_result_error(ctx, "tb_words: no word program", -1);
      return;
    }
    if (api->xSetAuxdata(fts, program, nullptr) != SQLITE_OK) {
      sqlite3_result_error_nomem(ctx);
      return;
    }
  }
  ProgramRun run(*program, api, fts);
  const bool holds = run.Ok() && wordCheckHolds(program->check, run);
  if (!run.Ok()) {
    sqlite3_result_error(ctx, "tb_words: the expression's phrases are not where the program has them", -1);
    return;
  }
  sqlite3_result_int(ctx, holds ? 1 : 0);
}

}  // namespace

bool createWordFunction(fts5_api* api) {
  return api->xCreateFunction(api, "tb_words", nullptr, wordFunction, nullptr) == SQLITE_OK;
}

WordQueryPtr wordPhrase(uint16_t fno, std::string text, bool truncated) {
  auto q = std::make_shared<WordQuery>();
  q->op = WordQuery::Op::Phrase;
  q->fno = fno;
  q->text = std::move(text);
  q->truncated = truncated;
  return q;
}

WordQueryPtr wordNear(uint16_t fno, WordQueryPtr a, WordQueryPtr b, uint16_t distance) {
  auto q = std::make_shared<WordQuery>();
  q->op = WordQuery::Op::Near;
  q->fno = fno;
  q->distance = distance;
  q->a = std::move(a);
  q->b = std::move(b);
  return q;
}

WordQueryPtr wordNearExact(uint16_t fno, WordQueryPtr a, WordQueryPtr b, uint16_t distance, bool ordered) {
  auto q = std::make_shared<WordQuery>();
  q->op = WordQuery::Op::Near;
  q->fno = fno;
  q->distance = distance;
  q->exact = true;
  q->ordered = ordered;
  q->a = std::move(a);
  q->b = std::move(b);
  return q;
}

WordQueryPtr wordJoin(WordQuery::Op op, WordQueryPtr a, WordQueryPtr b) {
  auto q = std::make_shared<WordQuery>();
  q->op = op;
  q->a = std::move(a);
  q->b = std::move(b);
  return q;
}

std::string wordBoundaryQuery(uint16_t fno) { return std::string(kWordBoundaryQuery) + std::to_string(fno); }
std::string wordJoinedQuery(uint16_t fno) { return std::string(kWordJoinedQuery) + std::to_string(fno); }

std::string wordIndexText(uint16_t fno, std::string_view entry) {
  std::string out;
  out.reserve(entry.size() + 8);
  appendWordIndexText(fno, entry, out);
  return out;
}

void appendWordIndexText(uint16_t fno, std::string_view entry, std::string& out) {
  constexpr char kFieldMark = '\x1D';
  char number[8];
  const auto [end, ec] = std::to_chars(number, number + sizeof number, fno);
  out += kFieldMark;
  out.append(number, end);
  out += kFieldMark;
  const size_t at = out.size();
  out += entry;
  if (entry.find(kFieldMark) != std::string_view::npos)
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), kFieldMark, ' ');
}

namespace {

// A search of a sub-tree with an exact proximity reads the kind of word
// index and runs its statements in one snapshot (a read transaction unless
// one is open): a rebuild committed meanwhile would otherwise meet a search
// made for the other kind, and a row that gained or lost a mark between
// the two statements of a marked one would be decided by neither or both.
class ExactSnapshot {
 public:
  explicit ExactSnapshot(SqliteDb& db) : db_(db), own_(!db.InTransaction()) {
    ok_ = (!own_ || db.BeginRead()) && readWordsFormat(db);
  }
  ~ExactSnapshot() {
    if (own_) db_.EndRead();
  }
  ExactSnapshot(const ExactSnapshot&) = delete;
  ExactSnapshot& operator=(const ExactSnapshot&) = delete;
  bool Ok() const { return ok_; }

 private:
  SqliteDb& db_;
  bool own_, ok_ = false;
};

// A sub-tree with an exact proximity, on a word index that marks each
// field's own, is two statements: the rows that hold a mark of a field of
// its proximities (an entry boundary where one reaches past the next word,
// a joined word), each with whether the tree holds there, checked by
// tb_words (few where such fields seldom have several entries or joined
// words); then the tree on the other rows, where FTS5's own expression
// decides (ftsUnmarked), or else tb_words without the boundaries. FTS5
// then walks no mark's postings beyond the rows the first finds, where the
// one boundary token of every field stands in nearly every row, and calls
// no function on the rows without marks.
class SplitMatch {
 public:
  explicit SplitMatch(const WordQuery& query)
      : marked_(ftsExactExpression(query, markedProgram_, Boundaries::Required)) {
    unmarked_ = ftsUnmarked(query, rest_);
    if (!unmarked_) {
      rest_.clear();
      rest_ = ftsExactExpression(query, restProgram_, Boundaries::None);
    }
  }

  // The rows that hold the sub-tree, ascending, to `sink`, which answers
  // false to end the walk; in one snapshot with the kind of word index
  // read (ExactSnapshot).
  template <typename Sink>
  bool Run(SqliteDb& db, Sink&& sink) {
    std::vector<std::pair<int64_t, bool>> marked;  // rows with a mark, and whether the tree holds there
    {
      Query q(db, "SELECT rowid, tb_words(words, ?2) FROM words WHERE words MATCH ?1 ORDER BY rowid");
      q.Quiet().BindKept(1, marked_).BindPointer(2, &markedProgram_, kWordProgramType);
      while (q.Next()) marked.emplace_back(q.Int(0), q.Int(1) != 0);
      if (!matchOutcome(db, q)) return false;
    }
    size_t k = 0;
    bool more = true;
    // The rows with a mark before `rowid` that hold the tree.
    const auto upTo = [&](int64_t rowid) {
      for (; more && k < marked.size() && marked[k].first < rowid; ++k)
        if (marked[k].second) more = sink(marked[k].first);
    };
    Query q(db, unmarked_ ? "SELECT rowid FROM words WHERE words MATCH ?1 ORDER BY rowid"
                          : "SELECT rowid FROM words WHERE words MATCH ?1 AND tb_words(words, ?2) ORDER BY rowid");
    q.Quiet().BindKept(1, rest_);
    if (!unmarked_) q.BindPointer(2, &restProgram_, kWordProgramType);
    while (more && q.Next()) {
      const int64_t rowid = q.Int(0);
      upTo(rowid);
      if (!more) break;
      if (k < marked.size() && marked[k].first == rowid) continue;  // decided above
      more = sink(rowid);
    }
    if (!matchOutcome(db, q)) return false;
    upTo(std::numeric_limits<int64_t>::max());
    return true;
  }

 private:
  WordProgram markedProgram_, restProgram_;
  const std::string marked_;
  std::string rest_;
  bool unmarked_ = false;  // rest_ is FTS5's own expression
};

}  // namespace

bool SqliteWordIndex::wordMatch(Db& dbAny, const WordQuery& query, const RowidSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;
  if (hasCheckedNear(query)) {
    const ExactSnapshot snapshot(db);
    if (!snapshot.Ok()) return false;
    if (db.wordsMarkedByField) {
      return SplitMatch(query).Run(db, [&](int64_t rowid) {
        sink(rowid);
        return true;
      });
    }
    WordProgram program;
    const std::string expression = ftsExactExpression(query, program, Boundaries::Listed);
    Query q(db, "SELECT rowid FROM words WHERE words MATCH ?1 AND tb_words(words, ?2) ORDER BY rowid");
    q.Quiet().BindKept(1, expression).BindPointer(2, &program, kWordProgramType);
    while (q.Next()) sink(q.Int(0));
    return matchOutcome(db, q);
  }
  const std::string expression = ftsExpression(query);
  Query q(db, "SELECT rowid FROM words WHERE words MATCH ? ORDER BY rowid");
  q.Quiet().BindKept(1, expression);
  while (q.Next()) sink(q.Int(0));
  return matchOutcome(db, q);
}

bool SqliteWordIndex::wordMatchAny(Db& dbAny, const WordQuery& query, bool& any) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;
  if (hasCheckedNear(query)) {
    const ExactSnapshot snapshot(db);
    if (!snapshot.Ok()) return false;
    if (db.wordsMarkedByField) {
      any = false;
      return SplitMatch(query).Run(db, [&](int64_t) {
        any = true;
        return false;
      });
    }
    WordProgram program;
    const std::string expression = ftsExactExpression(query, program, Boundaries::Listed);
    Query q(db, "SELECT 1 FROM words WHERE words MATCH ?1 AND tb_words(words, ?2) LIMIT 1");
    q.Quiet().BindKept(1, expression).BindPointer(2, &program, kWordProgramType);
    any = q.Next();
    return matchOutcome(db, q);
  }
  const std::string expression = ftsExpression(query);
  Query q(db, "SELECT 1 FROM words WHERE words MATCH ? LIMIT 1");
  q.Quiet().BindKept(1, expression);
  any = q.Next();
  return matchOutcome(db, q);
}

bool SqliteWordIndex::wordNearIsExact(Db& dbAny) {
  (void)dbAny;
  return true;
}

bool SqliteWordIndex::wordRemoveAll(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;
  // Made again as this program makes it, since every record's words follow.
  return db.Exec(("DROP TABLE main.words; " + wordsTableSql("main.") + " DELETE FROM word_list;").c_str());
}

bool SqliteWordIndex::wordListAdd(Db& dbAny, uint16_t fno, std::string_view word, std::string_view sortkey) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  SqliteDb::ListedWords& listed = db.Listed();
  if (!listed.collecting) return insertListedWord(db, fno, word, sortkey);
  listed.rows.push_back({static_cast<uint32_t>(listed.texts.size()), static_cast<uint32_t>(word.size()),
                         static_cast<uint32_t>(sortkey.size()), fno});
  listed.texts.append(word).append(sortkey);
  return true;
}

bool SqliteWordIndex::wordListRemove(Db& dbAny, uint16_t fno, std::string_view word) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM word_list WHERE fno = ? AND word = ?").Bind(1, fno).Bind(2, word).Run();
}

bool SqliteWordIndex::wordListRemoveField(Db& dbAny, uint16_t fno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM word_list WHERE fno = ?").Bind(1, fno).Run();
}

bool SqliteWordIndex::wordRows(Db& dbAny, uint16_t fno, std::string_view key, bool inclusive, bool backward,
                               int32_t limit, std::vector<WordRow>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;  // the words they list
  static constexpr const char* kAfter =
      "SELECT sortkey, word FROM word_list WHERE fno = ?1 AND sortkey > ?2 ORDER BY sortkey LIMIT ?3";
  static constexpr const char* kFrom =
      "SELECT sortkey, word FROM word_list WHERE fno = ?1 AND sortkey >= ?2 ORDER BY sortkey LIMIT ?3";
  static constexpr const char* kBefore =
      "SELECT sortkey, word FROM word_list WHERE fno = ?1 AND sortkey < ?2 ORDER BY sortkey DESC LIMIT ?3";
  static constexpr const char* kUpTo =
      "SELECT sortkey, word FROM word_list WHERE fno = ?1 AND sortkey <= ?2 ORDER BY sortkey DESC LIMIT ?3";
  Query q(db, backward ? (inclusive ? kUpTo : kBefore) : (inclusive ? kFrom : kAfter));
  q.Bind(1, fno).BindBlob(2, key);
  return readRows(q, limit, out, wordRow);
}

bool SqliteWordIndex::wordCount(Db& dbAny, uint16_t fno, int64_t& count) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;  // the words they list
  Query q(db, "SELECT count(*) FROM word_list WHERE fno = ?");
  q.Bind(1, fno);
  count = q.Next() ? q.Int(0) : 0;
  return !q.Failed();
}

bool SqliteWordIndex::wordsBefore(Db& dbAny, uint16_t fno, std::string_view key, int64_t& count) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;  // the words they list
  Query q(db, "SELECT count(*) FROM word_list WHERE fno = ? AND sortkey < ?");
  q.Bind(1, fno).BindBlob(2, key);
  count = q.Next() ? q.Int(0) : 0;
  return !q.Failed();
}

bool SqliteWordIndex::wordKeyAt(Db& dbAny, uint16_t fno, int64_t position, std::string& key) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;  // the words they list
  Query q(db, "SELECT sortkey FROM word_list WHERE fno = ? ORDER BY sortkey LIMIT 1 OFFSET ?");
  q.Bind(1, fno).Bind(2, position);
  key = q.Next() ? std::string(q.BlobView(0)) : std::string();
  return !q.Failed();
}

bool SqliteWordIndex::wordDocs(Db& dbAny, std::string_view token, int32_t& docs) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;
  Query q(db, "SELECT doc FROM words_vocab WHERE term = ?");
  q.Bind(1, token);
  docs = q.Next() ? static_cast<int32_t>(q.Int(0)) : 0;
  return !q.Failed();
}

// --- records for the index ----------------------------------------------

bool SqliteIndexFeed::eachValue(Db& dbAny, const RecordSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT r.recno, r.status, v.fno, v.data FROM records r JOIN field_values v ON v.recno = r.recno "
              "WHERE (r.status & ?) = 0 ORDER BY r.recno, v.fno");
  q.Bind(1, RS_DELETED | RS_GONE);
  while (q.Next())
    if (!sink(static_cast<int32_t>(q.Int(0)), static_cast<uint8_t>(q.Int(1)), static_cast<uint16_t>(q.Int(2)),
              q.TextView(3)))
      return !q.Failed();
  return !q.Failed();
}

bool SqliteIndexFeed::fieldValues(Db& dbAny, uint16_t fno, const ValueSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT recno, data FROM field_values WHERE fno = ?");
  q.Bind(1, fno);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)), q.TextView(1));
  return !q.Failed();
}

bool SqliteIndexFeed::recordsWithField(Db& dbAny, uint16_t fno, const RecnoSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT recno FROM field_values WHERE fno = ?");
  q.Bind(1, fno);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteIndexFeed::liveRecords(Db& dbAny, const RecnoSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT recno FROM records WHERE (status & ?) = 0 ORDER BY recno");
  q.Bind(1, kNotLive);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteIndexFeed::removeFieldValues(Db& dbAny, uint16_t fno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM field_values WHERE fno = ?").Bind(1, fno).Run();
}

// --- deferred indexing --------------------------------------------------

bool SqliteIndexFeed::pendingKeepValue(Db& dbAny, int32_t recno, uint16_t fno, std::string_view data) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "INSERT OR IGNORE INTO pending_values (recno, fno, data) VALUES (?, ?, ?)")
      .Bind(1, recno)
      .Bind(2, fno)
      .Bind(3, data)
      .Run();
}

bool SqliteIndexFeed::pendingRecords(Db& dbAny, std::vector<int32_t>& recnos) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT recno FROM pending_updates GROUP BY recno ORDER BY min(seq)");
  while (q.Next()) recnos.push_back(static_cast<int32_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteIndexFeed::pendingKept(Db& dbAny, int32_t recno, std::vector<std::pair<uint16_t, std::string>>& kept) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  kept.clear();
  Query q(db, "SELECT fno, data FROM pending_values WHERE recno = ? ORDER BY fno");
  q.Bind(1, recno);
  while (q.Next()) kept.emplace_back(static_cast<uint16_t>(q.Int(0)), q.Text(1));
  return !q.Failed();
}

bool SqliteIndexFeed::pendingClear(Db& dbAny, int32_t recno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM pending_updates WHERE recno = ?").Bind(1, recno).Run() &&
         Query(db, "DELETE FROM pending_values WHERE recno = ?").Bind(1, recno).Run();
}

bool SqliteIndexFeed::recordsWithStatus(Db& dbAny, uint8_t bits, const RecnoSink& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT recno FROM records WHERE (status & ?) != 0");
  q.Bind(1, bits);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)));
  return !q.Failed();
}

}  // namespace engine::store
