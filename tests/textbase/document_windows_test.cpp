// The textbase document's windows: the first-window and last-window
// decisions, finding, making, showing and closing the window of a kind,
// placements kept per kind (and per secondary textbase), and a typed query
// that becomes the current set and opens its results window.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QRect>

#include "app/dialogs/profile_store.h"
#include "app/frames/child_frame.h"
#include "app/profile_values.h"
#include "engine/header.h"
#include "engine/menuline.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/state.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/tool_bar.h"
#include "platform/framework/view.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/initial_window.h"
#include "textbase/query/view_report_options_dlg.h"

namespace doctest {
namespace {

using Kinds = std::vector<UINT>;

TEST(InitialWindow, ChoiceComesFromTheMenuLineTheTextbaseOrThePreference) {
  MenuLineEx line;
  const auto withAction = [&](uint8_t action, uint8_t argument) {
    line.initialAction = action;
    line.actionArgument = argument;
    return &line;
  };
  const struct {
    const char* what;
    INITIALCHOICEFACTS facts;
    int choice;
  } cases[] = {
      {"preference without textbase", {0, nullptr, -1, 2, false, false}, 2},
      {"textbase setting wins", {0, nullptr, 3, 2, false, false}, 3},
      {"textbase without setting", {0, nullptr, 0, 2, false, false}, 2},
      {"menu line window", {IWF_MENU_LINE, withAction(MLACT_WINDOW, 2), 3, 0, false, false}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(docInitialWindowChoice(c.facts), c.choice) << c.what;
  EXPECT_EQ(docInitialWindowChoice({IWF_MENU_LINE, withAction(MLACT_QUERY, 0), 0, 0, false, false}), 3);
  EXPECT_EQ(docInitialWindowChoice({IWF_MENU_LINE, withAction(MLACT_HTML_APP, 1), 0, 0, false, false}), 5);
  EXPECT_EQ(docInitialWindowChoice({IWF_MENU_LINE, withAction(MLACT_NONE, 0), 2, 2, false, false}), 0);
  // An empty textbase with EmptyTBNotify offers a new record, unless no
  // window is wanted at all.
  EXPECT_EQ(docInitialWindowChoice({0, nullptr, 2, 0, true, true}), 4);
  EXPECT_EQ(docInitialWindowChoice({0, nullptr, 2, 0, true, false}), 2);
  EXPECT_EQ(docInitialWindowChoice({0, nullptr, 6, 0, true, true}), 6);
}

TEST(InitialWindow, PlanByAccessContentsOptionsAndChoice) {
  enum { RO = 1, EMPTY = 2, NOTIFY = 4, NO_EDIT = 8, REOPEN = 16, QUERY_OPEN = 32 };
  const struct {
    int facts;
    int choice;
    int action;
    uint16_t message;
    bool activate;
  } cases[] = {
      // read-only and empty
      {RO | EMPTY | NOTIFY, 0, IWA_NONE, 16908, true},
      {RO | EMPTY, 4, IWA_QUERY_SCREEN, 0, true},
      {RO | EMPTY | REOPEN, 0, IWA_NONE, 0, true},
      // choice 4: a new record when the textbase may be written
      {EMPTY | NOTIFY, 4, IWA_EDIT_NEW_RECORD, 21381, true},
      {0, 4, IWA_EDIT_NEW_RECORD, 0, true},
      {NO_EDIT, 4, IWA_NONE, 0, true},
      {RO, 4, IWA_NONE, 0, true},
      {REOPEN, 4, IWA_NONE, 0, true},
      // a textbase with records
      {0, 0, IWA_QUERY_SCREEN, 0, true},
      {0, 1, IWA_QUERY_SCREEN, 0, true},
      {0, 5, IWA_QUERY_SCREEN, 0, true},
      {0, 2, IWA_COMMAND_QUERY, 0, true},
      {0, 3, IWA_SAVED_QUERIES, 0, true},
      {QUERY_OPEN, 2, IWA_NONE, 0, true},
      {0, 6, IWA_NONE, 0, false},
      {RO, 2, IWA_COMMAND_QUERY, 0, true},
      // an empty textbase that may be written
      {EMPTY, 0, IWA_QUERY_SCREEN, 0, true},
      {EMPTY | NOTIFY | REOPEN, 0, IWA_EDIT_NEW_RECORD, 0, true},
      {EMPTY | NO_EDIT, 0, IWA_NONE, 0, true},
      {EMPTY | REOPEN, 6, IWA_QUERY_SCREEN, 0, true},
  };
  for (const auto& c : cases) {
    INITIALWINDOWFACTS facts;
    facts.flags = c.facts & REOPEN ? IWF_REOPEN : 0;
    facts.choice = c.choice;
    facts.readOnly = c.facts & RO;
    facts.empty = c.facts & EMPTY;
    facts.emptyNotify = c.facts & NOTIFY;
    facts.noAutoEdit = c.facts & NO_EDIT;
    facts.queryWindowExists = c.facts & QUERY_OPEN;
    const INITIALWINDOWPLAN plan = docPlanInitialWindow(facts);
    SCOPED_TRACE(testing::Message() << "facts " << c.facts << ", choice " << c.choice);
    EXPECT_EQ(plan.action, c.action);
    EXPECT_EQ(plan.message, c.message);
    EXPECT_EQ(plan.activate, c.activate);
  }
}

TEST(InitialWindow, TheLastWindowLeavesNoneOnlyInTheListedCases) {
  const struct {
    UINT kind;
    int choice;
    bool none;
  } cases[] = {
      {131, 4, true},  {131, 0, false}, {133, 1, true},  {133, 0, false}, {135, 2, true},
      {135, 1, false}, {143, 0, true},  {143, 6, true},  {164, 3, true},  {130, 4, false},
      {132, 0, false}, {155, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(docLastWindowLeavesNone(c.kind, c.choice), c.none) << c.kind << "/" << c.choice;
}

TEST_F(DocumentTest, TheFirstWindowFollowsTheChoice) {
  Options().InitialWindow = 2;
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Windows(doc), Kinds{135});

  // Saved queries, but there are none: the Saved Queries command says so.
  Options().InitialWindow = 3;
  boxes.answer(IDOK);
  doc->OpenInitialWindow(0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"There are currently no saved sets."});
  EXPECT_TRUE(Windows(doc).empty());

  Options().InitialWindow = 6;
  doc->OpenInitialWindow(0);
  EXPECT_TRUE(Windows(doc).empty());
  Options().InitialWindow = 0;
  doc->OpenInitialWindow(IWF_NO_WINDOW);
  EXPECT_TRUE(Windows(doc).empty());
  doc->OpenInitialWindow(0);
  EXPECT_EQ(Windows(doc), Kinds{133});
}

TEST_F(DocumentTest, AnEmptyTextbaseOpensOnANewRecordOrSaysWhyNot) {
  ASSERT_TRUE(tb.Create("empty"));
  Options().EmptyTBNotify = 1;
  boxes.answer(IDOK);
  CFvarTNGDoc* doc = Open("empty");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("The textbase is empty, so there are no records for the Query screen to search. The Edit", 0),
            0u);
  EXPECT_EQ(Windows(doc), Kinds{131});
  // A new record is being edited in it.
  EXPECT_TRUE(doc->TestState(STATE_NEW_RECORD));
  doc->OnFileClose();

  // Read-only: no record can be made, and no window opens.
  boxes.answer(IDOK);
  doc = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseFile(Path("empty"), 1, OPENF_READ_ONLY, 0));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_NE(Boxes()[1].find("opened read-only"), std::string::npos) << Boxes()[1];
  EXPECT_TRUE(Windows(doc).empty());
  doc->OnFileClose();
  Options().EmptyTBNotify = 0;
  doc = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseFile(Path("empty"), 1, OPENF_READ_ONLY, 0));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Windows(doc), Kinds{133});
}

