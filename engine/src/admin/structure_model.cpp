// Engine admin: the structure edit's model (engine/structure_edit.h): the
// change list, the edit record, word lists, copies of field definitions and
// passwords, SQL identifiers, typed values, counts, and the header's own
// structure-edit operations (KillField, ResetLogF, TransferBindings).
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/header.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/sortdesc.h"
#include "engine/structure_edit.h"
#include "engine/util.h"
#include "engine/src/database_state.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/structure_store.h"

namespace store = engine::store;

// --- change list and edit record -------------------------------------------------

void dbFreeChgList(DBCHG*& list) {
  // The caller's own pointer is the cursor, taken by reference, so it ends up null and a second
  // call does nothing. The next link is read before the node that holds it is deleted.
  while (list) {
    DBCHG* next = list->next;
    delete list;
    list = next;
  }
}

DBEDIT::~DBEDIT() {
  // The confirmed list is the change list itself once the edit is confirmed.
  if (confirmed != changes) dbFreeChgList(confirmed);
  dbFreeChgList(changes);
  dbFreeChgList(committedList);
  dbFreeChgList(pendingList);
}

// Field numbers start at 1, so entry 0 stands for no field and the map needs one entry more than
// there are fields. A smaller size is raised to that: three fields with size 0 give four entries.
// Entries past the last field keep their default values.
std::vector<CFldUpdMap> dbIdentityUpdMap(const CDBHeader& open, uint16_t size) {
  std::vector<CFldUpdMap> map(std::max<size_t>(size, open.FieldCount() + size_t{1}));
  for (uint16_t i = 1; i <= open.FieldCount(); ++i) map[i].before = map[i].after = i;
  return map;
}

size_t CMatchFields::Count() const {
  // The first zero ends the list, so the numbers must stay packed at the front; KillField rebuilds
  // the array for this reason.
  size_t n = 0;
  while (n < kMax && fields[n]) ++n;
  return n;
}

// --- word lists -----------------------------------------------------------------

namespace {

std::string trimmed(std::string_view word) {
  const size_t from = word.find_first_not_of(" \t\r\n");
  if (from == std::string_view::npos) return {};
  const size_t to = word.find_last_not_of(" \t\r\n");
  return std::string(word.substr(from, to - from + 1));
}

SLLIST::const_iterator findWord(const SLLIST& list, std::string_view word) {
  // Only the searched word is trimmed here. Stored words are just lower-cased, which relies on
  // slInsertListEntry having trimmed them on the way in.
  const std::string key = intlLowerCase(trimmed(word));
  return std::find_if(list.begin(), list.end(), [&](const std::string& w) { return intlLowerCase(w) == key; });
}

}  // namespace

bool slInsertListEntry(SLLIST& list, std::string_view word) {
  std::string w = trimmed(word);
  // A blank word and a repeat in another case are both refused, so the spelling entered first
  // stays.
  if (w.empty() || findWord(list, w) != list.end()) return false;
  list.push_back(std::move(w));
  return true;
}

bool slRemoveListEntry(SLLIST& list, std::string_view word) {
  const auto it = findWord(list, word);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void slClearList(SLLIST& list) { list.clear(); }

bool slEntryInList(const SLLIST& list, std::string_view word) { return findWord(list, word) != list.end(); }

std::string slPrintList(const SLLIST& list) {
  std::string out;
  for (const std::string& w : list) out += w + "\r\n";
  return out;
}

// Returns the number of words added, not the number read: "the, a the" gives 2, because the comma
// and blank together yield no empty word and the second "the" is a repeat.
int slInitWordListFromBuff(SLLIST& list, std::string_view text) {
  int added = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // With no separator left, find_first_of gives npos; the cap at the text's size makes the rest
    // the last word, and the step past it ends the loop.
    const size_t end = std::min(text.find_first_of(" \t\r\n,", pos), text.size());
    if (end > pos && slInsertListEntry(list, text.substr(pos, end - pos))) ++added;
    pos = end + 1;
  }
  return added;
}

void dbCopyList(SLLIST& to, const SLLIST& from) { to = from; }

// --- field definitions and passwords ---------------------------------------------

std::vector<FLDDEF> dbCopyFldDefs(const CDBHeader& header) { return header.fields; }
void dbFreeFldDefs(CDBHeader& header) { header.fields.clear(); }
std::vector<FLDPASSWD> dbCopyFldPsWd(const std::vector<FLDPASSWD>& passwords) { return passwords; }
void dbFreeFldPsWd(std::vector<FLDPASSWD>& passwords) { passwords.clear(); }

