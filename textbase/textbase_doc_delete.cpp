// CFvarTNGDoc: Delete Record and Omit Record of the record windows: the
// checks and the question before a record is deleted, or only taken out
// of the current set.
#include "app/app_context.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/records.h"
#include "forms/form_view_helper.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/view.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/record_edit_window.h"
#include "textbase/record_held.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_ALREADY_DEFERRED_DELETED = 16927;  // "The record has already been deleted using Deferred indexing."
constexpr uint16_t IDS_NO_WRITE_ACCESS = 16926;           // "... because you do not have write access to it."
constexpr uint16_t IDS_CONFIRM_DELETE = 17988;            // "Please confirm record deletion."
constexpr uint16_t IDS_CONFIRM_DELETE_EDITED = 17989;     // "... you may have modified this record in the Edit window."

}  // namespace

int CFvarTNGDoc::DeleteRecord(CFormWindowViewHelper* helper, int32_t recno, bool remove) {
  CDBHeader* header = m_db.engPrimaryDBh();
  CTX* ctx = m_db.Ctx() ? m_db.Ctx() : g_engineCtx;
  if (recno == 0 || recno == -1 || !header || !ctx) return 0;
  CFVDatabase& database = header->Database();
  if (!database.IsValidRecord(recno)) {
    RemoveRecordFromSet(recno);
    return 0;
  }
  uint8_t status = 0;
  if (database.GetRecordStatus(recno, status) != ST_OK) {
    fwCheckDbError(&m_db, 0, nullptr, 1);
    return 0;
  }
  if (remove && (status & RS_PENDING) && (status & RS_DEFERRED_DELETE) && database.testUpdateSetting(UPD_DEFERRED)) {
    fwReportMessage(*ctx, FWMB_ERROR, IDS_ALREADY_DEFERRED_DELETED);
    return 0;
  }
  // The only lock this session holds on a record is the edit window's.
  CRecordEditWindow* edit = EditWindowOfKind(KIND_EDIT);
  const bool editWindowShowsIt = edit && edit->EditRecno() == recno;
  if (remove && !editWindowShowsIt && database.IsLockedRecord(recno)) {
    reportRecordHeld(*ctx, database, recno);
    return 0;
  }
  if (remove) {
    if (database.GetRecordACLevel(recno) != RAC_WRITE) {
      fwReportMessage(*ctx, FWMB_ERROR, IDS_NO_WRITE_ACCESS);
      return 0;
    }
    // The edit window's own changes may go with the record: the question
    // says so when it was asked from another window.
    const bool askedElsewhere = !helper || helper->WindowKind() != KIND_EDIT;
    CFormWindowViewHelper* asking = askedElsewhere && editWindowShowsIt ? &edit->EditHelper() : helper;
    if (asking && !asking->FireRecordDelete()) return 0;
    const uint16_t question = askedElsewhere && editWindowShowsIt ? IDS_CONFIRM_DELETE_EDITED : IDS_CONFIRM_DELETE;
    if (fwAskQuestion(*ctx, question) != IDYES) return 0;
    if (header->options & TBOPT_THESAURUS) CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  } else {
    if (editWindowShowsIt && !ConfirmLeaveRecord(KIND_EDIT)) return 0;
    if (helper && !helper->FireRecordOmit()) return 0;
  }
  {
    CWaitCursor wait;
    // Another user's lock stays where it is: an omitted record is still
    // theirs to save.
    if (editWindowShowsIt) database.UnlockRecord(recno);
    if (remove && database.DeleteRecord(recno, DEL_BY_MODE) != ST_OK) {
      fwCheckDbError(&m_db, 0, nullptr, 1);
      // The edit window keeps the record it still shows.
      if (editWindowShowsIt) database.LockRecord(recno);
      return 0;
    }
    RemoveRecordFromSet(recno);
  }
  if (helper) {
    const CFormWindowViewHelper* active = FormHelperOfKind(WindowKindOf(GetActiveRecordView()));
    if (active != helper) ActivateView(helper->WindowKind());
  }
  ShowSetStatus();
  return 1;
}
