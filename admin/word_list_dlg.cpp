// "Edit List" and the default word lists.
#include "admin/word_list_dlg.h"

#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

#include "admin/structure_changes.h"
#include "app/app_context.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/intl.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "platform/profile/private_profile.h"
#include "textbase/lists/list_entries.h"

namespace {

// Lets the user edit one of two word lists in a structure edit's header, and fills such a list
// from the settings file. Setup picks the list by change code and copies it; the handlers pass
// their edits to admRecordListChange, after which Fill rebuilds the sorted box and SetCurrent
// brings selection, entry field and buttons into line. OK moves the recorded changes to the
// structure edit, while Cancel puts the copy back. Setup has to run before the dialog opens,
// because the list is reached through m_edit.
constexpr uint16_t IDS_TITLE_STOP_WORDS = 21312;  // "Edit Stop Word List"
constexpr uint16_t IDS_TITLE_ARTICLES = 21313;    // "Edit Leading Article List"
constexpr uint16_t IDS_DUPLICATE = 16774;         // "The list already contains entry '%s...'."
constexpr uint16_t IDS_CLEAR_ALL = 16769;         // "Please confirm clearing all entries in this list."
constexpr uint16_t IDS_REPLACE = 16772;           // "Please confirm replacing all entries in this list."
constexpr uint16_t IDS_FILE_DONE = 16776;         // "Completed processing list input file %s with no errors."
constexpr uint16_t IDS_FILE_ERRORS = 16777;       // "... %s; %d errors were found."
constexpr uint16_t IDS_DISCARD_WORK = 16729;      // "Please confirm that you want to discard ..."
constexpr uint16_t IDS_HEAD_STOP_WORDS = 20727;   // "Stop words"
constexpr uint16_t IDS_HEAD_ARTICLES = 20726;     // "Leading articles"
constexpr uint16_t IDS_HEAD_TEXTBASE = 20721;     // " for textbase '%s'"

// The list box's order: ignoring case, by the user's locale.
bool Before(const std::string& a, const std::string& b) {
  const QString fa = QString::fromStdString(a).toCaseFolded(), fb = QString::fromStdString(b).toCaseFolded();
  const int order = fa.localeAwareCompare(fb);
  // Words that collate alike fall back to plain byte order, so "Apple" comes before "apple" ('A'
  // is 65, 'a' is 97) and the box has one fixed order.
  return order != 0 ? order < 0 : a < b;
}

// Does not use the locale, unlike Before, so two different words that merely collate alike are not
// taken for one entry.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The result is the count from slInitWordListFromBuff; when the settings path cannot be formed it
// is 0 and the list stays untouched.
int admReadDefaultWordList(const CTX& ctx, SLLIST& list, const char* key) {
  std::string path;
  if (tcatfname("quillon", ctx.programDir, FK_INI, path) != ST_OK) return 0;
  return slInitWordListFromBuff(list, GetPrivateProfileString("defaults", key, "", path));
}

BEGIN_MESSAGE_MAP(CDBDesShortListEdit, CDialog)
  ON_BN_CLICKED(IDC_ADD, &CDBDesShortListEdit::OnAdd)
  ON_BN_CLICKED(IDC_CHANGE, &CDBDesShortListEdit::OnChange)
  ON_BN_CLICKED(IDC_DELETE, &CDBDesShortListEdit::OnDelete)
  ON_BN_CLICKED(IDC_CLEAR_ALL, &CDBDesShortListEdit::OnClearAll)
  ON_BN_CLICKED(IDC_FIND, &CDBDesShortListEdit::OnFind)
  ON_BN_CLICKED(IDC_MERGE, &CDBDesShortListEdit::OnMerge)
  ON_BN_CLICKED(IDC_REPLACE, &CDBDesShortListEdit::OnReplace)
  ON_BN_CLICKED(IDC_PRINT, &CDBDesShortListEdit::OnPrint)
  ON_LBN_SELCHANGE(IDC_LIST, &CDBDesShortListEdit::OnSelect)
  ON_EN_CHANGE(IDC_ENTRY, &CDBDesShortListEdit::OnEntryChanged)
END_MESSAGE_MAP()

CDBDesShortListEdit::CDBDesShortListEdit(CWnd* parent) : CDialog(IDD, parent) {}

// After OK the pointer is null, so changes that now belong to the structure edit are not freed
// here.
CDBDesShortListEdit::~CDBDesShortListEdit() { dbFreeChgList(m_changes); }

void CDBDesShortListEdit::Setup(CDBCtx* dbctx, DBEDIT* edit, uint16_t code) {
  m_dbctx = dbctx;
  m_edit = edit;
  m_code = code;
  dbFreeChgList(m_changes);
  // The header's list is edited in place; the copy kept here goes back on
  // Cancel.
  dbCopyList(m_backup, List());
  m_current = 0;
}

// Const for the dialog alone: the reference is to the header's live list, so writing through it
// alters the header. A code other than CHGC_STOP_WORDS selects the leading articles, and Kind
// decides the same way.
SLLIST& CDBDesShortListEdit::List() const {
  CDBHeader& header = *m_edit->header;
  return m_code == CHGC_STOP_WORDS ? header.stopWords : header.leadingArticles;
}

int CDBDesShortListEdit::Kind() const {
  return m_code == CHGC_STOP_WORDS ? LISTKIND_STOP_WORDS : LISTKIND_LEADING_ARTICLES;
}

bool CDBDesShortListEdit::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* entry = GetDlgItemWidget<QLineEdit>(IDC_ENTRY)) entry->setMaxLength(static_cast<int>(kListEntryLimit));
  std::string title;
  wuLoadString(*g_engineCtx, title, m_code == CHGC_STOP_WORDS ? IDS_TITLE_STOP_WORDS : IDS_TITLE_ARTICLES);
  SetWindowText(QString::fromStdString(title));
  // With Add as the default button, Enter adds the typed word instead of closing the dialog.
  SetDefID(IDC_ADD);
  Fill();
  SetCurrent(List().empty() ? 0 : 1);
  GotoDlgCtrl(GetDlgItem(IDC_ENTRY));
  // False tells the framework that the focus has been set here and is to stay in the entry field.
  return false;
}

