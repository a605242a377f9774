// Open modes: why a textbase is being opened, and the open flags (handed to
// the engine) and after-open flags (the first window) that go with each.
// Modes 1 (File > Open, recent files, command line) and 2 (File > New) are
// set by their callers; CFvarTNGApp::OpenTextbaseMode maps the others from
// this table, and a mode without a row opens nothing.
#pragma once

#include <cstdint>

struct OpenModeRow {
  uint8_t mode;        // asked for
  uint8_t openAsMode;  // the mode the open then runs in
  uint16_t openFlags;  // OPENF_* of the engine
  uint8_t afterOpen;   // 4: a menu line's open (its own after-open action)
};

// The row of `mode`, or null when the mode opens nothing through
// OpenTextbaseMode (0, 1, 2, 9, 16 to 18, 21 to 23, above 24).
const OpenModeRow* fwFindOpenMode(int mode);

// After-open flag: the open is a menu line's, whose action picks the window.
constexpr uint8_t AFTEROPEN_MENU_LINE = 4;
