// Test support for menu screens: the boxes and the definition of a small
// menu screen, as the menu-screen designer would store them.
#pragma once

#include <string>
#include <vector>

#include "engine/menuline.h"
#include "forms/box_codes.h"
#include "forms/form_definition.h"
#include "forms/surface/search_menu_design_view_helper.h"

namespace menutest {

// A menu box: its type (BOXT_TB_MENU, BOXT_MENU_SCREEN), description,
// target file and folder, place, and icon file.
inline BOXDEF MenuBoxDef(uint16_t type, const std::string& description, const std::string& target,
                         const std::string& folder, int16_t top, const std::string& icon = "") {
  BOXDEF box;
  box.m_kind = BOXK_FIELD;
  box.m_kindPart = KINDPART_MENU;
  box.m_type = type;
  box.m_area = BOXA_RECORD;
  box.m_anchorMode = ANCHOR_FORM;
  box.m_left = 20;
  box.m_top = top;
  box.m_width = 200;
  FBOXITEM& item = box.m_items.emplace_back();
  item.type = ITEM_TEXT;
  item.text = description;
  MenuLineEx& line = box.m_menuLine.Make();
  line.targetFile = target;
  line.targetDir = folder;
  line.iconFile = icon;
  return box;
}

// A menu screen of the boxes, in hundredths of an inch with two fonts of
// 16 pixels; `options` its form options (FORMO_MENU_ICONS,
// FORMO_MENU_FILE_FOLDER).
inline FORMDEF MenuScreenDef(std::vector<BOXDEF> boxes, uint16_t options = 0) {
  FORMDEF def;
  def.form.layoutKind = LAYOUT_MENU_SCREEN;
  def.form.horizontalUnits = 1;
  def.form.verticalUnits = 1;
  def.form.options = options;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  def.recordBoxes = std::move(boxes);
  return def;
}

}  // namespace menutest
