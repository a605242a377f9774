// CRecSkelViewHelper: opening, making, saving, printing and letting go of
// record skeletons.
#include "editing/skeleton/rec_skel_view_helper.h"

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/save_object_dlg.h"
#include "app/dialogs/text_print_job.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "editing/skeleton/skeleton_text.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/values.h"
#include "forms/box_codes.h"
#include "platform/framework/messages.h"
#include "textbase/ask_load_object_dlg.h"

namespace {

// Edits one record skeleton at a time as if it were a new record: its values fill the form's
// boxes, and saving writes them back as a textbase object. m_skeleton says which object is shown,
// m_locked whether this window holds its design lock, and kSkeletonReadOnly whether it may be
// stored under its own name. Opening, making, printing and closing first pass through
// QuerySaveChanges, so unsaved edits are settled before the skeleton is replaced. A skeleton
// without a name of its own counts as untitled, and its save asks for one.
constexpr uint16_t IDS_SAVE_SKELETON = 17991;      // "Do you want to save the changes to this record skeleton?"
constexpr uint16_t IDS_SKELETON_READ_ONLY = 16925; // "This record skeleton is read-only. Save changes under a new name."
constexpr uint16_t IDS_SKELETON_IN_USE = 17005;    // "This record skeleton is read-only because someone else ... Continue?"
constexpr uint16_t IDS_UNNAMED = 20676;            // "<unnamed>"
constexpr size_t kUntitledSlot = 6;                // the context's reserved names: the untitled one

}  // namespace

CRecSkelViewHelper::CRecSkelViewHelper() : CEditingViewHelper(KIND_RECORD_SKELETON) {}

int CRecSkelViewHelper::CurrentFormClass() const { return CUR_EDIT; }

int CRecSkelViewHelper::IsAreaPrinted(uint16_t type) const {
  return type == BOXT_BUTTON || type == BOXT_INPUT ? 1 : CEditingViewHelper::IsAreaPrinted(type);
}

// The context's reserved name wins over string 20676. Without any context the result is empty,
// which IsUntitled still matches through its test for an empty name.
std::string CRecSkelViewHelper::UntitledName() const {
  const CTX* ctx = m_ctx ? m_ctx : g_engineCtx;
  if (ctx && !ctx->stdObjectNames[kUntitledSlot].empty()) return ctx->stdObjectNames[kUntitledSlot];
  std::string name;
  if (ctx) wuLoadString(*ctx, name, IDS_UNNAMED);
  return name;
}

// Case is ignored: if the untitled name is "<unnamed>", a skeleton called "<Unnamed>" is untitled
// too, and saving it asks for a name.
bool CRecSkelViewHelper::IsUntitled() const {
  return m_skeleton.info.name.empty() || intlLowerCase(m_skeleton.info.name) == intlLowerCase(UntitledName());
}

void CRecSkelViewHelper::ShowName() { SetTitleSuffix(QString::fromStdString(m_skeleton.info.name)); }

// Acts only while kOpenedForSkeleton is set, which a successful OpenSkeleton clears. The message
// is posted, so the helper's running call finishes before the close is handled.
void CRecSkelViewHelper::CloseIfOpenedForIt() {
  if (!(m_helperFlags & kOpenedForSkeleton)) return;
  if (CMainFrame* main = fwGetMainFrame()) main->PostMessage(WM_FV_CLOSEWINDOWKIND, 0, KIND_RECORD_SKELETON);
}

// The unlock must come before Clear, since it needs the object info that Clear empties. A second
// call finds m_locked false and unlocks nothing.
void CRecSkelViewHelper::ReleaseSkeleton() {
  CDBHeader* header = EditHeader();
  if (header && m_locked) acfUnlockObject(*header, m_skeleton.info);
  m_locked = false;
  m_skeleton.Clear();
}

// A lock that cannot be had is not told: m_locked stays false and the engine's error is cleared,
// so that a later error check does not report it.
void CRecSkelViewHelper::LockSkeleton() {
  CDBHeader* header = EditHeader();
  m_locked = header && acfLockObject(*header, m_skeleton.info, OBJLOCK_DESIGN) == ST_OK;
  if (!m_locked && m_dbctx) m_dbctx->ErrorDesc().Clear();
}

