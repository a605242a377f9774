// The box-contents sheet and its pages.
#include "designer/properties/box_contents_sheet.h"

#include <QLineEdit>
#include <QListWidget>

#include "app/dialogs/dlg_item_helpers.h"
#include "designer/properties/box_validators.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/dialogs/large_text_editor_dlg.h"
#include "app/window_kind_ids.h"
#include "designer/properties/designer_dlg.h"
#include "forms/box.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/message_box.h"

namespace {

// Builds content items for a box, with one page for each group of item types, and passes them to a
// list handler as an addition or a replacement. Add has the active page's Build fill an FBOXITEM
// from the controls and hands it to m_list. In the other direction the sheet's SetContentItem
// loads an existing item into the pages and activates the one that fits its type. The m_typing
// flag marks text not yet added, which CheckPending asks about, while Filling guards keep the
// code's own control changes from counting as typing. Attach must come first, since it supplies
// the surface and the list.
enum : int {
  IDC_ADD = 3108,
  IDC_REPLACE = 3077,
  IDC_FIELDS = 3501,
  IDC_DEFAULT_TEXT = 3551,
  IDC_LEVELS = 3509,
  IDC_VARIABLES = 3201,
  IDC_FIXED = 1065,
  IDC_PROMPTED = 1066,
  IDC_TEXT = 3203,
  IDC_FORMULA = 3200,
  IDC_ENLARGE = 1188,
};

enum : uint16_t {
  IDS_DISCARD_TYPED = 16889,
  IDS_CONTENTS_CAPTION = 33166,
  IDS_LEVEL = 20694,
  IDS_FIRST_VARIABLE = 21191,
  IDS_ENLARGE_FIXED = 21364,
  IDS_ENLARGE_PROMPT = 21365,
  IDS_ENLARGE_FORMULA = 21377,
};

constexpr int kMostPrompt = 100;
constexpr int kMostText = 4096;
constexpr int kLevels = 5;
constexpr int kVariables = 7;

QListWidget* ListOf(CWnd* page, int id) { return page->GetDlgItemWidget<QListWidget>(id); }

// A Qt list can have a current row with nothing selected, so the selection is tested first. Gives
// -1 when the list is missing or nothing is selected.
int SelectedRow(CWnd* page, int id) {
  QListWidget* list = ListOf(page, id);
  return list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
}

// Selects a row without telling the page (as code's selections are).
void ShowRow(CWnd* page, int id, int row) {
  if (QListWidget* list = ListOf(page, id)) {
    const QSignalBlocker block(list);
    list->setCurrentRow(row);
  }
}

}  // namespace

// --- What the pages share ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesContentsPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_ADD, &CDesContentsPage::OnAdd)
  ON_BN_CLICKED(IDC_REPLACE, &CDesContentsPage::OnReplace)
END_MESSAGE_MAP()

bool CDesContentsPage::OnSetActive() {
  const bool ok = CDesPropertyPage::OnSetActive();
  // The list's current item may have changed while this page was hidden, so the button is brought
  // up to date on activation.
  UpdateReplace();
  return ok;
}

void CDesContentsPage::UpdateReplace() { Enable(IDC_REPLACE, m_list && m_list->HasCurrentItem()); }

// Gives null without a box and for an index below zero or past the end. The pointer leads into the
// box's own items, so do not keep it across a change to them.
const FBOXITEM* CDesContentsPage::ItemAt(int item) const {
  const CBox* box = FirstBox();
  return box && item >= 0 && static_cast<size_t>(item) < box->m_items.size() ? &box->m_items[static_cast<size_t>(item)]
                                                                             : nullptr;
}

void CDesContentsPage::Typing() {
  if (m_filling) return;
  m_typing = true;
  if (m_list) m_list->OnItemTyping();
}

// Gives 1 when nothing is pending, 2 when the user keeps the typed text, and 6 when it was
// discarded. During the page's own Add it also gives 1, because that text is just being handed
// over.
int CDesContentsPage::CheckPending() {
  if (!m_typing || m_inCall) return 1;
  if (desAskQuestion(IDS_DISCARD_TYPED) != IDYES) return 2;
  m_typing = false;
  DiscardTyped();
  return 6;
}

// Build fills just the members its item type uses, and the others keep the defaults of FBOXITEM.
// When Build fails, m_typing stays set, so the typed text still counts as pending.
bool CDesContentsPage::Add(bool replace) {
  FBOXITEM value;
  std::string text;
  if (!m_list || !Build(value, text)) return false;
  // Set around AddItem so that a CheckPending arriving during the call does not ask about the very
  // text being added.
  m_inCall = true;
  m_list->AddItem(value, replace, &text);
  m_inCall = false;
  m_typing = false;
  return true;
}

