// CChildFrame: creation with its toolbar, activation with the menu bar,
// status layout and find-and-replace target, per-kind placements and bar
// states, sizes, focus, close and the frame's commands.
#include "app/frames/child_frame.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>

#include "app/application.h"
#include "app/frames/child_frame_view.h"
#include "app/frames/context_menus.h"
#include "app/frames/main_frame.h"
#include "app/frames/window_room.h"
#include "app/messages.h"
#include "app/textbase_doc_base.h"
#include "app/window_kinds.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/tool_bar.h"
#include "platform/framework/view.h"

namespace {

constexpr UINT ID_WINDOW_CLOSE = 32841;
constexpr UINT ID_HELP_ON_WINDOW = 32915;
constexpr UINT ID_CLOSE_PREVIEW = 32971;
constexpr int kMinWidth = 100;            // FitToContent never makes a frame smaller
constexpr int kMinHeight = 75;

bool IsMinimizedCommand(UINT showCommand) {
  return showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINNOACTIVE;
}

// The client area's count of windows that took the cascade since it last
// began again at the area's top left.
constexpr char kCascadeStepProperty[] = "quillonCascadeStep";

}  // namespace

// Hands the sub-window's showing, moves, sizes and state changes to its
// frame.
class ChildFrameWatcher : public QObject {
 public:
  explicit ChildFrameWatcher(QWidget* sub) : QObject(sub) { sub->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange) {
      auto* sub = static_cast<QMdiSubWindow*>(watched);
      if (auto* frame = dynamic_cast<CChildFrame*>(CWnd::FromWidget(sub->widget()))) frame->OnSubWindowEvent(event);
    }
    return QObject::eventFilter(watched, event);
  }
};

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_MDIACTIVATE()
  ON_MESSAGE(WM_SETMESSAGESTRING, &CChildFrame::OnSetMessageString)
  ON_MESSAGE(WM_POPMESSAGESTRING, &CChildFrame::OnPopMessageString)
  ON_COMMAND(ID_WINDOW_CLOSE, &CChildFrame::OnWindowClose)
  ON_COMMAND(ID_TOOLS_CUSTOMIZE_WINDOW_TOOLBAR, &CChildFrame::OnCustomizeToolbar)
  ON_UPDATE_COMMAND_UI(ID_TOOLS_CUSTOMIZE_WINDOW_TOOLBAR, &CChildFrame::OnUpdateCustomizeToolbar)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CChildFrame::OnViewToolbar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CChildFrame::OnUpdateViewToolbar)
  ON_COMMAND(ID_HELP_ON_WINDOW, &CChildFrame::OnHelpOnWindow)
  ON_UPDATE_COMMAND_UI(ID_HELP_ON_WINDOW, &CChildFrame::OnUpdateHelpOnWindow)
END_MESSAGE_MAP()

CChildFrame::CChildFrame() {
  // The caption is the kind's title; the document's name is the main
  // frame's.
  m_bAddToTitle = false;
}

CChildFrame::~CChildFrame() = default;

bool CChildFrame::LoadFrame(UINT idResource, CWnd* parent, CCreateContext* context) {
  m_nFrameId = idResource;
  return CMDIChildWnd::LoadFrame(idResource, parent, context);
}

int CChildFrame::OnCreate() {
  if (CFrameWnd::OnCreate() == -1) return -1;
  if (!m_wndToolBar.CreateBar(this, m_nFrameId, true)) return -1;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(SubWindow())) {
    new ChildFrameWatcher(sub);
    // A size to lay the view out in from the start: the sub-window would
    // otherwise take its contents' size hint, a bare title bar for a view
    // that asks for none (a page, a report), and the views that fit the
    // frame to their form keep the frame's height.
    QMdiArea* area = sub->mdiArea();
    const QSize room = area ? area->viewport()->size() : QSize();
    sub->resize(fwNewWindowSize(room, sub->sizeHint(), sub->minimumSizeHint()));
  }
  return 0;
}

QWidget* CChildFrame::SubWindow() const {
  QWidget* widget = GetWidget();
  return widget ? qobject_cast<QMdiSubWindow*>(widget->parentWidget()) : nullptr;
}

