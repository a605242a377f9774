// CAskSortDlg: the sort-order dialogs.
#include "textbase/sort/ask_sort_dlg.h"

#include <QListWidget>
#include <algorithm>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "platform/framework/control_notify.h"
#include "textbase/sort/sort_order_text.h"

namespace {

// Runs the sort-order dialogs as a view over CSortDialogModel: a handler changes the model, then
// RefreshControls redraws keys, flags, enabled controls and summary from it. Changes to the set of
// keys also refill the list of available fields. The caller's sort order is read in SetSortDesc
// and written only by GetSortDesc, so a cancelled dialog leaves it as it was. g_nextTemplate is
// shared by all instances and keeps its last value, also after a sub-dialog, so SetTemplateId
// belongs right before each construction.
UINT g_nextTemplate = IDD_SORT_ORDER;

constexpr int kDataRole = Qt::UserRole;

UINT HelpTopicOf(UINT templateId) {
  switch (templateId) {
    case IDD_SORT_INTERFILE: return 2019;
    case IDD_TEXTBASE_SORT_ORDER: return 2041;
    case IDD_PRIMARY_SORT_OPTIONS: return 2039;
    default: return 2017;
  }
}

bool SortsFieldLists() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

// A stored default order counts only when it unpacks and has at least one key; without a header
// the answer is false.
bool HasTextbaseSort(const CDBHeader* header) {
  SORTDESC order;
  return header && order.Unpack(header->defaultSort) && order.keyCount > 0;
}

uint32_t DataOf(const QListWidgetItem* item) { return item ? item->data(kDataRole).toUInt() : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CAskSortDlg, CDialog)
  ON_BN_CLICKED(IDC_SORT_ADD, &CAskSortDlg::OnAdd)
  ON_LBN_DBLCLK(IDC_SORT_AVAILABLE, &CAskSortDlg::OnAdd)
  ON_BN_CLICKED(IDC_SORT_REMOVE, &CAskSortDlg::OnRemove)
  ON_LBN_DBLCLK(IDC_SORT_KEYS, &CAskSortDlg::OnRemove)
  ON_BN_CLICKED(IDC_SORT_CLEAR, &CAskSortDlg::OnClear)
  ON_BN_CLICKED(IDC_SORT_UP, &CAskSortDlg::OnUp)
  ON_BN_CLICKED(IDC_SORT_DOWN, &CAskSortDlg::OnDown)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SORT_BY_FIELDS, IDC_SORT_RELEVANCE, &CAskSortDlg::OnKind)
  ON_BN_CLICKED(IDC_SORT_OMIT, &CAskSortDlg::OnOmit)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SORT_REVERSE, IDC_SORT_EXPLODED, &CAskSortDlg::OnKeyFlag)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SORT_EMPTIES_LAST, IDC_SORT_EMPTIES_LAST, &CAskSortDlg::OnKeyFlag)
  ON_LBN_SELCHANGE(IDC_SORT_KEYS, &CAskSortDlg::OnKeySelected)
  ON_LBN_SELCHANGE(IDC_SORT_AVAILABLE, &CAskSortDlg::OnFieldSelected)
  ON_BN_CLICKED(IDC_SORT_INTERFILE, &CAskSortDlg::OnInterfile)
  ON_BN_CLICKED(IDC_SORT_PRIMARY_OPTIONS, &CAskSortDlg::OnPrimaryOptions)
END_MESSAGE_MAP()

void CAskSortDlg::SetTemplateId(UINT templateId) { g_nextTemplate = templateId; }

CAskSortDlg::CAskSortDlg(CWnd* parent) : CDialog(g_nextTemplate, parent) {
  m_nIDHelp = HelpTopicOf(g_nextTemplate);
  // An empty model from the start, so that m_model is never null, even if SetSortDesc is not
  // called.
  m_model = std::make_unique<CSortDialogModel>(g_nextTemplate, SORTDESC(), false, false);
}

