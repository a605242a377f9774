// The string tables: every id once across the files of a language, and
// every command of the menus and toolbars with its prompt and tooltip.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <map>
#include <set>

#include "app/frames/menu_bars.h"
#include "app/frames/tng_toolbar.h"
#include "platform/framework/command_items.h"

namespace {

// id -> (file, text) of every entry of the English table.
std::multimap<uint, std::pair<QString, QString>> ReadTable() {
  std::multimap<uint, std::pair<QString, QString>> entries;
  const QDir folder(qEnvironmentVariable("QUILLON_STRINGS") + QStringLiteral("/en"));
  for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw);
      bool ok = false;
      const uint id = line.section(u'\t', 0, 0).toUInt(&ok);
      if (ok) entries.emplace(id, std::pair{name, line.section(u'\t', 1)});
    }
  }
  return entries;
}

void CollectCommands(const QMenu* menu, std::set<UINT>* commands) {
  for (const QAction* action : menu->actions()) {
    if (action->menu()) {
      CollectCommands(action->menu(), commands);
    } else if (!action->isSeparator()) {
      commands->insert(framework::GetCommandId(action));
    }
  }
}

TEST(CommandStrings, EveryIdStandsOnceAcrossTheFiles) {
  const auto entries = ReadTable();
  ASSERT_FALSE(entries.empty()) << "no string table under $QUILLON_STRINGS";
  for (auto it = entries.begin(); it != entries.end(); it = entries.upper_bound(it->first)) {
    if (entries.count(it->first) == 1) continue;
    QStringList files;
    for (auto [first, last] = entries.equal_range(it->first); first != last; ++first) files << first->second.first;
    ADD_FAILURE() << "string " << it->first << " is in " << files.join(", ").toStdString();
  }
}

TEST(CommandStrings, EveryMenuAndToolbarCommandHasAPromptAndATooltip) {
  CMenuBars bars(nullptr);
  bars.LoadAll();
  std::set<UINT> commands;
  for (UINT bar : {153u, 156u, 158u, 159u, 160u, 161u, 162u, 164u, 178u, 179u, 180u, 188u, 228u}) {
    CollectCommands(bars.GetMenuBar(bar), &commands);
  }
  for (const ToolbarButton& button : fwToolbarCatalogue()) commands.insert(button.command);
  // Texts of other subsystems that share their number with a command, the
  // recent files (the frame answers them) and the catalogue's separator.
  for (UINT own : {32768u, 32860u, 57616u, ID_TOOLBAR_SEPARATOR}) commands.erase(own);

  const auto entries = ReadTable();
  for (UINT command : commands) {
    const auto it = entries.find(command);
    if (it == entries.end()) {
      ADD_FAILURE() << "command " << command << " has no string";
      continue;
    }
    const QStringList parts = it->second.second.split(QStringLiteral("\\n"));
    EXPECT_EQ(parts.size(), 2) << command;
    EXPECT_FALSE(parts.front().isEmpty()) << command;
    EXPECT_FALSE(parts.back().isEmpty()) << command;
  }
}

}  // namespace