CTextbaseDocBase* CChildFrame::Document() const {
  CView* view = GetActiveView();
  if (auto* document = view ? dynamic_cast<CTextbaseDocBase*>(view->GetDocument()) : nullptr) return document;
  CFvarTNGApp* app = fwGetApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

CChildFrameView* CChildFrame::FormView() const { return dynamic_cast<CChildFrameView*>(GetActiveView()); }

// --- activation ---

void CChildFrame::ApplyPlacement(const WINDOWPLACEMENT& placement, int showCommand) {
  QWidget* sub = SubWindow();
  QMdiArea* area = sub ? qobject_cast<QMdiSubWindow*>(sub)->mdiArea() : nullptr;
  WINDOWPLACEMENT applied = placement;
  applied.showCmd = static_cast<UINT>(showCommand);
  // A window given a placement keeps it: it does not join the cascade.
  m_bPlaced = true;
  // A window kept where the client area no longer reaches (a larger main
  // window, another screen) comes back inside it.
  if (area) applied.rcNormalPosition = fwRectInside(applied.rcNormalPosition, area->viewport()->rect());
  m_bPlacing = true;
  if (area) area->setUpdatesEnabled(false);
  SetWindowPlacement(applied);
  if (area) area->setUpdatesEnabled(true);
  m_bPlacing = false;
}

void CChildFrame::ActivateFrame(int showCommand) {
  if (m_bFirstActivation) {
    const UINT kind = GetWindowKind();
    // The window shows its kind's picture, not the program's.
    QWidget* sub = SubWindow();
    if (sub && *fwWindowKindIcon(kind)) sub->setWindowIcon(fwToolbarPicture(fwWindowKindIcon(kind)));
    CTextbaseDocBase* document = Document();
    QString key;
    if (document && document->GetBarStateKey(key, kind)) LoadBarState(key);
    WINDOWPLACEMENT saved;
    CFvarTNGApp* app = fwGetApp();
    const bool found =
        document ? document->LoadWindowPlacement(saved, kind) : (app && app->LoadWindowPlacement(saved, kind));
    if (found) {
      // A window never comes back minimised, nor collapsed to its title.
      if (IsMinimizedCommand(saved.showCmd)) saved.showCmd = SW_SHOWNORMAL;
      if (saved.rcNormalPosition.isValid()) saved.rcNormalPosition.setSize(UsableSize(saved.rcNormalPosition.size()));
      if (!m_bHidden) ApplyPlacement(saved, static_cast<int>(saved.showCmd));
      if (showCommand == -1) showCommand = static_cast<int>(saved.showCmd);
    }
    m_bFirstActivation = false;
  }
  CMDIChildWnd::ActivateFrame(m_bHidden ? SW_HIDE : showCommand);
  if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_FV_SHOWIDLETEXT);
}

void CChildFrame::OnMDIActivate(bool activating, CWnd* activated, CWnd* deactivated) {
  m_bActive = activating;
  CMainFrame* main = fwGetMainFrame();
  if (activating) {
    // An open preview closes when another window becomes active.
    if (main && m_nFrameId != KIND_PREVIEW) main->PostMessage(WM_COMMAND, ID_CLOSE_PREVIEW);
    // The kept placement comes back, but a window the client area shows
    // maximised stays so.
    QWidget* sub = SubWindow();
    if (!m_bFirstActivation && m_placement.rcNormalPosition.isValid() && sub && !sub->isMaximized() &&
        !m_bPlacing) {
      ApplyPlacement(m_placement, m_bRestoring ? SW_RESTORE : static_cast<int>(m_placement.showCmd));
    }
    CMDIChildWnd::OnMDIActivate(activating, activated, deactivated);
    if (main) main->RetargetFindReplace(m_pSRHandler);
  } else {
    GetWindowPlacement(&m_placement);
    CMDIChildWnd::OnMDIActivate(activating, activated, deactivated);
    if (main) main->SetNoDocumentMenu();
  }
  if (CChildFrameView* form = FormView()) {
    form->OnActivate(activating);
    if (activating) form->FocusCurrentBox();
  }
  // A floating toolbar goes with its window.
  m_wndToolBar.OnFrameActivate(activating);
}

void CChildFrame::OnUpdateFrameMenu(bool activating, CWnd* activated, QMenu* menuAlt) {
  if (m_nFrameId == KIND_MAIN) return;  // the main template brings no menu of its own
  CMainFrame* main = fwGetMainFrame();
  if (activating && main && main->InstallMenuBar(m_nMenuId)) {
    main->SetStatusMode(m_nStatusMode);
    return;
  }
  CMDIChildWnd::OnUpdateFrameMenu(activating, activated, menuAlt);
}

