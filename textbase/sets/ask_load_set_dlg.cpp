// "Load Set" and "Select Saved Query".
#include "textbase/sets/ask_load_set_dlg.h"

#include <QListWidget>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "engine/objects.h"
#include "platform/framework/control_notify.h"
#include "textbase/sets/element_list.h"
#include "textbase/sets/show_set_query_dlg.h"

namespace {

// Lets the user pick one entry of a caller's selection and writes the pick back into it. SetParams
// comes before the dialog runs, because the fill and the texts depend on what it stores.
// OnInitDialog fills the list, OnSelChange turns the current row into an entry index in m_chosen,
// and OnShowQuery and OnOK work from that index alone.
constexpr int IDC_SETS = 3079;
constexpr int IDC_DESCRIPTION = 3119;
constexpr int IDC_CREATED = 3617;
constexpr int IDC_SHOW_QUERY = 3099;
constexpr uint16_t IDS_LOAD_SET = 21317;
constexpr uint16_t IDS_SELECT_SAVED_QUERY = 21318;

}  // namespace

BEGIN_MESSAGE_MAP(CAskLoadSetDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_SETS, &CAskLoadSetDlg::OnSelChange)
  ON_BN_CLICKED(IDC_SHOW_QUERY, &CAskLoadSetDlg::OnShowQuery)
END_MESSAGE_MAP()

CAskLoadSetDlg::CAskLoadSetDlg(CWnd* parent) : CDialog(IDD, parent) {}

// Keeps the pointer, not a copy, so the selection must outlive the dialog. The database context
// stays null when no document is current, and the later methods check for that.
void CAskLoadSetDlg::SetParams(TBSELOBJ* selection, uint16_t code) {
  CFvarTNGApp* app = fwGetApp();
  CTextbaseDocBase* document = app ? app->GetCurrentDocument() : nullptr;
  m_db = document ? document->GetDBCtx() : nullptr;
  m_selection = selection;
  m_code = code;
  m_chosen = -1;
  m_nIDHelp = code == DLGCODE_SELECT_SAVED_QUERY ? 2463 : 2427;
}

bool CAskLoadSetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  fwSetDlgItemString(this, 0, m_code == DLGCODE_SELECT_SAVED_QUERY ? IDS_SELECT_SAVED_QUERY : IDS_LOAD_SET);
  SetDlgItemText(IDC_DESCRIPTION, QString());
  SetDlgItemText(IDC_CREATED, QString());
  // A menu-screen box lists the sets of its target, which need not be the
  // open textbase, nor need any be open.
  CTX* ctx = m_db && m_db->Ctx() ? m_db->Ctx() : g_engineCtx;
  if (m_selection && ctx)
    admFillElementListBox(*ctx, GetDlgItem(IDC_SETS), *m_selection,
                          m_code == DLGCODE_SELECT_SAVED_QUERY ? &m_selection->choice : nullptr);
  // Called directly so that m_chosen matches the list from the start; an empty list leaves it at
  // -1.
  OnSelChange();
  return true;
}

void CAskLoadSetDlg::OnSelChange() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_SETS);
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  if (!item || !m_selection) {
    m_chosen = -1;
    return;
  }
  // The row's stored index is used, not the row number, because left-out entries get no row: with
  // entry 0 left out, row 0 stands for entry 1.
  m_chosen = item->data(Qt::UserRole).toInt();
  const TBOBJINFO& entry = m_selection->entries[static_cast<size_t>(m_chosen)];
  SetDlgItemText(IDC_DESCRIPTION, QString::fromStdString(entry.description));
  fwSetObjectDateText(this, IDC_CREATED, entry, false);
}

void CAskLoadSetDlg::OnShowQuery() {
  if (m_chosen < 0 || !m_selection) return;  // no set chosen: nothing to show
  CShowSetQueryDlg dlg(this);
  const TBOBJINFO& entry = m_selection->entries[static_cast<size_t>(m_chosen)];
  // Without an open primary header the query is looked up by the selection's textbase folder and
  // name.
  if (CDBHeader* header = m_db ? m_db->engPrimaryDBh() : nullptr)
    dlg.SetSet(entry, header);
  else
    dlg.SetSet(entry, m_db ? m_db->Ctx() : nullptr, m_selection->textbaseFolder, m_selection->textbaseName);
  dlg.DoModal();
  fwFocusDlgItem(this, IDC_SHOW_QUERY);
}

void CAskLoadSetDlg::OnOK() {
  if (m_chosen < 0 || !m_selection) {
    OnCancel();
    return;
  }
  // The selection's choice is written only here, so cancelling leaves it as it was.
  m_selection->chosen = static_cast<uint16_t>(m_chosen);
  m_selection->choice = m_selection->entries[static_cast<size_t>(m_chosen)];
  EndDialog(IDOK);
}
