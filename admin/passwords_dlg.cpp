// "Textbase Passwords" and its pages.
#include "admin/passwords_dlg.h"

#include <QListWidget>
#include <QScrollBar>

#include "admin/record_security_dlg.h"
#include "admin/field_lines.h"
#include "admin/structure_changes.h"
#include "app/app_context.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/strings.h"
#include "engine/structure_edit.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/wait_cursor.h"

namespace {

// Help topics of the three pages. They are set on each page by its constructor and on the dialog
// by PageShown, so help asked of either one opens the same topic.
constexpr UINT kMasterHelp = 2501;
constexpr UINT kAccessHelp = 2502;
constexpr UINT kSilentHelp = 2508;

constexpr uint16_t IDS_EMPTY = 16744;            // "The password field is empty."
constexpr uint16_t IDS_IN_USE = 16738;           // "This password is already in use."
constexpr uint16_t IDS_TOO_MANY = 16763;         // "... maximum number of passwords (1000)."
constexpr uint16_t IDS_MASTER_FIRST = 16735;     // "Please enter a Master password before ..."
constexpr uint16_t IDS_NO_AC_FIELD = 16765;      // "You must add an Access Control field ..."
constexpr uint16_t IDS_CLEAR_MASTER = 16726;     // "Please confirm deleting the Master password. ..."
constexpr uint16_t IDS_DELETE_PASSWORD = 16727;  // "Please confirm deleting this password entry."
constexpr uint16_t IDS_DISCARD_WORK = 16729;     // "Please confirm that you want to discard ..."
constexpr uint16_t IDS_HIDDEN_MARK = 20645;      // "(H)"
constexpr uint16_t IDS_READ_ONLY_MARK = 20646;   // "(R)"
constexpr uint16_t IDS_LINKED_ROW = 20647;       // "  <Linked Information>"
constexpr uint16_t IDS_EXCLUSIVE = 33223;        // "E&xclusive Access Permitted"
constexpr size_t kMaxPasswords = 1000;
// Item role under which a field row keeps its field number, with kLinkedRow added for a
// linked-information row. Handlers identify rows by this value and not by position.
constexpr int kFieldRole = Qt::UserRole;

// Without an engine context nothing is reported; the caller's refusal still stands.
void Tell(uint16_t id) {
  if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_WARNING, id);
}

// Without an engine context the answer counts as No, so nothing is deleted or discarded
// unconfirmed.
bool Ask(uint16_t id) { return g_engineCtx && fwAskQuestion(*g_engineCtx, id) == IDYES; }

}  // namespace

// Joins the loaded words as they are, so any spacing has to come from the strings themselves. The
// annotation bit works the other way round from the rest: its word is added when PWR_NO_ANNOTATION
// is clear, so rights of 0 still give string 20653.
std::string admPasswordRightsText(const CTX& ctx, uint8_t rights) {
  std::string text;
  const auto add = [&](uint16_t id) { text += admLoadString(ctx, id); };
  if (rights & PWR_READ_ONLY) add(20630);
  if (rights & PWR_EDIT_LISTS) add(20631);
  if (rights & PWR_SAVE_ELEMENTS) add(20632);
  if (rights & PWR_EXCLUSIVE) add(20633);
  if (!(rights & PWR_NO_ANNOTATION)) add(20653);
  return text;
}

// --- the dialog ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDBDesPasswordsDlg, CDialog)
  ON_BN_CLICKED(IDC_DEFAULT_ACTION, &CDBDesPasswordsDlg::OnDefaultAction)
END_MESSAGE_MAP()

CDBDesPasswordsDlg::CDBDesPasswordsDlg(CWnd* parent) : CDialog(IDD, parent), m_sheet(this) {}

// Dereferences m_edit, so Attach must have run before the pages or the dialog ask for the header.
CDBHeader& CDBDesPasswordsDlg::Header() const { return *m_edit->header; }

