/*
 * Helpers for tests that change a textbase's structure while it holds records. A test fills the
 * base with predictable records, takes an edit copy with beginEdit, alters its header and update
 * map, and hands it to applyEdit, which removes old indexes, writes the new structure, passes over
 * the records and ends the update. Hooks and record limits let a test step in or break off on the
 * way. Afterwards storedRows dumps the tables as text for comparison, and indexesAgree checks the
 * indexes against a plain scan of the values.
 */
#include "tests/engine/structure_change_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/values.h"

namespace testing_support {

const char* const kChangeDefinition = R"(# structure change tests
[textbase]
format=1
description=Structure changes
stop-words=the of
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Year
type=3
index=0x13
[field 4]
name=Notes
type=1
index=0x300
[field 5]
name=Code
type=1
index=0x1b
[field 6]
name=Summary
type=1
index=0
[field 7]
name=Twice
type=5
index=0x13
calc-decimals=0
formula=[Year] * 2
)";

// Values follow from the record number alone, so a test can work out what a record holds. Record 3
// gets the word "forest", year 1903, code 21 and no Notes, since every third record leaves that
// field out. The 0x1F byte in Author separates two entries of one field.
void writeChangeRecords(CDBCtx& db, int count) {
  static const char* const kWords[] = {"river", "mountain", "harbour", "forest", "valley"};
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    const std::string word = kWords[i % 5];
    FieldValues values = {
        {"Title", "The " + word + " book " + n},
        {"Author", "Smith\x1F" "Jones " + std::to_string(i % 3)},
        {"Year", std::to_string(1900 + i)},
        {"Code", std::to_string(i * 7 % 100)},
        {"Summary", "Summary of " + word + " " + n},
    };
    if (i % 3) values.emplace_back("Notes", "notes of the " + word + " trip");
    TextbaseFixture::Write(db, values);
  }
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
}

// The caller gets a private copy of the header and its database to alter, while the open one stays
// as it is. The map begins as identity, with one slot more than the larger field count because
// field numbers start at 1. A failed OpenDBEdit is recorded as a test failure, but the edit is
// still returned.
std::unique_ptr<DBEDIT> beginEdit(CDBCtx& db) {
  CDBHeader& open = *db.engPrimaryDBh();
  auto edit = std::make_unique<DBEDIT>();
  edit->dbctx = &db;
  edit->header = std::make_unique<CDBHeader>();
  edit->header->Copy(open, *db.Ctx(), 1);
  edit->header->Database().Copy(open.Database(), *db.Ctx());
  EXPECT_EQ(edit->header->Database().OpenDBEdit(), ST_OK);
  edit->updMap = dbIdentityUpdMap(open, static_cast<uint16_t>(std::max(open.FieldCount(), edit->header->FieldCount()) + 1));
  return edit;
}

