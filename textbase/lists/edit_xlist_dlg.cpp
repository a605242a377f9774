// CEditXListDlg: Edit List.
#include "textbase/lists/edit_xlist_dlg.h"

#include <QLineEdit>
#include <QWheelEvent>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/lists/list_entries.h"
#include "textbase/lists/list_selector_dlg.h"

namespace {

constexpr UINT kHelpTopic = 2106;
constexpr uint16_t IDS_CLEAR_ALL = 16769;         // "Please confirm clearing all entries in this list."
constexpr uint16_t IDS_REPLACE_ALL = 16772;       // "Please confirm replacing all entries in this list."
constexpr uint16_t IDS_DISCARD = 16729;           // "Please confirm that you want to discard the unsaved work ..."
constexpr uint16_t IDS_FILE_NO_ERRORS = 16776;    // "Completed processing list input file %s with no errors."
constexpr uint16_t IDS_FILE_ERRORS = 16777;       // "Completed processing list input file %s; %d errors were found."
constexpr uint16_t IDS_VALIDATION_EDITED = 16778; // "Validation list edited for field '%s'."
constexpr uint16_t IDS_SUBSTITUTION_EDITED = 16779;
constexpr uint16_t IDS_BEGIN_VALIDATION_FILE = 16780;  // "Begin processing input file %s to validation list ..."
constexpr uint16_t IDS_BEGIN_SUBSTITUTION_FILE = 16781;
constexpr uint16_t IDS_AC_DIGIT = 21384;          // "Validation entry (access control) cannot begin with a number."
constexpr uint16_t IDS_EDIT_VALIDATION = 32849;   // "Edit Validation List: %s"
constexpr uint16_t IDS_EDIT_SUBSTITUTION = 32856; // "Edit Substitution List: %s"
constexpr uint16_t IDS_EDIT_AC_VALIDATION = 32866;  // "Edit Validation List (Access Control): %s"

// The message output for the time of a report.
class OutputMode {
 public:
  // The mode in force is kept and put back by the destructor, so leaving the scope by any path
  // restores it. The context is held by reference and has to outlive the object.
  OutputMode(CTX& ctx, uint8_t mode) : ctx_(ctx), kept_(ctx.msgOutMode) { ctx.msgOutMode = mode; }
  ~OutputMode() { ctx_.msgOutMode = kept_; }

 private:
  CTX& ctx_;
  uint8_t kept_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CEditXListDlg, CDialog)
  ON_BN_CLICKED(CEditXListDlg::IDC_ADD, &CEditXListDlg::OnAdd)
  ON_BN_CLICKED(CEditXListDlg::IDC_CHANGE, &CEditXListDlg::OnChange)
  ON_BN_CLICKED(CEditXListDlg::IDC_DELETE, &CEditXListDlg::OnDelete)
  ON_BN_CLICKED(CEditXListDlg::IDC_FIND, &CEditXListDlg::OnFind)
  ON_BN_CLICKED(CEditXListDlg::IDC_CLEAR_ALL, &CEditXListDlg::OnClearAll)
  ON_BN_CLICKED(CEditXListDlg::IDC_MERGE_FILE, &CEditXListDlg::OnMergeFile)
  ON_BN_CLICKED(CEditXListDlg::IDC_REPLACE_FILE, &CEditXListDlg::OnReplaceFile)
  ON_BN_CLICKED(CEditXListDlg::IDC_PRINT_LIST, &CEditXListDlg::OnPrintList)
  ON_EN_CHANGE(CEditXListDlg::IDC_ENTRY, &CEditXListDlg::OnEntryChanged)
  ON_LBN_SELCHANGE(CEditXListDlg::IDC_LIST, &CEditXListDlg::OnEntryChanged)
END_MESSAGE_MAP()

CEditXListDlg::CEditXListDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelpTopic; }

CEditXListDlg::~CEditXListDlg() = default;

// Has to run before the dialog is shown: OnInitDialog stops early without a header, and the edit
// handlers use m_header unchecked. The header is kept by pointer, so it must outlive the dialog.
void CEditXListDlg::Setup(CDBHeader& header, uint16_t field, bool live, int kind) {
  m_header = &header;
  m_field = field;
  m_live = live;
  m_kind = kind;
}

