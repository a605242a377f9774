// "Open" of the designers and the record skeleton editor.
#include "textbase/ask_load_object_dlg.h"

#include <QListWidget>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "platform/framework/control_notify.h"
#include "textbase/sets/element_list.h"

namespace {

constexpr int IDC_CHOICES = 3029;
constexpr int IDC_SAVED = 3079;
constexpr int IDC_SAVED_LABEL = 3080;
constexpr int IDC_DESCRIPTION = 3119;
constexpr int IDC_CREATED = 3617;
constexpr int IDC_CREATED_LABEL = 3618;
constexpr int IDC_HINT = 3121;
constexpr int IDC_DEFAULTS = 3122;
constexpr int IDC_RECORD_FORM = 3161;
constexpr int IDC_REPORT_FORM = 3162;
constexpr uint16_t IDS_NOTHING_SAVED = 16994;   // "You cannot make a selection because nothing is saved."
constexpr uint16_t IDS_DIMENSIONS = 21521;      // "Dimensions:"
constexpr uint16_t IDS_STOCK_NUMBER = 21523;    // "&Stock Number:"

// What a row of Start With lists in Currently Saved.
enum class Lists { Nothing, Saved, RecordForms, LabelStocks };

// The rows of Start With by kind, in order: the choice's string id, its
// start code, what it lists and its hint.
struct Choice {
  uint8_t kind;
  uint16_t id;
  uint8_t code;
  Lists lists;
  uint16_t hint;
};
// A row's id must be unique across kinds, because FindChoice searches by id alone. Within a kind
// the Saved row comes first and a row for a new element second; OnInitDialog picks between those
// two by position, so inserting a row ahead of them changes what the dialog opens on.
constexpr Choice kChoices[] = {
    {OBJ_FORM, 2548, 0, Lists::Saved, 21509},
    {OBJ_FORM, 2547, STARTCODE_BASIC, Lists::Nothing, 0},
    {OBJ_FORM, 2549, STARTCODE_BLANK, Lists::Nothing, 21512},
    {OBJ_FORM, 2556, STARTCODE_LABELS, Lists::LabelStocks, 21519},
    {OBJ_FORM, 2558, STARTCODE_TABULAR, Lists::Nothing, 21516},
    {OBJ_QUERY_SCREEN, 2551, 0, Lists::Saved, 21510},
    {OBJ_QUERY_SCREEN, 2550, STARTCODE_BASIC, Lists::Nothing, 21515},
    {OBJ_QUERY_SCREEN, 2552, STARTCODE_BLANK, Lists::Nothing, 21513},
    {OBJ_QUERY_SCREEN, 2553, STARTCODE_CURRENT_QUERY_SCREEN, Lists::Nothing, 21517},
    {OBJ_QUERY_SCREEN, 2557, STARTCODE_FROM_RECORD_FORM, Lists::RecordForms, 21518},
    {OBJ_SKELETON, 2555, 0, Lists::Saved, 21511},
    {OBJ_SKELETON, 2554, STARTCODE_BASIC, Lists::Nothing, 21514},
};
constexpr uint16_t kBasicForm = 2547;
constexpr uint16_t kCurrentQueryScreen = 2553;

// Titles and help topics by kind: forms, query screens, (sets), skeletons.
constexpr uint16_t kTitles[] = {17597, 17598, 0, 17599};
constexpr UINT kHelp[] = {2047, 2070, 0, 2071};

// The usage of a Basic form: a record form, or a report and report
// printing form.
constexpr uint16_t kUsageBits = OBJF_DISPLAY | OBJF_REPORT | OBJF_REPORT_PRINT;
constexpr uint16_t kReportUsage = OBJF_REPORT | OBJF_REPORT_PRINT;
// element_list.h leaves out what is not a display or edit form when the
// list carries this option with the purpose of a record form.
constexpr uint16_t kListRecordFormsOnly = 0x10;
constexpr uint8_t kPurposeRecordForm = 6;

// Id 0, which stands for no choice applied yet, matches no row and gives null, so callers test the
// result.
const Choice* FindChoice(uint16_t id) {
  for (const Choice& c : kChoices)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAskLoadObject, CDialog)
  ON_LBN_SELCHANGE(IDC_CHOICES, &CAskLoadObject::OnChoice)
  ON_LBN_DBLCLK(IDC_CHOICES, &CAskLoadObject::OnChoiceDoubleClick)
  ON_LBN_SELCHANGE(IDC_SAVED, &CAskLoadObject::OnSaved)
  ON_LBN_DBLCLK(IDC_SAVED, &CAskLoadObject::OnSavedDoubleClick)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_RECORD_FORM, IDC_REPORT_FORM, &CAskLoadObject::OnDefaults)
END_MESSAGE_MAP()

CAskLoadObject::CAskLoadObject(CWnd* parent) : CDialog(IDD, parent) {}

