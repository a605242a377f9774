// Import of records from tagged and delimited text: the readers (round
// trips, files written by Python's csv module, bad input and the exception
// file), matching against the records there, validation and trimming.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/records.h"
#include "engine/tagged_text.h"
#include "engine/xml_convert.h"
#include "engine/xlist.h"
#include "tests/engine/orders_fixture.h"

namespace {

using testing_support::FieldValues;
using testing_support::OrdersFixture;
using testing_support::TextbaseFixture;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Runs an import of `file` into the open textbase; the options are set by `options`.
template <class F>
void Import(CDBCtx& db, IMPDESC& d, const std::string& file, F options) {
  d.Init(db, 0, 1);
  d.importFile = file;
  options(d);
  CImportCtx import;
  ASSERT_EQ(import.Initialize(db, d, 1), ST_OK);
  ASSERT_EQ(import.InitializeImport(), 0) << TextbaseFixture::ErrorText(*db.Ctx(), &db);
  imxRunImport(import, d, 0);
  EXPECT_TRUE(d.status.Done());
}

std::vector<int32_t> AllRecords(CDBCtx& db) {
  std::vector<int32_t> out;
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  for (int32_t r = 1; r <= data.getHighestRecordID(); ++r) {
    uint8_t status = 0;
    if (data.IsValidRecord(r) && data.GetRecordStatus(r, status) == ST_OK && !(status & (RS_DELETED | RS_GONE)))
      out.push_back(r);
  }
  db.ErrorDesc().Clear();
  return out;
}

// The values of the listed fields of every record, in record order.
std::vector<std::vector<std::string>> Records(CDBCtx& db, const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> out;
  for (int32_t r : AllRecords(db)) {
    std::vector<std::string> row;
    for (const auto& f : fields) row.push_back(TextbaseFixture::Value(db, r, f));
    out.push_back(row);
  }
  return out;
}

const std::vector<std::string> kBookFields = {"Title", "Author", "Year", "Notes"};

const FieldValues kBooks[] = {
    {{"Title", "Walden"}, {"Author", "Thoreau"}, {"Year", "1854"}, {"Notes", "line one\r\nline two"}},
    {{"Title", "Die Blechtrommel, \"Roman\""}, {"Author", std::string("Grass\x1Fg\xC3\xBCnter")}, {"Year", "1959"}},
    {{"Title", "$ and + and \\ first"}, {"Author", std::string("A|B\x1F") + "C, D"}, {"Notes", "!not a comment"}},
    {{"Title", "\xE6\x97\xA5\xE6\x9C\xAC"}, {"Notes", "tab\there, end blanks  "}},
};

class ImportReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // Year strictly a number, so that validation has something to refuse.
    std::string strict = testing_support::kBooksDefinition;
    strict.replace(strict.find("name=Year\ntype=3\n"), 17, "name=Year\ntype=3\nflags=0x40\n");
    definition = strict;
    ASSERT_TRUE(tb.Create("books", definition));
    ASSERT_TRUE(tb.Create("copy", definition));
    ASSERT_EQ(tb.Open(src, 0, "books"), ST_OK);
    ASSERT_EQ(tb.Open(dst, 0, "copy"), ST_OK);
    for (const auto& b : kBooks) TextbaseFixture::Write(src, b);
  }
  std::string Path(const std::string& name) { return tb.folder() + name; }

  TextbaseFixture tb;
  std::string definition;
  CDBCtx src, dst;
  IMPDESC d;
};

TEST_F(ImportReaders, TaggedRecordsReadBackTheSame) {
  std::string text = "! a comment before the first record\r\n";
  for (int32_t r : AllRecords(src)) {
    for (const auto& f : kBookFields) {
      const std::string v = TextbaseFixture::Value(src, r, f);
      if (!v.empty()) text += tagFormatField(f, v);
    }
    text += "$\r\n";
  }
  WriteFile(Path("books.txt"), text);
  Import(dst, d, Path("books.txt"), [](IMPDESC&) {});
  EXPECT_EQ(d.added.load(), 4u);
  EXPECT_EQ(d.rejected.load(), 0u);
  EXPECT_EQ(Records(dst, kBookFields), Records(src, kBookFields));
  // The engine numbered the new records itself.
  EXPECT_EQ(TextbaseFixture::Value(dst, 1, "Record ID"), "100");
}

