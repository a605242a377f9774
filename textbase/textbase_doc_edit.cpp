// CFvarTNGDoc: editing records: the edit window opened on a record or a new
// record (with the checks on access, status and locks that come first),
// Edit Record and New Record, the changes of the edit windows asked about,
// saved or dropped before the user leaves a record, and the other windows
// whose changes are asked about then.
#include "app/app_context.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/state.h"
#include "engine/valid.h"
#include "engine/xlist.h"
#include "forms/box.h"
#include "forms/form_window_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/view.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/record_edit_window.h"
#include "textbase/record_held.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_RECORD_DELETED = 17225;      // "Record has been deleted."
constexpr uint16_t IDS_DEFERRED_DELETED = 16923;    // "This record cannot be edited or copied because ... Deferred indexing."
constexpr uint16_t IDS_NO_WRITE_ACCESS = 16926;     // "... because you do not have write access to it."
constexpr uint16_t IDS_SAVE_SECONDARY = 17985;      // "Do you want to save the changes to this secondary textbase record?"
constexpr uint16_t IDS_SAVE_RECORD = 17987;         // "Do you want to save the changes to this record?"
constexpr uint16_t IDS_EDIT_PENDING = 17990;        // "Record has updates pending. Do you want to edit the changed version?"
constexpr uint16_t kInternalNoEditWindow = 49;      // a move of an edit window that is not there
constexpr uint16_t kInternalNoEditPosition = 50;    // the edit window's place asked without it or a set

// Edit Record is not offered while the set is empty or changing, a new
// record is being edited, searching is not offered, or the textbase is
// read-only; New Record not while read-only or no edit window may open.
constexpr uint32_t kNoEditStates = 0x12008801;
constexpr uint32_t kNoNewStates = 0x409;

// Field flags that keep the user from giving the record-security field a
// value: hidden, read-only, deleted.
constexpr uint16_t kFieldOutOfReach = FF_HIDDEN | FF_READ_ONLY | FF_GONE;

CRecordEditWindow* EditWindowOf(CView* view) {
  auto* form = dynamic_cast<CFormWindowView*>(view);
  return form ? dynamic_cast<CRecordEditWindow*>(&form->Helper()) : nullptr;
}

CTX* Ctx(CDBCtx& db) { return db.Ctx() ? db.Ctx() : g_engineCtx; }

}  // namespace

CRecordEditWindow* CFvarTNGDoc::EditWindowOfKind(UINT kind) const { return EditWindowOf(FindViewOfKind(kind)); }

void CFvarTNGDoc::ReportRecordGone() {
  m_db.ErrorDesc().SetError(IDS_RECORD_DELETED, 0, ERRSEV_ERROR);
  fwCheckDbError(&m_db, 0, nullptr, 1);
}

// --- opening a record in the edit window ---

int CFvarTNGDoc::EditRecord(int move) { return EditRecord(move, true, true); }

int CFvarTNGDoc::EditRecord(int mode, bool lock, bool confirm) {
  if (confirm && !ConfirmLeaveRecord(KIND_EDIT, false)) return -1;
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return -1;
  if (header->options & TBOPT_THESAURUS) CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  if (mode == EDIT_NEW) return EditNewRecord();

  CRecordEditWindow* edit = EditWindowOfKind(KIND_EDIT);
  int32_t position = -1;
  int32_t recno = -1;
  switch (mode) {
    case MOVE_PREVIOUS: case MOVE_NEXT: case MOVE_FIRST: case MOVE_LAST: {
      if (!fwCheckInternal(edit != nullptr, kInternalNoEditWindow)) return -1;
      // The window moves from its own place (the ends of the set are told).
      position = edit->EditPosition();
      const int found = edit->EditHelper().GetSetRecno(mode, position, recno);
      if (found == kRecordGone) {
        fwCheckDbError(&m_db, 0, nullptr, 1);
        RemoveRecordFromSet(recno);
        return -1;
      }
      if (found != 0) return -1;
      break;
    }
    case EDIT_AT_WINDOW:
      if (!fwCheckInternal(edit && m_pCurrentSet, kInternalNoEditPosition)) return -1;
      position = edit->EditPosition();
      recno = m_pCurrentSet->getSetRecno(MOVE_AT, position);
      break;
    case EDIT_SAME:
      if (edit && edit->EditRecno() > 0) {
        recno = edit->EditRecno();
        position = edit->EditPosition();
        break;
      }
      [[fallthrough]];
    case MOVE_AT: {
      position = GetActiveRecordPosition();
      if (position < 0) {
        // From a window without a place in the set: its first record.
        const CRecSet* records = m_pCurrentSet ? m_pCurrentSet->getRecSet() : nullptr;
        if (!records || records->getSetCount() == 0) return -1;
        position = 0;
      }
      recno = m_pCurrentSet ? m_pCurrentSet->getSetRecno(MOVE_AT, position) : -1;
      break;
    }
    default:
      return -1;
  }
  if (recno == -1) {
    ReportRecordGone();
    return -1;
  }
  if (!header->Database().IsValidRecord(recno)) {
    ReportRecordGone();
    RemoveRecordFromSet(recno);
    return -1;
  }
  return EditFoundRecord(mode, recno, position, lock);
}

