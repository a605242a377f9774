// Sort orders: where the groups of a sorted report start and end.
// The sort index gives each record of a sorted set a key text, every key
// followed by the character 26 (engine/sort.h); a report record keeps its
// keys and compares them with the previous record's (direction 0, group
// starts) and with the next record's (direction 1, group ends), setting
// bits of its 16-bit break word that the report's bands test.
#pragma once

#include <cstdint>
#include <string>

// Break word bits by direction: the edge bit (first or last record of the
// report) and one bit per level, levels 1 to 5 (a level is the number of
// keys a group shares).
enum : uint16_t {
  SORTBREAK_START_EDGE = 0x10,  // direction 0
  SORTBREAK_END_EDGE = 0x20,    // direction 1
};
constexpr uint16_t kSortBreakLevels[2][5] = {
    {0x40, 0x100, 0x400, 0x1000, 0x4000},  // group starts, levels 1 to 5
    {0x80, 0x200, 0x800, 0x2000, 0x8000},  // group ends
};

// Every character 26 of the key text becomes a zero byte; answers how many
// were replaced, which is the number of keys (each key ends with one).
int docSplitSortKeys(std::string& text);

// Sets the break bits of one direction (0 or 1) in `breakWord`, comparing
// the record's kept keys with the other record's (both split by
// docSplitSortKeys) over the first `keys` keys. A missing side (the first
// or last record) sets the edge bit and every level; otherwise the edge
// bit is cleared and level L is set when fewer than L leading keys are
// equal. The other direction's bits stay as they are. Keys beyond a text's
// end compare as empty, so texts with fewer keys are never read past.
void docSetSortBreakFlags(uint16_t& breakWord, const std::string* kept, const std::string* other, int direction,
                          int keys);
