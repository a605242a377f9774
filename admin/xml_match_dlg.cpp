// "Specify XML Match Fields".
#include "admin/xml_match_dlg.h"

#include <QListWidget>

#include <algorithm>

#include "admin/structure_changes.h"
#include "app/app_context.h"
#include "app/app_options.h"
#include "engine/ctx.h"
#include "platform/framework/control_notify.h"

namespace {

// Lets the user pick an ordered set of match fields by moving them between an available list and a
// match list. The state is m_chosen, which holds field numbers, and m_current, the position in it:
// Setup loads the numbers, the handlers change both, and Refresh redraws the lists and buttons
// from them. m_filling marks selection changes made by code, so that the selection handlers ignore
// them. Setup has to come before the dialog opens, and the choice goes to the header's change
// record on OK.
constexpr int kFieldRole = Qt::UserRole;

// Without a context or options the answer is no, and the fields stay in field number order.
bool SortsFieldLists() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAskXMLMatchFieldsDlg, CDialog)
  ON_BN_CLICKED(IDC_ADD, &CAskXMLMatchFieldsDlg::OnAdd)
  ON_BN_CLICKED(IDC_REMOVE, &CAskXMLMatchFieldsDlg::OnRemove)
  ON_BN_CLICKED(IDC_REMOVE_ALL, &CAskXMLMatchFieldsDlg::OnRemoveAll)
  ON_LBN_DBLCLK(IDC_AVAILABLE, &CAskXMLMatchFieldsDlg::OnAdd)
  ON_LBN_DBLCLK(IDC_MATCH, &CAskXMLMatchFieldsDlg::OnRemove)
  ON_LBN_SELCHANGE(IDC_AVAILABLE, &CAskXMLMatchFieldsDlg::OnAvailableSelected)
  ON_LBN_SELCHANGE(IDC_MATCH, &CAskXMLMatchFieldsDlg::OnMatchSelected)
END_MESSAGE_MAP()

CAskXMLMatchFieldsDlg::CAskXMLMatchFieldsDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CAskXMLMatchFieldsDlg::Setup(DBEDIT* edit) {
  m_edit = edit;
  m_chosen.clear();
  for (const uint16_t fno : edit->header->matchFields.fields) {
    // A zero ends the stored fields: 4, 7, 0 loads as fields 4 and 7.
    if (fno == 0) break;
    m_chosen.push_back(fno);
  }
}

bool CAskXMLMatchFieldsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Starting on the last chosen field makes the first Add append to the list.
  SetCurrent(static_cast<int>(m_chosen.size()) - 1);
  Refresh(true);
  if (auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE); available && available->count() > 0)
    available->setCurrentRow(0);
  // The second pass leaves the rows alone and updates Add, which depends on the row just selected.
  Refresh(false);
  return true;
}

void CAskXMLMatchFieldsDlg::SetCurrent(int position) {
  const int last = static_cast<int>(m_chosen.size()) - 1;
  // The empty case is split off because std::clamp needs low <= high, and here it would get 0 and
  // -1. With 3 fields, position 3 becomes 2.
  m_current = m_chosen.empty() ? -1 : std::clamp(position, 0, last);
}

// Zero can stand for no selection because field numbers start at 1. A disabled list counts as
// having none.
uint16_t CAskXMLMatchFieldsDlg::SelectedAvailable() const {
  const auto* list = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  const QListWidgetItem* row = list && list->isEnabled() ? list->currentItem() : nullptr;
  return row && row->isSelected() ? static_cast<uint16_t>(row->data(kFieldRole).toUInt()) : 0;
}

void CAskXMLMatchFieldsDlg::SelectAvailable(uint16_t fno) {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  for (int r = 0; list && r < list->count(); ++r) {
    if (list->item(r)->data(kFieldRole).toUInt() == fno) {
      m_filling = true;
      list->setCurrentRow(r);
      m_filling = false;
      return;
    }
  }
}