// Falls back to the global engine context when there is no header, no database context or no
// context in it, so messages can be reported in each case.
CTX& CEditXListDlg::Ctx() {
  CDBCtx* dbctx = m_header ? m_header->DBCtx() : nullptr;
  return dbctx && dbctx->Ctx() ? *dbctx->Ctx() : *g_engineCtx;
}

void CEditXListDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_ENTRY, m_find);
}

bool CEditXListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_header) return true;
  // 1. The lists as they are now, to go back to.
  if (m_header->Database().BackupXLists(m_backup) != ST_OK) {
    // Without a backup a later Cancel could not undo anything, so no editing is offered. The
    // cancel is posted, not called, so that it is handled after this initialisation has returned.
    fwCheckDbError(m_header->DBCtx(), 0, nullptr, 1);
    PostMessage(WM_COMMAND, IDCANCEL);
    return true;
  }
  m_header->Database().ResetXLists();
  m_modified = false;
  m_added.clear();
  m_updateLines.clear();
  // 2. The list box and the entry box.
  m_list.Attach(this, CBigListBox::BLB_COPY_TO_FIND, &m_find);
  if (auto* entry = qobject_cast<QLineEdit*>(m_find.GetWidget())) entry->setMaxLength(static_cast<int>(kListEntryLimit));
  // 3. The list and the caption.
  const FLDDEF* field = m_header->Field(m_field);
  const std::string name = field ? field->name : std::string();
  std::string caption;
  if (IsValidation()) {
    m_xlist.RedirectList(m_header, XLIST_VALIDATION, m_field);
    wuLoadString(Ctx(), caption, IsAccessControl() ? IDS_EDIT_AC_VALIDATION : IDS_EDIT_VALIDATION, name);
    // Update Records starts grey: there are no update lines yet, and EnableUpdateRecords turns it
    // on with the first change or deletion. A substitution list never gathers such lines, so there
    // the box is hidden instead.
    fwEnableDlgItems(this, 0, {IDC_UPDATE_RECORDS});
  } else {
    m_xlist.RedirectList(m_header, XLIST_SUBSTITUTION, m_field);
    wuLoadString(Ctx(), caption, IDS_EDIT_SUBSTITUTION, name);
    fwShowDlgItems(this, 0, {IDC_UPDATE_RECORDS});
  }
  // EnableUpdateRecords also tests m_live, so here the box could never become usable.
  if (!m_live) fwShowDlgItems(this, 0, {IDC_UPDATE_RECORDS});
  SetWindowText(QString::fromStdString(caption));
  // 4. A class list takes no files; its classes are deleted only where the
  // textbase allows.
  if (IsAccessControl()) {
    fwEnableDlgItems(this, 0, {IDC_MERGE_FILE, IDC_REPLACE_FILE});
  }
  // 5. The list from its top.
  Reload();
  if (CWnd* entry = GetDlgItem(IDC_ENTRY)) entry->SetFocus();
  EnableButtons();
  return true;
}

// Reads the list again and rebuilds what the list box shows. With a text the row is looked up as
// if it had been typed; with none, or an empty one, the first entry is selected. Callers that want
// another row selected must do so afterwards.
void CEditXListDlg::Reload(const QString* text) {
  CWaitCursor wait;
  // The list box must let go of the old source first, because the assignment to m_source below
  // destroys it.
  m_list.SetList(nullptr);
  m_xlist.FileToList(1, 0);
  m_source = std::make_unique<CXlistSource>(m_xlist, m_header ? m_header->DBCtx() : nullptr);
  m_list.SetList(m_source.get());
  // The flag is raised only while the selection is being placed, and is lowered again after either
  // branch.
  m_xlist.SetFlags(XLF_REFRESH, true);
  if (text && !text->isEmpty()) {
    m_list.FindTyped(text);
  } else {
    m_list.ScrollToTop(0);
    m_list.SelectEntry(0);
  }
  m_xlist.SetFlags(XLF_REFRESH, false);
}

