// Edit Textbase Structure: the command and "Edit Textbase Structure".
#include "admin/structure_edit_dlg.h"

#include <QLineEdit>
#include <QListWidget>

#include "admin/apply_structure.h"
#include "admin/confirm_update_dlg.h"
#include "admin/field_dialog.h"
#include "admin/field_lines.h"
#include "admin/log_file_dlg.h"
#include "admin/max_users_dlg.h"
#include "admin/passwords_dlg.h"
#include "admin/structure_changes.h"
#include "admin/word_list_dlg.h"
#include "admin/structure_output.h"
#include "admin/xml_match_dlg.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/objinfo.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/xlist.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/sort/ask_sort_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr UINT kHelpTopic = 2102;
constexpr size_t kDescriptionChars = 200;

}  // namespace

// Double-clicking a row and pressing Edit Fields share one handler. By then the selection handler
// has normally stored the row's field number in m_edit->currentField. OK and Cancel are not mapped
// here because they arrive through the virtual OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CEditTextbaseStructureDlg, CDialog)
  ON_EN_CHANGE(IDC_DESCRIPTION, &CEditTextbaseStructureDlg::OnDescriptionChange)
  ON_LBN_SELCHANGE(IDC_FIELDS, &CEditTextbaseStructureDlg::OnFieldSelected)
  ON_LBN_DBLCLK(IDC_FIELDS, &CEditTextbaseStructureDlg::OnEditFields)
  ON_BN_CLICKED(IDC_EDIT_FIELDS, &CEditTextbaseStructureDlg::OnEditFields)
  ON_BN_CLICKED(IDC_MAX_USERS, &CEditTextbaseStructureDlg::OnMaxUsers)
  ON_BN_CLICKED(IDC_LOG_FILE, &CEditTextbaseStructureDlg::OnLogFile)
  ON_BN_CLICKED(IDC_SORT_ORDER, &CEditTextbaseStructureDlg::OnSortOrder)
  ON_BN_CLICKED(IDC_PASSWORDS, &CEditTextbaseStructureDlg::OnPasswords)
  ON_BN_CLICKED(IDC_STOP_WORDS, &CEditTextbaseStructureDlg::OnStopWords)
  ON_BN_CLICKED(IDC_ARTICLES, &CEditTextbaseStructureDlg::OnArticles)
  ON_BN_CLICKED(IDC_MATCH_FIELDS, &CEditTextbaseStructureDlg::OnMatchFields)
  ON_BN_CLICKED(IDC_EXPORT, &CEditTextbaseStructureDlg::OnExport)
  ON_BN_CLICKED(IDC_PRINT, &CEditTextbaseStructureDlg::OnPrint)
END_MESSAGE_MAP()

CEditTextbaseStructureDlg::CEditTextbaseStructureDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelpTopic; }

// Must run before DoModal, because OnInitDialog dereferences m_edit straight away. The dialog only
// borrows both pointers, so the caller has to keep them alive until DoModal returns.
void CEditTextbaseStructureDlg::AttachSession(CDBCtx* dbctx, DBEDIT* edit, bool isNew) {
  m_dbctx = dbctx;
  m_edit = edit;
  m_new = isNew;
  m_descriptionEdited = false;
  dbFreeChgList(edit->changes);
  // This pointer shares the nodes of the change list instead of owning a copy (OnOK sets it to
  // m_edit->changes), so it has to be cleared whenever that list is freed.
  edit->confirmed = nullptr;
  CDBHeader& header = *edit->header;
  edit->fieldCountAtAttach = header.FieldCount();
  if (header.fresh) return;
  for (FLDDEF& f : header.fields) {
    f.flags |= FF_PRE_EXISTING;
    // Tells slots deleted before this edit from those deleted during it: the former carry
    // FF_PRE_DELETED, the latter only FF_PRE_EXISTING and FF_DELETED.
    if (f.flags & FF_DELETED) f.flags |= FF_PRE_DELETED;
  }
}

bool CEditTextbaseStructureDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Setting the description below fires the edit box's change notification. Without this flag it
  // would count as typing, so an untouched dialog would record a description change at OK and ask
  // before Cancel.
  m_filling = true;
  if (auto* description = GetDlgItemWidget<QLineEdit>(IDC_DESCRIPTION))
    description->setMaxLength(static_cast<int>(kDescriptionChars));
  CDBHeader& header = *m_edit->header;
  // Set before the list is filled, since FillFieldList passes it on as the current field. It is 0
  // when there is no live field.
  m_edit->currentField = admFirstLiveField(header, 1);
  FillFieldList();
  ShowHeaderTexts();
  SetDlgItemText(IDC_DESCRIPTION, QString::fromStdString(header.description));
  m_filling = false;
  if (m_new) {
    admReadDefaultWordList(*g_engineCtx, header.stopWords, "dfltStop");
    admReadDefaultWordList(*g_engineCtx, header.leadingArticles, "dfltLead");
  }
  // The focus is placed by hand, which is why the method returns false. The command below is
  // posted instead of called, so initialisation finishes before the field dialog opens on top.
  GotoDlgCtrl(GetDlgItem(IDC_EDIT_FIELDS));
  // Without a live field there is nothing to do here but define some.
  if (admFirstLiveField(header, 1) == 0) PostMessage(WM_COMMAND, IDC_EDIT_FIELDS);
  return false;
}

