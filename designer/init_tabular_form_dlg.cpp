// Choose Initial Tabular Form Fields: the columns a new tabular form starts
// with.
#include "designer/init_tabular_form_dlg.h"

#include <QListWidget>
#include <algorithm>
#include <map>

#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/box_item.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"

namespace {

// IDC_UP and IDC_DOWN must stay consecutive, in this order: the message map routes both to OnMove
// as one ID range.
enum : int {
  IDC_AVAILABLE = 3050,
  IDC_CHOSEN = 3580,
  IDC_ADD = 3121,
  IDC_REMOVE = 3123,
  IDC_REMOVE_ALL = 3168,
  IDC_UP = 3178,
  IDC_DOWN = 3179,
};

QListWidget* List(const CWnd& wnd, int id) { return wnd.GetDlgItemWidget<QListWidget>(id); }

// A list widget can keep a current row while nothing is selected, so the selection is tested
// first; -1 stands for no list or no selection.
int Selected(const QListWidget* list) {
  return list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
}

// The list data packs a field number in the low word and a link number in the high word:
// 0x00020005 is field 5 reached through link 2. Link 0 means the primary table.
bool IsRichText(CDBCtx& db, uint32_t data) {
  const uint16_t field = static_cast<uint16_t>(data & 0xFFFF);
  const uint16_t link = static_cast<uint16_t>(data >> 16);
  // The error state is put back after the lookup, so a link that fails to resolve leaves no error
  // behind and the field simply counts as not rich text.
  const ERRORDESC before = db.ErrorDesc();
  const CDBHeader* header = link ? lnkGetLinkedTB(db, link) : db.engPrimaryDBh();
  db.ErrorDesc() = before;
  const FLDDEF* def = header ? header->Field(field) : nullptr;
  return def && def->type == FT_RICH_TEXT;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDesInitTabularFormDlg, CDialog)
  ON_BN_CLICKED(IDC_ADD, &CDesInitTabularFormDlg::OnAdd)
  ON_LBN_DBLCLK(IDC_AVAILABLE, &CDesInitTabularFormDlg::OnAdd)
  ON_BN_CLICKED(IDC_REMOVE, &CDesInitTabularFormDlg::OnRemove)
  ON_LBN_DBLCLK(IDC_CHOSEN, &CDesInitTabularFormDlg::OnRemove)
  ON_BN_CLICKED(IDC_REMOVE_ALL, &CDesInitTabularFormDlg::OnRemoveAll)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_UP, IDC_DOWN, &CDesInitTabularFormDlg::OnMove)
  ON_LBN_SELCHANGE(IDC_CHOSEN, &CDesInitTabularFormDlg::OnChosenChanged)
  ON_LBN_SELCHANGE(IDC_AVAILABLE, &CDesInitTabularFormDlg::OnAvailableChanged)
END_MESSAGE_MAP()

CDesInitTabularFormDlg::CDesInitTabularFormDlg(CWnd* parent) : CDialog(kTemplate, parent) { m_nIDHelp = kHelpTopic; }

// Keeps only the pointer, so the helper must outlive the dialog, and it has to be set before
// DoModal for the field list to be filled.
void CDesInitTabularFormDlg::SetView(CDesignUtilViewHelper* helper) { m_helper = helper; }

// The available list is filled first because that pass records the names FillChosen shows.
bool CDesInitTabularFormDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_availableSel = 0;
  FillAvailable();
  FillChosen(-1);
  return true;
}