// --- Fields ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesBoxFieldsPage, CDesContentsPage)
  ON_BN_CLICKED(IDC_ADD, &CDesBoxFieldsPage::OnAddField)
  ON_LBN_DBLCLK(IDC_FIELDS, &CDesBoxFieldsPage::OnAddField)
  ON_EN_CHANGE(IDC_DEFAULT_TEXT, &CDesBoxFieldsPage::OnText)
END_MESSAGE_MAP()

bool CDesBoxFieldsPage::OnInitDialog() {
  CDesContentsPage::OnInitDialog();
  // Without a database context the list stays empty, and Build then has no row to work with.
  if (m_surface && m_surface->DbCtx())
    desFillFieldList(*m_surface->DbCtx(), GetDlgItem(IDC_FIELDS), nullptr, FLDLIST_NO_RICH_TEXT);
  ShowRow(this, IDC_FIELDS, 0);
  return true;
}

int CDesBoxFieldsPage::HelpTopic() const {
  return m_surface && m_surface->WindowKind() == KIND_QUERY_DESIGNER ? 2776 : 2773;
}

// Pending text is dropped without a question here, so a caller that cares must use CheckPending
// first.
int CDesBoxFieldsPage::SetContentItem(int item) {
  m_typing = false;
  Filling filling(*this);
  if (!GetWidget()) return 1;
  SetDlgItemText(IDC_DEFAULT_TEXT, QString());
  const FBOXITEM* shown = ItemAt(item);
  QListWidget* list = ListOf(this, IDC_FIELDS);
  if (shown && shown->IsFieldItem() && list) {
    int row = 0;
    // Both numbers are packed into one key, which has to match the one stored with the list rows:
    // field 5 with link field 2 gives 5 + 2 * 65536 = 131077. If no row has the key, row 0 is
    // selected.
    const int data = shown->field | (shown->linkField << 16);
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toInt() == data) {
        row = i;
        break;
      }
    ShowRow(this, IDC_FIELDS, row);
    SetDlgItemText(IDC_DEFAULT_TEXT, QString::fromStdString(shown->defaultText));
  } else if (SelectedRow(this, IDC_FIELDS) < 0) {
    ShowRow(this, IDC_FIELDS, 0);
  }
  UpdateReplace();
  return 1;
}

void CDesBoxFieldsPage::OnText() { Typing(); }

// The selected field stays, as it is not typed text.
void CDesBoxFieldsPage::DiscardTyped() {
  Filling filling(*this);
  SetDlgItemText(IDC_DEFAULT_TEXT, QString());
}

bool CDesBoxFieldsPage::Build(FBOXITEM& value, std::string& text) {
  const int row = SelectedRow(this, IDC_FIELDS);
  if (row < 0 || !UpdateData(true)) return false;
  const int data = ListOf(this, IDC_FIELDS)->item(row)->data(Qt::UserRole).toInt();
  value.type = ITEM_FIELD;
  value.field = static_cast<uint16_t>(data & 0xFFFF);
  // Undoes the packing of SetContentItem: 131077 gives field 5 and link field 2. The mask drops
  // the sign bits that the shift brings in when the link field is 0x8000 or more.
  value.linkField = static_cast<uint16_t>((data >> 16) & 0xFFFF);
  text = GetDlgItemText(IDC_DEFAULT_TEXT).toStdString();
  return true;
}

// This page's own message map entry for the Add button takes the place of the one in
// CDesContentsPage, so the button and a double click both end here.
void CDesBoxFieldsPage::OnAddField() {
  // Read before Add, since handing the item over can load the page again and move the selection.
  const int row = SelectedRow(this, IDC_FIELDS);
  if (!Add(false)) return;
  // Repeated Adds add the fields one after the other.
  QListWidget* list = ListOf(this, IDC_FIELDS);
  // The last row has no successor, so nothing is selected anew after it.
  if (list && row + 1 < list->count()) ShowRow(this, IDC_FIELDS, row + 1);
}

// --- Sort keys ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBoxContentsSortPage, CDesContentsPage)
  ON_LBN_DBLCLK(IDC_LEVELS, &CBoxContentsSortPage::OnAdd)
END_MESSAGE_MAP()

