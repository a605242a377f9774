// Form definitions: checking content items against a textbase's header.
#include "forms/header_field_check.h"

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"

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
  CDBCtx* dbctx = m_header.DBCtx();
  if (!link || link->Gone() || link->type != FT_LINK || !dbctx) return out;
  // A linked textbase that cannot be reached makes the item invalid: that
  // is the answer, and nothing is left pending for it.
  const ERRORDESC before = dbctx->ErrorDesc();
  const CDBHeader* linked = lnkGetLinkedTB(*dbctx, linkField);
  dbctx->ErrorDesc() = before;
  const FLDDEF* def = linked ? linked->Field(field) : nullptr;
  if (!def || def->Gone()) return out;
  out.state = FIELD_VALID;
  out.type = def->type;
  out.marksReport = (link->flags & kLinkAttributes) != 0 || (def->flags & FF_HIDDEN) != 0;
  out.readable = lnkTestFieldAccess(*dbctx, field, linkField) != 0;
  return out;
}
