// "Browse Textbase Elements".
#include "admin/browse_elements_dlg.h"

#include <QListWidget>

#include "admin/admin_services.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/objects.h"
#include "platform/framework/control_notify.h"
#include "textbase/sets/element_list.h"
#include "textbase/sets/show_set_query_dlg.h"

namespace {

// Shows the saved elements of the kind named in the caller's selection, with details of the one
// picked. Opening fills the selection from the current textbase and then the list box. A row's
// user data is an index into the selection's entries, and m_current keeps that index for the
// details and the set query. Closing empties the selection, so the entries must not be used after
// it.
constexpr int IDC_ELEMENTS = 3079;
constexpr int IDC_CLOSE = 3070;
constexpr int IDC_DESCRIPTION = 3119;
constexpr int IDC_CREATED = 3617;
constexpr int IDC_SHOW_QUERY = 3099;

// Titles by element kind: forms, query screens, sets, record skeletons.
constexpr uint16_t kTitles[] = {17592, 17593, 17595, 17594};

}  // namespace

void admFillElementListH(const CTX& ctx, CWnd* dialog, const TBSELOBJ& list, const TBOBJINFO* select) {
  if (dialog) admFillElementListBox(ctx, dialog->GetDlgItem(IDC_ELEMENTS), list, select);
}

BEGIN_MESSAGE_MAP(CBrowseElementsDlg, CEngineDialog)
  ON_LBN_SELCHANGE(IDC_ELEMENTS, &CBrowseElementsDlg::OnSelChange)
  ON_BN_CLICKED(IDC_SHOW_QUERY, &CBrowseElementsDlg::OnShowQuery)
  ON_BN_CLICKED(IDC_CLOSE, &CBrowseElementsDlg::OnClose)
END_MESSAGE_MAP()

std::unique_ptr<CDialog> admBrowseElementsDlgProc(DLGRUNDESC& run, CWnd* owner) {
  return std::make_unique<CBrowseElementsDlg>(run, owner);
}

bool CBrowseElementsDlg::OnInitDialog() {
  CEngineDialog::OnInitDialog();
  TBSELOBJ& selection = Selection();
  const bool sets = selection.kind == OBJ_SET;
  fwShowDlgItems(this, sets, {IDC_SHOW_QUERY});
  // The range test guards the table lookup, which relies on kTitles following the order of the
  // kinds: OBJ_FORM takes the first title, 17592.
  if (selection.kind >= OBJ_FORM && selection.kind <= OBJ_SKELETON)
    fwSetDlgItemString(this, 0, kTitles[selection.kind - OBJ_FORM]);
  m_generated = selection.kind == OBJ_FORM || selection.kind == OBJ_QUERY_SCREEN;
  SetDlgItemText(IDC_DESCRIPTION, QString());
  SetDlgItemText(IDC_CREATED, QString());
  m_header = admCurrentHeader();
  // An empty list is an answer (ST_END), not an error.
  if (m_header) tbfGetSelectableObjects(*m_header, selection, SELOBJ_ALL);
  m_current = -1;
  admFillElementListH(Ctx(), this, selection, nullptr);
  // Called directly so that the details and the button match the list's first state without
  // depending on a notification.
  OnSelChange();
  return true;
}

void CBrowseElementsDlg::OnSelChange() {
  const QListWidget* list = GetDlgItemWidget<QListWidget>(IDC_ELEMENTS);
  const QListWidgetItem* row = list ? list->currentItem() : nullptr;
  // No current row gives -1, which also disables the query button below.
  m_current = row ? row->data(Qt::UserRole).toInt() : -1;
  if (m_current >= 0) {
    const TBOBJINFO& element = Selection().entries[static_cast<size_t>(m_current)];
    SetDlgItemText(IDC_DESCRIPTION, QString::fromStdString(element.description));
    fwSetObjectDateText(this, IDC_CREATED, element, m_generated);
  }
  fwEnableDlgItems(this, m_current >= 0, {IDC_SHOW_QUERY});
}

void CBrowseElementsDlg::OnShowQuery() {
  // The index is tested before it is cast to an unsigned type, where -1 would become a huge
  // subscript.
  if (m_current < 0 || Selection().kind != OBJ_SET) return;
  CShowSetQueryDlg dlg(this);
  dlg.SetSet(Selection().entries[static_cast<size_t>(m_current)], m_header);
  dlg.DoModal();
  fwFocusDlgItem(this, IDC_SHOW_QUERY);
}

// Every way of closing comes through here, so the caller gets 1 and an emptied list each time.
void CBrowseElementsDlg::OnClose() {
  Selection().ClearObjList();
  End(1);
}

// Enter, Escape and the close box all close the list.
void CBrowseElementsDlg::OnOK() { OnClose(); }
void CBrowseElementsDlg::OnCancel() { OnClose(); }
