// CMDIFrameWnd: the client area, the active child, the menu it shows, the
// window list and the window commands.
#include "platform/framework/mdi_frame_wnd.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"
#include "platform/framework/mdi_arrange.h"
#include "platform/framework/mdi_child_wnd.h"

namespace {

constexpr char kWindowListProperty[] = "quillonWindowListItem";
constexpr char kListWatchedProperty[] = "quillonWindowListWatched";
constexpr UINT kWindowCommandFirst = 57648;  // the window commands a Window popup holds
constexpr UINT kWindowCommandLast = 57663;
constexpr UINT kWindowListLast = AFX_IDM_FIRST_MDICHILD + 0xFE;

CMDIChildWnd* ChildOf(QMdiSubWindow* sub) {
  return sub ? dynamic_cast<CMDIChildWnd*>(CWnd::FromWidget(sub->widget())) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_COMMAND_EX_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnMDIWindowCmd)
  ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
  ON_COMMAND_RANGE(AFX_IDM_FIRST_MDICHILD, kWindowListLast, &CMDIFrameWnd::OnWindowListEntry)
END_MESSAGE_MAP()

QWidget* CMDIFrameWnd::CreateWidget(QWidget* parent) {
  QWidget* widget = CFrameWnd::CreateWidget(parent);
  auto* area = new QMdiArea;
  static_cast<QMainWindow*>(widget)->setCentralWidget(area);
  // The frame object may go before its widget: look it up at each signal.
  QPointer<QWidget> frameWidget = widget;
  QObject::connect(area, &QMdiArea::subWindowActivated, area, [frameWidget] {
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromWidget(frameWidget))) {
      frame->SubWindowActivated();
    }
  });
  return widget;
}

QMdiArea* CMDIFrameWnd::GetMdiArea() const {
  QMainWindow* window = GetMainWindow();
  return window ? qobject_cast<QMdiArea*>(window->centralWidget()) : nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(bool* maximized) const {
  QMdiArea* area = GetMdiArea();
  QMdiSubWindow* sub = area ? area->currentSubWindow() : nullptr;
  CMDIChildWnd* child = ChildOf(sub);
  if (maximized) *maximized = child && sub->isMaximized();
  return child;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
  std::vector<CMDIChildWnd*> children;
  if (QMdiArea* area = GetMdiArea()) {
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
      if (CMDIChildWnd* child = ChildOf(sub)) children.push_back(child);
    }
  }
  return children;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

bool CMDIFrameWnd::RouteWithinFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  CMDIChildWnd* child = MDIGetActive();
  if (child && child->RouteWithinFrame(id, code, cmdUI, info)) return true;
  return CFrameWnd::RouteWithinFrame(id, code, cmdUI, info);
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
  if (auto* mdiChild = dynamic_cast<CMDIChildWnd*>(child)) mdiChild->MDIActivate();
}

void CMDIFrameWnd::MDIMaximize(CWnd* child) {
  if (child) child->ShowWindow(SW_SHOWMAXIMIZED);
}

void CMDIFrameWnd::MDIRestore(CWnd* child) {
  if (child) child->ShowWindow(SW_RESTORE);
}

void CMDIFrameWnd::MDICascade() {
  if (QMdiArea* area = GetMdiArea()) area->cascadeSubWindows();
}

void CMDIFrameWnd::MDITile(bool stacked) {
  if (QMdiArea* area = GetMdiArea()) framework::TileSubWindows(area, stacked);
}

void CMDIFrameWnd::MDIIconArrange() {
  if (QMdiArea* area = GetMdiArea()) framework::ArrangeMinimizedSubWindows(area);
}

bool CMDIFrameWnd::OnMDIWindowCmd(UINT id) {
  switch (id) {
    case ID_WINDOW_CASCADE: MDICascade(); return true;
    case ID_WINDOW_TILE_HORZ: MDITile(true); return true;
    case ID_WINDOW_TILE_VERT: MDITile(false); return true;
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return true;
    default: return false;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

void CMDIFrameWnd::OnWindowListEntry(UINT id) {
  const std::vector<CMDIChildWnd*> children = ListedChildren();
  const size_t index = id - AFX_IDM_FIRST_MDICHILD;
  if (index >= children.size()) return;
  CMDIChildWnd* child = children[index];
  if (child->GetWidget() && child->GetWidget()->parentWidget()->isMinimized()) child->ShowWindow(SW_RESTORE);
  child->MDIActivate();
}

void CMDIFrameWnd::SubWindowActivated() {
  CMDIChildWnd* next = MDIGetActive();
  auto* previous = dynamic_cast<CMDIChildWnd*>(CWnd::FromWidget(m_activeChild));
  if (next != previous) {
    m_activeChild = next ? next->GetWidget() : nullptr;
    if (previous) {
      previous->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(previous)),
                            reinterpret_cast<LPARAM>(static_cast<CWnd*>(next)));
    }
    if (next) {
      next->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(previous)),
                        reinterpret_cast<LPARAM>(static_cast<CWnd*>(next)));
    } else if (!previous) {
      ShowDefaultMenu();  // the child that was active has gone already
    }
    OnUpdateFrameTitle(true);
  }
  RefreshWindowMenu();
}

