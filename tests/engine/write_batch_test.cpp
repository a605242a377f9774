// Write batches: records written in a batch commit in groups (by count, by
// age, at the end, after a failure, at a close), each record whole, their
// log lines written after their commit; a load killed part way leaves a
// whole textbase with every committed group.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/records.h"
#include "engine/reindex.h"
#include "engine/recset.h"
#include "engine/xlist.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "engine/write_batch_tally.h"
#include "engine/src/index/indexer.h"
#include "tests/engine/tbload_child.h"
#include "tests/engine/textbase_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TextbaseFixture;

// Records another session sees committed.
int32_t committed(CDBCtx& other) {
  CFVDatabase& data = other.engPrimaryDBh()->Database();
  data.TotRecs();
  return data.getRecordTotal(0);
}

// Writes a Title into record `recno` (0: a new one) and answers the status.
STATUS writeTitle(CDBCtx& db, int32_t recno, const std::string& title) {
  CFValueList values;
  values.Initialize(db);
  values.AddValue(1)->setData(title);
  return db.engPrimaryDBh()->Database().WriteRecord(values, recno, 0, 1);
}

// The records a query finds.
std::vector<int32_t> found(CDBCtx& db, const std::string& query) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(db, query, QP_EVALUATE);
  if (!statement) return {-1};
  CQEvalCtx eval(&db, statement.get());
  quDoQuery(&eval);
  return eval.result ? eval.result->Recnos() : std::vector<int32_t>{-1};
}

// A field's word list, whole.
std::string wordList(CDBCtx& db, uint16_t fno) {
  CXlist list;
  std::string words;
  if (list.RedirectList(db.engPrimaryDBh(), XLIST_WORDS, fno) != ST_OK || list.LoadFromStart() != ST_OK) return "?";
  for (int32_t i = 0; i < list.LoadedCount(); ++i) words += (i ? " " : "") + list.Entry(i).text;
  return words;
}

// Runs SQL on a textbase's store directly (`serverSql` on a server where
// the dialects differ); the first column of the first row.
std::string directly(const std::string& path, const std::string& sql, const std::string& serverSql = "") {
  const std::vector<std::string> row = testing_support::StoreRow(path, sql, serverSql);
  return row.empty() ? std::string() : row[0];
}

TEST(BatchWrites, GroupsCommitByAgeAtTheEndAndAfterAFailure) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx writer, reader;
  ASSERT_EQ(tb.Open(writer), ST_OK);
  ASSERT_EQ(tb.Open(reader), ST_OK);
  CFVDatabase& data = writer.engPrimaryDBh()->Database();

  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  const int32_t first = TextbaseFixture::Write(writer, {{"Title", "One"}});
  TextbaseFixture::Write(writer, {{"Title", "Two"}, {"Author", "A\x1F" "B"}});
  EXPECT_EQ(committed(reader), 0) << "the group is still open";
  EXPECT_EQ(TextbaseFixture::Value(writer, first, "Title"), "One") << "the writer reads its own group";

  // A group a quarter of a second old commits with its next record.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TextbaseFixture::Write(writer, {{"Title", "Three"}});
  EXPECT_EQ(committed(reader), 3);
  EXPECT_EQ(dbGetWriteBatchTally(data).committed, 3);
  EXPECT_EQ(dbGetWriteBatchTally(data).pending, 0);

  // A record that fails commits what was written before it.
  TextbaseFixture::Write(writer, {{"Title", "Four"}});
  EXPECT_EQ(writeTitle(writer, 999, "Nowhere"), ST_NO_RECORD);
  writer.ErrorDesc().Clear();
  EXPECT_EQ(committed(reader), 4);

  // The end commits.
  TextbaseFixture::Write(writer, {{"Title", "Five"}});
  ASSERT_EQ(data.DeleteRecord(first, DEL_IMMEDIATE), ST_OK);
  EXPECT_EQ(committed(reader), 4);
  EXPECT_EQ(dbGetWriteBatchTally(data).pending, 2) << "the write and the delete";
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  EXPECT_EQ(dbGetWriteBatchTally(data).committed, 6) << "the refused record counts nowhere";
  EXPECT_EQ(dbGetWriteBatchTally(data).lost, 0);
  EXPECT_EQ(committed(reader), 4);
  EXPECT_EQ(TextbaseFixture::Value(reader, 5, "Title"), "Five");
  EXPECT_EQ(TextbaseFixture::Value(reader, first, "Title"), "<no record>");

  // No batch on a textbase the user may only read.
  CDBCtx readOnly;
  ASSERT_EQ(tb.Open(readOnly, OPENF_READ_ONLY), ST_OK);
  EXPECT_NE(readOnly.engPrimaryDBh()->Database().BeginWriteBatch(), ST_OK);
}

