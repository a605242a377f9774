// The index browser offscreen on a temporary textbase: the list a field's
// indexes give, the word list of a text field from its first letter, the
// typed find on its one-second timer, pasting an index term into a query
// box, a sets box's saved sets, and the browser passing from one query
// window to another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimerEvent>

#include "app/dialogs/dlg_item_helpers.h"
#include "engine/intl.h"
#include "forms/boxes/query_box.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/query_windows_fixture.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/qbe_view.h"

namespace querytest {
namespace {

// Each test starts with the query screen open on the books textbase. Browse gives the browser for
// a box, and the tests then work its controls by their dialog numbers and compare the selected
// term.
class IndexBrowser : public QueryWindowsTest {
 protected:
  void SetUp() override {
    QueryWindowsTest::SetUp();
    ASSERT_NE(OpenBooks(), nullptr);
    // These records supply what the tests need: "new york" is a term with a blank inside, "1990
    // report" gives a term and a word that file before the letters, and "annual" comes first among
    // the words of Notes.
    for (auto [title, notes] : {std::pair{"new york", "harbour lights"}, {"1990 report", "annual"}})
      testing_support::TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", title}, {"Notes", notes}});
    ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
    Pump();
  }
  CQBEViewHelper& Screen() { return QueryScreenView()->QueryHelper(); }
  // Browse Choices from the query screen with the box current.
  CQueryBrowserDlg* Browse(CQueryBox* box) {
    // The box must have the focus before the command is sent, since the browser takes the current
    // box as its target.
    box->OnGotFocus();
    QueryScreenView()->SendMessage(WM_COMMAND, ID_BROWSE_CHOICES);
    Pump();
    CQueryBrowserDlg* browser = doc->GetIndexBrowser();
    // The document can hold a browser that is closed, so an existing object is not enough; the
    // tests get null unless it is open.
    return browser && browser->IsOpen() ? browser : nullptr;
  }
  static bool Enabled(CQueryBrowserDlg* browser, int id) { return browser->GetDlgItem(id)->IsWindowEnabled(); }
  static std::string Current(CQueryBrowserDlg* browser) {
    std::string term;
    browser->List().GetSelectedTerm(browser->ListKind(), term);
    return term;
  }
  static void TypeFind(CQueryBrowserDlg* browser, const QString& text) {
    // Keys are sent one by one, as a user types, because the timed find depends on keystrokes. The
    // text is added to what the field holds, so a test that wants a fresh start clears it first.
    QTest::keyClicks(qobject_cast<QLineEdit*>(browser->GetDlgItem(3206)->GetWidget()), text);
  }
};

TEST_F(IndexBrowser, AWordOnlyFieldOpensOnItsWordsWithTheOtherListsDisabled) {
  CQueryBrowserDlg* browser = Browse(BoxOf("Notes"));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->GetWindowText(), "Query Choices Browser");  // the box has no name
  EXPECT_EQ(browser->ListKind(), BROWSE_WORDS);
  EXPECT_EQ(browser->IsDlgButtonChecked(BROWSE_WORDS), 1);
  EXPECT_TRUE(Enabled(browser, BROWSE_WORDS));
  EXPECT_FALSE(Enabled(browser, BROWSE_TERMS));
  EXPECT_FALSE(Enabled(browser, BROWSE_THESAURUS));
  EXPECT_FALSE(Enabled(browser, 3122));  // Properties and Search are the thesaurus list's
  EXPECT_EQ(Current(browser), "annual");
}

TEST_F(IndexBrowser, ATextFieldsWordListStartsAtTheFirstLetter) {
  CQueryBrowserDlg* browser = Browse(BoxOf("Title"));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->ListKind(), BROWSE_TERMS);
  EXPECT_EQ(Current(browser), "1990 report");  // a term list from its start
  // The word list is expected to open at this letter. From "a" on, the first word in Title is
  // "black", and "1990" is passed over though it is still row 0.
  ASSERT_EQ(intlLeastAlpha(app.Context()), U'a');
  QTest::mouseClick(qobject_cast<QAbstractButton*>(browser->GetDlgItem(BROWSE_WORDS)->GetWidget()), Qt::LeftButton);
  EXPECT_EQ(browser->ListKind(), BROWSE_WORDS);
  EXPECT_EQ(Current(browser), "black");  // "1990" files before the letters
  browser->List().Scroll(SB_TOP);
  EXPECT_EQ(browser->List().GetRowText(0), "1990");
}