void CDBDesPasswordsDlg::Attach(CDBCtx* dbctx, DBEDIT* edit) {
  m_dbctx = dbctx;
  m_edit = edit;
  // Drops the list of an earlier run, so that its changes cannot be mixed with those of this edit.
  FreeChanges();
  CDBHeader& header = *edit->header;
  m_savedMaster = header.masterHash;
  m_savedSilentExists = header.silentExists;
  m_savedSilent = header.silent;
  m_savedPasswords = dbCopyFldPsWd(header.accessPasswords);
  // The groups are put in canonical form before they are saved, so the copies that Cancel restores
  // are the canonical ones. Saving them earlier would bring back the form from before this call.
  header.CanonicalizeACGroups();
  m_savedSilentGroup = header.silentGroup;
  m_savedGroups = header.acGroups;
}

bool CDBDesPasswordsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Stays false while the sheet is built. Otherwise a page change during the build could make the
  // master page's OnKillActive warn about a missing master password before the user has done
  // anything.
  m_started = false;
  if (fwInitEmbeddedSheet(this, &m_sheet)) fwPlaceOverDlgItem(this, &m_sheet, IDC_SHEET);
  m_started = true;
  PageShown(m_sheet.GetActiveIndex());
  return true;
}

void CDBDesPasswordsDlg::PageShown(int page) {
  // Pages call this from OnSetActive, which may come before the dialog has its window. The help
  // topic is therefore set in any case, the default button only once there is a widget.
  m_nIDHelp = page == PAGE_MASTER ? kMasterHelp : page == PAGE_ACCESS ? kAccessHelp : kSilentHelp;
  if (GetWidget()) SetDefID(page == PAGE_SILENT ? IDOK : IDC_DEFAULT_ACTION);
}

void CDBDesPasswordsDlg::OnDefaultAction() {
  // The hidden default button stands for the active page's own add action. The silent page has
  // none, as PageShown makes OK its default.
  switch (m_sheet.GetActiveIndex()) {
    case PAGE_MASTER: m_sheet.m_master.OnAddOrChange(); break;
    case PAGE_ACCESS: m_sheet.m_access.OnAdd(); break;
    default: break;
  }
}

void CDBDesPasswordsDlg::Record(uint16_t fno, uint8_t subKind, uint16_t code, uint16_t index, int kind,
                                std::string_view text) {
  // The change reaches the edited header at once as well as the list, so callers read the header
  // again afterwards to show the result. The call can alter the password vector: do not use a
  // pointer from Password() after it.
  admRecordPasswordChange(Header(), fno, subKind, code, index, kind, text, &m_changes);
}

bool CDBDesPasswordsDlg::PasswordInUse(const std::string& text, int except) const {
  // Each comparison derives a key from the text: the whole search waits.
  CWaitCursor wait;
  // The silent password takes no part in this search. The master password is tested whatever
  // `except` is; that argument only skips one access password, and -1 skips none because the
  // indexes start at 0.
  const CDBHeader& header = Header();
  if (!header.masterHash.empty() && uPasswordMatches(text, header.masterHash)) return true;
  for (size_t i = 0; i < header.accessPasswords.size(); ++i) {
    if (static_cast<int>(i) != except && uPasswordMatches(text, header.accessPasswords[i].hash)) return true;
  }
  return false;
}

void CDBDesPasswordsDlg::OnOK() {
  // The structure edit takes over the list. The pointer is then cleared so that the destructor's
  // FreeChanges does not free nodes that now belong to the edit. The saved copies are no longer
  // needed, because the header already has the new values.
  admAppendChangeList(&m_edit->changes, m_changes);
  m_changes = nullptr;
  m_savedPasswords.clear();
  m_savedSilentGroup.Clear();
  m_savedGroups.Clear();
  EndDialog(IDOK);
}

void CDBDesPasswordsDlg::OnCancel() {
  // The question is put only when something was recorded. Any answer but Yes leaves the dialog
  // open with its changes intact.
  if (m_changes && !Ask(IDS_DISCARD_WORK)) return;
  FreeChanges();
  CDBHeader& header = Header();
  // Freeing the list undoes nothing, since the changes were applied to the header as they were
  // made. The saved values have to be written back one by one, and anything new that a page lets
  // the user alter in the header must be saved in Attach and restored here too. The password
  // vector is moved out, so another run needs Attach again.
  header.masterHash = m_savedMaster;
  header.silentExists = m_savedSilentExists;
  header.silent = m_savedSilent;
  header.accessPasswords = std::move(m_savedPasswords);
  header.silentGroup = m_savedSilentGroup;
  header.acGroups = m_savedGroups;
  EndDialog(IDCANCEL);
}