TEST_F(DocumentTest, ClosingTheLastWindowBringsTheFirstWindowBack) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->CloseWindowOfKind(133);
  EXPECT_EQ(Windows(doc), Kinds{133}) << "choice 0: the query screen comes back";

  ASSERT_NE(doc->ShowWindowOfKind(130), nullptr);
  doc->CloseWindowOfKind(133);
  EXPECT_EQ(Windows(doc), Kinds{130}) << "not the last window";
  doc->CloseWindowOfKind(130);
  EXPECT_EQ(Windows(doc), Kinds{133});

  Options().InitialWindow = 1;
  doc->CloseWindowOfKind(133);
  EXPECT_TRUE(Windows(doc).empty()) << "closing the chosen first window leaves none";

  Options().InitialWindow = 0;
  for (UINT kind : {143u, 164u}) {
    SCOPED_TRACE(kind);
    ASSERT_NE(kind == 164 ? doc->ShowWindowOfKindId(164, 164) : doc->ShowWindowOfKind(kind), nullptr);
    EXPECT_EQ(Windows(doc), Kinds{kind});
    doc->CloseWindowOfKind(kind);
    EXPECT_TRUE(Windows(doc).empty());
  }
  // A window nobody works in (a write job) brings nothing back.
  ASSERT_NE(doc->ShowWindowOfKind(156), nullptr);
  doc->CloseWindowOfKind(156);
  EXPECT_TRUE(Windows(doc).empty());
}