TEST(BatchWrites, NoGroupHoldsAThousandRecordsAndACloseCommits) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create("plain", "[textbase]\nformat=1\n[field 1]\nname=Text\ntype=1\nindex=0\n"));
  CDBCtx writer, reader;
  ASSERT_EQ(tb.Open(writer, 0, "plain"), ST_OK);
  ASSERT_EQ(tb.Open(reader, 0, "plain"), ST_OK);
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);  // batches nest
  constexpr int kWritten = 2500;
  for (int i = 1; i <= kWritten; ++i) TextbaseFixture::Write(writer, {{"Text", std::to_string(i)}});
  const int32_t seen = committed(reader);
  EXPECT_GT(seen, kWritten - 1000);
  EXPECT_LE(seen, kWritten);
  EXPECT_EQ(data.EndWriteBatch(), ST_OK);  // the inner end
  TextbaseFixture::Write(writer, {{"Text", "last"}});
  dbCloseTextbase(writer);  // the outer batch never ended: the close commits it
  EXPECT_EQ(committed(reader), kWritten + 1);
}

TEST(BatchWrites, AWriterAloneCommitsLargerGroups) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create("plain", "[textbase]\nformat=1\n[field 1]\nname=Text\ntype=1\nindex=0x1\n"));
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer, 0, "plain"), ST_OK);
  const std::string file = tb.folder() + "plain.cba";
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= 1500; ++i) TextbaseFixture::Write(writer, {{"Text", std::to_string(i)}});
  const bool quick = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1900);
  // Nobody waits for its lock: a thousand records do not end its group
  // (two seconds would).
  const std::string seen = directly(file, "SELECT count(*) FROM records");
  if (quick) { EXPECT_EQ(seen, "0"); }
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  EXPECT_EQ(directly(file, "SELECT count(*) FROM term_keys"), "1500");
}

TEST(BatchWrites, ARecordThatFailsHalfWrittenLeavesNothingOfItself) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  // The next record number would be past the 32-bit numbers: its row is
  // made and then refused, inside the record's own savepoint.
  directly(tb.path(), "INSERT INTO records VALUES (2147483646, 8, 1, 0, 0)",
           "INSERT INTO records VALUES (2147483646, 8, 1, 0, 0); SELECT setval('record_numbers', 2147483646)");
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK);
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  EXPECT_EQ(TextbaseFixture::Write(writer, {{"Title", "The last number"}}), 2147483647);
  EXPECT_EQ(writeTitle(writer, 0, "One too many"), ST_FAIL);
  writer.ErrorDesc().Clear();
  EXPECT_EQ(data.EndWriteBatch(), ST_OK);
  dbCloseTextbase(writer);
  EXPECT_EQ(directly(tb.path(), "SELECT max(recno) FROM records"), "2147483647");
  EXPECT_EQ(directly(tb.path(), "SELECT data FROM field_values WHERE recno = 2147483647 AND fno = 1",
                     "SELECT convert_from(vals[1], 'UTF8') FROM record_values WHERE recno = 2147483647"),
            "The last number");
}

TEST(BatchWrites, LogLinesFollowTheirGroupsCommit) {
  TextbaseFixture tb;
  std::string definition = testing_support::kBooksDefinition;
  definition.insert(definition.find("log-field1"), "log=1\n");
  ASSERT_TRUE(tb.Create("logged", definition));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "logged"), ST_OK);
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  const std::string path = data.LogFile()->path;
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  TextbaseFixture::Write(db, {{"Title", "Middlemarch"}});
  data.LogEvent(LOG_NOTE, 0, "A note between records");
  TextbaseFixture::Write(db, {{"Title", "Emma"}});
  EXPECT_EQ(testing_support::readFile(path).find("Record added"), std::string::npos);
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  const std::string log = testing_support::readFile(path);
  const size_t one = log.find(": Record added 1 (Middlemarch)\r\n"), note = log.find(": A note between records"),
               two = log.find(": Record added 2 (Emma)\r\n");
  ASSERT_NE(two, std::string::npos) << log;
  EXPECT_LT(one, note);
  EXPECT_LT(note, two);
}

