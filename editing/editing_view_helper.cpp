// CEditingViewHelper: which boxes may be edited, the value list of the
// bound boxes, the form's check, the box factory, and the window's
// lifecycle (activation, closing, leaving a box for another).
#include "editing/editing_view_helper.h"

#include "app/app_context.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "editing/entry_validation.h"
#include "engine/calc.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/state.h"
#include "engine/values.h"
#include "forms/box_list.h"
#include "forms/boxes/display_box.h"
#include "forms/boxes/edit_box.h"
#include "platform/framework/scroll_view.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_NO_BOX_FOR_REQUIRED = 17211;  // "The selected form does not have an editable box for every required field. ..."
constexpr uint16_t IDS_NO_EDITABLE_BOX = 17212;      // "The selected form contains no editable boxes. Using Basic form."
constexpr uint16_t kLinkHidesSecondary = FF_LINK_HIDDEN | FF_LINK_CONDITION | FF_LINK_CONDITION_2;  // 0x4404
// Fields that no box need offer: hidden, read-only, deleted.
constexpr uint16_t kNotOffered = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;
constexpr uint16_t kNewEditForm = 0x0040;  // form option of forms made for the edit window

// Turns the context to the secondary textbase while it lives (a linked
// edit window's boxes name the secondary's fields).
class SecondarySwitch {
 public:
  SecondarySwitch(CDBCtx* dbctx, bool on) : dbctx_(on && dbctx && dbctx->SecondaryHeader() ? dbctx : nullptr) {
    if (dbctx_) {
      was_ = dbctx_->SecondaryActive();
      dbctx_->SetSecondaryActive(true);
    }
  }
  ~SecondarySwitch() {
    if (dbctx_) dbctx_->SetSecondaryActive(was_);
  }
  SecondarySwitch(const SecondarySwitch&) = delete;
  SecondarySwitch& operator=(const SecondarySwitch&) = delete;

 private:
  CDBCtx* dbctx_;
  bool was_ = false;
};

uint8_t UsageOfKind(uint32_t kind) {
  switch (kind) {
    case KIND_EDIT_SECONDARY: return EDIT_USAGE_LINKED;
    case KIND_RECORD_SKELETON: return EDIT_USAGE_SKELETON;
    default: return EDIT_USAGE_RECORD;
  }
}

}  // namespace

CEditingViewHelper::CEditingViewHelper(uint32_t windowKind)
    : CDisplayViewHelper(windowKind), m_usage(UsageOfKind(windowKind)) {
  m_contextMenuId = 200;
  m_formType = 1;
  m_objectKind = OBJ_FORM;
}

CEditingViewHelper::~CEditingViewHelper() = default;

CFvarTNGDoc* CEditingViewHelper::Doc() const { return dynamic_cast<CFvarTNGDoc*>(m_document); }

// --- Which boxes may be edited ------------------------------------------------------------

int CEditingViewHelper::OnComputedField(const FLDDEF& field, uint16_t fno) const {
  if (field.type == FT_LINK) return 1;
  const CDBHeader* header = GetHeader();
  return header && cFldInExpression(*header, fno, 0) ? 1 : 0;
}

