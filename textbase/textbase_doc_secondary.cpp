// CFvarTNGDoc: secondary records: Edit Secondary Record opens the record a
// link field of the edited record names (or a new one) in the secondary
// edit window, through the secondary-record state of the textbase
// context; a save that changes the secondary record's key hands the new
// key back to the primary record.
#include "app/app_context.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/records.h"
#include "engine/values.h"
#include "forms/box.h"
#include "forms/form_window_view.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/record_edit_window.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_REQUIRED_UNCHECKABLE = 17068;  // "Cannot create secondary record because field '%s' is required ..."
constexpr uint16_t IDS_LINK_KEY_NOT_SET = 18006;      // "The secondary textbase record you are editing has a modified link key ..."
constexpr uint16_t IDS_LINK_KEY_INVALID = 18007;      // "Link key '%s' is invalid - it does not locate a secondary record."
constexpr uint16_t IDS_REQUIRED_HIDDEN = 18012;       // "Cannot create a new secondary record because a required field ..."

CTX* Ctx(CDBCtx& db) { return db.Ctx() ? db.Ctx() : g_engineCtx; }

bool Requires(const FLDDEF& field) { return !field.Gone() && field.valid && (field.valid->flags & VF_FLDREQ); }

// A required field the password keeps the user from filling in.
bool RequiredFieldOutOfReach(const CDBHeader& header) {
  for (const FLDDEF& field : header.fields)
    if (Requires(field) && (field.flags & (FF_HIDDEN | FF_READ_ONLY))) return true;
  return false;
}

// A required link field whose keys must be checked strictly: a new record
// made here could not be given a checked key.
const FLDDEF* RequiredStrictLink(const CDBHeader& header) {
  for (const FLDDEF& field : header.fields)
    if (field.type == FT_LINK && (field.flags & FF_STRICT_TYPE) && Requires(field)) return &field;
  return nullptr;
}

std::string FirstEntry(const std::string& value) { return value.substr(0, value.find(kEntrySeparator)); }

// The link field of an edit window's box: the box's own field when it is
// one, else the link field its first linked item goes through.
uint16_t LinkFieldOfBox(const CBox& box, const CDBHeader& primary) {
  const int own = box.GetEditFieldNumber();
  const FLDDEF* field = own > 0 ? primary.Field(static_cast<uint16_t>(own)) : nullptr;
  if (field && field->type == FT_LINK) return static_cast<uint16_t>(own);
  for (const FBOXITEM& item : box.m_items)
    if (item.linkField) return item.linkField;
  return 0;
}

}  // namespace

std::string docGetLinkKey(CRecordEditWindow& window, uint16_t field, CDBCtx& dbctx) {
  CFldVal value;
  value.Initialize(dbctx);
  // A link field holding several entries names its record by the first.
  if (value.InitField(window.EditRecno(), field, window.EditValues()) == ST_OK && !value.LoadField().empty())
    return FirstEntry(value.LoadField());
  if (CTX* ctx = Ctx(dbctx)) uResetError(*ctx, &dbctx);  // a new record has nothing stored
  return window.EditRecno() > 0 ? lnkGetLinkKey(dbctx, window.EditRecno(), field) : std::string();
}

