// The change recorders, the update map and the summary of a structure edit.
#include "admin/structure_changes.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <set>
#include <variant>
#include <vector>

#include "admin/confirm_update_dlg.h"
#include "admin/field_types.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/sortdesc.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "engine/util.h"
#include "engine/xlist.h"
#include "platform/framework/wnd.h"
#include "textbase/lists/list_entries.h"
#include "textbase/work_status_dlg.h"

namespace {

constexpr size_t kMergeLineChars = 250;

std::vector<DBCHG*> Nodes(DBCHG* list) {
  std::vector<DBCHG*> nodes;
  for (DBCHG* n = list; n; n = n->next) nodes.push_back(n);
  return nodes;
}

void Relink(DBCHG** list, const std::vector<DBCHG*>& nodes) {
  *list = nullptr;
  DBCHG** tail = list;
  for (DBCHG* n : nodes) {
    n->next = nullptr;
    *tail = n;
    tail = &n->next;
  }
}

// The fields of an edit as the change list moves them: position ->
// identity, where an identity up to kFirstNew is the field's number before
// the edit and one from kFirstNew on a field new to the edit. A delete
// removes the entry outright for a fresh header, a new field and a re-used
// slot (as the field dialog's delete does), else the entry stays.
class FieldReplay {
 public:
  static constexpr uint32_t kFirstNew = 0x10000;

  FieldReplay(uint16_t count, bool fresh) : fresh_(fresh) {
    pos_.resize(count + 1u);
    for (uint32_t i = 0; i <= count; ++i) pos_[i] = i;
  }
  uint32_t At(uint16_t fno) const { return fno < pos_.size() ? pos_[fno] : 0; }
  static bool IsNew(uint32_t id) { return id >= kFirstNew; }
  bool Outright(uint32_t id) const { return fresh_ || IsNew(id) || reused_.count(id); }
  size_t Count() const { return pos_.size() - 1; }
  // The position of an identity; 0 when it is not there.
  uint16_t Position(uint32_t id) const {
    for (size_t p = 1; p < pos_.size(); ++p)
      if (pos_[p] == id) return static_cast<uint16_t>(p);
    return 0;
  }
  // The identity a field-table node creates (an add) before Step.
  uint32_t NextNew() const { return next_; }

  void Step(const DBCHG& n) {
    if (n.code != CHGC_FIELD_TABLE) return;
    const size_t f = n.fno;
    switch (n.subKind) {
      case CHG_INSERT_FIELD:
        pos_.insert(pos_.begin() + static_cast<std::ptrdiff_t>(std::clamp<size_t>(f, 1, pos_.size())), next_++);
        break;
      case CHG_REUSE_DELETED:
        if (f >= 1 && f < pos_.size()) reused_.insert(pos_[f]);
        break;
      case CHG_DELETE:
        if (f >= 1 && f < pos_.size() && Outright(pos_[f])) pos_.erase(pos_.begin() + static_cast<std::ptrdiff_t>(f));
        break;
      case CHG_MOVE_UP:
        if (f >= 2 && f < pos_.size()) std::swap(pos_[f], pos_[f - 1]);
        break;
      case CHG_MOVE_DOWN:
        if (f >= 1 && f + 1 < pos_.size()) std::swap(pos_[f], pos_[f + 1]);
        break;
      default: break;
    }
  }