TEST(BatchWrites, WordsOfAGroupAreFoundInItAndListedExactlyAfterIt) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx writer, reader;
  ASSERT_EQ(tb.Open(writer), ST_OK);
  ASSERT_EQ(tb.Open(reader), ST_OK);
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  const int32_t green = TextbaseFixture::Write(writer, {{"Title", "Green river"}});
  const int32_t blue = TextbaseFixture::Write(writer, {{"Title", "Blue river\x1FGreen hills"}});
  EXPECT_EQ(found(writer, "find (Title CT green)"), (std::vector<int32_t>{green, blue})) << "the group's own words";
  TextbaseFixture::Write(writer, {{"Title", "Red lake"}}, green);
  TextbaseFixture::Write(writer, {{"Title", "Blue river"}}, blue);  // green leaves its last record
  TextbaseFixture::Write(writer, {{"Title", "Grey hills"}});
  // A group commits on its own once it is old enough while a reader waits:
  // the reader sees nothing only while none has.
  if (dbGetWriteBatchTally(data).committed == 0) {
    EXPECT_EQ(found(reader, "find (Title CT river)"), std::vector<int32_t>{});
  }
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  EXPECT_EQ(found(reader, "find (Title CT green)"), std::vector<int32_t>{});
  EXPECT_EQ(found(reader, "find (Title CT river)"), std::vector<int32_t>{blue});
  EXPECT_EQ(found(reader, "find (Title CT \"red lake\")"), std::vector<int32_t>{green});
  EXPECT_EQ(wordList(reader, 1), "blue grey hills lake red river");
}

// The term index's rows as text, in key order and in fold order.
std::string termRows(const std::string& path) {
  return directly(path, "SELECT group_concat(fno || ',' || recno || ',' || entry || ',' || hex(sortkey) || ',' || display, ';')"
                        " FROM (SELECT * FROM term_keys ORDER BY fno, sortkey, recno, entry)",
                  "SELECT string_agg(fno || ',' || recno || ',' || entry || ',' || upper(encode(sortkey, 'hex')) || ',' || "
                  "display, ';' ORDER BY fno, sortkey, recno, entry) FROM term_keys") +
         "|" +
         directly(path, "SELECT group_concat(fno || ',' || recno || ',' || entry || ',' || fold, ';')"
                        " FROM (SELECT * FROM term_folds ORDER BY fno, fold, recno, entry)",
                  "SELECT string_agg(fno || ',' || recno || ',' || entry || ',' || encode(fold, 'escape'), ';' "
                  "ORDER BY fno, fold, recno, entry) FROM term_keys");
}

