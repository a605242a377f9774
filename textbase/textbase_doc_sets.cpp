// CFvarTNGDoc: the set commands (Load Set, Save Set, Save Set As, Refresh
// Sets, Manage Sets) and Sort Report.
#include <QCoreApplication>
#include <memory>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/engine_dialogs.h"
#include "app/dialogs/save_object_dlg.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/form_window_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/query/qbe_view_helper.h"
#include "textbase/query/query_execution.h"
#include "textbase/query/set_references.h"
#include "textbase/report_window.h"
#include "textbase/sets/ask_load_set_dlg.h"
#include "textbase/sets/refresh_sets.h"
#include "textbase/sets/refresh_sets_dlg.h"
#include "textbase/sets/refresh_sets_status.h"
#include "textbase/sort/ask_sort_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_NO_SAVED_SETS = 16903;      // "There are currently no saved sets."
constexpr uint16_t IDS_CANNOT_LOAD_SET = 16528;    // "Cannot find or load set '%s'."
constexpr uint16_t IDS_RECORDS_DROPPED = 17228;    // "Removed %ld deleted or hidden records from the set."
constexpr uint16_t IDS_NO_SETS_TO_REFRESH = 16904; // "Cannot refresh any sets because none are available."
constexpr uint16_t IDS_SETS_REFRESHED = 16902;     // "Successfully refreshed %d sets out of a total of %d requests."
constexpr uint16_t IDS_SELF_REFERENCE = 16905;     // "Cannot save set '%s' because its query references ..."
constexpr uint16_t IDS_COMPULSORY_SORT = 17213;    // "The Report window has a compulsory sort and will ignore ..."
constexpr uint16_t IDS_SPECIFY_SORT_ORDER = 21314;

constexpr UINT kSaveElementTemplate = 2818;
constexpr UINT kPrintRefreshedSubId = 165;
constexpr uint16_t kPrintRefreshed = 0x100;
constexpr uint16_t kAnswerOK = 1;

// No set commands while the set machinery works; no Sort Report while the
// current set is empty either.
constexpr uint32_t kNoSaveSetStates = STATE_SET_ENGINE;
constexpr uint32_t kNoSortReportStates = STATE_SET_EMPTY | STATE_SET_ENGINE;

// The windows a refresh closes: report, display, edit, secondary edit,
// write to file and write to HTML.
constexpr UINT kClosedByRefresh[] = {KIND_REPORT, KIND_DISPLAY, KIND_EDIT, KIND_EDIT_SECONDARY,
                                     KIND_WRITE_TO_FILE, KIND_WRITE_TO_HTML};

// A report form sorts its own way when it has sort keys or sorts by the
// textbase's order, unsorted or by relevance.
bool HasCompulsorySort(const SORTDESC& sort) {
  return sort.keyCount > 0 || sort.kind == SORTK_TEXTBASE || sort.kind == SORTK_UNSORTED ||
         sort.kind == SORTK_RELEVANCE;
}

// Runs work on the user-interface thread and waits for it (and its answer).
template <class F>
void OnUserInterface(F work) {
  docRunOnUserInterfaceThread(work);
}
template <class F>
auto Answer(F work) {
  decltype(work()) answer{};
  docRunOnUserInterfaceThread([&] { answer = work(); });
  return answer;
}

// The document as the refresh worker sees it. The worker runs each set's
// query through the same query road as the document, on its own thread:
// the context and the current set are handed over as they are, and
// whatever concerns windows runs on the user-interface thread while the
// worker waits.
class CRefreshSetsDocument : public CRefreshSetsHost, public CQueryDocument {
 public:
  explicit CRefreshSetsDocument(CFvarTNGDoc& doc) : doc_(doc) {}

  // CRefreshSetsHost
  int16_t RefreshSavedSet(TBOBJINFO& info, uint16_t flags) override {
    return CQueryExecution(*this).RefreshSavedSet(info, flags);
  }
  bool CurrentSetHasRecords() override {
    const CTBRSet* set = doc_.GetCurrentSet();
    return set && set->getRecSet() && set->getRecSet()->getSetCount() > 0;
  }
  void ShowSetStatus() override { OnUserInterface([this] { doc_.ShowSetStatus(); }); }