void CMDIFrameWnd::OnUpdateFrameMenu(QMenu* menuAlt) {
  if (CMDIChildWnd* child = MDIGetActive()) {
    child->OnUpdateFrameMenu(true, child, menuAlt);
  } else {
    ShowDefaultMenu(menuAlt);
  }
}

void CMDIFrameWnd::ShowDefaultMenu(QMenu* menuAlt) {
  QMenu* menu = menuAlt ? menuAlt : m_hMenuDefault;
  if (menu) {
    MDISetMenu(menu, GetWindowMenuPopup(menu));
    return;
  }
  // No menu of its own: the bar gets back what was put on it directly.
  QMenuBar* bar = GetMenuBar();
  if (!bar || !m_menuShown) return;
  for (QAction* action : bar->actions()) bar->removeAction(action);
  for (const QPointer<QAction>& action : m_ownBarItems) {
    if (action) bar->addAction(action);
  }
  m_menuShown = nullptr;
  MDISetMenu(nullptr, nullptr);
}

void CMDIFrameWnd::MDISetMenu(QMenu* menu, QMenu* windowMenu) {
  QMenuBar* bar = GetMenuBar();
  if (!bar) return;
  if (menu) {
    if (!m_menuShown) {
      m_ownBarItems.clear();
      for (QAction* action : bar->actions()) m_ownBarItems.append(action);
    }
    for (QAction* action : bar->actions()) bar->removeAction(action);
    bar->addActions(menu->actions());
    m_menuShown = menu;
  }
  if (windowMenu != m_windowMenu) {
    if (m_windowMenu) {
      for (QAction* action : m_windowMenu->actions()) {
        if (!action->property(kWindowListProperty).toBool()) continue;
        m_windowMenu->removeAction(action);
        action->deleteLater();
      }
    }
    m_windowMenu = windowMenu;
    if (windowMenu && !windowMenu->property(kListWatchedProperty).toBool()) {
      windowMenu->setProperty(kListWatchedProperty, true);
      QPointer<QWidget> frameWidget = GetWidget();
      QObject::connect(windowMenu, &QMenu::aboutToShow, windowMenu, [frameWidget] {
        if (auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromWidget(frameWidget))) {
          frame->RefreshWindowMenu();
        }
      });
    }
  }
  RefreshWindowMenu();
}

QMenu* CMDIFrameWnd::MDIGetMenu() const { return m_menuShown; }

QMenu* CMDIFrameWnd::GetWindowMenuPopup(QMenu* menu) {
  if (!menu) return nullptr;
  const QList<QAction*> items = menu->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    QMenu* popup = (*it)->menu();
    if (!popup) continue;
    for (QAction* item : popup->actions()) {
      const UINT id = framework::GetCommandId(item);
      if (id >= kWindowCommandFirst && id <= kWindowCommandLast) return popup;
    }
  }
  return nullptr;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::ListedChildren() const {
  std::vector<CMDIChildWnd*> listed;
  for (CMDIChildWnd* child : GetChildFrames()) {
    QWidget* sub = child->GetWidget() ? child->GetWidget()->parentWidget() : nullptr;
    if (sub && !sub->isHidden()) listed.push_back(child);
  }
  return listed;
}

void CMDIFrameWnd::RefreshWindowMenu() {
  QMenu* menu = m_windowMenu;
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    if (!action->property(kWindowListProperty).toBool()) continue;
    menu->removeAction(action);
    action->deleteLater();
  }
  const std::vector<CMDIChildWnd*> children = ListedChildren();
  if (children.empty()) return;
  menu->addSeparator()->setProperty(kWindowListProperty, true);
  CMDIChildWnd* active = MDIGetActive();
  for (size_t i = 0; i < children.size() && AFX_IDM_FIRST_MDICHILD + i <= kWindowListLast; ++i) {
    const QString title = children[i]->GetWindowText().replace(u'&', QStringLiteral("&&"));
    const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
    QAction* action = framework::AddCommand(menu, AFX_IDM_FIRST_MDICHILD + static_cast<UINT>(i), number + title);
    action->setProperty(kWindowListProperty, true);
    if (children[i] == active) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
}