void CEditingViewHelper::PrepareBoxForEditing(CBox& box) {
  const SecondarySwitch secondary(m_dbctx, m_windowKind == KIND_EDIT_SECONDARY);
  // 1-2. Only field boxes of the record area can be edited.
  box.m_state &= ~(BOXS_EDIT_FIELD | BOXS_COMPUTED | BOXS_AUTOMATIC | BOXS_RECALC);
  box.m_bound = 0;
  box.m_linkedTextbase = 0;
  const CDBHeader* header = GetHeader();
  auto* field = dynamic_cast<CEditFormattingBox*>(&box);
  bool readOnly = true;
  if (field && box.m_area == BOXA_RECORD && header) {
    // 3. The box's one editable field decides.
    readOnly = false;
    const FBOXITEM* item = box.GetEditField();
    const FLDDEF* def = item ? header->Field(item->field) : nullptr;
    if (def && !def->Gone()) {
      // 4. Its flags and type.
      box.m_state |= BOXS_EDIT_FIELD;
      if (def->flags & FF_READ_ONLY) readOnly = true;
      switch (def->type) {
        case FT_COMP_NUMBER: case FT_COMP_DATE: case FT_AUTO_NUMBER: case FT_AUTO_DATE:
          readOnly = true;
          box.m_state |= BOXS_COMPUTED | BOXS_AUTOMATIC;
          break;
        case FT_LINK:
          if ((def->flags & kLinkHidesSecondary) && (def->flags & FF_STRICT_TYPE)) readOnly = true;
          break;
        default:
          break;
      }
      if (OnComputedField(*def, item->field) == 1) box.m_state |= BOXS_RECALC;
    } else {
      // 5. No field of its own: fields of a linked textbase are shown only.
      readOnly = true;
      if (box.HasLinkedFieldItem()) box.m_state |= BOXS_COMPUTED;
    }
    // 6. An editable box takes part in the value list.
    if (!readOnly) box.m_bound = 1;
    // 7-8. The one linked textbase the box's linked fields come from.
    if (m_dbctx) {
      uint16_t last = 0;
      int count = 0;
      for (const FBOXITEM& i : box.m_items) {
        if (!i.IsFieldItem()) continue;
        const FLDDEF* own = i.linkField == 0 ? header->Field(i.field) : nullptr;
        const uint16_t through = i.linkField ? i.linkField
                                 : own && own->type == FT_LINK && !(own->flags & kLinkHidesSecondary) ? i.field
                                                                                                      : 0;
        if (!through) continue;
        const ERRORDESC before = m_dbctx->ErrorDesc();
        const bool open = lnkGetLinkedTB(*m_dbctx, through) != nullptr;
        m_dbctx->ErrorDesc() = before;  // an unreachable textbase only counts for nothing
        if (!open) continue;
        const uint16_t number = lnkGetLinkNumber(*m_dbctx, through);
        if (number != last) {
          ++count;
          last = number;
        }
      }
      if (count == 1) box.m_linkedTextbase = last;
    }
  }
  if (readOnly) {
    box.m_flags |= BOXF_LOCKED;
    box.m_interaction &= static_cast<uint8_t>(~BOXI_TYPED_INPUT);
  } else {
    box.m_flags &= static_cast<uint16_t>(~BOXF_LOCKED);
    box.m_interaction |= BOXI_TYPED_INPUT;
  }
  // 9. The field's lists and rules.
  box.ReadFieldFlags();
}

uint16_t CEditingViewHelper::QueryBoxLeave(CBox* box) {
  if (!box) return 0;
  PrepareBoxForEditing(*box);
  // 10. The box's lock.
  return CPersistentViewHelper::QueryBoxLeave(box);
}

CBox* CEditingViewHelper::FindBoxOfField(uint16_t field) const {
  CBox* found = nullptr;
  ForEachBox([&](CBox& box) {
    if (!found && box.m_bound && box.GetEditFieldNumber() == field) found = &box;
  });
  return found;
}

int CEditingViewHelper::CheckFormUsable() {
  const CDBHeader* header = GetHeader();
  if (!header) return 0;
  // The boxes are prepared now: the check needs to know which are bound.
  ForEachBox([&](CBox& box) { PrepareBoxForEditing(box); });
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
    const FLDDEF& field = *header->Field(fno);
    if ((field.flags & kNotOffered) || !field.valid || !(field.valid->flags & VF_FLDREQ)) continue;
    if (!FindBoxOfField(fno)) {
      if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, IDS_NO_BOX_FOR_REQUIRED);
      return -1;
    }
  }
  bool editable = false;
  ForEachBox([&](CBox& box) { editable = editable || (box.m_bound && box.GetEditFieldNumber() > 0); });
  if (!editable) {
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, IDS_NO_EDITABLE_BOX);
    return -1;
  }
  return 0;
}

int CEditingViewHelper::BuildValueList() {
  m_values = std::make_unique<CFValueList>();
  if (m_dbctx) m_values->Initialize(*m_dbctx);
  m_values->setUsage(m_usage);
  CDBHeader* header = EditHeader();
  m_values->BindTextbase(header);
  m_values->SetRecordNumber(std::max<int32_t>(0, m_recno));
  ForEachBox([&](CBox& box) {
    const int field = box.GetEditFieldNumber();
    if (!box.m_bound || field <= 0 || !box.Value()) return;
    box.Value()->BindField(header, static_cast<uint16_t>(field));
    m_values->AppendDataObject(box.Value());
  });
  // No record is shown yet: nothing counts as changed.
  m_values->ClearModified();
  return 0;
}