void CEditTextbaseStructureDlg::FillFieldList() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (!list) return;
  const CDBHeader& header = *m_edit->header;
  // The old value is put back instead of plain false, because OnInitDialog calls this while its
  // own fill is still running. Clearing the flag here would make the description set afterwards
  // look like typing. While the flag is up, selection changes caused by filling cannot overwrite
  // currentField.
  const bool filling = m_filling;
  m_filling = true;
  admFillFieldList(list, *g_engineCtx, header, FIELDSORT_NONE, false, m_edit->currentField);
  m_filling = filling;
}

void CEditTextbaseStructureDlg::ShowHeaderTexts() {
  const CDBHeader& header = *m_edit->header;
  if (!header.createdDate.empty()) {
    SetDlgItemText(IDC_CREATED, QString::fromStdString(header.createdDate + " " + header.createdTime));
    SetDlgItemText(IDC_MODIFIED, QString::fromStdString(header.modifiedDate + " " + header.modifiedTime));
  }
  std::string users;
  wuLoadString(*g_engineCtx, users, 20610, static_cast<int>(header.maxUsers));
  while (!users.empty() && (users.back() == '\n' || users.back() == '\r')) users.pop_back();
  SetDlgItemText(IDC_OPTIONS1, QString::fromStdString(users));
  SetDlgItemText(IDC_OPTIONS2, QString());
}

void CEditTextbaseStructureDlg::OnDescriptionChange() {
  if (!m_filling) m_descriptionEdited = true;
}

void CEditTextbaseStructureDlg::OnFieldSelected() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  // The row is -1 when nothing is selected, and the last chosen field then stays current. Rows are
  // translated by admFieldListItem and must not be used as field numbers directly.
  if (list && !m_filling && list->currentRow() >= 0) m_edit->currentField = admFieldListItem(list, list->currentRow());
}

void CEditTextbaseStructureDlg::OnEditFields() {
  CDBHeader& header = *m_edit->header;
  // Taken before the dialog runs, because that dialog edits this same header. Going from no live
  // field to at least one resets the log settings below; a structure that already had a live field
  // keeps them. The dialog's return value is not used, only the state of the header afterwards.
  const bool lived = admFirstLiveField(header, 1) != 0;
  CDefineTextbaseFieldDlg fields(this);
  fields.Setup(m_dbctx, m_edit);
  fields.DoModal();
  GotoDlgCtrl(GetDlgItem(IDC_EDIT_FIELDS));
  if (admFirstLiveField(header, 1) != 0) {
    if (!lived) header.ResetLogF();
    FillFieldList();
    return;
  }
  // A textbase cannot be kept without fields: the whole edit goes.
  dbFreeChgList(m_edit->changes);
  m_edit->confirmed = nullptr;
  m_edit->result = 2;
  OnCancel();
}

void CEditTextbaseStructureDlg::OnMaxUsers() {
  CDBEditMaxUsers users(this);
  users.Setup(m_edit);
  if (users.DoModal() == IDOK) ShowHeaderTexts();
  GotoDlgCtrl(GetDlgItem(IDC_MAX_USERS));
}

void CEditTextbaseStructureDlg::OnLogFile() {
  CDBDesEditLogFileDlg log(this);
  log.Setup(m_edit);
  log.DoModal();
  GotoDlgCtrl(GetDlgItem(IDC_LOG_FILE));
}

void CEditTextbaseStructureDlg::OnSortOrder() {
  CDBHeader& header = *m_edit->header;
  SORTDESC order;
  // The dialog works on an unpacked copy, so leaving it with Cancel needs no undo. The header
  // changes only through admRecordHeaderChange, which expects a SORTDESC for this code.
  order.Unpack(header.defaultSort);
  CAskSortDlg::SetTemplateId(IDD_TEXTBASE_SORT_ORDER);
  CAskSortDlg sort(this);
  sort.SetSortDesc(&header, &order, false, 0);
  // Recorded even when nothing changed: the summary then names the order.
  if (sort.DoModal() == IDOK) {
    sort.GetSortDesc();
    admRecordHeaderChange(header, CHG_CHANGE, CHGC_SORT_ORDER, 0, &order, &m_edit->changes);
  }
  GotoDlgCtrl(GetDlgItem(IDC_SORT_ORDER));
}

