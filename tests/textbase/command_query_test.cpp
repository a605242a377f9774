// The command query and the saved queries window on the books textbase.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "forms/boxes/query_box.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/messages.h"
#include "tests/textbase/query_windows_fixture.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/saved_query_view.h"

namespace querytest {
namespace {

// SetUp leaves the books textbase open with the command query window showing and view pointing at
// it. A failed ASSERT there keeps the test body from running, so the tests use view without a null
// check.
class CommandQuery : public QueryWindowsTest {
 protected:
  void SetUp() override {
    QueryWindowsTest::SetUp();
    ASSERT_NE(OpenBooks(), nullptr);
    ASSERT_EQ(doc->OpenSearchWindow(ID_COMMAND_QUERY), 1);
    Pump();
    view = CommandQueryView();
    ASSERT_NE(view, nullptr);
  }
  // Finds the editor by type among the widget's children, so the first QPlainTextEdit is the one
  // taken.
  QPlainTextEdit* Edit() { return view->GetWidget()->findChild<QPlainTextEdit*>(); }

  CCmdQueryView* view = nullptr;
};

TEST_F(CommandQuery, ATypedQueryRunsFromTheButton) {
  QTest::keyClicks(Edit(), "find (Author CT Smith)");
  framework::ClickControl(framework::FindControl(view->GetWidget(), 1009));
  Pump();
  EXPECT_EQ(Found(), (std::vector<int32_t>{1, 3}));
  EXPECT_NE(doc->FindViewOfKind(KIND_DISPLAY), nullptr);

  // New Query empties it, and the focus is back in the text.
  doc->ActivateWindowOfKind(KIND_COMMAND_QUERY);
  framework::ClickControl(framework::FindControl(view->GetWidget(), 1008));
  Pump();
  EXPECT_EQ(view->Text(), "");
}

TEST_F(CommandQuery, BrowsedTermsStartAClauseThenJoinIt) {
  bool first = true;
  // The flag first goes in by reference and the call clears it, so the second call joins "dogs" to
  // the same clause with a slash. The third argument is true for "dogs" and gives "=dogs", where
  // "cats" with false stays bare.
  EXPECT_EQ(view->PasteQueryTerm("cats", false, first, 1, 0), 1);
  EXPECT_EQ(view->Text(), " Title CT cats");
  EXPECT_FALSE(first);
  EXPECT_EQ(view->PasteQueryTerm("dogs", true, first, 1, 0), 1);
  EXPECT_EQ(view->Text(), " Title CT cats / =dogs");
  // Setting the flag again makes the next term open a new clause. As text is already there, it is
  // joined by "and" on a new line, and the asterisk of "a*b" is escaped inside quotes.
  first = true;
  EXPECT_EQ(view->PasteQueryTerm("a*b", true, first, 2, 0), 1);
  EXPECT_EQ(view->Text(), " Title CT cats / =dogs \nand Author =\"a\\*b\"");
}

TEST_F(CommandQuery, ItTakesTheQueryScreensQuery) {
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  Pump();
  BoxOf("Title")->SetValueText("cats");
  view->SendMessage(WM_FV_RELOADQUERY);
  EXPECT_EQ(view->Text(), "find (Title CT cats)");
  // An empty query screen leaves the current set's query to take.
  BoxOf("Title")->SetValueText("");
  ASSERT_EQ(doc->RunQuery("find (Author CT Jones)", nullptr, true), 0);
  view->SendMessage(WM_FV_RELOADQUERY);
  EXPECT_EQ(view->Text(), "find (Author CT Jones)");
}

class SavedQueries : public QueryWindowsTest {
 protected:
  void SetUp() override {
    QueryWindowsTest::SetUp();
    ASSERT_NE(OpenBooks(), nullptr);
  }
  // Looked up afresh on each call; the saved queries window must be open, as the view is used
  // without a check.
  QListWidget* List() { return SavedQueriesView()->GetWidget()->findChild<QListWidget*>(); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int row = 0; row < List()->count(); ++row) names.push_back(List()->item(row)->text().toStdString());
    return names;
  }
};

TEST_F(SavedQueries, TheSetsOfTheTextbaseAreListedAndRun) {
  SaveSet("Dogs", "find (Title CT dogs)");
  SaveSet("Smiths", "find (Author CT Smith)");
  // This set is current but unsaved, so it must not show among the names below.
  ASSERT_EQ(doc->RunQuery("find (Title CT white)", nullptr, true), 0);
  ASSERT_EQ(doc->OpenSearchWindow(ID_SAVED_QUERIES), 1);
  Pump();
  ASSERT_NE(SavedQueriesView(), nullptr);
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Dogs", "Smiths"}));

  // The row is found by its text because the list's order is not relied on; front() needs the name
  // to be there.
  framework::ChooseControlRow(List(), List()->row(List()->findItems("Smiths", Qt::MatchExactly).front()));
  Main()->SendMessage(WM_COMMAND, ID_EXECUTE_QUERY);
  Pump();
  EXPECT_EQ(Found(), (std::vector<int32_t>{1, 3}));

  // Refresh brings a set saved meanwhile.
  SaveSet("Whites", "find (Title CT white)");
  // The refresh command is sent to the main frame, so the saved queries window is made the active
  // one first.
  doc->ActivateWindowOfKind(KIND_SAVED_QUERIES);
  Main()->SendMessage(WM_COMMAND, ID_REFRESH_QUERIES);
  EXPECT_EQ(Names().size(), 3u);
}

}  // namespace
}  // namespace querytest
