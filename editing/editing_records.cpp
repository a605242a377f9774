// CEditingViewHelper: the record edited: loading it, computed fields, the
// write, a new record from the skeleton, Duplicate Record, the lock kept
// alive.
#include "app/app_context.h"
#include "app/messages.h"
#include "platform/framework/message_box.h"
#include "app/window_kind_ids.h"
#include "editing/editing_view_helper.h"
#include "editing/skeleton/skeleton_store.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/record_lock_holder.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "engine/values.h"
#include "forms/box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_SKELETON_NOT_FOUND = 16993;  // "Skeleton: '%s' not found, no Skeleton used."
constexpr size_t kSkeletonSlot = 5;                 // CDBHeader::CurrentForms: the record skeleton
constexpr uint16_t IDS_RECORD_CHANGED = 21491;      // "This record was changed by %s after you started editing it. ..."
constexpr uint16_t IDS_LOCK_TAKEN_BY = 63550;       // "While the connection ... %s on %s has it now ..."
constexpr uint16_t IDS_LOCK_TAKEN = 63551;          // "While the connection ... another user has it now ..."

bool IsEngineFilled(uint8_t type) {
  return type == FT_COMP_NUMBER || type == FT_COMP_DATE || type == FT_AUTO_NUMBER || type == FT_AUTO_DATE ||
         type == FT_AUTO_ID;
}

}  // namespace

// --- Loading -----------------------------------------------------------------------------------

void CEditingViewHelper::SetRecno(int32_t recno) {
  if (recno != m_recno) m_lockLossTold = false;
  CPersistentViewHelper::SetRecno(recno);
  if (m_values) m_values->SetRecordNumber(std::max<int32_t>(0, recno));
}

int CEditingViewHelper::LoadRecord(int flags) {
  // The version read before the values: a write between the two makes a
  // save ask needlessly, never overwrite unseen. A window holding edits
  // keeps the version those edits were made on.
  CDBHeader* edited = EditHeader();
  if (m_values && edited && !PrepareSave()) {
    int64_t version = 0;
    const ERRORDESC before = m_dbctx ? m_dbctx->ErrorDesc() : ERRORDESC();
    if (m_recno <= 0 || edited->Database().GetRecordVersion(m_recno, version) != ST_OK) {
      version = 0;
      if (m_dbctx) m_dbctx->ErrorDesc() = before;  // the load below tells of a record gone
    }
    m_values->SetReadVersion(std::max<int32_t>(0, m_recno), version);
  }
  if (m_values) {
    // The computed and automatic values are the record's own from now on.
    m_values->SetRecordNumber(std::max<int32_t>(0, m_recno));
    m_values->ClearAllCompStgs();
    const ERRORDESC before = m_dbctx ? m_dbctx->ErrorDesc() : ERRORDESC();
    if (m_values->LoadCompStgs(std::max<int32_t>(0, m_recno)) != ST_OK && m_dbctx) m_dbctx->ErrorDesc() = before;
  }
  const int result = CPersistentViewHelper::LoadRecord(flags);
  if (result == 0 && m_values) m_values->ClearModified();
  return result;
}

int CEditingViewHelper::PrepareSave() const {
  int changed = 0;
  ForEachBox([&](CBox& box) { changed = changed || box.IsModifiedQuick(); });
  return changed;
}

void CEditingViewHelper::DiscardRecordChanges() {
  ForEachBox([](CBox& box) { box.UnlockValue(); });
  if (m_values) m_values->ClearModified();
}

int CEditingViewHelper::CheckBoxesBeforeSave() {
  int result = 0;
  ForEachBox([&](CBox& box) {
    if (result == 0 && box.ValidateValue(1, 0) == -1) result = -1;
  });
  return result;
}

void CEditingViewHelper::MarkBoxesWriting(int flag) {
  ForEachBox([flag](CBox& box) { box.CheckEntries(flag); });
}