 private:
  std::vector<uint32_t> pos_;
  std::set<uint32_t> reused_;
  uint32_t next_ = kFirstNew;
  bool fresh_;
};

// A field new to the edit was removed outright: its nodes go (its add, its
// changes and the moves that passed it), and the nodes recorded while it
// stood before later fields are numbered as if it never had.
// The identity of field `fno` at the list's end: a field new to the edit
// or one the textbase had. `count` is the header's field count now.
uint32_t IdentityAt(DBCHG* list, size_t count, bool fresh, uint16_t fno) {
  std::vector<DBCHG*> nodes = Nodes(list);
  FieldReplay replay(static_cast<uint16_t>(count + nodes.size() + 2), fresh);
  for (DBCHG* n : nodes) replay.Step(*n);
  return replay.At(fno);
}

void DropNewField(DBCHG** list, size_t count, bool fresh, uint16_t fno) {
  std::vector<DBCHG*> nodes = Nodes(*list);
  const uint16_t size = static_cast<uint16_t>(count + nodes.size() + 2);
  FieldReplay first(size, fresh);
  for (DBCHG* n : nodes) first.Step(*n);
  const uint32_t gone = first.At(fno);
  if (!FieldReplay::IsNew(gone)) return;
  FieldReplay again(size, fresh);
  std::vector<DBCHG*> kept;
  for (DBCHG* n : nodes) {
    const uint16_t at = again.Position(gone);
    bool drop = again.At(n->fno) == gone;
    if (n->code == CHGC_FIELD_TABLE) {
      if (n->subKind == CHG_INSERT_FIELD) drop = again.NextNew() == gone;
      if (n->subKind == CHG_MOVE_UP && n->fno >= 2 && again.At(n->fno - 1) == gone) drop = true;
      if (n->subKind == CHG_MOVE_DOWN && again.At(n->fno + 1) == gone) drop = true;
    }
    again.Step(*n);
    if (drop) {
      delete n;
      continue;
    }
    if (at && n->fno > at) --n->fno;
    kept.push_back(n);
  }
  Relink(list, kept);
}

void SetBits(uint16_t& word, uint16_t bits, bool on) {
  word = static_cast<uint16_t>(on ? (word | bits) : (word & ~bits));
}
void SetBits(uint8_t& byte, uint8_t bits, bool on) { byte = static_cast<uint8_t>(on ? (byte | bits) : (byte & ~bits)); }

VALIDVAL& Valid(FLDDEF& def) {
  if (!def.valid) def.valid.emplace();
  return *def.valid;
}

bool IsTextLike(uint8_t type) {
  return type == FT_TEXT || type == FT_LINK || type == FT_CODE || type == FT_AUTO_ID || type == FT_RICH_TEXT;
}

void ChangeType(CDBHeader& header, uint16_t fno, FLDDEF& def, uint8_t type) {
  if (def.type == type) return;
  const bool made = def.type == 0;  // a new field made as a change of type
  def.typeInfo = std::monostate();
  CFVDatabase& db = header.Database();
  if (def.flags & FF_SUBSTITUTION) {
    def.flags &= static_cast<uint16_t>(~FF_SUBSTITUTION);
    db.RemoveXList(XLIST_SUBSTITUTION, fno);
  }
  def.type = type;
  def.flags &= static_cast<uint16_t>(~(FF_TRAILING_TEXT | FF_STRICT_TYPE));
  // The index choices the new type allows stay as the user made them; a
  // new field takes its type's.
  def.indexFlags = made ? dbDefaultIndexFlags(type) : admIndexFlagsForType(def.indexFlags, type);
  if (def.valid && (def.valid->flags & VF_USEVLIST)) db.RemoveXList(XLIST_VALIDATION, fno);
  if (def.valid) def.valid->Clear();
  if (type == FT_LINK || type == FT_AUTO_ID || type == FT_RICH_TEXT) Valid(def).flags = VF_SINGLE;
  if (type == FT_ACCESS_CONTROL) Valid(def).flags = VF_SINGLE | VF_USEVLIST;
  switch (type) {
    case FT_COMP_NUMBER: def.typeInfo = CALCINFO{66, 0, {}}; break;
    case FT_COMP_DATE: def.typeInfo = CALCINFO{33, 0, {}}; break;
    case FT_LINK: def.typeInfo = LinkInfoEx(); break;
    case FT_AUTO_NUMBER: def.typeInfo = AUTONUMBINFO{2, 1, 1}; break;
    case FT_AUTO_DATE: def.typeInfo = AUTODATEINFO{0x221, 1, 1}; break;
    default: break;
  }
  header.setACFldNo();
}

// Exchanges the field numbers a and b in a sort key group.
void SwapKeys(SORTFLDID* keys, size_t count, uint16_t a, uint16_t b) {
  // A key through a link names our field as its link field.
  for (size_t i = 0; i < count; ++i) {
    uint16_t& ours = keys[i].linkField ? keys[i].linkField : keys[i].field;
    if (ours == a) ours = b;
    else if (ours == b) ours = a;
  }
}

void SwapNumber(uint16_t& n, uint16_t a, uint16_t b) {
  if (n == a) n = b;
  else if (n == b) n = a;
}

void SwapSettings(FLDPASSWD& p, uint16_t a, uint16_t b) {
  const size_t need = static_cast<size_t>(std::max(a, b)) + 1;
  if (p.fieldSettings.size() < need) p.fieldSettings.resize(need, 0);
  std::swap(p.fieldSettings[a], p.fieldSettings[b]);
}

uint8_t& Setting(FLDPASSWD& p, uint16_t fno) {
  if (p.fieldSettings.size() <= fno) p.fieldSettings.resize(fno + 1u, 0);
  return p.fieldSettings[fno];
}

FLDPASSWD* Password(CDBHeader& header, uint16_t index) {
  if (index == kSilentPassword) return &header.silent;
  return index < header.accessPasswords.size() ? &header.accessPasswords[index] : nullptr;
}

std::string Load(const CTX& ctx, uint16_t id) {
  std::string text;
  wuLoadString(ctx, text, id);
  return text;
}

}  // namespace

