// Form definitions: checking content items against a textbase's header.
#include "forms/header_field_check.h"

#include "engine/header.h"

namespace {

// Link-field attributes that hide or condition what is reached through it.
constexpr uint16_t kLinkAttributes = FF_LINK_HIDDEN | FF_LINK_CONDITION | FF_LINK_CONDITION_2;

}  // namespace

FORMFIELD CHeaderFieldCheck::Field(uint16_t field, uint16_t linkField) const {
  FORMFIELD out;
  if (linkField == 0) {
    if (field == 0) {
      out.state = FIELD_VALID;
      return out;
    }
    const FLDDEF* def = m_header.Field(field);
    if (!def || def->Gone()) return out;
    out.state = FIELD_VALID;
    out.type = def->type;
    out.marksReport = (def->flags & FF_HIDDEN) != 0;
    out.readable = (def->flags & FF_HIDDEN) == 0;
    return out;
  }
  const FLDDEF* link = m_header.Field(linkField);
  if (!link || link->Gone() || link->type != FT_LINK) return out;
  // Unserved: reaching the linked textbase (its field count, the field's
  // type and the access to it) comes with the engine's links; until then
  // the item is left as it is.
  out.state = FIELD_UNCHECKED;
  out.marksReport = (link->flags & kLinkAttributes) != 0;
  return out;
}
