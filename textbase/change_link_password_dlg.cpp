// "Change Secondary Password": the secondary textbases with passwords and
// another password for one of them.
#include "textbase/change_link_password_dlg.h"

#include <QListWidget>

#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/messages.h"
#include "textbase/engine_callbacks.h"

namespace {

// Lists the open secondary textbases that have a master password hash and takes another password
// for the chosen one. SetTextbase has to run before the dialog opens: it stores the context and
// fills m_rows, from which OnInitDialog builds the list. Both keep the same order, so Chosen turns
// the list's current row directly into an index of m_rows. OnChangePassword then works by link
// number and leaves its outcome in m_bChanged for the caller.
constexpr UINT IDD_CHANGE_LINK_PASSWORD = 2805;
constexpr uint16_t IDH_CHANGE_LINK_PASSWORD = 2467;
constexpr int IDC_TEXTBASES = 3009;
constexpr int IDC_LINK_FIELDS = 3050;
constexpr int IDC_CHANGE_PASSWORD = 3103;
// The password prompt asks even when the textbase could be opened without.
constexpr uint16_t kPromptAlways = 2;

// Link fields the user does not see or that are gone: hidden for this
// password, deleted, or deleted with their data kept.
constexpr uint16_t kUnlistedFieldFlags = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;

QListWidget* ListOf(CWnd* dialog) {
  return dialog->GetDlgItemWidget<QListWidget>(IDC_TEXTBASES);
}

}  // namespace

std::vector<LINKPASSWORDROW> docLinkedTextbasesWithPasswords(CDBCtx& dbctx) {
  std::vector<LINKPASSWORDROW> rows;
  const uint16_t count = lnkGetLinkCount(dbctx);
  for (uint16_t link = 1; link <= count; ++link) {
    const CDBHeader* secondary = lnkGetOpenLinkedTB(dbctx, link);
    if (secondary && !secondary->masterHash.empty()) rows.push_back({link, secondary->name});
  }
  return rows;
}

std::string docLinkFieldNames(CDBCtx& dbctx, uint16_t link) {
  const CDBHeader* primary = dbctx.engPrimaryDBh();
  std::string names;
  for (uint16_t fno = 1; primary && fno <= primary->FieldCount(); ++fno) {
    const FLDDEF& field = *primary->Field(fno);
    // The type is tested first, so a link number is asked for link fields only. Several fields may
    // reach one textbase: fields A and B with link 2 give "A, B", and a link that no listed field
    // reaches gives an empty string.
    if (field.type != FT_LINK || (field.flags & kUnlistedFieldFlags) || lnkGetLinkNumber(dbctx, fno) != link) continue;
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
      item->setData(Qt::UserRole, static_cast<int>(row.link));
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
  // The pointer goes into m_rows and holds only until SetTextbase fills the rows again. With
  // nothing selected currentRow is -1, which gives null.
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

void CChangeLinkPasswordDlg::OnTextbaseChosen() {
  const LINKPASSWORDROW* row = Chosen();
  SetDlgItemText(IDC_LINK_FIELDS,
                 row && m_pDBCtx ? QString::fromStdString(docLinkFieldNames(*m_pDBCtx, row->link)) : QString());
}

void CChangeLinkPasswordDlg::OnChangePassword() {
  const LINKPASSWORDROW* row = Chosen();
  CDBHeader* secondary = row && m_pDBCtx ? lnkGetOpenLinkedTB(*m_pDBCtx, row->link) : nullptr;
  if (!secondary) return;
  // Any result but 0, including the -1 for no installed prompt, leaves the flag as it was. One
  // accepted password therefore keeps m_bChanged true through later refusals.
  if (docPromptTextbasePassword(*secondary, kPromptAlways) == 0) {
    // The prompt set the new access in the secondary's header: it applies.
    m_bChanged = true;
    dbSetLinkBadPsWd(*m_pDBCtx, row->link, 0);
  }
  if (CWnd* button = GetDlgItem(IDC_CHANGE_PASSWORD)) button->SetFocus();
  // With a single row the dialog closes whether or not the password was accepted. It closes
  // through IDCANCEL in both cases, so the caller has to go by Changed.
  if (m_rows.size() == 1) PostMessage(WM_COMMAND, IDCANCEL);
}