int CFvarTNGDoc::EditSecondaryRecord(CRecordEditWindow& editWindow, CBox* box) {
  if (FindViewOfKind(KIND_EDIT_SECONDARY)) {
    ActivateWindowOfKind(KIND_EDIT_SECONDARY);
    return 0;
  }
  CDBHeader* primary = m_db.engPrimaryDBh();
  CTX* ctx = Ctx(m_db);
  if (!primary || !box || !ctx) return -1;
  const uint16_t linkField = LinkFieldOfBox(*box, *primary);
  CDBHeader* secondary = linkField ? lnkGetLinkedTB(m_db, linkField) : nullptr;
  if (!secondary) {
    fwCheckDbError(&m_db, 0, nullptr, 1);
    return -1;
  }
  if (editWindow.CheckBoxes() != 0) return -1;
  const std::string key = docGetLinkKey(editWindow, linkField, m_db);
  int32_t recno = 0;  // a new secondary record
  if (!key.empty()) {
    recno = lnkGetLinkedRecnoByKey(m_db, linkField, key);
    if (recno == 0) {
      uResetError(*ctx, &m_db);
      fwReportMessage(*ctx, FWMB_ERROR, IDS_LINK_KEY_INVALID, key);
      return -1;
    }
  } else if (RequiredFieldOutOfReach(*secondary)) {
    fwReportMessage(*ctx, FWMB_ERROR, IDS_REQUIRED_HIDDEN);
    return -1;
  }

  m_db.SetSecondaryRecord(secondary, recno, linkField);
  SetSecondaryTextbase(secondary->folder, secondary->name);
  CRecordEditWindow* window = nullptr;
  {
    // The window is made, and the record read and shown, through the
    // secondary textbase.
    SecondaryAddressing addressing(m_db, true);
    const auto fail = [this] {
      CloseWindowOfKind(KIND_EDIT_SECONDARY);
      m_db.ResetSecondaryRecord();
      return -1;
    };
    auto* view = dynamic_cast<CFormWindowView*>(ShowWindowOfKind(KIND_EDIT_SECONDARY));
    window = view ? dynamic_cast<CRecordEditWindow*>(&view->Helper()) : nullptr;
    if (!window) return fail();
    if (recno > 0) {
      if (CheckRecordEditable(recno, true) != EDITABLE) return fail();
      CWaitCursor wait;
      if (window->ShowRecordAt(recno, -1, false) != 0) {
        secondary->Database().UnlockRecord(recno);
        return fail();
      }
    } else if (const FLDDEF* strict = RequiredStrictLink(*secondary)) {
      m_db.ErrorDesc().SetError(IDS_REQUIRED_UNCHECKABLE, 0, ERRSEV_INPUT, strict->name);
      fwCheckDbError(&m_db, 0, nullptr, 1);
      return fail();
    } else {
      if (window->ClearForNewRecord() != 0) return fail();
      window->EditHelper().LoadRecordValues(false);
      window->EditHelper().FocusFirstBox(true);
      window->EditHelper().FireRecordNew();
    }
    // The focus goes to the secondary field the box showed through the link.
    for (const FBOXITEM& item : box->m_items) {
      if (item.linkField != linkField) continue;
      if (CBox* target = window->FindFieldBox(item.field); target && !target->IsHidden()) target->OnGotFocus();
      break;
    }
  }
  window->NoteLinkField(linkField);
  window->EditHelper().Invalidate(false);
  return 0;
}

uint16_t CFvarTNGDoc::LinkedKeyField() const {
  const CDBHeader* primary = m_db.engPrimaryDBh();
  const FLDDEF* link = primary ? primary->Field(m_db.SecondaryLinkField()) : nullptr;
  const auto* info = link ? std::get_if<LinkInfoEx>(&link->typeInfo) : nullptr;
  return info ? info->field : 0;
}

std::string CFvarTNGDoc::ChangedLinkKey(CRecordEditWindow& window, const CFValueList& values, uint16_t keyField) {
  CDBHeader* secondary = m_db.SecondaryHeader();
  const CFormattedValue* value = secondary ? values.FindField(secondary, keyField) : nullptr;
  if (!value) return {};
  // A new record's key is new when it has one.
  const bool changed = window.EditRecno() > 0
                           ? secondary->Database().IsFieldModified(values, window.EditRecno(), keyField)
                           : !value->getData().empty();
  return changed ? FirstEntry(value->getData()) : std::string();
}

void CFvarTNGDoc::HandBackLinkKey(CRecordEditWindow& secondaryWindow, const std::string& key) {
  CRecordEditWindow* primary = EditWindowOfKind(KIND_EDIT);
  CTX* ctx = Ctx(m_db);
  const uint16_t linkField = m_db.SecondaryLinkField();
  if (!primary || !ctx || !linkField) return;
  // The primary record still names the saved record: nothing to change.
  const std::string current = docGetLinkKey(*primary, linkField, m_db);
  if (!current.empty() && lnkGetLinkedRecnoByKey(m_db, linkField, current) == secondaryWindow.EditRecno()) return;
  CBox* box = primary->FindFieldBox(linkField);
  if (box && box->IsEditableNow()) {
    box->SetValueText(key);
  } else {
    fwReportMessage(*ctx, FWMB_INFORMATION, IDS_LINK_KEY_NOT_SET);
  }
}