// Reloads the complete field list and then takes out what m_chosen holds, so a field given back
// returns to its usual place without any bookkeeping.
void CDesInitTabularFormDlg::FillAvailable() {
  QListWidget* list = List(*this, IDC_AVAILABLE);
  if (!list) return;
  if (m_helper && m_helper->DbCtx())
    desFillFieldList(*m_helper->DbCtx(), GetDlgItem(IDC_AVAILABLE), nullptr, 0);
  else
    list->clear();
  // The names of the chosen ones stay known for their own list.
  for (int row = list->count(); row-- > 0;) {
    // Rows are walked from the last to the first, so deleting one does not shift those still to be
    // visited.
    const uint32_t data = list->item(row)->data(Qt::UserRole).toUInt();
    m_names[data] = list->item(row)->text();
    if (std::find(m_chosen.begin(), m_chosen.end(), data) != m_chosen.end()) delete list->takeItem(row);
  }
  // Keeps the remembered row inside the shortened list; an empty list makes it -1 and nothing is
  // selected.
  if (m_availableSel >= list->count()) m_availableSel = list->count() - 1;
  if (m_availableSel >= 0) list->setCurrentRow(m_availableSel);
  UpdateButtons();
}

// Rebuilds the list from m_chosen, so a row number is also an index into that vector. A `select`
// past the end falls back to the last row; -1 selects nothing.
void CDesInitTabularFormDlg::FillChosen(int select) {
  QListWidget* list = List(*this, IDC_CHOSEN);
  if (!list) return;
  list->clear();
  for (uint32_t data : m_chosen) (new QListWidgetItem(m_names[data], list))->setData(Qt::UserRole, data);
  if (select >= list->count()) select = list->count() - 1;
  if (select >= 0) list->setCurrentRow(select);
  UpdateButtons();
}

void CDesInitTabularFormDlg::UpdateButtons() {
  const QListWidget* available = List(*this, IDC_AVAILABLE);
  fwEnableDlgItems(this, available && available->count() > 0, {IDC_ADD});
  // Depends on there being chosen fields, not on a selected one, so OnRemove still has to check
  // for a row.
  fwEnableDlgItems(this, !m_chosen.empty(), {IDC_REMOVE, IDC_REMOVE_ALL});
  fwUpdateMoveButtons(this, GetDlgItem(IDC_CHOSEN));
}

void CDesInitTabularFormDlg::OnChosenChanged() { UpdateButtons(); }

// A cleared selection is ignored, so the last real row stays remembered for the next refill.
void CDesInitTabularFormDlg::OnAvailableChanged() {
  const int row = Selected(List(*this, IDC_AVAILABLE));
  if (row >= 0) m_availableSel = row;
}

void CDesInitTabularFormDlg::OnAdd() {
  QListWidget* available = List(*this, IDC_AVAILABLE);
  const int row = Selected(available);
  if (row < 0) return;
  const uint32_t data = available->item(row)->data(Qt::UserRole).toUInt();
  // After the chosen line selected, at the top when none is.
  const int after = Selected(List(*this, IDC_CHOSEN));
  // With A, B, C chosen and B selected, `after` is 1 and the new field goes in at index 2, between
  // B and C. The index is worked out before the insert, which invalidates the iterator.
  const auto at = after < 0 ? m_chosen.begin() : m_chosen.begin() + after + 1;
  const int inserted = static_cast<int>(at - m_chosen.begin());
  m_chosen.insert(at, data);
  // The row number is kept although its field leaves, so the next field moves under the selection
  // and repeated Adds work down the list.
  m_availableSel = row;
  FillChosen(inserted);
  FillAvailable();
  // Adding the last field disables the Add button, so the focus moves on to one that still works.
  if (CWnd* add = GetDlgItem(IDC_ADD); add && !add->IsWindowEnabled()) fwFocusDlgItem(this, IDC_REMOVE);
}

void CDesInitTabularFormDlg::OnRemove() {
  const int row = Selected(List(*this, IDC_CHOSEN));
  if (row < 0 || row >= static_cast<int>(m_chosen.size())) return;
  const uint32_t data = m_chosen[static_cast<size_t>(row)];
  m_chosen.erase(m_chosen.begin() + row);
  // The selection stays on the same row, or moves to the new last one: removing row 2 of three
  // leaves two, and min(2, 1) selects row 1.
  FillChosen(m_chosen.empty() ? -1 : std::min(row, static_cast<int>(m_chosen.size()) - 1));
  FillAvailable();
  // The field given back is selected where it stands again.
  if (QListWidget* available = List(*this, IDC_AVAILABLE))
    for (int i = 0; i < available->count(); ++i)
      if (available->item(i)->data(Qt::UserRole).toUInt() == data) {
        m_availableSel = i;
        available->setCurrentRow(i);
      }
  if (CWnd* remove = GetDlgItem(IDC_REMOVE); remove && !remove->IsWindowEnabled()) fwFocusDlgItem(this, IDC_ADD);
}

