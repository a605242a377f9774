// Engine validation: converting and checking typed entries (vStrToVal),
// the entries of a value (olValidateEntries) and required fields
// (vValidCheckRequired).
#include <string>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/util.h"
#include "engine/valid.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "engine/src/computed.h"
#include "engine/src/database_state.h"
#include "engine/src/entry_values.h"
#include "engine/src/index/indexer.h"
#include "engine/src/links/link_table.h"
#include "engine/src/raise.h"
#include "engine/src/store/record_store.h"
#include "engine/src/thesaurus/thesaurus_open.h"
#include "engine/src/utf8.h"
#include "engine/src/valid/mask.h"

namespace {

// Messages; the first argument is the field's name, the second the entry.
constexpr uint16_t kNotANumber = 16671;      // "Field '%s': '%s' is not a number."
constexpr uint16_t kNotADate = 16672;        // "Field '%s': '%s' is not a date."
constexpr uint16_t kTrailingText = 16673;    // "Field '%s': text after the value is not permitted in '%s'."
constexpr uint16_t kBelowMinimum = 16674;    // "Field '%s': '%s' is below the minimum, %s."
constexpr uint16_t kAboveMaximum = 16675;    // "Field '%s': '%s' is above the maximum, %s."
constexpr uint16_t kMaskMismatch = 16676;    // "Field '%s': '%s' does not fit the pattern %s."
constexpr uint16_t kNotInList = 16677;       // "Field '%s': '%s' is not in the validation list."
constexpr uint16_t kNoLinkedRecord = 16678;  // "Field '%s': no record of the linked textbase has the key '%s'."
constexpr uint16_t kSingleEntry = 16679;     // "Field '%s' takes one entry only."
constexpr uint16_t kNotUnique = 16680;       // "Field '%s': another record has the entry '%s' already."
constexpr uint16_t kNotATerm = 16681;        // "Field '%s': '%s' is not a term of the thesaurus."
constexpr uint16_t kRequired = 16500;        // "Required field '%s' cannot be empty."

class Check {
 public:
  Check(CDBHeader& header, CFValueList* values, uint16_t fno, const FLDDEF& field, std::string_view entry,
        uint16_t* refused)
      : header_(header), values_(values), fno_(fno), field_(field), entry_(entry), refused_(refused),
        st_(header.Database().State()) {}

  // A refusal with its message; `bound` fills a third place in the text.
  STATUS Refuse(STATUS status, uint16_t check, uint16_t id, std::string_view bound = {}) {
    if (refused_) *refused_ = check;
    ERRORDESC& err = st_.Err();
    engine::raiseError(err, id, ERRSEV_INPUT, field_.name, std::string(entry_));
    err.fieldNo = fno_;
    std::string text;
    if (!bound.empty() && st_.ctx && wuLoadString(*st_.ctx, text, id, field_.name, std::string(entry_),
                                                  std::string(bound)) == ST_OK)
      err.SetErrStg(std::move(text));
    return status;
  }