void CDBDesShortListEdit::Fill() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_LIST);
  if (!list) return;
  // Sorting a copy leaves the order of the header's list as it is.
  SLLIST sorted = List();
  std::sort(sorted.begin(), sorted.end(), Before);
  // Emptying the box drops its selection while m_current keeps its old number, so callers follow
  // Fill with SetCurrent.
  list->clear();
  for (const std::string& word : sorted) list->addItem(QString::fromStdString(word));
}

// Searches by text because sorting decides where a new or changed entry ends up.
int CDBDesShortListEdit::RowOf(const std::string& entry) const {
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_LIST);
  for (int r = 0; list && r < list->count(); ++r) {
    if (SameIgnoringCase(list->item(r)->text().toStdString(), entry)) return r;
  }
  return -1;
}

void CDBDesShortListEdit::SetCurrent(int n) {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_LIST);
  const int count = list ? list->count() : 0;
  // Numbers outside 1 to count mean no current entry: with 3 entries, 3 selects row 2, while 0 or
  // 4 clears the selection. m_current is set before the box is touched, so an OnSelect raised from
  // below finds the same number and changes nothing.
  m_current = n >= 1 && n <= count ? n : 0;
  if (list) {
    if (m_current) {
      list->setCurrentRow(m_current - 1);
    } else {
      list->clearSelection();
      list->setCurrentRow(-1);
    }
  }
  // Overwrites whatever was typed; without a current entry the field becomes empty.
  SetDlgItemText(IDC_ENTRY, m_current ? list->item(m_current - 1)->text() : QString());
  UpdateButtons();
}

