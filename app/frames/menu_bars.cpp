// Loading the submenus, assembling the bars, checks and two-state texts.
#include "app/frames/menu_bars.h"

#include <QMenu>
#include <algorithm>

#include "app/frames/menu_resources.h"
#include "app/window_kinds.h"
#include "platform/framework/command_items.h"
#include "platform/framework/mdi_frame_wnd.h"

namespace {

// The loading order of the submenus and of the bars (181 last: the
// two-state texts).
constexpr UINT kSubmenuOrder[] = {131, 133, 134, 230, 135, 136, 227, 137, 138, 139, 140, 141, 142, 143, 144,
                                  145, 146, 147, 149, 150, 148, 155, 196, 157, 163, 167, 168, 169, 170, 171,
                                  172, 173, 232, 174, 175, 176, 177, 183, 305, 184, 186, 187, 197};
constexpr UINT kBarOrder[] = {164, 162, 160, 161, 180, 179, 178, 159, 158, 156, 153, 228, 188, IDR_TOGGLE_TEXTS};

// Commands the submenu resources carry that the program never offers; the
// accelerator of 33067 stays.
constexpr UINT kNeverOffered[] = {32775, 32830, 33067};

bool IsNeverOffered(UINT id) { return std::find(std::begin(kNeverOffered), std::end(kNeverOffered), id) != std::end(kNeverOffered); }

// The first popup of a loaded resource, or null.
QMenu* FirstPopup(const QMenu* resource) {
  if (!resource) return nullptr;
  for (QAction* action : resource->actions()) {
    if (action->menu()) return action->menu();
  }
  return nullptr;
}

void RemoveAction(QMenu* menu, QAction* action) {
  menu->removeAction(action);
  // Separators and items belong to the popup that made them; a popup's own
  // action belongs to the popup.
  if (!action->menu()) delete action;
}

// Takes the never-offered commands out, then leading separators, then the
// second of two separators in a row; a separator at the end stays.
void CleanPopup(QMenu* popup) {
  QList<QAction*> items = popup->actions();
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    if (!items[i]->isSeparator() && !items[i]->menu() && IsNeverOffered(framework::GetCommandId(items[i]))) {
      RemoveAction(popup, items[i]);
    }
  }
  while (!popup->actions().isEmpty() && popup->actions().first()->isSeparator()) {
    RemoveAction(popup, popup->actions().first());
  }
  items = popup->actions();
  for (qsizetype i = items.size() - 1; i >= 1; --i) {
    if (items[i]->isSeparator() && items[i - 1]->isSeparator()) RemoveAction(popup, items[i]);
  }
}

}  // namespace

UINT fwMenuBarOfKind(UINT kind) {
  const WindowKindRow* row = fwFindWindowKind(fwTemplateKindOf(kind));
  return row && row->menuBar ? row->menuBar : IDR_BAR_NO_TEXTBASE;
}

QAction* fwFindMenuCommand(const QMenu* menu, UINT command) {
  if (!menu) return nullptr;
  for (QAction* action : menu->actions()) {
    if (QMenu* popup = action->menu()) {
      if (QAction* found = fwFindMenuCommand(popup, command)) return found;
    } else if (!action->isSeparator() && framework::GetCommandId(action) == command) {
      return action;
    }
  }
  return nullptr;
}

CMenuBars::CMenuBars(CMDIFrameWnd* frame) : m_frame(frame) {}

CMenuBars::~CMenuBars() { DestroyMenus(); }

void CMenuBars::LoadAll() {
  for (UINT id : kSubmenuOrder) LoadSubmenu(id);
  for (UINT id : kBarOrder) AssembleMenuBar(id);
}

bool CMenuBars::LoadSubmenu(UINT id) {
  QMenu* resource = fwLoadMenu(id, m_frame ? m_frame->GetWidget() : nullptr);
  QMenu* popup = FirstPopup(resource);
  if (!popup) {
    delete resource;
    return false;
  }
  CleanPopup(popup);
  m_submenus.push_back({id, resource, popup});
  if (id == IDR_FLVR_SUBM_WINDOW) m_windowPopup = popup;
  return true;
}

