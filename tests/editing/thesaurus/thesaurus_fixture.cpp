/*
 * Builds the textbases the thesaurus tests work on and gives them ways to wait for a page and to
 * read back stored records. SetUp makes the thesaurus "terms" from the template; tests add others
 * with MakeThesaurus and tie catalogue fields to them with Bind. Read and One open the textbase
 * afresh, so they see what was stored and not what a window holds. Js and Shows both wait through
 * Until, which keeps the event loop running meanwhile.
 */
#include "tests/editing/thesaurus/thesaurus_fixture.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <fstream>
#include <sstream>

#include "automation/thesaurus_views.h"

#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "tests/engine/textbase_fixture.h"

namespace thestest {

namespace {
// Read copies these fields into a Record, so at() on a record it found works for these names and
// throws for others.
constexpr const char* kFields[] = {"ID", "Term", "ScopeNote", "OtherNotes", "Status", "Use", "BT", "NT", "RT", "UF"};
}

// The condition is tested once before the loop starts, then every 20 ms. The result is a last test
// of the condition, so running out of time gives false unless it has just come true.
bool Until(const std::function<bool()>& condition) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  poll.start(20);
  if (!condition()) loop.exec();
  return condition();
}

// The page answers asynchronously, so the call waits until the callback has run. After a timeout
// the test fails and the result is an invalid QVariant.
QVariant Js(CThesaurusView* view, const QString& script) {
  QVariant result;
  bool done = false;
  view->Browser()->page()->runJavaScript(script, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  EXPECT_TRUE(Until([&] { return done; })) << script.toStdString();
  return result;
}

// The address is compared first, so no script runs in a page still to be replaced. typeof gives
// 'undefined' for an unknown name instead of raising an error.
bool Shows(CThesaurusView* view, const QString& page, const QString& loaded) {
  return Until([&] {
    if (!view->Browser()->url().toString().endsWith(page)) return false;
    return Js(view, "document.readyState === 'complete' && typeof " + loaded + " === 'function'").toBool();
  });
}

void ThesaurusTest::SetUp() {
  DocumentTest::SetUp();
  // The program's folder holds the template, as the installation has it.
  app.Context().programDir = QUILLON_BUILD_DIR;
  MakeThesaurus("terms", {
                             {{"Term", "Fruit"}, {"NT", "Pear"}},
                             {{"Term", "Pear"}, {"BT", "Fruit"}, {"RT", "Quince"}, {"UF", "Pome"}},
                             {{"Term", "Quince"}, {"RT", "Pear"}},
                             {{"Term", "Pome"}, {"Use", "Pear"}},
                             {{"Term", "Granny's Pick"}},
                         });
}

std::string ThesaurusTest::TemplateText() {
  std::ifstream in(std::string(QUILLON_BUILD_DIR) + "/thes/ThesBase.cbb");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ThesaurusTest::MakeThesaurus(const std::string& name, const std::vector<Record>& records) {
  ASSERT_TRUE(tb.Create(name, TemplateText()));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, name), ST_OK);
  for (const Record& record : records) {
    testing_support::FieldValues values(record.begin(), record.end());
    // Filled in only when absent, so a test can store another status, even an empty one, to make a
    // broken term.
    if (!record.count("Status")) values.emplace_back("Status", "0");
    testing_support::TextbaseFixture::Write(db, values);
  }
}

std::vector<Record> ThesaurusTest::Read(const std::string& term, const std::string& name) {
  std::vector<Record> found;
  CDBCtx db;
  // A textbase that does not open gives the same empty result as a term that is not there.
  if (tb.Open(db, 0, name) != ST_OK) return found;
  CDBHeader& header = *db.engPrimaryDBh();
  header.TotRecs();
  const int32_t last = header.Database().getHighestRecordID();
  for (int32_t recno = 1; recno <= last; ++recno) {
    // Record numbers can have gaps, for instance after a deletion, so the loop runs to the highest
    // number and skips the invalid ones.
    if (!header.Database().IsValidRecord(recno)) continue;
    const std::string stored = testing_support::TextbaseFixture::Value(db, recno, "Term");
    if (stored == "<no record>" || QString::fromStdString(stored).compare(QString::fromStdString(term),
                                                                           Qt::CaseInsensitive) != 0)
      continue;
    Record record;
    for (const char* field : kFields) record[field] = testing_support::TextbaseFixture::Value(db, recno, field);
    found.push_back(record);
  }
  return found;
}

// A missing term and a duplicated one both give an empty record, on which at() throws, so either
// fails the calling test.
Record ThesaurusTest::One(const std::string& term, const std::string& name) {
  std::vector<Record> found = Read(term, name);
  return found.size() == 1 ? found.front() : Record();
}

// The binding is added to the open header and then written. The thesaurus need not exist, which
// lets tests bind a field to a missing one.
void ThesaurusTest::Bind(const std::string& field, const std::string& thesaurus, const std::string& folder) {
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  CDBHeader& header = *db.engPrimaryDBh();
  header.Field(header.FldNameToFldNo(field))->addThesaurusBinding(folder.empty() ? Folder() : folder, thesaurus,
                                                                   Folder());
  ASSERT_EQ(header.UpdateThesaurusBindings(), ST_OK);
}

std::string ThesaurusTest::Entries(const std::vector<std::string>& entries) {
  std::string joined;
  for (const std::string& entry : entries) joined += (joined.empty() ? "" : "\x1F") + entry;
  return joined;
}

}  // namespace thestest
