// The sort dialogs' working copy and rules.
#include "textbase/sort/sort_dialog_model.h"

#include <QCollator>
#include <QString>
#include <algorithm>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"

namespace {

// Fields that never become keys: hidden for the password or deleted, and
// rich text; link fields whose linked information is hidden or depends on
// a condition reach no fields.
constexpr uint16_t kNoKeyField = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;
constexpr uint16_t kNoLinkedFields = FF_LINK_HIDDEN | FF_LINK_CONDITION | FF_LINK_CONDITION_2;
// The bits that interfile and alternate keys share with the first sort key. The exploded bit is
// left out because each key has its own.
constexpr uint8_t kFirstKeyBits = SORTF_REVERSE | SORTF_EMPTIES_LAST;
// Caps only what the options dialog shows and accepts; Refresh goes by SORTDESC::kMaxAlternates
// instead.
constexpr int kMostAlternatesInDialog = 4;

// The controls that show and edit the dialog's keys.
constexpr int kListControls[] = {
    IDC_SORT_AVAILABLE_LABEL, IDC_SORT_AVAILABLE,  IDC_SORT_ADD,         IDC_SORT_REMOVE,
    IDC_SORT_CLEAR,           IDC_SORT_KEYS,       IDC_SORT_KEYS_LABEL,  IDC_SORT_KEY_LABEL,
    IDC_SORT_UP,              IDC_SORT_DOWN,       IDC_SORT_PRIMARY_OPTIONS, IDC_SORT_REVERSE,
    IDC_SORT_EXPLODED,        IDC_SORT_EMPTIES_LAST, IDC_SORT_INTERFILE, IDC_SORT_KEYS_GROUP,
    IDC_SORT_KEY_GROUP,
};

bool NoKey(const FLDDEF& field) { return (field.flags & kNoKeyField) || field.type == FT_RICH_TEXT; }

}  // namespace

CSortDialogModel::CSortDialogModel(UINT templateId, const SORTDESC& sortOrder, bool options, bool textbaseSort)
    : m_template(templateId), m_sortOrder(sortOrder), m_options(options), m_textbaseSort(textbaseSort) {
  // The last key starts out selected, so the first Add appends; without keys this gives -1.
  m_selected = KeyCount() - 1;
}

void CSortDialogModel::SetSortOrder(const SORTDESC& sortOrder) {
  m_sortOrder = sortOrder;
  // The new order may hold fewer keys. The selection then falls back to the last one, or to -1
  // when the list is empty.
  if (m_selected >= KeyCount()) m_selected = KeyCount() - 1;
}

// Answers a reference into the working copy, so assigning to it changes the sort order. The cases
// here, in KeysOf and in Capacity must name the same list for a template, or a count would be
// applied to the wrong array.
uint8_t& CSortDialogModel::CountOf() {
  switch (m_template) {
    case IDD_SORT_INTERFILE: return m_sortOrder.interfileCount;
    case IDD_PRIMARY_SORT_OPTIONS: return m_sortOrder.alternateCount;
    default: return m_sortOrder.keyCount;
  }
}

SORTFLDID* CSortDialogModel::KeysOf() {
  switch (m_template) {
    case IDD_SORT_INTERFILE: return m_sortOrder.interfile.data();
    case IDD_PRIMARY_SORT_OPTIONS: return m_sortOrder.alternates.data();
    default: return m_sortOrder.keys.data();
  }
}

int CSortDialogModel::Capacity() const {
  switch (m_template) {
    case IDD_SORT_INTERFILE: return static_cast<int>(SORTDESC::kMaxInterfile);
    case IDD_PRIMARY_SORT_OPTIONS: return kMostAlternatesInDialog;
    default: return static_cast<int>(SORTDESC::kMaxKeys);
  }
}

int CSortDialogModel::KeyCount() const {
  // The cast only serves to reach the non-const CountOf; nothing is written. The minimum keeps a
  // stored count from exceeding the dialog's capacity: an alternate count of 5 reads as 4 here.
  return std::min<int>(const_cast<CSortDialogModel*>(this)->CountOf(), Capacity());
}

// The index is not checked; callers keep it from 0 to KeyCount() - 1.
const SORTFLDID& CSortDialogModel::Key(int index) const { return KeysOf()[index]; }

void CSortDialogModel::Select(int index) { m_selected = index >= 0 && index < KeyCount() ? index : -1; }

void CSortDialogModel::Add(uint32_t data) {
  const int count = KeyCount();
  // Besides refusing a further key, this guarantees that the slot at `count`, which the shift
  // below writes to, exists.
  if (count >= Capacity()) return;
  SORTFLDID key;
  key.field = static_cast<uint16_t>(data & 0xFFFF);
  key.linkField = static_cast<uint16_t>(data >> 16);
  // The bits come from the first sort key even when the dialog edits interfile or alternate keys.
  // With no sort key yet, the new key keeps its initial flags.
  if (m_sortOrder.keyCount > 0) key.flags = m_sortOrder.keys[0].flags & kFirstKeyBits;
  SORTFLDID* keys = KeysOf();
  const int at = m_selected < 0 ? 0 : m_selected + 1;
  // Runs from the end down so that no key is overwritten before it has moved. With three keys and
  // key 0 selected, `at` is 1: key 2 goes to slot 3, key 1 to slot 2, and slot 1 is free.
  for (int i = count; i > at; --i) keys[i] = keys[i - 1];
  keys[at] = key;
  CountOf() = static_cast<uint8_t>(count + 1);
  m_selected = at;
}