CAskSortDlg::~CAskSortDlg() = default;

// Replaces the constructor's empty model. Header and source are kept as pointers and must outlive
// their use by the dialog. The template comes from the dialog itself, as g_nextTemplate may have
// changed since construction.
void CAskSortDlg::SetSortDesc(CDBHeader* header, SORTDESC* source, bool options, uint16_t titleId) {
  m_header = header;
  m_source = source;
  m_titleId = titleId;
  m_model = std::make_unique<CSortDialogModel>(GetTemplateId(), source ? *source : SORTDESC(), options,
                                               HasTextbaseSort(header));
}

void CAskSortDlg::GetSortDesc() const {
  if (m_source) *m_source = m_model->SortOrder();
}

bool CAskSortDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_titleId != 0) SetWindowText(fwStringText(m_titleId));
  ShowKind();
  FillLists();
  if (QListWidget* available = List(IDC_SORT_AVAILABLE); available && available->count() > 0)
    available->setCurrentRow(0);
  RefreshControls();
  return true;
}

QListWidget* CAskSortDlg::List(int id) const {
  return GetDlgItemWidget<QListWidget>(id);
}

// Offers the fields the model reports as available and keeps the chosen row where it can. The row
// is read before clear(), which would lose it, and then clamped: with the last of five fields
// chosen (row 4) and four left, row 3 is chosen.
void CAskSortDlg::FillLists() {
  FillKeys();
  QListWidget* available = List(IDC_SORT_AVAILABLE);
  CDBCtx* db = m_header ? m_header->DBCtx() : nullptr;
  if (!available || !db) return;
  const int row = available->currentRow();
  available->clear();
  for (const SORTFIELDCHOICE& field : m_model->AvailableFields(*db, SortsFieldLists())) {
    auto* item = new QListWidgetItem(QString::fromStdString(field.name));
    item->setData(kDataRole, field.data);
    available->addItem(item);
  }
  if (available->count() > 0) available->setCurrentRow(std::clamp(row, 0, available->count() - 1));
}

void CAskSortDlg::FillKeys() {
  QListWidget* keys = List(IDC_SORT_KEYS);
  if (!keys || !m_header) return;
  keys->clear();
  for (int i = 0; i < m_model->KeyCount(); ++i) {
    std::string name;
    admFormatSortKeyName(*m_header, m_model->Key(i), name);
    keys->addItem(QString::fromStdString(name));
  }
  // Selected() is negative when no key is chosen, which leaves the list without a current row.
  keys->setCurrentRow(m_model->Selected());
}

// Sets the kind buttons from the model, by template: radio buttons on the two sort-order
// templates, the omit box on the primary options, nothing on the interfile one.
void CAskSortDlg::ShowKind() {
  const uint8_t kind = m_model->SortOrder().kind;
  switch (GetTemplateId()) {
    case IDD_SORT_ORDER:
    case IDD_TEXTBASE_SORT_ORDER: {
      // By fields is the fallback. On the textbase template it also stands for SORTK_TEXTBASE and
      // SORTK_UNSORTED, which are matched only on IDD_SORT_ORDER.
      int chosen = IDC_SORT_BY_FIELDS;
      if (kind == SORTK_RELEVANCE)
        chosen = IDC_SORT_RELEVANCE;
      else if (GetTemplateId() == IDD_SORT_ORDER && kind == SORTK_TEXTBASE)
        chosen = IDC_SORT_TEXTBASE;
      else if (GetTemplateId() == IDD_SORT_ORDER && kind == SORTK_UNSORTED)
        chosen = IDC_SORT_UNSORTED;
      for (const int id : {IDC_SORT_BY_FIELDS, IDC_SORT_RELEVANCE, IDC_SORT_TEXTBASE, IDC_SORT_UNSORTED})
        CheckDlgButton(id, id == chosen ? 1 : 0);
      break;
    }
    case IDD_PRIMARY_SORT_OPTIONS:
      CheckDlgButton(IDC_SORT_OMIT, kind == SORTK_FIELDS_OMIT ? 1 : 0);
      break;
    default:
      break;
  }
}

