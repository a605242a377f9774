// The command table: every command a menu, toolbar or accelerator offers,
// with what pressing it does. A command whose work is not part of the
// program yet is marked CMD_UNBUILT; the one rule of the program
// (fwInstallCommandRule) then disables it in every menu, toolbar and
// accelerator at once and refuses it when it is posted, so that no command
// looks enabled and does nothing. Where a built command is enabled, its
// update handler decides as before.
//
// An issue that builds a command changes its row from CMD_UNBUILT to what
// the command does; the command walk (tests/app/command_walk_test.cpp)
// then presses it in every built window and checks that it does that.
#pragma once

#include <cstdint>
#include <span>

#include "platform/framework/types.h"

// What pressing a command does, as the command walk observes it.
enum CommandWork : uint8_t {
  CMD_UNBUILT,   // not part of the program yet: disabled everywhere
  CMD_DIALOG,    // asks in a dialog (modal, modeless or a common dialog)
  CMD_WINDOW,    // opens or brings forward a window (a textbase window, help, the browser)
  CMD_STATE,     // changes what the windows show or keep (record, bars, checks, arrangement, a mode)
  CMD_CLOSE,     // closes a window, the textbase or the program
  CMD_MESSAGE,   // says something in a message box
  CMD_SAVE,      // saves what a window holds (a change of what it keeps), or first asks where in a dialog
};

struct CommandRow {
  UINT first;        // the command, or the first of a run of commands that work alike
  UINT last;         // the last of the run (first for a single command)
  CommandWork work;  // what pressing it does
};

// Every row, in menu order.
std::span<const CommandRow> fwCommandTable();
// The row of a command; null for a command the table does not hold (the
// program's own internal commands, dialog buttons, the Window list).
const CommandRow* fwFindCommand(UINT id);
// Whether the command may be enabled and carried out: false only for a
// command marked CMD_UNBUILT.
bool fwCommandBuilt(UINT id);
// Makes the table the framework's command rule (CFvarTNGApp does this when
// it is made); false removes it.
void fwInstallCommandRule(bool install);
