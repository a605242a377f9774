// Where the dialogs open: every dialog that the command walk brings up, on
// a 1,024 x 768 screen, with the main window where users keep it
// (maximised, and small in the screen's bottom right corner), must open
// with its frame, title bar included, within the screen's available area,
// however tall its contents are. The test prints a table of the dialogs
// met, a row each, and names those that fail.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <map>

#include "tests/app/command_walk_fixture.h"
#include "tests/support/window_fit_check.h"

namespace commandwalk {
namespace {

// This program's windows open on a screen of a user's size (the test main
// reads it before Qt starts).
const bool kScreenNamed = [] { return setenv("QUILLON_TEST_SCREEN", "1024x768", 1) == 0; }();

struct Arrangement {
  const char* name;
  void (*apply)(QMainWindow* main);
};

const Arrangement kArrangements[] = {
    {"maximised", [](QMainWindow* main) { main->showMaximized(); }},
    {"small in a corner",
     [](QMainWindow* main) {
       main->showNormal();
       const QRect area = main->screen()->availableGeometry();
       main->setGeometry(area.right() - 420, area.bottom() - 300, 400, 280);
     }},
};

// One dialog as the walk met it: where it came from and, for each
// arrangement, what was wrong ("" when it fitted).
struct Row {
  std::string command;                           // the first command seen to open it, and where
  std::map<std::string, std::string> placement;  // arrangement -> fault, "" when whole on the screen
};

class DialogPlacement : public CommandWalk {};

TEST_F(DialogPlacement, EveryDialogOpensWhollyOnA1024By768Screen) {
  ASSERT_TRUE(kScreenNamed);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(screen.size(), QSize(1024, 768)) << "the test main did not take QUILLON_TEST_SCREEN";
  const std::vector<UINT> kinds = [&] {
    std::vector<UINT> built = BuiltKinds();
    built.insert(built.begin(), kNoTextbase);
    return built;
  }();
  const testing_support::TestShard shard = testing_support::ThisTestShard();
  std::map<std::string, Row> rows;  // by the dialog's title
  UINT place = kNoTextbase;
  const Arrangement* arrangement = nullptr;
  arrange = [&] {
    if (Main() && Main()->GetMainWindow()) arrangement->apply(Main()->GetMainWindow());
  };
  seeDialog = [&](QWidget* dialog, UINT command) {
    Row& row = rows[dialog->windowTitle().toStdString()];
    if (row.command.empty()) row.command = std::to_string(command) + " " + PlaceName(place);
    std::string& fault = row.placement[arrangement->name];
    if (fault.empty()) fault = testing_support::WhereNotWhollyOnTheScreen(dialog);
  };
  for (const Arrangement& each : kArrangements) {
    arrangement = &each;
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (!shard.Takes(i)) continue;
      place = kinds[i];
      ASSERT_TRUE(Enter(place)) << PlaceName(place);
      std::vector<UINT> dialogCommands;
      for (const auto& [id, offer] : Offered()) {
        const CommandRow* row = fwFindCommand(id);
        if (offer.Enabled() && row && row->work == CMD_DIALOG) dialogCommands.push_back(id);
      }
      for (UINT id : dialogCommands) {
        ASSERT_TRUE(Enter(place)) << PlaceName(place) << " before " << id;
        Press(id);
      }
    }
  }
  std::string failed;
  std::printf("  %-44s %-10s %-10s  first opened by\n", "dialog", kArrangements[0].name, "small");
  for (const auto& [title, row] : rows) {
    std::string cells;
    for (const Arrangement& each : kArrangements) {
      const auto found = row.placement.find(each.name);
      const std::string fault = found == row.placement.end() ? "-" : found->second;
      cells += fault.empty() ? "whole      " : fault == "-" ? "-          " : "OFF        ";
      if (!fault.empty() && fault != "-") failed += "\"" + title + "\" (" + each.name + "):" + fault + "\n";
    }
    std::printf("  %-44s %s %s\n", title.c_str(), cells.c_str(), row.command.c_str());
  }
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(failed, "");
}

}  // namespace
}  // namespace commandwalk
