// The program's menu resources (resources/menus/menus.txt): one-popup
// submenus, menu bars whose popups name submenus, the two-state texts,
// context menus and the main frame's own menu, each by its resource id.
// Loading one makes a QMenu whose items are the resource's top-level
// entries, the way a menu resource loads: a new menu each time, owned by
// the caller (or by `parent`).
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "platform/framework/types.h"

class QMenu;
class QWidget;

// One entry of a menu resource.
struct MenuEntry {
  enum Kind { kItem, kSeparator, kPopup };
  Kind kind = kItem;
  UINT id = 0;                     // an item's command (a bar's placeholder: a submenu id)
  QString text;                    // an item's text or a popup's caption ("&" mnemonic, tab before the shortcut)
  std::vector<MenuEntry> entries;  // a popup's entries
};

class MenuResources {
 public:
  // The program's resources, read once. A damaged file loads what it can
  // and says what it could not on the warning channel.
  static const MenuResources& Program();
  // Reads resource text (format: the head of resources/menus/menus.txt);
  // each line that does not fit is reported in `errors` and skipped.
  static MenuResources Parse(const QString& text, QStringList* errors = nullptr);

  // The top-level entries of resource `id`, or null when there is none.
  const std::vector<MenuEntry>* Find(UINT id) const;
  // A new menu of resource `id` (null when there is none); its top-level
  // popups are submenus of it, its items carry their command ids.
  QMenu* Load(UINT id, QWidget* parent = nullptr) const;

 private:
  std::map<UINT, std::vector<MenuEntry>> menus_;
};

// MenuResources::Program().Load(id, parent).
QMenu* fwLoadMenu(UINT id, QWidget* parent = nullptr);
// Appends the entries to `menu`: items with their command ids, separators,
// popups as submenus owned by `menu`.
void fwAppendMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries);
