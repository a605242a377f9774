// Form boxes: CEditFormattingBox, the field box of the editing windows (the
// edit window, the secondary edit window, the record skeleton editor). It
// knows its field's definition: whether the field has a substitution list
// and validation rules. When it edits a field (state BOXS_EDIT_FIELD, set by
// the editing helper) it loads the field's raw value, its entries after a
// line feed and the entry mark, instead of assembling its content items;
// an empty automatic field of a new record shows the value the engine will
// give it.
#pragma once

#include <cstdint>

#include "forms/boxes/display_box.h"

struct FLDDEF;

class CEditFormattingBox : public CDisplayBox {
 public:
  // Keeps only the box's editable field item (and, in a link-field box, the
  // linked display item after it), then reads the field's substitution and
  // validation flags. Only for a box that takes typed input.
  void ReadFieldFlags() override;
  // With BOXS_EDIT_FIELD: the field's raw value (see above); otherwise the
  // display box's assembly. 1.
  int LoadContent(bool fill) override;

  bool HasSubstitution() const { return m_substitution != 0; }
  bool HasValidation() const { return m_validation != 0; }
  // The definition of the box's editable field in the window's textbase;
  // null for a box without one.
  const FLDDEF* EditFieldDef() const;

 protected:
  // The validation record's flags of the editable field (0 without one).
  uint16_t ValidationFlags() const;

  uint8_t m_substitution = 0;  // the field has a substitution list
  uint8_t m_validation = 0;    // the field has validation rules
};