// Keeps both pointers without copying, so the selection and the textbase must outlive the dialog.
// Call it before DoModal: OnInitDialog fills the lists from them.
void CAskLoadObject::SetSelectableObjects(CDBCtx* db, TBSELOBJ* selection) {
  m_db = db;
  m_selection = selection;
  // Read now because ApplyChoice later clears the choice; by the time the user moves between rows
  // the request for the current query screen would be gone.
  m_offerCurrent = selection && (selection->choice.flags & OBJF_NEW) &&
                   selection->choice.startCode == STARTCODE_CURRENT_QUERY_SCREEN;
  const uint8_t kind = selection ? selection->kind : 0;
  if (kind >= OBJ_FORM && kind <= OBJ_SKELETON) m_nIDHelp = kHelp[kind - 1];
}

bool CAskLoadObject::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_selection || !m_db || !m_db->engPrimaryDBh()) return true;
  const uint8_t kind = m_selection->kind;
  if (kind >= OBJ_FORM && kind <= OBJ_SKELETON && kTitles[kind - 1]) fwSetDlgItemString(this, 0, kTitles[kind - 1]);
  // The template's own labels are saved before ApplyChoice can replace them with those of the
  // label stocks; it puts them back for the other rows.
  m_savedLabel = GetDlgItemText(IDC_SAVED_LABEL);
  m_createdLabel = GetDlgItemText(IDC_CREATED_LABEL);
  CWnd* choices = GetDlgItem(IDC_CHOICES);
  for (const Choice& c : kChoices)
    if (c.kind == kind && (c.id != kCurrentQueryScreen || m_offerCurrent)) fwListBoxInsertString(choices, -1, c.id);
  // A separate selection asks whether something is saved, so the caller's choice and entries are
  // not touched by the question.
  TBSELOBJ saved;
  saved.kind = kind;
  tbfGetSelectableObjects(*m_db->engPrimaryDBh(), saved, SELOBJ_ALL);
  // The existing elements first when there are some, else the first new one.
  auto* list = GetDlgItemWidget<QListWidget>(IDC_CHOICES);
  if (list && list->count() > 0) {
    // Opening on the Saved row with nothing saved would bring up the message from ApplyChoice at
    // once. For the form kind without saved forms the row is 1, id 2547, Basic; with one saved
    // form it is 0, id 2548.
    const int row = saved.entries.empty() && list->count() > 1 ? 1 : 0;
    const auto first = static_cast<uint16_t>(list->item(row)->data(Qt::UserRole).toInt());
    SelectChoice(first);
    ApplyChoice(first);
  }
  return true;
}

uint16_t CAskLoadObject::CurrentChoice() const {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_CHOICES);
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  return item ? static_cast<uint16_t>(item->data(Qt::UserRole).toInt()) : 0;
}

void CAskLoadObject::SelectChoice(uint16_t choice) {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_CHOICES);
  if (!list) return;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->data(Qt::UserRole).toInt() == choice) list->setCurrentRow(row);
}

// Rebuilds the selection from nothing for the row: reset the choice, fetch or clear the entries,
// record m_choice, then set labels, radios and the saved element. m_choice changes after the
// listing succeeded, so until then it names the row to fall back on.
bool CAskLoadObject::ApplyChoice(uint16_t id) {
  const Choice* row = FindChoice(id);
  if (!row || !m_selection || !m_db || !m_db->engPrimaryDBh()) return false;
  TBOBJINFO& chosen = m_selection->choice;
  chosen.Clear();
  chosen.flags = OBJF_NEW;
  chosen.startCode = row->code;
  // Undoes what a row listing record forms left behind; otherwise the next Saved listing would
  // still be narrowed to record forms.
  m_selection->option = static_cast<uint16_t>(m_selection->option & ~kListRecordFormsOnly);
  m_selection->purpose = 0;
  CWnd* savedList = GetDlgItem(IDC_SAVED);
  if (row->lists == Lists::Saved || row->lists == Lists::RecordForms) {
    const uint8_t kind = m_selection->kind;
    if (row->lists == Lists::RecordForms) {
      // A query screen can start from a record form, so the listing runs as one of forms; the
      // dialog's own kind is put back right after the call, before the empty case can return.
      m_selection->kind = OBJ_FORM;
      m_selection->option |= kListRecordFormsOnly;
      m_selection->purpose = kPurposeRecordForm;
    }
    tbfGetSelectableObjects(*m_db->engPrimaryDBh(), *m_selection, SELOBJ_ALL);
    m_selection->kind = kind;
    if (m_selection->entries.empty()) {
      fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_NOTHING_SAVED);
      // The choice was cleared above, so the former row is applied anew, not just selected. The
      // recursion goes one level deep: if that row lists nothing either, m_choice equals its id.
      // On the first application m_choice is 0 and there is nothing to return to.
      if (m_choice && m_choice != id) {
        SelectChoice(m_choice);
        ApplyChoice(m_choice);
      }
      return false;
    }
    if (row->lists == Lists::Saved) chosen.flags = 0;
    admFillElementListBox(*g_engineCtx, savedList, *m_selection, &m_preselect);
  } else if (row->lists == Lists::LabelStocks) {
    // Stocks are copied into the entries so that ShowSaved can look up a stock by index just as it
    // does a saved element.
    m_selection->entries = m_stocks.entries;
    admFillElementListBox(*g_engineCtx, savedList, *m_selection, nullptr);
  } else {
    m_selection->ClearObjList();
    admFillElementListBox(*g_engineCtx, savedList, *m_selection, nullptr);
  }
  // Set before OnSaved and Enable, which both read the row from m_choice.
  m_choice = id;
  // Matches the record form radio checked below; OnDefaults changes the bits when the user
  // switches.
  if (id == kBasicForm) chosen.flags |= OBJF_DISPLAY;
  const bool stocks = row->lists == Lists::LabelStocks;
  SetDlgItemText(IDC_SAVED_LABEL, stocks ? fwStringText(IDS_STOCK_NUMBER) : m_savedLabel);
  SetDlgItemText(IDC_CREATED_LABEL, stocks ? fwStringText(IDS_DIMENSIONS) : m_createdLabel);
  SetDlgItemText(IDC_HINT, row->hint ? fwStringText(row->hint) : QString());
  CheckDlgButton(IDC_RECORD_FORM, 1);
  CheckDlgButton(IDC_REPORT_FORM, 0);
  OnSaved();
  Enable();
  return true;
}