TEST_F(DocumentTest, WindowsOfAKind) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  CView* display = doc->ShowWindowOfKind(130);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(doc->ShowWindowOfKind(130), display);
  EXPECT_EQ(doc->FindViewOfKind(130), display);
  EXPECT_TRUE(doc->IsViewOfKind(display, 130));
  EXPECT_FALSE(doc->IsViewOfKind(display, 131));
  EXPECT_EQ(doc->GetActiveView(), display);
  EXPECT_EQ(doc->GetActiveRecordView(), display);
  auto* frame = dynamic_cast<CChildFrame*>(display->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetMenuId(), 153u);
  EXPECT_EQ(frame->GetStatusMode(), 1);
  EXPECT_EQ(frame->GetHelpId(), 4471u);

  // A minimised window comes back when shown.
  doc->MinimizeWindowOfKind(130);
  EXPECT_TRUE(doc->IsWindowOfKindIconic(130));
  EXPECT_EQ(doc->ShowWindowOfKind(130), display);
  EXPECT_FALSE(doc->IsWindowOfKindIconic(130));

  // While the windows are synchronised nothing new is made.
  doc->SetState(COND_SYNCHRONISING, true);
  EXPECT_EQ(doc->ShowWindowOfKind(132), nullptr);
  EXPECT_EQ(doc->ShowWindowOfKind(130), display);
  doc->SetState(COND_SYNCHRONISING, false);
  EXPECT_EQ(Windows(doc), (Kinds{133, 130}));

  // A run-time menu screen is found only as what it is.
  CView* menu = doc->ShowWindowOfKindId(163, 0x5EED);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CFvarTNGDoc::WindowKindOf(menu), 163u);
  EXPECT_EQ(doc->FindViewOfKind(140), nullptr);
  EXPECT_EQ(doc->FindViewOfKind(163), menu);
  EXPECT_EQ(doc->FindViewOfKindId(163, 0x5EED), menu);
  EXPECT_EQ(doc->FindViewOfKindId(163, 1), nullptr);
  EXPECT_EQ(doc->GetActiveRecordView(), nullptr);
  EXPECT_EQ(doc->ActivateView(130), 1);
  EXPECT_EQ(doc->GetActiveView(), display);

  // Printing and write windows are made without being shown.
  CView* writer = doc->ShowWindowOfKind(156);
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->GetParentFrame()->IsWindowVisible());
  EXPECT_EQ(doc->GetActiveView(), display);

  doc->CloseAllWindows();
  EXPECT_TRUE(doc->GetViews().empty());
  EXPECT_EQ(Main()->GetMenuBarId(), static_cast<UINT>(IDR_BAR_STANDARD)) << "the textbase's bar while it has no window";
}

