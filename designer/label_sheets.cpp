// Label sheets from the label definition file.
#include "designer/label_sheets.h"

#include <algorithm>
#include <cctype>

#include "engine/objects.h"
#include "forms/surface/design_lists.h"
#include "platform/profile/private_profile.h"

namespace {

constexpr const char* kSection = "Labels";
constexpr size_t kFieldRoom = 100;  // 99 characters and the terminator the file format counts

// An unsigned decimal at the start of the field, as "%u" reads it: no
// digits give 0 (the field stays as it was, zero).
uint32_t ReadUnsigned(const std::string& field) {
  uint64_t value = 0;
  size_t pos = 0;
  if (pos < field.size() && field[pos] == '+') ++pos;
  for (; pos < field.size() && std::isdigit(static_cast<unsigned char>(field[pos])); ++pos) {
    value = value * 10 + static_cast<uint64_t>(field[pos] - '0');
    if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

LABELSHEET DefaultSheet() {
  LABELSHEET sheet;
  sheet.name = "Default";
  sheet.topMargin = 50;
  sheet.leftMargin = 19;
  sheet.labelHeight = 100;
  sheet.labelWidth = 275;
  sheet.across = 3;
  sheet.down = 10;
  sheet.description = "address label, 1\" x 2.63\"";
  return sheet;
}

}  // namespace

LABELSHEET desParseLabelSheet(const std::string& line) {
  LABELSHEET sheet;
  if (line.empty()) return sheet;
  std::string field;
  size_t pos = 0;
  auto next = [&]() -> const std::string& {
    pos = desNextLabelField(line, pos, field, kFieldRoom);
    return field;
  };
  sheet.name = next();
  sheet.topMargin = static_cast<uint16_t>(ReadUnsigned(next()));
  sheet.leftMargin = static_cast<uint16_t>(ReadUnsigned(next()));
  sheet.labelHeight = static_cast<uint16_t>(ReadUnsigned(next()));
  sheet.labelWidth = static_cast<uint16_t>(ReadUnsigned(next()));
  sheet.across = static_cast<uint8_t>(ReadUnsigned(next()));
  sheet.down = static_cast<uint8_t>(ReadUnsigned(next()));
  sheet.description = next();
  const uint32_t count = std::min<uint32_t>(ReadUnsigned(next()), LABELSHEET::kMostRectangles);
  sheet.rectangleCount = static_cast<uint8_t>(count);
  for (uint32_t i = 0; i < count; ++i) {
    LABELSHEET::INNERRECT& r = sheet.rectangles[i];
    r.left = ReadUnsigned(next());
    r.top = ReadUnsigned(next());
    r.right = ReadUnsigned(next());
    r.bottom = ReadUnsigned(next());
  }
  return sheet;
}

LABELSHEETS desReadLabelSheets(const std::string& path) {
  LABELSHEETS result;
  result.useMillimetres = GetPrivateProfileInt(kSection, "UseMM", -1, path);
  const int count = GetPrivateProfileInt(kSection, "LabelCnt", 0, path);
  if (count <= 0) {
    result.sheets.push_back(DefaultSheet());
    return result;
  }
  // The count is the file's word; lines it names that are missing stay
  // zeroed sheets (at most 255 of them: the index is a byte).
  const int kept = std::min(count, 255);
  for (int n = 1; n <= kept; ++n) {
    const std::string line = GetPrivateProfileString(kSection, "Lbl_" + std::to_string(n), "", path);
    result.sheets.push_back(desParseLabelSheet(line));
  }
  return result;
}

void desFillLabelSheetList(const LABELSHEETS& sheets, TBSELOBJ& list) {
  list.ClearObjList();
  for (size_t i = 0; i < sheets.sheets.size(); ++i) {
    TBOBJINFO& entry = list.entries.emplace_back();
    entry.name = TBOBJINFO::FitName(sheets.sheets[i].name);
    entry.description = TBOBJINFO::FitName(sheets.sheets[i].description, TBOBJINFO::kDescriptionChars);
    entry.labelSheet = static_cast<uint8_t>(i);
  }
}
