// Form definitions: the field check of a definition against an open
// textbase, from its header (the fields, their types and the current
// user's access to them).
#pragma once

#include "forms/form_field_check.h"

class CDBHeader;

class CHeaderFieldCheck : public CFormFieldCheck {
 public:
  explicit CHeaderFieldCheck(const CDBHeader& header) : m_header(header) {}

  // Fields of this textbase: a number beyond the field table, or a deleted
  // field, is invalid; field 0 (no field chosen yet) is left alone. Fields of
  // linked textbases are unchecked unless the link field itself is wrong.
  FORMFIELD Field(uint16_t field, uint16_t linkField) const override;

 private:
  const CDBHeader& m_header;
};
