// CCmdUI: what an update handler gets to set the state of the thing that
// shows a command: a menu item or toolbar button (a QAction), a status-bar
// pane or another widget. The framework runs update handlers for a menu's
// items when it is about to show, and at idle for toolbar buttons and
// status-bar panes. Before a command from a menu, accelerator or posted
// message is carried out, its update handler also runs on a CCmdUI with no
// item (m_pMenu, m_pAction and m_pOther all null): a command its handler
// disables is not carried out.
#pragma once

#include <QString>
#include <functional>

#include "platform/framework/types.h"

class CCmdTarget;
class QAction;
class QMenu;
class QWidget;

class CCmdUI {
 public:
  UINT m_nID = 0;                // the command
  QMenu* m_pMenu = nullptr;      // the menu being shown, when the item is a menu item
  QAction* m_pAction = nullptr;  // the menu item or toolbar button
  QWidget* m_pOther = nullptr;   // a status-bar pane or another widget
  // Position of the menu item in m_pMenu. A handler that inserts or removes
  // items around its own sets it to the position of the last item it has
  // dealt with; the menu's update goes on after that.
  int m_nIndex = 0;
  bool m_bEnabled = true;        // the state last given to Enable
  bool m_bContinueRouting = false;  // set by ContinueRouting; read by the route

  virtual ~CCmdUI() = default;

  virtual void Enable(bool on = true);
  // 0 clears the check mark, 1 sets it, 2 (indeterminate) shows it set.
  virtual void SetCheck(int check = 1);
  // A check shown as a bullet, for one of several exclusive choices.
  virtual void SetRadio(bool on = true);
  virtual void SetText(const QString& text);
  // What the command needs before it can be carried out, for a handler that
  // disables it: the message pane says it, in place of the prompt, while the
  // disabled menu item is pointed at. Every update starts without one.
  void SetNeed(const QString& need);
  // The handler leaves the item to the next target on the route, as if it
  // had no update handler.
  void ContinueRouting() { m_bContinueRouting = true; }

  // Runs the update handler for m_nID that target's command route finds.
  // When disableIfNoHandler is set, the item is enabled only when some
  // target on the route handles the command, whatever an update handler
  // said. A command the program's rule refuses (SetCommandRule) is disabled
  // in any case.
  void DoUpdate(CCmdTarget* target, bool disableIfNoHandler);

 protected:
  bool m_bEnableChanged = false;
};

namespace framework {

// The program's one rule of which commands can be carried out at all: a
// command it refuses is disabled wherever it shows (menu items, toolbar
// buttons, accelerators, whatever their update handlers say) and is not
// carried out when it comes as a posted or sent command. Without a rule,
// or for a command the rule lets through, the update handlers decide.
using CommandRule = std::function<bool(UINT id)>;
void SetCommandRule(CommandRule rule);
// Whether the rule lets the command through (true without a rule).
bool IsCommandAllowed(UINT id);

}  // namespace framework