TEST(BatchWrites, TermsOfAGroupAreFoundInItAndKeptExactly) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  // An entry that refuses to leave the index: a record changing it fails
  // after the terms of its fields before are filed, and is undone inside
  // its group.
  directly(tb.path(),
           "CREATE TRIGGER refuse BEFORE DELETE ON term_folds WHEN old.fold = 'poison' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
           "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "IF old.fold = 'poison'::bytea THEN RAISE EXCEPTION 'refused'; END IF; RETURN old; END $$; "
           "CREATE TRIGGER refuse BEFORE DELETE ON term_keys FOR EACH ROW EXECUTE FUNCTION refuse()");
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK);
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  const int32_t poisoned = TextbaseFixture::Write(writer, {{"Author", "Poison"}});
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  const int32_t emma = TextbaseFixture::Write(writer, {{"Title", "Emma"}, {"Author", "Austen\x1F" "Bronte"}});
  const int32_t persuasion = TextbaseFixture::Write(writer, {{"Title", "Persuasion"}, {"Author", "Austen"}});
  // Written again, and deleted, before anything reads the term index.
  TextbaseFixture::Write(writer, {{"Author", "Eliot"}}, emma);
  TextbaseFixture::Write(writer, {{"Author", "Eliot\x1FWoolf"}, {"Year", "1815"}}, emma);
  const int32_t gone = TextbaseFixture::Write(writer, {{"Title", "Middlemarch"}, {"Author", "Eliot"}});
  ASSERT_EQ(data.DeleteRecord(gone, DEL_IMMEDIATE), ST_OK);
  EXPECT_EQ(found(writer, "find (Author =Austen)"), std::vector<int32_t>{persuasion}) << "the group's own terms";
  EXPECT_EQ(found(writer, "find (Author =Eliot)"), std::vector<int32_t>{emma});
  // Read, then written again in the same group.
  TextbaseFixture::Write(writer, {{"Author", "Woolf"}}, emma);
  CFValueList values;
  values.Initialize(writer);
  values.AddValue(1)->setData("Poison pen");
  values.AddValue(2)->setData("Christie");
  int32_t recno = poisoned;
  EXPECT_EQ(data.WriteRecord(values, recno, 0, 1), ST_FAIL);
  writer.ErrorDesc().Clear();
  const int32_t after = TextbaseFixture::Write(writer, {{"Title", "After"}, {"Author", "Christie"}});
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);

  EXPECT_EQ(found(writer, "find (Author =Woolf)"), std::vector<int32_t>{emma});
  EXPECT_EQ(found(writer, "find (Author =Eliot)"), std::vector<int32_t>{});
  EXPECT_EQ(found(writer, "find (Year =1815)"), std::vector<int32_t>{emma});
  EXPECT_EQ(found(writer, "find (Title =Poison pen)"), std::vector<int32_t>{});
  EXPECT_EQ(found(writer, "find (Author =Poison)"), std::vector<int32_t>{poisoned});
  EXPECT_EQ(found(writer, "find (Author =Christie)"), std::vector<int32_t>{after});
  // Exactly the rows the records file: as a reindex lays them out.
  const std::string written = termRows(tb.path());
  directly(tb.path(), "DROP TRIGGER refuse", "DROP TRIGGER refuse ON term_keys");
  ASSERT_EQ(rdxReindexTextbase(*writer.engPrimaryDBh(), 0, RDX_TERMS, nullptr), ST_OK);
  EXPECT_EQ(termRows(tb.path()), written);
}

// The word index as text: every token of every record with its place
// (SQLite: the index's own instances, read through fts5vocab on a
// connection whose "tbwords" tokenizer cuts nothing, as none is needed to
// read; the server: each record's tsvector).
std::string wordIndexRows(const std::string& path) {
  if (testing_support::ServerStore())
    return directly(path, "", "SELECT string_agg(rowid || ' ' || vec::text, ';' ORDER BY rowid) FROM words");
  sqlite3* db = nullptr;
  std::string rows = "?";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    fts5_api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
      sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    fts5_tokenizer none{[](void*, const char**, int, Fts5Tokenizer** out) {
                          *out = reinterpret_cast<Fts5Tokenizer*>(1);
                          return SQLITE_OK;
                        },
                        [](Fts5Tokenizer*) {},
                        [](Fts5Tokenizer*, void*, int, const char*, int, int (*)(void*, int, const char*, int, int, int)) {
                          return SQLITE_OK;
                        }};
    if (api && api->xCreateTokenizer(api, "tbwords", nullptr, &none, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "CREATE VIRTUAL TABLE temp.instances USING fts5vocab(main, words, instance)", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT group_concat(doc || ',' || offset || ',' || hex(term), ';') FROM "
                           "(SELECT * FROM temp.instances ORDER BY doc, offset, term)",
                           -1, &stmt, nullptr) == SQLITE_OK) {
      if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        rows = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      sqlite3_finalize(stmt);
    }
    EXPECT_NE(rows, "?") << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
  return rows;
}

