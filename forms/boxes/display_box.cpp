// Form boxes: the display box's stored part.
#include "forms/boxes/display_box.h"

#include "forms/form_definition.h"

void CDisplayBox::WriteKindPart(CTagWriter& w) const { frmWriteDisplayKindPart(w, *this); }
