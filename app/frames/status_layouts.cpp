// The twelve status-bar layouts as a table.
#include "app/frames/status_layouts.h"

#include <iterator>

#include "platform/framework/command_ids.h"

namespace {

// Holds a constant table from status mode to panes and idle slot, and converts between slot
// numbers and indicator ids. Both conversions are plain offsets from IDS_INDICATOR_SLOT6, so the
// ids of slots 6 to 16 must stay consecutive. The table is static, so a pointer from
// fwStatusLayout stays valid for the whole run.
constexpr UINT MSG = ID_SEPARATOR;
constexpr UINT CAP = ID_INDICATOR_CAPS;
constexpr UINT NUM = ID_INDICATOR_NUM;
constexpr UINT SCRL = ID_INDICATOR_SCRL;
constexpr UINT OVR = ID_INDICATOR_OVR;
// Slot 9 gives 59148 + 3 = 59151. There is no range check here; fwIndicatorOfSlot makes one before
// calling.
constexpr UINT Slot(int slot) { return IDS_INDICATOR_SLOT6 + static_cast<UINT>(slot - 6); }

constexpr UINT kMode0[] = {MSG, NUM, CAP, SCRL};                                        // no textbase
constexpr UINT kMode1[] = {MSG, Slot(6), OVR, CAP, NUM};                                // record windows
constexpr UINT kMode2[] = {MSG, OVR, CAP, NUM};                                         // record skeleton editor
constexpr UINT kMode3[] = {MSG, Slot(16), Slot(13), Slot(14), Slot(15), Slot(11), Slot(12)};  // form designer
constexpr UINT kMode4[] = {MSG, Slot(7), Slot(8)};                                      // progress with a bar
constexpr UINT kMode5[] = {MSG, Slot(6), OVR, CAP, NUM};                                // edit windows
constexpr UINT kMode6[] = {MSG, Slot(9), Slot(6), OVR, CAP, NUM};                       // query screen
constexpr UINT kMode7[] = {MSG, Slot(6), OVR, CAP, NUM};                                // images
constexpr UINT kMode8[] = {MSG, Slot(9), Slot(16), Slot(14), Slot(15), Slot(11), Slot(12)};  // query-screen designer
constexpr UINT kMode9[] = {MSG, Slot(16), Slot(14), Slot(15), Slot(11), Slot(12)};      // menu-screen designer
constexpr UINT kMode10[] = {MSG, Slot(10), Slot(8), Slot(6), OVR, CAP, NUM};            // progress in per cent
constexpr UINT kMode11[] = {MSG, NUM, CAP, SCRL};                                       // (no window uses it)

// Taking the array by reference keeps its length, so the pane count follows when a list above
// grows or shrinks.
template <size_t N>
constexpr StatusLayout Layout(const UINT (&ids)[N], int idleSlot) {
  return {ids, static_cast<int>(N), idleSlot};
}

// The position is the mode number, so the order matters: STATUS_MODE_PROGRESS_BAR, 4, picks the
// fifth entry, with idle slot 2.
constexpr StatusLayout kLayouts[STATUS_MODE_COUNT] = {
    Layout(kMode0, -1), Layout(kMode1, 1), Layout(kMode2, 3), Layout(kMode3, 1),
    Layout(kMode4, 2),  Layout(kMode5, 3), Layout(kMode6, 1), Layout(kMode7, 4),
    Layout(kMode8, 1),  Layout(kMode9, 5), Layout(kMode10, 2), Layout(kMode11, 6),
};

}  // namespace

const StatusLayout* fwStatusLayout(int mode) {
  if (mode < 0 || mode >= static_cast<int>(std::size(kLayouts))) return nullptr;
  return &kLayouts[mode];
}

int fwSlotOfIndicator(UINT indicator) {
  if (indicator < IDS_INDICATOR_SLOT6 || indicator > ID_INDICATOR_SLOT16) return -1;
  // For 59150 this is 2 + 6 = 8, the Stop pane.
  return static_cast<int>(indicator - IDS_INDICATOR_SLOT6) + 6;
}

UINT fwIndicatorOfSlot(int slot) { return slot >= 6 && slot < STATUS_SLOT_COUNT ? Slot(slot) : 0; }
