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
  // field, is invalid; field 0 (no field chosen yet) is left alone. A field
  // of a linked textbase is checked in that textbase (reached through the
  // header's context); one that cannot be reached makes it invalid.
  FORMFIELD Field(uint16_t field, uint16_t linkField) const override;

 private:
  const CDBHeader& m_header;
};
