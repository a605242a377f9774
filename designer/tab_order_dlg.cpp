// Tab Order: the record area's boxes in the order Tab visits them.
#include "designer/tab_order_dlg.h"

#include <QListWidget>
#include <algorithm>

#include "app/dialogs/dlg_item_helpers.h"
#include "engine/objinfo.h"
#include "forms/box.h"
#include "forms/surface/design_util_view_helper.h"
#include "app/window_kind_ids.h"
#include "platform/framework/control_notify.h"

namespace {

// Lets the user reorder the boxes of a form and mark those that Tab skips; the edits stay in
// m_entries until OK. OnInitDialog loads m_entries from the helper, and list row i stands for
// m_entries[i]. An edit changes m_entries, sets m_changed and calls Fill to rebuild the list and
// the button states. OnOK writes numbers and skip flags to the boxes only if m_changed is set. The
// entries hold borrowed box pointers, so the boxes must outlive the dialog's run.
enum : int {
  IDC_ORDER = 3566,
  IDC_SKIP = 3564,
  // Up and Down must stay consecutive ids: the message map routes them to OnMove as a range.
  IDC_UP = 3178,
  IDC_DOWN = 3179,
  IDC_RESET = 3046,
};
constexpr uint16_t IDS_SKIP = 20908;  // " (skip)"
constexpr uint8_t kTabSkip = 0x01;    // the box byte flag: Tab passes the box by

QListWidget* OrderList(const CWnd& wnd) { return wnd.GetDlgItemWidget<QListWidget>(IDC_ORDER); }

}  // namespace

BEGIN_MESSAGE_MAP(CTabOrderDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_ORDER, &CTabOrderDlg::OnSelectionChanged)
  ON_BN_CLICKED(IDC_SKIP, &CTabOrderDlg::OnSkip)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_UP, IDC_DOWN, &CTabOrderDlg::OnMove)
  ON_BN_CLICKED(IDC_RESET, &CTabOrderDlg::OnReset)
END_MESSAGE_MAP()

CTabOrderDlg::CTabOrderDlg(CWnd* parent) : CDialog(kTemplate, parent) { m_nIDHelp = kHelpTopic; }

void CTabOrderDlg::SetViewHelper(CDesignUtilViewHelper* helper) {
  m_helper = helper;
  m_nIDHelp = helper && helper->WindowKind() == KIND_MENU_DESIGNER ? kMenuScreenHelpTopic : kHelpTopic;
}

bool CTabOrderDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_entries.clear();
  if (m_helper) {
    // The numbers made 1..n first, so that each box's number is its place;
    // boxes of one number keep their list order.
    m_helper->AssignTabOrder((m_helper->m_reference.flags & 0x0F00) == OBJF_EDIT);
    for (const auto& box : m_helper->Context().recordBoxes.Boxes())
      if (!box->IsDeleted()) m_entries.push_back({box.get(), (box->m_tabSkip & kTabSkip) != 0});
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const ENTRY& a, const ENTRY& b) { return a.box->m_tabOrder < b.box->m_tabOrder; });
  }
  Fill(0);
  m_changed = false;
  return true;
}

// Qt can keep a current row with nothing selected, so the selection is tested first; -1 means no
// usable row.
int CTabOrderDlg::Current() const {
  const QListWidget* list = OrderList(*this);
  if (!list || list->selectedItems().isEmpty()) return -1;
  const int row = list->currentRow();
  return row >= 0 && row < static_cast<int>(m_entries.size()) ? row : -1;
}

void CTabOrderDlg::Fill(int select) {
  QListWidget* list = OrderList(*this);
  if (!list) return;
  const QString skipped = fwStringText(IDS_SKIP);
  list->clear();
  for (const ENTRY& entry : m_entries) {
    std::string name;
    entry.box->GetDisplayName(name);
    list->addItem((entry.skip ? skipped : QString()) + '\t' + QString::fromStdString(name));
  }
  // Clamps to the last row: select 5 with 3 boxes becomes 2. An empty list gives -1, so no row is
  // set and UpdateControls disables Skip, Up and Down.
  if (select >= list->count()) select = list->count() - 1;
  if (select >= 0) list->setCurrentRow(select);
  UpdateControls();
}

void CTabOrderDlg::UpdateControls() {
  const int current = Current();
  const int count = static_cast<int>(m_entries.size());
  fwEnableDlgItems(this, current >= 0, {IDC_SKIP});
  CheckDlgButton(IDC_SKIP, current >= 0 && m_entries[static_cast<size_t>(current)].skip ? 1 : 0);
  fwEnableDlgItems(this, current > 0, {IDC_UP});
  fwEnableDlgItems(this, current >= 0 && current < count - 1, {IDC_DOWN});
}

void CTabOrderDlg::OnSelectionChanged() { UpdateControls(); }

void CTabOrderDlg::OnSkip() {
  const int current = Current();
  if (current < 0) return;
  m_entries[static_cast<size_t>(current)].skip = !m_entries[static_cast<size_t>(current)].skip;
  m_changed = true;
  Fill(current);
}

void CTabOrderDlg::OnMove(UINT id) {
  const int current = Current();
  const bool down = id == IDC_DOWN;
  const int other = current + (down ? 1 : -1);
  // With no row, current is -1 and Down makes other 0, which looks valid, so current is tested by
  // itself.
  if (current < 0 || other < 0 || other >= static_cast<int>(m_entries.size())) return;
  std::swap(m_entries[static_cast<size_t>(current)], m_entries[static_cast<size_t>(other)]);
  m_changed = true;
  Fill(other);
  // The focus goes to the other button when the one pressed can do no more.
  CWnd* pressed = GetDlgItem(static_cast<int>(id));
  CWnd* back = GetDlgItem(down ? IDC_UP : IDC_DOWN);
  // Fill has already updated the enabled states: with 3 boxes, moving row 1 down to row 2 disables
  // Down, and Up gets the focus.
  if (pressed && back && !pressed->IsWindowEnabled()) GotoDlgCtrl(back);
}

// Takes the boxes in list order without the sort by m_tabOrder, and rereads the skip flags from
// the boxes, dropping toggles not yet written.
void CTabOrderDlg::OnReset() {
  m_entries.clear();
  if (m_helper)
    for (const auto& box : m_helper->Context().recordBoxes.Boxes())
      if (!box->IsDeleted()) m_entries.push_back({box.get(), (box->m_tabSkip & kTabSkip) != 0});
  m_changed = true;
  Fill(0);
}

void CTabOrderDlg::OnOK() {
  if (m_changed && m_helper) {
    uint16_t number = 0;
    for (const ENTRY& entry : m_entries) {
      entry.box->m_tabOrder = ++number;
      // Changes bit 0 only: 0x05 with skip off becomes 0x04, and the other bits stay.
      entry.box->m_tabSkip = static_cast<uint8_t>((entry.box->m_tabSkip & ~kTabSkip) | (entry.skip ? kTabSkip : 0));
    }
    m_helper->MarkFormChanged();
  }
  CDialog::OnOK();
}

// OK without an edit also returns IDCANCEL. An edit undone by hand still counts as a change, since
// m_changed is not cleared after OnInitDialog.
int desRunTabOrderDialog(CDesignUtilViewHelper& helper) {
  CTabOrderDlg dialog;
  dialog.SetViewHelper(&helper);
  return dialog.DoModal() == IDOK && dialog.IsChanged() ? IDOK : IDCANCEL;
}