TEST_F(ImportReaders, DelimitedTextWrittenByPythonCsvReadsBack) {
  // Both quoting styles; the entries joined with "|", the first row names.
  const std::string script = R"(
import csv, sys
rows = [["Title", "Author", "Year", "Notes"],
        ["Walden", "Thoreau", "1854", "line one\r\nline two"],
        ['Die Blechtrommel, "Roman"', "Grass|g\u00fcnter", "1959", ""],
        ["\u65e5\u672c", "", "", "tab\there, end blanks  "]]
for name, q in (("minimal", csv.QUOTE_MINIMAL), ("all", csv.QUOTE_ALL)):
    with open(sys.argv[1] + name + ".csv", "w", newline="", encoding="utf-8") as f:
        csv.writer(f, quoting=q).writerows(rows)
)";
  WriteFile(Path("w.py"), script);
  ASSERT_EQ(std::system(("python3 " + Path("w.py") + " " + Path("")).c_str()), 0);
  const std::vector<std::vector<std::string>> expected = {
      {"Walden", "Thoreau", "1854", "line one\r\nline two"},
      {"Die Blechtrommel, \"Roman\"", "Grass\x1Fg\xC3\xBCnter", "1959", ""},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "", "", "tab\there, end blanks  "}};
  for (const char* name : {"minimal", "all"}) {
    CDBCtx fresh;
    ASSERT_TRUE(tb.Create(name, definition));
    ASSERT_EQ(tb.Open(fresh, 0, name), ST_OK);
    Import(fresh, d, Path(std::string(name) + ".csv"), [](IMPDESC& o) {
      o.format = IMPFMT_DELIMITED;
      o.fieldOrder = IMPORDER_FIRST_ROW;
    });
    EXPECT_EQ(d.added.load(), 3u) << name;
    EXPECT_EQ(Records(fresh, kBookFields), expected) << name;
  }
}

TEST_F(ImportReaders, BadRecordsGoToTheExceptionFileAndImportOnceMended) {
  struct Case {
    const char* what;
    uint8_t format;
    uint8_t validation;
    std::string input;
    uint32_t added;
    std::string exceptions;  // the exception file expected
  };
  const Case cases[] = {
      {"no '='", IMPFMT_TAGGED, IMPVALID_REJECT,
       "Title=One\r\n$\r\nTitle=Two\r\nno equals here\r\n$\r\nTitle=Three\r\n$\r\n", 2,
       "\xEF\xBB\xBF!line 4: a line that cannot be read\r\nTitle=Two\r\nno equals here\r\n$\r\n"},
      {"unknown field", IMPFMT_TAGGED, IMPVALID_REJECT, "Title=One\r\nShelf=3\r\n$\r\nTitle=Two\r\n$\r\n", 1,
       "\xEF\xBB\xBF!line 2: 'Shelf' is not a field of this textbase\r\nTitle=One\r\nShelf=3\r\n$\r\n"},
      {"refused number", IMPFMT_TAGGED, IMPVALID_REJECT, "Title=One\r\nYear=soon\r\n$\r\nTitle=Two\r\n$\r\n", 1, ""},
      {"refused number accepted", IMPFMT_TAGGED, IMPVALID_ACCEPT, "Title=One\r\nYear=soon\r\n$\r\n", 1, ""},
      {"too many values", IMPFMT_DELIMITED, IMPVALID_REJECT, "Title,Year\r\nOne,1\r\nTwo,2,3\r\nThree\r\n", 2,
       "\xEF\xBB\xBFTitle,Year\r\n!line 3: more values than fields\r\nTwo,2,3\r\n"},
      {"unclosed quote", IMPFMT_DELIMITED, IMPVALID_REJECT, "Title,Year\r\n\"One,1\r\nTwo,2\r\n", 1,
       "\xEF\xBB\xBFTitle,Year\r\n!line 2: a quoted value is not closed\r\n\"One,1\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "bad" + std::to_string(n++);
    CDBCtx fresh;
    ASSERT_TRUE(tb.Create(name, definition));
    ASSERT_EQ(tb.Open(fresh, 0, name), ST_OK);
    WriteFile(Path(name + ".txt"), c.input);
    Import(fresh, d, Path(name + ".txt"), [&](IMPDESC& o) {
      o.format = c.format;
      o.fieldOrder = IMPORDER_FIRST_ROW;
      o.validation = c.validation;
      o.writeExceptions = 1;
      EXPECT_EQ(o.GetExceptionFileName(), 1);
    });
    EXPECT_EQ(d.exceptionFile, Path(name + ".x00")) << c.what;
    EXPECT_EQ(d.added.load(), c.added) << c.what;
    const std::string got = ReadFile(d.exceptionFile);
    if (!c.exceptions.empty()) {
      EXPECT_EQ(got, c.exceptions) << c.what;
    } else if (c.validation == IMPVALID_REJECT) {
      EXPECT_NE(got.find("!line 1: "), std::string::npos) << c.what << ": " << got;
      EXPECT_NE(got.find("soon"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(TextbaseFixture::Value(fresh, 1, "Year"), "soon");
    }
    EXPECT_EQ(d.rejected.load() != 0, !got.empty()) << c.what;
    if (got.empty() || c.validation != IMPVALID_REJECT) continue;
    // Mended: the bad line goes, the extra value goes, the quote closes.
    std::string mended = got;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"no equals here\r\n", ""}, {"Shelf=3\r\n", ""}, {"Year=soon", "Year=1900"},
             {"Two,2,3", "Two,2"}, {"\"One,1", "\"One\",1"}}) {
      if (const size_t at = mended.find(from); at != std::string::npos) mended.replace(at, from.size(), to);
    }
    WriteFile(Path(name + ".fixed"), mended);
    const uint32_t before = c.added;
    Import(fresh, d, Path(name + ".fixed"), [&](IMPDESC& o) {
      o.format = c.format;
      o.fieldOrder = IMPORDER_FIRST_ROW;
    });
    EXPECT_EQ(d.rejected.load(), 0u) << c.what;
    EXPECT_EQ(d.added.load(), 1u) << c.what;
    EXPECT_EQ(AllRecords(fresh).size(), before + 1) << c.what;
  }
}

