// The query screen on the books textbase: typed queries executed from the
// menu and with Enter, a query loaded back, kept over a reload, boxes
// added, deleted and given their fields at run time; and the search
// windows opened from the Search menu with the query they take over.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/frames/child_frame.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/query_box.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/messages.h"
#include "tests/forms/window_fixture.h"
#include "tests/textbase/query_windows_fixture.h"
#include "textbase/query/add_box_contents_dlg.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/qbe_view.h"

namespace querytest {
namespace {

constexpr uint16_t FORMDEF_QUERY_BUTTONS = 0x0200;

class QueryScreen : public QueryWindowsTest {
 protected:
  void SetUp() override {
    QueryWindowsTest::SetUp();
    // The flag is set before the screen is opened, because the tests expect its boxes to come with
    // their connector buttons.
    Options().formDefaults.FormFlags |= FORMDEF_QUERY_BUTTONS;
    ASSERT_NE(OpenBooks(), nullptr);
    ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
    Pump();
    ASSERT_NE(QueryScreenView(), nullptr);
  }
  // The helper is fetched through the view at each call, so no test holds on to an old one.
  CQBEViewHelper& Helper() { return QueryScreenView()->QueryHelper(); }
  std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (CQueryBox* box : QueryBoxes()) labels.push_back(box->m_label);
    return labels;
  }
  // Saves the screen as it stands as a public query screen of that name.
  void SaveScreen(const std::string& name) {
    TBOBJINFO info;
    info.name = name;
    info.flags = OBJF_PUBLIC;
    ASSERT_EQ(tbfSaveObject(*doc->GetDBCtx()->engPrimaryDBh(), OBJ_QUERY_SCREEN, info, Helper().WriteDefinition()), 0);
  }
};

TEST_F(QueryScreen, TypedBoxesExecuteFromTheMenuAndWithEnter) {
  // The basic screen: a box for every indexed field, a connector button
  // at each.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Title", "Author", "Year", "Notes", "Record ID", "Date Added"}));
  CQueryBox* title = BoxOf("Title");
  CQueryBox* author = BoxOf("Author");
  ASSERT_NE(author->Button(), nullptr);
  Type(title, "dogs");
  QTest::mouseClick(author->Button(), Qt::LeftButton);
  // One click takes the connector from AND (0) to OR (1). The query then reads dogs or Jones and
  // finds records 2 and 3, and the display window starts at the first of them.
  EXPECT_EQ(author->GetConnector(), 1);
  EXPECT_EQ(author->Button()->text(), "OR");
  Type(author, "Jones");
  Main()->SendMessage(WM_COMMAND, ID_EXECUTE_QUERY);
  Pump();
  EXPECT_EQ(Found(), (std::vector<int32_t>{2, 3}));
  CFormWindowViewHelper* display = doc->FormHelperOfKind(KIND_DISPLAY);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetRecno(), 2);

  // Back to AND; Enter in a box runs the query again.
  QTest::mouseClick(author->Button(), Qt::LeftButton);
  // The button goes round three states: AND (0), OR (1) and NOT (2). From OR it therefore takes
  // two clicks, by way of NOT, to get back to AND.
  QTest::mouseClick(author->Button(), Qt::LeftButton);
  EXPECT_EQ(author->GetConnector(), 0);
  title->SetValueText("cats");
  author->SetValueText("Smith");
  Key(author->Contents()->Widget(), Qt::Key_Return);
  EXPECT_EQ(Found(), (std::vector<int32_t>{1}));
  EXPECT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->GetRecno(), 1);
}

