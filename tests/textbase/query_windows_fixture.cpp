/*
 * Fills a small textbase, starts the application on it and lets tests work the query windows
 * through key presses and commands. SetUp does the filling in a context of its own before the
 * application starts. OpenBooks must come next in a test, because the window lookups and SaveSet
 * go through the document it stores. QueryBoxes starts from the query screen's view, and BoxOf
 * searches what QueryBoxes returns.
 */
#include "tests/textbase/query_windows_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <filesystem>

#include "app/frames/status_layouts.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/query_box.h"
#include "platform/framework/cmd_ui.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/saved_query_view.h"

namespace querytest {

void QueryWindowsTest::SetUp() {
  ASSERT_TRUE(tb.Create());
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    // Two titles have cats and two authors are Smith, but only the first record has both, so AND,
    // OR and NOT give different sets.
    for (auto [title, author] : {std::pair{"Black cats", "Smith"}, {"White cats", "Jones"}, {"Dogs", "Smith"}})
      testing_support::TextbaseFixture::Write(db, {{"Title", title}, {"Author", author}});
  }
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  const std::string userFiles = tb.dir().file("user-app");
  // User files go to a folder inside the test's own directory, which is created before the
  // application context points to it.
  std::filesystem::create_directories(userFiles);
  app.Context().userFilePath = userFiles + "/";
  Options().InitialWindow = 6;  // no first window: the tests open their own
  Options().EmptyTBNotify = 0;
  Options().AutoReport = 1;
  Options().AutoReportOpt = 2;  // results in the display window
}

CFvarTNGDoc* QueryWindowsTest::OpenBooks() {
  doc = Open();
  EXPECT_NE(doc, nullptr);
  return doc;
}

// The document must be open, since doc is used unchecked. A window that is not open gives null,
// which the cast passes on; the two lookups below work the same way.
CQBEView* QueryWindowsTest::QueryScreenView() { return dynamic_cast<CQBEView*>(doc->FindViewOfKind(KIND_QUERY_SCREEN)); }

CCmdQueryView* QueryWindowsTest::CommandQueryView() {
  return dynamic_cast<CCmdQueryView*>(doc->FindViewOfKind(KIND_COMMAND_QUERY));
}

CSavedQueryView* QueryWindowsTest::SavedQueriesView() {
  return dynamic_cast<CSavedQueryView*>(doc->FindViewOfKind(KIND_SAVED_QUERIES));
}

// The tab order also holds boxes of other kinds, which the cast filters out. Without a query
// screen the list is empty.
std::vector<CQueryBox*> QueryWindowsTest::QueryBoxes() {
  std::vector<CQueryBox*> boxes;
  if (CQBEView* view = QueryScreenView())
    for (CBox* box : view->QueryHelper().Context().tabOrder)
      if (auto* query = dynamic_cast<CQueryBox*>(box)) boxes.push_back(query);
  return boxes;
}

// The first box in tab order with the label wins.
CQueryBox* QueryWindowsTest::BoxOf(const std::string& label) {
  for (CQueryBox* box : QueryBoxes())
    if (box->m_label == label) return box;
  ADD_FAILURE() << "no query box " << label;
  return nullptr;
}

void QueryWindowsTest::Type(CQueryBox* box, const QString& text) {
  ASSERT_NE(box, nullptr);
  QWidget* edit = box->Contents()->Widget();
  ASSERT_NE(edit, nullptr);
  box->OnGotFocus();
  QTest::keyClicks(edit, text);
  Pump();
}

void QueryWindowsTest::Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  ASSERT_NE(widget, nullptr);
  QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
  Pump();
}

QString QueryWindowsTest::Text(const CBox* box) { return box && box->Contents() ? box->Contents()->Text() : QString(); }

// No document, no current set and a set without records all give an empty list, so an empty result
// alone does not prove that a query ran.
std::vector<int32_t> QueryWindowsTest::Found() {
  const CTBRSet* set = doc ? doc->GetCurrentSet() : nullptr;
  return set && set->getRecSet() ? set->getRecSet()->Recnos() : std::vector<int32_t>{};
}

// Running the query replaces the document's current set, and it stays replaced afterwards. The
// flags must be set before EncodeSet, because they choose the object file the set is encoded for.
void QueryWindowsTest::SaveSet(const std::string& name, const std::string& query) {
  ASSERT_EQ(doc->RunQuery(query, nullptr, true), 0) << query;
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  const CTBRSet* set = doc->GetCurrentSet();
  TBOBJINFO info;
  info.name = name;
  info.flags = OBJF_PRIVATE;
  std::vector<uint8_t> data;
  ASSERT_EQ(set->EncodeSet(header.Database().GetObjFile(info.flags), data), ST_OK);
  info.recordCount = static_cast<uint32_t>(set->getRecSet()->getSetCount());
  ASSERT_EQ(tbfSaveObject(header, OBJ_SET, info, data), 0);
}

QString QueryWindowsTest::ConnectorStatus() { return Main()->GetStatusText(STATUS_SLOT_CONNECTOR); }

bool QueryWindowsTest::Offered(UINT id) {
  CCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(Main(), true);
  return ui.m_bEnabled;
}

}  // namespace querytest