void CMenuBars::AssembleMenuBar(UINT id) {
  if (id == IDR_TOGGLE_TEXTS) {
    delete m_toggleTexts;
    m_toggleTexts = fwLoadMenu(id, m_frame ? m_frame->GetWidget() : nullptr);
    return;
  }
  m_bars.push_back({id, nullptr, -1});
  const std::vector<MenuEntry>* placeholders = MenuResources::Program().Find(id);
  if (!placeholders) return;
  auto* bar = new QMenu(m_frame ? m_frame->GetWidget() : nullptr);
  for (const MenuEntry& placeholder : *placeholders) {
    if (placeholder.kind != MenuEntry::kPopup || placeholder.entries.empty()) continue;
    // The caption is the submenu's own (its popup's), not the placeholder's.
    if (QMenu* popup = FindSubmenu(placeholder.entries.front().id)) bar->addMenu(popup);
  }
  m_bars.back().menu = bar;
}

QMenu* CMenuBars::GetMenuBar(UINT id) const {
  for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it) {
    if (it->id == id) return it->menu;
  }
  return nullptr;
}

QMenu* CMenuBars::FindSubmenu(UINT id) const {
  for (auto it = m_submenus.rbegin(); it != m_submenus.rend(); ++it) {
    if (it->id == id && it->resource) return it->popup;
  }
  return nullptr;
}

UINT CMenuBars::FindSubmenuOfPopup(const QMenu* popup) const {
  for (auto it = m_submenus.rbegin(); it != m_submenus.rend(); ++it) {
    if (popup && it->resource && it->popup == popup) return it->id;
  }
  return 0;
}

QMenu* CMenuBars::GetWindowPopup() const { return m_windowPopup; }

int CMenuBars::GetApplicationsPosition(UINT id) const {
  for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it) {
    if (it->id == id) return it->applicationsPosition;
  }
  return -1;
}

void CMenuBars::CheckMenuItemAll(UINT command, bool on) {
  for (const Bar& bar : m_bars) {
    if (!bar.menu) continue;
    for (QAction* top : bar.menu->actions()) {
      if (QAction* item = fwFindMenuCommand(top->menu(), command)) {
        item->setCheckable(true);
        item->setChecked(on);
      }
    }
  }
}

void CMenuBars::RenameMenuItemAll(UINT command, int variant, const QString* text) {
  QString newText;
  if (text) {
    newText = *text;
  } else {
    const QList<QAction*> variants = m_toggleTexts ? m_toggleTexts->actions() : QList<QAction*>();
    const qsizetype index = variant != 0 ? 1 : 0;
    QAction* item = index < variants.size() ? fwFindMenuCommand(variants[index]->menu(), command) : nullptr;
    if (!item) return;
    newText = item->text();
  }
  for (const Bar& bar : m_bars) {
    if (!bar.menu) continue;
    for (QAction* top : bar.menu->actions()) {
      if (QAction* item = fwFindMenuCommand(top->menu(), command)) item->setText(newText);
    }
  }
}

void CMenuBars::RefreshShownBar() {
  if (!m_frame) return;
  QMenu* shown = m_frame->MDIGetMenu();
  for (const Bar& bar : m_bars) {
    if (bar.menu && bar.menu == shown) {
      m_frame->MDISetMenu(shown, m_windowPopup ? m_windowPopup.data() : m_frame->GetWindowMenuPopup(shown));
      return;
    }
  }
}

void CMenuBars::DestroyMenus() {
  // The bars only borrow their popups: deleting a bar leaves them alone.
  for (Bar& bar : m_bars) delete bar.menu;
  m_bars.clear();
  for (Submenu& submenu : m_submenus) delete submenu.resource;
  m_submenus.clear();
  delete m_toggleTexts;
}