void CDBDesShortListEdit::UpdateButtons() {
  const bool typed = !GetDlgItemText(IDC_ENTRY).isEmpty();
  GetDlgItem(IDC_DELETE)->EnableWindow(m_current != 0);
  GetDlgItem(IDC_CHANGE)->EnableWindow(m_current != 0 && typed);
  GetDlgItem(IDC_FIND)->EnableWindow(typed);
}

void CDBDesShortListEdit::OnEntryChanged() { UpdateButtons(); }

void CDBDesShortListEdit::OnSelect() {
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_LIST);
  // A row of -1 means that the box lost its selection, as when Fill empties it; the current entry
  // is then left for SetCurrent to settle.
  if (list && list->currentRow() >= 0) SetCurrent(list->currentRow() + 1);
}

std::string CDBDesShortListEdit::TypedEntry() {
  std::string entry;
  // A refused text puts the focus back in the entry field, and the empty result makes OnAdd and
  // OnChange stop before they record anything.
  if (!edtGetTypedEntry(*g_engineCtx, GetDlgItemText(IDC_ENTRY), Kind(), true, entry)) {
    GotoDlgCtrl(GetDlgItem(IDC_ENTRY));
    return {};
  }
  return entry;
}

void CDBDesShortListEdit::OnAdd() {
  const std::string entry = TypedEntry();
  if (entry.empty()) return;
  // Checked before recording, so a duplicate reaches neither the header nor the change list.
  if (slEntryInList(List(), entry)) {
    fwReportMessage(*g_engineCtx, FWMB_WARNING, IDS_DUPLICATE, entry);
    GotoDlgCtrl(GetDlgItem(IDC_ENTRY));
    return;
  }
  admRecordListChange(*m_edit->header, CHG_ADD, m_code, entry, {}, &m_changes, this);
  Fill();
  // RowOf counts from 0 and SetCurrent from 1: row 4 becomes entry 5, and a word not found (-1)
  // becomes 0, no current entry.
  SetCurrent(RowOf(entry) + 1);
  GotoDlgCtrl(GetDlgItem(IDC_ENTRY));
}

void CDBDesShortListEdit::OnChange() {
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_LIST);
  if (!m_current || !list) return;
  // Taken from the box, since the entry field already holds the new text.
  const std::string old = list->item(m_current - 1)->text().toStdString();
  const std::string entry = TypedEntry();
  if (entry.empty()) return;
  // Changing "the" to "The" skips the duplicate check, which could otherwise find the very entry
  // being changed.
  if (!SameIgnoringCase(entry, old) && slEntryInList(List(), entry)) {
    fwReportMessage(*g_engineCtx, FWMB_WARNING, IDS_DUPLICATE, entry);
    GotoDlgCtrl(GetDlgItem(IDC_ENTRY));
    return;
  }
  // The comparison is exact, so a change of case alone is still recorded, while identical text is
  // not.
  if (entry == old) return;
  admRecordListChange(*m_edit->header, CHG_CHANGE, m_code, entry, old, &m_changes, this);
  Fill();
  SetCurrent(RowOf(entry) + 1);
  GotoDlgCtrl(GetDlgItem(IDC_ENTRY));
}

void CDBDesShortListEdit::OnDelete() {
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_LIST);
  if (!m_current || !list) return;
  const int at = m_current;
  admRecordListChange(*m_edit->header, CHG_DELETE, m_code, list->item(at - 1)->text().toStdString(), {},
                      &m_changes, this);
  Fill();
  // The following entry moves into the gap and becomes current: deleting 2 of 5 leaves 2 current,
  // deleting 5 of 5 gives 4, and deleting a sole entry gives 0, none.
  SetCurrent(std::min(at, list->count()));
}

void CDBDesShortListEdit::OnClearAll() {
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_LIST);
  if (!list || list->count() == 0) return;
  if (fwAskQuestion(*g_engineCtx, IDS_CLEAR_ALL) != IDYES) return;
  // One clear record stands for the whole list, with no deletion recorded per word.
  admRecordListChange(*m_edit->header, CHG_CLEAR, m_code, {}, {}, &m_changes, this);
  Fill();
  SetCurrent(0);
}