void CDBDesPasswordsDlg::OnHelp() {
  // Sets the help topic from the active page again before the base class uses it.
  PageShown(m_sheet.GetActiveIndex());
  CDialog::OnHelp();
}

// Frees the records only; the header keeps what they changed until OnCancel restores it.
void CDBDesPasswordsDlg::FreeChanges() { dbFreeChgList(m_changes); }

// --- the sheet -----------------------------------------------------------------

CDBDesSecuritySheet::CDBDesSecuritySheet(CDBDesPasswordsDlg* owner)
    : m_master(owner), m_access(owner, false), m_silent(owner, true) {
  // The order must match PAGE_MASTER, PAGE_ACCESS and PAGE_SILENT, which are used as page indexes.
  // The owner is still being constructed at this point, since it passes itself from its
  // initializer list, so the page constructors may store the pointer but must not call through it.
  AddPage(&m_master);
  AddPage(&m_access);
  AddPage(&m_silent);
}

// --- the master page -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDBDesSecurityMasterPasswordPage, CPropertyPage)
  ON_BN_CLICKED(IDC_ADD_CHANGE, &CDBDesSecurityMasterPasswordPage::OnAddOrChange)
  ON_BN_CLICKED(IDC_CLEAR, &CDBDesSecurityMasterPasswordPage::OnClear)
END_MESSAGE_MAP()

CDBDesSecurityMasterPasswordPage::CDBDesSecurityMasterPasswordPage(CDBDesPasswordsDlg* owner)
    : CPropertyPage(IDD), m_owner(owner) {
  m_nIDHelp = kMasterHelp;
}

bool CDBDesSecurityMasterPasswordPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  Show();
  return true;
}

bool CDBDesSecurityMasterPasswordPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  Show();
  m_owner->PageShown(CDBDesPasswordsDlg::PAGE_MASTER);
  return true;
}

void CDBDesSecurityMasterPasswordPage::Show() {
  // The master password is kept only as a hash: the edit starts empty.
  SetDlgItemText(IDC_PASSWORD, QString());
  // There is something to clear only while a master hash is stored.
  GetDlgItem(IDC_CLEAR)->EnableWindow(!m_owner->Header().masterHash.empty());
  GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
}

bool CDBDesSecurityMasterPasswordPage::OnKillActive() {
  // Returning false keeps the sheet on this page. The test applies only once the dialog has
  // started, so building the sheet for a textbase without a master password brings up no warning.
  if (m_owner->Started() && m_owner->Header().masterHash.empty()) {
    Tell(IDS_MASTER_FIRST);
    return false;
  }
  return CPropertyPage::OnKillActive();
}

void CDBDesSecurityMasterPasswordPage::OnAddOrChange() {
  // Trimmed and upper-cased just as TypedPassword does it, so " Secret " becomes "SECRET" and
  // compares alike on both pages.
  const std::string text = GetDlgItemText(IDC_PASSWORD).trimmed().toUpper().toStdString();
  if (text.empty()) {
    Tell(IDS_EMPTY);
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
    return;
  }
  const CDBHeader& header = m_owner->Header();
  // Typing the current master password again changes nothing and passes without a message. This
  // has to come before PasswordInUse, which would report the same text as already in use.
  if (!header.masterHash.empty() && uPasswordMatches(text, header.masterHash)) return;
  if (m_owner->PasswordInUse(text, -1)) {
    Tell(IDS_IN_USE);
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
    return;
  }
  // Must come before the page switch below: OnKillActive refuses to leave while the header has no
  // master hash, and it is this call that sets the first one.
  m_owner->Record(0, CHG_CHANGE, CHGC_MASTER_PASSWORD, 0, 0, text);
  GetDlgItem(IDC_CLEAR)->EnableWindow(true);
  GetSheet()->SetActivePage(CDBDesPasswordsDlg::PAGE_ACCESS);
}

