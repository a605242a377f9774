/*
 * Gives each test a fresh textbase of 20 page records whose addresses point at a loopback HTTP
 * server. SetUp writes the records in a session of its own, opens the document and finds all
 * records, then opens a second session and last notes the size of the log. Stored and Store go
 * through that second session, so tests read what reached the textbase and not what the document
 * shows. LogLines reads the log from the noted size on.
 */
#include "tests/admin/link_check_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <regex>

#include "engine/files.h"
#include "tests/support/temp_dir.h"
#include "textbase/textbase_doc.h"

namespace linktest {

namespace {

const char* const kLinks = R"(# links: the link checkers' textbase
[textbase]
format=1
description=Pages and files
log=1
log-field1=1
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Address
type=1
index=0x1b
[field 3]
name=Status
type=1
index=0x11
[field 4]
name=Picture
type=7
index=0
[field 5]
name=Code
type=12
index=0x1b
[field 6]
name=Year
type=3
index=0x13
[field 7]
name=Checked
type=1
index=0x11
valid-flags=0x40
[field 8]
name=Notes
type=16
index=0
)";

}  // namespace

LinkServer* LinkCheckTest::server = nullptr;

// The test framework calls this once for each suite, so the tests of one suite share a server.
void LinkCheckTest::SetUpTestSuite() { server = new LinkServer; }

void LinkCheckTest::TearDownTestSuite() {
  delete server;
  server = nullptr;
}

void LinkCheckTest::SetUp() {
  DocumentTest::SetUp();
  ASSERT_TRUE(server && server->Running());
  ASSERT_TRUE(tb.Create("links", kLinks));
  {
    CDBCtx links;
    ASSERT_EQ(tb.Open(links, 0, "links"), ST_OK);
    for (int32_t n = 1; n <= kRecords; ++n) {
      const std::string number = std::to_string(n);
      testing_support::TextbaseFixture::Write(
          links, {{"Title", "Page " + number}, {"Address", server->Url("/status/200?page=" + number)}});
    }
    dbCloseTextbase(links);
  }
  Options().StatusCheckInterval = 20;
  doc = Open("links");
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  ASSERT_EQ(tb.Open(other, 0, "links"), ST_OK);
  const tagTFILE* log = doc->GetDBCtx()->engPrimaryDBh()->Database().LogFile();
  ASSERT_NE(log, nullptr);
  // Taken last, so that the lines logged while the records were written are left out of LogLines.
  logStart = testing_support::readFile(log->path).size();
}

void LinkCheckTest::TearDown() {
  dbCloseTextbase(other);
  DocumentTest::TearDown();
}

// An unknown field gives an empty string, the same as an empty value.
std::string LinkCheckTest::Stored(int32_t recno, uint16_t field) {
  const FLDDEF* def = other.engPrimaryDBh()->Field(field);
  return def ? testing_support::TextbaseFixture::Value(other, recno, def->name) : std::string();
}

void LinkCheckTest::Store(int32_t recno, uint16_t field, const std::string& value) {
  const FLDDEF* def = other.engPrimaryDBh()->Field(field);
  ASSERT_NE(def, nullptr);
  testing_support::TextbaseFixture::Write(other, {{def->name, value}}, recno);
}

std::vector<std::string> LinkCheckTest::LogLines() {
  const tagTFILE* log = doc->GetDBCtx()->engPrimaryDBh()->Database().LogFile();
  if (!log) return {};
  const std::string text = testing_support::readFile(log->path).substr(logStart);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // The first ": " ends the date and time, as the colons within a time have no space after them.
    // Indented lines carry no stamp but may hold ": " themselves, so they are kept whole.
    const size_t stamp = line.find(": ");
    // The engine's own lines of each write are not the checker's.
    if (!line.empty() && line.find(": Record modified") == std::string::npos)
      lines.push_back(stamp == std::string::npos || line[0] == ' ' ? line : line.substr(stamp + 2));
    // A last line without a line break puts start past the end, which ends the loop.
    start = end + 2;
  }
  return lines;
}

bool LinkCheckTest::PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more, so a condition met in the last turn still counts.
  return done();
}

std::string LinkCheckTest::WithoutDates(const std::string& text) {
  return std::regex_replace(text, std::regex("Checked: [^\n]*"), "Checked: *");
}

}  // namespace linktest
