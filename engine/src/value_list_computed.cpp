// Engine records: a value list's computed strings and its field status
// words (values.h).
#include <algorithm>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/values.h"
#include "engine/src/auto_values.h"
#include "engine/src/computed.h"
#include "engine/src/database_state.h"
#include "engine/src/security.h"
#include "engine/src/store/record_store.h"

namespace {

constexpr uint16_t kAutomaticNumberText = 20490;  // "Automatic Number"
constexpr uint16_t kAutomaticDateText = 20491;    // "Automatic Date"

bool isAutomaticType(uint8_t type) { return type == FT_AUTO_NUMBER || type == FT_AUTO_DATE || type == FT_AUTO_ID; }

}  // namespace

// Field 0 stands for all fields: its status becomes the default and the words set for single
// fields are dropped, so a field's own word has to be set after the default, not before.
void CFValueList::SetFieldStatus(uint16_t fno, uint16_t status) {
  if (fno == 0) {
    defaultStatus_ = status;
    status_.clear();
    return;
  }
  for (auto& [f, word] : status_)
    if (f == fno) {
      word = status;
      return;
    }
  status_.emplace_back(fno, status);
}

uint16_t CFValueList::FieldStatus(uint16_t fno) const {
  for (const auto& [f, word] : status_)
    if (f == fno) return word;
  return defaultStatus_;
}

// With no context bound, errors go to the database's own record, so header_ must be set by then.
ERRORDESC& CFValueList::Errors() const {
  return dbctx_ ? dbctx_->ErrorDesc() : header_->Database().State().Err();
}

// The pointer leads into compStgs_ and holds only until that list grows or is cleared.
std::string* CFValueList::CompStg(uint16_t fno) {
  for (auto& [f, text] : compStgs_)
    if (f == fno) return &text;
  return nullptr;
}

// A field that is missing, gone, or neither computed nor automatic gives true and an empty string;
// false means that computing or reading failed.
bool CFValueList::MakeCompStg(uint16_t fno, int32_t recno, std::string& out) {
  out.clear();
  const FLDDEF* f = header_ ? header_->Field(fno) : nullptr;
  if (!f || f->Gone()) return true;
  if (engine::isComputedType(f->type)) return engine::computeField(*header_, Errors(), this, fno, recno, out);
  if (!isAutomaticType(f->type)) return true;
  engine::DatabaseState& st = header_->Database().State();
  // An existing record's automatic value is read as stored, not made again.
  if (recno > 0) return st.db && engine::store::readValue(*st.db, recno, fno, out);
  // A new record: what its first write will give. Its identifier is made
  // now and kept, so that the write stores the one shown.
  if (f->type == FT_AUTO_ID) out = engine::newAutoId();
  else if (st.ctx) wuLoadString(*st.ctx, out, f->type == FT_AUTO_NUMBER ? kAutomaticNumberText : kAutomaticDateText);
  return true;
}

// Sets recno_ before anything can fail; RecalcAll and ComputedFldVal work from it. A failure part
// way leaves the strings made so far in the list.
STATUS CFValueList::LoadCompStgs(int32_t recno) {
  recno_ = recno;
  compStgs_.clear();
  if (!header_) return ST_FAIL;
  engine::DatabaseState& st = header_->Database().State();
  if (recno > 0 && engine::hidesRecords(st)) {
    uint8_t level = RAC_NONE;
    if (!engine::recordLevel(*header_, recno, level)) return ST_FAIL;
    if (level == RAC_NONE) return engine::refuseHiddenRecord(st, recno);
  }
  for (uint16_t fno = 1; fno <= header_->FieldCount(); ++fno) {
    const FLDDEF& f = *header_->Field(fno);
    if (f.Gone() || (!engine::isComputedType(f.type) && !isAutomaticType(f.type))) continue;
    std::string text;
    // A hidden field's string is empty.
    if (!(st.access && (f.flags & FF_HIDDEN)) && !MakeCompStg(fno, recno, text)) return ST_FAIL;
    // A hidden field is filed too, with its empty string, so that ComputedFldVal finds an entry
    // here after the load instead of computing the text.
    compStgs_.emplace_back(fno, std::move(text));
  }
  return ST_OK;
}

// Remakes computed fields only, for the record last loaded. Automatic ones keep their strings;
// remaking a new record's identifier would change the one already shown.
STATUS CFValueList::RecalcAll(int option) {
  (void)option;
  if (!header_) return ST_FAIL;
  for (uint16_t fno = 1; fno <= header_->FieldCount(); ++fno) {
    const FLDDEF& f = *header_->Field(fno);
    if (f.Gone() || !engine::isComputedType(f.type)) continue;
    std::string text;
    if (!MakeCompStg(fno, recno_, text)) return ST_FAIL;
    // Replaced in place, since lookups stop at a field's first entry and a second one would never
    // be seen.
    if (std::string* kept = CompStg(fno)) *kept = std::move(text);
    else compStgs_.emplace_back(fno, std::move(text));
  }
  return ST_OK;
}

void CFValueList::ClearAllCompStgs() { compStgs_.clear(); }

const std::string& CFValueList::FieldCompStg(uint16_t fno) const {
  // Static, so that the reference returned for a field with no string outlives the call.
  static const std::string none;
  for (const auto& [f, text] : compStgs_)
    if (f == fno) return text;
  return none;
}

// A kept string serves only the loaded record. For another record the text is made afresh and not
// kept, and a failure looks like an empty value.
std::string CFValueList::ComputedFldVal(int32_t recno, uint16_t fno) {
  if (recno == recno_)
    if (const std::string* kept = CompStg(fno)) return *kept;
  std::string text;
  if (!MakeCompStg(fno, recno, text)) return std::string();
  // The new record's identifier stays the one shown.
  const FLDDEF* f = header_ ? header_->Field(fno) : nullptr;
  if (recno == 0 && recno_ == 0 && f && f->type == FT_AUTO_ID) compStgs_.emplace_back(fno, text);
  return text;
}
