/*
 * Builds the shelf textbase for a test and gives the test two views of it: the program's document,
 * and a second engine session that reads and writes records behind the document's back. SetUp
 * fills the textbase through a short-lived session, closes that, and only then opens the two
 * lasting ones. Last of all it notes how long the log is. LogLines reads on from that length, so
 * what was logged during the filling stays out of a test's results.
 */
#include "tests/editing/batch_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include "engine/files.h"
#include "editing/batch/batch_modify_dlg.h"
#include "engine/xlist.h"
#include "tests/support/temp_dir.h"
#include "textbase/textbase_doc.h"

namespace batchtest {

namespace {

const char* const kShelf = R"(# shelf: the batch tests' textbase
[textbase]
format=1
description=Books for batch runs
log=1
log-field1=1
[field 1]
name=Title
type=1
index=0x31b
valid-flags=0x20
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Format
type=1
index=0x1b
valid-flags=0x40
[field 4]
name=Code
type=1
index=0x1b
valid-flags=0x80
[field 5]
name=Genre
type=1
index=0x1b
valid-flags=0x11
[field 6]
name=Number
type=10
index=0x13
auto-next=1
auto-increment=1
[field 7]
name=Notes
type=1
index=0x11
[field 8]
name=Year
type=3
index=0x13
)";

}  // namespace

void ChooseField(CBatchModifyDlg& dlg, const QString& name) {
  auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(CBatchModifyDlg::IDC_FIELDS)->GetWidget());
  // A name that no row shows leaves the choice as it was.
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == name) platform::Choose(dlg, CBatchModifyDlg::IDC_FIELDS, row);
}

void BatchTest::SetUp() {
  DocumentTest::SetUp();
  ASSERT_TRUE(tb.Create("shelf", kShelf));
  {
    CDBCtx shelf;
    ASSERT_EQ(tb.Open(shelf, 0, "shelf"), ST_OK);
    using testing_support::TextbaseFixture;
    for (int32_t n = 1; n <= kRecords; ++n) {
      const std::string number = std::to_string(n);
      // The loop number goes into Title and Code: each Code entry is unique, and a log line naming
      // "Book 7" can be matched to its record.
      TextbaseFixture::Write(shelf, {{"Title", "Book " + number},
                                     {"Author", n == kRecords ? "Jones" : "Smith"},
                                     {"Code", "C" + number},
                                     {"Genre", "Fiction"}});
    }
    CXlist genres;
    ASSERT_EQ(genres.RedirectList(shelf.engPrimaryDBh(), XLIST_VALIDATION, F_GENRE), ST_OK);
    ASSERT_EQ(genres.InsertListEntry("Fiction"), ST_OK);
    ASSERT_EQ(genres.InsertListEntry("History"), ST_OK);
    dbCloseTextbase(shelf);
  }
  Options().StatusCheckInterval = 20;
  doc = Open("shelf");
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  ASSERT_EQ(tb.Open(other, 0, "shelf"), ST_OK);
  const tagTFILE* log = Header().Database().LogFile();
  ASSERT_NE(log, nullptr);
  logStart = testing_support::readFile(log->path).size();
}

void BatchTest::TearDown() {
  dbCloseTextbase(other);
  DocumentTest::TearDown();
}

std::string BatchTest::Stored(int32_t recno, uint16_t field) {
  const FLDDEF* def = other.engPrimaryDBh()->Field(field);
  // An unknown field number gives an empty text, the same answer as an empty field.
  return def ? testing_support::TextbaseFixture::Value(other, recno, def->name) : std::string();
}

void BatchTest::Store(int32_t recno, uint16_t field, const std::string& value) {
  const FLDDEF* def = other.engPrimaryDBh()->Field(field);
  ASSERT_NE(def, nullptr);
  testing_support::TextbaseFixture::Write(other, {{def->name, value}}, recno);
}

std::vector<std::string> BatchTest::LogLines() {
  const tagTFILE* log = Header().Database().LogFile();
  if (!log) return {};
  const std::string text = testing_support::readFile(log->path).substr(logStart);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Cuts at the first ": " only, so a line that goes on with "5 (Book 5): Record not changed"
    // keeps its own colon.
    const size_t stamp = line.find(": ");
    lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
    // After a last line without a line end this goes past the text's size, which ends the loop.
    start = end + 2;
  }
  return lines;
}

bool BatchTest::PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asks once more, so a condition that came true just as the time ran out still counts.
  return done();
}

}  // namespace batchtest
