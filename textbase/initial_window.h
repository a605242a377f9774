// The first window after a textbase opens, and whether closing the last
// window brings it back: decisions on plain facts, so the document only
// gathers the facts and carries the answer out.
#pragma once

#include <cstdint>

#include "platform/framework/types.h"

struct MenuLineEx;

// Initial-window choices.
enum : int {
  IWC_QUERY_SCREEN = 0,       // 0, 1 and 5: the query screen
  IWC_QUERY_SCREEN_CHOSEN = 1,
  IWC_COMMAND_QUERY = 2,
  IWC_SAVED_QUERIES = 3,
  IWC_EDIT_NEW_RECORD = 4,
  IWC_APPLICATION = 5,
  IWC_NONE = 6,
};

// Flags of OpenInitialWindow.
enum : int {
  IWF_MENU_LINE = 0x04,  // the textbase was opened from a menu-screen line
  IWF_REOPEN = 0x10,     // the last window closed: no message, no edit window of its own
  IWF_NO_WINDOW = 0x20,  // open nothing
};

// GetInitialWindowChoice. `textbaseSetting`: the open textbase's own
// initial window (0: none set), -1 without an open textbase.
struct INITIALCHOICEFACTS {
  int flags = 0;
  const MenuLineEx* menuLine = nullptr;  // with IWF_MENU_LINE: the line that opened the textbase
  int textbaseSetting = -1;
  int preference = 0;                    // the user's InitialWindow option
  bool empty = false;                    // the textbase holds no records
  bool emptyNotify = false;              // the EmptyTBNotify option
};
int docInitialWindowChoice(const INITIALCHOICEFACTS& facts);

// What OpenInitialWindow does, once its windows are closed and the open
// mode allows a window at all.
struct INITIALWINDOWFACTS {
  int flags = 0;
  int choice = IWC_QUERY_SCREEN;
  bool readOnly = false;           // access test 700
  bool empty = false;
  bool emptyNotify = false;
  bool noAutoEdit = false;         // state 0x400 or 8
  bool queryWindowExists = false;  // GetQueryView found one
};
enum : int {
  IWA_NONE = 0,
  IWA_QUERY_SCREEN,    // command 32817
  IWA_COMMAND_QUERY,   // command 32818
  IWA_SAVED_QUERIES,   // 32840, and 32819 (which says there are none) when it shows nothing
  IWA_EDIT_NEW_RECORD, // the edit window on a new record
};
struct INITIALWINDOWPLAN {
  uint16_t message = 0;   // shown first (information icon): 16908 or 21381; 0 none
  int action = IWA_NONE;  // IWA_*
  bool activate = true;   // the active record window is activated afterwards
};
INITIALWINDOWPLAN docPlanInitialWindow(const INITIALWINDOWFACTS& facts);

// Whether closing the last window of `kind`, with initial-window choice
// `choice`, leaves the document without windows (else the first window
// opens again).
bool docLastWindowLeavesNone(UINT kind, int choice);