void CAskLoadObject::Enable() {
  const Choice* row = FindChoice(m_choice);
  const bool lists = row && row->lists != Lists::Nothing;
  fwEnableDlgItems(this, lists, {IDC_SAVED, IDC_SAVED_LABEL, IDC_DESCRIPTION, IDC_CREATED, IDC_CREATED_LABEL});
  fwEnableDlgItems(this, !lists, {IDC_HINT});
  fwEnableDlgItems(this, m_choice == kBasicForm, {IDC_DEFAULTS, IDC_RECORD_FORM, IDC_REPORT_FORM});
}

void CAskLoadObject::OnChoice() {
  const uint16_t id = CurrentChoice();
  // Applying the same row again would throw away the element or the radio setting chosen since.
  if (id && id != m_choice) ApplyChoice(id);
}

void CAskLoadObject::ShowSaved() {
  const Choice* row = FindChoice(m_choice);
  auto* list = GetDlgItemWidget<QListWidget>(IDC_SAVED);
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  if (!row || row->lists == Lists::Nothing || !item || !m_selection) {
    SetDlgItemText(IDC_DESCRIPTION, QString());
    SetDlgItemText(IDC_CREATED, QString());
    return;
  }
  // The item carries its index into entries, which need not equal its row in the list. A negative
  // value turns into a huge size_t and fails the range check.
  const auto index = static_cast<size_t>(item->data(Qt::UserRole).toInt());
  if (index >= m_selection->entries.size()) return;
  const TBOBJINFO& element = m_selection->entries[index];
  m_selection->chosen = static_cast<uint16_t>(index);
  m_selection->choice = element;
  // A new label form or a query screen made from a record form stays new:
  // the element is what it starts from.
  if (row->lists == Lists::LabelStocks || row->lists == Lists::RecordForms) {
    m_selection->choice.flags |= OBJF_NEW;
    m_selection->choice.startCode = row->code;
  }
  SetDlgItemText(IDC_DESCRIPTION, QString::fromStdString(element.description));
  if (row->lists == Lists::LabelStocks)
    SetDlgItemText(IDC_CREATED, QString());
  else
    fwSetObjectDateText(this, IDC_CREATED, element, false);
}

void CAskLoadObject::OnSaved() { ShowSaved(); }

void CAskLoadObject::OnSavedDoubleClick() {
  ShowSaved();
  OnOK();
}

void CAskLoadObject::OnChoiceDoubleClick() {
  OnChoice();
  if (CurrentChoice() == m_choice) OnOK();
}

// Replaces the three usage bits and leaves the others, OBJF_NEW among them: the report radio turns
// OBJF_NEW | OBJF_DISPLAY into OBJF_NEW | OBJF_REPORT | OBJF_REPORT_PRINT.
void CAskLoadObject::OnDefaults(UINT id) {
  if (!m_selection || m_choice != kBasicForm) return;
  uint16_t& flags = m_selection->choice.flags;
  flags = static_cast<uint16_t>(flags & ~kUsageBits);
  flags |= id == IDC_REPORT_FORM ? kReportUsage : uint16_t{OBJF_DISPLAY};
}

void CAskLoadObject::OnOK() {
  if (!m_selection || !m_choice) return OnCancel();
  const Choice* row = FindChoice(m_choice);
  // A row that lists elements needs one of them chosen.
  if (row && row->lists != Lists::Nothing && GetDlgItemWidget<QListWidget>(IDC_SAVED)->currentItem() == nullptr) return;
  EndDialog(IDOK);
}
