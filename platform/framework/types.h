// The framework's scalar types: the numbers a window message carries and the
// helpers that pack two 16-bit halves into one argument. Command ids are
// 16-bit values kept in a UINT.
#pragma once

#include <cstdint>

using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
// First and second argument of a window message, and its answer.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// Flag words and small counts of the records the program fills (dialog
// flags, page numbers), and the answer of a modal dialog.
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using INT_PTR = std::intptr_t;

constexpr UINT LOWORD(std::uintptr_t value) { return static_cast<UINT>(value & 0xFFFF); }
constexpr UINT HIWORD(std::uintptr_t value) { return static_cast<UINT>((value >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(UINT low, UINT high) {
  return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16));
}
