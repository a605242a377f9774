// The entry points of the application's commands that other subsystems carry out.
#include "app/app_command_entries.h"

#include <map>

namespace {

std::map<UINT, APPCOMMANDENTRY>& Entries() {
  static std::map<UINT, APPCOMMANDENTRY> entries;
  return entries;
}

USERFILEUPGRADER& Upgrader() {
  static USERFILEUPGRADER upgrader;
  return upgrader;
}

}  // namespace

void fwSetAppCommandEntry(UINT command, APPCOMMANDENTRY entry) {
  if (entry)
    Entries()[command] = std::move(entry);
  else
    Entries().erase(command);
}

bool fwRunAppCommandEntry(CFvarTNGApp& app, UINT command) {
  const auto it = Entries().find(command);
  if (it == Entries().end()) return false;
  // A copy: the entry may remove itself while it runs.
  APPCOMMANDENTRY entry = it->second;
  entry(app, command);
  return true;
}

void fwSetUserFileUpgrader(USERFILEUPGRADER upgrader) { Upgrader() = std::move(upgrader); }

void fwRunUserFileUpgrader(CFvarTNGApp& app, CTextbaseDocBase& document) {
  if (Upgrader()) Upgrader()(app, document);
}
