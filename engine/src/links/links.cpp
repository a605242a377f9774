// Engine links: reaching the secondary textbases of link fields, their
// passwords, the names and access of linked fields, and link keys
// (engine/links.h).
#include "engine/links.h"

#include <algorithm>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/dbctx_access.h"
#include "engine/src/links/link_table.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/record_store.h"

namespace {

constexpr uint16_t kNotALinkField = 16666;    // "Field %s is not a link field."
constexpr uint16_t kPasswordRefused = 16667;  // "The linked textbase '%s' cannot be used: its password was not given."

const LinkInfoEx* linkOf(const CDBHeader* h, uint16_t linkField) {
  const FLDDEF* f = h ? h->Field(linkField) : nullptr;
  if (!f || f->Gone() || f->type != FT_LINK) return nullptr;
  const auto* link = std::get_if<LinkInfoEx>(&f->typeInfo);
  return link && !link->textbase.empty() ? link : nullptr;
}

std::string folderOf(const CDBHeader& primary, const LinkInfoEx& link) {
  return link.folder.empty() ? primary.folder : link.folder;
}

// Numbers the linked textbases of the header: distinct textbases in the
// order of their first link field.
void numberLinks(engine::LinkTable& table, const CDBHeader& primary) {
  if (table.numbered) return;
  for (uint16_t fno = 1; fno <= primary.FieldCount(); ++fno) {
    const LinkInfoEx* link = linkOf(&primary, fno);
    if (!link) continue;
    const std::string folder = folderOf(primary, *link);
    const bool known = std::any_of(table.links.begin(), table.links.end(), [&](const auto& l) {
      return l->name == link->textbase && l->folder == folder;
    });
    if (known) continue;
    auto l = std::make_unique<engine::LinkedTextbase>();
    l->folder = folder;
    l->name = link->textbase;
    table.links.push_back(std::move(l));
  }
  table.numbered = true;
}

engine::LinkedTextbase* linkOfField(CDBCtx& dbctx, uint16_t linkField, uint16_t* number = nullptr) {
  CDBHeader* primary = engine::primaryOf(dbctx);
  const LinkInfoEx* link = linkOf(primary, linkField);
  if (!link) return nullptr;
  engine::LinkTable& table = engine::linkTableOf(dbctx);
  numberLinks(table, *primary);
  const std::string folder = folderOf(*primary, *link);
  for (size_t i = 0; i < table.links.size(); ++i)
    if (table.links[i]->name == link->textbase && table.links[i]->folder == folder) {
      if (number) *number = static_cast<uint16_t>(i + 1);
      return table.links[i].get();
    }
  return nullptr;
}

// Whether the password lets a record's link field be read: a hidden field
// or record gives no link.
bool readableLink(CDBHeader& primary, int32_t recno, uint16_t linkField) {
  if (!primary.Database().State().access) return true;
  uint8_t level = RAC_NONE;
  return !(primary.Field(linkField)->flags & (FF_HIDDEN | FF_LINK_HIDDEN)) &&
         engine::recordLevel(primary, recno, level) && level != RAC_NONE;
}

// Applies the secondary's own access, and then the primary password's
// setting that makes linked records read-only through a link field that
// reaches this textbase.
void applyLinkedAccess(CDBCtx& dbctx, engine::LinkedTextbase& l) {
  CDBHeader* secondary = l.dbctx ? l.dbctx->engPrimaryDBh() : nullptr;
  CDBHeader* primary = engine::primaryOf(dbctx);
  if (!secondary || !primary) return;
  dbSetDBAccess(*secondary);
  for (uint16_t fno = 1; fno <= primary->FieldCount(); ++fno) {
    if (!(primary->Field(fno)->flags & FF_LINK_READ_ONLY) || linkOfField(dbctx, fno) != &l) continue;
    engine::DatabaseState& st = secondary->Database().State();
    st.readOnly = true;
    secondary->Database().clearUpdateSetting(UPD_WRITE_MODES);
    l.dbctx->SetState(STATE_READ_ONLY, true);
    return;
  }
}

// Opens a secondary textbase as a context of its own. Its silent password
// serves without asking unless the engine option wants a prompt; else the
// primary's access callback decides.
bool openLinked(CDBCtx& dbctx, engine::LinkedTextbase& l) {
  engine::LinkTable& table = engine::linkTableOf(dbctx);
  CTX& ctx = *dbctx.Ctx();
  const bool prompt = ctx.engineOptions.secondaryPasswordPrompt != 0;
  const ACCESSPROC& access = table.access;
  bool asked = false;
  ACCESSPROC secondaryAccess = [&](CDBHeader& h, uint16_t flags, int32_t extra) -> int {
    if (h.silentExists && !prompt) return 1;  // the engine takes the silent password
    asked = true;
    return access ? access(h, static_cast<uint16_t>(flags | ACCESSF_SECONDARY), extra) : 1;
  };
  auto secondary = std::make_unique<CDBCtx>();
  secondary->Init(ctx);
  if (dbOpenTextbase(*secondary, l.folder, l.name, 0, 0, OPENMODE_FILE_OPEN, {}, secondaryAccess, table.extra) ==
      ST_OK) {
    CDBHeader& h = *secondary->engPrimaryDBh();
    h.primary = 0;
    // Reached through a link, a textbase is shared: its default exclusive
    // access would keep its own users out.
    if (h.Database().testUpdateSetting(UPD_EXCLUSIVE)) h.Database().setUpdateSetting(UPD_SHARED);
    // Its own links ask as the primary does.
    engine::LinkTable& own = engine::linkTableOf(*secondary);
    own.access = table.access;
    own.extra = table.extra;
    l.dbctx = std::move(secondary);
    applyLinkedAccess(dbctx, l);
    return true;
  }
  // The open's own error moves to the primary; a refused password is said
  // once and not asked again.
  ERRORDESC& err = dbctx.ErrorDesc();
  if (secondary->ErrorDesc().Pending()) {
    if (!err.Pending() || err.reported) err = secondary->ErrorDesc();
  } else {
    l.passwordRefused = asked;
    engine::raiseError(err, kPasswordRefused, ERRSEV_ERROR, l.name);
  }
  return false;
}

bool fieldNames(CDBCtx& dbctx, uint16_t field, uint16_t linkField, bool xml, std::string& out) {
  out.clear();
  CDBHeader* primary = engine::primaryOf(dbctx);
  CDBHeader* owner = linkField ? lnkGetLinkedTB(dbctx, linkField) : primary;
  const FLDDEF* f = owner ? owner->Field(field) : nullptr;
  const FLDDEF* l = linkField && primary ? primary->Field(linkField) : nullptr;
  if (!f || (linkField && !l)) {
    if (owner) engine::raiseError(dbctx.ErrorDesc(), 16453, ERRSEV_INPUT, std::to_string(f ? linkField : field));
    return false;
  }
  out = xml ? owner->getFldNameXML(field) : f->name;
  if (l) out += (xml ? "." : "@") + (xml ? primary->getFldNameXML(linkField) : l->name);
  return true;
}

}  // namespace

