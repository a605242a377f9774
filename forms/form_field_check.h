// Form definitions: what checking a definition against its textbase asks of
// the textbase. A definition names fields by number; the textbase's
// structure may have changed since it was saved, and the current user may
// not be allowed to read every field.
#pragma once

#include <cstdint>

// What the textbase says of one field a content item names.
enum : uint8_t {
  FIELD_INVALID = 0,    // no such field (or the linked textbase cannot be reached)
  FIELD_VALID = 1,
  FIELD_UNCHECKED = 2,  // cannot be told here: the item is left as it is
};

struct FORMFIELD {
  uint8_t state = FIELD_INVALID;  // FIELD_*
  uint8_t type = 0;               // the engine's field type (16 rich text)
  bool marksReport = false;       // the field's attributes add the report option to the form
  bool readable = true;           // the current user may read the field
};

class CFormFieldCheck {
 public:
  virtual ~CFormFieldCheck() = default;
  // The field `field` of this textbase (`linkField` 0) or of the textbase
  // linked through the link field `linkField`.
  virtual FORMFIELD Field(uint16_t field, uint16_t linkField) const = 0;
};
