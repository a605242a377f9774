// Context menus loaded from their resource for one tracking each.
#include "app/frames/context_menus.h"

#include <QMenu>
#include <memory>

#include "app/frames/menu_resources.h"
#include "platform/framework/wnd.h"

// Looks up a menu resource, copies its first popup into a new QMenu and, when an owner window is
// given, tracks that copy once at a screen point.
QMenu* fwLoadContextMenu(UINT id) {
  const std::vector<MenuEntry>* entries = MenuResources::Program().Find(id);
  if (!entries) return nullptr;
  for (const MenuEntry& entry : *entries) {
    if (entry.kind != MenuEntry::kPopup) continue;
    auto* popup = new QMenu(entry.text);
    fwAppendMenuEntries(popup, entry.entries);
    return popup;
  }
  return nullptr;
}

bool fwTrackContextMenu(CWnd* owner, const QPoint& screenPos, UINT id) {
  if (!owner) return false;
  // The unique_ptr deletes the menu once tracking has returned.
  std::unique_ptr<QMenu> popup(fwLoadContextMenu(id));
  return popup && owner->TrackPopupMenu(popup.get(), screenPos);
}