// Runs of dropped characters become one underscore between kept ones: "2nd Author (ed.)" gives
// "f_2nd_author_ed". Names that differ only in case or punctuation therefore collide, and a name
// with nothing to keep gives an empty string; WriteDBSpec refuses both.
std::string trlMakeSQLIdentifier(std::string_view name) {
  std::string out;
  bool gap = false;
  for (size_t pos = 0; pos < name.size();) {
    const char32_t c = uNextChar(name, pos);
    const bool ascii = c < 0x80;
    // The no-break space (0xA0) counts as a gap like an ordinary blank, whatever tisFieldChar says
    // of it.
    const bool keep = ascii ? (std::isalnum(static_cast<int>(c)) != 0) : tisFieldChar(c) && c != 0xA0;
    if (!keep) {
      // A gap counts only once something has been written, and it is written only before the next
      // kept character, so no underscore comes from either end of the name.
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    if (ascii) out += static_cast<char>(std::tolower(static_cast<int>(c)));
    else uAppendChar(out, intlToLower(c));
  }
  if (!out.empty() && out[0] >= '0' && out[0] <= '9') out.insert(0, "f_");
  return out;
}

// --- values -----------------------------------------------------------------------

int vValCompare(const TYPEDVAL& a, const TYPEDVAL& b) {
  if (a.type != b.type) return a.type < b.type ? -1 : 1;
  if (a.type == FT_NUMBER) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  if (a.type == FT_DATE) {
    // Months stay below 13 and days below 32, so the key orders by year, month, then day:
    // 2024-01-31 gives 842047 and 2024-02-01 gives 842049. A zero month or day sorts ahead of the
    // dates within its year or month.
    const auto key = [](const VDATE& d) { return (d.year * 13 + d.month) * 32 + d.day; };
    return key(a.date) < key(b.date) ? -1 : key(a.date) > key(b.date) ? 1 : 0;
  }
  const int r = w32StrCmp(intlLowerCase(a.text), intlLowerCase(b.text));
  // A result of 2 means equal and 1 means before; any other counts as after.
  return r == 2 ? 0 : r == 1 ? -1 : 1;
}

std::string uConvertValueToString(const CDBHeader& header, const TYPEDVAL& value) {
  if (value.type == FT_NUMBER) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value.number);
    std::string text(buf, r.ptr);
    // std::to_chars ignores the locale and writes a point, so 2.5 becomes "2,5" only here.
    if (header.valueRules.decimalPoint == ",") std::replace(text.begin(), text.end(), '.', ',');
    return text;
  }
  if (value.type == FT_DATE) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", value.date.year, value.date.month, value.date.day);
    return buf;
  }
  return value.text;
}


// --- counts -------------------------------------------------------------------------

STATUS GetDeferredCounts(CDBHeader& header, int32_t counts[2]) {
  counts[0] = counts[1] = 0;
  engine::DatabaseState& st = header.Database().State();
  if (!st.db) return ST_FAIL;
  return store::deferredCounts(*st.db, counts[0], counts[1]) ? ST_OK : ST_FAIL;
}

STATUS tbfGetHeaderCounts(CDBHeader& header, int32_t& publicCount, bool& hasPrivate) {
  publicCount = 0;
  hasPrivate = false;
  engine::DatabaseState& st = header.Database().State();
  if (!st.db || !store::objectCount(*st.db, publicCount)) return ST_FAIL;
  int32_t privateCount = 0;
  // Having no user database is not an error: the private count stays 0 and hasPrivate false.
  if (store::Db* user = st.UserDb(); user && !store::objectCount(*user, privateCount)) return ST_FAIL;
  hasPrivate = privateCount > 0;
  return ST_OK;
}

STATUS dbInitAutoTextValues(CDBHeader& header) {
  engine::DatabaseState& st = header.Database().State();
  if (!st.db) return ST_FAIL;
  for (FLDDEF& f : header.fields)
    if (auto* n = std::get_if<AUTONUMBINFO>(&f.typeInfo)) {
      uint32_t next = 0;
      // The number comes from the entry's place in the table, the first being field 1.
      const uint16_t fno = static_cast<uint16_t>(&f - header.fields.data() + 1);
      // When no stored counter can be read, the definition keeps the next value it had.
      if (store::readAutoNext(*st.db, fno, next)) n->next = next;
    }
  return ST_OK;
}

// --- the header's structure-edit operations ------------------------------------------

