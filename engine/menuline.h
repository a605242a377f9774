// Engine objects: MenuLineEx, one line of a menu screen: the textbase or
// menu-screen file it opens, its icon, and what to do once it is open.
//
// Menu-screen boxes keep it in form definitions as a packed record of 3601
// bytes (Pack, Unpack), little-endian; the application keeps its start-up
// line in the same form:
//
//   offset  width  member
//        0    260  target file name, zero-terminated
//      260    260  target directory (empty: the start-up menu screen's folder)
//      520    260  not used by the program, carried as stored
//      780    260  icon file name (a bitmap), empty for none
//     1040    260  icon directory
//     1300    260  not used by the program, carried as stored
//     1560    284  an object reference the program does not use, carried as stored
//     1844  6x284  initial elements (object references): display form, edit
//                  form, report form, report printing form, query screen,
//                  record skeleton
//     3548      1  initial action (MLACT_*)
//     3549      1  action argument
//     3550     51  saved query name of MLACT_QUERY, zero-terminated
//
// Object references are kept in their packed 284-byte form (engine/objinfo.h
// describes it); Reference() and SetReference() unpack and pack them.
//
// Older definitions carry the earlier records MENULINE (1253 bytes) and
// MenuLineEx_old (2521 bytes); Copy converts them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Initial actions.
enum : uint8_t {
  MLACT_NONE = 1,
  MLACT_WINDOW = 2,     // open a window: the argument is the initial-window choice
  MLACT_QUERY = 3,      // run the saved query named in queryName
  MLACT_HTML_APP = 4,   // open an HTML application: the argument is its index
};

// Initial elements, in stored order.
enum : uint8_t {
  MLINIT_DISPLAY = 0,
  MLINIT_EDIT = 1,
  MLINIT_REPORT = 2,
  MLINIT_REPORT_PRINT = 3,
  MLINIT_QUERY_SCREEN = 4,
  MLINIT_SKELETON = 5,
  MLINIT_COUNT = 6,
};

struct MenuLineEx {
  static constexpr size_t kPackedSize = 3601;
  static constexpr size_t kMenuLineSize = 1253;     // the older MENULINE
  static constexpr size_t kOldPackedSize = 2521;    // MenuLineEx_old
  static constexpr size_t kPathField = 260;
  static constexpr size_t kReferenceSize = 284;
  static constexpr size_t kQueryNameField = 51;

  using Bytes260 = std::array<uint8_t, kPathField>;
  using ReferenceBytes = std::array<uint8_t, kReferenceSize>;

  // A new line: no target, no icon, no initial action, every initial
  // element an empty choice.
  MenuLineEx();

  std::string targetFile;
  std::string targetDir;
  Bytes260 unused520{};
  std::string iconFile;
  std::string iconDir;
  Bytes260 unused1300{};
  ReferenceBytes unusedReference{};
  std::array<ReferenceBytes, MLINIT_COUNT> initial{};
  uint8_t initialAction = MLACT_NONE;  // MLACT_*
  uint8_t actionArgument = 0;
  std::string queryName;

  bool operator==(const MenuLineEx&) const = default;

  std::vector<uint8_t> Pack() const;
  // Reads a record of 3601 bytes; missing bytes count as zero, extra ones
  // are ignored.
  void Unpack(std::span<const uint8_t> bytes);
  // Converts an older record: 1253 bytes (MENULINE) or 2521 bytes
  // (MenuLineEx_old). `textbaseLine` says whether an older MENULINE names a
  // textbase (1) or a menu-screen file (0), which the older record did not
  // say itself: only a textbase line keeps its query screen and initial
  // action. Any other size is read as the current record.
  void Copy(std::span<const uint8_t> older, int textbaseLine = 1);
};