void CEditingViewHelper::RecalcComputedFields() {
  if (!m_values) return;
  const CDBHeader* header = GetHeader();
  if (!header) return;
  // 1. The values in their stored form while the engine computes from them.
  MarkBoxesWriting(1);
  const ERRORDESC before = m_dbctx ? m_dbctx->ErrorDesc() : ERRORDESC();
  const STATUS status = m_values->RecalcAll(0);
  MarkBoxesWriting(0);
  if (status != ST_OK && m_dbctx) m_dbctx->ErrorDesc() = before;  // a formula that cannot run shows nothing
  // 2. The boxes of computed fields, and of an untouched identifier, show the
  // values computed.
  ForEachBox([&](CBox& box) {
    const int fno = box.GetEditFieldNumber();
    const FLDDEF* field = fno > 0 ? header->Field(static_cast<uint16_t>(fno)) : nullptr;
    if (!field || !(box.m_state & BOXS_EDIT_FIELD)) return;
    const bool computed = field->type == FT_COMP_NUMBER || field->type == FT_COMP_DATE;
    if (!computed && !(field->type == FT_AUTO_ID && !box.IsModified(0))) return;
    const std::string& text = m_values->FieldCompStg(static_cast<uint16_t>(fno));
    box.FreeValueData();
    if (!text.empty()) box.AppendValueText(text);
    box.ResetValue();
    box.SetHidden(false);
    box.Refresh();
  });
}

void CEditingViewHelper::ClearReadBuffers() {
  CDBHeader* header = EditHeader();
  if (header && header->Database().GetReadRecordType() == READREC_SKELETON) header->Database().ClearReadBuffers();
}

std::optional<std::string> CEditingViewHelper::ComputedFieldValue(int code, uint16_t field) {
  if (!m_values) return std::nullopt;
  const std::string value = m_values->ComputedFldVal(code, field);
  fwCheckDbError(m_dbctx, 0, nullptr, 1);
  return value;
}

// --- Writing -------------------------------------------------------------------------------------

int CEditingViewHelper::WriteRecord() {
  CDBHeader* header = EditHeader();
  if (!header || !m_values) return -1;
  int32_t recno = std::max<int32_t>(0, m_recno);
  STATUS status;
  {
    CWaitCursor wait;
    MarkBoxesWriting(1);
    status = header->Database().WriteRecord(*m_values, recno, 1, 1);
    MarkBoxesWriting(0);
  }
  while (status == ST_CHANGED) {
    // Someone else wrote the record since it was read: the user decides,
    // knowing who (not when: that is the other machine's clock, which may
    // be off).
    if (m_dbctx) m_dbctx->ErrorDesc().Clear();
    int64_t version = 0;
    std::string who;
    if (header->Database().GetRecordVersion(recno, version, &who) != ST_OK) break;
    const int answer = m_ctx ? fwAskYesNoCancel(*m_ctx, IDS_RECORD_CHANGED, who) : IDCANCEL;
    if (answer == IDNO) {
      DiscardRecordChanges();
      LoadRecord(LOADREC_AFTER_MOVE);
      return -1;
    }
    if (answer != IDYES) return -1;
    m_values->SetReadVersion(recno, version);
    CWaitCursor wait;
    MarkBoxesWriting(1);
    status = header->Database().WriteRecord(*m_values, recno, 1, 1);
    MarkBoxesWriting(0);
  }
  fwCheckDbError(m_dbctx, 0, nullptr, 1);
  // Every edit stays in the form when the engine refused the write.
  if (status != ST_OK) return -1;
  SetRecno(recno);
  // The record as it is now stored (its automatic values among it).
  LoadRecord(LOADREC_AFTER_MOVE);
  DiscardRecordChanges();
  m_values->ClearModified();
  return 0;
}