bool CBoxContentsSortPage::OnInitDialog() {
  CDesContentsPage::OnInitDialog();
  if (QListWidget* list = ListOf(this, IDC_LEVELS)) {
    const QString level = desString(IDS_LEVEL);
    // The resource text holds a %d, which is replaced by the level number from 1 to 5.
    for (int i = 1; i <= kLevels; ++i) list->addItem(QString(level).replace(QStringLiteral("%d"), QString::number(i)));
  }
  fwGrowToLines(this, IDC_LEVELS, kLevels);
  ShowRow(this, IDC_LEVELS, 0);
  return true;
}

int CBoxContentsSortPage::SetContentItem(int item) {
  const FBOXITEM* shown = ItemAt(item);
  const bool sortKey = shown && shown->type == ITEM_VARIABLE && shown->varKind == VAR_SORT_KEY;
  // Levels count from 1 and rows from 0, so level 3 selects row 2. Other item types and levels
  // outside 1 to 5 select row 0.
  ShowRow(this, IDC_LEVELS, sortKey && shown->varLevel >= 1 && shown->varLevel <= kLevels ? shown->varLevel - 1 : 0);
  UpdateReplace();
  return 1;
}

// Turns the row back into a level, row 2 into level 3. The text is left empty, because a sort key
// has none.
bool CBoxContentsSortPage::Build(FBOXITEM& value, std::string&) {
  const int row = SelectedRow(this, IDC_LEVELS);
  if (row < 0) return false;
  value.type = ITEM_VARIABLE;
  value.varKind = VAR_SORT_KEY;
  value.varLevel = static_cast<uint8_t>(row + 1);
  return true;
}

// --- Variables ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBoxContentsVariablesPage, CDesContentsPage)
  ON_LBN_DBLCLK(IDC_VARIABLES, &CBoxContentsVariablesPage::OnAdd)
END_MESSAGE_MAP()

bool CBoxContentsVariablesPage::OnInitDialog() {
  CDesContentsPage::OnInitDialog();
  // The string ids run on from 21191 to 21197 in the order of the variable kinds. Build and
  // SetContentItem rely on row + 1 being the kind, so the rows must not be sorted or left out.
  if (QListWidget* list = ListOf(this, IDC_VARIABLES))
    for (int i = 0; i < kVariables; ++i) list->addItem(desString(static_cast<uint16_t>(IDS_FIRST_VARIABLE + i)));
  fwGrowToLines(this, IDC_VARIABLES, kVariables);
  ShowRow(this, IDC_VARIABLES, 0);
  return true;
}

int CBoxContentsVariablesPage::SetContentItem(int item) {
  const FBOXITEM* shown = ItemAt(item);
  // A sort key is an ITEM_VARIABLE too but has its own page, so here it counts as no variable and
  // row 0 is selected.
  const bool variable = shown && shown->type == ITEM_VARIABLE && shown->varKind != VAR_SORT_KEY;
  ShowRow(this, IDC_VARIABLES, variable && shown->varKind >= 1 && shown->varKind <= kVariables ? shown->varKind - 1 : 0);
  UpdateReplace();
  return 1;
}

bool CBoxContentsVariablesPage::Build(FBOXITEM& value, std::string&) {
  const int row = SelectedRow(this, IDC_VARIABLES);
  if (row < 0) return false;
  value.type = ITEM_VARIABLE;
  // The inverse of the selection in SetContentItem: row 0 stands for kind 1 and row 6 for kind 7.
  value.varKind = static_cast<uint8_t>(row + 1);
  return true;
}

// --- Text -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBoxContentsLitPage, CDesContentsPage)
  ON_BN_CLICKED(IDC_FIXED, &CBoxContentsLitPage::OnKind)
  ON_BN_CLICKED(IDC_PROMPTED, &CBoxContentsLitPage::OnKind)
  ON_EN_CHANGE(IDC_TEXT, &CBoxContentsLitPage::OnText)
  ON_BN_CLICKED(IDC_ENLARGE, &CBoxContentsLitPage::OnEnlarge)
END_MESSAGE_MAP()

bool CBoxContentsLitPage::OnInitDialog() {
  CDesContentsPage::OnInitDialog();
  Filling filling(*this);
  // Fixed text is the starting kind, and it must be checked before SetLimit, which reads the
  // buttons through Prompted.
  CheckDlgButton(IDC_FIXED, 1);
  SetLimit();
  return true;
}

bool CBoxContentsLitPage::Prompted() const { return GetWidget() && IsDlgButtonChecked(IDC_PROMPTED) == 1; }