TEST_F(IndexBrowser, ATypedFindWaitsOneSecondAfterTheLastKeystroke) {
  CQueryBrowserDlg* browser = Browse(BoxOf("Title"));
  ASSERT_NE(browser, nullptr);
  // Held by reference, so each check below reads the timer as it is at that moment.
  const QTimer& timer = browser->FindTimer();
  EXPECT_FALSE(timer.isActive()) << "the list's own entries in Find start no find";
  TypeFind(browser, "wh");
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 1000);
  EXPECT_TRUE(timer.isSingleShot());
  EXPECT_EQ(Current(browser), "1990 report") << "nothing is found before the second is up";
  TypeFind(browser, "i");  // each keystroke starts the second again
  // The interval is 1000 ms; more than 900 left shows that the "i" started it afresh.
  EXPECT_GT(timer.remainingTime(), 900);
  // The timer's event is delivered by hand, so the test need not wait for the second to pass. The
  // find then looks for "whi" and comes to "White cats", whatever the case.
  QTimerEvent tick(timer.timerId());
  QCoreApplication::sendEvent(const_cast<QTimer*>(&timer), &tick);
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(Current(browser), "White cats");
  EXPECT_TRUE(boxes.beeps().empty());

  // In the saved sets' list a find that matches nothing beeps.
  SaveSet("Cats", "find (Title CT cats)");
  CQueryBox* sets = BoxOf("Author");
  // An item of type ITEM_SETS with field 0 turns the Author box into a sets box. The focus call
  // below then makes the browser look at the box again.
  sets->m_items.front().type = ITEM_SETS;
  sets->m_items.front().field = 0;
  sets->OnGotFocus();
  ASSERT_TRUE(browser->SetsMode());
  // Beeps are counted from here, so that those made by the switch to the sets do not matter.
  const size_t beeps = boxes.beeps().size();  // "White cats" in Find was found among the sets, in vain
  qobject_cast<QLineEdit*>(browser->GetDlgItem(3206)->GetWidget())->clear();
  TypeFind(browser, "ca");
  browser->FindNow();
  // "ca" finds the set "Cats", so no beep is added; after "zz" is typed nothing matches and
  // exactly one is.
  EXPECT_EQ(boxes.beeps().size(), beeps);
  TypeFind(browser, "zz");
  browser->FindNow();
  EXPECT_EQ(boxes.beeps().size(), beeps + 1);
}

TEST_F(IndexBrowser, ATermPastesAsAnExactTermWithItsFirstBlankKept) {
  CQueryBox* title = BoxOf("Title");
  CQueryBrowserDlg* browser = Browse(title);
  ASSERT_NE(browser, nullptr);
  const QString term = "new york";
  browser->List().FindTyped(&term);
  ASSERT_EQ(Current(browser), "new york");
  platform::Press(*browser, 3121);
  // An equals sign marks the exact term, and its blank becomes a no-break space (0xA0) in the box.
  EXPECT_EQ(Text(title), QString("=new") + QChar(0xA0) + "york");
  EXPECT_EQ(browser->GetDlgItemText(3261), "1");
  std::string query;
  ASSERT_TRUE(title->GetQueryText(query));
  // Running the pasted text shows that the query still matches the stored title, in which the
  // blank is an ordinary one.
  ASSERT_EQ(doc->RunQuery("find (Title " + query + ")", nullptr, true), 0);
  EXPECT_EQ(Found(), (std::vector<int32_t>{4})) << "the exact term finds its record";

  // A word goes as it is.
  QTest::mouseClick(qobject_cast<QAbstractButton*>(browser->GetDlgItem(BROWSE_WORDS)->GetWidget()), Qt::LeftButton);
  const QString word = "dogs";
  browser->List().FindTyped(&word);
  platform::Press(*browser, 3121);
  // A second paste is joined to the first with " / ". The word gets no equals sign, as only terms
  // are pasted as exact.
  EXPECT_EQ(Text(title), QString("=new") + QChar(0xA0) + "york / dogs");
  EXPECT_EQ(browser->PastedCount(), 2);
}