TEST_F(DocumentTest, PlacementsAreKeptPerKindAndPerSecondaryTextbase) {
  // Room for the display form beside its kept left edge: a form wider than
  // what is left of the client area moves the window back into it.
  Main()->GetMainWindow()->resize(900, 640);
  ASSERT_TRUE(tb.Create("pubs"));
  ASSERT_TRUE(tb.Create("people"));
  std::string catalogue = testing_support::kBooksDefinition;
  catalogue += "[field 7]\nname=Publisher\ntype=9\nindex=0x1\nlink-textbase=pubs\nlink-field=1\n"
               "[field 8]\nname=Editor\ntype=9\nindex=0x1\nlink-textbase=people\nlink-field=1\n"
               "[field 9]\nname=Printer\ntype=9\nindex=0x1\nlink-textbase=pubs\nlink-field=2\n";
  ASSERT_TRUE(tb.Create("cat", catalogue));
  const auto placed = [](int left) {
    WINDOWPLACEMENT placement;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = QRect(left, 20, 300, 200);
    return placement;
  };

  CFvarTNGDoc* doc = Open("cat");
  ASSERT_NE(doc, nullptr);
  doc->SetSecondaryTextbase("", "pubs");
  doc->SaveWindowPlacement(placed(10), 142);
  doc->SetSecondaryTextbase(tb.folder(), "people");
  doc->SaveWindowPlacement(placed(40), 142);
  QString key;
  ASSERT_TRUE(doc->GetBarStateKey(key, 142));
  EXPECT_EQ(key, "BarState\\BarID142_1");
  ASSERT_TRUE(doc->GetBarStateKey(key, 130));
  EXPECT_EQ(key, "BarState\\BarID130");
  for (UINT kind : {129u, 155u, 156u, 159u}) {
    WINDOWPLACEMENT placement;
    doc->SaveWindowPlacement(placed(70), kind);
    EXPECT_FALSE(doc->LoadWindowPlacement(placement, kind)) << kind;
    EXPECT_FALSE(doc->GetBarStateKey(key, kind)) << kind;
  }

  // A window keeps its placement as it closes and finds it again.
  CView* display = doc->ShowWindowOfKind(130);
  ASSERT_NE(display, nullptr);
  auto* frame = dynamic_cast<CMDIChildWnd*>(display->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  frame->SetWindowPlacement(placed(90));
  doc->CloseWindowOfKind(130);
  doc->OnFileClose();

  const std::string settings = app.Context().userFilePath + "cat.tbs";
  EXPECT_FALSE(fwprofile::ReadText(settings, kWindowPlacementSection, "ViewID142_0", "", 100).empty());
  EXPECT_FALSE(fwprofile::ReadText(settings, kWindowPlacementSection, "ViewID142_1", "", 100).empty());
  EXPECT_TRUE(fwprofile::ReadText(settings, kWindowPlacementSection, "ViewID155", "", 100).empty());

  doc = Open("cat");
  ASSERT_NE(doc, nullptr);
  WINDOWPLACEMENT placement;
  for (const auto& [name, left] : {std::pair{"pubs", 10}, std::pair{"people", 40}}) {
    doc->SetSecondaryTextbase("", name);
    ASSERT_TRUE(doc->LoadWindowPlacement(placement, 142)) << name;
    EXPECT_EQ(placement.rcNormalPosition.left(), left) << name;
  }
  doc->SetSecondaryTextbase("", "elsewhere");
  EXPECT_FALSE(doc->LoadWindowPlacement(placement, 142)) << "a third textbase has a key of its own";
  display = doc->ShowWindowOfKind(130);
  ASSERT_NE(display, nullptr);
  ASSERT_TRUE(display->GetParentFrame()->GetWindowPlacement(&placement));
  EXPECT_EQ(placement.rcNormalPosition.left(), 90);
}

TEST_F(DocumentTest, AWindowsSavedBarStateSurvivesItsOpening) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const auto toolbarOf = [](CView* view) -> CTNGToolBar& {
    return dynamic_cast<CChildFrame&>(*view->GetParentFrame()).GetToolBar();
  };
  CView* display = doc->ShowWindowOfKind(130);
  ASSERT_NE(display, nullptr);
  ASSERT_TRUE(toolbarOf(display).IsVisible());
  display->GetParentFrame()->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  doc->CloseWindowOfKind(130);

  // The form fits its frame to its width as the window opens; the state
  // the window closed with is what it opens with.
  display = doc->ShowWindowOfKind(130);
  ASSERT_NE(display, nullptr);
  EXPECT_FALSE(toolbarOf(display).IsVisible());
  display->GetParentFrame()->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  // Fitting again keeps the bars as they are and leaves the saved state
  // alone until the window closes.
  dynamic_cast<CChildFrame&>(*display->GetParentFrame()).FitToContent(200, 100);
  EXPECT_TRUE(toolbarOf(display).IsVisible());
  EXPECT_EQ(app.GetProfileInt("BarState\\BarID130", QStringLiteral("Bar%1Visible").arg(ID_VIEW_TOOLBAR), -1), 0);
  doc->CloseWindowOfKind(130);
  display = doc->ShowWindowOfKind(130);
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(toolbarOf(display).IsVisible());
}