// Loads the entries through a list object of its own, so the dialog's m_xlist and the source built
// on it are not disturbed. The result is empty when there is no header or when redirecting or
// loading fails.
std::vector<std::string> CEditXListDlg::Entries() {
  std::vector<std::string> out;
  CXListEdit list;
  if (m_header && list.RedirectList(m_header, IsValidation() ? XLIST_VALIDATION : XLIST_SUBSTITUTION, m_field) == ST_OK &&
      list.FileToList() == ST_OK)
    for (int32_t i = 0; i < list.LoadedCount(); ++i) out.push_back(list.Entry(i).text);
  return out;
}

bool CEditXListDlg::TypedEntry(std::string& entry) {
  if (!edtGetTypedEntry(Ctx(), GetDlgItemText(IDC_ENTRY), m_kind, true, entry)) return false;
  // An access control entry may not start with a digit: "3rd floor" is refused here, while "Floor
  // 3" passes the digit test. The empty check protects the look at the first character.
  if (IsAccessControl() && (xlScanACIndexStr(entry) || (!entry.empty() && entry[0] >= '0' && entry[0] <= '9'))) {
    fwReportMessage(Ctx(), FWMB_ERROR, IDS_AC_DIGIT);
    return false;
  }
  return true;
}

bool CEditXListDlg::CurrentEntry(std::string& entry) {
  // The selected row, else the list's current entry (typing in the entry
  // box may have cleared the row's selection).
  m_list.SelectVisibleRow();
  // The row is checked against the loaded entries before it is used as an index; on false the
  // caller's text is left as it was.
  if (m_list.GetCurrent() < 0 || m_list.GetCurrent() >= m_xlist.LoadedCount()) return false;
  entry = m_xlist.Entry(m_list.GetCurrent()).text;
  return true;
}

// Common end of Add and Change. The entry box is filled before the reload looks the entry up, and
// the buttons come last because they depend on both the box and the current row.
void CEditXListDlg::AfterEdit(const std::string& entry) {
  const QString shown = QString::fromStdString(entry);
  SetDlgItemText(IDC_ENTRY, shown);
  Reload(&shown);
  if (CWnd* box = GetDlgItem(IDC_ENTRY)) box->SetFocus();
  m_modified = true;
  EnableButtons();
}

void CEditXListDlg::OnAdd() {
  std::string entry;
  if (!TypedEntry(entry)) return;
  // Any answer but "new" ends the command before the list, the added lines or the modified flag
  // are touched.
  if (edtCheckDuplicate(Ctx(), m_xlist, entry, nullptr) != LISTDUP_NEW) return;
  edtListOperation(*m_header, m_xlist, LISTOP_ADD, m_kind, entry, std::string());
  if (IsValidation()) m_added += entry + "\n";
  AfterEdit(entry);
}

void CEditXListDlg::OnChange() {
  // The typed text first: making the row current copies its entry into
  // the entry box.
  std::string entry;
  if (!TypedEntry(entry)) return;
  std::string old;
  if (!CurrentEntry(old)) return;
  // The entry being replaced is passed along so that a match with it can be told from a match with
  // another entry.
  const int duplicate = edtCheckDuplicate(Ctx(), m_xlist, entry, &old);
  if (duplicate == LISTDUP_NEW || duplicate == LISTDUP_SAME)
    edtListOperation(*m_header, m_xlist, LISTOP_CHANGE, m_kind, entry, old);
  else if (duplicate == LISTDUP_MERGE)
    edtListOperation(*m_header, m_xlist, LISTOP_DELETE, m_kind, old, std::string());  // the new one is listed
  else
    return;
  if (IsValidation() && old != entry) {
    // A change is recorded as "old|new", one per line: turning Rouge into Red adds "Rouge|Red". A
    // merge is recorded the same way, since the old entry disappears there too. An unchanged text
    // adds no line.
    m_updateLines += old + "|" + entry + "\n";
    EnableUpdateRecords();
  }
  AfterEdit(entry);
}