  CDBHeader& header_;
  CFValueList* values_;
  uint16_t fno_;
  const FLDDEF& field_;
  std::string_view entry_;
  uint16_t* refused_;
  engine::DatabaseState& st_;
};

std::string boundText(const CTX* ctx, const TYPEDVAL& v) {
  std::string out;
  if (v.type == FT_NUMBER && ctx) intlFormatNumber(*ctx, v.number, 0, 0, out);
  else if (v.type == FT_DATE && ctx) intlFormatDate(*ctx, v.date, DATEFMT_SHORT, out);
  else out = v.text;
  return out;
}

int compareDates(const VDATE& a, const VDATE& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

// The entry against a bound: <0 below, 0 at, >0 above; nothing to compare
// (a bound of another kind than the entry's value) answers 0.
int compareToBound(const TYPEDVAL& value, const TYPEDVAL& bound, const engine::TermKeys& keys, std::string_view entry) {
  if (value.type == FT_NUMBER && bound.type == FT_NUMBER)
    return value.number < bound.number ? -1 : value.number > bound.number ? 1 : 0;
  if (value.type == FT_DATE && bound.type == FT_DATE) return compareDates(value.date, bound.date);
  if (value.type == 0 && bound.type == FT_TEXT) {
    engine::TermKey a, b;
    if (!keys.Make(entry, a) || !keys.Make(bound.text, b)) return 0;
    return a.sortkey < b.sortkey ? -1 : a.sortkey > b.sortkey ? 1 : 0;
  }
  return 0;
}

// The type: a number or a date read in the user's locale, and what the
// field's flags allow around it.
STATUS checkType(Check& c, std::string& result, TYPEDVAL& value) {
  const bool number = c.field_.type == FT_NUMBER, date = c.field_.type == FT_DATE;
  if ((!number && !date) || c.entry_.empty() || !c.st_.ctx) return ST_OK;
  const CTX& ctx = *c.st_.ctx;
  int consumed = 0;
  bool read = false;
  if (number) {
    read = intlParseNumber(ctx, c.entry_, value.number, &consumed) == ST_OK;
    if (read) value.type = FT_NUMBER;
  } else {
    read = intlParseDate(ctx, c.entry_, value.date, &consumed) == ST_OK;
    if (read) value.type = FT_DATE;
  }
  const bool strict = c.field_.flags & FF_STRICT_TYPE, trailing = c.field_.flags & FF_TRAILING_TEXT;
  if (!read) return strict ? c.Refuse(ST_FAIL, FVS_TYPE, number ? kNotANumber : kNotADate) : STATUS{ST_OK};
  std::string rest(c.entry_.substr(engine::utf8Offset(c.entry_, static_cast<size_t>(consumed))));
  uKillBlanks(rest);
  if (!rest.empty() && strict && !trailing) return c.Refuse(ST_FAIL, FVS_TYPE, kTrailingText);
  // Stored so that the textbase reads it as the user meant.
  if (rest.empty()) result = intlStoredValue(ctx, c.header_, c.field_.type, result);
  return ST_OK;
}

STATUS checkRange(Check& c, const TYPEDVAL& value) {
  const VALIDVAL& v = *c.field_.valid;
  if (c.entry_.empty()) return ST_OK;
  const engine::TermKeys& keys = engine::indexerOf(c.header_)->KeysOf(c.fno_);
  if ((v.flags & VF_USEMIN) && compareToBound(value, v.minimum, keys, c.entry_) < 0)
    return c.Refuse(ST_FAIL, FVS_RANGE, kBelowMinimum, boundText(c.st_.ctx, v.minimum));
  if ((v.flags & VF_USEMAX) && compareToBound(value, v.maximum, keys, c.entry_) > 0)
    return c.Refuse(ST_FAIL, FVS_RANGE, kAboveMaximum, boundText(c.st_.ctx, v.maximum));
  if ((v.flags & VF_USEMASK) && !v.mask.empty() && !engine::maskMatches(v.mask, c.entry_))
    return c.Refuse(ST_FAIL, FVS_RANGE, kMaskMismatch, v.mask);
  return ST_OK;
}

// A Link field's entry names a record of the secondary textbase.
STATUS checkLink(Check& c) {
  if (c.entry_.empty()) return ST_OK;
  CDBCtx* dbctx = c.header_.DBCtx();
  const auto& link = std::get<LinkInfoEx>(c.field_.typeInfo);
  CDBHeader* secondary = dbctx ? lnkGetLinkedTB(*dbctx, c.fno_) : nullptr;
  if (!secondary) return ST_FAIL;  // it said why
  int32_t recno = 0;
  if (!engine::recordByKey(*secondary, link.field, c.entry_, recno)) return ST_FAIL;
  return recno ? STATUS{ST_OK} : c.Refuse(ST_LINK_NOT_FOUND, FVS_LIST, kNoLinkedRecord);
}

// The validation list, or the thesaurus serving as one: the entry's own
// spelling there is the one kept.
STATUS checkList(Check& c, std::string& result) {
  const VALIDVAL& v = *c.field_.valid;
  if (v.flags & VF_THESLIST) {
    CDBCtx* thes = nullptr;
    const STATUS st = engine::openThesaurus(c.header_, c.fno_, thes, nullptr);
    if (st == ST_NO_THESAURUS || st == ST_NO_SILENT_PW) return st;
    if (st != ST_OK) return ST_FAIL;
    CDBHeader& h = *thes->engPrimaryDBh();
    const uint16_t term = h.FldNameToFldNo("Term");
    std::vector<int32_t> records;
    std::string spelling;
    if (!engine::termRecords(h, term, c.entry_, records)) return ST_FAIL;
    if (records.empty()) return c.Refuse(ST_NOT_IN_LIST, FVS_LIST, kNotATerm);
    if (!engine::store::readValue(*h.Database().State().db, records.front(), term, spelling)) return ST_FAIL;
    result = spelling.substr(0, spelling.find(kEntrySeparator));
    return ST_OK;
  }
  CXlist list;
  if (list.RedirectList(&c.header_, XLIST_VALIDATION, c.fno_) != ST_OK || list.FileToList() != ST_OK) return ST_FAIL;
  const int32_t at = c.entry_.empty() ? -1 : list.FindEntryByStgEx(c.entry_, false);
  if (at < 0 || !list.EntryInList(c.entry_)) return c.Refuse(ST_NOT_IN_LIST, FVS_LIST, kNotInList);
  // The nearest entry filed at or after the text is the one it matched.
  result = list.Entry(at).text;
  return ST_OK;
}

STATUS checkUnique(Check& c) {
  if (c.entry_.empty()) return ST_OK;
  std::string fold;
  const engine::TermKeys& keys = engine::indexerOf(c.header_)->KeysOf(c.fno_);
  fold = keys.Fold(c.entry_);
  std::vector<int32_t> holders;
  if (fold.empty() || !engine::recordsFiledAs(c.header_, c.fno_, {fold}, holders)) return fold.empty() ? ST_OK : ST_FAIL;
  const int32_t own = c.values_ ? c.values_->RecordNumber() : 0;
  for (int32_t r : holders)
    if (r != own) return c.Refuse(ST_FAIL, FVS_UNIQUE, kNotUnique);
  return ST_OK;
}

}  // namespace

STATUS vStrToVal(CDBHeader& header, CFValueList* values, uint16_t fno, std::string_view text, std::string& result,
                 TYPEDVAL* typed, uint16_t* refused) {
  TYPEDVAL value;
  if (typed) *typed = value;
  if (refused) *refused = 0;
  std::string entry(text);
  uKillBlanks(entry);
  result = entry;
  const FLDDEF* f = header.Field(fno);
  if (!f || f->Gone()) {
    engine::raiseError(header.Database().State().Err(), 16453, ERRSEV_INPUT, std::to_string(fno));  // unknown field
    return ST_FAIL;
  }
  const uint16_t checks = values ? values->FieldStatus(fno) : uint16_t{FVS_ALL};
  const VALIDVAL* v = f->valid ? &*f->valid : nullptr;
  Check c(header, values, fno, *f, entry, refused);
  STATUS st = ST_OK;
  if ((checks & FVS_TYPE) && (st = checkType(c, result, value)) != ST_OK) return st;
  if (typed) *typed = value;
  if ((checks & FVS_RANGE) && v && (v->flags & (VF_USEMIN | VF_USEMAX | VF_USEMASK)) &&
      (st = checkRange(c, value)) != ST_OK)
    return st;
  if (checks & FVS_LIST) {
    if (f->type == FT_LINK && std::holds_alternative<LinkInfoEx>(f->typeInfo)) st = checkLink(c);
    else if (v && (v->flags & VF_USEVLIST)) st = checkList(c, result);
    if (st != ST_OK) return st;
  }
  if ((checks & FVS_SINGLE) && v && (v->flags & VF_SINGLE) && values)
    if (const CFormattedValue* listed = values->FindField(&header, fno); listed && listed->EntryCount() > 1)
      return c.Refuse(ST_FAIL, FVS_SINGLE, kSingleEntry);
  if ((checks & FVS_UNIQUE) && v && (v->flags & VF_UNIQUE) && (st = checkUnique(c)) != ST_OK) return st;
  return ST_OK;
}

STATUS vValidCheckRequired(CDBHeader& header, const CFValueList& values, uint16_t& field) {
  field = 0;
  engine::DatabaseState& st = header.Database().State();
  const int32_t recno = values.RecordNumber();
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF& f = *header.Field(fno);
    if (f.Gone() || !f.valid || !(f.valid->flags & VF_FLDREQ)) continue;
    if (engine::isComputedType(f.type) || f.type == FT_AUTO_NUMBER || f.type == FT_AUTO_DATE || f.type == FT_AUTO_ID)
      continue;  // the write gives them
    std::string value;
    if (const CFormattedValue* listed = values.FindField(&header, fno)) value = listed->getData();
    else if (recno > 0 && st.db && !engine::store::readValue(*st.db, recno, fno, value)) return ST_FAIL;
    bool any = false;
    for (std::string_view e : entriesOf(value)) {
      std::string entry(e);
      uKillBlanks(entry);
      any = any || !entry.empty();
    }
    if (!any) {
      field = fno;
      engine::raiseError(st.Err(), kRequired, ERRSEV_INPUT, f.name);
      st.Err().fieldNo = fno;
      return ST_FAIL;
    }
  }
  return ST_OK;
}

STATUS CFormattedValue::olValidateEntries(size_t start, size_t length) {
  CDBHeader* header = list_ && list_->Header() ? list_->Header() : const_cast<CDBHeader*>(header_);
  if (!header) return ST_OK;
  const size_t end = start + length;
  // Entries whose characters meet the range, from the last, so that a
  // replaced entry moves nothing still to be checked.
  for (size_t n = EntryCount(); n-- > 0;) {
    const size_t from = getEntryStart(n), to = getEntryEnd(n);
    if (to < start || from > end || (from == to && length == 0 && from != start)) continue;
    std::string entry, result;
    getEntryText(from, entry);
    const STATUS st = vStrToVal(*header, list_, fno_, entry, result);
    if (st != ST_OK) return st;
    if (result != entry) replaceRawData(from, to - from, result, engine::utf8Length(result));
  }
  return ST_OK;
}