void CEditingViewHelper::ShowChangedRecord() {
  CDBHeader* header = EditHeader();
  if (!header || !m_values || m_recno <= 0) return;
  int64_t version = 0;
  std::string who;
  const ERRORDESC before = m_dbctx ? m_dbctx->ErrorDesc() : ERRORDESC();
  if (header->Database().GetRecordVersion(m_recno, version, &who) != ST_OK) {
    // Gone, or out of reach: the next move or save says so.
    if (m_dbctx) m_dbctx->ErrorDesc() = before;
    return;
  }
  // This window's own write, or one it has seen.
  if (version == m_values->ReadVersion(m_recno)) return;
  if (!IsChanged()) {
    LoadRecord(LOADREC_AFTER_MOVE);
    return;
  }
  const int answer = m_ctx ? fwAskYesNoCancel(*m_ctx, IDS_RECORD_CHANGED, who) : IDCANCEL;
  if (answer == IDYES) {
    // The user's version over the one stored now (and over none later).
    m_values->SetReadVersion(m_recno, version);
    if (CFvarTNGDoc* doc = Doc()) doc->SaveEditedRecord(*this, SAVE_WRITE);
  } else if (answer == IDNO) {
    DiscardRecordChanges();
    LoadRecord(LOADREC_AFTER_MOVE);
  }
}

// --- A new record and its skeleton ------------------------------------------------------------------

int CEditingViewHelper::ReadSkeletonRecord(const TBOBJINFO& skeleton) {
  if (skeleton.name.empty() || (skeleton.flags & OBJF_NONE)) return -1;
  CDBHeader* header = EditHeader();
  if (!header) return -1;
  SKELETONREF stored;
  if (edtReadSkeletonInfo(*header, skeleton, stored) != 0) {
    if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, IDS_SKELETON_NOT_FOUND, skeleton.name);
    if (m_windowKind == KIND_EDIT) {
      // The skeleton chosen is gone: the textbase starts its records blank.
      TBOBJINFO none;
      none.flags = OBJF_NONE;
      tbfUpdateCurrent(*header, CUR_SKELETON, none, CURRENT_BY_USER);
      if (m_dbctx) m_dbctx->ErrorDesc().Clear();
      header->CurrentForms()[kSkeletonSlot].Clear();
    }
    return -1;
  }
  CFVDatabase& database = header->Database();
  if (database.InitReadSkel(database.GetObjFile(stored.info.flags), stored.address) != ST_OK) {
    fwCheckDbError(m_dbctx, 0, nullptr, 1);
    return -1;
  }
  LoadRecord(0);
  database.InitReadRecord();
  return 0;
}

int CEditingViewHelper::LoadRecordSkeleton() {
  CDBHeader* header = EditHeader();
  const TBOBJINFO skeleton = header ? header->CurrentForms()[kSkeletonSlot] : TBOBJINFO();
  if (ReadSkeletonRecord(skeleton) == 0) {
    Relayout(0);
    return 0;
  }
  return LoadRecord(LOADREC_AFTER_MOVE) == 0 ? 0 : -1;
}

int CEditingViewHelper::StartNewRecord() {
  SetSetPosition(-1);
  SetRecno(RECNO_NEW);
  if (LoadRecordSkeleton() != 0) return -1;
  UpdateRecordCaption();
  FocusFirstBox(true);
  return 0;
}

int CEditingViewHelper::ClearForNewRecord() {
  SetSetPosition(-1);
  SetRecno(RECNO_NEW);
  if (LoadRecordSkeleton() != 0) return -1;
  UpdateRecordCaption();
  return 0;
}

int CEditingViewHelper::ShowRecordAt(int32_t recno, int32_t position, bool sameRecord) {
  return ShowRecord(recno, position, sameRecord);
}

// --- Duplicate Record ------------------------------------------------------------------------------------

