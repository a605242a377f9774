// Form boxes: the menu-screen box's stored part.
#include "forms/boxes/search_menu_box.h"

#include "forms/form_definition.h"

void CSearchMenuBox::WriteKindPart(CTagWriter& w) const {
  CDisplayBox::WriteKindPart(w);
  frmWriteMenuLinePart(w, *this);
}