// Records changed in every way a write can change them, in a write batch
// and outside one: the word index, word lists and term index are exactly
// those of the same records filed afresh (a reindex).
TEST(BatchWrites, IndexesAfterChangesOfEveryKindAreThoseOfTheRecordsFiledAfresh) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK);
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  using testing_support::FieldValues;
  const std::vector<FieldValues> first = {
      {{"Title", "Green river"}, {"Author", "Smith\x1FJones"}},
      {{"Title", "Blue lake"}, {"Author", "Jones\x1FSmith"}, {"Notes", "kept words"}},
      {{"Title", "Caf\xC3\xA9 au lait"}, {"Notes", "Na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 only here"}},
      {{"Author", "Austen\x1F" "Bronte\x1F" "Eliot"}},
      {{"Title", "Same"}, {"Author", "Twice\x1FTwice"}},
      {{"Title", "Boost.Python and PL_compiling"}, {"Year", "1999"}},
      {{"Title", "Written twice"}, {"Author", "First"}},
      {{"Title", "Deleted record"}, {"Author", "Gone\x1F" "Vanished"}},
  };
  std::vector<int32_t> recnos;
  for (const FieldValues& values : first) recnos.push_back(TextbaseFixture::Write(writer, values));
  // Each round changes every record in its own way.
  const auto round = [&](const std::string& suffix) {
    TextbaseFixture::Write(writer, {{"Author", "Smith\x1FJones\x1F" "Brown" + suffix}}, recnos[0]);  // an entry added
    TextbaseFixture::Write(writer, {{"Author", "Jones\x1FSmythe" + suffix}}, recnos[1]);  // an entry changed
    TextbaseFixture::Write(writer, {{"Title", "Caf\xC3\xA9 noir" + suffix}, {"Notes", ""}}, recnos[2]);  // a field emptied
    TextbaseFixture::Write(writer, {{"Author", "Eliot\x1F" "Austen\x1F" "Bronte"}}, recnos[3]);  // entries moved
    TextbaseFixture::Write(writer, {{"Author", "Twice"}, {"Notes", "new notes" + suffix}}, recnos[4]);  // one of two equal entries gone, a field filled
    TextbaseFixture::Write(writer, {{"Year", "2000"}}, recnos[5]);  // no word field changed
    TextbaseFixture::Write(writer, {{"Author", "Second"}}, recnos[6]);
    TextbaseFixture::Write(writer, {{"Author", "Third\x1F" "First" + suffix}}, recnos[6]);  // written twice
    ASSERT_EQ(data.DeleteRecord(recnos[7], DEL_IMMEDIATE), ST_OK);
    // A new record with the deleted one's entries, after it.
    recnos[7] = TextbaseFixture::Write(writer, {{"Title", "Deleted record"}, {"Author", "Gone\x1F" "Vanished" + suffix}});
  };
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  round("");
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  round(" again");

  const auto indexes = [&] {
    return wordIndexRows(tb.path()) + "|" + wordList(writer, 1) + "|" + wordList(writer, 2) + "|" +
           wordList(writer, 4) + "|" + termRows(tb.path());
  };
  const std::string written = indexes();
  EXPECT_NE(written.find("smythe"), std::string::npos) << written;  // the word list read
  ASSERT_EQ(rdxReindexTextbase(*writer.engPrimaryDBh(), 0, RDX_ALL, nullptr), ST_OK);
  EXPECT_EQ(indexes(), written);
}

