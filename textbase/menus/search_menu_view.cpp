// CSearchMenu: the run-time menu screen window and its commands.
#include "textbase/menus/search_menu_view.h"

#include <QEvent>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/window_kinds.h"
#include "engine/intl.h"
#include "engine/menuline.h"
#include "engine/state.h"
#include "forms/box.h"
#include "forms/form_background.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/search_menu_box.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "textbase/query/qbe_view.h"
#include "textbase/textbase_doc.h"

namespace {

// Runs a menu screen in a scrolling window; the view itself is thin and passes most commands to
// its helper, which holds the form and its boxes. OnCreate installs the background painter, then
// OnInitialUpdate gives the helper its document and frame, which the later commands rely on. When
// a menu box is run, the helper calls back into RunMenuBox, and the view opens either another menu
// screen through the document or a textbase through the application.
constexpr UINT kContextMenu = 231;
// A starting extent only; the helper's UpdateScrollSizes is called straight after it is set.
constexpr int kInitialScrollSize = 100;

// Null when the view has no document or one of another class, so callers test the result.
CFvarTNGDoc* DocumentOf(const CView* view) { return dynamic_cast<CFvarTNGDoc*>(view->GetDocument()); }

// The current time into a box that takes typing (a beep for one that
// does not).
void InsertCurrentTime(CBox* box) {
  // No box means no beep; the beep is kept for a box that exists but cannot be typed in.
  if (!box || !g_engineCtx) return;
  CBoxContents* contents = box->Contents();
  if (box->IsReadOnly() || !contents || !contents->Exists()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  std::string time;
  // If the time cannot be formatted, the box keeps its selection and text.
  if (intlFormatCurrentTime(*g_engineCtx, time, 0) != ST_OK) return;
  contents->ReplaceSelection(QString::fromStdString(time), true);
}

}  // namespace

// The helper keeps a reference to the view that owns it, so it must not outlive that view.
CSearchMenuViewHelper::CSearchMenuViewHelper(CSearchMenu& view)
    : CSearchMenuDesignViewHelper(KIND_MENU_SCREEN), m_owner(view) {}

void CSearchMenuViewHelper::RunMenuBox(CSearchMenuBox& box) { m_owner.RunMenuBox(box); }

BEGIN_MESSAGE_MAP(CSearchMenu, CScrollView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_MENU_REFRESH, &CSearchMenu::OnRefresh)
  ON_UPDATE_COMMAND_UI(ID_MENU_REFRESH, &CSearchMenu::OnUpdateAlways)
  ON_COMMAND(ID_MENU_DESIGN, &CSearchMenu::OnDesign)
  ON_UPDATE_COMMAND_UI(ID_MENU_DESIGN, &CSearchMenu::OnUpdateAlways)
  ON_COMMAND(ID_FIT_WINDOW, &CSearchMenu::OnFitWindow)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW, &CSearchMenu::OnUpdateFitWindow)
  ON_COMMAND_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CSearchMenu::OnPageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CSearchMenu::OnUpdatePageCommand)
  ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_REDO, &CSearchMenu::OnEditCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_COPY, ID_EDIT_REDO, &CSearchMenu::OnUpdateEditCommand)
  ON_COMMAND(ID_MENU_GO_TO_BOX, &CSearchMenu::OnGoToBox)
  ON_UPDATE_COMMAND_UI(ID_MENU_GO_TO_BOX, &CSearchMenu::OnUpdateGoToBox)
  ON_COMMAND_RANGE(ID_MENU_INSERT_DATE, ID_MENU_INSERT_TIME, &CSearchMenu::OnInsertDateTime)
  ON_UPDATE_COMMAND_UI_RANGE(ID_MENU_INSERT_DATE, ID_MENU_INSERT_TIME, &CSearchMenu::OnUpdateInsertDateTime)
  ON_MESSAGE(WM_FV_MENUSCROLLSIZES, &CSearchMenu::OnScrollSizes)
END_MESSAGE_MAP()

CSearchMenu::CSearchMenu() : m_helper(std::make_unique<CSearchMenuViewHelper>(*this)) {}

CSearchMenu::~CSearchMenu() = default;

int CSearchMenu::OnCreate() {
  // The base goes first, as the painter is installed on the content widget. A -1 is passed on as a
  // failed creation.
  if (CScrollView::OnCreate() == -1) return -1;
  m_painter = frmInstallBackgroundPainter(*m_helper, GetContentWidget(), false);
  return 0;
}

void CSearchMenu::OnInitialUpdate() {
  CFvarTNGDoc* document = DocumentOf(this);
  // A window made for a menu file (with a sub-id) is a run-time menu screen
  // of its own (163); the one without is the start-up menu screen (140).
  m_nSubId = document ? document->GetWindowSubId() : 0;
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    // Both kinds of window take menu bar, status layout and help topic from the start-up menu
    // screen's row; only the window kind set below depends on the sub-id.
    if (const WindowKindRow* row = fwFindWindowKind(KIND_MENU_SCREEN)) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    frame->SetWindowKind(m_nSubId ? KIND_RUNTIME_MENU_SCREEN : KIND_MENU_SCREEN);
    frame->SetFindReplaceHandler(nullptr);
  }
  // The helper gets its document and frame before UpdateScrollSizes is called on it below.
  m_helper->SetDocument(document);
  m_helper->AttachView(this, frame);
  m_helper->m_contextMenuId = kContextMenu;
  m_helper->m_objectKind = FORMOBJ_MENU_SCREEN;
  SetScrollSizes(MM_TEXT, QSize(kInitialScrollSize, kInitialScrollSize));
  m_helper->UpdateScrollSizes(0, 0);
  CScrollView::OnInitialUpdate();
}

