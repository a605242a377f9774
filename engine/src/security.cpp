// Engine records: record-level security (engine/security.h) and the
// restrictions of the current password that every read, write and query
// checks (src/security.h).
#include "engine/security.h"

#include <algorithm>
#include <charconv>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/list_store.h"
#include "engine/src/store/record_store.h"

namespace {

// These numbers go to raiseError in the refusals at the end, which pass the record number or the
// field name to fill the placeholder in the text.
constexpr uint16_t kRecordHidden = 16696;     // "Record %s cannot be read: you do not have access to it."
constexpr uint16_t kFieldNotWritable = 16697; // "Field '%s' cannot be changed: ..."
constexpr uint16_t kRecordNotWritable = 16698;// "Record %s cannot be changed: ..."

bool validLevel(uint8_t flag) { return flag == RAC_WRITE || flag == RAC_READ_ONLY || flag == RAC_NONE; }

// The stricter of two levels: hidden over read-only over writable.
uint8_t stricter(uint8_t a, uint8_t b) { return std::max(a, b); }

// The current password's group; null for full access (no master password,
// the master password, or an access level not decided).
const AccCtrlGroup* currentGroup(const CDBHeader& h) {
  // A silent opening is restricted only when a silent group exists; otherwise it gets null, which
  // callers take as full access.
  if (h.accessLevel == PWL_SILENT) return h.silentExists ? &h.silentGroup : nullptr;
  // Groups run parallel to the access passwords, so a password's index is also its group's index.
  if (h.accessLevel == PWL_ACCESS) return h.acGroups.Group(h.passwordIndex);
  return nullptr;
}

// Whether the current password may see the record, for the store's
// statements that count records in lists (store::RecordVisible).
bool recordVisible(CDBHeader& header, int32_t recno, bool& visible) {
  // A record that cannot be read returns false and leaves `visible` untouched, so the result must
  // be checked first.
  uint8_t level = RAC_NONE;
  if (!engine::recordLevel(header, recno, level)) return false;
  visible = level != RAC_NONE;
  return true;
}

}  // namespace

uint8_t AccCtrlGroup::getItem(int32_t acIndex) const {
  const auto it = items_.find(acIndex);
  return it == items_.end() ? uint8_t{RAC_DEFAULT} : it->second;
}

// Anything but one of the three levels removes the entry, after which levelOf answers the group's
// default for that class.
void AccCtrlGroup::setItemACFlag(int32_t acIndex, uint8_t flag) {
  if (validLevel(flag)) items_[acIndex] = flag;
  else items_.erase(acIndex);
}

// An invalid flag falls back to writable, so this setter stores only real levels and levelOf can
// hand the default on unchecked.
void AccCtrlGroup::setDefaultPermission(uint8_t flag) { defaultAccess_ = validLevel(flag) ? flag : uint8_t{RAC_WRITE}; }

uint8_t AccCtrlGroup::levelOf(int32_t acIndex) const {
  const uint8_t flag = getItem(acIndex);
  return flag == RAC_DEFAULT ? defaultAccess_ : flag;
}

// Entries that say writable under a writable default change nothing, so such a group does not
// count as restricting and applyRecordAccess sets up no class checks for it.
bool AccCtrlGroup::Restricts() const {
  if (defaultAccess_ != RAC_WRITE) return true;
  return std::any_of(items_.begin(), items_.end(), [](const auto& item) { return item.second != RAC_WRITE; });
}

size_t AccCtrlGroupList::addGroup() {
  groups_.emplace_back();
  return groups_.size() - 1;
}

// Later groups move down by one. The matching password has to go as well, or currentGroup pairs
// the passwords after it with the wrong groups. An index out of range is ignored.
void AccCtrlGroupList::delGroup(size_t index) {
  if (index < groups_.size()) groups_.erase(groups_.begin() + static_cast<ptrdiff_t>(index));
}

bool AccCtrlGroupList::NamesClass() const {
  return std::any_of(groups_.begin(), groups_.end(), [](const AccCtrlGroup& g) { return g.NamesClass(); });
}

void CDBHeader::CanonicalizeACGroups() {
  if (acFieldNo) {
    // Keeps one group per access password, which the lookup by passwordIndex relies on.
    acGroups.Resize(accessPasswords.size());
  } else {
    // Without record classes there is nothing for a group to name.
    const uint8_t silentDefault = silentGroup.getDefaultPermission();
    // The default is read before Clear and put back afterwards, so the silent group loses its
    // class entries but keeps its general level.
    silentGroup.Clear();
    silentGroup.setDefaultPermission(silentDefault);
    acGroups.Clear();
  }
  setACFldNo();
}