void CBoxContentsLitPage::SetLimit() {
  if (auto* edit = GetDlgItemWidget<QLineEdit>(IDC_TEXT)) {
    // Lowering the limit makes the edit cut its text, for example from 150 characters to 100 when
    // switching to a prompt. The guard keeps that cut from counting as typing.
    Filling filling(*this);
    edit->setMaxLength(Prompted() ? kMostPrompt : kMostText);
  }
}

int CBoxContentsLitPage::SetContentItem(int item) {
  m_typing = false;
  if (!GetWidget()) return 1;
  Filling filling(*this);
  const FBOXITEM* shown = ItemAt(item);
  const bool text = shown && (shown->type == ITEM_TEXT || shown->type == ITEM_PROMPT);
  const bool prompted = text && shown->type == ITEM_PROMPT;
  CheckDlgButton(IDC_FIXED, prompted ? 0 : 1);
  CheckDlgButton(IDC_PROMPTED, prompted ? 1 : 0);
  // The limit grows before a long fixed text is shown.
  if (auto* edit = GetDlgItemWidget<QLineEdit>(IDC_TEXT)) edit->setMaxLength(kMostText);
  SetDlgItemText(IDC_TEXT, text ? QString::fromStdString(shown->text) : QString());
  // Brings the limit down to 100 again when the item is a prompt; the buttons were set above, so
  // Prompted already answers for this item.
  SetLimit();
  UpdateReplace();
  return 1;
}

// Switching the kind alone does not set m_typing, so CheckPending will not ask about it.
void CBoxContentsLitPage::OnKind() {
  if (m_filling) return;
  SetLimit();
}

void CBoxContentsLitPage::OnText() { Typing(); }

void CBoxContentsLitPage::DiscardTyped() {
  Filling filling(*this);
  SetDlgItemText(IDC_TEXT, QString());
}

void CBoxContentsLitPage::OnEnlarge() {
  UpdateData(true);
  QString text = GetDlgItemText(IDC_TEXT);
  const QString before = text;
  const bool prompted = Prompted();
  CLargeTextEditorDlg editor(this);
  // The editor changes text itself, so the copy in before is what shows afterwards whether
  // anything was edited.
  editor.SetText(prompted ? IDS_ENLARGE_PROMPT : IDS_ENLARGE_FIXED, text, prompted ? kMostPrompt : kMostText);
  if (editor.DoModal() == IDOK && text != before) {
    SetDlgItemText(IDC_TEXT, text);
    m_typing = true;
    UpdateReplace();
  }
}

bool CBoxContentsLitPage::Build(FBOXITEM& value, std::string& text) {
  if (!UpdateData(true)) return false;
  QString typed = GetDlgItemText(IDC_TEXT);
  // An empty text is a text too.
  if (Prompted()) {
    value.type = ITEM_PROMPT;
    // Cut here as well, so the item keeps to the limit of its kind whatever the edit let through.
    // The limit counts characters of the QString, and the stored string may be longer in bytes.
    typed = typed.left(kMostPrompt);
  } else {
    value.type = ITEM_TEXT;
    typed = typed.left(kMostText);
  }
  value.text = typed.toStdString();
  text = value.text;
  return true;
}

// --- Calculations ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBoxContentsFuncPage, CDesContentsPage)
  ON_EN_CHANGE(IDC_FORMULA, &CBoxContentsFuncPage::OnText)
  ON_BN_CLICKED(IDC_ENLARGE, &CBoxContentsFuncPage::OnEnlarge)
END_MESSAGE_MAP()

bool CBoxContentsFuncPage::OnInitDialog() {
  CDesContentsPage::OnInitDialog();
  if (auto* edit = GetDlgItemWidget<QLineEdit>(IDC_FORMULA)) edit->setMaxLength(kMostText);
  return true;
}

int CBoxContentsFuncPage::SetContentItem(int item) {
  m_typing = false;
  const FBOXITEM* shown = ItemAt(item);
  const bool calculation = shown && shown->type == ITEM_CALC;
  // Keeps the number of the calculation being shown, so that Build can use it again when the
  // formula was not touched. It is set even without a window, unlike the edit.
  m_number = calculation ? shown->runNumber : 0;
  if (GetWidget()) {
    Filling filling(*this);
    SetDlgItemText(IDC_FORMULA, calculation ? QString::fromStdString(shown->text) : QString());
    UpdateReplace();
  }
  return 1;
}

void CBoxContentsFuncPage::OnText() { Typing(); }

