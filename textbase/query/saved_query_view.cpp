// CSavedQueryView: the saved queries window.
#include "textbase/query/saved_query_view.h"

#include <QListWidget>

#include "app/frames/child_frame.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/state.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/win_app.h"
#include "textbase/query/qbe_view.h"
#include "textbase/textbase_doc.h"

namespace {

// Lists the saved sets of the open textbase and hands the chosen one to the document, which runs
// its query. OnInitialUpdate sets up the frame, attaches the view to the helper, fits the window
// and fills the list through FillList, which a refresh calls again. The menu command, the button
// and a double-click share one handler, OnExecute. The view keeps no copy of the names: the list
// control holds both them and the selection, so the handlers read it afresh.
enum : int {
  IDC_SAVED_QUERIES = 1011,
  IDC_EXECUTE = 1009,
  IDC_CLOSE = 3070,
  IDC_HELP = 3001,
};
constexpr int kSetNameLimit = 51;  // the longest name a saved set may have

// Null when the view has no document or one of another type; the callers test for this before
// using the result.
CFvarTNGDoc* DocumentOf(const CView* view) { return dynamic_cast<CFvarTNGDoc*>(view->GetDocument()); }

}  // namespace

BEGIN_MESSAGE_MAP(CSavedQueryView, CFormView)
  ON_COMMAND(ID_EXECUTE_QUERY, &CSavedQueryView::OnExecute)
  ON_UPDATE_COMMAND_UI(ID_EXECUTE_QUERY, &CSavedQueryView::OnUpdateExecute)
  ON_BN_CLICKED(IDC_EXECUTE, &CSavedQueryView::OnExecute)
  ON_LBN_DBLCLK(IDC_SAVED_QUERIES, &CSavedQueryView::OnExecute)
  ON_COMMAND(ID_REFRESH_QUERIES, &CSavedQueryView::OnRefresh)
  ON_UPDATE_COMMAND_UI(ID_REFRESH_QUERIES, &CSavedQueryView::OnUpdateRefresh)
  ON_COMMAND(ID_FIT_WINDOW, &CSavedQueryView::OnFitWindow)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW, &CSavedQueryView::OnUpdateFitWindow)
  ON_BN_CLICKED(IDC_CLOSE, &CSavedQueryView::OnCloseWindow)
  ON_BN_CLICKED(IDC_HELP, &CSavedQueryView::OnHelpButton)
END_MESSAGE_MAP()

CSavedQueryView::CSavedQueryView() : CFormView(2579), m_helper(std::make_unique<CQBEViewHelper>(KIND_SAVED_QUERIES)) {}

CSavedQueryView::~CSavedQueryView() = default;

QListWidget* CSavedQueryView::List() const {
  return GetDlgItemWidget<QListWidget>(IDC_SAVED_QUERIES);
}

// The names are fetched into a local object first and the control is touched only after that
// succeeds.
bool CSavedQueryView::FillList() {
  CFvarTNGDoc* document = DocumentOf(this);
  CDBHeader* header = document ? document->GetDBCtx()->engPrimaryDBh() : nullptr;
  QListWidget* list = List();
  if (!header || !list) return false;
  TBSELOBJ sets;
  sets.kind = OBJ_SET;
  if (tbfGetSelectableObjects(*header, sets, SELOBJ_ALL) != ST_OK) {
    // The failure is reported by the return value alone; clearing the description keeps the error
    // from staying pending in the context.
    document->GetDBCtx()->ErrorDesc().Clear();
    return false;
  }
  list->clear();
  for (const TBOBJINFO& set : sets.entries) list->addItem(QString::fromStdString(set.name));
  // Makes Execute usable at once. After a refresh the choice is back on the first row, whatever
  // was selected before; with no saved sets there is no current item and OnExecute returns early.
  if (list->count() > 0) list->setCurrentRow(0);
  return true;
}

void CSavedQueryView::OnInitialUpdate() {
  // The frame may be missing: its settings and the fitting are then skipped, while the helper is
  // still attached and the list filled.
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    if (const WindowKindRow* row = fwFindWindowKind(KIND_SAVED_QUERIES)) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    frame->SetFindReplaceHandler(nullptr);
  }
  m_helper->SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  m_helper->AttachView(this, frame);
  CFormView::OnInitialUpdate();
  if (frame) frame->FitToContent(GetTemplateSize().width(), GetTemplateSize().height());
  FillList();
}

void CSavedQueryView::OnActivate(bool activating) {
  m_helper->OnActivate(activating);
  if (activating) FocusCurrentBox();
}

int CSavedQueryView::FocusCurrentBox() {
  QListWidget* list = List();
  if (!list) return 0;
  list->setFocus(Qt::OtherFocusReason);
  return 1;
}

void CSavedQueryView::OnExecute() {
  QListWidget* list = List();
  CFvarTNGDoc* document = DocumentOf(this);
  // Qt keeps the current item apart from the selection, so a current item alone does not mean that
  // a set is chosen; both are tested.
  if (!list || !document || !list->currentItem() || list->selectedItems().isEmpty()) return;
  // left() counts QString's 16-bit units, before the conversion to UTF-8; shorter names pass
  // whole.
  document->RunSavedQuery(list->currentItem()->text().left(kSetNameLimit).toStdString());
  // A click on the button can take the focus, so it is returned to the list.
  FocusCurrentBox();
}

void CSavedQueryView::OnUpdateExecute(CCmdUI* pCmdUI) {
  const QListWidget* list = List();
  const CFvarTNGDoc* document = DocumentOf(this);
  pCmdUI->Enable(document && !document->TestState(STATE_SEARCH_DISABLED) && list && !list->selectedItems().isEmpty());
}

void CSavedQueryView::OnRefresh() { FillList(); }

void CSavedQueryView::OnUpdateRefresh(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CSavedQueryView::OnFitWindow() {
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame()))
    frame->FitToContent(GetTemplateSize().width(), GetTemplateSize().height());
}

void CSavedQueryView::OnUpdateFitWindow(CCmdUI* pCmdUI) {
  const auto* frame = dynamic_cast<const CChildFrame*>(GetParentFrame());
  pCmdUI->Enable(frame && frame->CanFitToContent(GetTemplateSize().width(), GetTemplateSize().height()));
}

void CSavedQueryView::OnCloseWindow() {
  if (CFrameWnd* frame = GetParentFrame()) frame->DestroyWindow();
}

void CSavedQueryView::OnHelpButton() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(4462);
}
