// Form boxes: CDisplayBox, the box that shows a value with its label, and
// the base of the other kinds except the picture box. So far it holds only
// its stored part: a box made as one writes the display box's kind part
// (its label, line and web settings) after the common items.
#pragma once

#include "forms/box.h"

class CDisplayBox : public CBox {
 public:
  CDisplayBox() { m_kindPart = KINDPART_DISPLAY; }
};