void CEditingViewHelper::PrepareDuplicate() {
  SetSetPosition(-1);
  SetRecno(RECNO_NEW);
  if (m_values) {
    m_values->ClearModified();
    m_values->ClearAllCompStgs();
    m_values->LoadCompStgs(0);
  }
  const CDBHeader* header = GetHeader();
  ForEachBox([&](CBox& box) {
    const int fno = box.GetEditFieldNumber();
    const FLDDEF* field = header && fno > 0 ? header->Field(static_cast<uint16_t>(fno)) : nullptr;
    if (!field) return;
    if (IsEngineFilled(field->type)) {
      FillBox(&box);  // as for a new record
    } else if (box.IsReadOnly() || (field->flags & FF_READ_ONLY)) {
      ShowBox(&box);
    }
  });
  RecalcComputedFields();
  // The copy's values are the user's to save.
  ForEachBox([](CBox& box) {
    if (box.HasText() && box.IsEditableNow()) box.LockValue();
  });
  UpdateRecordCaption();
}

int CEditingViewHelper::DuplicateRecord() {
  CFvarTNGDoc* doc = Doc();
  if (!doc || doc->EditRecordToDuplicate(m_windowKind) != 0) return -1;
  if (!FireRecordDuplicate()) return -1;
  {
    CWaitCursor wait;
    CPersistentViewHelper::ReleaseRecord();
    PrepareDuplicate();
  }
  LoadRecordValues(true);
  FocusFirstBox(true);
  SetState(STATE_NEW_RECORD | STATE_NEW_RECORD_FORM, true);
  return 0;
}

// --- Moving and the lock -------------------------------------------------------------------------------------

int CEditingViewHelper::GoToRecord(int32_t recno) {
  CTBRSet* set = CurrentSet();
  CFvarTNGDoc* doc = Doc();
  if (!set || !set->getRecSet()) return 0;
  if (recno != m_recno) {
    // Another record: the window stays on its own, found again in the set.
    const CRecSet* order = set->getSortSet() ? set->getSortSet() : set->getRecSet();
    const int32_t index = order->getRecnoIndex(m_recno);
    if (index >= 0) SetSetPosition(index);
    UpdateRecordCaption();
    return 0;
  }
  if (!doc) return 0;
  if (!set->getSortSet()) return doc->EditRecord(MOVE_AT, true, false);
  return doc->EditRecord(m_setPosition < set->getRecSet()->getOrigSetCount() ? int{EDIT_AT_WINDOW} : int{MOVE_LAST},
                         true, false);
}

bool CEditingViewHelper::HasValuesToRefresh() const {
  bool any = false;
  ForEachBox([&](CBox& box) { any = any || box.HasLinkedFieldItem(); });
  return any;
}

uint32_t CEditingViewHelper::LockRefreshPeriod() {
  const uint32_t interval = g_engineCtx ? g_engineCtx->engineOptions.lockInterval : 300000;
  return std::max(kShortestLockRefresh, interval / 2);
}

void CEditingViewHelper::RefreshRecordLock() {
  CDBHeader* header = EditHeader();
  if (!header || m_recno <= 0) return;
  const STATUS status = header->Database().RefreshLockedRecord(m_recno);
  if (status != ST_OK && m_dbctx) m_dbctx->ErrorDesc().Clear();
  if (status == ST_OK) m_lockLossTold = false;
  if (status != ST_LOCKED || m_lockLossTold || !m_ctx) return;
  // Another user took the record while this session was away from the
  // server: told once (the flag is set first, as the timer goes on ticking
  // under the message). The edits stay; the engine refuses the save while
  // the other holds the lock, and asks first once they changed the record.
  m_lockLossTold = true;
  std::string user, machine, since;
  if (dbRecordLockHolder(header->Database(), m_recno, user, machine, since))
    fwReportMessage(*m_ctx, FWMB_WARNING, IDS_LOCK_TAKEN_BY, user, machine);
  else
    fwReportMessage(*m_ctx, FWMB_WARNING, IDS_LOCK_TAKEN);
}