void CEditTextbaseStructureDlg::OnPasswords() {
  CDBDesPasswordsDlg passwords(this);
  passwords.Attach(m_dbctx, m_edit);
  passwords.DoModal();
  GotoDlgCtrl(GetDlgItem(IDC_PASSWORDS));
}

// Serves both word lists: `code` selects the list to edit and `button` is the control that gets
// the focus back.
void CEditTextbaseStructureDlg::EditWordList(uint16_t code, int button) {
  CDBDesShortListEdit words(this);
  words.Setup(m_dbctx, m_edit, code);
  words.DoModal();
  GotoDlgCtrl(GetDlgItem(button));
}

void CEditTextbaseStructureDlg::OnStopWords() { EditWordList(CHGC_STOP_WORDS, IDC_STOP_WORDS); }

void CEditTextbaseStructureDlg::OnArticles() { EditWordList(CHGC_ARTICLES, IDC_ARTICLES); }

void CEditTextbaseStructureDlg::OnMatchFields() {
  CAskXMLMatchFieldsDlg match(this);
  match.Setup(m_edit);
  if (match.DoModal() == IDOK) ShowHeaderTexts();
  GotoDlgCtrl(GetDlgItem(IDC_MATCH_FIELDS));
}

void CEditTextbaseStructureDlg::OnExport() {
  admExportStructure(*g_engineCtx, this, *m_edit->header);
  GotoDlgCtrl(GetDlgItem(IDC_EXPORT));
}

// The edit box's description becomes a change of the edit.
void CEditTextbaseStructureDlg::RecordDescription() {
  if (!m_descriptionEdited) return;
  const std::string description = GetDlgItemText(IDC_DESCRIPTION).toStdString();
  admRecordHeaderChange(*m_edit->header, CHG_CHANGE, CHGC_DESCRIPTION, 0, &description, &m_edit->changes);
  // Cleared so that printing and then pressing OK records the description once. Typing after a
  // print sets the flag again, and the newer text becomes a further change.
  m_descriptionEdited = false;
}

// The edited structure as it stands, the description typed included.
void CEditTextbaseStructureDlg::OnPrint() {
  RecordDescription();
  admPrintStructure(*g_engineCtx, this, *m_edit->header);
  GotoDlgCtrl(GetDlgItem(IDC_PRINT));
}

void CEditTextbaseStructureDlg::OnOK() {
  if (!UpdateData(true)) return;
  // Has to come before `confirmed` is taken. If the description is the only edit, `changes` is
  // still null up to here, and a pointer copied earlier would miss the node and lose the change.
  RecordDescription();
  m_edit->confirmed = m_edit->changes;
  const int result = admConfirmStructureChanges(*m_edit);
  if (result == IDCANCEL) {
    OnCancel();
    return;
  }
  // Resuming drops only the confirmation. The recorded changes stay in the list, so the next OK
  // summarises them again together with later ones.
  if (result == CDBDesConfirmUpdateDlg::IDC_RESUME) {
    m_edit->confirmed = nullptr;
    return;
  }
  m_edit->result = 1;
  EndDialog(IDOK);
}

void CEditTextbaseStructureDlg::OnCancel() {
  // Asks only when there is something to lose, either a recorded change or typed description text
  // not yet recorded. Any answer but Yes keeps the dialog open with everything intact.
  if ((m_edit->changes || m_descriptionEdited) && fwAskQuestion(*g_engineCtx, 16742) != IDYES) return;
  dbFreeChgList(m_edit->changes);
  m_edit->confirmed = nullptr;
  m_edit->result = 2;
  EndDialog(IDCANCEL);
}

// --- the command -------------------------------------------------------------

std::unique_ptr<DBEDIT> admMakeStructureEdit(CDBCtx& dbctx) {
  CDBHeader* open = dbctx.engPrimaryDBh();
  CTX* ctx = dbctx.Ctx();
  if (!open || !ctx) return nullptr;
  auto edit = std::make_unique<DBEDIT>();
  edit->dbctx = &dbctx;
  edit->path = dbctx.TextbaseFolder();
  edit->name = dbctx.TextbaseName();
  edit->mode = DBEDIT_STRUCTURE;
  edit->header = std::make_unique<CDBHeader>();
  CDBHeader& copy = *edit->header;
  open->Database().TotRecs();
  copy.Copy(*open, *ctx, 1);
  copy.sqlServer = open->sqlServer;
  copy.Database().Copy(open->Database(), *ctx);
  // Both tests must hold: a textbase without records but with one stored form is not fresh.
  // AttachSession leaves the entries of a fresh header unmarked, so its fields are not treated as
  // pre-existing.
  copy.fresh = open->Database().isTextbaseEmpty(0) && tbfObjectCount(*open, {OBJ_FORM, OBJ_QUERY_SCREEN, OBJ_SKELETON}) == 0;
  for (uint16_t fno = 1; fno <= copy.FieldCount(); ++fno) {
    FLDDEF& f = *copy.Field(fno);
    // Field numbers start at 1. Entries that are gone or of another type are skipped, and the
    // copy's next number is overwritten with the one read through the open header.
    if (f.Gone() || f.type != FT_AUTO_NUMBER) continue;
    if (auto* info = std::get_if<AUTONUMBINFO>(&f.typeInfo))
      open->NextAutoNumbVal(fno, CDBHeader::AUTONUM_READ, &info->next);
  }
  return edit;
}