// A box without a menu line does nothing when run.
void CSearchMenu::RunMenuBox(CSearchMenuBox& box) {
  if (!box.m_menuLine) return;
  // A copy, because the folder may be replaced below; changing the box's own line would make that
  // folder stick to the box.
  MenuLineEx line = *box.m_menuLine;
  // "Do not retain path": the targets lie beside this menu file.
  if (m_helper->m_formOptions & FORMO_MENU_FILE_FOLDER) line.targetDir = m_helper->GetMenuFileDirectory();
  // Only menu-screen boxes go through the document; every other type is opened as a textbase by
  // the application.
  if (box.m_type == BOXT_MENU_SCREEN) {
    if (CFvarTNGDoc* document = DocumentOf(this)) document->OpenMenuScreenWindow(line);
  } else if (CFvarTNGApp* app = fwGetApp()) {
    app->OpenMenuLineTextbase(line);
  }
}

bool CSearchMenu::OnWidgetEvent(QEvent* event) {
  // The scroll sizes depend on the window size, so they are updated before the base handles the
  // resize.
  if (event->type() == QEvent::Resize) m_helper->UpdateScrollSizes(0, 0);
  return CScrollView::OnWidgetEvent(event);
}

void CSearchMenu::OnDestroy() { m_helper->RefreshForm(); }

void CSearchMenu::OnActivate(bool activating) {
  // The helper hears of both activation and deactivation, but the focus moves to the current box
  // only on activation.
  m_helper->OnActivate(activating);
  if (activating) m_helper->FocusCurrentBox();
}

int CSearchMenu::FocusCurrentBox() { return m_helper->FocusCurrentBox(); }

// Any non-zero answer from the helper counts as true.
bool CSearchMenu::QueryCloseForm() { return m_helper->QueryCloseForm() != 0; }

bool CSearchMenu::FormFailedToLoad() const { return (m_helper->m_helperFlags & HELPER_OPEN_FAILED) != 0; }

void CSearchMenu::FireFormClose() { m_helper->FireFormClose(); }

void CSearchMenu::UpdateScrollSizes() { m_helper->UpdateScrollSizes(0, 0); }

// --- Commands ------------------------------------------------------------------------------

void CSearchMenu::OnRefresh() {
  // The window goes, and the current menu screen is shown anew.
  CMainFrame* main = fwGetMainFrame();
  // Destroying the frame can take this view with it, so the main frame is fetched beforehand and
  // no member may be used after this line.
  if (CFrameWnd* frame = GetParentFrame()) frame->DestroyWindow();
  // Posted and not sent, so the new menu screen opens only after this handler has returned.
  if (main) main->PostMessage(WM_COMMAND, ID_MENU_DISPLAY_CURRENT);
}

void CSearchMenu::OnDesign() {
  CFvarTNGDoc* document = DocumentOf(this);
  if (!document) return;
  // Local copies keep the two strings alive while StartDesigner reads them through pointers.
  const std::string folder = m_helper->GetMenuFileDirectory();
  const std::string name = m_helper->GetMenuFileName();
  document->StartDesigner(KIND_MENU_DESIGNER, &folder, &name);
}

void CSearchMenu::OnFitWindow() { m_helper->ComputeFormExtent(); }

void CSearchMenu::OnUpdateFitWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(m_helper->CanFitFrameToForm()); }

void CSearchMenu::OnPageCommand(UINT id) { m_helper->ScrollByCommand(id); }

void CSearchMenu::OnUpdatePageCommand(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_helper->CanScrollByCommand(pCmdUI->m_nID));
}

// One handler serves the whole range of edit commands; the id tells the helper which one to carry
// out.
void CSearchMenu::OnEditCommand(UINT id) { m_helper->CmdEdit(id); }

void CSearchMenu::OnUpdateEditCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(m_helper->CmdCanEdit(pCmdUI->m_nID) != 0); }

void CSearchMenu::OnGoToBox() {
  // The same test as in OnUpdateGoToBox, so a menu without boxes does nothing even if the command
  // arrives another way.
  if (m_helper->GetFirstBox()) m_helper->GoToBox(0);
}

void CSearchMenu::OnUpdateGoToBox(CCmdUI* pCmdUI) { pCmdUI->Enable(m_helper->GetFirstBox() != nullptr); }

void CSearchMenu::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CSearchMenu::OnInsertDateTime(UINT id) {
  CBox* box = m_helper->CurrentBox();
  // The message map sends the date and time commands here as one range; any id but the date one
  // inserts the time.
  if (id == ID_MENU_INSERT_DATE)
    docInsertCurrentDate(box);
  else
    InsertCurrentTime(box);
}

void CSearchMenu::OnUpdateInsertDateTime(CCmdUI* pCmdUI) {
  // Only a box that takes typing (a script input box) takes a date.
  const CBox* box = m_helper->CurrentBox();
  const CFvarTNGDoc* document = DocumentOf(this);
  // Also off while the document is in the STATE_MOVED_IN_WINDOW state. CurrentBox may be null,
  // which disables the command too.
  pCmdUI->Enable(box && !box->IsReadOnly() && document && !document->TestState(STATE_MOVED_IN_WINDOW));
}

// Lets other code ask for new scroll sizes by message; both parameters are ignored.
LRESULT CSearchMenu::OnScrollSizes(WPARAM, LPARAM) {
  m_helper->UpdateScrollSizes(0, 0);
  return 0;
}