void CEditXListDlg::OnDelete() {
  std::string entry;
  if (!CurrentEntry(entry)) return;
  // Position and count are taken before the edit, because Reload moves the selection back to the
  // first entry.
  const int32_t at = m_list.GetCurrent();
  const int32_t count = m_xlist.LoadedCount();
  // Removing the only entry is done as a clear of the whole list.
  if (count <= 1) {
    edtListOperation(*m_header, m_xlist, LISTOP_CLEAR, m_kind, std::string(), std::string());
  } else {
    edtListOperation(*m_header, m_xlist, LISTOP_DELETE, m_kind, entry, std::string());
  }
  if (IsValidation()) {
    // A deletion is recorded as the entry alone, without the bar that marks a change.
    m_updateLines += entry + "\n";
    EnableUpdateRecords();
  }
  // The entry that followed, or the one before the last.
  Reload();
  if (m_xlist.LoadedCount() > 0) {
    // Of five entries, deleting row 1 selects row 1 again, now the follower; deleting row 4 leaves
    // four entries, and min(4, 3) selects row 3.
    const int32_t next = std::min(at, m_xlist.LoadedCount() - 1);
    // Puts the selected row at the bottom of the page: with 10 lines, row 24 gives top row 15, and
    // row 3 gives -6, raised to 0.
    m_list.ScrollToTop(std::max(0, next - m_list.GetLinesPerPage() + 1));
    m_list.SelectEntry(next);
  }
  SetDlgItemText(IDC_ENTRY, QString());
  if (CWnd* box = GetDlgItem(IDC_ENTRY)) box->SetFocus();
  m_modified = true;
  EnableButtons();
}

void CEditXListDlg::OnFind() {
  const QString text = GetDlgItemText(IDC_ENTRY).trimmed();
  if (!text.isEmpty()) m_list.FindTyped(&text);
}

void CEditXListDlg::OnClearAll() {
  if (m_xlist.LoadedCount() == 0 || fwAskQuestion(Ctx(), IDS_CLEAR_ALL) != IDYES) return;
  edtListOperation(*m_header, m_xlist, LISTOP_CLEAR, m_kind, std::string(), std::string());
  Reload();
  m_modified = true;
  if (IsValidation()) {
    // The changes and deletions gathered so far are dropped with the entries, so Update Records
    // goes grey until a new one is recorded.
    m_updateLines.clear();
    fwEnableDlgItems(this, 0, {IDC_UPDATE_RECORDS});
  }
  EnableButtons();
}

void CEditXListDlg::OnMergeFile() { ReadFile(false); }

void CEditXListDlg::OnReplaceFile() { ReadFile(true); }

// Merge and Replace differ only in the clearing beforehand. The file is opened first, so
// cancelling the file choice leaves the list as it was; from then on each way out has to close it.
void CEditXListDlg::ReadFile(bool replace) {
  CTX& ctx = Ctx();
  tagTFILE* file = edtOpenListInputFile(ctx, this);
  if (!file) return;
  // An empty list has nothing to lose, so replacing it asks no question.
  if (replace && m_xlist.LoadedCount() > 0) {
    if (fwAskQuestion(ctx, IDS_REPLACE_ALL) != IDYES) {
      tclose(file);
      return;
    }
    edtListOperation(*m_header, m_xlist, LISTOP_CLEAR, m_kind, std::string(), std::string());
    if (IsValidation()) {
      m_updateLines.clear();
      fwEnableDlgItems(this, 0, {IDC_UPDATE_RECORDS});
    }
  }
  // The path is copied because the closing message still needs it after the file is closed.
  const std::string path = file->path;
  const FLDDEF* field = m_header->Field(m_field);
  const std::string name = field ? field->name : std::string();
  {
    OutputMode log(ctx, MSGOUT_LOG);
    fwReportMessage(ctx, FWMB_INFORMATION, IsValidation() ? IDS_BEGIN_VALIDATION_FILE : IDS_BEGIN_SUBSTITUTION_FILE,
                    path, name);
  }
  int errors = 0;
  {
    CWaitCursor wait;
    errors = edtListOperation(*m_header, m_xlist, LISTOP_READ_FILE, m_kind, std::string(), std::string(), file);
  }
  tclose(file);
  {
    // The start is only logged; the result, with its error count, is also shown in a box.
    OutputMode both(ctx, MSGOUT_LOG_AND_BOX);
    if (errors)
      fwReportMessage(ctx, FWMB_INFORMATION, IDS_FILE_ERRORS, path, errors);
    else
      fwReportMessage(ctx, FWMB_INFORMATION, IDS_FILE_NO_ERRORS, path);
  }
  Reload();
  // Set even when errors were counted, so that Cancel still offers to go back to the backup.
  m_modified = true;
  EnableButtons();
}