void admRecordChange(CDBHeader* header, uint16_t fno, uint8_t subKind, uint16_t code, DBCHG** list) {
  static_cast<void>(header);
  if (!list) return;
  auto* node = new DBCHG;
  node->fno = fno;
  node->subKind = subKind;
  node->code = code;
  DBCHG** tail = list;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

void admDropFieldChanges(DBCHG** list, uint16_t fno) {
  if (!list) return;
  std::vector<DBCHG*> kept;
  for (DBCHG* n : Nodes(*list)) {
    if (n->fno == fno) delete n;
    else kept.push_back(n);
  }
  Relink(list, kept);
}

void admAppendChangeList(DBCHG** list, DBCHG* more) {
  if (!list) return;
  DBCHG** tail = list;
  while (*tail) tail = &(*tail)->next;
  *tail = more;
}

void admAppendSummaryLine(std::string& summary, std::string_view line) {
  if (line.empty()) return;
  if (line.front() != '\r') summary += "  ";
  summary += line;
}

int admRecordLogFileChange(CDBHeader& header, uint8_t subKind, uint16_t code, uint32_t value, DBCHG** list) {
  admRecordChange(&header, 0, subKind, code, list);
  switch (code) {
    case CHGC_LOG_FIELD1: header.logField1 = static_cast<uint16_t>(value); return 0;
    case CHGC_LOG_FIELD2: header.logField2 = static_cast<uint16_t>(value); return 0;
    case CHGC_LOG_ENABLED: header.logEnabled = static_cast<uint8_t>(value); return 0;
    default: return 1;
  }
}

int admRecordHeaderChange(CDBHeader& header, uint8_t subKind, uint16_t code, uint32_t value, const void* record,
                          DBCHG** list) {
  if (code >= CHGC_LOG_FIELD1 && code <= CHGC_LOG_ENABLED)
    return admRecordLogFileChange(header, subKind, code, value, list);
  admRecordChange(&header, 0, subKind, code, list);
  switch (code) {
    case CHGC_SORT_ORDER:
      if (!record) return 1;
      header.defaultSort = static_cast<const SORTDESC*>(record)->Pack();
      return 0;
    case CHGC_DESCRIPTION:
      if (!record) return 1;
      header.description = static_cast<const std::string*>(record)->substr(0, 200);
      return 0;
    case CHGC_MAX_USERS: header.maxUsers = static_cast<uint16_t>(value); return 0;
    case CHGC_MATCH_FIELDS:
      if (!record) return 1;
      header.matchFields.Copy(*static_cast<const CMatchFields*>(record));
      return 0;
    default: return 1;
  }
}

int admRecordPasswordChange(CDBHeader& header, uint16_t fno, uint8_t subKind, uint16_t code, uint16_t index,
                            int kind, std::string_view text, DBCHG** list) {
  admRecordChange(&header, fno, subKind, code, list);
  switch (code) {
    case CHGC_MASTER_PASSWORD:
      header.masterHash.clear();
      if (subKind == CHG_CHANGE) {
        header.masterHash = uHashPassword(text);
      } else if (subKind == CHG_DELETE) {
        header.silentExists = 0;
        header.accessPasswords.clear();
        header.acGroups.Clear();
      }
      return 0;
    case CHGC_ACCESS_PASSWORD:
      if (subKind == CHG_ADD) {
        FLDPASSWD p;
        p.hash = uHashPassword(text);
        p.rights = PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS;
        header.accessPasswords.push_back(std::move(p));
        if (header.acFieldNo) header.acGroups.addGroup();
      } else if (subKind == CHG_CHANGE || subKind == CHG_RENAME) {
        if (FLDPASSWD* p = Password(header, index)) p->hash = uHashPassword(text);
      } else if (subKind == CHG_DELETE && index < header.accessPasswords.size()) {
        if (header.accessPasswords.size() > 1) {
          header.accessPasswords.erase(header.accessPasswords.begin() + index);
          if (header.acFieldNo) header.acGroups.delGroup(index);
        } else {
          header.accessPasswords.clear();
          header.acGroups.Clear();
        }
      }
      return 0;
    default: break;
  }
  FLDPASSWD* p = Password(header, index);
  if (!p) return 1;
  switch (code) {
    case CHGC_FIELD_ACCESS: {
      uint8_t& s = Setting(*p, fno);
      SetBits(s, PWF_HIDDEN | PWF_READ_ONLY, false);
      if (kind == 1) s |= PWF_HIDDEN;
      if (kind == 2) s |= PWF_READ_ONLY;
      return 0;
    }
    case CHGC_LINK_ACCESS: {
      uint8_t& s = Setting(*p, fno);
      SetBits(s, PWF_LINK_HIDDEN | PWF_LINK_READ_ONLY, false);
      if (kind == 1) s |= PWF_LINK_HIDDEN;
      if (kind == 2) s |= PWF_LINK_READ_ONLY;
      return 0;
    }
    case CHGC_READ_ONLY:
      if (kind == 1) {
        p->rights |= PWR_READ_ONLY | PWR_NO_ANNOTATION;
        SetBits(p->rights, PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS | PWR_EXCLUSIVE, false);
      } else {
        SetBits(p->rights, PWR_READ_ONLY | PWR_NO_ANNOTATION, false);
        p->rights |= PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS;
      }
      return 0;
    case CHGC_EDIT_LISTS: SetBits(p->rights, PWR_EDIT_LISTS, kind != 0); return 0;
    case CHGC_SAVE_ELEMENTS: SetBits(p->rights, PWR_SAVE_ELEMENTS, kind != 0); return 0;
    case CHGC_PERMIT_EXCLUSIVE: SetBits(p->rights, PWR_EXCLUSIVE, kind != 0); return 0;
    case CHGC_SILENT_PASSWORD:
      header.silent = FLDPASSWD();
      if (kind != 0) {
        header.silentExists = 1;
        header.silent.rights = PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS;
        header.silentGroup.setDefaultPermission();
      } else {
        header.silentExists = 0;
        header.silentGroup.Clear();
      }
      return 0;
    case CHGC_ANNOTATE: SetBits(p->rights, PWR_NO_ANNOTATION, kind == 0); return 0;
    default: return 1;
  }
}

int admRecordListChange(CDBHeader& header, uint8_t subKind, uint16_t code, std::string_view text,
                        std::string_view oldText, DBCHG** list, CWnd* dialog) {
  if (code != CHGC_STOP_WORDS && code != CHGC_ARTICLES) return 0;
  admRecordChange(&header, 0, subKind, code, list);
  if (dialog) {
    if (QWidget* widget = dialog->GetWidget()) widget->update();
    if (CWnd* parent = dialog->GetParent(); parent && parent->GetWidget()) parent->GetWidget()->update();
  }
  SLLIST& words = code == CHGC_STOP_WORDS ? header.stopWords : header.leadingArticles;
  switch (subKind) {
    case CHG_ADD: slInsertListEntry(words, text); return 0;
    case CHG_CHANGE:
      slRemoveListEntry(words, oldText);
      slInsertListEntry(words, text);
      return 0;
    case CHG_DELETE: slRemoveListEntry(words, text); return 0;
    case CHG_CLEAR: slClearList(words); return 0;
    case CHG_MERGE_FILE: break;
    default: return 0;
  }
  CTX* ctx = g_engineCtx;
  if (!ctx) return 0;
  tagTFILE* file = tFileOpen(*ctx, std::string(text), TFO_READ);
  if (!file) return 0;
  CMainFrame* frame = fwGetMainFrame();
  if (frame) frame->BeginProgress(21039, nullptr, 0);
  CMsgOutGuard quiet(*ctx, MSGOUT_LOG);
  const int kind = code == CHGC_STOP_WORDS ? LISTKIND_STOP_WORDS : LISTKIND_LEADING_ARTICLES;
  const double size = std::max<double>(1.0, static_cast<double>(tlength(file)));
  int errors = 0;
  double read = 0, shown = 0;
  txtfInitInput(file);
  std::string line;
  while (txtfReadS(line, kMergeLineChars, file, TXTREAD_DISCARD_REST) >= 0) {
    read += static_cast<double>(line.size()) + 1;
    uKillBlanks(line);
    if (!line.empty()) {
      if (!edtValidateListEntry(*ctx, kind, line)) ++errors;
      else if (!slEntryInList(words, line)) slInsertListEntry(words, line);
    }
    if (frame && (read - shown) / size >= 0.05) {
      shown = read;
      frame->SetProgress(std::min(1.0, read / size));
    }
  }
  tclose(file);
  if (frame) frame->EndProgress();
  return errors;
}

void admExchangeFieldEntries(CDBHeader& header, uint16_t a) {
  const uint16_t b = static_cast<uint16_t>(a + 1);
  if (a < 1 || b > header.FieldCount()) return;
  std::swap(header.fields[a - 1], header.fields[b - 1]);
  header.Database().ExchangeXLists(a, b);
  if (header.defaultSort.size() >= SORTDESC::kPackedSize) {
    SORTDESC sort;
    sort.Unpack(header.defaultSort);
    SwapKeys(sort.keys.data(), sort.keys.size(), a, b);
    SwapKeys(sort.interfile.data(), sort.interfile.size(), a, b);
    SwapKeys(sort.alternates.data(), sort.alternates.size(), a, b);
    header.defaultSort = sort.Pack();
  }
  SwapNumber(header.logField1, a, b);
  SwapNumber(header.logField2, a, b);
  if (!header.masterHash.empty()) {
    if (header.silentExists) SwapSettings(header.silent, a, b);
    for (FLDPASSWD& p : header.accessPasswords) SwapSettings(p, a, b);
  }
}

int admRecordFieldChange(CTX& ctx, CDBHeader& header, uint16_t fno, uint8_t subKind, uint16_t code, uint32_t value,
                         uint32_t value2, const std::string* text, const void* record, FLDDEF* work, DBCHG** list) {
  static_cast<void>(value2);
  static_cast<void>(ctx);
  if (code == CHGC_FIELD_TABLE) {
    switch (subKind) {
      case CHG_INSERT_FIELD: {
        if (fno < 1 || fno > header.FieldCount() + 1u) return 1;
        admRecordChange(&header, fno, subKind, code, list);
        FLDDEF f;
        f.name = text ? *text : std::string();
        f.type = FT_TEXT;
        f.indexFlags = 0x31B;
        header.fields.insert(header.fields.begin() + (fno - 1), std::move(f));
        header.Database().XListAddField(fno);
        header.setACFldNo();
        return 0;
      }
      case CHG_REUSE_DELETED: {
        FLDDEF* f = header.Field(fno);
        if (!f) return 1;
        admRecordChange(&header, fno, subKind, code, list);
        *f = FLDDEF();
        f->name = text ? *text : std::string();
        f->type = FT_TEXT;
        f->indexFlags = 0x31B;
        header.setACFldNo();
        return 0;
      }
      case CHG_DELETE: {
        const FLDDEF* f = header.Field(fno);
        if (!f) return 1;
        const bool outright = header.fresh || !(f->flags & FF_PRE_EXISTING);
        // A field new to the edit leaves no trace when it goes; a field the
        // textbase had keeps its delete, which the map needs.
        const size_t count = header.FieldCount();
        const bool isNew = list && FieldReplay::IsNew(IdentityAt(*list, count, header.fresh != 0, fno));
        const STATUS st = header.KillField(fno, outright ? 1 : 0);
        if (st == ST_FIELD_KILLED && isNew) DropNewField(list, count, header.fresh != 0, fno);
        else admRecordChange(&header, fno, subKind, code, list);
        header.setACFldNo();
        return st;
      }
      case CHG_MOVE_UP:
        if (fno < 2 || fno > header.FieldCount()) return 1;
        admRecordChange(&header, fno, subKind, code, list);
        admExchangeFieldEntries(header, static_cast<uint16_t>(fno - 1));
        header.setACFldNo();
        return 0;
      case CHG_MOVE_DOWN:
        if (fno < 1 || fno >= header.FieldCount()) return 1;
        admRecordChange(&header, fno, subKind, code, list);
        admExchangeFieldEntries(header, fno);
        header.setACFldNo();
        return 0;
      default: admRecordChange(&header, fno, subKind, code, list); return 1;
    }
  }
  admRecordChange(&header, fno, subKind, code, list);
  FLDDEF* def = work ? work : header.Field(fno);
  if (!def) return 1;
  const bool on = value != 0;
  CFVDatabase& db = header.Database();
  switch (code) {
    case CHGC_TYPE: ChangeType(header, fno, *def, static_cast<uint8_t>(value)); return 0;
    case CHGC_RENAME:
      if (text) def->name = *text;
      return 0;
    case CHGC_WORD:
      if (on) {
        def->indexFlags |= IF_WORD;
        if (def->type == FT_TEXT || def->type == FT_ACCESS_CONTROL || def->type == FT_CALL_NUMBER ||
            def->type == FT_RICH_TEXT)
          def->indexFlags |= IF_STOP_WORDS;
      } else {
        SetBits(def->indexFlags, IF_WORD | IF_STOP_WORDS, false);
        if (!(def->indexFlags & IF_TERM)) def->indexFlags = 0;
      }
      return 0;
    case CHGC_STOP_WORDS_USE: SetBits(def->indexFlags, IF_STOP_WORDS, on); return 0;
    case CHGC_TERM:
      if (on) {
        def->indexFlags |= IF_TERM | (dbDefaultIndexFlags(def->type) & 0xFF);
      } else {
        SetBits(def->indexFlags, IF_TERM | IF_LEADING_ARTICLES, false);
        if (!(def->indexFlags & IF_WORD)) def->indexFlags = 0;
        if (def->valid) def->valid->flags &= static_cast<uint16_t>(~VF_UNIQUE);
      }
      return 0;
    case CHGC_WORD_BY_WORD: SetBits(def->indexFlags, IF_WORD_BY_WORD, on); return 0;
    case CHGC_LEADING_ARTICLES_USE: SetBits(def->indexFlags, IF_LEADING_ARTICLES, on); return 0;
    case CHGC_NUMERIC: SetBits(def->indexFlags, IF_NUMERIC, on); return 0;
    case CHGC_TRAILING_TEXT: SetBits(def->flags, FF_TRAILING_TEXT, on); return 0;
    case CHGC_STRICT:
      if (on) def->flags |= FF_STRICT_TYPE;
      else SetBits(def->flags, FF_STRICT_TYPE | FF_TRAILING_TEXT, false);
      return 0;
    case CHGC_OVERRIDE:
      if (on) Valid(*def).flags |= VF_OVERRIDE;
      else SetBits(Valid(*def).flags, VF_OVERRIDE | VF_UPDVLIST, false);
      return 0;
    case CHGC_RANGE_MASK:
      if (on) Valid(*def).flags |= VF_ENABLE3M;
      else SetBits(Valid(*def).flags, VF_ENABLE3M | VF_OVERRIDE | VF_UPDVLIST, false);
      return 0;
    case CHGC_MINIMUM:
    case CHGC_MAXIMUM: {
      VALIDVAL& v = Valid(*def);
      const uint16_t flag = code == CHGC_MINIMUM ? VF_USEMIN : VF_USEMAX;
      TYPEDVAL& bound = code == CHGC_MINIMUM ? v.minimum : v.maximum;
      if (on && record) {
        v.flags |= flag;
        bound = *static_cast<const TYPEDVAL*>(record);
        if (IsTextLike(def->type)) bound.extra = def->indexFlags;
      } else {
        v.flags &= static_cast<uint16_t>(~flag);
        bound = TYPEDVAL();
      }
      return 0;
    }
    case CHGC_MASK:
      if (on && text) {
        Valid(*def).flags |= VF_USEMASK;
        Valid(*def).mask = *text;
      } else {
        Valid(*def).flags &= static_cast<uint16_t>(~VF_USEMASK);
        Valid(*def).mask.clear();
      }
      return 0;
    case CHGC_VALIDATION_LIST:
      if (on) {
        Valid(*def).flags |= VF_USEVLIST;
      } else {
        SetBits(Valid(*def).flags, VF_USEVLIST | VF_OVERRIDE | VF_UPDVLIST, false);
        db.RemoveXList(XLIST_VALIDATION, fno);
      }
      return 0;
    case CHGC_UPDATE_LIST: SetBits(Valid(*def).flags, VF_UPDVLIST, on); return 0;
    case CHGC_REQUIRED: SetBits(Valid(*def).flags, VF_FLDREQ, on); return 0;
    case CHGC_UNIQUE: SetBits(Valid(*def).flags, VF_UNIQUE, on); return 0;
    case CHGC_SINGLE: SetBits(Valid(*def).flags, VF_SINGLE, on); return 0;
    case CHGC_THESAURUS_LIST: SetBits(Valid(*def).flags, VF_USEVLIST | VF_THESLIST, on); return 0;
    case CHGC_SUBSTITUTION:
      if (on) {
        def->flags |= FF_SUBSTITUTION;
      } else {
        def->flags &= static_cast<uint16_t>(~FF_SUBSTITUTION);
        db.RemoveXList(XLIST_SUBSTITUTION, fno);
      }
      return 0;
    case CHGC_LINK:
      if (!record) return 1;
      def->typeInfo = *static_cast<const LinkInfoEx*>(record);
      return 0;
    case CHGC_THESAURUS:
      def->removeThesaurusBinding();
      if (subKind == CHG_CHANGE && record) {
        const auto& thes = *static_cast<const CFldThes*>(record);
        def->addThesaurusBinding(thes.folder, thes.name, header.folder);
      }
      return 0;
    case CHGC_FORMULA:
      // Off: the field has no formula any more (an emptied formula).
      if (auto* calc = std::get_if<CALCINFO>(&def->typeInfo)) calc->formula = on && text ? *text : std::string();
      return 0;
    case CHGC_NEXT_NUMBER:
      if (auto* n = std::get_if<AUTONUMBINFO>(&def->typeInfo)) n->next = value;
      return 0;
    case CHGC_INCREMENT:
      if (auto* n = std::get_if<AUTONUMBINFO>(&def->typeInfo)) n->increment = static_cast<uint16_t>(value);
      return 0;
    case CHGC_AUTODATE_WHAT:
      if (auto* d = std::get_if<AUTODATEINFO>(&def->typeInfo)) d->what = static_cast<uint8_t>(value);
      return 0;
    case CHGC_AUTODATE_WHEN:
      if (auto* d = std::get_if<AUTODATEINFO>(&def->typeInfo)) d->when = static_cast<uint8_t>(value);
      return 0;
    case CHGC_DECIMALS:
      if (auto* calc = std::get_if<CALCINFO>(&def->typeInfo); calc && def->type == FT_COMP_NUMBER)
        calc->decimals = static_cast<uint8_t>(value);
      return 0;
    case CHGC_FORMAT:
    case CHGC_DATE_FORMAT:
    case CHGC_DATE_TIME_PART: {
      uint16_t* word = nullptr;
      if (auto* calc = std::get_if<CALCINFO>(&def->typeInfo)) word = &calc->format;
      if (auto* n = std::get_if<AUTONUMBINFO>(&def->typeInfo)) word = &n->format;
      if (auto* d = std::get_if<AUTODATEINFO>(&def->typeInfo)) word = &d->format;
      if (!word) return 1;
      const uint16_t mask = code == CHGC_FORMAT ? 0xFFFF : code == CHGC_DATE_FORMAT ? 0x70 : 0x300;
      *word = static_cast<uint16_t>((*word & ~mask) | (value & mask));
      return 0;
    }
    case CHGC_VLIST_EDITED:
    case CHGC_SLIST_EDITED: return 0;
    default: return 1;
  }
}

// --- the summary -------------------------------------------------------------

namespace {

// Textbase-level notes, in the order of their lines.
struct Note {
  uint16_t string;
  bool on = false;
};

}  // namespace

std::string admBuildStructureSummary(const CTX& ctx, DBEDIT& edit, const CDBHeader& open, bool empty) {
  const CDBHeader& edited = *edit.header;
  const uint16_t oldCount = open.FieldCount();
  const uint16_t newCount = edited.FieldCount();
  const uint16_t size = static_cast<uint16_t>(std::max(oldCount, newCount) + 1);
  edit.updMap = dbIdentityUpdMap(open, size);
  edit.fieldDataDeletion = 0;
  edit.richTextRewrite = 0;
  enum { kStop, kReordered, kArticles, kLog, kPasswords, kSort, kDescription, kMaxUsers, kMatch, kNotes };
  Note notes[kNotes] = {{17450}, {17459}, {17451}, {17452}, {17453}, {17467}, {17466}, {17454}, {17473}};

  // The walk of the confirmed list: the fields as the changes moved them,
  // and what each change asks of its field.
  FieldReplay fields(oldCount, edited.fresh != 0);
  for (const DBCHG* n = edit.confirmed; n; n = n->next) {
    const uint32_t id = fields.At(n->fno);
    CFldUpdMap* entry = id >= 1 && id <= oldCount ? &edit.updMap[id] : nullptr;
    const auto flag = [&](uint32_t f) {
      if (entry) entry->setFlag(f);
    };
    switch (n->code) {
      case CHGC_TRAILING_TEXT: case CHGC_STRICT: flag(UPDF_TYPE_OPTIONS); break;
      case CHGC_OVERRIDE: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
      case CHGC_THESAURUS_LIST: flag(UPDF_VALIDATION); break;
      case CHGC_SUBSTITUTION: flag(UPDF_SUBSTITUTION); break;
      case CHGC_LINK: case 26: case 27: case 28: case 29: case 30: flag(UPDF_TYPE_DEFS); break;
      case CHGC_THESAURUS: flag(UPDF_THESAURUS); break;
      case 31: case 32: case 35: case 36: case 37: flag(UPDF_TYPE_FORMAT); break;
      case CHGC_VLIST_EDITED: flag(UPDF_VLIST_EDITED); break;
      case CHGC_SLIST_EDITED: flag(UPDF_SLIST_EDITED); break;
      case CHGC_STOP_WORDS: notes[kStop].on = true; break;
      case CHGC_ARTICLES: notes[kArticles].on = true; break;
      case CHGC_SORT_ORDER: notes[kSort].on = true; break;
      case 42: case CHGC_LOG_FIELD1: case CHGC_LOG_FIELD2: case CHGC_LOG_ENABLED: notes[kLog].on = true; break;
      case CHGC_DESCRIPTION: notes[kDescription].on = true; break;
      case CHGC_MAX_USERS: notes[kMaxUsers].on = true; break;
      case CHGC_MATCH_FIELDS: notes[kMatch].on = true; break;
      case CHGC_FIELD_TABLE:
        switch (n->subKind) {
          case CHG_DELETE:
            if (entry && !fields.Outright(id)) {
              entry->setFlag(UPDF_DELETED_DATA);
              edit.fieldDataDeletion = 1;
            }
            break;
          case CHG_REUSE_DELETED: flag(UPDF_REUSED); break;
          case CHG_MOVE_UP:
          case CHG_MOVE_DOWN:
            if (entry) notes[kReordered].on = true;
            break;
          default: break;
        }
        break;
      default:
        if (n->code >= CHGC_MASTER_PASSWORD && n->code <= CHGC_RECORD_SECURITY) notes[kPasswords].on = true;
        break;
    }
    fields.Step(*n);
  }
  for (uint16_t c = 1; c <= oldCount; ++c) edit.updMap[c].after = fields.Position(c);

  std::string summary;
  const auto line = [&](uint16_t id, const auto&... args) {
    std::string text;
    wuLoadString(ctx, text, id, args...);
    admAppendSummaryLine(summary, text);
  };
  std::vector<uint8_t> done(size + 1u, 0);
  bool moved = false, indexChanged = false;
  for (uint16_t c = 1; c <= oldCount; ++c) {
    CFldUpdMap& entry = edit.updMap[c];
    const FLDDEF& o = *open.Field(c);
    const uint16_t d = entry.after;
    const FLDDEF* n = edited.Field(d);
    // A slot that was deleted before the edit and is not re-used.
    if (o.Gone() && !(entry.testFlag(UPDF_REUSED) && n && !n->Gone())) continue;
    if (n && (n->flags & FF_DELETED)) continue;
    if (d != c) moved = true;
    if (d == 0 || entry.testFlag(UPDF_DELETED_DATA)) {
      line(17440, o.name);
      entry.markDeleted();
      entry.done = 1;
      if (d) done[d] = 1;
      continue;
    }
    entry.done = 1;
    done[d] = 1;
    if (entry.testFlag(UPDF_REUSED)) {
      line(17448, n->name);
      entry.setFlag(UPDF_NEW_FIELD);
      continue;
    }
    if (d != c) entry.setFlag(UPDF_MOVED);
    if (o.name != n->name) {
      line(17441, o.name, n->name);
      entry.markRenamed();
    }
    if (o.type != n->type) {
      line(17442, n->name, Load(ctx, static_cast<uint16_t>(20480 + o.type)), Load(ctx, static_cast<uint16_t>(20480 + n->type)));
      entry.setFlag(UPDF_TYPE_CHANGED);
      if (o.type == FT_RICH_TEXT || n->type == FT_RICH_TEXT) {
        entry.setFlag(UPDF_RICH_TEXT);
        edit.richTextRewrite = 1;
      }
    }
    const uint16_t of = o.indexFlags, nf = n->indexFlags;
    const bool nWord = nf & IF_WORD, oWord = of & IF_WORD, nTerm = nf & IF_TERM, oTerm = of & IF_TERM;
    if (of != nf) {
      indexChanged = true;
      if (nWord && !oWord) entry.setFlag(UPDF_ADD_WORDS);
      if (!nWord && oWord) entry.setFlag(UPDF_REMOVE_WORDS);
      if (nTerm && !oTerm) entry.setFlag(UPDF_ADD_TERMS);
      if (!nTerm && oTerm) entry.setFlag(UPDF_REMOVE_TERMS);
      if (((of ^ nf) & IF_STOP_WORDS) && nWord && !entry.testFlag(UPDF_ADD_WORDS))
        entry.setFlag(UPDF_SPECIAL_INDEXING | UPDF_RECREATE_WORDS);
      if (((of ^ nf) & (IF_LEADING_ARTICLES | IF_WORD_BY_WORD)) && nTerm && !entry.testFlag(UPDF_ADD_TERMS))
        entry.setFlag(UPDF_SPECIAL_INDEXING | UPDF_RECREATE_TERMS);
      // Numeric filing orders terms; the word index never reads it.
      if (((of ^ nf) & IF_NUMERIC) && nTerm && !entry.testFlag(UPDF_ADD_TERMS))
        entry.setFlag(UPDF_SPECIAL_INDEXING | UPDF_RECREATE_TERMS);
    }
    // Another type reads the field's values anew: every index it keeps is
    // made again, and the confirmation says so.
    if (entry.testFlag(UPDF_TYPE_CHANGED)) {
      indexChanged = indexChanged || nWord || nTerm;
      if (nWord && !entry.testFlag(UPDF_ADD_WORDS)) entry.setFlag(UPDF_RECREATE_WORDS);
      if (nTerm && !entry.testFlag(UPDF_ADD_TERMS)) entry.setFlag(UPDF_RECREATE_TERMS);
    }
    static const std::pair<uint32_t, uint16_t> kLines[] = {
        {UPDF_ADD_WORDS, 17444},       {UPDF_REMOVE_WORDS, 17446},   {UPDF_ADD_TERMS, 17445},
        {UPDF_REMOVE_TERMS, 17447},    {UPDF_SPECIAL_INDEXING, 17465}, {UPDF_RECREATE_WORDS, 17463},
        {UPDF_RECREATE_TERMS, 17464},  {UPDF_VALIDATION, 17449},     {UPDF_TYPE_OPTIONS, 17458},
        {UPDF_SUBSTITUTION, 17455},    {UPDF_VLIST_EDITED, 17468},   {UPDF_SLIST_EDITED, 17469},
        {UPDF_TYPE_DEFS, 17470},       {UPDF_TYPE_FORMAT, 17471},    {UPDF_THESAURUS, 17472}};
    for (const auto& [f, id] : kLines) {
      if (!entry.testFlag(f)) continue;
      if (empty && (id == 17463 || id == 17464)) continue;
      line(id, n->name);
    }
  }
  for (uint16_t b = 1; b <= newCount; ++b) {
    const FLDDEF& f = *edited.Field(b);
    if (f.Gone() || done[b]) continue;
    line(17443, f.name);
    // A new field's entry names no field of the textbase, unless the table
    // grew past the old count.
    CFldUpdMap* entry = b > oldCount && b < edit.updMap.size() ? &edit.updMap[b] : nullptr;
    if (entry) entry->setFlag(UPDF_NEW_FIELD);
    if (!empty) {
      if (f.indexFlags & IF_WORD) {
        line(17444, f.name);
        if (entry) entry->setFlag(UPDF_ADD_WORDS);
        indexChanged = true;
      }
      if (f.indexFlags & IF_TERM) {
        line(17445, f.name);
        if (entry) entry->setFlag(UPDF_ADD_TERMS);
        indexChanged = true;
      }
    }
    done[b] = 1;
  }
  for (const Note& note : notes)
    if (note.on) line(note.string);
  if (!empty && (moved || edit.fieldDataDeletion)) line(17456);
  if (!empty && indexChanged) line(17457);
  return summary;
}

int admConfirmStructureChanges(DBEDIT& edit) {
  if (edit.mode == DBEDIT_NEW || !edit.header || !edit.dbctx) return 1;
  CDBHeader* open = edit.dbctx->engPrimaryDBh();
  CTX* ctx = edit.dbctx->Ctx();
  if (!open || !ctx) return 1;
  const bool empty = open->Database().isTextbaseEmpty(0);
  const std::string summary = admBuildStructureSummary(*ctx, edit, *open, empty);
  if (summary.empty()) return 1;
  CDBDesConfirmUpdateDlg dlg(summary, fwGetMainFrame());
  const int result = dlg.DoModal();
  if (result == IDOK) open->Database().LogEvent(LOG_STRUCTURE, 0, summary.c_str());
  return result;
}
