// CFrameWnd: creation with its view, activation, title, closing, the active
// view, command route and idle updates of bars.
#include "platform/framework/frame_wnd.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

namespace {

// The frame that holds a bar: the nearest frame around it.
CFrameWnd* FrameAround(QWidget* widget) {
  // The search starts at the parent and stops at the first frame, so a bar inside a nested frame
  // belongs to that frame and not to the outer one.
  for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromWidget(w))) return frame;
  }
  return nullptr;
}

}  // namespace

// The two bars share their handlers, which tell them apart by the command id. OnBarCheck returns
// false for a bar that is not this frame's, and the command is then offered further along the
// route.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
  ON_MESSAGE(WM_POPMESSAGESTRING, &CFrameWnd::OnPopMessageString)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CFrameWnd::OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

bool CFrameWnd::LoadFrame(UINT idResource, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = idResource;
  QString full;
  if (AfxLoadString(idResource, full)) AfxExtractSubString(m_strTitle, full, 0);
  // The context is lent for the length of Create, where OnCreate picks it up to make the view. It
  // belongs to the caller, so the pointer is cleared again whether or not creation worked.
  m_pCreateContext = context;
  const bool created = Create(parent);
  m_pCreateContext = nullptr;
  if (created && !m_strTitle.isEmpty()) SetWindowText(m_strTitle);
  return created;
}

QWidget* CFrameWnd::CreateWidget(QWidget* parent) { return new QMainWindow(parent); }

// The window can be destroyed from within the frame's own methods, as OnClose does, so the object
// is not deleted on the spot.
void CFrameWnd::PostNcDestroy() { DeleteWhenIdle(); }

int CFrameWnd::OnCreate() {
  // Without a context the frame is created with no view; -1 reports a failed view as a failed
  // creation.
  if (m_pCreateContext && !OnCreateClient(m_pCreateContext)) return -1;
  // The message pane starts with the idle text once the frame is complete.
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  return 0;
}

bool CFrameWnd::OnCreateClient(CCreateContext* context) {
  if (!context->m_pNewViewClass) return true;
  auto* view = dynamic_cast<CView*>(context->m_pNewViewClass.create());
  if (!view) return false;
  // A view whose window could not be made is deleted before the document or the frame has been
  // given a pointer to it.
  if (!view->Create(this)) {
    delete view;
    return false;
  }
  if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
  SetActiveView(view);
  return true;
}

QMainWindow* CFrameWnd::GetMainWindow() const { return qobject_cast<QMainWindow*>(GetWidget()); }

QMenuBar* CFrameWnd::GetMenuBar() {
  QMainWindow* window = GetMainWindow();
  if (!window) return nullptr;
  // QMainWindow makes an empty menu bar if it has none yet, so asking for the bar can also create
  // it.
  QMenuBar* bar = window->menuBar();
  framework::ConnectMenuBar(bar, window);
  return bar;
}

CView* CFrameWnd::GetActiveView() const {
  return m_activeView ? dynamic_cast<CView*>(CWnd::FromWidget(m_activeView)) : nullptr;
}

// Remembers the view's widget and not the view; GetActiveView looks the view up from it at each
// call. A view that has no widget yet therefore leaves the frame without an active view.
void CFrameWnd::SetActiveView(CView* view) { m_activeView = view ? view->GetWidget() : nullptr; }

CDocument* CFrameWnd::GetActiveDocument() {
  CFrameWnd* frame = GetActiveFrame();
  CView* view = frame ? frame->GetActiveView() : nullptr;
  return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int showCommand) {
  QWidget* widget = GetWidget();
  if (!widget) return;
  // -1 leaves the choice to the frame: a minimized window is restored, another is shown as it
  // stands.
  if (showCommand == -1) showCommand = widget->isMinimized() ? SW_RESTORE : SW_SHOW;
  ShowWindow(showCommand);
  // A hidden window must not be raised or given the activation.
  if (showCommand == SW_HIDE) return;
  widget->raise();
  widget->activateWindow();
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, bool makeVisible) {
  if (!GetActiveView()) {
    for (QWidget* child : GetWidget()->findChildren<QWidget*>()) {
      auto* view = dynamic_cast<CView*>(CWnd::FromWidget(child));
      // findChildren also goes into nested frames, whose views are not this frame's; the parent
      // check leaves them out.
      if (view && view->GetParentFrame() == this) {
        SetActiveView(view);
        break;
      }
    }
  }
  if (makeVisible) {
    // The views get their first update before the frame is shown and activated, so their content
    // is ready by then. With makeVisible false neither step happens here.
    SendMessageToDescendants(WM_INITIALUPDATE);
    ActivateFrame(-1);
  }
  if (document) OnUpdateFrameTitle(true);
}

void CFrameWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* widget = GetWidget();
  if (!widget) return;
  // A handler may close windows: ask afresh for each.
  QList<QPointer<QWidget>> inner;
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    if (CWnd::FromWidget(child)) inner.append(child);
  }
  for (const QPointer<QWidget>& child : inner) {
    if (CWnd* wnd = CWnd::FromWidget(child)) wnd->SendMessage(message, wParam, lParam);
  }
}

// With the frame title "App" and the document "a.txt" the window reads "App - a.txt"; without a
// document it reads "App", and with an empty frame title just "a.txt".
void CFrameWnd::OnUpdateFrameTitle(bool addToTitle) {
  if (!addToTitle || !m_bAddToTitle) return;
  CDocument* document = GetActiveDocument();
  if (!document) {
    SetWindowText(m_strTitle);
  } else if (m_strTitle.isEmpty()) {
    SetWindowText(document->GetTitle());
  } else {
    SetWindowText(m_strTitle + QStringLiteral(" - ") + document->GetTitle());
  }
}

void CFrameWnd::OnUpdateFrameMenu(QMenu* menuAlt) {
  QMenu* bar = menuAlt ? menuAlt : m_hMenuDefault;
  if (!bar) return;
  QMenuBar* menuBar = GetMenuBar();
  if (!menuBar) return;
  // removeAction takes an entry off the bar without deleting it, so a menu swapped out here can be
  // put back later.
  for (QAction* action : menuBar->actions()) menuBar->removeAction(action);
  menuBar->addActions(bar->actions());
}

// The active document can refuse first. The main frame then closes all documents and ends or hides
// the application; another frame closes its document along with itself if no other frame shows it,
// else just its own window.
void CFrameWnd::OnClose() {
  CDocument* document = GetActiveDocument();
  if (document && !document->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // With an active document CanCloseFrame has already been asked; without one, SaveAllModified
    // gets the chance to stop the closing.
    if (!document && !app->SaveAllModified()) return;
    app->CloseAllDocuments(false);
    if (app->m_pMainWnd != this) return;  // closing the documents ended the frame
    // Objects other programs hold keep the program running, out of sight,
    // until the last one is released (AfxOleUnlockApp).
    if (AfxOleLockCount() > 0) {
      app->HideApplication();
      AfxOleSetUserCtrl(false);
      return;
    }
    DestroyWindow();
    return;
  }
  if (document && document->m_bAutoDelete && document->GetDocTemplate()) {
    bool otherFrame = false;
    // A document with views in two frames stays open when one of them closes; closing the second
    // frame then takes the path through OnCloseDocument.
    for (CView* view : document->GetViews()) otherFrame = otherFrame || view->GetParentFrame() != this;
    if (!otherFrame) {
      document->OnCloseDocument();  // destroys this frame too
      return;
    }
  }
  DestroyWindow();
}

bool CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  // The order decides who wins when several have a handler: the active view, this frame, the
  // frames around it, the application, then its command document. The first to return true ends
  // the search.
  return RouteWithinFrame(id, code, cmdUI, info) || RouteBeyondFrame(id, code, cmdUI, info);
}

bool CFrameWnd::RouteWithinFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, cmdUI, info)) return true;
  return CWnd::OnCmdMsg(id, code, cmdUI, info);
}

bool CFrameWnd::RouteBeyondFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame()) {
    // The call is qualified to ask just the outer frame's own handlers. Its virtual OnCmdMsg would
    // go down into that frame's active view and on to the application from there.
    if (frame->CWnd::OnCmdMsg(id, code, cmdUI, info)) return true;
  }
  CWinApp* app = AfxGetApp();
  if (!app) return false;
  if (app->OnCmdMsg(id, code, cmdUI, info)) return true;
  CDocument* current = app->GetCommandDocument();
  // The command document is passed over when it is also the active document.
  return current && current != GetActiveDocument() && current->OnCmdMsg(id, code, cmdUI, info);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  QWidget* widget = GetWidget();
  if (!widget) return;
  for (QToolBar* bar : widget->findChildren<QToolBar*>()) {
    if (bar->isHidden()) continue;
    // Items are updated through the nearest frame, so a nested frame's bar asks its own frame's
    // route whether a command is enabled or checked. A bar hidden by itself was skipped above, as
    // its items cannot be seen.
    if (CFrameWnd* frame = FrameAround(bar)) framework::UpdateToolBarItems(bar, frame);
  }
  for (QStatusBar* bar : widget->findChildren<QStatusBar*>()) {
    if (CFrameWnd* frame = FrameAround(bar)) framework::UpdateStatusPanes(bar, frame);
  }
}