void CAskSortDlg::RefreshControls() {
  // Comes first, since the model's rules may change what the lines below read from it.
  m_model->Refresh();
  FillKeys();
  const int selected = m_model->Selected();
  // With no key selected the flags are 0, so all three boxes are cleared.
  const uint8_t flags = selected >= 0 ? m_model->Key(selected).flags : 0;
  CheckDlgButton(IDC_SORT_REVERSE, (flags & SORTF_REVERSE) ? 1 : 0);
  CheckDlgButton(IDC_SORT_EXPLODED, (flags & SORTF_EXPLODED) ? 1 : 0);
  CheckDlgButton(IDC_SORT_EMPTIES_LAST, (flags & SORTF_EMPTIES_LAST) ? 1 : 0);
  const QListWidget* available = List(IDC_SORT_AVAILABLE);
  const bool fieldChosen = available && available->currentItem() != nullptr;
  // Controls the current template does not have are skipped, so one list of states serves every
  // template.
  for (const auto& [id, enabled] : m_model->ControlStates(fieldChosen))
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enabled);
  if (m_model->EditsSortKeys() && m_header)
    SetDlgItemText(IDC_SORT_SUMMARY, QString::fromStdString(admDescribeSortSpec(*m_header, m_model->SortOrder())));
}

// Moves the focus on when the button just used has been disabled, for instance Up once the key has
// reached the top; the keyboard would otherwise be left on a dead control. Call it after
// RefreshControls, which sets the enabled state.
void CAskSortDlg::FocusIfDisabled(int id, int instead) {
  CWnd* control = GetDlgItem(id);
  if (control && !control->IsWindowEnabled()) fwFocusDlgItem(this, instead);
}

void CAskSortDlg::SelectField(uint16_t field, uint16_t linkField) {
  QListWidget* available = List(IDC_SORT_AVAILABLE);
  if (!available) return;
  // Packed as the items' data is: the field in the low 16 bits, the link field in the high 16.
  // Field 5 with link field 2 gives 0x00020005. With no match the current row stays.
  const uint32_t data = static_cast<uint32_t>(field) | (static_cast<uint32_t>(linkField) << 16);
  for (int row = 0; row < available->count(); ++row) {
    if (DataOf(available->item(row)) != data) continue;
    available->setCurrentRow(row);
    return;
  }
}

void CAskSortDlg::OnAdd() {
  const QListWidget* available = List(IDC_SORT_AVAILABLE);
  // A double-click on the list lands here too, so a full key list is checked here and not left to
  // the button's state.
  if (!available || !available->currentItem() || m_model->IsFull()) return;
  m_model->Add(DataOf(available->currentItem()));
  FillLists();
  RefreshControls();
  // Nothing more can be added, so the focus goes to Remove.
  if (m_model->IsFull() || List(IDC_SORT_AVAILABLE)->count() == 0) fwFocusDlgItem(this, IDC_SORT_REMOVE);
}

void CAskSortDlg::OnRemove() {
  if (m_model->Selected() < 0) return;
  const SORTFLDID removed = m_model->Remove();
  // The list is refilled before SelectField, which can only find the removed field once it is back
  // among the available ones.
  FillLists();
  SelectField(removed.field, removed.linkField);
  if (m_model->KeyCount() == 0) ShowKind();  // a sort-key list emptied clears as "<<" does
  RefreshControls();
  if (m_model->KeyCount() == 0) fwFocusDlgItem(this, IDC_SORT_ADD);
}