// Entries beyond ASCII recur from record to record (names, places) and
// their tokens are kept once cut: the same entry in a field that leaves
// out stop words and in two that do not, written, changed and removed,
// files exactly what a reindex files; once the stop words change, an entry
// cut before is cut again.
TEST(BatchWrites, EntriesBeyondAsciiFileAsAReindexFilesThemAcrossRecordsAndFields) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create("names", R"([textbase]
format=1
stop-words=karel
[field 1]
name=Names
type=1
index=0x300
[field 2]
name=Others
type=1
index=0x100
[field 3]
name=Places
type=1
index=0x100
)"));
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer, 0, "names"), ST_OK);
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  const std::string capek = "\xC4\x8C" "apek, Karel", bronte = "Bront\xC3\xAB, Emily", ida = "S\xC3\xB8ndergaard, Ida";
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  std::vector<int32_t> recnos;
  for (int i = 0; i < 3; ++i)
    recnos.push_back(TextbaseFixture::Write(writer, {{"Names", capek}, {"Others", capek}, {"Places", capek}}));
  TextbaseFixture::Write(writer, {{"Names", bronte + "\x1F" + capek}}, recnos[0]);
  TextbaseFixture::Write(writer, {{"Others", ida}}, recnos[1]);
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  TextbaseFixture::Write(writer, {{"Names", ida}, {"Others", bronte}}, recnos[2]);
  EXPECT_EQ(found(writer, "find (Names CT karel)"), std::vector<int32_t>{});
  EXPECT_EQ(found(writer, "find (Others CT karel)"), std::vector<int32_t>{recnos[0]});
  EXPECT_EQ(found(writer, "find (Names CT capek)"), (std::vector<int32_t>{recnos[0], recnos[1]}));
  EXPECT_EQ(found(writer, "find (Places CT karel)"), recnos);
  const std::string written = wordIndexRows(tb.path("names")) + "|" + wordList(writer, 1) + "|" + wordList(writer, 2);
  ASSERT_EQ(rdxReindexTextbase(*writer.engPrimaryDBh(), 0, RDX_ALL, nullptr), ST_OK);
  EXPECT_EQ(wordIndexRows(tb.path("names")) + "|" + wordList(writer, 1) + "|" + wordList(writer, 2), written);

  // Other stop words, as a structure change sets them: an entry cut before
  // files Karel after it and leaves out Capek.
  CDBHeader& header = *writer.engPrimaryDBh();
  TextbaseFixture::Write(writer, {{"Names", capek}});
  header.stopWords = {"capek"};
  engine::indexerOf(header)->StructureChanged();
  const int32_t after = TextbaseFixture::Write(writer, {{"Names", capek}});
  EXPECT_EQ(found(writer, "find (Names CT karel)"), std::vector<int32_t>{after});
}

TEST(BatchWrites, DeferredUpdatesPostInsideABatchAndOutside) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK);
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  ASSERT_EQ(data.setUpdateSetting(UPD_DEFERRED), ST_OK);
  const int32_t first = TextbaseFixture::Write(writer, {{"Title", "Deferred river"}, {"Author", "Austen"}});
  const int32_t second = TextbaseFixture::Write(writer, {{"Title", "Deferred lake"}});
  // Posted inside a batch's open group: in savepoints of it.
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  TextbaseFixture::Write(writer, {{"Title", "Waiting"}});
  ASSERT_EQ(rdxPostDeferredUpdates(*writer.engPrimaryDBh(), nullptr), ST_OK);
  EXPECT_EQ(found(writer, "find (Title CT river)"), std::vector<int32_t>{first});
  TextbaseFixture::Write(writer, {{"Author", "Eliot"}}, first);
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  // Outside one: in groups of their own.
  ASSERT_EQ(rdxPostDeferredUpdates(*writer.engPrimaryDBh(), nullptr), ST_OK);
  EXPECT_FALSE(writer.TestState(COND_DEFERRED_PENDING));
  EXPECT_EQ(found(writer, "find (Author =Eliot)"), std::vector<int32_t>{first});
  EXPECT_EQ(found(writer, "find (Author =Austen)"), std::vector<int32_t>{});
  EXPECT_EQ(found(writer, "find (Title CT lake)"), std::vector<int32_t>{second});
  EXPECT_EQ(wordList(writer, 1), "deferred lake river waiting");
}

// --- a load killed part way ------------------------------------------------

// Records committed in a textbase file another process writes, read
// without disturbing it (-1 while there is nothing to read yet).
int64_t committedRows(const std::string& path) {
  if (!fs::exists(path)) return -1;
  sqlite3* raw = nullptr;
  int64_t rows = -1;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT count(*) FROM records", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      rows = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(raw);
  return rows;
}