void CDBDesSecurityMasterPasswordPage::OnClear() {
  if (!Ask(IDS_CLEAR_MASTER)) return;
  // With the hash gone, Show disables Clear, and OnKillActive holds the user on this page until a
  // new master password is entered.
  m_owner->Record(0, CHG_DELETE, CHGC_MASTER_PASSWORD, 0, 0);
  Show();
}

// --- the access-password and silent pages -----------------------------------------

BEGIN_MESSAGE_MAP(CDBDesSecurityAccessPasswordPage, CPropertyPage)
  ON_BN_CLICKED(IDC_ADD, &CDBDesSecurityAccessPasswordPage::OnAdd)
  ON_BN_CLICKED(IDC_CHANGE, &CDBDesSecurityAccessPasswordPage::OnChange)
  ON_BN_CLICKED(IDC_DELETE, &CDBDesSecurityAccessPasswordPage::OnDelete)
  ON_LBN_SELCHANGE(IDC_PASSWORDS, &CDBDesSecurityAccessPasswordPage::OnPasswordSelected)
  ON_BN_CLICKED(IDC_ENABLE_SILENT, &CDBDesSecurityAccessPasswordPage::OnEnableSilent)
  ON_BN_CLICKED(IDC_READ_ONLY, &CDBDesSecurityAccessPasswordPage::OnReadOnly)
  ON_BN_CLICKED(IDC_EDIT_LISTS, &CDBDesSecurityAccessPasswordPage::OnEditLists)
  ON_BN_CLICKED(IDC_SAVE_ELEMENTS, &CDBDesSecurityAccessPasswordPage::OnSaveElements)
  ON_BN_CLICKED(IDC_EXCLUSIVE, &CDBDesSecurityAccessPasswordPage::OnExclusive)
  ON_BN_CLICKED(IDC_ANNOTATE, &CDBDesSecurityAccessPasswordPage::OnAnnotate)
  ON_LBN_SELCHANGE(IDC_FIELDS, &CDBDesSecurityAccessPasswordPage::OnFieldsSelected)
  ON_BN_CLICKED(IDC_FULL, &CDBDesSecurityAccessPasswordPage::OnFull)
  ON_BN_CLICKED(IDC_FIELD_READ_ONLY, &CDBDesSecurityAccessPasswordPage::OnFieldReadOnly)
  ON_BN_CLICKED(IDC_HIDDEN, &CDBDesSecurityAccessPasswordPage::OnHidden)
  ON_BN_CLICKED(IDC_RECORD_LEVEL, &CDBDesSecurityAccessPasswordPage::OnRecordLevel)
END_MESSAGE_MAP()

CDBDesSecurityAccessPasswordPage::CDBDesSecurityAccessPasswordPage(CDBDesPasswordsDlg* owner, bool silent)
    : CPropertyPage(silent ? IDD_SILENT : IDD_ACCESS), m_owner(owner), m_silent(silent) {
  m_nIDHelp = silent ? kSilentHelp : kAccessHelp;
}

bool CDBDesSecurityAccessPasswordPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Replaces the template's caption with the string table's text, which carries its own access
  // key.
  SetDlgItemText(IDC_EXCLUSIVE, QString::fromStdString(admLoadString(*g_engineCtx, IDS_EXCLUSIVE)));
  return true;
}

bool CDBDesSecurityAccessPasswordPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  if (m_silent) {
    // The silent page has a single entry, shown if the header has one. The access page rebuilds
    // its list and starts at the first password.
    ShowPassword(m_owner->Header().silentExists ? kSilentPassword : -1);
  } else {
    FillPasswords();
    ShowPassword(m_owner->Header().accessPasswords.empty() ? -1 : 0);
  }
  // ShowPassword refills the field list and keeps the rows that were selected, so a selection left
  // from an earlier visit has to be dropped here. The radios are then updated again for the empty
  // selection.
  if (auto* fields = GetDlgItemWidget<QListWidget>(IDC_FIELDS)) fields->clearSelection();
  UpdateFieldRadios();
  m_owner->PageShown(m_silent ? CDBDesPasswordsDlg::PAGE_SILENT : CDBDesPasswordsDlg::PAGE_ACCESS);
  return true;
}

