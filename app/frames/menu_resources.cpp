// Menu resources read from their text and made into menus.
#include "app/frames/menu_resources.h"

#include <QMenu>

#include "app/frames/resource_text.h"
#include "platform/framework/command_items.h"

namespace {

// Turns menu text into trees of MenuEntry values keyed by resource id, and turns such a tree into
// a QMenu on request. Program parses the built-in text on first use and keeps the result for the
// rest of the run. Load looks one tree up there and hands it to fwAppendMenuEntries, which calls
// itself for each popup. The trees are plain data, so one tree can be made into a menu many times.
constexpr char kMenuFile[] = ":/menus/menus.txt";

// Parses "<number>" or "<number> <text>"; false when the line is not an item.
bool ParseItem(const QString& line, MenuEntry* entry) {
  const qsizetype space = line.indexOf(u' ');
  bool ok = false;
  const uint id = QStringView(line).left(space < 0 ? line.size() : space).toUInt(&ok);
  // Nothing has been written to the entry yet, so a refused line leaves it at its defaults. Ids
  // run from 1 to 65535.
  if (!ok || id == 0 || id > 0xFFFF) return false;
  entry->kind = MenuEntry::kItem;
  entry->id = id;
  entry->text = space < 0 ? QString() : fwUnescapeResourceText(QStringView(line).mid(space + 1));
  return true;
}

}  // namespace

MenuResources MenuResources::Parse(const QString& text, QStringList* errors) {
  MenuResources resources;
  auto fail = [errors](int line, const QString& why) {
    if (errors) errors->append(QStringLiteral("line %1: %2").arg(line).arg(why));
  };
  bool indentOk = true;
  const std::vector<ResourceLine> lines = fwSplitResourceText(text, &indentOk);
  if (!indentOk) fail(0, QStringLiteral("an indent that is not a multiple of two"));

  // The open containers: [0] the current resource's top level, then one per
  // open popup.
  std::vector<std::vector<MenuEntry>*> open;
  for (const ResourceLine& line : lines) {
    if (line.depth == 0) {
      // Closing everything first means that entries below a bad "menu" line are reported as
      // outside a menu instead of joining the previous one.
      open.clear();
      bool ok = false;
      const uint id = line.text.startsWith(QLatin1String("menu ")) ? line.text.mid(5).toUInt(&ok) : 0;
      if (!ok || id == 0) {
        fail(line.number, QStringLiteral("expected \"menu <id>\""));
        continue;
      }
      auto& entries = resources.menus_[id];
      // A repeated id starts afresh, so the last definition wins.
      entries.clear();
      open.push_back(&entries);
      continue;
    }
    // After a "menu" line one container is open, so only depth 1 fits; after a popup at depth 1,
    // depth 2 fits as well.
    if (open.empty() || line.depth > static_cast<int>(open.size())) {
      fail(line.number, QStringLiteral("an entry outside a menu or popup"));
      continue;
    }
    // Closes the popups deeper than this line. It must come before the push below, which can move
    // the entries of this container and leave pointers into them dangling.
    open.resize(line.depth);
    std::vector<MenuEntry>& into = *open.back();
    MenuEntry entry;
    if (line.text == QLatin1String("-")) {
      entry.kind = MenuEntry::kSeparator;
    } else if (line.text.startsWith(QLatin1String("popup "))) {
      entry.kind = MenuEntry::kPopup;
      entry.text = fwUnescapeResourceText(QStringView(line.text).mid(6));
    } else if (!ParseItem(line.text, &entry)) {
      fail(line.number, QStringLiteral("expected a command id, \"-\" or \"popup <text>\""));
      continue;
    }
    into.push_back(std::move(entry));
    // The pointer is taken from the stored entry, since the local one has been moved from.
    if (into.back().kind == MenuEntry::kPopup) open.push_back(&into.back().entries);
  }
  return resources;
}

const MenuResources& MenuResources::Program() {
  // A static local is initialised once, even with several threads. An unreadable file gives an
  // empty text and so an empty set, where Find returns null.
  static const MenuResources program = [] {
    QStringList errors;
    MenuResources loaded = Parse(fwReadResourceFile(QString::fromLatin1(kMenuFile)), &errors);
    for (const QString& error : errors) qWarning("%s: %s", kMenuFile, qUtf8Printable(error));
    return loaded;
  }();
  return program;
}

const std::vector<MenuEntry>* MenuResources::Find(UINT id) const {
  const auto it = menus_.find(id);
  return it == menus_.end() ? nullptr : &it->second;
}

QMenu* MenuResources::Load(UINT id, QWidget* parent) const {
  const std::vector<MenuEntry>* entries = Find(id);
  if (!entries) return nullptr;
  auto* menu = new QMenu(parent);
  fwAppendMenuEntries(menu, *entries);
  return menu;
}

QMenu* fwLoadMenu(UINT id, QWidget* parent) { return MenuResources::Program().Load(id, parent); }

void fwAppendMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::kSeparator:
        menu->addSeparator();
        break;
      case MenuEntry::kItem:
        framework::AddCommand(menu, entry.id, entry.text);
        break;
      case MenuEntry::kPopup: {
        // The parent is given here because addMenu does not take ownership of the submenu.
        auto* popup = new QMenu(entry.text, menu);
        fwAppendMenuEntries(popup, entry.entries);
        menu->addMenu(popup);
        break;
      }
    }
  }
}