void CAskXMLMatchFieldsDlg::Refresh(bool refillAvailable) {
  const CDBHeader& header = *m_edit->header;
  auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  auto* match = GetDlgItemWidget<QListWidget>(IDC_MATCH);
  if (!available || !match) return;
  m_filling = true;
  if (refillAvailable) {
    // Read before clear(), which would lose it.
    const int selected = available->currentRow();
    available->clear();
    for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
      const FLDDEF& field = *header.Field(fno);
      // This filter governs what is offered; a field already in m_chosen stays in the match list
      // even if it would not pass.
      if (field.Gone() || (field.flags & FF_HIDDEN) || !(field.indexFlags & IF_TERM)) continue;
      if (std::find(m_chosen.begin(), m_chosen.end(), fno) != m_chosen.end()) continue;
      auto* row = new QListWidgetItem(QString::fromStdString(field.name));
      // The number travels with the row, since sorting by name breaks the link between row and
      // field number.
      row->setData(kFieldRole, fno);
      available->addItem(row);
    }
    if (SortsFieldLists()) available->sortItems();
    // Keeps the place rather than the field: if row 4 of rows 0 to 4 is taken away, row 3 is
    // selected next.
    if (available->count() > 0 && selected >= 0) available->setCurrentRow(std::min(selected, available->count() - 1));
  }
  match->clear();
  for (const uint16_t fno : m_chosen) {
    const FLDDEF* field = header.Field(fno);
    // An unknown field still gets a row, an empty one, so that rows and positions in m_chosen keep
    // matching.
    match->addItem(QString::fromStdString(field ? field->name : std::string()));
  }
  if (m_current >= 0) match->setCurrentRow(m_current);
  m_filling = false;
  const size_t count = m_chosen.size();
  // Has to precede the Add button's update below, because SelectedAvailable returns 0 for a
  // disabled list.
  available->setEnabled(count < CMatchFields::kMax);
  match->setEnabled(count > 0);
  GetDlgItem(IDC_REMOVE_ALL)->EnableWindow(count > 0);
  GetDlgItem(IDC_REMOVE)->EnableWindow(m_current >= 0);
  GetDlgItem(IDC_ADD)->EnableWindow(count < CMatchFields::kMax && SelectedAvailable() != 0);
}

void CAskXMLMatchFieldsDlg::OnAdd() {
  const uint16_t fno = SelectedAvailable();
  if (fno == 0 || m_chosen.size() >= CMatchFields::kMax) return;
  // Inserts behind the current field: with 3 and 8 chosen and 3 current, adding 5 gives 3, 5, 8
  // with 5 current. With none chosen, -1 + 1 gives position 0.
  const int at = m_current + 1;
  m_chosen.insert(m_chosen.begin() + at, fno);
  SetCurrent(at);
  Refresh(true);
  const auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  // Refresh has just disabled Add in these cases, so the focus moves to a button that still works.
  if (m_chosen.size() >= CMatchFields::kMax || !available || available->count() == 0)
    GotoDlgCtrl(GetDlgItem(IDC_REMOVE));
}

void CAskXMLMatchFieldsDlg::OnRemove() {
  if (m_current < 0) return;
  const uint16_t removed = m_chosen[static_cast<size_t>(m_current)];
  m_chosen.erase(m_chosen.begin() + m_current);
  // The same position now names the next field; removing the last one steps back by one, and an
  // emptied list gives -1.
  SetCurrent(m_current);
  Refresh(true);
  // Selects the removed field if it is offered again, so that Add can put it straight back; the
  // refresh after it enables Add accordingly.
  SelectAvailable(removed);
  Refresh(false);
  if (m_chosen.empty()) GotoDlgCtrl(GetDlgItem(IDC_ADD));
}

void CAskXMLMatchFieldsDlg::OnRemoveAll() {
  m_chosen.clear();
  SetCurrent(-1);
  Refresh(true);
  if (auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE); available && available->count() > 0) {
    m_filling = true;
    available->setCurrentRow(0);
    m_filling = false;
  }
  Refresh(false);
  GotoDlgCtrl(GetDlgItem(IDC_ADD));
}

void CAskXMLMatchFieldsDlg::OnAvailableSelected() {
  if (!m_filling) Refresh(false);
}

void CAskXMLMatchFieldsDlg::OnMatchSelected() {
  const auto* match = GetDlgItemWidget<QListWidget>(IDC_MATCH);
  // Without the m_filling test, Refresh emptying the match list could report row -1, which
  // SetCurrent would turn into 0, losing the current position.
  if (m_filling || !match) return;
  SetCurrent(match->currentRow());
  Refresh(false);
}

void CAskXMLMatchFieldsDlg::OnOK() {
  CMatchFields fields;
  for (size_t i = 0; i < m_chosen.size() && i < CMatchFields::kMax; ++i) fields.fields[i] = m_chosen[i];
  // Recorded even when nothing changed: the summary then names the fields.
  admRecordHeaderChange(*m_edit->header, CHG_CHANGE, CHGC_MATCH_FIELDS, 0, &fields, &m_edit->changes);
  EndDialog(IDOK);
}