FLDPASSWD* CDBDesSecurityAccessPasswordPage::Password() const {
  CDBHeader& header = m_owner->Header();
  // kSilentPassword is a marker and not a position in the vector, so it is tested before the range
  // check. The pointer returned leads into the header and holds only until the passwords next
  // change.
  if (m_shown == kSilentPassword) return header.silentExists ? &header.silent : nullptr;
  if (m_shown < 0 || static_cast<size_t>(m_shown) >= header.accessPasswords.size()) return nullptr;
  return &header.accessPasswords[static_cast<size_t>(m_shown)];
}

void CDBDesSecurityAccessPasswordPage::FillPasswords() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_PASSWORDS);
  if (!list || !g_engineCtx) return;
  // Clearing and filling the list can send selection notices. The flag makes OnPasswordSelected
  // ignore them, as they do not come from the user.
  m_filling = true;
  const int top = list->verticalScrollBar() ? list->verticalScrollBar()->value() : 0;
  list->clear();
  const CDBHeader& header = m_owner->Header();
  for (size_t i = 0; i < header.accessPasswords.size(); ++i) {
    // The row shows the number counted from 1 with the rights after it: index 2 reads "3" plus its
    // words. The row position is the password's index, which OnPasswordSelected relies on, so the
    // list must stay unsorted and complete.
    list->addItem(QString::number(i + 1) +
                  QString::fromStdString(admPasswordRightsText(*g_engineCtx, header.accessPasswords[i].rights)));
  }
  // Keeps the scroll position over the rebuild. The current row is not restored here; callers
  // follow with ShowPassword, which sets it.
  if (list->verticalScrollBar()) list->verticalScrollBar()->setValue(top);
  list->setEnabled(list->count() > 0);
  m_filling = false;
}

void CDBDesSecurityAccessPasswordPage::ShowPassword(int index) {
  // Set first because Password() looks up m_shown. An index that leads to no password, such as one
  // past the end, then becomes -1, which also clears the current row.
  m_shown = index;
  const FLDPASSWD* p = Password();
  if (!p) m_shown = -1;
  if (!m_silent) {
    if (auto* list = GetDlgItemWidget<QListWidget>(IDC_PASSWORDS)) {
      m_filling = true;
      list->setCurrentRow(m_shown);
      m_filling = false;
    }
    GetDlgItem(IDC_CHANGE)->EnableWindow(p != nullptr);
    GetDlgItem(IDC_DELETE)->EnableWindow(p != nullptr);
  } else {
    CheckDlgButton(IDC_ENABLE_SILENT, p != nullptr);
  }
  const bool readOnly = p && (p->rights & PWR_READ_ONLY);
  GetDlgItem(IDC_READ_ONLY)->EnableWindow(p != nullptr);
  // A read-only password has no use for the other rights, so their boxes are disabled while it is
  // on. They still show the stored bits.
  for (const int id : {IDC_EDIT_LISTS, IDC_SAVE_ELEMENTS, IDC_EXCLUSIVE, IDC_ANNOTATE})
    GetDlgItem(id)->EnableWindow(p && !readOnly);
  GetDlgItem(IDC_FIELDS)->EnableWindow(p != nullptr);
  GetDlgItem(IDC_RECORD_LEVEL)->EnableWindow(p != nullptr);
  // With no password shown, this value makes all the right boxes come out unchecked. A plain 0
  // would mean that annotation is allowed.
  const uint8_t rights = p ? p->rights : uint8_t{PWR_NO_ANNOTATION};
  CheckDlgButton(IDC_READ_ONLY, (rights & PWR_READ_ONLY) != 0);
  CheckDlgButton(IDC_EDIT_LISTS, (rights & PWR_EDIT_LISTS) != 0);
  CheckDlgButton(IDC_SAVE_ELEMENTS, (rights & PWR_SAVE_ELEMENTS) != 0);
  CheckDlgButton(IDC_EXCLUSIVE, (rights & PWR_EXCLUSIVE) != 0);
  // The box says that annotation is permitted while the bit says that it is not, hence the
  // negation.
  CheckDlgButton(IDC_ANNOTATE, p && !(rights & PWR_NO_ANNOTATION));
  FillFields();
  UpdateFieldRadios();
}