  // CQueryDocument
  CDBCtx* GetDBCtx() override { return doc_.GetDBCtx(); }
  CTBRSet* GetCurrentSet() override { return doc_.GetCurrentSet(); }
  void SetCurrentSet(std::unique_ptr<CTBRSet> set) override {
    OnUserInterface([&] { doc_.SetCurrentSet(std::move(set)); });
  }
  bool HasWindowOfKind(UINT kind) override { return Answer([&] { return doc_.HasWindowOfKind(kind); }); }
  void CloseWindowOfKind(UINT kind) override { OnUserInterface([&] { doc_.CloseWindowOfKind(kind); }); }
  bool ConfirmLeaveRecord(UINT kind) override { return Answer([&] { return doc_.ConfirmLeaveRecord(kind); }); }
  void ClearQueryTitleSuffix() override { OnUserInterface([&] { doc_.ClearQueryTitleSuffix(); }); }
  void StopReportOutput() override { OnUserInterface([&] { doc_.StopReportOutput(); }); }
  void DisplayReport() override { OnUserInterface([&] { doc_.DisplayReport(); }); }
  int EditRecord(int move) override { return Answer([&] { return doc_.EditRecord(move); }); }
  bool ShowDisplayWindow() override { return Answer([&] { return doc_.ShowDisplayWindow(); }); }
  void RelayoutDisplayWindow() override { OnUserInterface([&] { doc_.RelayoutDisplayWindow(); }); }
  void MoveDisplayWindow(int move) override { OnUserInterface([&] { doc_.MoveDisplayWindow(move); }); }
  void BringWindowToFront(UINT kind) override { OnUserInterface([&] { doc_.BringWindowToFront(kind); }); }

 private:
  CFvarTNGDoc& doc_;
};

}  // namespace

// --- Save Set, Save Set As ---

void CFvarTNGDoc::OnSaveSet(UINT id) {
  CTBRSet* set = m_pCurrentSet.get();
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!set || !header || !g_engineCtx) return;  // nothing to save
  if (id == ID_SAVE_SET && !set->info.name.empty()) {
    TBOBJINFO info = set->info;
    if (SaveCurrentSetAs(info)) set->info = info;  // its count now; the status stays as it is
    return;
  }
  TBSELOBJ selection;
  selection.kind = OBJ_SET;
  selection.choice = set->info;
  if (!(selection.choice.flags & (OBJF_PUBLIC | OBJF_PRIVATE))) selection.choice.flags |= OBJF_PRIVATE;
  CSaveObjectDlg::SetTemplateId(kSaveElementTemplate);
  CSaveObjectDlg dlg(fwGetMainFrame());
  dlg.SetObjectInfo(&m_db, &selection);
  if (dlg.DoModal() != IDOK) return;
  TBOBJINFO info = selection.choice;
  if (!SaveCurrentSetAs(info)) return;
  set->info = info;
  ShowSetStatus();
}

bool CFvarTNGDoc::SaveCurrentSetAs(TBOBJINFO& info) {
  CTBRSet& set = *m_pCurrentSet;
  CDBHeader& header = *m_db.engPrimaryDBh();
  if (docQueryReferencesSet(set.getStatement(), info.name)) {
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_SELF_REFERENCE, info.name);
    return false;
  }
  std::vector<uint8_t> data;
  if (set.EncodeSet(header.Database().GetObjFile(info.flags), data) != ST_OK) {
    fwCheckDbError(&m_db, 0, nullptr, 1);
    return false;
  }
  info.recordCount = static_cast<uint32_t>(set.getRecSet() ? set.getRecSet()->getSetCount() : 0);
  // A save the engine refused (the set locked by another session, public
  // sets not allowed) is said, never shown as saved.
  if (tbfSaveObject(header, OBJ_SET, info, data) != 0) {
    fwCheckDbError(&m_db, 0, nullptr, 1);
    return false;
  }
  return true;
}

void CFvarTNGDoc::OnUpdateSaveSet(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoSaveSetStates));
}

// --- Manage Sets ---

namespace {

std::function<void(CFvarTNGDoc&)>& ManageSetsDialog() {
  static std::function<void(CFvarTNGDoc&)> dialog;
  return dialog;
}

}  // namespace

void docSetManageSetsDialog(std::function<void(CFvarTNGDoc&)> dialog) { ManageSetsDialog() = std::move(dialog); }

void CFvarTNGDoc::OnManageSets() {
  // The designers' object manager (template 2752), installed at start-up.
  if (ManageSetsDialog()) ManageSetsDialog()(*this);
}

void CFvarTNGDoc::OnUpdateManageSets(CCmdUI* pCmdUI) { pCmdUI->Enable(static_cast<bool>(ManageSetsDialog())); }

// --- Load Set ---

