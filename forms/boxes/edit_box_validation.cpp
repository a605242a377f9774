// Form boxes: the edit box's checks: expansion through the field's
// substitution list or thesaurus, the one-entry rule, each entry through
// the editing helper's validation, and the entries the record held, which
// pass as they are.
#include <QTextDocument>
#include <algorithm>

#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/util.h"
#include "engine/valid.h"
#include "engine/values.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "forms/form_document.h"
#include "forms/form_view_helper.h"

namespace {

constexpr uint16_t IDS_MULTIPLE_ENTRIES = 16506;  // "Multiple entries are not permitted in field '%s'."
constexpr uint16_t IDS_THESAURUS_MISSING = 16510; // "Field '%s' uses a thesaurus as a validation list, and ..."

}  // namespace

std::string CEditBox::GetTypedEntry(int start, int end) const {
  if (HasForcedValue()) {
    const CBoxContents* contents = Contents();
    return contents && contents->Exists() ? contents->Text().toStdString() : std::string();
  }
  // The whole entry: a correction replaces all of it, so none of it may be
  // left out of what is checked.
  const QString text = ControlText().mid(start, std::max(0, end - start));
  std::string entry = text.toStdString();
  uKillTrailingBlanks(entry);
  return entry;
}

void CEditBox::ReplaceEntry(int start, int end, const std::string& text) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return;
  contents->SetSelection(start, end);
  AdjustSelection(ADJUST_TYPE);
  contents->ReplaceSelection(QString::fromStdString(text), true);
  contents->SetModified(true);
  CommitEdit(1);
}

int CEditBox::ValidateValue(int all, int) {
  // 1. Nothing to check in a box the user cannot change.
  if (IsReadOnly() && !HasForcedValue()) return 0;
  CFormWindowViewHelper* helper = Helper();
  const FLDDEF* field = EditFieldDef();
  const FBOXITEM* item = GetEditField();
  if (!helper || !field || !item) return 0;
  const uint16_t flags = ValidationFlags();
  // 2. An unchanged box is checked only where the field's rules ask it of a
  // new record.
  const bool autoId = field->type == FT_AUTO_ID && helper->GetRecno() <= 0 && (flags & VF_UNIQUE);
  if (!IsModified(1)) {
    const bool newRecord = helper->GetRecno() == RECNO_NEW && (flags & VF_UNIQUE);
    if (!newRecord && !autoId) return 0;
  }
  // 3. Rich text as a whole.
  if (HasForcedValue()) return CommitRichText(0);
  // 4. The marks where they belong.
  NormalizeSeparators();
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return 0;
  const int caret = contents->GetCaretIndex();
  // 5. Expansion, the last entry first so that earlier ranges stay as they are.
  if (m_substitution || m_validation || autoId) {
    if (all) {
      auto ranges = EntryRanges();
      for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        if (ExpandEntry(it->first, it->second) < 0) break;
    } else {
      const auto [start, end] = EntryRangeAt(caret);
      ExpandEntry(start, end);
    }
  }
  int rejectedAt = -1;
  // 6. The rules.
  if (m_validation) {
    const auto ranges = EntryRanges();
    if ((flags & VF_SINGLE) && ranges.size() >= 2) {
      if (CDBCtx* dbctx = DbCtx()) dbctx->ErrorDesc().SetError(IDS_MULTIPLE_ENTRIES, 0, ERRSEV_INPUT, field->name);
      rejectedAt = ranges[1].first;
    } else if (all) {
      // Each check may correct its entry: the ranges are taken afresh.
      for (size_t i = 0; i < EntryRanges().size(); ++i) {
        const auto range = EntryRanges()[i];
        if (!ValidateTypedEntry(range.first, range.second)) {
          rejectedAt = EntryRanges()[std::min(i, EntryRanges().size() - 1)].first;
          break;
        }
      }
    } else {
      const auto [start, end] = EntryRangeAt(std::min(caret, GetTextLength()));
      if (!ValidateTypedEntry(start, end)) rejectedAt = start;
    }
  }
  // 7. The caret on the entry refused.
  if (rejectedAt >= 0) {
    contents->SetSelection(rejectedAt, rejectedAt);
    ScrollToCaret(1);
    EnsureVisible();
  }
  // 8. Computed fields follow the change.
  if ((helper->m_helperFlags & HELPER_COMPUTED_PENDING) || (m_state & BOXS_RECALC)) helper->LoadRecordValues(false);
  return rejectedAt >= 0 ? -1 : 0;
}