void CDBDesSecurityAccessPasswordPage::FillFields() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (!list) return;
  m_filling = true;
  const int top = list->verticalScrollBar() ? list->verticalScrollBar()->value() : 0;
  std::vector<uint32_t> selected;
  // The selection is remembered by row data and not by position, because the rows are made anew
  // and may differ in number, for instance when no password is left to show.
  for (const QListWidgetItem* row : list->selectedItems()) selected.push_back(row->data(kFieldRole).toUInt());
  list->clear();
  const FLDPASSWD* p = Password();
  if (p) {
    const CDBHeader& header = m_owner->Header();
    const bool readOnly = (p->rights & PWR_READ_ONLY) != 0;
    const CTX& ctx = *g_engineCtx;
    const std::string hidden = admLoadString(ctx, IDS_HIDDEN_MARK);
    const std::string restricted = admLoadString(ctx, IDS_READ_ONLY_MARK);
    const std::string linked = admLoadString(ctx, IDS_LINKED_ROW);
    for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
      const FLDDEF& field = *header.Field(fno);
      // Fields that are gone get no row, so a row's position can differ from its field number.
      if (field.Gone()) continue;
      const uint8_t s = p->FieldSetting(fno);
      std::string text = field.name;
      // Hidden outranks read-only. A password that is read-only as a whole marks every other field
      // (R), even one with no setting of its own.
      if (s & PWF_HIDDEN) text += hidden;
      else if ((s & PWF_READ_ONLY) || readOnly) text += restricted;
      auto* row = new QListWidgetItem(QString::fromStdString(text));
      row->setData(kFieldRole, static_cast<uint32_t>(fno));
      list->addItem(row);
      // A link field gets a second row for its linked information. Field 5 gives rows with data 5
      // and 0x10005.
      if (field.type != FT_LINK) continue;
      // Linked information is either hidden or read-only and has no full access. Hiding the field
      // itself hides its linked information too, whatever the link's own bit says.
      row = new QListWidgetItem(QString::fromStdString(linked + ((s & (PWF_HIDDEN | PWF_LINK_HIDDEN)) ? hidden
                                                                                                       : restricted)));
      row->setData(kFieldRole, static_cast<uint32_t>(fno) + kLinkedRow);
      list->addItem(row);
    }
  }
  // Done while m_filling is still set, so selecting rows here does not run UpdateFieldRadios for a
  // half-restored selection. Callers run it once afterwards.
  for (int r = 0; r < list->count(); ++r) {
    const uint32_t data = list->item(r)->data(kFieldRole).toUInt();
    if (std::find(selected.begin(), selected.end(), data) != selected.end()) list->item(r)->setSelected(true);
  }
  if (list->verticalScrollBar()) list->verticalScrollBar()->setValue(top);
  m_filling = false;
}