// Order matters here: old indexes go while the open header still describes them, then the
// structure is written, and only then are the records passed over. A stopped or failed pass still
// runs on to EndDBUpdate(1), whose status is the result.
STATUS applyEdit(CDBCtx& db, DBEDIT& edit, const ApplyOptions& options) {
  CDBHeader& open = *db.engPrimaryDBh();
  CFVDatabase& data = open.Database();
  const auto at = [&](ApplyPoint p) {
    if (options.at) options.at(p);
  };
  if (data.BeginDBUpdate(edit) != ST_OK) return ST_FAIL;
  // The indexes that go, before the structure is written.
  const bool empty = data.isTextbaseEmpty(0);
  // Both bounds are needed: the map may have slots for fields the open structure lacks, and those
  // have no old index to remove.
  for (uint16_t fno = 1; !empty && fno <= open.FieldCount() && fno < edit.updMap.size(); ++fno) {
    const CFldUpdMap& m = edit.updMap[fno];
    if (m.testFlag(UPDF_DELETED_DATA)) {
      data.removeTextbaseIndex(fno, CFVDatabase::INDEX_WORDS);
      data.removeTextbaseIndex(fno, CFVDatabase::INDEX_TERMS);
      data.removeTextbaseField(fno);
      continue;
    }
    // An index to be recreated is removed just like one that goes for good. Words and terms are
    // tested apart, so a field can lose one and keep the other.
    if (m.testFlag(UPDF_REMOVE_WORDS | UPDF_RECREATE_WORDS)) data.removeTextbaseIndex(fno, CFVDatabase::INDEX_WORDS);
    if (m.testFlag(UPDF_REMOVE_TERMS | UPDF_RECREATE_TERMS)) data.removeTextbaseIndex(fno, CFVDatabase::INDEX_TERMS);
  }
  at(ApplyPoint::AfterRemovals);
  CFVDatabase& copy = edit.header->Database();
  // UpdateDB runs only if the specification was written. If either fails, the update is ended with
  // 0 instead of 1 and no record is touched.
  if (copy.WriteDBSpec() != ST_OK || copy.UpdateDB(open) != ST_OK) {
    data.EndDBUpdate(0);
    return ST_FAIL;
  }
  copy.CloseDBEdit();
  at(ApplyPoint::AfterUpdateDB);
  data.rdxInitialize();
  const int32_t highest = data.getHighestRecordID();
  int passed = 0;
  const std::string rtfHeader = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}";
  for (int32_t recno = 1; recno <= highest; ++recno) {
    // The count is of records processed, not record numbers. With stopAfter 2 and three valid
    // records, the stop is set on reaching the third; with only two records the loop ends first
    // and no stop is set.
    if (passed == options.stopAfter) {
      edit.state.store(WS_STOP);
      break;
    }
    if (passed == options.failAfter) {
      // A recompute field named once the pass is under way is refused.
      data.rdxReindexRecord(recno, nullptr, edit.updMap, 0, 1);
      break;
    }
    if (passed == options.pointRecords) at(ApplyPoint::AfterRecords);
    // Numbers without a valid record are passed over without counting towards the limits above.
    if (!data.IsValidRecord(recno)) continue;
    if (edit.richTextRewrite) data.RewriteRichTextChanges(recno, nullptr, edit.updMap, rtfHeader);
    else data.rdxReindexRecord(recno, nullptr, edit.updMap, edit.fieldDataDeletion, edit.recomputeField);
    ++passed;
  }
  for (uint16_t fno = 1; fno < edit.updMap.size(); ++fno)
    if (edit.updMap[fno].testFlag(UPDF_BUILDING)) data.ResetAutoNumb(edit.updMap[fno].after);
  at(ApplyPoint::BeforeCommit);
  const STATUS st = data.EndDBUpdate(1);
  at(ApplyPoint::AfterCommit);
  return st;
}

// Two dumps can be compared as strings: each query has a fixed order, and the clean-close entry is
// left out so that it cannot make them differ.
std::string storedRows(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it has to be closed as well.
    sqlite3_close(db);
    return "<cannot open>";
  }
  sqlite3_busy_timeout(db, 5000);
  static const char* const kTables[] = {
      "SELECT * FROM tb_info WHERE key <> 'clean-close' ORDER BY key",
      "SELECT * FROM fields ORDER BY fno",
      "SELECT * FROM passwords ORDER BY pw_index",
      "SELECT * FROM field_values ORDER BY recno, fno",
      "SELECT * FROM records ORDER BY recno",
      "SELECT * FROM lists ORDER BY fno, kind, fold",
      "SELECT * FROM term_keys ORDER BY fno, sortkey, recno, entry",
      "SELECT * FROM term_folds ORDER BY fno, fold, recno, entry",
      "SELECT * FROM word_list ORDER BY fno, word",
      "SELECT * FROM words_data ORDER BY id",
      "SELECT * FROM words_idx ORDER BY segid, term",
  };
  std::string out;
  for (const char* sql : kTables) {
    out += std::string("== ") + sql + "\n";
    sqlite3_stmt* stmt = nullptr;
    // A query that cannot be prepared puts its error text into the dump and the other tables still
    // follow.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      out += "<" + std::string(sqlite3_errmsg(db)) + ">\n";
      continue;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // Read as a blob, numbers come out as their text and embedded zero bytes are kept. The
        // pointer is null for NULL and for an empty value, so both are written as nothing before
        // the bar.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
        out += std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c))) + "|";
      }
      out += "\n";
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

namespace {

// Failures come back as lists no search can give, as record numbers start at 1: -1 if the text
// does not parse, -2 if evaluation leaves no result.
std::vector<int32_t> search(CDBCtx& db, const std::string& text) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(db, text, QP_EVALUATE);
  if (!statement) return {-1};
  CQEvalCtx ctx(&db, statement.get());
  quDoQuery(&ctx);
  if (!ctx.result) return {-2};
  return ctx.result->Recnos();
}