int CEditBox::ExpandEntry(int start, int end) {
  CFormWindowViewHelper* helper = Helper();
  const FLDDEF* field = EditFieldDef();
  const FBOXITEM* item = GetEditField();
  CDBHeader* header = const_cast<CDBHeader*>(Header());
  if (!helper || !field || !item || !header) return 1;
  const std::string entry = GetTypedEntry(start, end);
  if (entry.empty()) return 1;
  std::string result;
  const STATUS status = vExpandEntry(*header, helper->GetValueList(), item->field, entry, result);
  if (status == ST_OK) {
    ReplaceEntry(start, end, result);
    return 0;
  }
  const uint16_t flags = ValidationFlags();
  const bool thesaurusList = (flags & VF_USEVLIST) && (flags & VF_THESLIST);
  CDBCtx* dbctx = DbCtx();
  if (status == VEXP_UNCHANGED || !thesaurusList) {
    // Nothing to expand, or a failure the field's rules do not depend on.
    if (status != VEXP_UNCHANGED && header->getThesErrorDBCtx()) header->getThesErrorDBCtx()->ErrorDesc().Clear();
    return 1;
  }
  if (static_cast<uint16_t>(status) == 65509 && dbctx) {
    dbctx->ErrorDesc().SetError(IDS_THESAURUS_MISSING, 0, ERRSEV_INPUT, field->name);
    fwCheckDbError(dbctx, 0, nullptr, 1);
  } else {
    fwCheckDbError(header->getThesErrorDBCtx(), 0, nullptr, 1);
  }
  return -1;
}

int CEditBox::ValidateTypedEntry(int start, int end) {
  CFormWindowViewHelper* helper = Helper();
  const FBOXITEM* item = GetEditField();
  if (!helper || !item) return 1;
  const std::string entry = GetTypedEntry(start, end);
  if (entry.empty()) return 1;
  // What the engine checks: an entry the record held only for uniqueness.
  if (CFValueList* values = helper->GetValueList()) {
    uint16_t status = static_cast<uint16_t>(values->FieldStatus(item->field) & ~FVS_ALL);
    status |= IsChoice(entry) ? FVS_UNIQUE : (FVS_UNIQUE | FVS_RANGE | FVS_TYPE | FVS_LIST);
    if (values->Usage() == VLU_SKELETON) status &= static_cast<uint16_t>(~FVS_UNIQUE);
    values->SetFieldStatus(item->field, status);
  }
  std::string result;
  m_validating = &entry;
  const int answer = helper->ValidateEntry(*this, item->field, entry, result);
  m_validating = nullptr;
  if (CFormDocument* document = helper->Document()) document->ResetChoicesBrowser();
  if (answer == -1) return 0;
  if (!result.empty() && result != entry && !HasForcedValue()) ReplaceEntry(start, end, result);
  if (m_state & BOXS_RECALC) helper->LoadRecordValues(false);
  return 1;
}

int CEditBox::CommitRichText(int) {
  // A box in the Rich Text Editor takes the editor's text first.
  if (m_viewFlags & BOXV_RICH_EDITOR)
    if (CFormWindowViewHelper* helper = Helper(); helper && helper->Document())
      helper->Document()->ApplyRichTextEditor(this);
  CommitEdit(0);
  if (!m_validation) return 0;
  if (ValidateTypedEntry(0, GetTextLength())) return 0;
  if (CBoxContents* contents = Contents(); contents && contents->Exists()) contents->SetSelection(0, 0);
  EnsureVisible();
  return -1;
}

void CEditBox::LoadChoices() {
  if (m_choicesSuspended || (!m_substitution && !m_validation)) return;
  m_choices.clear();
  for (const auto& [start, end] : EntryRanges()) {
    std::string entry = GetTypedEntry(start, end);
    if (!entry.empty()) m_choices.push_back(std::move(entry));
  }
}

void CEditBox::AddChoice(const std::string& text) { m_choices.push_back(text); }

bool CEditBox::IsChoice(const std::string& text) const {
  if (!m_substitution && !m_validation) return true;
  return std::find(m_choices.begin(), m_choices.end(), text) != m_choices.end();
}