void CFvarTNGDoc::OnLoadSet() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || !g_engineCtx || !ConfirmLeaveRecord(KIND_EDIT)) return;
  TBSELOBJ selection;
  selection.kind = OBJ_SET;
  if (tbfGetSelectableObjects(*header, selection, SELOBJ_ALL) != ST_OK) {
    m_db.ErrorDesc().Clear();
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NO_SAVED_SETS);
    return;
  }
  CAskLoadSetDlg dlg(fwGetMainFrame());
  dlg.SetParams(&selection, DLGCODE_LOAD_SET);
  if (dlg.DoModal() != IDOK && selection.answer != kAnswerOK) return;

  int32_t dropped = 0;
  std::unique_ptr<CTBRSet> set;
  {
    CWaitCursor wait;
    set = rsReadSet(m_db, selection.choice, dropped);
  }
  if (!set) {
    // Said at once, not left for a later check to say out of place.
    if (!m_db.ErrorDesc().Pending())
      m_db.ErrorDesc().SetError(IDS_CANNOT_LOAD_SET, 0, ERRSEV_ERROR, selection.choice.name);
    fwCheckDbError(&m_db, 0, nullptr, 1);
    return;
  }
  if (dropped > 0) fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_RECORDS_DROPPED, dropped);
  // A public set the user may not use as one is shown as a private copy.
  const bool hideName = (set->info.flags & OBJF_PUBLIC) && !tbfPublicOK(*header);
  CTBRSet& loaded = *set;
  ShowQueryResult(std::move(set), false);
  if (hideName && m_pCurrentSet.get() == &loaded) {
    loaded.info.name.clear();
    loaded.info.flags = OBJF_PRIVATE;
  }
  if (CQBEViewHelper* query = QueryHelperOfKind(KIND_QUERY_SCREEN)) query->LoadQuery(LOADQUERY_GIVEN);
  ShowSetStatus();
  if (FindViewOfKind(KIND_REPORT)) ActivateWindowOfKind(KIND_REPORT);
}

void CFvarTNGDoc::OnUpdateLoadSet(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(STATE_SEARCH_DISABLED));
}

// --- Refresh Sets ---

void CFvarTNGDoc::OnRefreshSets() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || !g_engineCtx || !ConfirmLeaveRecord(KIND_EDIT)) return;
  REFRESHSETSJOB job;
  job.selection.kind = OBJ_SET;
  if (tbfGetSelectableObjects(*header, job.selection, SELOBJ_CHANGEABLE) != ST_OK) {
    m_db.ErrorDesc().Clear();
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NO_SETS_TO_REFRESH);
    return;
  }
  docInstallRefreshSetsDialog();
  fwRunEngineDialog(*g_engineCtx, fwGetMainFrame(), DLGCODE_REFRESH_SETS, &job.selection);
  if (job.selection.answer != kAnswerOK) return;
  for (const UINT kind : kClosedByRefresh) CloseWindowOfKind(kind);
  for (const TBOBJINFO& entry : job.selection.entries)
    if (entry.flags & OBJF_MARKED) ++job.chosen;
  std::unique_ptr<CRefreshSetsPrinter> printer;
  if (job.selection.option & kPrintRefreshed) {
    printer = docRefreshedSetsPrinter(ShowWindowOfKindId(KIND_PRINTING, kPrintRefreshedSubId));
    job.printView = printer.get();
  }

  CRefreshSetsDocument worker(*this);
  job.document = &worker;
  {
    // The refreshes' messages are dropped: the output is silenced here, on
    // this thread, for the whole run, never by the worker.
    CMsgOutGuard silent(*g_engineCtx, MSGOUT_SILENT);
    docRunWorker(m_db, job.status, WORKER_BUSY, [&job] { docRefreshSetsThreadProc(&job); }, [&job] {
      CRefreshSetsStatus status(job, *g_engineCtx, fwGetMainFrame());
      status.DoModal();
    });
  }

  fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_SETS_REFRESHED, static_cast<int>(job.refreshed.load()),
                  static_cast<int>(job.chosen));
  if (job.printView) CloseWindowOfKind(KIND_PRINTING);
  if (CQBEViewHelper* query = QueryHelperOfKind(KIND_QUERY_SCREEN)) query->LoadQuery(LOADQUERY_GIVEN);
}

// --- Sort Report ---

void CFvarTNGDoc::OnSortReport() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || !g_engineCtx) return;
  SORTDESC sortOrder = m_pReportSort ? *m_pReportSort : SORTDESC();
  CAskSortDlg::SetTemplateId(IDD_SORT_ORDER);
  CAskSortDlg dlg(fwGetMainFrame());
  dlg.SetSortDesc(header, &sortOrder, true, IDS_SPECIFY_SORT_ORDER);
  if (dlg.DoModal() == IDOK) {
    CView* active = GetActiveRecordView();
    dlg.GetSortDesc();
    if (!m_pReportSort) m_pReportSort = std::make_unique<SORTDESC>();
    *m_pReportSort = sortOrder;
    if (active && WindowKindOf(active) == KIND_REPORT) {
      auto* form = dynamic_cast<CFormWindowView*>(active);
      if (form && HasCompulsorySort(form->Helper().m_sort)) {
        fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_COMPULSORY_SORT);
      } else if (auto* report = dynamic_cast<CReportWindow*>(&form->Helper())) {
        report->RestartFormatting(false);
      }
    }
  }
  ShowSetStatus();
}

void CFvarTNGDoc::OnUpdateSortReport(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoSortReportStates));
}
