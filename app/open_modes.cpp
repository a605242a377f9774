// The open-mode table.
#include "app/open_modes.h"

namespace {

constexpr OpenModeRow kOpenModes[] = {
    {3, 3, 0x20, 0},       // Recover Textbase, Dump Textbase: salvage
    {4, 4, 1, 0},          // Load New Textbase; Recover reopens in it
    // Check Textbase (by its options): the engine's check opens, which read
    // a file the ordinary open refuses as damaged (and its user file); 7
    // repairs, exclusively.
    {5, 5, 0, 0},
    {6, 6, 0x20, 0},
    {7, 7, 0, 0},
    {8, 8, 1, 0},          // Dump Textbase File(s)
    {10, 10, 1, 0},        // the textbase utilities' own opens
    {11, 11, 1, 0},        // the menu-screen pseudo document "<Search Menu>"
    {12, 1, 0, 4},         // a menu-screen line's textbase: a plain open
    {13, 13, 0x200, 0},    // Copy Textbase: the source
    {14, 14, 1, 0},        // Rename Textbase
    {15, 15, 1, 0},        // Delete Textbase
    {19, 19, 4, 0},        // Analyze Textbase
    {20, 20, 1, 0},        // Clear Textbase Record Locks
    {24, 24, 0x401, 0x80}, // Upgrade textbase (also Delete Textbase)
};

}  // namespace

const OpenModeRow* fwFindOpenMode(int mode) {
  for (const OpenModeRow& row : kOpenModes)
    if (row.mode == mode) return &row;
  return nullptr;
}
