// The Customize Toolbar dialog.
#include "app/frames/customize_toolbar_dlg.h"

#include <QListWidget>
#include <algorithm>

#include "app/frames/tng_toolbar.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"

// Edits a toolbar's layout through two lists whose rows carry command ids. Adding, removing or
// moving changes the rows of the current list; Apply then reads the ids back in row order, gives
// them to the bar and refills both lists from it, so the lists follow what the bar holds. Reset
// rebuilds the bar and refills the same way, and closing through OnCancel saves the layout.
BEGIN_MESSAGE_MAP(CCustomizeToolbarDlg, CDialog)
  ON_BN_CLICKED(IDC_ADD, &CCustomizeToolbarDlg::OnAdd)
  ON_BN_CLICKED(IDC_REMOVE, &CCustomizeToolbarDlg::OnRemove)
  ON_BN_CLICKED(IDC_RESET, &CCustomizeToolbarDlg::OnReset)
  ON_BN_CLICKED(IDC_MOVE_UP, &CCustomizeToolbarDlg::OnMoveUp)
  ON_BN_CLICKED(IDC_MOVE_DOWN, &CCustomizeToolbarDlg::OnMoveDown)
  ON_LBN_DBLCLK(IDC_AVAILABLE, &CCustomizeToolbarDlg::OnAdd)
  ON_LBN_DBLCLK(IDC_CURRENT, &CCustomizeToolbarDlg::OnRemove)
END_MESSAGE_MAP()

CCustomizeToolbarDlg::CCustomizeToolbarDlg(CTNGToolBar* bar, CWnd* parent) : CDialog(IDD, parent), m_bar(bar) {
  m_nIDHelp = bar && bar->GetToolbarId() == IDR_MAIN_TOOLBAR ? kHelpMainToolbar : kHelpWindowToolbar;
}

QListWidget* CCustomizeToolbarDlg::List(int id) const {
  return qobject_cast<QListWidget*>(framework::FindControl(GetWidget(), id));
}

bool CCustomizeToolbarDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The separator's text must be taken before Fill clears the template's rows.
  if (QListWidget* available = List(IDC_AVAILABLE); available && available->count() > 0) {
    m_separatorText = available->item(0)->text();
  }
  Fill(0);
  return true;
}

void CCustomizeToolbarDlg::Fill(int currentRow) {
  QListWidget* available = List(IDC_AVAILABLE);
  QListWidget* current = List(IDC_CURRENT);
  if (!available || !current || !m_bar) return;
  auto addRow = [this](QListWidget* list, UINT command) {
    const CTNGToolBar::Record* record = m_bar->FindRecord(command);
    const bool separator = command == ID_TOOLBAR_SEPARATOR;
    // A command without a record still gets a row, with blank text, so that Apply does not drop it
    // from the layout.
    auto* item = new QListWidgetItem(separator ? m_separatorText : (record ? record->toolTip : QString()), list);
    item->setData(Qt::UserRole, command);
    if (!separator) item->setIcon(fwToolbarIcon(command));
  };
  const std::vector<UINT> layout = m_bar->GetLayout();
  available->clear();
  for (const CTNGToolBar::Record& record : m_bar->GetAvailable()) {
    const bool shown = std::find(layout.begin(), layout.end(), record.command) != layout.end();
    // The separator stays on offer even when the layout holds one, so it can be added repeatedly.
    if (record.command == ID_TOOLBAR_SEPARATOR || !shown) addRow(available, record.command);
  }
  current->clear();
  for (UINT command : layout) addRow(current, command);
  available->setCurrentRow(0);
  // Removing the last of four rows asks for row 3 and gets min(3, 2) = 2; an empty list gives -1,
  // no selection.
  current->setCurrentRow(std::min(currentRow, current->count() - 1));
}

void CCustomizeToolbarDlg::Apply(int currentRow) {
  QListWidget* current = List(IDC_CURRENT);
  if (!current || !m_bar) return;
  std::vector<UINT> layout;
  for (int i = 0; i < current->count(); ++i) layout.push_back(current->item(i)->data(Qt::UserRole).toUInt());
  m_bar->SetLayout(layout);
  Fill(currentRow);
}

void CCustomizeToolbarDlg::OnAdd() {
  QListWidget* available = List(IDC_AVAILABLE);
  QListWidget* current = List(IDC_CURRENT);
  if (!available || !current || !available->currentItem()) return;
  // The new row goes before the selected one, or at the end when none is selected.
  const int at = current->currentRow() < 0 ? current->count() : current->currentRow();
  auto* item = new QListWidgetItem(*available->currentItem());
  current->insertItem(at, item);
  Apply(at);
}

void CCustomizeToolbarDlg::OnRemove() {
  QListWidget* current = List(IDC_CURRENT);
  if (!current || current->currentRow() < 0) return;
  const int row = current->currentRow();
  // takeItem gives up the list's ownership, so the row is deleted here.
  delete current->takeItem(row);
  Apply(row);
}

void CCustomizeToolbarDlg::OnMoveUp() {
  QListWidget* current = List(IDC_CURRENT);
  const int row = current ? current->currentRow() : -1;
  if (row <= 0) return;
  current->insertItem(row - 1, current->takeItem(row));
  Apply(row - 1);
}

void CCustomizeToolbarDlg::OnMoveDown() {
  QListWidget* current = List(IDC_CURRENT);
  const int row = current ? current->currentRow() : -1;
  if (row < 0 || row + 1 >= current->count()) return;
  // The row is taken out before the insert, so row + 1 counts in the shortened list: with A, B, C
  // and row 0, B, C remain and A goes in at 1, giving B, A, C.
  current->insertItem(row + 1, current->takeItem(row));
  Apply(row + 1);
}

void CCustomizeToolbarDlg::OnReset() {
  if (!m_bar) return;
  m_bar->Build(false);
  Fill(0);
}

void CCustomizeToolbarDlg::OnCancel() {
  // Closing ends the adjusting: the bar's layout is kept.
  if (m_bar) m_bar->SaveLayout();
  CDialog::OnCancel();
}