// Every line of delimited text, and every record of tagged text and XML,
// is added, rejected or skipped with its reason: none is lost between the
// counts, whatever it holds.
class ImportAccounts : public ImportReaders {};

TEST_F(ImportAccounts, AddedRejectedAndSkippedMakeUpAllThatWasRead) {
  const std::string longValue(70000, 'w');
  const std::string xmlHead =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<trl:Results xmlns:trl=\"urn:quillon:records\">"
      "<trl:Recordset>\r\n";
  const struct {
    const char* what;
    uint8_t format;
    std::string input;
    uint32_t read, added, rejected, skipped;
    const char* firstSkip;
  } cases[] = {
      {"delimited", IMPFMT_DELIMITED,
       "Title,Author,Year,Notes\r\n"
       "One,A,1,n\r\n"
       "\r\n"                                // empty
       ",,,\r\n"                             // separators only
       "Short\r\n"                           // fewer values than fields
       ",,,,,,,,,,,,,,,,,,,,,,,,,\r\n"       // 25 separators
       "Long,a,1,n,more\r\n"                 // more values than fields
       "Two,,," + longValue + "\r\n",
       7, 3, 1, 3, "line 3: an empty line"},
      {"delimited without a last line end", IMPFMT_DELIMITED, "Title,Year\r\n,\r\nOne,1", 2, 1, 0, 1,
       "line 2: separators only, no value"},
      {"tagged", IMPFMT_TAGGED,
       "Title=One\r\n$\r\n"
       "$\r\n"                               // a record with no field
       "\r\n"
       "Title=\r\n$\r\n"                     // a field with no value
       "Notes=" + longValue + "\r\n$\r\n"
       "x\r\n$\r\n"                          // a line that cannot be read
       "Title=Two\r\n$\r\n",
       6, 3, 1, 2, "line 3: no value for a field of this textbase"},
      {"xml", IMPFMT_XML,
       xmlHead + "<trl:Record><trl:Title>One</trl:Title></trl:Record>\r\n"
                 "<trl:Record/>\r\n"
                 "<trl:Record><trl:Title/><trl:Year></trl:Year></trl:Record>\r\n"
                 "<trl:Record><trl:Year>soon</trl:Year></trl:Record>\r\n"
                 "<trl:Record><trl:Notes>" + longValue + "</trl:Notes></trl:Record>\r\n"
                 "</trl:Recordset></trl:Results>\r\n",
       5, 2, 1, 2, "record 2: no value for a field of this textbase"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "accounts" + std::to_string(n++);
    CDBCtx fresh;
    ASSERT_TRUE(tb.Create(name, definition));
    ASSERT_EQ(tb.Open(fresh, 0, name), ST_OK);
    WriteFile(Path(name + ".in"), c.input);
    d.Init(fresh, 0, 1);
    d.format = c.format;
    d.importFile = Path(name + ".in");
    d.fieldOrder = IMPORDER_FIRST_ROW;
    d.validation = IMPVALID_REJECT;
    if (c.format == IMPFMT_XML) {
      XMLTransCtx conv;
      conv.Initialize(fresh, d);
      ASSERT_EQ(conv.Convert(), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &fresh);
    }
    CImportCtx import;
    ASSERT_EQ(import.Initialize(fresh, d, 1), ST_OK);
    ASSERT_EQ(import.InitializeImport(), 0) << TextbaseFixture::ErrorText(tb.ctx(), &fresh);
    imxRunImport(import, d, 0);
    EXPECT_EQ(d.added.load() + d.rejected.load() + d.replaced.load() + d.skipped.load(), c.read);
    EXPECT_EQ(d.added.load(), c.added);
    EXPECT_EQ(d.rejected.load(), c.rejected);
    EXPECT_EQ(d.skipped.load(), c.skipped);
    EXPECT_EQ(AllRecords(fresh).size(), c.added);
    ASSERT_FALSE(d.skips.empty());
    EXPECT_EQ(d.skips.front(), c.firstSkip);
    if (c.format == IMPFMT_XML) std::filesystem::remove(d.importFile);
  }
}

// Another writer holds the textbase's write lock past the busy timeout:
// the import's group cannot begin, and the import stops with that error
// (as when a group cannot commit) rather than reject the sound record it
// was writing and go on numbering the next ones in its place.
TEST_F(ImportReaders, AGroupThatCannotBeginStopsTheImportAndRejectsNothing) {
  if (testing_support::ServerStore()) GTEST_SKIP() << "holds the lock of the textbase's file";
  WriteFile(Path("three.txt"), "Title=One\r\n$\r\nTitle=Two\r\n$\r\nTitle=Three\r\n$\r\n");
  d.Init(dst, 0, 1);
  d.importFile = Path("three.txt");
  d.writeExceptions = 1;
  ASSERT_EQ(d.GetExceptionFileName(), 1);
  CImportCtx import;
  ASSERT_EQ(import.Initialize(dst, d, 1), ST_OK);
  ASSERT_EQ(import.InitializeImport(), 0) << TextbaseFixture::ErrorText(*dst.Ctx(), &dst);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(tb.path("copy").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  imxRunImport(import, d, 0);
  EXPECT_TRUE(dst.ErrorDesc().Pending()) << "the import ends with the lock's error";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(d.added.load(), 0u);
  EXPECT_EQ(d.rejected.load(), 0u);
  EXPECT_EQ(ReadFile(d.exceptionFile), "");
  EXPECT_TRUE(AllRecords(dst).empty());
}

// Files larger than the readers' window (1 MiB of delimited text): rows and
// quoted values that straddle a window's end, a value longer than a
// window, and the lines of a bad row far into the file.
TEST_F(ImportReaders, LongFilesAreReadInPiecesWithNothingLostAtTheSeams) {
  std::string csv = "Title,Notes\r\n";
  std::string tagged;
  const std::string huge = [] {
    std::string v;
    while (v.size() < (size_t{3} << 19)) v += "a \"\"quoted\"\" part,\r\nnext line ";
    return v;
  }();
  const int rows = 30000;
  for (int i = 0; i < rows; ++i) {
    const std::string title = "Row " + std::to_string(i);
    const std::string notes = i % 7 == 0 ? "two\r\nlines, \"\"q\"\"" : "plain " + std::to_string(i * 31);
    csv += title + ",\"" + notes + "\"\r\n";
    tagged += "Title=" + title + "\r\n$\r\n";
    if (i == rows / 2) {
      csv += "Huge,\"" + huge + "\"\r\n";
      tagged += "Title=Huge\r\nNotes=" + std::string(size_t{3} << 19, 'x') + "\r\n$\r\n";
    }
  }
  csv += "Bad,1,2\r\n";
  ASSERT_GT(csv.size(), size_t{2} << 20);
  WriteFile(Path("long.csv"), csv);
  Import(dst, d, Path("long.csv"), [&](IMPDESC& o) {
    o.format = IMPFMT_DELIMITED;
    o.fieldOrder = IMPORDER_FIRST_ROW;
    o.validation = IMPVALID_ACCEPT;
    o.writeExceptions = 1;
    o.exceptionFile = Path("long.x00");
  });
  EXPECT_EQ(d.added.load(), static_cast<uint32_t>(rows + 1));
  EXPECT_EQ(d.rejected.load(), 1u);
  // The bad row's line counts every line break inside quoted values.
  const uint32_t lines = 1 + rows + (rows + 6) / 7 + 1 + static_cast<uint32_t>(huge.size() / 30) + 1;
  const std::string x = ReadFile(Path("long.x00"));
  EXPECT_NE(x.find("!line " + std::to_string(lines) + ": "), std::string::npos) << x.substr(0, 200);
  std::string expectHuge;
  for (size_t i = 0; i < huge.size(); ++i) {
    if (huge.compare(i, 2, "\"\"") == 0) {
      expectHuge += '"';
      ++i;
    } else {
      expectHuge += huge[i];
    }
  }
  const auto records = AllRecords(dst);
  ASSERT_EQ(records.size(), static_cast<size_t>(rows + 1));
  EXPECT_EQ(TextbaseFixture::Value(dst, records[rows / 2 + 1], "Notes"), expectHuge);
  EXPECT_EQ(TextbaseFixture::Value(dst, records[7], "Notes"), "two\r\nlines, \"q\"");
  EXPECT_EQ(TextbaseFixture::Value(dst, records.back(), "Title"), "Row " + std::to_string(rows - 1));

  CDBCtx again;
  ASSERT_TRUE(tb.Create("long", definition));
  ASSERT_EQ(tb.Open(again, 0, "long"), ST_OK);
  WriteFile(Path("long.txt"), tagged);
  Import(again, d, Path("long.txt"), [](IMPDESC&) {});
  EXPECT_EQ(d.added.load(), static_cast<uint32_t>(rows + 1));
  EXPECT_EQ(d.rejected.load(), 0u);
  EXPECT_EQ(TextbaseFixture::Value(again, AllRecords(again)[rows / 2 + 1], "Notes").size(), size_t{3} << 19);
}

TEST_F(ImportReaders, LinkedNamesArePassedOverAndAnUnknownColumnIsAskedAbout) {
  WriteFile(Path("cols.csv"), "Title,City@Publisher,Shelf,Year\r\nOne,London,3,1990\r\n");
  // The dialog answers Yes: the column is left out.
  std::thread answerer;
  auto ask = [&](int32_t reply) {
    answerer = std::thread([&, reply] {
      while (d.status.questionId.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_EQ(d.status.questionId.load(), IDS_IMPORT_UNKNOWN_COLUMN);
      EXPECT_EQ(d.questionText, "Shelf");
      d.status.answer.store(reply);
      d.status.questionId.store(0);
    });
  };
  ask(6);
  Import(dst, d, Path("cols.csv"), [](IMPDESC& o) {
    o.format = IMPFMT_DELIMITED;
    o.fieldOrder = IMPORDER_FIRST_ROW;
    o.status.askInDialog = 1;
  });
  answerer.join();
  EXPECT_EQ(d.added.load(), 1u);
  EXPECT_EQ(TextbaseFixture::Value(dst, 1, "Year"), "1990");
  // No: the import stops before any write.
  ask(7);
  d.Init(dst, 0, 1);
  d.importFile = Path("cols.csv");
  d.format = IMPFMT_DELIMITED;
  d.fieldOrder = IMPORDER_FIRST_ROW;
  d.status.askInDialog = 1;
  CImportCtx import;
  ASSERT_EQ(import.Initialize(dst, d, 1), ST_OK);
  ASSERT_EQ(import.InitializeImport(), 0);
  imxRunImport(import, d, 0);
  answerer.join();
  EXPECT_EQ(d.added.load(), 0u);
  EXPECT_EQ(d.endMessageId, IDS_IMPORT_STOPPED_COLUMNS);
  EXPECT_EQ(AllRecords(dst).size(), 1u);
}

class ImportMatching : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Make());
    tb.ctx().SetLocale("en_US");
    ASSERT_EQ(tb.OpenOrders(db), ST_OK);
    CXlist list;
    ASSERT_EQ(list.RedirectList(db.engPrimaryDBh(), XLIST_VALIDATION, Field("Status")), ST_OK);
    ASSERT_EQ(list.InsertListEntry("Open"), ST_OK);
    ASSERT_EQ(list.InsertListEntry("Shipped"), ST_OK);
    r1 = OrdersFixture::Write(db, {{"Customer", "Ada"}, {"Status", "Open"}, {"Region", "North"}});
    r2 = OrdersFixture::Write(db, {{"Customer", "Bob"}, {"Status", "Open"}, {"Region", "South"}});
    r3 = OrdersFixture::Write(db, {{"Customer", "Bob"}, {"Status", "Shipped"}, {"Region", "East"}});
  }
  uint16_t Field(const char* name) { return db.engPrimaryDBh()->FldNameToFldNo(name); }
  std::string V(int32_t r, const char* f) { return OrdersFixture::Value(db, r, f); }
  void Run(const std::string& input, uint8_t match, uint8_t noMatch, uint8_t updateAll,
           uint8_t validation = IMPVALID_REJECT, uint8_t trim = 0) {
    WriteFile(tb.folder() + "in.txt", input);
    Import(db, d, tb.folder() + "in.txt", [&](IMPDESC& o) {
      o.match = match;
      o.noMatch = noMatch;
      o.updateAll = updateAll;
      o.matchFields[0] = Field("Customer");
      o.validation = validation;
      o.trim = trim;
    });
  }

  OrdersFixture tb;
  CDBCtx db;
  IMPDESC d;
  int32_t r1 = 0, r2 = 0, r3 = 0;
};