int CRecSkelViewHelper::LoadSkeleton(const TBOBJINFO& skeleton, bool reload) {
  CDBHeader* header = EditHeader();
  if (!header || !m_ctx) return -1;
  // 1. The stored skeleton.
  SKELETONREF stored;
  // Until ReleaseSkeleton below, a failure leaves the skeleton shown and its lock as they were.
  if (edtReadSkeletonInfo(*header, skeleton, stored) != 0) {
    CloseIfOpenedForIt();
    return -1;
  }
  bool readOnly = false;
  if (!reload) {
    // 2-3. Another user's lock, or a public one this user may not change.
    const bool publicLocked = (stored.info.flags & OBJF_PUBLIC) && !tbfPublicOK(*header);
    // A public skeleton this user may not change is only announced as read-only, whether or not it
    // is also locked. One that is merely locked asks first, and any answer but Yes gives up the
    // opening.
    if (acfIsLockedObject(*header, stored.info)) {
      if (publicLocked) {
        fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_SKELETON_READ_ONLY);
      } else if (fwAskQuestion(*m_ctx, IDS_SKELETON_IN_USE) != IDYES) {
        CloseIfOpenedForIt();
        return -1;
      }
      readOnly = true;
    } else if (publicLocked) {
      fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_SKELETON_READ_ONLY);
      readOnly = true;
    }
    // 4.
    SetState(kSkeletonReadOnly, readOnly);
  } else {
    readOnly = TestState(kSkeletonReadOnly) != 0;
  }
  // 5. The lock passes from the old skeleton to the new one.
  ReleaseSkeleton();
  // From here on only the local copy is used: TakeEditForm passes m_skeleton.info itself as the
  // argument, and ReleaseSkeleton has just cleared it.
  m_skeleton = stored;
  if (!readOnly) LockSkeleton();
  // 6. Its values.
  SetSetPosition(-1);
  SetRecno(RECNO_NEW);
  if (ReadSkeletonRecord(stored.info) != 0) LoadRecord(LOADREC_AFTER_MOVE);
  // 7. A read-only skeleton is saved only under a new name.
  if (readOnly) {
    // Taking the untitled name makes SaveSkeleton ask for a new one, so the stored original is not
    // written over. The read-only state stays set until a save succeeds or another skeleton
    // replaces this one.
    ReleaseSkeleton();
    m_skeleton.info.name = UntitledName();
    m_skeleton.info.flags = OBJF_PRIVATE;
  }
  ShowName();
  return 0;
}

int CRecSkelViewHelper::OpenSkeleton() {
  CDBHeader* header = EditHeader();
  if (!header || QuerySaveChanges() != 0) {
    CloseIfOpenedForIt();
    return -1;
  }
  // Another user may take the skeleton while the list is open; the lock
  // comes back when the choice is cancelled, so that a save still finds it.
  const bool wasLocked = m_locked;
  if (m_locked) acfUnlockObject(*header, m_skeleton.info);
  m_locked = false;
  TBSELOBJ selection;
  selection.kind = OBJ_SKELETON;
  tbfGetSelectableObjects(*header, selection, SELOBJ_ALL);
  CAskLoadObject dlg;
  dlg.SetSelectableObjects(m_dbctx, &selection);
  dlg.SetPreselected(header->CurrentForms()[5]);
  int result = -1;
  if (dlg.DoModal() == IDOK) {
    const TBOBJINFO& choice = selection.choice;
    const bool isNew = (choice.flags & OBJF_NEW) &&
                       (choice.startCode == STARTCODE_BASIC || choice.startCode == STARTCODE_BLANK);
    result = isNew ? NewSkeleton() : LoadSkeleton(choice, false);
  }
  if (result != 0) {
    // The old skeleton is still in m_skeleton after a cancelled choice or a refused load.
    // NewSkeleton may fail after it has let the old one go, and then the untitled name keeps this
    // from locking anything.
    if (wasLocked && !m_locked && !IsUntitled()) LockSkeleton();
    CloseIfOpenedForIt();
    return -1;
  }
  // The window now has a skeleton of its own, so a later cancelled Open no longer closes it.
  m_helperFlags &= static_cast<uint16_t>(~kOpenedForSkeleton);
  ShowName();
  FocusFirstBox(true);
  return 0;
}

// The new form's boxes need their values again. An untitled skeleton has no stored object to read
// them from; a named one is loaded with reload set, which skips the lock and permission questions
// already answered.
int CRecSkelViewHelper::TakeEditForm(const TBOBJINFO& form) {
  if (ReloadForm(form) != 0) return -1;
  if (IsUntitled()) return StartNewRecord();
  return LoadSkeleton(m_skeleton.info, true);
}