// A load long enough that its log is copied into the file as it goes, on a
// second connection: the log still starts again from its beginning (were it
// never copied whole after a commit, it would grow with the load), and the
// writer's close is still the last, which copies the log and takes it away.
TEST(BulkWrites, ALongLoadsLogStartsAgainAndGoesAtTheClose) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create("plain", "[textbase]\nformat=1\n[field 1]\nname=Text\ntype=1\nindex=0\n"));
  CDBCtx writer, reader;
  ASSERT_EQ(tb.Open(writer, 0, "plain"), ST_OK);
  ASSERT_EQ(tb.Open(reader, 0, "plain"), ST_OK);  // not alone: groups of a thousand records
  const std::string file = tb.folder() + "plain.cba";
  CFVDatabase& data = writer.engPrimaryDBh()->Database();
  // 160 MB through the log, some 20 MB a group; the log is copied whole
  // once it passes 64 MB.
  constexpr int kWritten = 8000;
  const std::string text(20000, 'x');
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  for (int i = 1; i <= kWritten; ++i)
    ASSERT_EQ(TextbaseFixture::Write(writer, {{"Text", std::to_string(i) + text}}), i);
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  EXPECT_LT(fs::file_size(file + "-wal"), uintmax_t{120} << 20);
  EXPECT_EQ(committed(reader), kWritten);
  dbCloseTextbase(reader);
  dbCloseTextbase(writer);
  EXPECT_FALSE(fs::exists(file + "-wal"));
  EXPECT_EQ(directly(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(directly(file, "SELECT count(*) FROM records"), std::to_string(kWritten));
}

// Where a copy of a textbase's log into its file stands, read from the
// log's shared index (the -shm file) without taking any of its locks, as
// SQLite lays it out: the header's last frame, and the copy's frames done
// and frames begun. A copy begun and not done is under way, or was cut off.
struct LogCopy {
  uint32_t frames = 0, copied = 0, begun = 0;
  // A copy of the log as bulk work's second connection makes one, begun
  // and not done: asked for once the log holds half the bulk length, it
  // begins with every frame committed then (a copy begun earlier and given
  // up, as an open's check cut short leaves one, marks fewer), and the
  // writer copies itself only from the bulk length on.
  bool secondConnectionsUnderWay(uint32_t bulkPages) const {
    return begun > copied && begun >= bulkPages / 2 && frames >= bulkPages / 2 && frames < bulkPages;
  }
};
bool readLogCopy(const std::string& shm, LogCopy& out) {
  const int fd = ::open(shm.c_str(), O_RDONLY);
  if (fd < 0) return false;
  unsigned char index[136];
  const bool read = ::pread(fd, index, sizeof index, 0) == ssize_t(sizeof index);
  ::close(fd);
  if (!read) return false;
  std::memcpy(&out.frames, index + 16, 4);   // WalIndexHdr.mxFrame
  std::memcpy(&out.copied, index + 96, 4);   // WalCkptInfo.nBackfill
  std::memcpy(&out.begun, index + 128, 4);   // WalCkptInfo.nBackfillAttempted
  return true;
}

// How many descriptors the process holds open on the file: two while bulk
// work's second connection is open beside the writer's.
int openedBy(pid_t pid, const fs::path& file) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  int count = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link;
    if (fs::read_symlink(it->path(), link) == file) ++count;
  }
  return count;
}

// A textbase a killed load left: whole, and its indexes hold exactly the
// records kept; at least `committed` of them.
void expectWholeAfterKill(TextbaseFixture& tb, const std::string& scratch, int64_t committed) {
  const std::string file = tb.folder() + scratch + ".cba";
  EXPECT_EQ(directly(file, "PRAGMA integrity_check"), "ok");
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, OPENF_READ_ONLY, scratch), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  data.TotRecs();
  const int32_t held = data.getRecordTotal(0);
  EXPECT_GE(held, committed) << "every group committed before the kill is kept";
  EXPECT_EQ(data.getHighestRecordID(), held);
  for (int32_t r : {1, held / 2, held}) {
    EXPECT_EQ(TextbaseFixture::Value(db, r, "Title"), "Book " + std::to_string(r));
    EXPECT_EQ(TextbaseFixture::Value(db, r, "Notes"), "Notes on book " + std::to_string(r) + " of the load");
  }
  EXPECT_EQ(directly(file, "SELECT count(*) FROM field_values WHERE fno = 2",
                     "SELECT count(*) FROM record_values WHERE vals[2] IS NOT NULL"), std::to_string(held));
  EXPECT_EQ(directly(file, "SELECT count(*) FROM term_keys WHERE fno = 2"), std::to_string(2 * held))
      << "the indexes hold exactly the records kept";
}