int CFvarTNGDoc::EditFoundRecord(int mode, int32_t recno, int32_t position, bool lock) {
  CFVDatabase& database = m_db.engPrimaryDBh()->Database();
  CRecordEditWindow* edit = EditWindowOfKind(KIND_EDIT);
  // The record shown already is checked like any other; its lock is kept
  // (taking it again is this session's right), so nobody can slip in.
  const bool same = edit && edit->EditRecno() == recno;
  switch (CheckRecordEditable(recno, lock)) {
    case EDITABLE:
      break;
    case EDITABLE_LOCKED: case EDITABLE_NO_ACCESS:
      if (mode == MOVE_AT) CloseWindowOfKind(KIND_EDIT);
      return -1;
    default:
      CloseWindowOfKind(KIND_EDIT);
      return -1;
  }
  DoIdleWork();
  edit = EditWindowOf(ShowWindowOfKind(KIND_EDIT));
  int shown = -1;
  if (edit) {
    CWaitCursor wait;
    shown = edit->ShowRecordAt(recno, position, same);
  }
  if (shown != 0) {
    if (lock) database.UnlockRecord(recno);
    return -1;
  }
  if (mode != EDIT_AT_WINDOW) edit->EditHelper().OnRecordActivated();
  return 0;
}

int CFvarTNGDoc::EditNewRecord() {
  DoIdleWork();
  CView* view = ShowWindowOfKind(KIND_EDIT);
  if (!view) return -1;
  CRecordEditWindow* edit = EditWindowOf(view);
  if (!edit) return -1;
  {
    CWaitCursor wait;
    edit->ReleaseRecord();
    if (edit->ClearForNewRecord() != 0) return -1;
    edit->EditHelper().LoadRecordValues(false);
    edit->EditHelper().FocusFirstBox(true);
  }
  edit->EditHelper().FireRecordNew();
  SetState(STATE_NEW_RECORD | STATE_NEW_RECORD_FORM, true);
  return 0;
}

int CFvarTNGDoc::EditRecordToDuplicate(UINT fromKind) {
  return EditRecord(fromKind == KIND_EDIT ? int{EDIT_SAME} : int{MOVE_AT}, false, true);
}

int CFvarTNGDoc::CheckRecordEditable(int32_t recno, bool lock) {
  CDBHeader* header = m_db.engPrimaryDBh();
  CTX* ctx = Ctx(m_db);
  if (!header || !ctx) return EDITABLE_NOT;
  CFVDatabase& database = header->Database();
  if (database.GetRecordACLevel(recno) != RAC_WRITE) {
    fwReportMessage(*ctx, FWMB_ERROR, IDS_NO_WRITE_ACCESS);
    return EDITABLE_NO_ACCESS;
  }
  uint8_t status = 0;
  if (!database.IsValidRecord(recno) || database.GetRecordStatus(recno, status) != ST_OK) {
    uResetError(*ctx, &m_db);
    return EDITABLE_NOT;
  }
  if (status & RS_PENDING) {
    if (status & RS_DEFERRED_DELETE) {
      fwReportMessage(*ctx, FWMB_ERROR, IDS_DEFERRED_DELETED);
      return EDITABLE_NOT;
    }
    if (fwAskQuestion(*ctx, IDS_EDIT_PENDING) != IDYES) return EDITABLE_NOT;
  }
  if (!lock) return EDITABLE;
  STATUS locked;
  {
    CWaitCursor wait;
    locked = database.LockRecord(recno);
  }
  if (locked == ST_OK) return EDITABLE;
  if (locked == ST_LOCKED) {
    // Another session holds it: said in the program's own words, naming
    // who holds it.
    uResetError(*ctx, &m_db);
    reportRecordHeld(*ctx, database, recno);
  } else {
    fwCheckDbError(&m_db, 0, nullptr, 1);
  }
  return EDITABLE_LOCKED;
}

