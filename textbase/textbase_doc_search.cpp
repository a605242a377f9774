// CFvarTNGDoc: the search windows, the open actions, and running queries
// (query/query_execution.h) with the record windows that show their sets.
#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/initial_message_dlg.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/menuline.h"
#include "engine/objects.h"
#include "engine/query.h"
#include "engine/recset.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/view.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/qbe_view_helper.h"
#include "textbase/query/query_execution.h"
#include "textbase/report_window.h"
#include "textbase/status_texts.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_NO_SAVED_SETS = 16903;  // "There are currently no saved sets."


// Bit of m_nDocOpenFlags that RunOpenActions tests: with it set, the menu line's initial action
// runs once the textbase is open. Flags of 0x05 have the bit, flags of 0x03 do not.
constexpr uint8_t DOCF_MENU_LINE = 0x04;
// RunOpenActions shows the notice only while SilentP equals this value exactly. When the dialog
// comes back with its warning switch off, SilentP moves from 1 to 2, and the test fails from then
// on.
constexpr uint8_t SILENT_PASSWORD_WARNING = 1;  // SilentP: the notice is shown
constexpr uint8_t SILENT_PASSWORD_QUIET = 2;

CFvarTNGApp* App() { return fwGetApp(); }

// Sets the application's search-window switch for as long as it lives.
class SearchWindowSwitch {
 public:
  // The switch is a plain flag, not a count: the destructor writes 0 whatever the value was
  // before. One instance at a time is therefore the rule, since an inner one would end the outer
  // one's effect early.
  SearchWindowSwitch() {
    if (CFvarTNGApp* app = App()) app->m_bSearchWindowSwitch = 1;
  }
  ~SearchWindowSwitch() {
    if (CFvarTNGApp* app = App()) app->m_bSearchWindowSwitch = 0;
  }
  // A copy would clear the switch when it was destroyed, while the first object was still alive.
  SearchWindowSwitch(const SearchWindowSwitch&) = delete;
  SearchWindowSwitch& operator=(const SearchWindowSwitch&) = delete;
};

// States in which Display Report is not offered: no set, or a new record.
constexpr uint32_t kNoReportStates = 0x10000800;

}  // namespace

