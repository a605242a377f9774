// Menu items and toolbar buttons stand for numeric commands. A QAction
// carries its command id; choosing it posts WM_COMMAND with that id to the
// window its menu or toolbar is connected to, which routes it. Before a
// connected menu shows, the update handlers of its items run through the
// same window's command route; a submenu is connected to the same window
// when its parent shows.
#pragma once

#include <QString>

#include "platform/framework/types.h"

class CCmdTarget;
class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QStatusBar;
class QToolBar;
class QWidget;

namespace framework {

// The command an action (or a status-bar pane) stands for; 0 for none.
void SetCommandId(QObject* item, UINT id);
UINT GetCommandId(const QObject* item);

// What a disabled item's command needs before it can be carried out
// (CCmdUI::SetNeed); empty when it has no such text.
void SetCommandNeed(QObject* item, const QString& need);
QString GetCommandNeed(const QObject* item);

// Appends an item for command id to menu.
QAction* AddCommand(QMenu* menu, UINT id, const QString& text);

// Commands chosen in these go to the window of target (the widget of a
// CWnd); connecting again only changes the window. A menu bar's connection
// covers every popup put on it, now or later.
void ConnectMenu(QMenu* menu, QWidget* target);
void ConnectMenuBar(QMenuBar* bar, QWidget* target);
void ConnectToolBar(QToolBar* bar, QWidget* target);

// Runs the update handlers of the items that carry a command id, through
// target's command route. Menus: the items of this popup, not of its
// submenus. Toolbar buttons: disabled when nobody handles their command.
// Status-bar panes (widgets of the bar carrying a command id): left as they
// are when nobody has an update handler for them.
void UpdateMenuItems(QMenu* menu, CCmdTarget* target, bool disableIfNoHandler);
void UpdateToolBarItems(QToolBar* bar, CCmdTarget* target);
void UpdateStatusPanes(QStatusBar* bar, CCmdTarget* target);

}  // namespace framework