void CAskSortDlg::OnClear() {
  m_model->Clear();
  FillLists();
  if (QListWidget* available = List(IDC_SORT_AVAILABLE); available && available->count() > 0)
    available->setCurrentRow(0);
  // Clearing can change the sort kind as well, and RefreshControls does not set the kind buttons.
  ShowKind();
  RefreshControls();
  fwFocusDlgItem(this, IDC_SORT_ADD);
}

// Moving a key leaves the set of keys unchanged, so the available fields need no refill;
// RefreshControls redraws the key lines.
void CAskSortDlg::OnUp() {
  m_model->MoveUp();
  RefreshControls();
  FocusIfDisabled(IDC_SORT_UP, IDC_SORT_DOWN);
}

void CAskSortDlg::OnDown() {
  m_model->MoveDown();
  RefreshControls();
  FocusIfDisabled(IDC_SORT_DOWN, IDC_SORT_UP);
}

void CAskSortDlg::OnKind(UINT id) {
  switch (id) {
    case IDC_SORT_RELEVANCE: m_model->SetKind(SORTK_RELEVANCE); break;
    case IDC_SORT_TEXTBASE: m_model->SetKind(SORTK_TEXTBASE); break;
    case IDC_SORT_UNSORTED: m_model->SetKind(SORTK_UNSORTED); break;
    // Takes IDC_SORT_BY_FIELDS and any other id of the message map's range.
    default: m_model->SetKind(SORTK_FIELDS); break;
  }
  RefreshControls();
}

void CAskSortDlg::OnOmit() {
  m_model->SetKind(IsDlgButtonChecked(IDC_SORT_OMIT) ? SORTK_FIELDS_OMIT : SORTK_FIELDS);
  RefreshControls();
}

// Serves both message ranges of the key boxes; an id that is neither reverse nor exploded means
// empties last. The box's state goes to the model, and RefreshControls then sets the boxes from
// what the model holds.
void CAskSortDlg::OnKeyFlag(UINT id) {
  uint8_t flag = SORTF_EMPTIES_LAST;
  if (id == IDC_SORT_REVERSE) flag = SORTF_REVERSE;
  if (id == IDC_SORT_EXPLODED) flag = SORTF_EXPLODED;
  m_model->SetKeyFlag(flag, IsDlgButtonChecked(static_cast<int>(id)) != 0);
  RefreshControls();
}

void CAskSortDlg::OnKeySelected() {
  const QListWidget* keys = List(IDC_SORT_KEYS);
  // A current row of -1 passes on as "no key selected".
  m_model->Select(keys ? keys->currentRow() : -1);
  RefreshControls();
}

// The chosen field is not kept in the model; RefreshControls reads it from the list to decide
// which controls are enabled.
void CAskSortDlg::OnFieldSelected() { RefreshControls(); }

void CAskSortDlg::OnInterfile() { RunSubDialog(IDD_SORT_INTERFILE, IDC_SORT_INTERFILE); }

void CAskSortDlg::OnPrimaryOptions() { RunSubDialog(IDD_PRIMARY_SORT_OPTIONS, IDC_SORT_PRIMARY_OPTIONS); }

void CAskSortDlg::RunSubDialog(UINT templateId, int button) {
  // The sub-dialog holds a pointer to this copy, so the copy is declared first and outlives it.
  // The model takes the copy back only on OK; after Cancel it is dropped.
  SORTDESC copy = m_model->SortOrder();
  SetTemplateId(templateId);
  CAskSortDlg sub(this);
  sub.SetSortDesc(m_header, &copy, m_model->Options(), 0);
  if (sub.DoModal() == IDOK) {
    sub.GetSortDesc();
    m_model->SetSortOrder(copy);
  }
  fwFocusDlgItem(this, button);
  // Done after Cancel too; on OK the new order may hold other keys, which changes the fields still
  // available.
  FillLists();
  if (QListWidget* available = List(IDC_SORT_AVAILABLE); available && available->count() > 0)
    available->setCurrentRow(0);
  RefreshControls();
}
