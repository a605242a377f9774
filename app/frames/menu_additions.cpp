// What the frame adds to the loaded popups at run time: the user's script
// items and the textbase's Applications popup.
#include <QMenu>
#include <set>

#include "app/frames/menu_bars.h"
#include "platform/framework/command_items.h"

namespace {

constexpr int kMaxApplications = 10;

// The bars that never get the Applications popup, though they may hold
// the Tools popup.
bool TakesNoApplications(UINT bar) {
  return bar == IDR_BAR_PREVIEW || bar == IDR_BAR_EDIT_SECONDARY || bar == IDR_BAR_NO_TEXTBASE;
}

bool IsScriptCommand(UINT id) { return id >= ID_SCRIPT_MENU_FIRST && id <= ID_SCRIPT_MENU_LAST; }

}  // namespace

void CMenuBars::RebuildScriptMenus(std::vector<ScriptMenuEntry>& entries) {
  // A command once given stays with its entry; a new entry takes the lowest
  // command no entry holds, so that two items never share one.
  std::set<UINT> held;
  for (const ScriptMenuEntry& entry : entries) {
    if (IsScriptCommand(entry.commandId)) held.insert(entry.commandId);
  }
  auto nextFree = [&held]() -> UINT {
    for (UINT id = ID_SCRIPT_MENU_FIRST; id <= ID_SCRIPT_MENU_LAST; ++id) {
      if (!held.count(id)) return id;
    }
    return 0;
  };

  for (auto submenu = m_submenus.rbegin(); submenu != m_submenus.rend(); ++submenu) {
    if (!submenu->resource) continue;
    QMenu* popup = submenu->popup;
    for (QAction* action : popup->actions()) {
      if (!action->menu() && IsScriptCommand(framework::GetCommandId(action))) {
        popup->removeAction(action);
        delete action;
      }
    }
    while (!popup->actions().isEmpty() && popup->actions().last()->isSeparator()) {
      QAction* separator = popup->actions().last();
      popup->removeAction(separator);
      delete separator;
    }
    for (ScriptMenuEntry& entry : entries) {
      if (entry.menuID != submenu->id || entry.functionCode == FunctionCodeNONE) continue;
      if (entry.functionCode == FunctionCodeSEPARATOR) {
        popup->addSeparator();
        continue;
      }
      if (!IsScriptCommand(entry.commandId)) {
        entry.commandId = nextFree();
        if (entry.commandId == 0) continue;  // all twenty are taken: not shown
        held.insert(entry.commandId);
      }
      QAction* item = framework::AddCommand(popup, entry.commandId, entry.menuText);
      if (entry.disabled) item->setEnabled(false);
    }
  }
}

void CMenuBars::BuildApplicationsMenu(const QStringList& names) {
  QMenu* applications = FindSubmenu(IDR_FLVR_SUBM_APPLICATIONS);
  if (names.isEmpty() || !applications) return;
  for (QAction* action : applications->actions()) {
    applications->removeAction(action);
    if (!action->menu()) delete action;
  }
  for (int i = 0; i < names.size() && i < kMaxApplications; ++i) {
    framework::AddCommand(applications, ID_APPLICATION_FIRST + static_cast<UINT>(i), names[i]);
  }
  for (Bar& bar : m_bars) {
    // A bar that has the popup already keeps it once (a second textbase
    // opens before the first one closes).
    if (!bar.menu || TakesNoApplications(bar.id) || bar.applicationsPosition >= 0) continue;
    const QList<QAction*> tops = bar.menu->actions();
    for (qsizetype i = 0; i < tops.size(); ++i) {
      if (FindSubmenuOfPopup(tops[i]->menu()) != IDR_FLVR_SUBM_TOOLS) continue;
      if (i + 1 < tops.size()) {
        bar.menu->insertMenu(tops[i + 1], applications);
      } else {
        bar.menu->addMenu(applications);
      }
      bar.applicationsPosition = static_cast<int>(i + 1);
      break;
    }
  }
  RefreshShownBar();
}

void CMenuBars::RemoveApplicationsMenu() {
  for (Bar& bar : m_bars) {
    if (bar.applicationsPosition < 0) continue;
    if (bar.menu && bar.applicationsPosition < bar.menu->actions().size()) {
      // The popup itself stays: it belongs to its submenu.
      bar.menu->removeAction(bar.menu->actions().at(bar.applicationsPosition));
    }
    bar.applicationsPosition = -1;
  }
  RefreshShownBar();
}