void CDBDesShortListEdit::OnFind() {
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_LIST);
  const QString typed = GetDlgItemText(IDC_ENTRY);
  for (int r = 0; list && !typed.isEmpty() && r < list->count(); ++r) {
    // Takes the first match in box order: with "a", "than" and "the", typing "TH" finds "than",
    // and SetCurrent then puts the whole word in the entry field.
    if (list->item(r)->text().startsWith(typed, Qt::CaseInsensitive)) {
      SetCurrent(r + 1);
      return;
    }
  }
  // Reached when nothing matches and also when the entry field is empty.
  MessageBeep(MB_ICONEXCLAMATION);
}

// Merge and Replace share this path; Replace puts a clear record ahead of the merge record. The
// file is opened first, so without one the list stays as it was.
void CDBDesShortListEdit::ReadFile(bool replace) {
  CTX& ctx = *g_engineCtx;
  tagTFILE* file = edtOpenListInputFile(ctx, this);
  if (!file) return;
  int errors = 0;
  {
    CWaitCursor wait;
    if (replace && !List().empty()) {
      if (fwAskQuestion(ctx, IDS_REPLACE) != IDYES) {
        tclose(file);
        return;
      }
      admRecordListChange(*m_edit->header, CHG_CLEAR, m_code, {}, {}, &m_changes, this);
    }
    errors = admRecordListChange(*m_edit->header, CHG_MERGE_FILE, m_code, file->path, {}, &m_changes, this);
  }
  // The message takes a 16-bit count, so larger numbers are capped: 70000 errors show as 65535,
  // where a bare cast would give 4464.
  if (errors == 0) fwReportFileMessage(ctx, IDS_FILE_DONE, file);
  else fwReportFileMessage2(ctx, IDS_FILE_ERRORS, file, static_cast<uint16_t>(std::min(errors, 0xFFFF)), 0);
  Fill();
  SetCurrent(List().empty() ? 0 : 1);
}

void CDBDesShortListEdit::OnPrint() {
  CTX& ctx = *g_engineCtx;
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(ctx, this, nullptr);
  if (!job) return;
  {
    // The inner block ends the wait cursor before fwEndTextPrint runs.
    CWaitCursor wait;
    // The heading goes on paper only: a file holds the list alone.
    if (job->mode == TEXTPRINT_PRINTER) {
      std::string heading, textbase, date, time;
      wuLoadString(ctx, heading, m_code == CHGC_STOP_WORDS ? IDS_HEAD_STOP_WORDS : IDS_HEAD_ARTICLES);
      wuLoadString(ctx, textbase, IDS_HEAD_TEXTBASE, m_edit->name);
      intlFormatCurrentDate(ctx, date, DATEFMT_SHORT);
      intlFormatCurrentTime(ctx, time, 0);
      txtfPutS(heading + textbase + ", " + date + " " + time + ":\r\n\r\n", job->output);
    }
    // Prints the header's list itself, not the sorted rows of the box.
    txtfPutS(slPrintList(List()), job->output);
    if (tnospace(job->output)) fwCheckCtxError(ctx);
  }
  fwEndTextPrint(*job);
}

void CDBDesShortListEdit::OnOK() {
  m_backup.clear();
  admAppendChangeList(&m_edit->changes, m_changes);
  // The structure edit owns the changes from here on; keeping the pointer would make the
  // destructor free them a second time.
  m_changes = nullptr;
  EndDialog(IDOK);
}

void CDBDesShortListEdit::OnCancel() {
  // Without recorded changes the dialog closes with no question; any answer but Yes keeps it open
  // with the work intact.
  if (m_changes && fwAskQuestion(*g_engineCtx, IDS_DISCARD_WORK) != IDYES) return;
  dbFreeChgList(m_changes);
  // Putting the whole copy back undoes every edit in one step, including a clear or a merged file,
  // without replaying the changes backwards.
  List() = std::move(m_backup);
  m_backup.clear();
  EndDialog(IDCANCEL);
}