// Routes command ids to the document's handlers, mostly in pairs: one entry runs the command, the
// other enables or disables its menu item. ON_COMMAND handlers take no argument, while
// ON_COMMAND_RANGE handlers receive the id. That is why many entries are ranges of a single id:
// OnTool, OnDesign and OnSelectForms each serve several commands and tell them apart by it.
// Entries with two named ends, such as ID_FIRST_RECORD to ID_PREVIOUS_RECORD, cover every number
// between them, so the ids of such a group must stay together. Refresh Sets shares its update
// handler with Load Set.
BEGIN_MESSAGE_MAP(CFvarTNGDoc, CTextbaseDocBase)
  ON_COMMAND(ID_FILE_CLOSE, &CFvarTNGDoc::OnFileClose)
  ON_COMMAND_RANGE(ID_QUERY_SCREEN, ID_SAVED_QUERIES, &CFvarTNGDoc::OnSearchWindow)
  ON_UPDATE_COMMAND_UI_RANGE(ID_QUERY_SCREEN, ID_SAVED_QUERIES, &CFvarTNGDoc::OnUpdateSearchWindow)
  ON_COMMAND(ID_NEW_QUERY, &CFvarTNGDoc::OnNewQuery)
  ON_UPDATE_COMMAND_UI(ID_NEW_QUERY, &CFvarTNGDoc::OnUpdateNewQuery)
  ON_COMMAND(ID_FIND_ALL_RECORDS, &CFvarTNGDoc::OnFindAllRecords)
  ON_UPDATE_COMMAND_UI(ID_FIND_ALL_RECORDS, &CFvarTNGDoc::OnUpdateFindAllRecords)
  ON_COMMAND(ID_DISPLAY_RECORD, &CFvarTNGDoc::OnDisplayRecord)
  ON_UPDATE_COMMAND_UI(ID_DISPLAY_RECORD, &CFvarTNGDoc::OnUpdateDisplayRecord)
  ON_COMMAND(ID_DISPLAY_REPORT, &CFvarTNGDoc::OnDisplayDisplayReport)
  ON_UPDATE_COMMAND_UI(ID_DISPLAY_REPORT, &CFvarTNGDoc::OnUpdateDisplayReport)
  ON_COMMAND_RANGE(ID_FIRST_RECORD, ID_PREVIOUS_RECORD, &CFvarTNGDoc::OnMoveRecord)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_RECORD, ID_PREVIOUS_RECORD, &CFvarTNGDoc::OnUpdateMoveRecord)
  ON_COMMAND_RANGE(ID_SAVE_SET, ID_SAVE_SET_AS, &CFvarTNGDoc::OnSaveSet)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SAVE_SET, ID_SAVE_SET_AS, &CFvarTNGDoc::OnUpdateSaveSet)
  ON_COMMAND(ID_MANAGE_SETS, &CFvarTNGDoc::OnManageSets)
  ON_UPDATE_COMMAND_UI(ID_MANAGE_SETS, &CFvarTNGDoc::OnUpdateManageSets)
  ON_COMMAND(ID_LOAD_SET, &CFvarTNGDoc::OnLoadSet)
  ON_UPDATE_COMMAND_UI(ID_LOAD_SET, &CFvarTNGDoc::OnUpdateLoadSet)
  ON_COMMAND(ID_REFRESH_SETS, &CFvarTNGDoc::OnRefreshSets)
  ON_UPDATE_COMMAND_UI(ID_REFRESH_SETS, &CFvarTNGDoc::OnUpdateLoadSet)
  ON_COMMAND(ID_SORT_REPORT, &CFvarTNGDoc::OnSortReport)
  ON_UPDATE_COMMAND_UI(ID_SORT_REPORT, &CFvarTNGDoc::OnUpdateSortReport)
  ON_COMMAND(ID_EDIT_RECORD, &CFvarTNGDoc::OnEditRecord)
  ON_UPDATE_COMMAND_UI(ID_EDIT_RECORD, &CFvarTNGDoc::OnUpdateEditRecord)
  ON_COMMAND(ID_NEW_RECORD, &CFvarTNGDoc::OnNewRecord)
  ON_UPDATE_COMMAND_UI(ID_NEW_RECORD, &CFvarTNGDoc::OnUpdateNewRecord)
  ON_COMMAND(ID_EXCLUSIVE_ACCESS, &CFvarTNGDoc::OnExclusiveAccess)
  ON_UPDATE_COMMAND_UI(ID_EXCLUSIVE_ACCESS, &CFvarTNGDoc::OnUpdateExclusiveAccess)
  ON_COMMAND(ID_CHANGE_INDEXING_MODE, &CFvarTNGDoc::OnChangeIndexingMode)
  ON_UPDATE_COMMAND_UI(ID_CHANGE_INDEXING_MODE, &CFvarTNGDoc::OnUpdateChangeIndexingMode)
  ON_COMMAND(ID_PRIMARY_PASSWORD, &CFvarTNGDoc::OnPrimaryPassword)
  ON_UPDATE_COMMAND_UI(ID_PRIMARY_PASSWORD, &CFvarTNGDoc::OnUpdatePrimaryPassword)
  ON_COMMAND(ID_SECONDARY_PASSWORD, &CFvarTNGDoc::OnSecondaryPassword)
  ON_UPDATE_COMMAND_UI(ID_SECONDARY_PASSWORD, &CFvarTNGDoc::OnUpdateSecondaryPassword)
  // Copy Special (textbase_doc_copy_special.cpp); printing, the write
  // commands and Send Report as Mail are output's and mail's, registered
  // into the routing (textbase/doc_commands.h)
  ON_COMMAND_RANGE(32918, 32918, &CFvarTNGDoc::OnCopySpecial)
  ON_COMMAND_RANGE(32963, 32963, &CFvarTNGDoc::OnCopySpecial)
  ON_UPDATE_COMMAND_UI_RANGE(32918, 32918, &CFvarTNGDoc::OnUpdateCopySpecial)
  ON_UPDATE_COMMAND_UI_RANGE(32963, 32963, &CFvarTNGDoc::OnUpdateCopySpecial)
  // Form selection, designers and textbase defaults (textbase_doc_forms.cpp)
  ON_COMMAND_RANGE(32807, 32807, &CFvarTNGDoc::OnSelectForms)
  ON_COMMAND_RANGE(32815, 32815, &CFvarTNGDoc::OnSelectForms)
  ON_COMMAND_RANGE(32823, 32823, &CFvarTNGDoc::OnSelectForms)
  ON_COMMAND_RANGE(32920, 32920, &CFvarTNGDoc::OnSelectForms)
  ON_UPDATE_COMMAND_UI(32815, &CFvarTNGDoc::OnUpdateSelectOrDesign)
  ON_UPDATE_COMMAND_UI(32823, &CFvarTNGDoc::OnUpdateSelectOrDesign)
  ON_UPDATE_COMMAND_UI(32920, &CFvarTNGDoc::OnUpdateSelectOrDesign)
  ON_UPDATE_COMMAND_UI_RANGE(32807, 32808, &CFvarTNGDoc::OnUpdateSkeleton)
  ON_COMMAND(32808, &CFvarTNGDoc::OnEditSkeleton)
  ON_COMMAND_RANGE(32816, 32816, &CFvarTNGDoc::OnDesign)
  ON_COMMAND_RANGE(32824, 32824, &CFvarTNGDoc::OnDesign)
  ON_COMMAND_RANGE(32848, 32848, &CFvarTNGDoc::OnDesign)
  ON_UPDATE_COMMAND_UI(32816, &CFvarTNGDoc::OnUpdateSelectOrDesign)
  ON_UPDATE_COMMAND_UI(32824, &CFvarTNGDoc::OnUpdateSelectOrDesign)
  ON_UPDATE_COMMAND_UI(32848, &CFvarTNGDoc::OnUpdateAlways)
  ON_COMMAND_RANGE(33019, 33021, &CFvarTNGDoc::OnChangeDefaults)
  ON_UPDATE_COMMAND_UI_RANGE(33019, 33021, &CFvarTNGDoc::OnUpdateChangeDefaults)
  // Menu screens (textbase_doc_menus.cpp)
  ON_COMMAND(32847, &CFvarTNGDoc::OnSelectPersonalMenuScreen)
  ON_UPDATE_COMMAND_UI(32847, &CFvarTNGDoc::OnUpdateAlways)
  // HTML application windows (textbase_doc_apps.cpp)
  ON_COMMAND_RANGE(ID_APPLICATION_FIRST, ID_APPLICATION_LAST, &CFvarTNGDoc::OnApplication)
  ON_UPDATE_COMMAND_UI_RANGE(ID_APPLICATION_FIRST, ID_APPLICATION_LAST, &CFvarTNGDoc::OnUpdateAlways)
  ON_COMMAND_RANGE(33072, 33072, &CFvarTNGDoc::OnWebService)
  ON_COMMAND_RANGE(33076, 33076, &CFvarTNGDoc::OnWebService)
  ON_COMMAND_RANGE(33083, 33083, &CFvarTNGDoc::OnWebService)
  ON_UPDATE_COMMAND_UI(33072, &CFvarTNGDoc::OnUpdateWebService)
  ON_UPDATE_COMMAND_UI(33076, &CFvarTNGDoc::OnUpdateWebService)
  ON_UPDATE_COMMAND_UI(33083, &CFvarTNGDoc::OnUpdateWebService)
  ON_COMMAND_RANGE(ID_SCRIPT_MENU_FIRST, ID_SCRIPT_MENU_LAST, &CFvarTNGDoc::OnScriptCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SCRIPT_MENU_FIRST, ID_SCRIPT_MENU_LAST, &CFvarTNGDoc::OnUpdateScriptCommand)
  // Tool commands (textbase_doc_tools.cpp)
  ON_COMMAND_RANGE(32781, 32781, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32781, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32782, 32782, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32782, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32783, 32783, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32783, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32830, 32830, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32830, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32831, 32831, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32831, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32832, 32832, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32832, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32834, 32834, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32834, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32835, 32835, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32835, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32836, 32836, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32836, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32837, 32837, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32837, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32838, 32838, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32838, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32839, 32839, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32839, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32853, 32853, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32853, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32854, 32854, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32854, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32855, 32855, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32855, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32873, 32873, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32873, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32881, 32881, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32881, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(32991, 32991, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(32991, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(33061, 33061, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(33061, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(33068, 33068, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(33068, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(33069, 33069, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(33069, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(33082, 33082, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(33082, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(59711, 59711, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(59711, &CFvarTNGDoc::OnUpdateTool)
  ON_COMMAND_RANGE(59712, 59712, &CFvarTNGDoc::OnTool)
  ON_UPDATE_COMMAND_UI(59712, &CFvarTNGDoc::OnUpdateTool)
END_MESSAGE_MAP()

// --- search windows ---

void CFvarTNGDoc::OnSearchWindow(UINT id) { OpenSearchWindow(id); }

void CFvarTNGDoc::OnUpdateSearchWindow(CCmdUI* pCmdUI) {
  // The search window already in front has nothing to bring forward.
  const UINT target = pCmdUI->m_nID == ID_QUERY_SCREEN    ? KIND_QUERY_SCREEN
                      : pCmdUI->m_nID == ID_COMMAND_QUERY ? KIND_COMMAND_QUERY
                                                          : KIND_SAVED_QUERIES;
  // A minimised window does not count as in front even when it is the active view, so the command
  // stays available to restore it.
  const bool inFront = WindowKindOf(GetActiveView()) == target && !IsWindowOfKindIconic(target);
  // Apart from the window in front, the conditions are those of CanStartNewQuery.
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(STATE_SEARCH_DISABLED) && !inFront);
}

// Brings up one of the three search windows and minimises the other two. Returns 1 when the window
// wanted is in view, and 0 when searching is disabled, when there are no saved sets to list, or
// when the window or its query helper cannot be had. Any command other than the query screen's or
// the command query's is taken as the saved queries window.
int CFvarTNGDoc::OpenSearchWindow(UINT command) {
  if (TestState(STATE_SEARCH_DISABLED)) return 0;
  // These two go before the target is known, so they are closed even when the call then ends for
  // lack of saved sets.
  CloseIndexBrowser(nullptr);
  CloseWindowOfKind(KIND_QUERY_THESAURUS);
  // Lives to the end of the function, so the switch stays on while windows are minimised, made and
  // loaded, and goes off again on every return below.
  SearchWindowSwitch searching;
  UINT target;
  if (command == ID_QUERY_SCREEN) {
    // Only the other two windows are minimised, never the target. The iconic test further down
    // therefore sees the state in which the user left the target, and that decides whether its
    // query is loaded again.
    MinimizeWindowOfKind(KIND_COMMAND_QUERY);
    MinimizeWindowOfKind(KIND_SAVED_QUERIES);
    target = KIND_QUERY_SCREEN;
  } else if (command == ID_COMMAND_QUERY) {
    MinimizeWindowOfKind(KIND_QUERY_SCREEN);
    MinimizeWindowOfKind(KIND_SAVED_QUERIES);
    target = KIND_COMMAND_QUERY;
  } else {
    // The saved sets are looked up before any window is minimised: with nothing to list, the query
    // windows stay as they are.
    CDBHeader* header = m_db.engPrimaryDBh();
    TBSELOBJ sets;
    sets.kind = OBJ_SET;
    if (!header || tbfGetSelectableObjects(*header, sets, SELOBJ_ANY) != ST_OK || sets.entries.empty()) {
      // A failed lookup is treated like an empty list, so the error it may have left in the
      // database context is dropped here and does not surface later.
      m_db.ErrorDesc().Clear();
      // Only the exact command gets the message. Another id that ended up in this branch returns 0
      // silently.
      if (command == ID_SAVED_QUERIES && g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NO_SAVED_SETS);
      return 0;
    }
    MinimizeWindowOfKind(KIND_QUERY_SCREEN);
    MinimizeWindowOfKind(KIND_COMMAND_QUERY);
    target = KIND_SAVED_QUERIES;
  }
  // A query window open and in view is only brought forward: it keeps what
  // the user put into it.
  if (CView* existing = FindViewOfKind(target); existing && !IsWindowOfKindIconic(target)) {
    ActivateWindowOfKind(target);
    return 1;
  }
  // Reached when the target does not exist yet or is minimised. In both cases a query window gets
  // its query loaded anew below.
  if (!ShowWindowOfKind(target)) return 0;
  // The steps below are for the two query windows. The list of saved queries is ready as soon as
  // it is shown.
  if (target == KIND_SAVED_QUERIES) return 1;
  CQBEViewHelper* helper = QueryHelperOfKind(target);
  if (!helper) return 0;
  // The query is loaded before the window is activated and a box gets the focus, and the form's
  // clear event comes last, when the window is filled and in front. Keep this order, since
  // whatever answers the event finds the window in its final state.
  helper->LoadQuery(LOADQUERY_OTHER_WINDOW);
  ActivateWindowOfKind(target);
  FocusQueryWindow(target);
  helper->FireFormClear();
  return 1;
}

// Picks the query window that commands should work on. docChooseQueryWindow makes the choice from
// the kind of the active window and the state of each window it asks about through the callback.
// Its 0 means that none fits and becomes null here, on which ResetForNewQuery opens the query
// screen if it was asked to.
CView* CFvarTNGDoc::GetQueryView() {
  const UINT chosen = docChooseQueryWindow(WindowKindOf(GetActiveView()), [this](UINT kind) {
    QUERYWINDOWSTATE state;
    state.exists = FindViewOfKind(kind) != nullptr;
    // Asked only of a window that exists; a missing one is reported as not minimised.
    state.iconic = state.exists && IsWindowOfKindIconic(kind);
    return state;
  });
  return chosen ? FindViewOfKind(chosen) : nullptr;
}

// Acts only when the query screen is the window GetQueryView picks. If the command query window is
// picked instead, an open query screen keeps its suffix.
void CFvarTNGDoc::ClearQueryTitleSuffix() {
  CView* query = GetQueryView();
  if (query && WindowKindOf(query) == KIND_QUERY_SCREEN) {
    if (auto* frame = dynamic_cast<CChildFrame*>(query->GetParentFrame())) frame->SetTitleSuffix(QString());
  }
}

// --- open actions ---

void CFvarTNGDoc::RunOpenActions() {
  // The notice about a silent password comes first, since it is modal and the user should have
  // answered it before a query or an application window appears.
  CDBHeader* header = m_db.engPrimaryDBh();
  CFvarTNGApp* app = App();
  if (!header || !app || !g_engineCtx) return;
  CTrlAppOptions* options = g_engineCtx->appOptions.get();
  // Missing options skip only the notice; the menu line's action below still runs.
  if (options && header->accessLevel == PWL_SILENT && options->SilentP == SILENT_PASSWORD_WARNING) {
    CInitialMessage notice(fwGetMainFrame());
    notice.m_bShowWarning = 1;
    notice.DoModal();
    // The switch went in as 1, so a 0 here is the answer given in the dialog.
    if (!notice.m_bShowWarning) options->SilentP = SILENT_PASSWORD_QUIET;
  }
  if (!(m_nDocOpenFlags & DOCF_MENU_LINE)) return;
  const MenuLineEx& line = *app->GetMenuLine();
  if (line.initialAction == MLACT_QUERY) {
    // Any result but 0 means the query did not run through, and the user gets the saved queries to
    // choose from. If there are none, OpenSearchWindow says so instead.
    if (RunSavedQuery(line.queryName) != 0) OpenSearchWindow(ID_SAVED_QUERIES);
  } else if (line.initialAction == MLACT_HTML_APP) {
    // The argument is an offset into the application commands: 0 sends ID_APPLICATION_FIRST, 2
    // sends the id two above it. The sum has to stay within ID_APPLICATION_LAST to reach
    // OnApplication through the message map. SendMessage returns only after the command was
    // handled.
    if (CMainFrame* main = fwGetMainFrame()) main->SendMessage(WM_COMMAND, ID_APPLICATION_FIRST + line.actionArgument);
  }
}

// --- running queries ---

void CFvarTNGDoc::ExecuteQueryOfView(CQueryWindow* window) { CQueryExecution(*this).ExecuteQueryOfView(window); }

// Each of these calls makes a CQueryExecution for itself alone, so anything that must outlast the
// call has to be kept in the document. A result of 0 is success: OnFindAllRecords goes on only
// then. It also passes a null info, for a query that belongs to no saved object.
int16_t CFvarTNGDoc::RunQuery(std::string_view text, const TBOBJINFO* info, bool noWindow) {
  return CQueryExecution(*this).RunQuery(text, info, noWindow);
}

// The set returned belongs to the caller.
std::unique_ptr<CRecSet> CFvarTNGDoc::EvaluateQuery(std::string_view text, std::unique_ptr<STATEMENT>& statement) {
  return CQueryExecution(*this).EvaluateQuery(text, statement);
}

// Takes the set over; the caller's pointer is empty afterwards.
int CFvarTNGDoc::ShowQueryResult(std::unique_ptr<CTBRSet> set, bool noWindow) {
  return CQueryExecution(*this).ShowQueryResult(std::move(set), noWindow);
}

int16_t CFvarTNGDoc::RunSavedQuery(std::string_view name) { return CQueryExecution(*this).RunSavedQuery(name); }

int16_t CFvarTNGDoc::RefreshSavedSet(TBOBJINFO& info, uint16_t flags) {
  return CQueryExecution(*this).RefreshSavedSet(info, flags);
}

void CFvarTNGDoc::SetCurrentSet(std::unique_ptr<CTBRSet> set) {
  // The old set is destroyed here, so pointers got earlier from its getRecSet or getSortSet must
  // not be used after this call. A null set is allowed and leaves the document without one.
  m_pCurrentSet = std::move(set);
  // ResetForNewQuery raised this flag to make GetCurrentQuery answer with an empty text. From here
  // on it answers with the new set's query.
  m_bQueryCleared = false;
  // Without a set the commands that work on one are not offered.
  m_db.SetState(STATE_SET_ENGINE, !m_pCurrentSet);
}

void CFvarTNGDoc::ShowSetStatus() {
  CMainFrame* main = fwGetMainFrame();
  if (!main || !g_engineCtx) return;
  // No set at all still goes on, and docSetStatusText words that case. A set that has no record
  // set yet leaves the text in the slot as it was.
  if (m_pCurrentSet && !m_pCurrentSet->getRecSet()) return;
  main->SetStatusText(STATUS_SLOT_SET, QString::fromStdString(docSetStatusText(*g_engineCtx, m_pCurrentSet.get())));
}

// --- the record windows ---

void CFvarTNGDoc::OnDisplayDisplayReport() {
  // An open report window formats the set again; a new one formats it as
  // it opens.
  if (CReportWindow* report = ReportWindow()) {
    // Any result but 0 means formatting did not start again, and the status bar is left alone.
    if (report->RestartFormatting(false) != 0) return;
  } else if (!ShowWindowOfKind(KIND_REPORT)) {
    return;
  }
  ShowSetStatus();
}

void CFvarTNGDoc::OnUpdateDisplayReport(CCmdUI* pCmdUI) {
  // The mask joins two states, 0x10000000 and 0x800. Both are also in kNoDisplayStates
  // (0x12000800), so they block Display Record as well.
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoReportStates));
}

bool CFvarTNGDoc::ShowDisplayWindow() {
  // The display window moves itself: a move of the active window would take
  // the edit window, say, and leave the display on a record of the old set.
  const bool fromQueryWindow = WindowKindOf(GetActiveView()) == KIND_QUERY_SCREEN;
  // Must be read before OpenDisplayWindow, after which the window exists either way. A window made
  // by that call has already arrived at the set's first record; moving it again would load that
  // record and run its form script twice. Only a window that was open before still shows the old
  // set and needs the move.
  const bool open = HasWindowOfKind(KIND_DISPLAY);
  CFormWindowViewHelper* display = OpenDisplayWindow(false);
  if (display && open) MoveFormWindow(*display, MOVE_FIRST, fromQueryWindow);
  // True says that there is a display window, not that a record was loaded: MoveFormWindow deals
  // with a deleted record itself and reports nothing back.
  return display != nullptr;
}
