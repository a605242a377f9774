// "Specify Fields to Search" and the field lists of the designers'
// dialogs.
#include "textbase/query/add_box_contents_dlg.h"

#include <QListWidget>
#include <algorithm>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/links.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "platform/framework/control_notify.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "textbase/query/query_text.h"

namespace {

// Lets the user edit the item list of one box: the left-hand choice of fields is turned into box
// items through the design helper, and the box's own m_items is the only model. Each command
// checks the selection, asks the helper to change the box, then calls FillContents, which rebuilds
// the visible list from m_items, puts the selection back and updates the buttons. Rows and items
// correspond by index, so the list must be refilled after each change. Changes reach the box at
// once, not on OK.
enum : int {
  IDC_FIELDS = 3501,
  IDC_CONTENTS = 3107,
  IDC_ADD = 3108,
  IDC_REPLACE = 3077,
  IDC_DELETE = 3123,
  IDC_UP = 3178,
  IDC_DOWN = 3179,
};
constexpr UINT kHelpTopic = 2097;


QListWidget* List(const CWnd& wnd, int id) {
  return wnd.GetDlgItemWidget<QListWidget>(id);
}

}  // namespace

// --- The dialog ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQBEAddBoxContentsDlg, CDialog)
  ON_BN_CLICKED(IDC_ADD, &CQBEAddBoxContentsDlg::OnAdd)
  ON_LBN_DBLCLK(IDC_FIELDS, &CQBEAddBoxContentsDlg::OnAdd)
  ON_BN_CLICKED(IDC_REPLACE, &CQBEAddBoxContentsDlg::OnReplace)
  ON_BN_CLICKED(IDC_DELETE, &CQBEAddBoxContentsDlg::OnDelete)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_UP, IDC_DOWN, &CQBEAddBoxContentsDlg::OnMove)
  ON_LBN_SELCHANGE(IDC_CONTENTS, &CQBEAddBoxContentsDlg::OnContentsChanged)
END_MESSAGE_MAP()

CQBEAddBoxContentsDlg::CQBEAddBoxContentsDlg(CDesignUtilViewHelper& helper, CBox& box)
    : CDialog(2687, nullptr), m_helper(helper), m_box(box) {
  m_nIDHelp = kHelpTopic;
}

bool CQBEAddBoxContentsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (QListWidget* fields = List(*this, IDC_FIELDS); fields && m_helper.DbCtx()) {
    desFillFieldList(*m_helper.DbCtx(), GetDlgItem(IDC_FIELDS), nullptr, FLDLIST_INDEXED);
    if (fields->count() > 0) fields->setCurrentRow(0);
    fields->setFocus();
  }
  // Comes after the Fields list is filled, because FillContents ends in UpdateButtons, which reads
  // the field selection to decide on Replace.
  FillContents(m_box.m_items.empty() ? -1 : 0);
  fwMoveToWorkAreaCorner(this);
  // False follows the MFC convention for a dialog that has placed the focus itself; true would let
  // the framework choose the control.
  return false;
}

// Returns the row, or -1 when nothing is selected. The selection is tested first because a Qt list
// can keep a current row with no row selected.
int CQBEAddBoxContentsDlg::SelectedContent() const {
  QListWidget* contents = List(*this, IDC_CONTENTS);
  return contents && !contents->selectedItems().isEmpty() ? contents->currentRow() : -1;
}

int CQBEAddBoxContentsDlg::SelectedField() const {
  QListWidget* fields = List(*this, IDC_FIELDS);
  return fields && !fields->selectedItems().isEmpty() ? fields->currentRow() : -1;
}

// Needs a selected field: with SelectedField() at -1 there is no list item to read, so callers
// test it first. The row's data packs two numbers, the field in the low 16 bits and the link field
// in the high 16: 0x00050003 gives field 3 and linkField 5.
FBOXITEM CQBEAddBoxContentsDlg::SelectedFieldItem() const {
  FBOXITEM item;
  item.type = ITEM_FIELD;
  QListWidget* fields = List(*this, IDC_FIELDS);
  const uint32_t data = fields->item(SelectedField())->data(Qt::UserRole).toUInt();
  item.field = static_cast<uint16_t>(data & 0xFFFF);
  item.linkField = static_cast<uint16_t>(data >> 16);
  return item;
}