TEST_F(QueryScreen, CtrlEnterAndADesignSurfaceExecuteNothing) {
  CQueryBox* title = BoxOf("Title");
  Type(title, "dogs");
  Key(title->Contents()->Widget(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(Found().empty());
  // Returning 0 means the box did not take the key, while 1 means it did, as on the designer's
  // surface below.
  EXPECT_EQ(title->OnKeyQuery(VK_RETURN, KEYF_CTRL), 0);  // left to the text control

  // The same box kind on the query-screen designer's surface.
  CQBEViewHelper designer(KIND_QUERY_DESIGNER);
  designer.SetDocument(doc);
  // The box belongs to this pointer and is not put in the designer's list. Declared after the
  // designer, it is also destroyed before it.
  std::unique_ptr<CBox> box = designer.CreateBox(BOXK_FIELD);
  auto* query = dynamic_cast<CQueryBox*>(box.get());
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->OnKeyQuery(VK_RETURN, 0), 1);  // Enter is the surface's: taken, nothing run
  EXPECT_TRUE(Found().empty());
}

TEST_F(QueryScreen, AQueryOutOfTabOrderLoadsAsPartial) {
  boxes.answer(IDOK);
  // The boxes are filled in tab order, and Title comes before Author. Once Author has taken Smith,
  // the Title part would have to go back to an earlier box, so it is dropped and that box stays
  // empty. The call still returns 0, and the message and the title suffix tell of the loss.
  EXPECT_EQ(Helper().LoadQuery(LOADQUERY_GIVEN_ONLY, "find (Author CT Smith)\r\n and (Title CT cats)"), 0);
  EXPECT_EQ(Text(BoxOf("Author")), "Smith");
  EXPECT_EQ(Text(BoxOf("Title")), "");
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Parts of the current query could not be loaded into the Query window.");
  EXPECT_EQ(Helper().GetTitleSuffix(), "partial");

  // In tab order it loads whole, connectors and all.
  EXPECT_EQ(Helper().LoadQuery(LOADQUERY_GIVEN_ONLY, "find (Title CT cats)\r\n not (Author CT Smith)"), 0);
  EXPECT_EQ(Text(BoxOf("Title")), "cats");
  EXPECT_EQ(Text(BoxOf("Author")), "Smith");
  // Connector 2 is the "not" that joins the second line of the query.
  EXPECT_EQ(BoxOf("Author")->GetConnector(), 2);
  EXPECT_EQ(Helper().GetTitleSuffix(), "");
}

TEST_F(QueryScreen, AReloadOfTheFormKeepsTheQuery) {
  // The screen is saved before anything is typed, so the text found after the reload cannot come
  // from the saved definition.
  SaveScreen("Mine");
  Type(BoxOf("Title"), "cats");
  QTest::mouseClick(BoxOf("Author")->Button(), Qt::LeftButton);
  Type(BoxOf("Author"), "Smith");
  // Checked here so that the false at the end is known to come from the reload.
  EXPECT_TRUE(Helper().m_screenChanged);
  ASSERT_EQ(Helper().ReloadNamedObject("Mine"), 0);
  Pump();
  EXPECT_EQ(Helper().m_reference.name, "Mine");
  // The boxes are looked up again by label, as the reload may have replaced them.
  EXPECT_EQ(Text(BoxOf("Title")), "cats");
  EXPECT_EQ(Text(BoxOf("Author")), "Smith");
  EXPECT_EQ(BoxOf("Author")->GetConnector(), 1);
  EXPECT_FALSE(Helper().m_screenChanged);
}

TEST_F(QueryScreen, AddQueryBoxTakesItsFieldsOrGoesAgain) {
  CQueryBox* title = BoxOf("Title");
  // The new box goes in after the box that has the focus, so Title is given it first.
  title->OnGotFocus();
  CQueryBox* author = BoxOf("Author");
  const int32_t authorTop = author->m_boxRect.top;
  platform::DialogResponder dialogs;
  dialogs.then<CQBEAddBoxContentsDlg>([](CQBEAddBoxContentsDlg& dialog) {
    platform::Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(Helper().AddQueryBox(), -1);
  Pump();
  EXPECT_EQ(Labels().size(), 6u);
  EXPECT_EQ(author->m_boxRect.top, authorTop);  // the boxes below are back

  // OK with Author and Notes chosen: the box searches both and says so.
  title->OnGotFocus();
  dialogs.then<CQBEAddBoxContentsDlg>([](CQBEAddBoxContentsDlg& dialog) {
    framework::ChooseControlRow(framework::FindControl(dialog.GetWidget(), 3501), 1);  // Author
    // 3108 adds the row chosen in list 3501 to the new box. It is pressed once for each field,
    // before OK.
    platform::Press(dialog, 3108);
    framework::ChooseControlRow(framework::FindControl(dialog.GetWidget(), 3501), 3);  // Notes
    platform::Press(dialog, 3108);
    platform::Press(dialog, IDOK);
  });
  EXPECT_EQ(Helper().AddQueryBox(), 0);
  Pump();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Title", "Author / Notes", "Author", "Year", "Notes", "Record ID", "Date Added"}));
  CQueryBox* added = QueryBoxes()[1];
  EXPECT_EQ(Helper().CurrentBox(), added);
  EXPECT_GT(author->m_boxRect.top, authorTop);
  EXPECT_TRUE(Helper().m_screenChanged);
  Type(added, "Jones");
  // Only the box with text in it reaches the query. Its label, made of both field names, stands as
  // the field part.
  EXPECT_EQ(Helper().BuildQueryText(), "find (Author / Notes CT Jones)");
}

TEST_F(QueryScreen, SetsBoxesAndDeletedBoxesHandTheirAnchorsOn) {
  SaveSet("Smiths", "find (Author CT Smith)");
  CQueryBox* title = BoxOf("Title");
  CQueryBox* author = BoxOf("Author");
  title->OnGotFocus();
  Main()->SendMessage(WM_COMMAND, ID_ADD_SETS_BOX);
  Pump();
  ASSERT_EQ(Labels(), (std::vector<std::string>{"Title", "Sets", "Author", "Year", "Notes", "Record ID", "Date Added"}));
  CQueryBox* sets = QueryBoxes()[1];
  EXPECT_EQ(sets->m_type, BOXT_SETS);
  // Each box hangs on the one above it. The new box took Title's place as Author's anchor, and so
  // it also pushes Author down.
  EXPECT_EQ(author->Anchors(), std::vector<CBox*>{sets});
  Type(sets, "Smiths");
  QTest::mouseClick(sets->Button(), Qt::LeftButton);  // OR
  Type(title, "White");
  Main()->SendMessage(WM_COMMAND, ID_EXECUTE_QUERY);
  Pump();
  // OR joins the hits for White with the records of the saved set, which gives all three.
  EXPECT_EQ(Found(), (std::vector<int32_t>{1, 2, 3}));

  // Deleting the sets box: Author hangs on Title again and takes the focus.
  const int32_t authorTop = author->m_boxRect.top;
  // The command deletes the box that has the focus. The pointer sets must not be used once the
  // command has run.
  sets->OnGotFocus();
  Main()->SendMessage(WM_COMMAND, ID_DELETE_QUERY_BOX);
  Pump();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Title", "Author", "Year", "Notes", "Record ID", "Date Added"}));
  EXPECT_EQ(author->Anchors(), std::vector<CBox*>{title});
  EXPECT_LT(author->m_boxRect.top, authorTop);
  EXPECT_EQ(Helper().CurrentBox(), author);
}

TEST_F(QueryScreen, FitWindowAndPagesAreOfferedOnlyWhereTheyDoSomething) {
  QWidget* sub = QueryScreenView()->GetParentFrame()->GetWidget()->parentWidget();
  auto* area = dynamic_cast<QAbstractScrollArea*>(QueryScreenView()->GetWidget());
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(area, nullptr);
  // The geometry the window opened with is the measure for the later fit, in position as well as
  // size.
  const QRect fitted = sub->geometry();
  EXPECT_FALSE(Offered(ID_FIT_WINDOW)) << "the window was fitted as it opened";
  EXPECT_FALSE(Offered(ID_PAGE_UP));
  EXPECT_FALSE(Offered(ID_PAGE_DOWN)) << "the whole form is in view";

  // Narrower and too short for the boxes: the form scrolls a page at a
  // time, and fitting takes the window back to the form.
  sub->resize(fitted.width() - 60, 110);
  Pump();
  EXPECT_TRUE(Offered(ID_FIT_WINDOW));
  EXPECT_FALSE(Offered(ID_PAGE_UP)) << "at the top";
  // An ASSERT, because the scroll checks that follow mean nothing if the command is not on offer.
  ASSERT_TRUE(Offered(ID_PAGE_DOWN));
  Main()->SendMessage(WM_COMMAND, ID_PAGE_DOWN);
  EXPECT_GT(area->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(Offered(ID_PAGE_UP));
  Main()->SendMessage(WM_COMMAND, ID_PAGE_UP);
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
  Main()->SendMessage(WM_COMMAND, ID_FIT_WINDOW);
  Pump();
  // Fitting has to undo the change in both directions: the 60 taken off the width and the reduced
  // height.
  EXPECT_EQ(sub->geometry(), fitted);
  EXPECT_FALSE(Offered(ID_FIT_WINDOW));

  // A maximised window stays so.
  sub->showMaximized();
  Pump();
  EXPECT_FALSE(Offered(ID_FIT_WINDOW));
}

TEST_F(QueryScreen, NewQueryEmptiesTheBoxesAndForgetsTheSet) {
  Type(BoxOf("Title"), "cats");
  Main()->SendMessage(WM_COMMAND, ID_EXECUTE_QUERY);
  Pump();
  ASSERT_NE(doc->FindViewOfKind(KIND_DISPLAY), nullptr);
  // The run opened the display window, so the query screen is made active again before the command
  // is sent through the main window.
  doc->ActivateWindowOfKind(KIND_QUERY_SCREEN);
  Main()->SendMessage(WM_COMMAND, ID_NEW_QUERY);
  Pump();
  EXPECT_EQ(Text(BoxOf("Title")), "");
  EXPECT_EQ(doc->FindViewOfKind(KIND_DISPLAY), nullptr);  // it showed a record of the old set
  EXPECT_EQ(doc->GetCurrentQuery(), "");
  EXPECT_EQ(Helper().CurrentBox(), BoxOf("Title"));
}

// --- Opening the search windows ------------------------------------------------------

class SearchWindow : public QueryWindowsTest {
 protected:
  void SetUp() override {
    QueryWindowsTest::SetUp();
    ASSERT_NE(OpenBooks(), nullptr);
  }
  void TearDown() override {
    // The maker is set by a free function, not on the document, so it is cleared to keep
    // RecordingHost out of later tests.
    frmSetScriptHostMaker({});
    QueryWindowsTest::TearDown();
  }
};

TEST_F(SearchWindow, TheQueryScreenTakesTheCommandQueryOrTheCurrentSet) {
  // Both empty and no set yet: an empty screen.
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  EXPECT_EQ(Text(BoxOf("Title")), "");
  // Closed so that the next call builds a new screen. One still in view would just be brought
  // forward with its text unchanged.
  doc->CloseWindowOfKind(KIND_QUERY_SCREEN);
  Pump();

  // The current set's query.
  ASSERT_EQ(doc->RunQuery("find (Author CT Jones)", nullptr, true), 0);
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  EXPECT_EQ(Text(BoxOf("Author")), "Jones");
  doc->CloseWindowOfKind(KIND_QUERY_SCREEN);
  Pump();

  // The command query's, before the set's.
  ASSERT_EQ(doc->OpenSearchWindow(ID_COMMAND_QUERY), 1);
  CommandQueryView()->SetText("find (Title CT dogs)");
  // Two queries are on offer now: Jones from the current set and dogs from the command window,
  // whose text has not been run. The command window wins, so the Author box stays empty.
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  Pump();
  EXPECT_EQ(Text(BoxOf("Title")), "dogs");
  EXPECT_EQ(Text(BoxOf("Author")), "");
  // The command window is not closed after its query has been taken over, just minimised.
  EXPECT_TRUE(doc->IsWindowOfKindIconic(KIND_COMMAND_QUERY));
  EXPECT_EQ(doc->GetActiveView(), doc->FindViewOfKind(KIND_QUERY_SCREEN));
}

TEST_F(SearchWindow, AScreenInViewIsOnlyBroughtForward) {
  using formtest::RecordingHost;
  RecordingHost::calls.clear();
  frmSetScriptHostMaker([] { return std::make_unique<RecordingHost>(); });
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  CQBEViewHelper& helper = QueryScreenView()->QueryHelper();
  helper.SetScriptText("function onFormClear() {}");
  helper.FireFormOpen();
  // Installing the script and firing the open event may already have recorded calls. They are
  // dropped, so the checks below see only what the next openings cause.
  RecordingHost::calls.clear();
  Type(BoxOf("Title"), "cats");
  // This puts another window in front without minimising the query screen, which is the state the
  // next call has to deal with.
  doc->ShowWindowOfKind(KIND_DISPLAY);
  Pump();

  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  Pump();
  // No recorded call means the form was not cleared, and that is why the typed text is still
  // there.
  EXPECT_EQ(RecordingHost::calls, std::vector<std::string>{});
  EXPECT_EQ(Text(BoxOf("Title")), "cats");
  EXPECT_EQ(doc->GetActiveView(), doc->FindViewOfKind(KIND_QUERY_SCREEN));

  // Minimised, it is shown again and cleared for a new start.
  doc->MinimizeWindowOfKind(KIND_QUERY_SCREEN);
  Pump();
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  Pump();
  EXPECT_EQ(RecordingHost::calls, std::vector<std::string>{"run onFormClear"});
}

TEST_F(SearchWindow, AScreenWithoutSearchableBoxesFallsBackToTheBasicOne) {
  // A screen whose one box holds a text and searches no field.
  {
    // This helper has no window and serves only to write a definition. The block ends its life
    // before the real screen is opened.
    CQBEViewHelper screen(KIND_QUERY_SCREEN);
    screen.SetDocument(doc);
    screen.CreateDefaultFonts(0);
    CBoxList& list = *screen.GetBoxList(BOXLIST_RECORD);
    while (list.Size() > 1) list.Remove(list.At(1))->DestroyBox();
    list.At(0)->m_items.front().type = ITEM_TEXT;
    list.At(0)->m_items.front().text = "Search here";
    TBOBJINFO info;
    info.name = "Textual";
    info.flags = OBJF_PUBLIC;
    CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
    ASSERT_EQ(tbfSaveObject(header, OBJ_QUERY_SCREEN, info, screen.WriteDefinition()), 0);
    // The screen is also made the current one, so that opening the query screen picks it rather
    // than the basic one.
    ASSERT_EQ(tbfUpdateCurrent(header, CUR_QUERY_SCREEN, info, CURRENT_BY_USER), ST_OK);
  }
  boxes.answer(IDOK);
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  Pump();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "The selected query screen contains no searchable fields or sets boxes. Using Basic screen.");
  EXPECT_EQ(QueryBoxes().size(), 6u);
  // The reference is marked with OBJF_NONE once the basic screen has taken over from the saved
  // one.
  EXPECT_TRUE(QueryScreenView()->QueryHelper().m_reference.flags & OBJF_NONE);
}

TEST_F(SearchWindow, SavedQueriesNeedSavedSets) {
  boxes.answer(IDOK);
  // Both commands return 0 when there are no saved sets. The silent one says nothing, so the
  // queued answer is still there for the other.
  EXPECT_EQ(doc->OpenSearchWindow(ID_SAVED_QUERIES_SILENT), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(doc->OpenSearchWindow(ID_SAVED_QUERIES), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"There are currently no saved sets."});
  EXPECT_EQ(SavedQueriesView(), nullptr);
}

}  // namespace
}  // namespace querytest