// Scans the field's validation list for the entry id. No Access Control field, no open store, a
// failed read and an unknown id all give an empty string, so the caller cannot tell them apart.
std::string CFVDatabase::getACEntryByIndex(int32_t index) {
  engine::DatabaseState& st = *state_;
  std::vector<engine::store::ListRow> rows;
  if (!header_.acFieldNo || !st.db || !engine::store::listRows(*st.db, header_.acFieldNo, XLIST_VALIDATION, rows))
    return {};
  for (const auto& row : rows)
    if (row.entryId == index) return row.text;
  return {};
}

// A record whose level cannot be read is reported as hidden. rsReadSet therefore drops it from a
// saved set and counts it as dropped.
uint8_t CFVDatabase::GetRecordACLevel(int32_t recno) {
  uint8_t level = RAC_NONE;
  return engine::recordLevel(header_, recno, level) ? level : uint8_t{RAC_NONE};
}

namespace engine {

// The new restrictions are built aside and replace the state's only at the end. Call this again
// after a change to the password's group, the class list or the field flags, since the levels are
// worked out here and not on each check.
void applyRecordAccess(CDBHeader& header) {
  DatabaseState& st = header.Database().State();
  auto access = std::make_unique<RecordAccess>();
  // Field numbers start at 1, so the count itself is the last valid number.
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF& f = *header.Field(fno);
    if (!f.Gone() && (f.flags & FF_HIDDEN)) access->hiddenFields = true;
    if (!f.Gone() && (f.flags & FF_READ_ONLY)) access->readOnlyFields = true;
  }
  const AccCtrlGroup* group = currentGroup(header);
  if (group && header.acFieldNo && group->Restricts() && st.db) {
    access->acField = header.acFieldNo;
    access->defaultLevel = group->getDefaultPermission();
    std::vector<store::ListRow> rows;
    // A class list that cannot be read leaves every record at the default.
    if (store::listRows(*st.db, header.acFieldNo, XLIST_VALIDATION, rows))
      for (const auto& row : rows) {
        // Groups name classes by entry id while records hold the class text, so the level is
        // refiled here under the entry's fold. Only differences are kept: with a writable default,
        // class 3 hidden and class 5 writable, just class 3 is stored.
        const uint8_t level = group->levelOf(row.entryId);
        if (level != access->defaultLevel) access->classLevels.emplace(row.fold, level);
      }
    access->classes = true;
    access->hiddenClasses = access->defaultLevel == RAC_NONE ||
                            std::any_of(access->classLevels.begin(), access->classLevels.end(),
                                        [](const auto& c) { return c.second == RAC_NONE; });
    // The store's counts need the callback only when some record can be hidden. It holds the
    // header by reference, so the header must outlive its use.
    if (access->hiddenClasses)
      st.db->UseRecordVisible(
          [&header](int32_t recno, bool& visible) { return recordVisible(header, recno, visible); });
  }
  // A null pointer stands for no restrictions at all. The object may also exist for field flags
  // alone, which is why the record checks test `classes` as well as the pointer.
  if (access->classes || access->hiddenFields || access->readOnlyFields) st.access = std::move(access);
  else st.access.reset();
}

uint8_t levelOfClassValue(CDBHeader& header, std::string_view acValue) {
  DatabaseState& st = header.Database().State();
  const uint8_t own = st.readOnly ? uint8_t{RAC_READ_ONLY} : uint8_t{RAC_WRITE};
  const RecordAccess* a = st.access.get();
  if (!a || !a->classes) return own;
  const std::vector<std::string_view> entries = entriesOf(acValue);
  // A record of no class (or of none the list knows) takes the default; a
  // record of several classes the strictest of theirs.
  uint8_t level = entries.empty() ? a->defaultLevel : uint8_t{RAC_WRITE};
  // The entries are folded with the Access Control field's own keys so that they can match the
  // folds taken from the class list.
  const TermKeys& keys = indexerOf(header)->KeysOf(a->acField);
  std::string fold;
  for (std::string_view e : entries) {
    if (!keys.FoldOf(e, fold)) {
      level = stricter(level, a->defaultLevel);
      continue;
    }
    // Say the default is read-only, class A is writable and class B hidden. A record of A is
    // writable, since the default is not mixed in; A with an unlisted class is read-only; A with B
    // is hidden.
    const auto it = a->classLevels.find(fold);
    level = stricter(level, it == a->classLevels.end() ? a->defaultLevel : it->second);
  }
  // A read-only textbase caps the result, so a class that grants writing still yields read-only.
  return stricter(level, own);
}