TEST_F(ImportMatching, EachMatchKindWithItsCounts) {
  struct Case {
    uint8_t match, noMatch, updateAll;
    uint32_t added, rejected, third;
    uint8_t word;
    const char* firstRegion;  // the first matching record's region afterwards ("<gone>": deleted)
    const char* secondRegion;
  };
  const Case cases[] = {
      {IMPMATCH_REJECT, IMPNOMATCH_ADD, 0, 1, 1, 0, IMPTHIRD_NONE, "South", "East"},
      {IMPMATCH_APPEND, IMPNOMATCH_REJECT, 0, 0, 1, 1, IMPTHIRD_AMENDED, "South\x1FWest", "East"},
      {IMPMATCH_REPLACE_FIELDS, IMPNOMATCH_ADD, 1, 1, 0, 2, IMPTHIRD_AMENDED, "West", "West"},
      {IMPMATCH_REPLACE_RECORD, IMPNOMATCH_ADD, 0, 1, 0, 1, IMPTHIRD_REPLACED, "West", "East"},
      {IMPMATCH_DELETE_RECORD, IMPNOMATCH_REJECT, 1, 0, 1, 2, IMPTHIRD_DELETED, "<gone>", "<gone>"},
  };
  auto region = [&](int32_t r) {
    uint8_t status = 0;
    db.engPrimaryDBh()->Database().GetRecordStatus(r, status);
    db.ErrorDesc().Clear();
    return (status & RS_ACTIVE) && !(status & RS_DELETED) ? V(r, "Region") : std::string("<gone>");
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "match " << int(c.match));
    // Two records of one customer per case, the incoming one in another letter case.
    const std::string who = "Hal" + std::to_string(n++);
    const int32_t a = OrdersFixture::Write(db, {{"Customer", who}, {"Status", "Open"}, {"Region", "South"}});
    const int32_t b = OrdersFixture::Write(db, {{"Customer", who}, {"Status", "Open"}, {"Region", "East"}});
    Run("Customer=" + who.substr(0, 1) + "AL" + who.substr(3) + "\r\nRegion=West\r\n$\r\n" +
            "Customer=Nobody" + who + "\r\nRegion=Up\r\n$\r\n",
        c.match, c.noMatch, c.updateAll);
    EXPECT_EQ(d.added.load(), c.added);
    EXPECT_EQ(d.rejected.load(), c.rejected);
    EXPECT_EQ(d.replaced.load(), c.third);
    EXPECT_EQ(d.thirdCount, c.word);
    EXPECT_EQ(d.notAllUpdated.load(), 0);
    EXPECT_EQ(region(a), c.firstRegion);
    EXPECT_EQ(region(b), c.secondRegion);
    EXPECT_EQ(V(r1, "Region"), "North");
    if (c.match == IMPMATCH_REPLACE_RECORD) {
      EXPECT_EQ(V(a, "Status"), "");
    } else if (c.match == IMPMATCH_APPEND) {
      EXPECT_EQ(V(a, "Status"), "Open");
    }
  }
}