namespace engine {

LinkTable& linkTableOf(CDBCtx& dbctx) { return DbCtxAccess::Links(dbctx); }
CDBHeader* primaryOf(CDBCtx& dbctx) { return DbCtxAccess::Primary(dbctx); }

}  // namespace engine

CDBHeader* lnkGetLinkedTB(CDBCtx& dbctx, uint16_t linkField) {
  engine::LinkedTextbase* l = linkOfField(dbctx, linkField);
  if (!l) {
    engine::raiseError(dbctx.ErrorDesc(), kNotALinkField, ERRSEV_ERROR, std::to_string(linkField));
    return nullptr;
  }
  if (l->dbctx) return l->dbctx->engPrimaryDBh();
  if (l->passwordRefused) {
    engine::raiseError(dbctx.ErrorDesc(), kPasswordRefused, ERRSEV_ERROR, l->name);
    return nullptr;
  }
  return openLinked(dbctx, *l) ? l->dbctx->engPrimaryDBh() : nullptr;
}

uint16_t lnkGetLinkCount(CDBCtx& dbctx) {
  CDBHeader* primary = engine::primaryOf(dbctx);
  if (!primary) return 0;
  engine::LinkTable& table = engine::linkTableOf(dbctx);
  numberLinks(table, *primary);
  return static_cast<uint16_t>(table.links.size());
}

uint16_t lnkGetLinkNumber(CDBCtx& dbctx, uint16_t linkField) {
  uint16_t number = 0;
  linkOfField(dbctx, linkField, &number);
  return number;
}

CDBHeader* lnkGetOpenLinkedTB(CDBCtx& dbctx, uint16_t link) {
  if (link == 0 || link > lnkGetLinkCount(dbctx)) return nullptr;
  const auto& l = engine::linkTableOf(dbctx).links[link - 1u];
  return l->dbctx ? l->dbctx->engPrimaryDBh() : nullptr;
}