void CBoxContentsFuncPage::DiscardTyped() {
  Filling filling(*this);
  SetDlgItemText(IDC_FORMULA, QString());
}

// Registers the formula only on saving and only after typing; otherwise m_number still belongs to
// the text in the edit. An empty formula is not registered, and Build turns it away by itself.
void CBoxContentsFuncPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate || !m_typing || !m_surface) return;
  const std::string formula = GetDlgItemText(IDC_FORMULA).toStdString();
  if (formula.empty()) return;
  // The surface parses and registers the formula, and reports what the
  // engine refuses.
  int number = 0;
  // A nonzero result is a refusal. It fails the exchange at the formula's control, so UpdateData
  // reports false and Build makes no item.
  if (m_surface->AddCalculation(formula, number, 0) != 0) {
    pDX->PrepareCtrl(IDC_FORMULA);
    pDX->Fail();
  }
  m_number = number;
}

void CBoxContentsFuncPage::OnEnlarge() {
  QString text = GetDlgItemText(IDC_FORMULA);
  const QString before = text;
  CLargeTextEditorDlg editor(this);
  editor.SetText(IDS_ENLARGE_FORMULA, text, kMostText);
  if (editor.DoModal() == IDOK && text != before) {
    SetDlgItemText(IDC_FORMULA, text);
    // Needed for more than CheckPending: DoDataExchange registers a formula only while this is
    // set, and without it the new text would be added with the old calculation number.
    m_typing = true;
  }
}

bool CBoxContentsFuncPage::Build(FBOXITEM& value, std::string& text) {
  // UpdateData has to run before m_number is read, because it is the exchange that registers a
  // typed formula and sets its number.
  if (GetDlgItemText(IDC_FORMULA).isEmpty() || !UpdateData(true)) return false;
  value.type = ITEM_CALC;
  value.text = GetDlgItemText(IDC_FORMULA).toStdString();
  value.runNumber = static_cast<uint8_t>(m_number);
  text = value.text;
  return true;
}

// --- The sheet ------------------------------------------------------------------------------

CDesBoxContentsSheet::CDesBoxContentsSheet() : CPropertySheet(IDS_CONTENTS_CAPTION) {
  AddPage(&m_fields);
  AddPage(&m_sort);
  AddPage(&m_variables);
  AddPage(&m_text);
  AddPage(&m_calculations);
}

void CDesBoxContentsSheet::Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CContListHandler* list) {
  m_surface = surface;
  for (CDesContentsPage* page : std::initializer_list<CDesContentsPage*>{&m_fields, &m_sort, &m_variables, &m_text, &m_calculations}) {
    page->Attach(surface, dialog, this);
    page->SetListHandler(list);
  }
}

// The page is chosen by the item in the last box of the selection. With no such item the fields
// page comes up, and the pages are still given the index so that they drop what they showed
// before.
int CDesBoxContentsSheet::SetContentItem(int item) {
  const CBox* box = m_surface && !m_surface->Selection().empty() ? m_surface->Selection().back() : nullptr;
  const FBOXITEM* shown =
      box && item >= 0 && static_cast<size_t>(item) < box->m_items.size() ? &box->m_items[static_cast<size_t>(item)] : nullptr;
  CPropertyPage* page = &m_fields;
  if (shown) {
    switch (shown->type) {
      case ITEM_FIELD: page = &m_fields; break;
      case ITEM_VARIABLE: page = shown->varKind == VAR_SORT_KEY ? static_cast<CPropertyPage*>(&m_sort) : &m_variables; break;
      case ITEM_TEXT: case ITEM_PROMPT: page = &m_text; break;
      case ITEM_CALC: page = &m_calculations; break;
      // Leaves before any page is touched, so both the active page and the contents of the pages
      // stay as they are.
      default: return 0;
    }
  }
  // The hidden pages are loaded too, so none of them keeps typed text from the item shown before.
  for (CContItemHandler* handler : std::initializer_list<CContItemHandler*>{&m_fields, &m_sort, &m_variables, &m_text, &m_calculations})
    handler->SetContentItem(item);
  SetActivePage(page);
  return 1;
}

// Asks the active page alone; with no active page there is nothing pending and the answer is 1.
int CDesBoxContentsSheet::CheckPending() {
  auto* handler = dynamic_cast<CContItemHandler*>(GetActivePage());
  return handler ? handler->CheckPending() : 1;
}

CDesPropertyPage* CDesBoxContentsSheet::ActiveDesPage() const { return dynamic_cast<CDesPropertyPage*>(GetActivePage()); }