LRESULT CChildFrame::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  // The main frame keeps its own idle text.
  if (wParam == AFX_IDS_IDLEMESSAGE && lParam == 0) return 0;
  return CFrameWnd::OnSetMessageString(wParam, lParam);
}

LRESULT CChildFrame::OnPopMessageString(WPARAM wParam, LPARAM lParam) {
  if (wParam == AFX_IDS_IDLEMESSAGE && lParam == 0) {
    if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_FV_SHOWIDLETEXT);
    return 0;
  }
  return CFrameWnd::OnPopMessageString(wParam, lParam);
}

// --- sizes ---

void CChildFrame::TakeCascadePlace() {
  auto* sub = qobject_cast<QMdiSubWindow*>(SubWindow());
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (!area || sub->isMaximized() || sub->isMinimized()) return;
  int step = area->property(kCascadeStepProperty).toInt();
  const QRect place = fwNextCascadeRect(area->viewport()->rect(), sub->size(), step);
  area->setProperty(kCascadeStepProperty, step);
  if (place != sub->geometry()) sub->setGeometry(place);
}

void CChildFrame::OnSubWindowEvent(QEvent* event) {
  auto* sub = qobject_cast<QMdiSubWindow*>(SubWindow());
  if (!sub) return;
  if (event->type() == QEvent::Show) {
    // The client area placed the window as it was added, for the size it
    // had before this frame sized it, and a window shown only later (a
    // print preview, shown once its pages are ready) would open at a spot
    // found for windows long gone: one without a placement of its own
    // takes the cascade's next place as it is first shown.
    if (!m_bPlaced) {
      m_bPlaced = true;
      TakeCascadePlace();
    }
    return;
  }
  if (m_bActive && !m_bFirstActivation && !m_bPlacing) GetWindowPlacement(&m_placement);
  if (event->type() == QEvent::Move) return;
  const bool minimized = sub->isMinimized();
  CView* view = GetActiveView();
  CFvarTNGApp* app = fwGetApp();
  // A query window that comes back from minimised takes the other's query.
  if (m_bWasMinimized && !minimized && view && !(app && app->m_bSearchWindowSwitch)) {
    view->PostMessage(WM_FV_RELOADQUERY);
  }
  m_bWasMinimized = minimized;
  if (event->type() == QEvent::Resize && view) view->PostMessage(WM_FV_SIZECHANGED);
}

QSize CChildFrame::UsableSize(const QSize& size) const {
  const QWidget* sub = SubWindow();
  const QSize minimum = sub ? sub->minimumSizeHint().expandedTo(sub->minimumSize()) : QSize();
  return size.expandedTo(minimum).expandedTo(fwUsableWindowSize());
}

QRect CChildFrame::FittedGeometry(int width, int height) const {
  CMainFrame* main = fwGetMainFrame();
  QWidget* sub = SubWindow();
  QWidget* client = GetWidget();
  if (!main || !sub || !client) return QRect();
  // A maximised window fills the room and a minimised one is an icon: a
  // form fitted into either would leave the window a size its state does
  // not show (a maximised window narrower than the room).
  if (sub->isMaximized() || sub->isMinimized()) return QRect();
  const int roomWidth = main->GetClientWidth();
  const int roomHeight = main->GetFreeClientHeight();
  const int scrollBar = client->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, client);
  const int outerWidth = sub->width() - client->width();
  const int outerHeight = sub->height() - client->height();
  const int toolbar = m_wndToolBar.GetVisibleHeight();
  const int w = std::min(width + outerWidth + scrollBar, roomWidth);
  const int h = height <= 0 ? roomHeight : std::min(height + outerHeight + toolbar + scrollBar, roomHeight);
  // The size the window takes within its own bounds.
  const QSize size =
      QSize(std::max(w, kMinWidth), std::max(h, kMinHeight)).expandedTo(sub->minimumSize()).boundedTo(sub->maximumSize());
  // A frame that would reach past the room moves back into it.
  const int left = std::max(0, std::min(sub->x(), roomWidth - size.width()));
  const int top = std::max(0, std::min(sub->y(), roomHeight - size.height()));
  return QRect(QPoint(left, top), size);
}

bool CChildFrame::CanFitToContent(int width, int height) const {
  const QRect fitted = FittedGeometry(width, height);
  const QWidget* sub = SubWindow();
  return fitted.isValid() && sub && fitted != sub->geometry();
}