TEST_F(IndexBrowser, ASetsBoxShowsTheSavedSetsWithTheFieldControlsDisabled) {
  SaveSet("Cats [old]", "find (Title CT cats)");
  CQueryBox* title = BoxOf("Title");
  CQueryBox* sets = BoxOf("Author");
  CQueryBrowserDlg* browser = Browse(title);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(fwComboOf(browser, 3202)->currentText(), "Title");
  sets->m_items.front().type = ITEM_SETS;
  sets->m_items.front().field = 0;
  sets->OnGotFocus();  // the current box becomes the browser's target
  ASSERT_EQ(browser->GetTarget(), sets);
  EXPECT_TRUE(browser->SetsMode());
  // The row is the set's name followed by two blanks and a number in brackets. This name has " ["
  // in it as well, so cutting the row at the first one would paste just "Cats".
  EXPECT_EQ(browser->List().GetRowText(0), "Cats [old]  [2]");
  for (const int id : {3202, static_cast<int>(BROWSE_TERMS), static_cast<int>(BROWSE_WORDS), static_cast<int>(BROWSE_THESAURUS)}) EXPECT_FALSE(Enabled(browser, id)) << id;
  // With a sets box no field list applies, so the term button is unchecked as well as disabled.
  EXPECT_EQ(browser->IsDlgButtonChecked(BROWSE_TERMS), 0);
  platform::Press(*browser, 3121);
  EXPECT_EQ(Text(sets), "Cats [old]") << "the set's whole name, not its row up to \" [\"";
  EXPECT_EQ(browser->PastedCount(), 1);
}

TEST_F(IndexBrowser, ABrowserOpenForOneQueryWindowReopensForAnother) {
  CQueryBrowserDlg* browser = Browse(BoxOf("Title"));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->GetOwnerView(), &Screen());
  // A QPointer turns null when its widget is destroyed, which lets the test see the first window
  // go without touching a dead pointer.
  QPointer<QWidget> first = browser->GetWidget();

  ASSERT_EQ(doc->OpenSearchWindow(ID_COMMAND_QUERY), 1);
  Pump();
  CCmdQueryView* command = CommandQueryView();
  ASSERT_NE(command, nullptr);
  platform::Press(*command, 1010);  // Browse Choices
  Pump();
  // A widget given up with deleteLater is destroyed only when its DeferredDelete event is
  // delivered, so these events are sent explicitly before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "the query screen's browser went";
  // The browser object is the same one as before; only its window was replaced, so the pointer
  // from the first Browse can still be used.
  ASSERT_TRUE(browser->IsOpen());
  EXPECT_EQ(browser->GetOwnerView(), &command->QueryHelper());
  EXPECT_EQ(browser->GetTarget(), command);
  EXPECT_EQ(browser->GetWindowText(), "Query Choices Browser: Please Enter Command Query");

  // A query run closes it.
  command->SetText("find (Title CT cats)");
  // Presses the command window's button that runs the query, after which the browser must be
  // closed.
  platform::Press(*command, 1009);
  Pump();
  EXPECT_FALSE(browser->IsOpen());
}

}  // namespace
}  // namespace querytest