// --- Edit Record, New Record ---

void CFvarTNGDoc::OnEditRecord() { EditRecord(MOVE_AT, true, true); }

void CFvarTNGDoc::OnUpdateEditRecord(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoEditStates));
}

void CFvarTNGDoc::OnNewRecord() { EditRecord(EDIT_NEW, false, true); }

void CFvarTNGDoc::OnUpdateNewRecord(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoNewStates) && RecordSecurityAllowsNew());
}

bool CFvarTNGDoc::RecordSecurityAllowsNew() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || !header->acFieldNo || header->Database().testAccess(ACC_MASTER)) return true;
  const FLDDEF* field = header->Field(header->acFieldNo);
  // A record class is needed only when the field requires a value.
  if (!field || !field->valid || !(field->valid->flags & VF_FLDREQ)) return true;
  if (field->flags & kFieldOutOfReach) return false;
  // A new record takes one of the classes this password may give.
  CXlist classes;
  const bool listed = classes.RedirectList(header, XLIST_VALIDATION, header->acFieldNo) == ST_OK &&
                      classes.FileToList() == ST_OK && classes.LoadedCount() > 0;
  // A list that cannot be read offers no class: nothing to report on a menu update.
  if (!listed && Ctx(m_db)) uResetError(*Ctx(m_db), &m_db);
  return listed;
}

// --- the changes of the edit windows ---

int CFvarTNGDoc::AskSaveEditedRecord(UINT kind) {
  const bool secondary = kind == KIND_EDIT_SECONDARY;
  CRecordEditWindow* edit = EditWindowOfKind(secondary ? KIND_EDIT_SECONDARY : KIND_EDIT);
  CTX* ctx = Ctx(m_db);
  if (!edit || !ctx || !edit->IsChanged()) return ASKSAVE_NOTHING;
  switch (fwAskYesNoCancel(*ctx, secondary ? IDS_SAVE_SECONDARY : IDS_SAVE_RECORD)) {
    case IDYES: return secondary ? ASKSAVE_SECONDARY : ASKSAVE_EDIT;
    case IDNO: return ASKSAVE_NOTHING;
    default: return ASKSAVE_CANCEL;
  }
}

