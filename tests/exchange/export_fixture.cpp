/*
 * Builds the textbases the export tests run on and wraps one export in one call. SetUp has
 * MakeCatalog write the publishers and the catalog that links to them, then opens the catalog in
 * `db`, the context that later steps share. UseTextbase swaps another textbase into that context,
 * and Export attaches a run to whatever is open there. Export and the tests that read the file
 * back use the one path from OutPath, so a file has to be read before the next export.
 */
#include "tests/exchange/export_fixture.h"

#include <cstdio>
#include <sys/wait.h>

#include "engine/textbase.h"
#include "tests/support/temp_dir.h"

namespace exporttest {

namespace {

// The order of the fields is part of the contract: tests name them by number (1 is Title, 6 the
// link to publishers) and compare columns by position, so a new field belongs at the end and in
// kCatalogFields too.
const char* const kCatalog = R"(# every field type
[textbase]
format=1
description=Catalog for export tests
date-order=ymd
decimal-point=.
locale=en_US
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Authors
type=1
index=0x31b
[field 3]
name=Year
type=3
index=0x13
[field 4]
name=Added
type=4
index=0x13
[field 5]
name=Abstract
type=16
index=0x100
[field 6]
name=Publisher
type=9
index=0x1b
link-textbase=publishers
link-folder=
link-field=1
[field 7]
name=Two Words
type=1
index=0x1b
[field 8]
name=Twice
type=5
index=0x13
formula=[Year] * 2
[field 9]
name=Picture
type=7
[field 10]
name=Class
type=8
index=0x1
[field 11]
name=Code
type=12
index=0x1
[field 12]
name=Record ID
type=10
index=0x13
auto-next=100
auto-increment=5
[field 13]
name=Ident
type=13
[field 14]
name=Shelf
type=15
index=0x1
[field 15]
name=Notes
type=1
index=0x300
)";

}  // namespace

const char* CatalogDefinition() { return kCatalog; }

const std::vector<std::string> kCatalogFields = {"Title", "Authors", "Year",      "Added", "Abstract",
                                                 "Publisher", "Two Words", "Twice", "Picture", "Class",
                                                 "Code",  "Record ID", "Ident", "Shelf", "Notes"};

// If the pipe cannot be opened, the result is empty and `status` keeps its old value, which is why
// callers start it at -1. Only stdout is caught; a command that wants its error messages here must
// redirect them itself.
std::string RunTool(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose waits for the program and gives a wait status, not an exit code; a program ended by a
  // signal has no exit code and is reported as -1.
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// Searching backwards from position 0 can match only at the very start, so the same three bytes
// further on stay.
std::string WithoutBom(const std::string& text) {
  return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

// The checks here are EXPECT because ASSERT needs a function returning void; SetUp looks at
// HasFailure afterwards instead.
std::vector<int32_t> MakeCatalog(testing_support::TextbaseFixture& tb) {
  std::vector<int32_t> records;
  EXPECT_TRUE(tb.Create("publishers", testing_support::OrdersFixture::Definition("publishers")));
  {
    CDBCtx publishers;
    EXPECT_EQ(tb.Open(publishers, 0, "publishers"), ST_OK);
    tb.Write(publishers, {{"Code", "PEN"}, {"Name", "Penguin"}, {"City", "London"}});
    tb.Write(publishers, {{"Code", "HAR"}, {"Name", "Harper"}, {"City", "New York"}});
  }
  EXPECT_TRUE(tb.Create("catalog", kCatalog));
  CDBCtx db;
  EXPECT_EQ(tb.Open(db, 0, "catalog"), ST_OK);
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0 world\\par}";
  // The literal is split after \x1F because a hex escape takes every hex digit that follows, and
  // the B of Bob is one.
  records.push_back(tb.Write(db, {{"Title", "Plain"},
                                  {"Authors", "Ann\x1F" "Bob"},
                                  {"Year", "1999"},
                                  {"Added", "2024-03-05"},
                                  {"Abstract", rtf},
                                  {"Publisher", "PEN"},
                                  {"Two Words", "x, \"quoted\" y"},
                                  {"Picture", "covers/plain.png"},
                                  {"Class", "823.8"},
                                  {"Code", "AB-1"},
                                  {"Shelf", "QA 76.9 .D3"},
                                  {"Notes", "line one\r\nline two"}}));
  // The bell character is here for the XML test, since XML 1.0 cannot hold it as it is.
  records.push_back(tb.Write(db, {{"Title", "Ünïcødé ☃ «quotes»"},
                                  {"Authors", "Zoë\x1F" "Ørjan\x1F" "Łukasz"},
                                  {"Publisher", "HAR"},
                                  {"Notes", "<tag> & 'apos' \"dq\"\tTab; bell\x07 end"}}));
  records.push_back(tb.Write(db, {{"Title", "Third"}, {"Year", "2001"}}));
  dbCloseTextbase(db);
  return records;
}

void ExportTest::SetUp() {
  records = MakeCatalog(tb);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(tb.Open(db, 0, "catalog"), ST_OK);
}

void ExportTest::TearDown() { dbCloseTextbase(db); }

// `records` still holds the catalog's numbers after this, so a test that calls it must not use
// them.
void ExportTest::UseTextbase(const std::string& name, const std::string& definition) {
  dbCloseTextbase(db);
  db.SetInitialState();
  ASSERT_TRUE(tb.Create(name, definition));
  ASSERT_EQ(tb.Open(db, 0, name), ST_OK);
}

// `configure` runs last and so can override each default, but the bytes returned are read from
// OutPath even if it changes the file name.
std::string ExportTest::Export(uint8_t format, const std::function<void(EXPDESC&)>& configure) {
  EXPDESC run;
  run.Attach(nullptr, db);
  run.options.format = format;
  run.options.allRecords = 1;
  run.options.fileName = OutPath();
  if (configure) configure(run);
  EXPECT_EQ(run.RunInline(), 1);
  ++runs;
  return testing_support::readFile(OutPath());
}

}  // namespace exporttest