TEST_F(DocumentTest, ATypedQueryBecomesTheCurrentSetAndOpensItsResultsWindow) {
  Options().AutoReportOpt = RESULTS_DISPLAY;
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->RunQuery("find (Title CT cats)", nullptr, false), 0);
  ASSERT_NE(doc->GetCurrentSet(), nullptr);
  EXPECT_EQ(doc->GetCurrentSet()->getRecSet()->Recnos(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Windows(doc), (Kinds{133, 130}));
  EXPECT_EQ(Main()->GetStatusText(STATUS_SLOT_SET), "Current Set: unnamed set contains 2 records");

  // Asked where the records go: the report window.
  Options().AutoReport = 0;
  platform::DialogResponder dialogs;
  dialogs.then<CViewReportOptionsDlg>([](CViewReportOptionsDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(3290), "Query found 1 record.");
    platform::Press(dlg, 1035);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(doc->RunQuery("find (Title CT dogs)", nullptr, false), 0);
  EXPECT_EQ(doc->GetCurrentSet()->getRecSet()->Recnos(), (std::vector<int32_t>{3}));
  EXPECT_EQ(Windows(doc), (Kinds{133, 130, 132})) << "the display window follows the new set";

  // Nothing found: the record windows close.
  boxes.answer(IDOK);
  EXPECT_EQ(doc->RunQuery("find (Title CT zebras)", nullptr, false), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"No records found by latest query - the current set has no records."});
  EXPECT_TRUE(doc->TestState(STATE_SET_EMPTY));
  EXPECT_EQ(Windows(doc), Kinds{133});
}

}  // namespace
}  // namespace doctest

namespace doctest {
namespace {

TEST_F(DocumentTest, TheDisplayWindowMovesThroughTheSetAndLetsGoOfARecordDeletedMeanwhile) {
  Options().AutoReportOpt = RESULTS_DISPLAY;
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->RunQuery("find (Title CT cats)", nullptr, false), 0);
  CView* display = doc->FindViewOfKind(130);
  ASSERT_NE(display, nullptr);
  CFrameWnd* frame = display->GetParentFrame();
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 1 of 2 ");