int CRecSkelViewHelper::NewSkeleton() {
  if (QuerySaveChanges() != 0) return -1;
  // Done only after the question about changes, so that Cancel keeps the old skeleton and its
  // lock.
  ReleaseSkeleton();
  SetState(kSkeletonReadOnly, false);
  m_skeleton.info.name = UntitledName();
  m_skeleton.info.flags = OBJF_PRIVATE;
  if (StartNewRecord() != 0) return -1;
  ShowName();
  FocusFirstBox(true);
  return 0;
}

int CRecSkelViewHelper::AskSkeletonName(TBOBJINFO& result) {
  TBSELOBJ selection;
  selection.kind = OBJ_SKELETON;
  selection.choice = m_skeleton.info;
  // The placeholder name is not offered for saving; the dialog starts with an empty name instead.
  if (IsUntitled()) selection.choice.name.clear();
  if (!(selection.choice.flags & (OBJF_PUBLIC | OBJF_PRIVATE))) selection.choice.flags |= OBJF_PRIVATE;
  CSaveObjectDlg::SetTemplateId(2818);
  CSaveObjectDlg dialog(fwGetMainFrame());
  dialog.SetObjectInfo(m_dbctx, &selection);
  if (dialog.DoModal() != IDOK) return -1;
  result = selection.choice;
  // The caller's result is filled only after OK, so a cancelled dialog changes nothing.
  return 0;
}

int CRecSkelViewHelper::SaveSkeleton(bool asNew) {
  CDBHeader* header = EditHeader();
  if (!header || !m_values) return -1;
  // 1. Every box checks its value.
  if (CheckBoxesBeforeSave() != 0) {
    fwCheckDbError(m_dbctx, 0, nullptr, 1);
    return -1;
  }
  // 2-3. Without a name of its own it is saved under a new one.
  if (asNew || IsUntitled()) {
    TBOBJINFO chosen;
    if (AskSkeletonName(chosen) != 0) return -1;
    ReleaseSkeleton();
    m_skeleton.info = chosen;
    m_skeleton.address = 0;
    // Also set for a plain Save of an untitled skeleton, so that the newly named object is locked
    // below. A skeleton saved under its old name keeps the lock it has.
    asNew = true;
  }
  // 4-6. The values written, then the object stored.
  MarkBoxesWriting(1);
  const int result = edtWriteSkeletonObject(*header, *m_values, m_skeleton);
  // Runs before the result is tested, so the boxes leave their stored form after a failed write
  // too.
  MarkBoxesWriting(0);
  if (result != 0) {
    fwCheckDbError(m_dbctx, 0, nullptr, 1);
    return -1;
  }
  SetState(kSkeletonReadOnly, false);
  if (asNew) LockSkeleton();
  // Both the value list and the boxes drop their change marks; otherwise QuerySaveChanges would
  // ask about edits already stored.
  m_values->ClearModified();
  DiscardRecordChanges();
  ShowName();
  return 0;
}

void CRecSkelViewHelper::PrintSkeleton() {
  // The text is written from the skeleton's object info, not from the boxes, so edits are settled
  // first.
  if (QuerySaveChanges() != 0 || !m_ctx) return;
  CDBHeader* header = EditHeader();
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(*m_ctx, fwGetMainFrame(), nullptr);
  if (!job || !header) return;
  edtWriteSkeletonText(*header, m_skeleton.info, job->output, true);
  if (tnospace(job->output)) fwCheckDbError(m_dbctx, 0, nullptr, 1);
  fwEndTextPrint(*job);
}

// Returns 0 when the caller may go on: nothing changed, the changes were saved, or they were given
// up. Cancel and a failed save both give -1, so a save that fails also stops the open, print or
// close that asked.
int CRecSkelViewHelper::QuerySaveChanges() {
  if (!PrepareSave() || !m_ctx) return 0;
  switch (fwAskYesNoCancel(*m_ctx, IDS_SAVE_SKELETON)) {
    case IDYES:
      return SaveSkeleton(false);
    case IDNO:
      if (m_values) m_values->ClearModified();
      DiscardRecordChanges();
      return 0;
    default:
      return -1;
  }
}

int CRecSkelViewHelper::QueryCloseForm() {
  if (QuerySaveChanges() == -1) return 0;
  return FireFormClose() ? 1 : 0;
}

// StartNewRecord gets its values through this override, which keeps the textbase's current record
// skeleton out of a new one.
int CRecSkelViewHelper::LoadRecordSkeleton() {
  // A new skeleton starts blank: its values come from LoadSkeleton.
  return LoadRecord(LOADREC_AFTER_MOVE) == 0 ? 0 : -1;
}