void CEditXListDlg::OnPrintList() {
  CTX& ctx = Ctx();
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(ctx, this, nullptr);
  if (!job) return;
  {
    CWaitCursor wait;
    // A failed dump is reported, and the print job is still ended below.
    if (m_xlist.DumpList(job->output, 0, 0) != ST_OK) fwCheckCtxError(ctx);
  }
  fwEndTextPrint(*job);
}

void CEditXListDlg::OnEntryChanged() { EnableButtons(); }

void CEditXListDlg::EnableButtons() {
  const bool rows = m_xlist.LoadedCount() > 0;
  const bool selected = rows && m_list.GetCurrent() >= 0;
  const bool typed = !GetDlgItemText(IDC_ENTRY).trimmed().isEmpty();
  // Classes of an access control list can be deleted only when the header's acFlags are nonzero;
  // entries of other lists always can.
  const bool deletable = !IsAccessControl() || m_header->acFlags != 0;
  fwEnableDlgItems(this, selected && deletable, {IDC_DELETE});
  fwEnableDlgItems(this, selected && typed, {IDC_CHANGE});
  fwEnableDlgItems(this, typed, {IDC_FIND});
}

// Only ever turns the box on; opening the dialog, clearing the list and replacing it from a file
// turn it off.
void CEditXListDlg::EnableUpdateRecords() {
  // Update Records hands the update lines to batch modify, which installs
  // itself with the program.
  if (m_live && IsValidation() && docBatchModifyFromList()) fwEnableDlgItems(this, 1, {IDC_UPDATE_RECORDS});
}

void CEditXListDlg::OnOK() {
  CTX& ctx = Ctx();
  if (m_modified && m_live) {
    const FLDDEF* field = m_header->Field(m_field);
    OutputMode log(ctx, MSGOUT_LOG);
    fwReportMessage(ctx, FWMB_INFORMATION, IsValidation() ? IDS_VALIDATION_EDITED : IDS_SUBSTITUTION_EDITED,
                    field ? field->name : std::string());
  }
  // Read before the base class closes the dialog, while the check box can still be asked.
  m_updateRecords = IsDlgButtonChecked(IDC_UPDATE_RECORDS) != 0;
  // The edits are already in the lists, so 0 is passed here; OnCancel passes 1 when they are to be
  // undone.
  m_header->Database().RestoreXLists(m_backup, 0);
  CDialog::OnOK();
}

void CEditXListDlg::OnCancel() {
  CTX& ctx = Ctx();
  if (m_modified) {
    // Any answer but Yes returns before the base class is called, which keeps the dialog open with
    // its edits.
    if (fwAskQuestion(ctx, IDS_DISCARD) != IDYES) return;
    if (m_header->Database().RestoreXLists(m_backup, 1) != ST_OK) fwCheckDbError(m_header->DBCtx(), 0, nullptr, 1);
    // With the lists put back, no added entries, update lines or update request may remain from
    // the discarded work.
    m_added.clear();
    m_updateLines.clear();
    m_updateRecords = false;
  } else {
    m_header->Database().RestoreXLists(m_backup, 0);
  }
  CDialog::OnCancel();
}

bool CEditXListDlg::OnWidgetEvent(QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // Only the sign counts: 120 and 15 both move one page up. A purely horizontal movement gives 0
    // and goes on to the base class.
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta != 0) {
      m_list.Scroll(delta < 0 ? SB_PAGEDOWN : SB_PAGEUP);
      return true;
    }
  }
  return CDialog::OnWidgetEvent(event);
}
