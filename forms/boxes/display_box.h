// Form boxes: CDisplayBox, the box that shows a value with its label, and
// the base of the other kinds except the picture box. So far it holds only
// its stored part: the label, line and web settings it writes after the
// common items of a box record.
#pragma once

#include "forms/box.h"

class CDisplayBox : public CBox {
 public:
  void WriteKindPart(CTagWriter& w) const override;
};