TEST_F(ImportMatching, ALockedMatchIsLeftAndFlagged) {
  CDBCtx other;
  ASSERT_EQ(tb.OpenOrders(other), ST_OK);
  ASSERT_EQ(other.engPrimaryDBh()->Database().LockRecord(r2), ST_OK);
  Run("Customer=Bob\r\nRegion=West\r\n$\r\n", IMPMATCH_REPLACE_FIELDS, IMPNOMATCH_ADD, 1);
  EXPECT_EQ(d.notAllUpdated.load(), 1);
  EXPECT_EQ(d.replaced.load(), 1u);
  EXPECT_EQ(V(r2, "Region"), "South");
  EXPECT_EQ(V(r3, "Region"), "West");
}

TEST_F(ImportMatching, ValidationRejectsAcceptsOrGrowsTheList) {
  const std::string input = "Customer=Dee\r\nStatus=Lost\r\n$\r\nCustomer=Eve\r\nStatus=shipped\r\n$\r\n";
  Run(input, IMPMATCH_NONE, IMPNOMATCH_ADD, 0, IMPVALID_REJECT);
  EXPECT_EQ(d.added.load(), 1u);
  EXPECT_EQ(d.rejected.load(), 1u);
  EXPECT_EQ(V(AllRecords(db).back(), "Status"), "Shipped");  // the list's spelling
  Run(input, IMPMATCH_NONE, IMPNOMATCH_ADD, 0, IMPVALID_ACCEPT);
  EXPECT_EQ(d.added.load(), 2u);
  CXlist list;
  ASSERT_EQ(list.RedirectList(db.engPrimaryDBh(), XLIST_VALIDATION, Field("Status")), ST_OK);
  EXPECT_FALSE(list.EntryInList("Lost"));
  Run(input, IMPMATCH_NONE, IMPNOMATCH_ADD, 0, IMPVALID_ACCEPT_AND_UPDATE);
  EXPECT_EQ(d.added.load(), 2u);
  CXlist after;
  ASSERT_EQ(after.RedirectList(db.engPrimaryDBh(), XLIST_VALIDATION, Field("Status")), ST_OK);
  EXPECT_TRUE(after.EntryInList("Lost"));
  // A missing required field (Customer) rejects under validation 1.
  Run("Region=Nowhere\r\n$\r\n", IMPMATCH_NONE, IMPNOMATCH_ADD, 0, IMPVALID_REJECT);
  EXPECT_EQ(d.rejected.load(), 1u);
}

TEST_F(ImportMatching, TrimStripsLeadingBlanksOfEveryEntry) {
  WriteFile(tb.folder() + "in.csv", "Customer,Region\r\n\"  Zed\",\"  a|   b\"\r\n");
  for (uint8_t trim : {0, 1}) {
    Import(db, d, tb.folder() + "in.csv", [&](IMPDESC& o) {
      o.format = IMPFMT_DELIMITED;
      o.fieldOrder = IMPORDER_FIRST_ROW;
      o.validation = IMPVALID_ACCEPT;
      o.trim = trim;
    });
    EXPECT_EQ(V(AllRecords(db).back(), "Region"), trim ? "a\x1F" "b" : "  a\x1F   b");
  }
}

}  // namespace
