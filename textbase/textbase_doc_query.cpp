// CFvarTNGDoc: what the query windows ask of the document: New Query and
// the reset before a new query, the connector word in the status bar, the
// query the windows fall back on.
#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame_view.h"
#include "app/frames/main_frame.h"
#include "app/frames/status_layouts.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/connector_metrics.h"
#include "forms/form_view_helper.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/view.h"
#include "textbase/query/qbe_view_helper.h"
#include "textbase/textbase_doc.h"

namespace {

// The windows a new query closes whatever they show.
constexpr UINT kClosedByNewQuery[] = {KIND_REPORT,      KIND_IMAGES,        KIND_IMAGE_ANNOTATION, KIND_THUMBNAILS,
                                      KIND_EDIT_SECONDARY, KIND_WRITE_TO_FILE, KIND_WRITE_TO_HTML};

}  // namespace

CQBEViewHelper* CFvarTNGDoc::QueryHelperOfKind(UINT kind) const {
  auto* view = dynamic_cast<CQueryWindowView*>(FindViewOfKind(kind));
  return view ? &view->QueryHelper() : nullptr;
}

void CFvarTNGDoc::FocusQueryWindow(UINT kind) {
  if (kind == KIND_QUERY_SCREEN) {
    if (CQBEViewHelper* helper = QueryHelperOfKind(kind)) helper->FocusFirstBox(true);
  } else if (auto* view = dynamic_cast<CChildFrameView*>(FindViewOfKind(kind))) {
    view->FocusCurrentBox();
  }
}

bool CFvarTNGDoc::CanStartNewQuery() const {
  return TestState(COND_TEXTBASE_OPEN) && !TestState(STATE_SEARCH_DISABLED);
}

void CFvarTNGDoc::OnNewQuery() {
  if (!CanStartNewQuery() || !ConfirmLeaveRecord(KIND_EDIT)) return;
  ResetForNewQuery(true);
}

void CFvarTNGDoc::OnUpdateNewQuery(CCmdUI* pCmdUI) { pCmdUI->Enable(CanStartNewQuery()); }

void CFvarTNGDoc::ResetForNewQuery(bool reopen) {
  for (UINT kind : kClosedByNewQuery) CloseWindowOfKind(kind);
  // The record windows close when they show a record of the set the new
  // query replaces.
  if (const CRecSet* records = m_pCurrentSet ? m_pCurrentSet->getRecSet() : nullptr) {
    for (UINT kind : {KIND_EDIT, KIND_DISPLAY}) {
      const CFormWindowViewHelper* helper = FormHelperOfKind(kind);
      if (helper && records->getRecnoIndex(helper->GetRecno()) != -1) CloseWindowOfKind(kind);
    }
  }
  // An open form designer leaves its view of the records.
  if (CFormWindowViewHelper* designer = FormHelperOfKind(KIND_FORM_DESIGNER)) designer->OnDesignRefresh(1);
  m_bQueryCleared = true;
  if (GetQueryView()) {
    for (UINT kind : {KIND_QUERY_SCREEN, KIND_COMMAND_QUERY})
      if (CQBEViewHelper* helper = QueryHelperOfKind(kind)) helper->NewQuery();
  } else if (reopen) {
    OpenSearchWindow(ID_QUERY_SCREEN);
  }
  if (reopen) {
    if (CView* query = GetQueryView()) {
      const UINT kind = WindowKindOf(query);
      ActivateWindowOfKind(kind);
      FocusQueryWindow(kind);
    }
  }
  ShowSetStatus();
}

std::string CFvarTNGDoc::GetCurrentQuery() {
  if (m_bQueryCleared || !m_pCurrentSet) return {};
  return m_pCurrentSet->getQueryStg();
}

void CFvarTNGDoc::ShowConnectorStatus(int connector, bool on) {
  CMainFrame* main = fwGetMainFrame();
  if (!main || !g_engineCtx) return;
  if (!on) {
    main->SetStatusText(STATUS_SLOT_CONNECTOR, QString());
    return;
  }
  if (connector < 0 || connector > 2) return;
  std::string word;
  wuLoadString(*g_engineCtx, word, g_qbeConnectorCaptionIds[connector]);
  main->SetStatusText(STATUS_SLOT_CONNECTOR, QString::fromStdString(word));
}