  doc->ActivateView(130);
  doc->MoveRecord(MOVE_NEXT);
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 2 of 2 ");
  boxes.answer(IDOK);
  doc->MoveRecord(MOVE_NEXT);
  EXPECT_EQ(Boxes().back(), "Already at last record.");
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 2 of 2 ");

  // Someone else deletes the first record; moving back onto it tells the
  // user and takes it out of the set, and the window stays on what is left.
  {
    CDBCtx other;
    ASSERT_EQ(tb.Open(other), ST_OK);
    ASSERT_EQ(other.engPrimaryDBh()->Database().DeleteRecord(1, DEL_IMMEDIATE), ST_OK);
    dbCloseTextbase(other);
  }
  boxes.answer(IDOK);
  doc->MoveRecord(MOVE_PREVIOUS);
  EXPECT_EQ(Boxes().back(), "Record has been deleted.");
  EXPECT_EQ(doc->GetCurrentSet()->getRecSet()->Recnos(), (std::vector<int32_t>{2}));
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 1 of 1 ");
}

}  // namespace
}  // namespace doctest

namespace doctest {
namespace {

// Whether the command is offered, as a menu item asks through the route
// of the main frame.
bool Offered(CMainFrame* main, UINT id) {
  CCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(main, true);
  return ui.m_bEnabled;
}

TEST_F(DocumentTest, FindAllRecordsDisplayRecordAndTheMovesFromTheMenus) {
  Options().AutoReportOpt = RESULTS_DISPLAY;
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // From the query window: the whole set can be found; there is no set to
  // move in yet, so no record can be reached.
  EXPECT_TRUE(Offered(Main(), ID_FIND_ALL_RECORDS));
  EXPECT_FALSE(Offered(Main(), ID_FIRST_RECORD));
  EXPECT_FALSE(Offered(Main(), ID_NEXT_RECORD));

  Main()->SendMessage(WM_COMMAND, ID_FIND_ALL_RECORDS);
  Pump();
  ASSERT_NE(doc->GetCurrentSet(), nullptr);
  EXPECT_EQ(doc->GetCurrentSet()->getRecSet()->Recnos(), (std::vector<int32_t>{1, 2, 3}));
  CView* display = doc->FindViewOfKind(130);
  ASSERT_NE(display, nullptr);
  CFrameWnd* frame = display->GetParentFrame();
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 1 of 3 ");
  EXPECT_EQ(Main()->GetStatusText(STATUS_SLOT_SET), "Current Set: unnamed set contains 3 records");

  EXPECT_TRUE(Offered(Main(), ID_NEXT_RECORD));
  Main()->SendMessage(WM_COMMAND, ID_NEXT_RECORD);
  Main()->SendMessage(WM_COMMAND, ID_LAST_RECORD);
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 3 of 3 ");
  Main()->SendMessage(WM_COMMAND, ID_PREVIOUS_RECORD);
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 2 of 3 ");

  // Display Record from the query window brings the display window back
  // on the set's first record.
  ASSERT_EQ(doc->ActivateView(133), 1);
  EXPECT_TRUE(Offered(Main(), ID_DISPLAY_RECORD));
  Main()->SendMessage(WM_COMMAND, ID_DISPLAY_RECORD);
  Pump();
  EXPECT_EQ(doc->GetActiveView(), display);
  EXPECT_EQ(frame->GetWindowText(), "Display: Record 1 of 3 ");

  // While searching is not offered, neither is any of them.
  doc->SetState(STATE_SEARCH_DISABLED, true);
  for (UINT id : {ID_FIND_ALL_RECORDS, ID_DISPLAY_RECORD, ID_FIRST_RECORD, ID_NEXT_RECORD})
    EXPECT_FALSE(Offered(Main(), id)) << id;
}

}  // namespace
}  // namespace doctest
