// The main frame's status-bar layouts. A status slot is a numbered text
// (0 to 16) that the frame keeps; a layout (status mode 0 to 11) decides
// which slots show in which panes and which slot is the idle text of the
// message pane. Each pane is named by its indicator id: 0 for the message
// pane, 59148 to 59158 for slots 6 to 16 (the id's string sizes the pane),
// and the lock-key and overtype indicators.
#pragma once

#include <span>

#include "platform/framework/types.h"

// Status slots.
enum : int {
  STATUS_SLOT_MESSAGE = 0,     // the message pane
  STATUS_SLOT_SET = 1,         // current set ("Current Set: none", ...)
  STATUS_SLOT_PROGRESS = 2,    // the text of a progress
  STATUS_SLOT_VALIDATION = 3,  // validation summary of the current field
  STATUS_SLOT_IMAGE = 4,       // image status
  STATUS_SLOT_MENU_BOX = 5,    // menu-screen box status
  STATUS_SLOT_UPDATES = 6,     // emptied every 5 seconds while a textbase is current
  STATUS_SLOT_BAR = 7,         // the progress bar's pane
  STATUS_SLOT_STOP = 8,        // the Stop button's pane
  STATUS_SLOT_CONNECTOR = 9,   // query connector: "AND", "OR", "NOT" or empty
  STATUS_SLOT_PERCENT = 10,    // progress in per cent
  STATUS_SLOT_MIN_LINES = 11,  // designers: the selected box's readouts, 11 to 16
  STATUS_SLOT_BOX_KIND = 16,
  STATUS_SLOT_COUNT = 17,
};

// Status modes with a progress.
enum : int { STATUS_MODE_PROGRESS_BAR = 4, STATUS_MODE_PROGRESS_PERCENT = 10, STATUS_MODE_COUNT = 12 };

// Indicator ids of the panes of slots 6 to 16.
constexpr UINT IDS_INDICATOR_SLOT6 = 59148;   // "0 Updates Pending"
constexpr UINT ID_INDICATOR_BAR = 59149;      // a blank: the progress bar's pane
constexpr UINT ID_INDICATOR_STOP = 59150;     // "<Stop>"
constexpr UINT ID_INDICATOR_SLOT16 = 59158;

struct StatusLayout {
  const UINT* indicators;  // the panes, left to right
  int count;
  int idleSlot;            // the message pane's idle text; -1: emptied
};

// The layout of a status mode; null for a mode outside 0 to 11.
const StatusLayout* fwStatusLayout(int mode);

// The slot a pane shows (6 to 16), or -1 for the message pane and the
// indicators of the keys.
int fwSlotOfIndicator(UINT indicator);
// The indicator id of a slot's pane (6 to 16), or 0 for slots without one.
UINT fwIndicatorOfSlot(int slot);
