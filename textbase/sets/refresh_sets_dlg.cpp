// "Refresh Sets": choosing the saved sets to refresh.
#include "textbase/sets/refresh_sets_dlg.h"

#include <QListWidget>

#include "app/application.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "engine/objects.h"
#include "platform/framework/control_notify.h"
#include "textbase/sets/element_list.h"
#include "textbase/sets/show_set_query_dlg.h"

namespace {

// Lets the user mark several saved sets for the refresh worker and choose how the run goes. The
// dialog edits the caller's TBSELOBJ in place, reached through the run description: OnOK marks the
// chosen entries, adds option bits and sets the answer, while OnCancel sets only the answer.
// OnSelChange keeps m_current for the description, date and Show Query, which need a single set.
constexpr int IDC_SETS = 3079;
constexpr int IDC_DESCRIPTION = 3119;
constexpr int IDC_CREATED = 3617;
constexpr int IDC_PRINT = 3071;
constexpr int IDC_REFERENCED = 3035;
constexpr int IDC_SHOW_QUERY = 3099;
constexpr uint16_t kPrintRefreshed = 0x100;
constexpr uint16_t kRefreshReferenced = 0x200;
constexpr uint16_t kAnswerOK = 1;
constexpr uint16_t kAnswerCancel = 2;

// Null when any link is absent: application, current document, context or header.
CDBHeader* CurrentHeader() {
  CFvarTNGApp* app = fwGetApp();
  CTextbaseDocBase* document = app ? app->GetCurrentDocument() : nullptr;
  CDBCtx* db = document ? document->GetDBCtx() : nullptr;
  return db ? db->engPrimaryDBh() : nullptr;
}

QListWidget* ListOf(const CWnd* dialog) {
  return dialog->GetDlgItemWidget<QListWidget>(IDC_SETS);
}

}  // namespace

BEGIN_MESSAGE_MAP(CRefreshSetsDlg, CEngineDialog)
  ON_LBN_SELCHANGE(IDC_SETS, &CRefreshSetsDlg::OnSelChange)
  ON_LBN_DBLCLK(IDC_SETS, &CRefreshSetsDlg::OnOK)
  ON_BN_CLICKED(IDC_SHOW_QUERY, &CRefreshSetsDlg::OnShowQuery)
END_MESSAGE_MAP()

void docInstallRefreshSetsDialog() {
  // A procedure already registered for this code is kept, so calling this again changes nothing.
  DLGRUNDESC run;
  fwGetEngineDialogProc(run, DLGCODE_REFRESH_SETS);
  if (run.dialogProc) return;
  fwSetEngineDialogProc(DLGCODE_REFRESH_SETS, [](DLGRUNDESC& request, CWnd* owner) -> std::unique_ptr<CDialog> {
    return std::make_unique<CRefreshSetsDlg>(request, owner);
  });
}

// The cast is unchecked: whoever runs this dialog code must pass a TBSELOBJ as the run's data.
TBSELOBJ& CRefreshSetsDlg::Selection() const { return *static_cast<TBSELOBJ*>(m_run.data); }

bool CRefreshSetsDlg::OnInitDialog() {
  CEngineDialog::OnInitDialog();
  SetDlgItemText(IDC_DESCRIPTION, QString());
  SetDlgItemText(IDC_CREATED, QString());
  admFillElementListBox(Ctx(), GetDlgItem(IDC_SETS), Selection(), nullptr);
  m_current = -1;
  // OnSelChange and OnOK read the selected items, not the current row, so the first row is
  // selected explicitly.
  if (QListWidget* list = ListOf(this); list && list->count() > 0) list->item(0)->setSelected(true);
  OnSelChange();
  return true;
}

void CRefreshSetsDlg::OnSelChange() {
  const QListWidget* list = ListOf(this);
  const QList<QListWidgetItem*> chosen = list ? list->selectedItems() : QList<QListWidgetItem*>();
  // Exactly one selected row gives an index; none or several give -1, which clears the texts and
  // disables Show Query.
  m_current = chosen.size() == 1 ? chosen.front()->data(Qt::UserRole).toInt() : -1;
  if (m_current >= 0) {
    const TBOBJINFO& set = Selection().entries[static_cast<size_t>(m_current)];
    SetDlgItemText(IDC_DESCRIPTION, QString::fromStdString(set.description));
    fwSetObjectDateText(this, IDC_CREATED, set, false);
  } else {
    SetDlgItemText(IDC_DESCRIPTION, QString());
    SetDlgItemText(IDC_CREATED, QString());
  }
  fwEnableDlgItems(this, m_current >= 0, {IDC_SHOW_QUERY});
}

void CRefreshSetsDlg::OnShowQuery() {
  if (m_current < 0) return;
  CShowSetQueryDlg dlg(this);
  dlg.SetSet(Selection().entries[static_cast<size_t>(m_current)], CurrentHeader());
  dlg.DoModal();
  fwFocusDlgItem(this, IDC_SHOW_QUERY);
}

void CRefreshSetsDlg::OnOK() {
  const QListWidget* list = ListOf(this);
  const QList<QListWidgetItem*> chosen = list ? list->selectedItems() : QList<QListWidgetItem*>();
  if (chosen.isEmpty()) {
    OnCancel();
    return;
  }
  TBSELOBJ& selection = Selection();
  // The worker passes over entries without OBJF_MARKED, so this flag carries the choice to it. The
  // entry's other flags are kept.
  for (const QListWidgetItem* item : chosen)
    selection.entries[static_cast<size_t>(item->data(Qt::UserRole).toInt())].flags |= OBJF_MARKED;
  // The bits are added to the option already there: 0x10 with both boxes checked becomes 0x310.
  // The worker hands the whole value to RefreshSavedSet.
  if (IsDlgButtonChecked(IDC_PRINT)) selection.option |= kPrintRefreshed;
  if (IsDlgButtonChecked(IDC_REFERENCED)) selection.option |= kRefreshReferenced;
  selection.answer = kAnswerOK;
  End(1);
}

// OnOK also ends here when nothing is selected, before any entry is marked.
void CRefreshSetsDlg::OnCancel() {
  Selection().answer = kAnswerCancel;
  End(0);
}
