// "Maximum Textbase Users".
#include "admin/max_users_dlg.h"

#include <QLineEdit>

#include "admin/structure_changes.h"
#include "engine/header.h"
#include "engine/structure_edit.h"
#include "platform/framework/data_exchange.h"

namespace {

// Lets the user edit a copy of the header's user limit, and records a change only if the exchange
// accepts the number and it differs. The input length of five digits is just enough for 10000.
constexpr int kDigits = 5;

}  // namespace

CDBEditMaxUsers::CDBEditMaxUsers(CWnd* parent) : CDialog(IDD, parent) {}

void CDBEditMaxUsers::Setup(DBEDIT* edit) {
  m_edit = edit;
  m_maxUsers = edit && edit->header ? edit->header->maxUsers : 0;
}

bool CDBEditMaxUsers::OnInitDialog() {
  if (auto* users = GetDlgItemWidget<QLineEdit>(IDC_MAX_USERS)) users->setMaxLength(kDigits);
  return CDialog::OnInitDialog();
}

void CDBEditMaxUsers::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_MAX_USERS, m_maxUsers);
  DDV_MinMaxUInt(pDX, m_maxUsers, kMinUsers, kMaxUsers);
}

void CDBEditMaxUsers::OnOK() {
  // A number outside 1 to 10000 fails the exchange, so the dialog stays open and nothing is
  // recorded.
  if (!UpdateData(true)) return;
  CDBHeader& header = *m_edit->header;
  if (m_maxUsers != header.maxUsers)
    admRecordHeaderChange(header, CHG_CHANGE, CHGC_MAX_USERS, m_maxUsers, nullptr, &m_edit->changes);
  EndDialog(IDOK);
}