void CDesInitTabularFormDlg::OnRemoveAll() {
  m_chosen.clear();
  m_availableSel = 0;
  FillChosen(-1);
  FillAvailable();
  fwFocusDlgItem(this, IDC_ADD);
}

void CDesInitTabularFormDlg::OnMove(UINT id) {
  const int row = Selected(List(*this, IDC_CHOSEN));
  const int other = row + (id == IDC_DOWN ? 1 : -1);
  // Row 0 moved up gives -1 and the last row moved down gives the size; both are ignored. The test
  // of `row` itself is needed because no selection plus Down would give 0.
  if (row < 0 || other < 0 || other >= static_cast<int>(m_chosen.size())) return;
  std::swap(m_chosen[static_cast<size_t>(row)], m_chosen[static_cast<size_t>(other)]);
  FillChosen(other);
}

// Turns the chosen fields, in order, into columns of the form. m_columns holds plain pointers, as
// each box is handed over to the helper on insertion.
void CDesInitTabularFormDlg::MakeColumns() {
  m_columns.clear();
  CDBCtx* db = m_helper ? m_helper->DbCtx() : nullptr;
  if (!db) return;
  CBox* previous = nullptr;
  for (uint32_t data : m_chosen) {
    std::unique_ptr<CBox> made = m_helper->CreateBox(IsRichText(*db, data) ? BOXK_RICH_TEXT : BOXK_FIELD);
    // A box that cannot be made is skipped and `previous` stays put, so the next column follows
    // the last one really inserted.
    if (!made) continue;
    made->m_lineBreakFlags = LBRK_NEWLINES_I;
    FBOXITEM item;
    desInitFieldItem(item, static_cast<uint16_t>(data & 0xFFFF), static_cast<uint16_t>(data >> 16));
    made->m_items.assign(1, item);
    // Placed and formatted as a box added after the previous column.
    m_helper->PlaceNewBox(*made, previous, m_helper->FindTemplateBox(previous, made->m_type, 1), 1);
    // Ownership passes here, so from now on only the returned pointer may be used; `made` is
    // empty.
    CBox* column = m_helper->InsertTabularColumn(std::move(made), previous);
    m_helper->PrepareNewBox(*column, false);
    m_columns.push_back(column);
    previous = column;
  }
  // Without a new column the form is neither rechained nor marked as changed.
  if (m_columns.empty()) return;
  CBox* first = m_columns.front();
  if (!m_helper->TestSurfaceOption(SURF_VALUES)) m_helper->LoadBoxContent(*first);
  // Chaining, repainting and the tab order are done once, after the last insertion, rather than
  // per column.
  m_helper->RechainColumns();
  m_helper->OnBoxesChanged();
  first->Activate();
  m_helper->Invalidate(true);
  m_helper->MarkFormChanged();
  m_helper->BuildTabOrder();
}

// The columns are made before the dialog ends, so Columns() is ready when DoModal returns. Until
// then only m_chosen changes, so Cancel leaves the form without new boxes.
void CDesInitTabularFormDlg::OnOK() {
  MakeColumns();
  CDialog::OnOK();
}

// Returns -1 on Cancel, else the number of columns made, which can be 0 when OK is pressed with
// nothing chosen and lower than the number chosen when a box could not be made.
int desChooseInitialTabularFields(CDesignUtilViewHelper& helper) {
  CDesInitTabularFormDlg dialog;
  dialog.SetView(&helper);
  if (dialog.DoModal() != IDOK) return -1;
  return static_cast<int>(dialog.Columns().size());
}