CDBCtx* lnkGetOpenLinkedCtx(CDBCtx& dbctx, uint16_t link) {
  if (link == 0 || link > lnkGetLinkCount(dbctx)) return nullptr;
  return engine::linkTableOf(dbctx).links[link - 1u]->dbctx.get();
}

void dbSetLinkAccess(CDBCtx& dbctx) {
  if (!engine::primaryOf(dbctx)) return;
  for (auto& l : engine::linkTableOf(dbctx).links) {
    l->passwordRefused = false;
    applyLinkedAccess(dbctx, *l);
  }
}

void dbSetLinkBadPsWd(CDBCtx& dbctx, uint16_t link, int bad) {
  if (link == 0 || link > lnkGetLinkCount(dbctx)) return;
  engine::LinkedTextbase& l = *engine::linkTableOf(dbctx).links[link - 1u];
  l.passwordRefused = bad != 0;
  if (!bad) applyLinkedAccess(dbctx, l);
}

bool lnkGetLinkFieldName(CDBCtx& dbctx, uint16_t field, uint16_t linkField, std::string& out) {
  return fieldNames(dbctx, field, linkField, false, out);
}

bool lnkGetLinkFieldNameXML(CDBCtx& dbctx, uint16_t field, uint16_t linkField, std::string& out) {
  return fieldNames(dbctx, field, linkField, true, out);
}

int lnkTestFieldAccess(CDBCtx& dbctx, uint16_t field, uint16_t linkField) {
  CDBHeader* primary = engine::primaryOf(dbctx);
  if (!primary) return 0;
  if (linkField == 0) {
    const FLDDEF* f = primary->Field(field);
    return f && !f->Gone() && !(f->flags & FF_HIDDEN) ? 1 : 0;
  }
  const FLDDEF* l = primary->Field(linkField);
  if (!l || l->Gone() || (l->flags & (FF_HIDDEN | FF_LINK_HIDDEN))) return 0;
  // Whether the user could see it is an answer: an unreachable textbase
  // hides its fields and leaves nothing pending.
  const ERRORDESC before = dbctx.ErrorDesc();
  CDBHeader* secondary = lnkGetLinkedTB(dbctx, linkField);
  dbctx.ErrorDesc() = before;
  const FLDDEF* f = secondary ? secondary->Field(field) : nullptr;
  return f && !f->Gone() && !(f->flags & FF_HIDDEN) ? 1 : 0;
}

std::string lnkGetLinkKey(CDBCtx& dbctx, int32_t recno, uint16_t linkField) {
  CDBHeader* primary = engine::primaryOf(dbctx);
  std::string value;
  if (!linkOf(primary, linkField) || recno <= 0 || !primary->Database().IsValidRecord(recno) ||
      !readableLink(*primary, recno, linkField) ||
      !engine::store::readValue(*primary->Database().State().db, recno, linkField, value))
    return std::string();
  return value.substr(0, value.find(kEntrySeparator));
}

int32_t lnkGetLinkedRecnoByKey(CDBCtx& dbctx, uint16_t linkField, std::string_view key) {
  const LinkInfoEx* link = linkOf(engine::primaryOf(dbctx), linkField);
  CDBHeader* secondary = link ? lnkGetLinkedTB(dbctx, linkField) : nullptr;
  int32_t recno = 0;
  if (!secondary || !engine::recordByKey(*secondary, link->field, key, recno)) return 0;
  return recno;
}

int32_t lnkGetLinkEntryCnt(CDBCtx& dbctx, int32_t recno, uint16_t linkField, const CFValueList* pending) {
  CDBHeader* primary = engine::primaryOf(dbctx);
  const LinkInfoEx* link = linkOf(primary, linkField);
  CDBHeader* secondary = link ? lnkGetLinkedTB(dbctx, linkField) : nullptr;
  if (!secondary) return 0;
  std::string value;
  if (const CFormattedValue* v = pending ? pending->FindField(primary, linkField) : nullptr) value = v->getData();
  else if (recno > 0 && !readableLink(*primary, recno, linkField)) return 0;
  else if (recno > 0) value = [&] {
    std::string stored;
    engine::store::readValue(*primary->Database().State().db, recno, linkField, stored);
    return stored;
  }();
  std::vector<int32_t> linked;
  if (!engine::linkedRecords(*secondary, link->field, value, linked)) return 0;
  return static_cast<int32_t>(linked.size());
}