void admEditTextbaseStructure(CFvarTNGDoc& document) {
  CDBCtx& db = *document.GetDBCtx();
  CDBHeader* open = db.engPrimaryDBh();
  if (!open || !document.ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;
  CFVDatabase& data = open->Database();
  // Remembered now so that ChangeAccessMode can put the document back into this mode after a
  // successful apply.
  const uint8_t mode = admCurrentUpdateMode(data);
  if (data.GrabSemaphore(SEM_DBDEF, 1) != ST_OK) {
    // Someone else is in the textbase: nothing to say, nothing done.
    uResetError(*g_engineCtx, &db);
    return;
  }
  std::unique_ptr<DBEDIT> edit;
  // Declared outside the block because both the apply and the restore need it after the dialog.
  // The block itself ends the wait cursor before the dialog appears.
  CBackupXList backup;
  {
    CWaitCursor wait;
    for (const UINT kind : {KIND_FORM_DESIGNER, KIND_QUERY_DESIGNER, KIND_RECORD_SKELETON, KIND_EDIT,
                            KIND_EDIT_SECONDARY, KIND_REPORT, KIND_WRITE_TO_FILE, KIND_WRITE_TO_HTML})
      document.CloseWindowOfKind(kind);
    edit = admMakeStructureEdit(db);
    // A failed build gives a null copy and so shares the failure branch with a failed open.
    // Message 16876 appears only when fwCheckDbError answers false.
    CFVDatabase* copy = edit ? &edit->header->Database() : nullptr;
    if (!copy || copy->OpenDBEdit() != ST_OK) {
      if (!fwCheckDbError(&db, 0, nullptr, 1)) fwReportMessage(*g_engineCtx, FWMB_ERROR, 16876);
      data.UngrabSemaphore(SEM_DBDEF);
      return;
    }
    edit->header->TransferBindings(*open);
    if (copy->BackupXLists(backup) != ST_OK) {
      fwCheckDbError(&db, 0, nullptr, 1);
      copy->CloseDBEdit();
      data.UngrabSemaphore(SEM_DBDEF);
      return;
    }
  }
  CEditTextbaseStructureDlg dlg(fwGetMainFrame());
  dlg.AttachSession(&db, edit.get(), false);
  const INT_PTR answer = dlg.DoModal();
  // Reverses the transfer made before the dialog, whatever the answer was, and before the edited
  // header can be destroyed.
  open->TransferBindings(*edit->header);
  // Both conditions matter. OK with no changes recorded leaves `confirmed` null, so it takes the
  // restore path below just as Cancel does, and nothing is applied.
  if (edit->confirmed && answer != IDCANCEL) {
    for (const UINT kind : {KIND_DISPLAY, KIND_REPORT, KIND_IMAGES, KIND_IMAGE_ANNOTATION, KIND_THUMBNAILS,
                            KIND_WRITE_TO_FILE, KIND_WRITE_TO_HTML})
      document.CloseWindowOfKind(kind);
    const int result = admApplyStructureChanges(document, *edit, &backup);
    // The edit refers to the document's database context, so it is released before OnFileClose may
    // close the document. A nonzero result closes it; zero restores the access mode and refreshes
    // the title and status.
    edit.reset();
    fwCheckDbError(&db, 0, nullptr, 1);
    if (result != 0) {
      document.OnFileClose();
      return;
    }
    document.ChangeAccessMode(mode);
    document.UpdateMainTitle();
    document.ShowSetStatus();
    return;
  }
  CFVDatabase& copy = edit->header->Database();
  // Unwinds in reverse order of the setup: lists, edit session, then the semaphore. The second
  // argument is 1 after Cancel and 0 after an OK that had nothing to apply.
  copy.RestoreXLists(backup, answer == IDCANCEL ? 1 : 0);
  copy.CloseDBEdit();
  data.UngrabSemaphore(SEM_DBDEF);
  fwCheckDbError(&db, 0, nullptr, 1);
}