int CFvarTNGDoc::SaveEditedRecord(CRecordEditWindow& window, int operation) {
  if (operation == SAVE_DISCARD) {
    window.DiscardChanges();
    return 0;
  }
  CPersistentViewHelper& helper = window.EditHelper();
  const UINT kind = helper.WindowKind();
  if (operation != SAVE_WRITE || !m_db.engPrimaryDBh()) return -1;
  if (!helper.FireRecordSave()) return -1;
  const bool secondary = kind == KIND_EDIT_SECONDARY;
  if ((kind != KIND_EDIT && !secondary) || (secondary && !m_db.SecondaryHeader())) return -1;
  // The secondary record's link key, when the write changes it, goes back
  // to the primary record (read before the context turns to the secondary).
  const uint16_t keyField = secondary ? LinkedKeyField() : 0;
  std::string newKey;
  {
    // Checked and written through the context while it addresses the
    // secondary textbase; it addresses the primary again right after.
    SecondaryAddressing addressing(m_db, secondary);
    if (window.CheckBoxes() != 0) {
      fwCheckDbError(&m_db, 0, nullptr, 1);
      return -1;
    }
    if (CFValueList* values = window.EditValues()) {
      uint16_t field = 0;
      if (vValidCheckRequired(*m_db.engPrimaryDBh(), *values, field) != ST_OK) {
        fwCheckDbError(&m_db, 0, nullptr, 1);
        helper.ActivateWindow(true);
        if (CBox* box = window.FindFieldBox(field)) box->OnGotFocus();
        return -1;
      }
      if (keyField) newKey = ChangedLinkKey(window, *values, keyField);
    }
    if (window.WriteRecord() != 0) {
      fwCheckDbError(&m_db, 0, nullptr, 1);
      return -1;
    }
  }
  if (secondary) {
    // A new secondary record has its number now.
    m_db.SetSecondaryRecord(m_db.SecondaryHeader(), window.EditRecno(), m_db.SecondaryLinkField());
    if (!newKey.empty()) HandBackLinkKey(window, newKey);
  } else if (TestState(STATE_NEW_RECORD)) {
    // A record just added is the user's from its first write on.
    if (m_db.engPrimaryDBh()->Database().LockRecord(window.EditRecno()) != ST_OK) fwCheckDbError(&m_db, 0, nullptr, 1);
    SetState(STATE_NEW_RECORD, false);
  }
  fwCheckDbError(&m_db, 0, nullptr, 1);
  fwClearStatusMessage();
  // The other windows on the record show what was saved.
  if (!secondary) NotifyRecordsChanged({window.EditRecno()});
  helper.FireRecordSaved();
  return 0;
}

bool CFvarTNGDoc::ConfirmLeaveRecord(UINT kind) { return ConfirmLeaveRecord(kind, false); }

bool CFvarTNGDoc::ConfirmLeaveRecord(UINT kind, bool keepSecondary) {
  const bool everything = kind == KIND_ALL_WINDOWS;
  if (everything || kind == KIND_EDIT || kind == KIND_EDIT_SECONDARY) {
    switch (AskSaveEditedRecord(KIND_EDIT_SECONDARY)) {
      case ASKSAVE_CANCEL:
        return false;
      case ASKSAVE_SECONDARY:
        if (SaveEditedRecord(*EditWindowOfKind(KIND_EDIT_SECONDARY), SAVE_WRITE) != 0) return false;
        break;
      default:
        break;
    }
    if (!keepSecondary) CloseWindowOfKind(KIND_EDIT_SECONDARY);
    if (kind == KIND_EDIT_SECONDARY) return true;

    if (QuerySaveAnnotations() != 0) return false;
    switch (AskSaveEditedRecord(KIND_EDIT)) {
      case ASKSAVE_CANCEL:
        return false;
      case ASKSAVE_EDIT:
        if (SaveEditedRecord(*EditWindowOfKind(KIND_EDIT), SAVE_WRITE) != 0) return false;
        break;
      default:
        if (CRecordEditWindow* edit = EditWindowOfKind(KIND_EDIT)) SaveEditedRecord(*edit, SAVE_DISCARD);
        break;
    }
    if (kind == KIND_EDIT) return true;
    if (QuerySaveDesign() != 0 || QuerySaveSkeleton() != 0) return false;
    return QuerySaveAnnotations() == 0;
  }
  if (kind == KIND_IMAGE_ANNOTATION) return QuerySaveAnnotations() == 0;
  return true;
}

// --- the other windows with changes ---

int CFvarTNGDoc::QuerySaveSkeleton() {
  CFormWindowViewHelper* skeleton = FormHelperOfKind(KIND_RECORD_SKELETON);
  return skeleton && skeleton->QuerySaveChanges() != 0 ? -1 : 0;
}

int CFvarTNGDoc::QuerySaveDesign() {
  CFormWindowViewHelper* designer = FormHelperOfKind(KIND_FORM_DESIGNER);
  if (!designer) designer = FormHelperOfKind(KIND_QUERY_DESIGNER);
  return designer && designer->QuerySaveChanges() != 0 ? -1 : 0;
}

int CFvarTNGDoc::QuerySaveAnnotations() {
  CFormWindowViewHelper* annotations = FormHelperOfKind(KIND_IMAGE_ANNOTATION);
  return annotations ? annotations->QuerySaveChanges() : 0;
}