std::set<std::string> wordsOf(std::string_view entry) {
  std::set<std::string> words;
  std::string w;
  // The added space closes the last word, which would otherwise be left in w. "Jones 2" gives
  // "jones" and "2".
  for (char c : std::string(entry) + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!w.empty()) {
      words.insert(w);
      w.clear();
    }
  }
  return words;
}

// Answers -1 if the statement cannot be prepared or gives no row, which no real count equals.
int64_t countOf(const std::string& path, const char* sql, uint16_t fno) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // A connection of the engine's that closes takes a lock for a moment
  // (as the last one out would): wait as the engine does.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* stmt = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(stmt, 1, fno);
    if (sqlite3_step(stmt) == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

}  // namespace

// An empty answer means agreement; otherwise there is one line for each mismatch. `every` thins
// out only the term lookups (1 looks up all records) and must not be 0; entries and words are
// gathered from every record.
std::string indexesAgree(CDBCtx& db, const std::string& path, int every) {
  CDBHeader& h = *db.engPrimaryDBh();
  CFVDatabase& data = h.Database();
  const int32_t highest = data.getHighestRecordID();
  std::string out;
  for (uint16_t fno = 1; fno <= h.FieldCount(); ++fno) {
    const FLDDEF& f = *h.Field(fno);
    const bool term = !f.Gone() && (f.indexFlags & IF_TERM);
    const bool word = !f.Gone() && (f.indexFlags & IF_WORD) && f.type != FT_RICH_TEXT;
    int64_t entries = 0;
    std::map<std::string, std::set<int32_t>> byWord;
    for (int32_t recno = 1; recno <= highest; ++recno) {
      const std::string value = TextbaseFixture::Value(db, recno, f.name);
      if (f.Gone() || value == "<no record>") continue;
      const bool sampled = recno % every == 0;
      for (std::string_view entry : entriesOf(value)) {
        ++entries;
        if (term && sampled) {
          const std::unique_ptr<CRecSet> found = data.tiQuery(fno, entry);
          if (!found || !std::count(found->Recnos().begin(), found->Recnos().end(), recno))
            out += f.name + ": record " + std::to_string(recno) + " not found by its term '" + std::string(entry) + "'\n";
        }
        if (word)
          for (const std::string& w : wordsOf(entry)) byWord[w].insert(recno);
      }
    }
    // One number carries two counts. Each entry should have one key row and one fold row, so 3
    // entries give 3 + 3 * 1000000 = 3 * 1000001.
    const int64_t rows = countOf(path,
                                 "SELECT (SELECT count(*) FROM term_keys WHERE fno = ?1) + "
                                 "(SELECT count(*) FROM term_folds WHERE fno = ?1) * 1000000",
                                 fno);
    const int64_t expected = term ? entries * 1000001 : 0;
    if (rows != expected)
      out += f.name + ": " + std::to_string(rows) + " term rows (keys + folds * 1000000), expected " +
             std::to_string(expected) + "\n";
    const int64_t listed = countOf(path, "SELECT count(*) FROM word_list WHERE fno = ?1", fno);
    if (!word) {
      if (listed != 0 && f.type != FT_RICH_TEXT) out += f.name + ": words listed without a word index\n";
      continue;
    }
    // The scan above gathers stop words too, so the two counts are compared only when the base
    // defines none.
    if (listed != static_cast<int64_t>(byWord.size()) && h.stopWords.empty())
      out += f.name + ": " + std::to_string(listed) + " words listed, " + std::to_string(byWord.size()) + " held\n";
    int checked = 0;
    for (const auto& [w, recnos] : byWord) {
      if (std::count(h.stopWords.begin(), h.stopWords.end(), w) && (f.indexFlags & IF_STOP_WORDS)) continue;
      if (std::isdigit(static_cast<unsigned char>(w[0]))) continue;  // numbers mean more in a query
      // At most six words of a field are searched, the first in sorted order; skipped stop words
      // and numbers do not use up the six.
      if (++checked > 6) break;
      const std::vector<int32_t> found = search(db, "find (" + f.name + " CT " + w + ")");
      // The set yields ascending record numbers, so the search must return the same records in
      // that order.
      if (std::vector<int32_t>(recnos.begin(), recnos.end()) != found)
        out += f.name + ": a word search for '" + w + "' disagrees with a scan\n";
    }
  }
  return out;
}

}  // namespace testing_support
