// Form boxes: CSearchMenuBox, a box of a menu screen that opens a textbase
// (type BOXT_TB_MENU) or another menu screen (BOXT_MENU_SCREEN) as its menu
// line says. So far it holds only its stored part: a box made as one writes
// the display box's kind part, then its menu line.
#pragma once

#include "forms/boxes/display_box.h"

class CSearchMenuBox : public CDisplayBox {
 public:
  CSearchMenuBox() { m_kindPart = KINDPART_MENU; }
};