void CChildFrame::FitToContent(int width, int height) {
  const QRect fitted = FittedGeometry(width, height);
  QWidget* sub = SubWindow();
  if (!fitted.isValid() || !sub) return;
  // The resize may move the toolbars; they go back as they were, kept in
  // memory: the saved bar state is the settings' business only as the
  // frame is first activated and as it closes.
  QMainWindow* bars = GetMainWindow();
  const QByteArray barLayout = bars ? bars->saveState() : QByteArray();
  sub->resize(fitted.size());
  if (sub->pos() != fitted.topLeft()) sub->move(fitted.topLeft());
  if (bars) bars->restoreState(barLayout);
}

int CChildFrame::GetContentHeight() const {
  QWidget* client = GetWidget();
  if (!client) return 0;
  const int toolbar = m_wndToolBar.GetVisibleHeight();
  return client->height() - toolbar - client->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, client);
}

void CChildFrame::RestoreIfIconic() {
  QWidget* sub = SubWindow();
  if (!sub || !sub->isMinimized()) return;
  m_bRestoring = true;
  MDIRestore();
  m_bRestoring = false;
}

void CChildFrame::SaveWindowPlacement() { GetWindowPlacement(&m_placement); }

void CChildFrame::SetTitleSuffix(const QString& text) {
  if (!m_bBaseTitleKept) {
    m_strBaseTitle = GetWindowText();
    m_bBaseTitleKept = true;
  }
  SetWindowText(text.isEmpty() ? m_strBaseTitle : m_strBaseTitle + QStringLiteral(": ") + text);
}

// --- menus and the toolbar ---

bool CChildFrame::TrackContextMenu(CWnd*, int x, int y, UINT menuId) {
  QMenu* menu = fwLoadContextMenu(menuId);
  if (!menu) return false;
  // The items are updated, and the chosen command goes, through this
  // frame's route: its active view (the owner) first.
  UpdateMenuCmdUI(menu, true);
  const bool chosen = TrackPopupMenu(menu, QPoint(x, y));
  delete menu;
  return chosen;
}

void CChildFrame::HideToolbar() {
  m_wndToolBar.HideForGood();
  RecalcLayout();
}

void CChildFrame::OnCustomizeToolbar() {
  if (!m_wndToolBar.IsHiddenForGood()) m_wndToolBar.Customize();
}

void CChildFrame::OnUpdateCustomizeToolbar(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_wndToolBar.IsHiddenForGood()); }

bool CChildFrame::OnViewToolbar(UINT id) {
  if (m_wndToolBar.IsHiddenForGood()) return true;
  return OnBarCheck(id);
}

void CChildFrame::OnUpdateViewToolbar(CCmdUI* pCmdUI) {
  if (m_wndToolBar.IsHiddenForGood()) {
    pCmdUI->Enable(false);
    return;
  }
  OnUpdateControlBarMenu(pCmdUI);
}

void CChildFrame::OnHelpOnWindow() {
  if (CFvarTNGApp* app = fwGetApp()) app->WinHelp(m_nHelpId);
}

void CChildFrame::OnUpdateHelpOnWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nHelpId != 0); }

void CChildFrame::OnWindowClose() { SendMessage(WM_CLOSE); }

// --- commands, close, destroy ---

bool CChildFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!CMDIChildWnd::OnCommand(wParam, lParam)) return false;
  CFvarTNGApp* app = fwGetApp();
  if (app && fwCheckCtxError(app->Context()) != 0) {
    if (CTextbaseDocBase* document = app->GetCurrentDocument()) document->RefreshActiveView();
  }
  return true;
}

void CChildFrame::OnClose() {
  if (CChildFrameView* form = FormView(); form && !form->QueryCloseForm()) return;
  if (!m_bDestroyed && GetWidget()) CMDIChildWnd::OnClose();
}

bool CChildFrame::DestroyWindow() {
  if (m_bActive) GetWindowPlacement(&m_placement);
  // A frame that was never activated (or never shown) has no placement to
  // keep.
  if (!m_bFirstActivation && !m_bHidden && !m_bDestroyed) {
    const UINT kind = GetWindowKind();
    CTextbaseDocBase* document = Document();
    if (document) {
      document->SaveWindowPlacement(m_placement, kind);
    } else if (CFvarTNGApp* app = fwGetApp()) {
      app->SaveWindowPlacement(m_placement, kind);
    }
    QString key;
    if (document && document->GetBarStateKey(key, kind)) SaveBarState(key);
  }
  if (CMainFrame* main = fwGetMainFrame()) main->ForgetFindReplaceHandler(m_pSRHandler);
  m_bDestroyed = true;
  return CMDIChildWnd::DestroyWindow();
}
