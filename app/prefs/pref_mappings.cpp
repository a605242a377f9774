// The Options pages' value tables.
#include "app/prefs/pref_mappings.h"

#include <algorithm>

namespace prefmap {

namespace {

constexpr std::array<uint16_t, 4> kFitBits{2, 1, 4, 8};  // by row
constexpr std::array<uint8_t, 4> kEncodings{3, 4, 2, 5};  // by radio button

}  // namespace

int DelimiterRow(int8_t stored) {
  const auto it = std::find(kDelimiters.begin(), kDelimiters.end(), static_cast<uint8_t>(stored));
  return it == kDelimiters.end() ? 0 : static_cast<int>(it - kDelimiters.begin());
}

int8_t DelimiterOfRow(int row) {
  const int index = row >= 0 && row < static_cast<int>(kDelimiters.size()) ? row : 0;
  return static_cast<int8_t>(kDelimiters[static_cast<size_t>(index)]);
}

int FitRow(uint16_t winFitFlags) {
  for (size_t row = 0; row < kFitBits.size(); ++row) {
    if (winFitFlags & kFitBits[row]) return static_cast<int>(row);
  }
  return 0;
}

bool FitKeepsSmall(uint16_t winFitFlags) { return (winFitFlags & kFitKeepSmall) != 0; }

uint16_t FitFlags(int row, bool keepSmall) {
  const int index = row >= 0 && row < static_cast<int>(kFitBits.size()) ? row : 0;
  return static_cast<uint16_t>(kFitBits[static_cast<size_t>(index)] | (keepSmall ? kFitKeepSmall : 0));
}

int EncodingButton(uint8_t code) {
  const auto it = std::find(kEncodings.begin(), kEncodings.end(), code);
  return it == kEncodings.end() ? 0 : static_cast<int>(it - kEncodings.begin());
}

uint8_t EncodingOfButton(int button) {
  const int index = button >= 0 && button < static_cast<int>(kEncodings.size()) ? button : 0;
  return kEncodings[static_cast<size_t>(index)];
}

int RowOfCode(int code, int first, int count) {
  const int row = code - first;
  return row >= 0 && row < count ? row : -1;
}

int CodeOfRow(int row, int first, int stored) { return row >= 0 ? row + first : stored; }

}  // namespace prefmap
