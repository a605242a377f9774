// "Change Secondary Password": the secondary textbases with passwords and
// another password for one of them.
#include "textbase/change_link_password_dlg.h"

#include <QListWidget>

#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/messages.h"
#include "textbase/engine_callbacks.h"

namespace {

constexpr UINT IDD_CHANGE_LINK_PASSWORD = 2805;
constexpr uint16_t IDH_CHANGE_LINK_PASSWORD = 2467;
constexpr int IDC_TEXTBASES = 3009;
constexpr int IDC_LINK_FIELDS = 3050;
constexpr int IDC_CHANGE_PASSWORD = 3103;

// Link fields the user does not see or that are gone: hidden for this
// password, deleted, or deleted with their data kept.
constexpr uint16_t kUnlistedFieldFlags = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;

QListWidget* ListOf(CWnd* dialog) {
  CWnd* list = dialog->GetDlgItem(IDC_TEXTBASES);
  return list ? qobject_cast<QListWidget*>(list->GetWidget()) : nullptr;
}

}  // namespace

std::vector<LINKPASSWORDROW> docLinkedTextbasesWithPasswords(CDBCtx& dbctx) {
  (void)dbctx;
  // Unserved: which secondary textbases are open and have passwords is the
  // engine's links' to tell ("Engine, part 4: ... links between textbases
  // ..."); this engine opens no secondary textbase yet, so none is.
  return {};
}

std::string docLinkFieldNames(const CDBHeader& primary, const LINKPASSWORDROW& row) {
  const auto folderOf = [&](const std::string& folder) { return folder.empty() ? primary.folder : folder; };
  std::string names;
  for (const FLDDEF& field : primary.fields) {
    const auto* link = std::get_if<LinkInfoEx>(&field.typeInfo);
    if (field.type != FT_LINK || !link || (field.flags & kUnlistedFieldFlags)) continue;
    if (!tFileSpecsEqual(link->textbase, folderOf(link->folder), row.name, folderOf(row.folder), FK_TEXTBASE))
      continue;
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

BEGIN_MESSAGE_MAP(CChangeLinkPasswordDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_TEXTBASES, &CChangeLinkPasswordDlg::OnTextbaseChosen)
  ON_BN_CLICKED(IDC_CHANGE_PASSWORD, &CChangeLinkPasswordDlg::OnChangePassword)
END_MESSAGE_MAP()

CChangeLinkPasswordDlg::CChangeLinkPasswordDlg(CWnd* parent) : CDialog(IDD_CHANGE_LINK_PASSWORD, parent) {
  m_nIDHelp = IDH_CHANGE_LINK_PASSWORD;
}

void CChangeLinkPasswordDlg::SetTextbase(CDBCtx& dbctx) {
  m_pDBCtx = &dbctx;
  m_bChanged = false;
  m_rows = docLinkedTextbasesWithPasswords(dbctx);
}

bool CChangeLinkPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (QListWidget* list = ListOf(this)) {
    list->clear();
    for (const LINKPASSWORDROW& row : m_rows) {
      auto* item = new QListWidgetItem(QString::fromStdString(row.name));
      item->setData(Qt::UserRole, row.link);
      list->addItem(item);
    }
  }
  if (!m_rows.empty()) fwListBoxSelect(GetDlgItem(IDC_TEXTBASES), 0);
  // One textbase to choose from: its password is asked at once.
  if (m_rows.size() == 1) PostMessage(WM_COMMAND, IDC_CHANGE_PASSWORD);
  return true;
}

const LINKPASSWORDROW* CChangeLinkPasswordDlg::Chosen() const {
  QListWidget* list = ListOf(const_cast<CChangeLinkPasswordDlg*>(this));
  const int row = list ? list->currentRow() : -1;
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

void CChangeLinkPasswordDlg::OnTextbaseChosen() {
  const LINKPASSWORDROW* row = Chosen();
  const CDBHeader* header = m_pDBCtx ? m_pDBCtx->engPrimaryDBh() : nullptr;
  SetDlgItemText(IDC_LINK_FIELDS, row && header ? QString::fromStdString(docLinkFieldNames(*header, *row)) : QString());
}

void CChangeLinkPasswordDlg::OnChangePassword() {
  const LINKPASSWORDROW* row = Chosen();
  if (!row || !m_pDBCtx) return;
  // Unserved: the secondary textbase's header that the password prompt
  // asks for, and telling the engine its link's password is good now
  // (dbSetLinkBadPsWd(link, 0)), come with the engine's links ("Engine,
  // part 4: ... links between textbases ...").
  if (CWnd* button = GetDlgItem(IDC_CHANGE_PASSWORD)) button->SetFocus();
  if (m_rows.size() == 1) PostMessage(WM_COMMAND, IDCANCEL);
}