void CQBEAddBoxContentsDlg::FillContents(int select) {
  QListWidget* contents = List(*this, IDC_CONTENTS);
  if (!contents) return;
  CDBCtx* dbctx = m_helper.DbCtx();
  if (dbctx)
    desFillContentItemList(*dbctx, this, GetDlgItem(IDC_CONTENTS), &m_box.m_items, true, false);
  else
    contents->clear();
  // Keeps the selection on a real row. If the last of three rows was deleted, select is 2 and the
  // count 2, so row 1 is chosen; an empty list gives -1 and selects nothing.
  if (select >= contents->count()) select = contents->count() - 1;
  if (select >= 0) contents->setCurrentRow(select);
  UpdateButtons();
}

void CQBEAddBoxContentsDlg::UpdateButtons() {
  const bool selected = SelectedContent() >= 0;
  if (CWnd* replace = GetDlgItem(IDC_REPLACE)) replace->EnableWindow(selected && SelectedField() >= 0);
  if (CWnd* remove = GetDlgItem(IDC_DELETE)) remove->EnableWindow(!m_box.m_items.empty() && selected);
  fwUpdateMoveButtons(this, GetDlgItem(IDC_CONTENTS));
}

void CQBEAddBoxContentsDlg::OnContentsChanged() { UpdateButtons(); }

void CQBEAddBoxContentsDlg::OnAdd() {
  const int field = SelectedField();
  if (field < 0) return;
  // Read before the box changes, since the refill loses the old selection. With row 1 selected the
  // refill selects row 2; with none selected it selects the last item.
  const int selected = SelectedContent();
  m_helper.SetContentItem(m_box, nullptr, SelectedFieldItem(), false, std::string());
  FillContents(selected < 0 ? static_cast<int>(m_box.m_items.size()) - 1 : selected + 1);
  // Steps to the next field so that repeated Adds walk down the list; on the last field the
  // selection stays.
  if (QListWidget* fields = List(*this, IDC_FIELDS); fields && field + 1 < fields->count())
    fields->setCurrentRow(field + 1);
}

void CQBEAddBoxContentsDlg::OnReplace() {
  const int selected = SelectedContent();
  if (selected < 0 || SelectedField() < 0 || static_cast<size_t>(selected) >= m_box.m_items.size()) return;
  FBOXITEM& item = m_box.m_items[static_cast<size_t>(selected)];
  item.text.clear();
  m_helper.SetContentItem(m_box, &item, SelectedFieldItem(), true, std::string());
  FillContents(selected);
}

void CQBEAddBoxContentsDlg::OnDelete() {
  const int selected = SelectedContent();
  if (selected < 0 || static_cast<size_t>(selected) >= m_box.m_items.size()) return;
  m_helper.RemoveContentItem(m_box, &m_box.m_items[static_cast<size_t>(selected)]);
  // The same index now names the item that followed the deleted one, or is clamped to the new last
  // row.
  FillContents(selected);
  if (m_box.m_items.empty())
    if (QListWidget* fields = List(*this, IDC_FIELDS)) fields->setFocus();
}

// Serves both buttons through one range entry, which relies on IDC_UP and IDC_DOWN being adjacent
// ids.
void CQBEAddBoxContentsDlg::OnMove(UINT id) {
  const int selected = SelectedContent();
  if (selected < 0 || static_cast<size_t>(selected) >= m_box.m_items.size()) return;
  const bool down = id == IDC_DOWN;
  // A nonzero result means no move took place, so the list and its selection are left alone.
  if (m_helper.MoveContentItem(m_box, &m_box.m_items[static_cast<size_t>(selected)], down) != 0) return;
  FillContents(selected + (down ? 1 : -1));
  // The focus goes to the other button when the one pressed can do no more.
  CWnd* pressed = GetDlgItem(static_cast<int>(id));
  // The enabled states are fresh here, because FillContents has just run UpdateButtons.
  CWnd* other = GetDlgItem(down ? IDC_UP : IDC_DOWN);
  if (pressed && other && !pressed->IsWindowEnabled()) GotoDlgCtrl(other);
}

void CQBEAddBoxContentsDlg::OnOK() {
  // A box that still searches nothing takes the selected field.
  if (!m_box.HasAccessibleField() && SelectedField() >= 0) OnAdd();
  CDialog::OnOK();
}