SORTFLDID CSortDialogModel::Remove() {
  const int count = KeyCount();
  if (m_selected < 0 || m_selected >= count) return {};
  SORTFLDID* keys = KeysOf();
  // Copied before the shift below overwrites its slot.
  const SORTFLDID removed = keys[m_selected];
  for (int i = m_selected; i + 1 < count; ++i) keys[i] = keys[i + 1];
  keys[count - 1] = SORTFLDID();
  CountOf() = static_cast<uint8_t>(count - 1);
  if (count - 1 == 0) {
    m_selected = -1;
    // Interfile and alternate keys accompany the first sort key, so losing the last sort key drops
    // them too and sets the kind back to sorting by fields.
    if (EditsSortKeys()) Clear();
  } else if (m_selected >= count - 1) {
    // Only needed when the last key was removed: with three keys and key 2 selected, the selection
    // becomes 1. Otherwise the index stays and now means the key that followed.
    m_selected = count - 2;
  }
  return removed;
}

void CSortDialogModel::Clear() {
  if (EditsSortKeys()) {
    m_sortOrder.kind = SORTK_FIELDS;
    // Only the counts are reset. The old entries stay in the arrays, where the counts keep them
    // from being read.
    m_sortOrder.keyCount = 0;
    m_sortOrder.interfileCount = 0;
    m_sortOrder.alternateCount = 0;
  } else {
    CountOf() = 0;
  }
  m_selected = -1;
}

void CSortDialogModel::MoveUp() {
  if (m_selected <= 0 || m_selected >= KeyCount()) return;
  // The selection moves along with the key, so repeated calls carry the same key upwards. A swap
  // into place 0 makes another key the first, whose bits Add and Refresh then hand on.
  std::swap(KeysOf()[m_selected], KeysOf()[m_selected - 1]);
  --m_selected;
}

void CSortDialogModel::MoveDown() {
  if (m_selected < 0 || m_selected + 1 >= KeyCount()) return;
  std::swap(KeysOf()[m_selected], KeysOf()[m_selected + 1]);
  ++m_selected;
}

void CSortDialogModel::SetKeyFlag(uint8_t flag, bool on) {
  if (m_selected < 0 || m_selected >= KeyCount()) return;
  SORTFLDID& key = KeysOf()[m_selected];
  // The bit operations yield an int, hence the casts back to the flag's byte; the key's other
  // flags are kept.
  key.flags = on ? static_cast<uint8_t>(key.flags | flag) : static_cast<uint8_t>(key.flags & ~flag);
}

void CSortDialogModel::Refresh() {
  // Without a sort key there are no bits to hand on, and keys[0] may be a leftover entry.
  if (!EditsSortKeys() || m_sortOrder.keyCount == 0) return;
  const uint8_t bits = m_sortOrder.keys[0].flags & kFirstKeyBits;
  // Replaces just the two shared bits. If the first key has only empties last (4), a key with
  // reverse and exploded (3) becomes 6: reverse goes, exploded stays, empties last is added.
  const auto follow = [bits](SORTFLDID& key) { key.flags = static_cast<uint8_t>((key.flags & ~kFirstKeyBits) | bits); };
  for (size_t i = 0; i < std::min<size_t>(m_sortOrder.interfileCount, SORTDESC::kMaxInterfile); ++i)
    follow(m_sortOrder.interfile[i]);
  for (size_t i = 0; i < std::min<size_t>(m_sortOrder.alternateCount, SORTDESC::kMaxAlternates); ++i)
    follow(m_sortOrder.alternates[i]);
}

bool CSortDialogModel::ListDisabled() const {
  return m_sortOrder.kind == SORTK_TEXTBASE || m_sortOrder.kind == SORTK_UNSORTED || m_sortOrder.kind == SORTK_RELEVANCE;
}

bool CSortDialogModel::InUse(uint16_t field, uint16_t linkField) const {
  // Both numbers must match: field 3 of the textbase itself (link 0) and field 3 reached through a
  // link are different keys.
  const auto names = [&](const SORTFLDID& key) { return key.field == field && key.linkField == linkField; };
  const int sortKeys = std::min<int>(m_sortOrder.keyCount, static_cast<int>(SORTDESC::kMaxKeys));
  if (EditsSortKeys()) return std::any_of(m_sortOrder.keys.begin(), m_sortOrder.keys.begin() + sortKeys, names);
  // The interfile and alternate dialogs rule out only the first sort key; the later sort keys may
  // still be chosen there.
  if (sortKeys > 0 && names(m_sortOrder.keys[0])) return true;
  const SORTFLDID* keys = KeysOf();
  return std::any_of(keys, keys + KeyCount(), names);
}