void CDBDesSecurityAccessPasswordPage::UpdateFieldRadios() {
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  const FLDPASSWD* p = Password();
  // Without a password the selection counts as empty, so past the early return below p is known to
  // be non-null.
  const QList<QListWidgetItem*> selected = list && p ? list->selectedItems() : QList<QListWidgetItem*>();
  for (const int id : {IDC_FULL, IDC_FIELD_READ_ONLY, IDC_HIDDEN}) CheckDlgButton(id, 0);
  if (selected.isEmpty()) {
    for (const int id : {IDC_FULL, IDC_FIELD_READ_ONLY, IDC_HIDDEN}) GetDlgItem(id)->EnableWindow(false);
    return;
  }
  const bool readOnly = (p->rights & PWR_READ_ONLY) != 0;
  bool anyLinked = false;
  for (const QListWidgetItem* row : selected) anyLinked |= (row->data(kFieldRole).toUInt() & kLinkedRow) != 0;
  // The last visible field cannot be hidden: some ordinary row that is not
  // selected must stay visible.
  bool visibleLeft = false;
  for (int r = 0; r < list->count() && !visibleLeft; ++r) {
    const QListWidgetItem* row = list->item(r);
    const uint32_t data = row->data(kFieldRole).toUInt();
    // Linked rows do not count as visible fields. With fields 1 and 2, where 2 is already hidden
    // and 1 is selected, no visible row is left over and Hidden is disabled.
    if (row->isSelected() || (data & kLinkedRow)) continue;
    visibleLeft = !(p->FieldSetting(static_cast<uint16_t>(data)) & PWF_HIDDEN);
  }
  // Full access is not on offer under a read-only password, nor when the selection includes a
  // linked row, which can only be read-only or hidden.
  GetDlgItem(IDC_FULL)->EnableWindow(!readOnly && !anyLinked);
  GetDlgItem(IDC_FIELD_READ_ONLY)->EnableWindow(true);
  GetDlgItem(IDC_HIDDEN)->EnableWindow(visibleLeft);
  // Several rows may have different settings, so no radio is checked for them; choosing one
  // applies it to the whole selection.
  if (selected.size() != 1) return;
  const uint32_t data = selected.front()->data(kFieldRole).toUInt();
  // The mask takes off the linked-row mark: 0x10005 gives field 5.
  const uint8_t s = p->FieldSetting(static_cast<uint16_t>(data & 0xFFFF));
  if (data & kLinkedRow) {
    // While the field itself is hidden its linked information is hidden as well, so read-only
    // cannot be chosen for the linked row.
    if (s & PWF_HIDDEN) {
      CheckDlgButton(IDC_HIDDEN, 1);
      GetDlgItem(IDC_FIELD_READ_ONLY)->EnableWindow(false);
    } else {
      CheckDlgButton((s & PWF_LINK_HIDDEN) ? IDC_HIDDEN : IDC_FIELD_READ_ONLY, 1);
    }
    return;
  }
  if (s & PWF_HIDDEN) CheckDlgButton(IDC_HIDDEN, 1);
  else if ((s & PWF_READ_ONLY) || readOnly) CheckDlgButton(IDC_FIELD_READ_ONLY, 1);
  else CheckDlgButton(IDC_FULL, 1);
}

void CDBDesSecurityAccessPasswordPage::OnFieldsSelected() {
  // Ignores selection notices sent while FillFields rebuilds the rows.
  if (!m_filling) UpdateFieldRadios();
}

void CDBDesSecurityAccessPasswordPage::OnFieldRadio(int kind) {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (!list || !Password()) return;
  // The kind is 0 for full access, 1 for hidden and 2 for read-only. One change is recorded for
  // each selected row, and the list is refilled only after the loop, because FillFields deletes
  // the rows being walked.
  for (const QListWidgetItem* row : list->selectedItems()) {
    const uint32_t data = row->data(kFieldRole).toUInt();
    m_owner->Record(static_cast<uint16_t>(data & 0xFFFF), CHG_CHANGE,
                    (data & kLinkedRow) ? CHGC_LINK_ACCESS : CHGC_FIELD_ACCESS, static_cast<uint16_t>(m_shown), kind);
  }
  FillFields();
  UpdateFieldRadios();
}

void CDBDesSecurityAccessPasswordPage::OnRight(int id) {
  if (!Password()) return;
  // The read-only box keeps this starting value; the other four replace it.
  uint16_t code = CHGC_READ_ONLY;
  switch (id) {
    case IDC_EDIT_LISTS: code = CHGC_EDIT_LISTS; break;
    case IDC_SAVE_ELEMENTS: code = CHGC_SAVE_ELEMENTS; break;
    case IDC_EXCLUSIVE: code = CHGC_PERMIT_EXCLUSIVE; break;
    case IDC_ANNOTATE: code = CHGC_ANNOTATE; break;
    default: break;
  }
  // The box already has its new state when the click arrives. Annotate is passed as the box shows
  // it, 1 for permitted, although the rights bit has the opposite sense.
  m_owner->Record(0, CHG_CHANGE, code, static_cast<uint16_t>(m_shown), IsDlgButtonChecked(id) ? 1 : 0);
  // The rows of the access list spell out the rights and so must be rebuilt; the silent page has
  // no such list. ShowPassword then enables or disables the boxes that depend on read-only.
  if (!m_silent) FillPasswords();
  ShowPassword(m_shown);
}

void CDBDesSecurityAccessPasswordPage::OnEnableSilent() {
  m_owner->Record(0, CHG_CHANGE, CHGC_SILENT_PASSWORD, kSilentPassword, IsDlgButtonChecked(IDC_ENABLE_SILENT) ? 1 : 0);
  // Goes by the header after the change and not by the check box, so the page shows what was
  // really stored.
  ShowPassword(m_owner->Header().silentExists ? kSilentPassword : -1);
}

