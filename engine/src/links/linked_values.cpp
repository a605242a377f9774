// Engine links: reading the fields of linked records (CFldVal::InitField
// with a link) and the key of a record of a link list.
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "engine/src/database_state.h"
#include "engine/src/links/link_table.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/record_store.h"

// Reads a field through a link, and the key by which a link list names a record. The link field's
// value, pending or stored, is split into entries that find records of the secondary textbase, and
// one of those supplies the field. Stored records must exist and be visible under the password
// before their values are read.
STATUS CFldVal::InitField(int32_t recno, uint16_t fno, uint16_t link, int32_t linkEntry, const CFValueList* pending) {
  if (link == 0) return InitField(recno, fno, pending);
  value_.clear();
  SetPiece(0);
  if (!dbctx_) return ST_FAIL;
  CDBHeader* primary = engine::primaryOf(*dbctx_);
  CDBHeader* secondary = primary ? lnkGetLinkedTB(*dbctx_, link) : nullptr;
  const FLDDEF* f = secondary ? secondary->Field(fno) : nullptr;
  if (!f) {
    if (secondary) engine::raiseError(dbctx_->ErrorDesc(), 16453, ERRSEV_INPUT, std::to_string(fno));  // unknown field
    return ST_FAIL;
  }
  // The field's name needs no record, so it is answered before the link value is sought.
  if (recno == -2) {
    value_ = f->name;
    SetPiece(0);
    return ST_OK;
  }
  std::string linkValue;
  // A pending value takes the place of the stored one; with neither, as for recno 0, the link
  // value stays empty.
  if (const CFormattedValue* v = pending ? pending->FindField(primary, link) : nullptr) {
    linkValue = v->getData();
  } else if (recno > 0) {
    CFVDatabase& db = primary->Database();
    if (!db.IsValidRecord(recno)) {
      engine::raiseError(db.State().Err(), 16411, ERRSEV_INPUT);  // "No record found."
      return ST_NO_RECORD;
    }
    if (engine::hidesRecords(db.State())) {
      uint8_t level = RAC_NONE;
      if (!engine::recordLevel(*primary, recno, level)) return ST_FAIL;
      if (level == RAC_NONE) return engine::refuseHiddenRecord(db.State(), recno);
    }
    if (!engine::store::readValue(*db.State().db, recno, link, linkValue)) return ST_FAIL;
  }
  // Linked information hidden by the primary's password, or a field hidden
  // by the secondary's, gives no value.
  const FLDDEF* l = primary->Field(link);
  // The caller gets ST_OK with an empty value, not an error.
  if ((l->flags & (FF_HIDDEN | FF_LINK_HIDDEN)) || (f->flags & FF_HIDDEN)) {
    SetPiece(0);
    return ST_OK;
  }
  // std::get throws for another kind of type info, so `link` must be the number of a link field.
  const auto& info = std::get<LinkInfoEx>(l->typeInfo);
  std::vector<int32_t> linked;
  if (!engine::linkedRecords(*secondary, info.field, linkValue, linked)) return ST_FAIL;
  // `linkEntry` counts from 0 over the records found, not the entries written: if the second of
  // three entries finds nothing, 1 picks the third entry's record. An index out of range leaves
  // the value empty and still succeeds.
  if (linkEntry >= 0 && static_cast<size_t>(linkEntry) < linked.size() &&
      !engine::store::readValue(*secondary->Database().State().db, linked[static_cast<size_t>(linkEntry)], fno, value_))
    return ST_FAIL;
  SetPiece(0);
  return ST_OK;
}

STATUS CXListScroll::GetLinkTBLinkFieldValue(int32_t recno, uint16_t keyField, std::string& out) {
  out.clear();
  if (!header_ || !header_->Field(keyField)) return ST_FAIL;
  engine::DatabaseState& st = header_->Database().State();
  if (!header_->Database().IsValidRecord(recno)) {
    engine::raiseError(st.Err(), 16411, ERRSEV_INPUT);  // "No record found."
    return ST_NO_RECORD;
  }
  if (engine::hidesRecords(st)) {
    uint8_t level = RAC_NONE;
    if (!engine::recordLevel(*header_, recno, level)) return ST_FAIL;
    if (level == RAC_NONE) return engine::refuseHiddenRecord(st, recno);
  }
  if (!engine::store::readValue(*st.db, recno, keyField, out)) return ST_FAIL;
  // Only the first entry is the key. Without a separator find gives npos, and the minimum keeps
  // the whole value.
  out.resize(std::min(out.size(), out.find(kEntrySeparator)));
  return ST_OK;
}