void CEditingViewHelper::ReplaceReadOnlyBoxes() {
  CBoxList& list = Context().recordBoxes;
  std::vector<CBox*> readOnly;
  ForEachBox([&](CBox& box) {
    if (dynamic_cast<CEditBox*>(&box) && !box.m_bound && !(box.m_state & BOXS_COMPUTED) &&
        box.m_area == BOXA_RECORD && box.HasContentDefinition() && box.m_kind == BOXK_FIELD)
      readOnly.push_back(&box);
  });
  for (CBox* old : readOnly) {
    // A field the user cannot change is shown as the display window shows it.
    std::unique_ptr<CBox> shown = std::make_unique<CDisplayBox>();
    shown->AttachToView(m_dbctx, this, m_view);
    shown->CopyFrom(old);
    if (m_currentBox == old) m_currentBox = nullptr;
    CBox* replacement = shown.get();
    std::unique_ptr<CBox> gone = list.Replace(old, shown);
    if (!gone) continue;
    gone->DestroyBox();
    replacement->DetachValue();
  }
  if (!readOnly.empty()) BuildTabOrder();
}

// --- The helper family's operations ---------------------------------------------------------

std::unique_ptr<CBox> CEditingViewHelper::CreateBox(uint16_t kind) {
  if (std::unique_ptr<CBox> box = CreateBoxOfKind(kind)) return box;
  auto box = std::make_unique<CEditBox>();
  if (kind == BOXK_RICH_TEXT) {
    box->m_kind = BOXK_RICH_TEXT;
    box->m_type = BOXT_RICH_TEXT;
    box->m_fixedHeight = 1;
  } else if (kind == BOXK_LINK_FIELD) {
    box->m_kind = BOXK_LINK_FIELD;
    box->m_type = BOXT_LINK_FIELD;
  }
  box->AttachToView(m_dbctx, this, m_view);
  return box;
}

int CEditingViewHelper::PrepareRunTimeValues() {
  if (CPersistentViewHelper::PrepareRunTimeValues() != 0) return -1;
  ReplaceReadOnlyBoxes();
  return BuildValueList();
}

void CEditingViewHelper::ResetForm() {
  if (m_values) {
    m_values->Clear(0);
    m_values.reset();
  }
  // Unserved: the document's choices browser of this window closes, the
  // rich-text editor lets go of it and the thesaurus browse window (kind
  // 166) closes; they come with "Choices and validation, rich and long
  // text, find and replace, spelling, the list editor" and the thesaurus.
  CPersistentViewHelper::ResetForm();
}

int CEditingViewHelper::CreateDefaultBoxes(int options) {
  m_formOptions |= kNewEditForm;
  return CPersistentViewHelper::CreateDefaultBoxes(options);
}

int CEditingViewHelper::QueryCloseForm() {
  CFvarTNGDoc* doc = Doc();
  if (doc && !doc->ConfirmLeaveRecord(m_windowKind)) return 0;
  return FireFormClose() ? 1 : 0;
}

void CEditingViewHelper::OnActivate(bool activating) {
  CPersistentViewHelper::OnActivate(activating);
  if (!activating) {
    // Unserved: this window's choices browser closes; the browser comes
    // with "Choices and validation, rich and long text, find and replace,
    // spelling, the list editor".
    return;
  }
  SetState(STATE_NEW_RECORD, m_recno == RECNO_NEW);
  SetState(STATE_NEW_RECORD_FORM, m_recno <= 0 || m_setPosition < 0);
}

int CEditingViewHelper::GoToSetPosition(int32_t position) {
  if (!CPersistentViewHelper::GoToSetPosition(position)) return 0;
  if (CFvarTNGDoc* doc = Doc()) doc->EditRecord(EDIT_AT_WINDOW, true, false);
  return 1;
}

bool CEditingViewHelper::CanLeaveForBox(CBox* box) {
  CFvarTNGDoc* doc = Doc();
  if (m_windowKind != KIND_EDIT || !doc || !box || TestState(COND_SYNCHRONISING)) return true;
  CRecordEditWindow* secondary = doc->EditWindowOfKind(KIND_EDIT_SECONDARY);
  auto* linked = secondary ? dynamic_cast<CEditingViewHelper*>(&secondary->EditHelper()) : nullptr;
  if (!linked || box->GetEditFieldNumber() == linked->GetLinkedEditField()) return true;
  return doc->ConfirmLeaveRecord(KIND_EDIT_SECONDARY);
}

int CEditingViewHelper::ValidateEntry(CBox& box, uint16_t field, const std::string& entry, std::string& result) {
  CDBHeader* header = EditHeader();
  if (!header) return 0;
  const SecondarySwitch secondary(m_dbctx, m_windowKind == KIND_EDIT_SECONDARY);
  return edtValidateEntry(dynamic_cast<CEditBox*>(&box), *header, this, m_values.get(), field, entry, result);
}

bool CEditingViewHelper::IsChanged() const {
  return PrepareSave() != 0 || (m_values && m_values->IsModified());
}