void CDBDesSecurityAccessPasswordPage::OnPasswordSelected() {
  if (m_filling) return;
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_PASSWORDS);
  // A row of -1 means that no row is current, and the password shown then stays as it is.
  if (list && list->currentRow() >= 0) ShowPassword(list->currentRow());
}

std::string CDBDesSecurityAccessPasswordPage::TypedPassword() {
  const std::string text = GetDlgItemText(IDC_PASSWORD).trimmed().toUpper().toStdString();
  if (text.empty()) {
    Tell(IDS_EMPTY);
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
  }
  return text;
}

void CDBDesSecurityAccessPasswordPage::OnAdd() {
  if (m_silent) return;
  CDBHeader& header = m_owner->Header();
  // Tested before the typed text is looked at: the 1000th password is accepted, and with 1000
  // stored the next is refused.
  if (header.accessPasswords.size() >= kMaxPasswords) {
    Tell(IDS_TOO_MANY);
    return;
  }
  const std::string text = TypedPassword();
  if (text.empty()) return;
  if (m_owner->PasswordInUse(text, -1)) {
    Tell(IDS_IN_USE);
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
    return;
  }
  m_owner->Record(0, CHG_ADD, CHGC_ACCESS_PASSWORD, 0, 0, text);
  FillPasswords();
  // The new password is the last one, and the header reference already sees the larger vector:
  // going from 3 to 4 passwords shows index 3.
  ShowPassword(static_cast<int>(header.accessPasswords.size()) - 1);
  GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
}

void CDBDesSecurityAccessPasswordPage::OnChange() {
  const FLDPASSWD* p = Password();
  if (m_silent || !p) return;
  const std::string text = TypedPassword();
  if (text.empty()) return;
  // The password's own text again is no change and passes without a message.
  if (uPasswordMatches(text, p->hash)) return;
  // Skips the password being changed, so only the master password and the other access passwords
  // can clash with the text.
  if (m_owner->PasswordInUse(text, m_shown)) {
    Tell(IDS_IN_USE);
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
    return;
  }
  m_owner->Record(0, CHG_CHANGE, CHGC_ACCESS_PASSWORD, static_cast<uint16_t>(m_shown), 0, text);
  FillPasswords();
  ShowPassword(m_shown);
}

void CDBDesSecurityAccessPasswordPage::OnDelete() {
  if (m_silent || !Password() || !Ask(IDS_DELETE_PASSWORD)) return;
  const int index = m_shown;
  m_owner->Record(0, CHG_DELETE, CHGC_ACCESS_PASSWORD, static_cast<uint16_t>(index), 0);
  FillPasswords();
  const int count = static_cast<int>(m_owner->Header().accessPasswords.size());
  // Shows the password that moved into the deleted place, or the new last one. Deleting index 2 of
  // 3 leaves 2, and min(2, 1) shows index 1; deleting index 0 shows the former second.
  ShowPassword(count == 0 ? -1 : std::min(index, count - 1));
  // With no password left ShowPassword has disabled Delete, so the focus goes to the edit, where a
  // new one can be typed.
  if (count == 0) GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
}

void CDBDesSecurityAccessPasswordPage::OnRecordLevel() {
  if (!Password()) return;
  CDBHeader& header = m_owner->Header();
  // Record-level security works through the Access Control field; a field number of 0 means that
  // the textbase has none.
  if (!header.acFieldNo) {
    Tell(IDS_NO_AC_FIELD);
    return;
  }
  CDBDesRecLevelSecSettingsDlg settings(m_owner);
  // The settings dialog gets the index for its work and the number counted from 1 for display,
  // matching the password list. If it cannot attach, nothing is opened or recorded.
  if (!settings.Attach(header, static_cast<uint16_t>(m_shown), std::to_string(m_shown + 1))) return;
  // Only OK records a change, so cancelling the settings alone does not make this dialog ask about
  // discarding work.
  if (settings.DoModal() == IDOK)
    m_owner->Record(0, CHG_CHANGE, CHGC_RECORD_SECURITY, static_cast<uint16_t>(m_shown), 0);
}
