// Connections from menus, menu bars and toolbars to the window that routes
// their commands, and the update runs over their items.
#include "platform/framework/command_items.h"

#include <QActionEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/wnd.h"

namespace framework {
namespace {

constexpr char kCommandIdProperty[] = "quillonCommandId";
constexpr char kCommandNeedProperty[] = "quillonCommandNeed";

// One per connected menu, menu bar or toolbar, as its child: knows the
// window its commands go to.
class CommandHook : public QObject {
 public:
  static void Install(QObject* owner, QWidget* target) {
    for (QObject* child : owner->children()) {
      if (auto* hook = dynamic_cast<CommandHook*>(child)) {
        hook->target_ = target;
        return;
      }
    }
    new CommandHook(owner, target);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      if (auto* menu = qobject_cast<QMenu*>(watched))
        SayNeed(menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
    } else if (event->type() == QEvent::ActionAdded && qobject_cast<QMenuBar*>(watched)) {
      if (QMenu* menu = static_cast<QActionEvent*>(event)->action()->menu()) {
        ConnectMenu(menu, target_);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CommandHook(QObject* owner, QWidget* target) : QObject(owner), target_(target) {
    if (auto* menu = qobject_cast<QMenu*>(owner)) {
      // A disabled item is not hovered: the pointer over it is watched.
      menu->installEventFilter(this);
      connect(menu, &QMenu::aboutToShow, this, [this, menu] { AboutToShow(menu); });
      // A menu also reports the choices made in its submenus; each item is
      // posted once, by the menu that holds it.
      connect(menu, &QMenu::triggered, this, [this, menu](QAction* action) {
        if (menu->actions().contains(action)) Post(action);
      });
      // Fly-by prompts: the hovered item's prompt in the message pane while
      // the menu is open, the idle text once it closes.
      connect(menu, &QMenu::hovered, this, [this, menu](QAction* action) {
        shownNeed_ = nullptr;
        if (!menu->actions().contains(action) || SayNeed(action)) return;
        if (CWnd* frame = Frame()) frame->SendMessage(WM_SETMESSAGESTRING, GetCommandId(action));
      });
      connect(menu, &QMenu::aboutToHide, this, [this] {
        shownNeed_ = nullptr;
        if (CWnd* frame = Frame()) frame->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
      });
    } else if (auto* toolBar = qobject_cast<QToolBar*>(owner)) {
      connect(toolBar, &QToolBar::actionTriggered, this, [this](QAction* action) { Post(action); });
    } else if (auto* menuBar = qobject_cast<QMenuBar*>(owner)) {
      menuBar->installEventFilter(this);
      for (QAction* action : menuBar->actions()) {
        if (QMenu* menu = action->menu()) ConnectMenu(menu, target);
      }
    }
  }

  CWnd* Window() const { return target_ ? CWnd::FromWidget(target_) : nullptr; }
  // The frame whose message pane shows the prompts: the window itself, or
  // the frame around it (a view tracking a context menu).
  CWnd* Frame() const {
    CWnd* wnd = Window();
    if (!wnd || dynamic_cast<CFrameWnd*>(wnd)) return wnd;
    return wnd->GetParentFrame();
  }

  // Over a disabled item that says what its command needs, the message
  // pane says it in place of the prompt. Whether it did.
  bool SayNeed(QAction* action) {
    if (!action || action->isEnabled()) return false;
    const QString need = GetCommandNeed(action);
    CWnd* frame = Frame();
    if (need.isEmpty() || !frame) return false;
    if (action != shownNeed_) frame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(&need));
    shownNeed_ = action;
    return true;
  }

  void AboutToShow(QMenu* menu) {
    CWnd* wnd = Window();
    if (!wnd) return;
    wnd->UpdateMenuCmdUI(menu);
    for (QAction* action : menu->actions()) {
      if (QMenu* submenu = action->menu()) ConnectMenu(submenu, target_);
    }
  }

  void Post(QAction* action) {
    const UINT id = GetCommandId(action);
    CWnd* wnd = Window();
    if (id && wnd) wnd->PostMessage(WM_COMMAND, id);
  }

  QPointer<QWidget> target_;
  QPointer<QAction> shownNeed_;  // the disabled item whose need the pane shows
};

}  // namespace

void SetCommandId(QObject* item, UINT id) { item->setProperty(kCommandIdProperty, id); }

void SetCommandNeed(QObject* item, const QString& need) {
  if (item && (!need.isEmpty() || item->property(kCommandNeedProperty).isValid()))
    item->setProperty(kCommandNeedProperty, need);
}

QString GetCommandNeed(const QObject* item) {
  return item ? item->property(kCommandNeedProperty).toString() : QString();
}

UINT GetCommandId(const QObject* item) {
  return item ? item->property(kCommandIdProperty).toUInt() : 0;
}

QAction* AddCommand(QMenu* menu, UINT id, const QString& text) {
  QAction* action = menu->addAction(text);
  SetCommandId(action, id);
  return action;
}

void ConnectMenu(QMenu* menu, QWidget* target) { CommandHook::Install(menu, target); }
void ConnectMenuBar(QMenuBar* bar, QWidget* target) { CommandHook::Install(bar, target); }
void ConnectToolBar(QToolBar* bar, QWidget* target) { CommandHook::Install(bar, target); }

void UpdateMenuItems(QMenu* menu, CCmdTarget* target, bool disableIfNoHandler) {
  // By position, reading the list afresh each time: an update handler may
  // insert or remove items (the recent-file list does) and then says in
  // m_nIndex where it stopped.
  for (int i = 0; i < menu->actions().size(); ++i) {
    QPointer<QAction> action = menu->actions().at(i);
    const UINT id = GetCommandId(action);
    if (id == 0 || action->isSeparator() || action->menu()) continue;
    CCmdUI state;
    state.m_nID = id;
    state.m_pMenu = menu;
    state.m_pAction = action;
    state.m_nIndex = i;
    state.DoUpdate(target, disableIfNoHandler);
    if (state.m_nIndex != i) {
      i = state.m_nIndex;
    } else if (action && menu->actions().contains(action.data())) {
      i = static_cast<int>(menu->actions().indexOf(action.data()));
    }
  }
}

void UpdateToolBarItems(QToolBar* bar, CCmdTarget* target) {
  for (QAction* action : bar->actions()) {
    const UINT id = GetCommandId(action);
    if (id == 0 || action->isSeparator()) continue;
    CCmdUI state;
    state.m_nID = id;
    state.m_pAction = action;
    state.DoUpdate(target, true);
  }
}

void UpdateStatusPanes(QStatusBar* bar, CCmdTarget* target) {
  for (QWidget* pane : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const UINT id = GetCommandId(pane);
    if (id == 0) continue;
    CCmdUI state;
    state.m_nID = id;
    state.m_pOther = pane;
    state.DoUpdate(target, false);
  }
}

}  // namespace framework
