// Label sheets: the label and card stocks a new label form starts from,
// read from the label definition file "fvrlabel.ini" in the program's INI
// folder (section "Labels"), and the list the Open Form dialog shows them
// in. Measures are in 1/100 inch or 1/10 mm, as the file says ("UseMM").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TBSELOBJ;

// One sheet. A sheet line the file leaves empty is all zeros.
struct LABELSHEET {
  static constexpr size_t kMostRectangles = 4;
  struct INNERRECT {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    bool operator==(const INNERRECT&) const = default;
  };

  std::string name;          // at most 99 characters
  uint16_t topMargin = 0;
  uint16_t leftMargin = 0;
  uint16_t labelHeight = 0;
  uint16_t labelWidth = 0;
  uint8_t across = 0;
  uint8_t down = 0;
  std::string description;   // at most 99 characters
  uint8_t rectangleCount = 0;  // 0 to 4
  std::array<INNERRECT, kMostRectangles> rectangles{};
  bool operator==(const LABELSHEET&) const = default;
};

// The sheets of a file and its unit: "UseMM" 1 millimetres, 0 inches, -1
// the file does not say (the form keeps its units).
struct LABELSHEETS {
  std::vector<LABELSHEET> sheets;
  int useMillimetres = -1;
};

// The name of the label definition file.
inline constexpr const char* kLabelSheetFile = "fvrlabel.ini";

// Reads the sheets from a file (a path). Without "LabelCnt" (or with 0),
// or without the file, there is exactly the Default sheet: top 50, left
// 19, 100 high, 275 wide, 3 across, 10 down, in 1/100 inch.
LABELSHEETS desReadLabelSheets(const std::string& path);
// One "Lbl_n" line: the fields between "|" (name, top, left, height,
// width, across, down, description, count of inner rectangles, four
// numbers a rectangle); a count above 4 keeps 4, a count of 0 ends it.
LABELSHEET desParseLabelSheet(const std::string& line);
// The sheets as an object list: each sheet's name and description, its
// index as the label-sheet index.
void desFillLabelSheetList(const LABELSHEETS& sheets, TBSELOBJ& list);
