// Ids of the framework's standard commands, strings and bars, with the
// values menus, accelerators, string tables and stored layouts rely on.
#pragma once

#include "platform/framework/types.h"

enum : UINT {
  ID_SEPARATOR = 0,               // a separator in a toolbar's button list; the message pane in a status bar's

  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_CLOSE = 57602,
  ID_FILE_PRINT_SETUP = 57606,    // File > Print Setup
  ID_FILE_MRU_FIRST = 57616,      // File > Recent File: the entries are 57616 to 57631
  ID_FILE_MRU_LAST = 57631,
  ID_APP_EXIT = 57665,            // File > Exit

  ID_EDIT_COPY = 57634,           // Edit > Copy, Cut, Paste, Select All, Undo, Redo
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_SELECT_ALL = 57642,
  ID_EDIT_UNDO = 57643,
  ID_EDIT_REDO = 57644,

  ID_WINDOW_ARRANGE = 57649,      // Window > Arrange Icons
  ID_WINDOW_CASCADE = 57650,
  ID_WINDOW_TILE_HORZ = 57651,    // Window > Show Windows Stacked: each window the full width
  ID_WINDOW_TILE_VERT = 57652,    // Window > Side by Side: each window the full height

  ID_VIEW_TOOLBAR = 59392,        // View > Toolbar; also the id of a frame's toolbar
  ID_VIEW_STATUS_BAR = 59393,     // View > Status Bar; also the id of a frame's status bar

  ID_INDICATOR_CAPS = 59137,      // status-bar panes of the lock keys and overtype
  ID_INDICATOR_NUM = 59138,
  ID_INDICATOR_SCRL = 59139,
  ID_INDICATOR_OVR = 59140,

  AFX_IDS_IDLEMESSAGE = 57345,    // the message pane's text when nothing is going on

  AFX_IDW_TOOLBAR = ID_VIEW_TOOLBAR,
  AFX_IDW_STATUS_BAR = ID_VIEW_STATUS_BAR,

  AFX_IDM_FIRST_MDICHILD = 0xFF00,  // Window menu: the entry of each open window, from here on
};
