// How the Options pages show stored preference values in their controls and
// store the controls' states back: fixed tables of codes by list row or
// radio button. A stored value the table does not know shows as the row
// named for it below.
#pragma once

#include <array>
#include <cstdint>

namespace prefmap {

// Entry delimiters offered on the Display page, as Windows-1252 bytes, in
// list order. A stored delimiter that is not one of them shows the first.
inline constexpr std::array<uint8_t, 10> kDelimiters{0x95, 0xB7, 0xBA, 0x96, 0x97, 0x9B, 0xA7, 0x86, 0x87, 0xA4};
int DelimiterRow(int8_t stored);
int8_t DelimiterOfRow(int row);

// "Fit image to window" rows: scale proportionally, leave original size,
// stretch horizontally, stretch vertically. Shown by the first of the bits
// 2, 1, 4, 8 that is set (none: the first row); stored as the row's bit,
// plus 0x100 to leave small images their size.
inline constexpr uint16_t kFitKeepSmall = 0x100;
inline constexpr uint16_t kFitOriginalSize = 1;
int FitRow(uint16_t winFitFlags);
bool FitKeepsSmall(uint16_t winFitFlags);
uint16_t FitFlags(int row, bool keepSmall);
// The row of "Leave original size".
inline constexpr int kFitOriginalRow = 1;

// Text encodings by radio button: UTF-8 (3), UTF-16 (4), ANSI (2), OEM (5);
// any other code shows UTF-8.
int EncodingButton(uint8_t code);
uint8_t EncodingOfButton(int button);

// Codes that are a row plus a base: SilentP and the highlighting codes
// count from 1, the results window from 0. A code outside the list shows no
// row; a list with no row chosen keeps the stored code.
int RowOfCode(int code, int first, int count);
int CodeOfRow(int row, int first, int stored);

}  // namespace prefmap