TEST(BulkWrites, AKilledLoadLeavesAWholeTextbaseWithEveryCommittedGroup) {
  TextbaseFixture tb;
  const std::string cbb = tb.dir().file("books.cbb");
  testing_support::writeFile(cbb, testing_support::kBooksDefinition);
  constexpr int kRecords = 60000;
  std::string text;
  for (int i = 1; i <= kRecords; ++i)
    text += "Title=Book " + std::to_string(i) + "\nAuthor=Writer " + std::to_string(i % 97) +
            "\nAuthor=Second hand\nNotes=Notes on book " + std::to_string(i) + " of the load\n$\n";
  const std::string dump = tb.dir().file("books.dmp");
  testing_support::writeFile(dump, text);

  int killed = 0;
  for (int64_t killAfter : {1, 2500, 6000}) {
    SCOPED_TRACE(killAfter);
    const pid_t pid = testing_support::startTbload({cbb, dump, tb.path()});
    const std::string scratch = "books.loading-" + std::to_string(pid);
    const std::string file = tb.folder() + scratch + ".cba";
    int64_t seen = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((seen = committedRows(file)) < killAfter && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGKILL);
    if (testing_support::waitForExit(pid) != -SIGKILL) continue;  // it finished first
    ++killed;
    ASSERT_GE(seen, killAfter);
    expectWholeAfterKill(tb, scratch, seen);
  }
  EXPECT_GT(killed, 0);

  // Killed while the second connection copies the log into the file. A
  // group of this load writes some 3,000 to 4,000 pages (its held rows'
  // limit), so with the usual bulk length (16,384) the log reaches half of
  // it only as the load ends. Made 12,288 for the test, the copy on the
  // second connection starts after the second group, while the writer
  // goes on with the third. One under way is seen in the log's index, the
  // load is killed, and the index still shows it under way once the load
  // is gone. It is the second connection's: it began with half the bulk
  // length or more (an early copy given up, which the index keeps marked
  // as begun, began with a few frames), the log held from half the bulk
  // length to less than all of it (the writer copies only at the bulk
  // length), and the load had records still to commit (not the copy at
  // the writer's close).
  constexpr uint32_t kBulkPages = 12288;
  constexpr int kTries = 10;
  int cutOff = 0;
  for (int attempt = 1; attempt <= kTries && cutOff == 0; ++attempt) {
    SCOPED_TRACE("kill during a copy, try " + std::to_string(attempt));
    const pid_t pid = testing_support::startTbload({cbb, dump, tb.path()},
                                                   {{"QUILLON_TEST_BULK_LOG_PAGES", std::to_string(kBulkPages)}});
    const std::string scratch = "books.loading-" + std::to_string(pid);
    const std::string file = tb.folder() + scratch + ".cba";
    const std::string shm = file + "-shm";
    // Some groups in first (a reader, looking, would hold the copies back).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int64_t committed = -1;
    while ((committed = committedRows(file)) < 1000 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    LogCopy seen;
    bool caught = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < until && ::waitpid(pid, &status, WNOHANG) == 0) {
      if (readLogCopy(shm, seen) && seen.secondConnectionsUnderWay(kBulkPages) &&
          openedBy(pid, fs::weakly_canonical(file)) == 2) {
        ::kill(pid, SIGKILL);
        caught = true;
        break;
      }
    }
    if (!caught) {  // the load finished, or no copy was seen
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      continue;
    }
    ASSERT_EQ(testing_support::waitForExit(pid), -SIGKILL);
    LogCopy after;
    ASSERT_TRUE(readLogCopy(shm, after));
    if (!after.secondConnectionsUnderWay(kBulkPages)) continue;  // the copy ended before the kill landed
    // A load that had committed every record was closing: a copy under way
    // was its close's.
    if (committedRows(file) >= kRecords) continue;
    ++cutOff;
    std::printf("  killed during a copy on try %d: %u of %u frames copied, %u begun\n", attempt, after.copied,
                after.frames, after.begun);
    expectWholeAfterKill(tb, scratch, committed);
  }
  EXPECT_GT(cutOff, 0) << "in " << kTries << " loads no kill landed while the second connection copied the log";
}

}  // namespace