namespace {

// A field number that names field `fno` removed: 0 for it, one less after it.
uint16_t shifted(uint16_t n, uint16_t fno) { return n == fno ? 0 : n > fno ? static_cast<uint16_t>(n - 1) : n; }

// The packed default sort with field `fno` removed: its keys on the field
// (or reached through it as a link field) are dropped, the later field
// numbers of this textbase move down one. A sort left without keys is none.
void shiftDefaultSort(std::vector<uint8_t>& packed, uint16_t fno) {
  SORTDESC sort;
  // A sort that does not unpack is left as it is.
  if (packed.empty() || !sort.Unpack(packed)) return;
  // The predicate is true for keys to keep. Behind a link field, `field` is not a number of this
  // textbase, so it is neither compared nor shifted: with field 3 removed, link 5 field 3 becomes
  // link 4 field 3.
  sort.Validate([fno](const SORTFLDID& k) { return k.linkField != fno && (k.linkField || k.field != fno); });
  auto shiftGroup = [fno](auto& group, uint8_t count) {
    for (size_t i = 0; i < count && i < group.size(); ++i) {
      SORTFLDID& k = group[i];
      if (k.linkField) k.linkField = shifted(k.linkField, fno);
      else k.field = shifted(k.field, fno);
    }
  };
  shiftGroup(sort.keys, sort.keyCount);
  shiftGroup(sort.interfile, sort.interfileCount);
  shiftGroup(sort.alternates, sort.alternateCount);
  if (sort.keyCount == 0 && (sort.kind == SORTK_FIELDS || sort.kind == SORTK_FIELDS_OMIT)) packed.clear();
  else packed = sort.Pack();
}

void dropSetting(FLDPASSWD& p, uint16_t fno) {
  // Settings are indexed by the field number itself, unlike the field table, where field `fno`
  // sits at fno - 1. A shorter list has nothing to drop.
  if (fno < p.fieldSettings.size()) p.fieldSettings.erase(p.fieldSettings.begin() + fno);
}

}  // namespace

// Without removeOutright the entry is only marked and every number stays valid. Outright removal
// moves all later fields down one, and ST_FIELD_KILLED tells the caller so; field numbers held
// elsewhere must then be adjusted.
STATUS CDBHeader::KillField(uint16_t fno, int removeOutright) {
  FLDDEF* f = Field(fno);
  if (!f) return ST_FAIL;
  if (!removeOutright) {
    f->flags |= FF_DELETED_DATA;
    setACFldNo();
    return ST_OK;
  }
  fields.erase(fields.begin() + (fno - 1));
  // Must follow the erase, since XListRemoveField takes the old last number as the new count plus
  // one. Removing field 2 of five moves the lists of 3 to 5 down to 2 to 4.
  Database().XListRemoveField(fno);
  dropSetting(silent, fno);
  for (FLDPASSWD& p : accessPasswords) dropSetting(p, fno);
  logField1 = shifted(logField1, fno);
  logField2 = shifted(logField2, fno);
  imageFolderField = shifted(imageFolderField, fno);
  shiftDefaultSort(defaultSort, fno);
  CMatchFields kept;
  size_t n = 0;
  // Copying only nonzero results closes the hole the removed field would leave, where Count would
  // stop: 2, 5, 7 without field 5 becomes 2, 6.
  for (size_t i = 0; i < matchFields.Count(); ++i)
    if (const uint16_t m = shifted(matchFields.fields[i], fno)) kept.fields[n++] = m;
  matchFields = kept;
  if (spelling.size() >= SC_FIELD_COUNT && fno <= SC_FIELD_COUNT) {
    // Entry fno - 1 belongs to field `fno`; the later ones move down and the freed last one is
    // cleared. For the last covered field nothing is copied, only cleared.
    std::copy(spelling.begin() + fno, spelling.begin() + SC_FIELD_COUNT, spelling.begin() + (fno - 1));
    spelling[SC_FIELD_COUNT - 1] = 0;
  }
  setACFldNo();
  return ST_FIELD_KILLED;
}

// Picks the first live plain text field and leaves the second log field unset; with no such field
// both stay 0.
void CDBHeader::ResetLogF() {
  logField1 = 0;
  logField2 = 0;
  for (uint16_t fno = 1; fno <= FieldCount(); ++fno)
    if (!Field(fno)->Gone() && Field(fno)->type == FT_TEXT) {
      logField1 = fno;
      break;
    }
}

void CDBHeader::TransferBindings(CDBHeader& other) {
  for (FLDDEF& f : fields) {
    if (f.Gone()) continue;
    // Matched by name because the two headers may number their fields differently; a field without
    // a namesake keeps its own bindings.
    const uint16_t o = other.FldNameToFldNo(f.name);
    if (!o) continue;
    f.thesFolder = other.Field(o)->thesFolder;
    f.thesName = other.Field(o)->thesName;
  }
}
