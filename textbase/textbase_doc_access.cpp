// CFvarTNGDoc: the textbase's update mode (exclusive, shared, deferred)
// with Exclusive Textbase Access and Change Indexing Mode, the password
// commands, and the document's helpers for menus, windows and stored
// objects.
#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/state.h"
#include "forms/form_window_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/view.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/admin_services.h"
#include "textbase/change_link_password_dlg.h"
#include "textbase/engine_callbacks.h"
#include "textbase/textbase_doc.h"

namespace {

// Exclusive Textbase Access and Change Indexing Mode are not offered while
// the textbase is read-only or searching is not offered.
constexpr uint32_t kNoAccessChangeStates = 0x2000001;
// The password prompt asks even when the textbase could be opened without.
constexpr uint16_t kPromptAlways = 2;
// A form window's helper flag: the window is kept out of sight.
constexpr uint16_t kHelperHidden = 0x1000;

// The write mode in force: UPD_EXCLUSIVE, UPD_SHARED, UPD_DEFERRED or 0
// (read-only).
uint8_t ModeInForce(const CFVDatabase& database) {
  for (uint8_t mode : {UPD_EXCLUSIVE, UPD_SHARED, UPD_DEFERRED})
    if (database.testUpdateSetting(mode)) return mode;
  return 0;
}

bool IsWriteMode(uint8_t mode) { return mode == UPD_EXCLUSIVE || mode == UPD_SHARED || mode == UPD_DEFERRED; }

}  // namespace

// --- the update mode ---

int CFvarTNGDoc::ChangeAccessMode(uint8_t mode) {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return 1;
  CFVDatabase& database = header->Database();
  const uint8_t current = ModeInForce(database);
  bool makeDefault = false;
  if (mode == 0) {
    INDEXMODECHOICE choice;
    choice.mode = current;
    if (docPromptIndexMode(m_db, *header, choice) != IDOK || !IsWriteMode(choice.mode)) return 1;
    mode = choice.mode;
    makeDefault = choice.makeDefault;
  }
  if (!IsWriteMode(mode)) return 1;
  // A mode that stays the same keeps its lock: releasing and taking it
  // again could leave exclusive access without it.
  if (mode != current) {
    if (mode == UPD_EXCLUSIVE && acfLockSemaphore(database, SEM_EXCLUSIVE, 1) != ST_OK) {
      // Someone else has the textbase open: told, and the mode stays.
      fwCheckDbError(&m_db, 0, nullptr, 1);
      return 0;
    }
    if (database.setUpdateSetting(mode) != ST_OK) {
      if (mode == UPD_EXCLUSIVE) acfUnlockSemaphore(database, SEM_EXCLUSIVE);
      fwCheckDbError(&m_db, 0, nullptr, 1);
      return 0;
    }
    if (current == UPD_EXCLUSIVE) acfUnlockSemaphore(database, SEM_EXCLUSIVE);
    UpdateMainTitle(false);
  }
  if (makeDefault && header->defaultMode != mode) {
    header->defaultMode = mode;
    if (header->WriteDBh() != ST_OK) fwCheckDbError(&m_db, 0, nullptr, 1);
  }
  SetMenuItemText(ID_EXCLUSIVE_ACCESS, database.testUpdateSetting(UPD_EXCLUSIVE) ? 1 : 0);
  return 1;
}

void CFvarTNGDoc::OnExclusiveAccess() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return;
  ChangeAccessMode(header->Database().testUpdateSetting(UPD_EXCLUSIVE) ? UPD_SHARED : UPD_EXCLUSIVE);
}

void CFvarTNGDoc::OnUpdateExclusiveAccess(CCmdUI* pCmdUI) {
  const CDBHeader* header = m_db.engPrimaryDBh();
  pCmdUI->Enable(header && TestState(COND_TEXTBASE_OPEN) && !TestState(kNoAccessChangeStates) &&
                 (header->options & TBOPT_EXCLUSIVE_OK));
}

void CFvarTNGDoc::OnChangeIndexingMode() { ChangeAccessMode(0); }

void CFvarTNGDoc::OnUpdateChangeIndexingMode(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoAccessChangeStates));
}

// --- passwords ---

int CFvarTNGDoc::ChangePrimaryPassword(bool confirm) {
  if (confirm && !ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return 0;
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || docPromptTextbasePassword(*header, kPromptAlways) != 0) return 0;
  RefreshAccess(true);
  return 1;
}

void CFvarTNGDoc::OnPrimaryPassword() { ChangePrimaryPassword(true); }

void CFvarTNGDoc::OnUpdatePrimaryPassword(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && TestState(COND_HAS_PASSWORDS));
}

void CFvarTNGDoc::OnSecondaryPassword() {
  if (!ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;
  CChangeLinkPasswordDlg dlg(fwGetMainFrame());
  dlg.SetTextbase(m_db);
  dlg.DoModal();
  if (dlg.Changed()) RefreshAccess(true);
}

void CFvarTNGDoc::OnUpdateSecondaryPassword(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && TestState(COND_HAS_LINKS));
}

// --- menus, windows, objects ---

void CFvarTNGDoc::SetMenuItemText(UINT id, int variant, const QString* text) {
  if (CMainFrame* main = fwGetMainFrame()) main->GetMenus().RenameMenuItemAll(id, variant, text);
}

bool CFvarTNGDoc::HasOpenWindows() const {
  for (CView* view : GetViews()) {
    const auto* frame = dynamic_cast<const CChildFrame*>(view->GetParentFrame());
    if (!frame || frame->IsHidden()) continue;
    if (auto* form = dynamic_cast<CFormWindowView*>(view); form && (form->Helper().m_helperFlags & kHelperHidden))
      continue;
    return true;
  }
  return false;
}

int CFvarTNGDoc::DeleteTextbaseObject(uint8_t kind, const TBOBJINFO& info) {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return -1;
  return tbfDeleteObject(*header, kind, info);
}