bool recordLevel(CDBHeader& header, int32_t recno, uint8_t& level) {
  DatabaseState& st = header.Database().State();
  const RecordAccess* a = st.access.get();
  // Without class restrictions the level is the same for every record, so nothing is read from the
  // store.
  if (!a || !a->classes) {
    level = st.readOnly ? uint8_t{RAC_READ_ONLY} : uint8_t{RAC_WRITE};
    return true;
  }
  level = RAC_NONE;
  std::string value;
  if (!st.db || !store::readValue(*st.db, recno, a->acField, value)) return false;
  level = levelOfClassValue(header, value);
  return true;
}

bool hidesRecords(const DatabaseState& st) { return st.access && st.access->hiddenClasses; }
bool hidesFields(const DatabaseState& st) { return st.access && st.access->hiddenFields; }

bool dropHiddenRecords(CDBHeader& header, std::vector<int32_t>& recnos) {
  if (!hidesRecords(header.Database().State())) return true;
  bool ok = true;
  // After the first failed read `ok` stops further reads and `level` stays RAC_NONE, so the
  // failing record and all after it are removed. On false the list holds just the visible records
  // found before the failure.
  std::erase_if(recnos, [&](int32_t recno) {
    uint8_t level = RAC_NONE;
    if (ok && !recordLevel(header, recno, level)) ok = false;
    return level == RAC_NONE;
  });
  return ok;
}

std::string groupText(const AccCtrlGroup& group) {
  std::string out = std::to_string(group.getDefaultPermission());
  // The first entry is preceded by a colon and later ones by a comma; a group without entries is
  // written as its default alone.
  char sep = ':';
  for (const auto& [index, flag] : group.Items()) {
    out += sep + std::to_string(index) + "=" + std::to_string(flag);
    sep = ',';
  }
  return out;
}

bool parseGroupText(std::string_view text, AccCtrlGroup& group) {
  // The group is cleared first and filled while parsing, so after a refusal it may be partly
  // filled and should not be used.
  group.Clear();
  // The whole piece must be digits: from_chars fails on empty text, and the end check refuses
  // trailing characters. The range check comes before the callers' casts, so 258 is refused
  // instead of being cut to 2.
  const auto number = [](std::string_view t, int64_t max, int64_t& out) {
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && end == t.data() + t.size() && out >= 0 && out <= max;
  };
  const size_t colon = text.find(':');
  int64_t value = 0;
  if (!number(text.substr(0, colon), 255, value) || !validLevel(static_cast<uint8_t>(value))) return false;
  group.setDefaultPermission(static_cast<uint8_t>(value));
  if (colon == std::string_view::npos) return true;
  text.remove_prefix(colon + 1);
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const size_t eq = item.find('=');
    int64_t index = 0;
    // The missing '=' is tested first, because substr(eq + 1) would otherwise wrap to 0 and take
    // the whole item as the flag. Index 0 is refused, and a repeated index keeps its last flag.
    if (eq == std::string_view::npos || !number(item.substr(0, eq), INT32_MAX, index) || index == 0 ||
        !number(item.substr(eq + 1), 255, value) || !validLevel(static_cast<uint8_t>(value)))
      return false;
    group.setItemACFlag(static_cast<int32_t>(index), static_cast<uint8_t>(value));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    // A comma must be followed by another item, so "4:3=8," is refused, while "4:" passes as a
    // default without entries.
    if (text.empty()) return false;
  }
  return true;
}

STATUS refuseHiddenRecord(DatabaseState& st, int32_t recno) {
  raiseError(st.Err(), kRecordHidden, ERRSEV_INPUT, recno);
  return ST_NO_READ_ACCESS;
}

STATUS refuseRecordWrite(DatabaseState& st, int32_t recno) {
  raiseError(st.Err(), kRecordNotWritable, ERRSEV_INPUT, recno);
  return ST_NO_WRITE_ACCESS;
}

// Returns the same status as a refused record; only the pending error tells the two apart.
STATUS refuseFieldWrite(DatabaseState& st, const FLDDEF& field) {
  raiseError(st.Err(), kFieldNotWritable, ERRSEV_INPUT, field.name);
  return ST_NO_WRITE_ACCESS;
}

}  // namespace engine