std::vector<SORTFIELDCHOICE> CSortDialogModel::AvailableFields(CDBCtx& db, bool sorted) const {
  std::vector<SORTFIELDCHOICE> fields;
  CDBHeader* header = db.engPrimaryDBh();
  if (!header) return fields;
  // Field numbers start at 1, and link number 0 marks a field of the textbase itself.
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
    const FLDDEF& field = *header->Field(fno);
    if (!NoKey(field) && !InUse(fno, 0)) fields.push_back({field.name, fno});
  }
  for (uint16_t link = 1; link <= header->FieldCount(); ++link) {
    const FLDDEF& field = *header->Field(link);
    if (field.type != FT_LINK || field.Gone() || (field.flags & kNoLinkedFields)) continue;
    CDBHeader* linked = lnkGetLinkedTB(db, link);
    if (!linked) {
      // A linked textbase out of reach offers no fields; the list says no more.
      db.ErrorDesc().Clear();
      continue;
    }
    for (uint16_t fno = 1; fno <= linked->FieldCount(); ++fno) {
      std::string name;
      // The name is looked up last, only for fields that can be offered, and a field whose name
      // cannot be had is left out.
      if (NoKey(*linked->Field(fno)) || InUse(fno, link) || !lnkGetLinkFieldName(db, fno, link, name)) continue;
      // Add takes this value apart again: field 5 through link field 2 is 0x00020005.
      fields.push_back({std::move(name), static_cast<uint32_t>(fno) | (static_cast<uint32_t>(link) << 16)});
    }
  }
  if (sorted) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort ignores case, and being stable it leaves names that compare equal in field order,
    // with the textbase's own fields first.
    std::stable_sort(fields.begin(), fields.end(), [&](const SORTFIELDCHOICE& a, const SORTFIELDCHOICE& b) {
      return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
  }
  return fields;
}

std::vector<std::pair<int, bool>> CSortDialogModel::ControlStates(bool fieldChosen) const {
  std::vector<std::pair<int, bool>> states;
  // Pairs are appended in order and a control may occur twice, so they must be applied in sequence
  // with the later state winning.
  const auto set = [&states](int id, bool on) { states.emplace_back(id, on); };
  if (ListDisabled()) {
    for (const int id : kListControls) set(id, false);
  } else {
    const int count = KeyCount();
    const bool hasKeys = count > 0;
    const bool full = IsFull();
    set(IDC_SORT_AVAILABLE_LABEL, true);
    set(IDC_SORT_KEYS_GROUP, true);
    set(IDC_SORT_AVAILABLE, !full);
    // These depend on there being keys, not on a selected one. For the key label this is
    // provisional: without a selection the branch further down appends a second pair that turns it
    // off.
    for (const int id : {IDC_SORT_KEYS, IDC_SORT_KEYS_LABEL, IDC_SORT_KEY_LABEL, IDC_SORT_CLEAR,
                         IDC_SORT_PRIMARY_OPTIONS})
      set(id, hasKeys);
    set(IDC_SORT_ADD, !full && fieldChosen);
    if (m_selected >= 0 && m_selected < count) {
      switch (m_template) {
        case IDD_SORT_ORDER:
          for (const int id : {IDC_SORT_REVERSE, IDC_SORT_EXPLODED, IDC_SORT_EMPTIES_LAST, IDC_SORT_KEY_GROUP})
            set(id, true);
          break;
        case IDD_TEXTBASE_SORT_ORDER:
          for (const int id : {IDC_SORT_REVERSE, IDC_SORT_EMPTIES_LAST, IDC_SORT_KEY_GROUP}) set(id, true);
          break;
        // Interfile and alternate keys get reverse and empties last from the first sort key, so
        // only the exploded choice is set here, and it is on only when the caller allows options.
        default:
          set(IDC_SORT_EXPLODED, m_options);
          set(IDC_SORT_KEY_GROUP, m_options);
          break;
      }
      set(IDC_SORT_REMOVE, true);
      set(IDC_SORT_KEY_OPTIONS, true);
      set(IDC_SORT_UP, m_selected > 0);
      set(IDC_SORT_DOWN, m_selected < count - 1);
      set(IDC_SORT_INTERFILE, m_sortOrder.keyCount > 0 && m_options);
    } else {
      for (const int id : {IDC_SORT_REVERSE, IDC_SORT_EXPLODED, IDC_SORT_EMPTIES_LAST, IDC_SORT_KEY_GROUP,
                           IDC_SORT_KEY_LABEL, IDC_SORT_UP, IDC_SORT_DOWN, IDC_SORT_REMOVE, IDC_SORT_INTERFILE,
                           IDC_SORT_KEY_OPTIONS})
        set(id, false);
    }
  }
  // The choices that only report sorts have.
  set(IDC_SORT_OMIT, m_options);
  set(IDC_SORT_UNSORTED, m_options);
  set(IDC_SORT_TEXTBASE, m_options && m_textbaseSort);
  return states;
}
