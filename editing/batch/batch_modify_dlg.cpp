// "Batch Modify Records in Set".
#include "editing/batch/batch_modify_dlg.h"

#include <QListWidget>
#include <array>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "editing/batch/batch_description.h"
#include "editing/batch/batch_records.h"
#include "editing/batch/field_browse_dlg.h"
#include "editing/entry_validation.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/thesaurus.h"
#include "forms/form_document.h"
#include "platform/framework/control_notify.h"

namespace {

constexpr uint16_t IDS_UNIQUE = 16949;          // "Cannot insert/append/substitute entries in field '%s' because ..."
constexpr uint16_t IDS_LIST_MASK_RANGE = 110;   // "You cannot perform the requested batch modification on fields ..."
constexpr uint16_t IDS_UNKNOWN_FIELD = 16453;   // "Unknown field name: '%s'."
constexpr uint16_t IDS_ARE_YOU_SURE = 16955;    // "%s  Are you sure?"
constexpr uint16_t IDS_ALL_FIELDS = 17249;      // "<all fields>"
constexpr uint16_t IDS_NO_FIELDS = 17250;       // "Batch Modify is not available because all the fields are ..."
constexpr uint16_t IDS_OLD_ENTRY = 21245;       // "&Old Entry:"
constexpr uint16_t IDS_SOURCE_FIELD = 21210;    // "So&urce Field:"
constexpr uint16_t IDS_FIND_WHAT = 21243;       // "Fi&nd What:"
constexpr uint16_t IDS_REPLACE_WITH = 21244;    // "Re&place With:"
constexpr uint16_t IDS_NEW_ENTRY = 21246;       // "&New Entry:"
// Each list row carries its field number under this role, 0 for the all-fields row. Rows are read
// by this number and not by their position, so sorting the list does no harm.
constexpr int kFieldRole = Qt::UserRole;
constexpr int kEntryChars = 250;
// Validation rules that "{*}" cannot be checked against.
constexpr uint16_t kListMaskRange = VF_USEMIN | VF_USEMAX | VF_USEMASK | VF_USEVLIST;
// Link fields whose linked information the user may not reach.
constexpr uint16_t kHiddenLink = FF_LINK_HIDDEN | FF_LINK_CONDITION | FF_LINK_CONDITION_2;

// The operation buttons and their codes ('1' to '3' stand for the copy and
// move buttons).
struct OperationButton {
  int id;
  char code;
};
// A move code has no row of its own: the dialog shows a move as the matching copy button with
// Clear Source Field ticked. CopyCode converts between the two forms.
constexpr std::array<OperationButton, 8> kOperations{{
    {CBatchModifyDlg::IDC_INSERT, BMOP_INSERT},
    {CBatchModifyDlg::IDC_APPEND, BMOP_APPEND},
    {CBatchModifyDlg::IDC_DELETE, BMOP_DELETE},
    {CBatchModifyDlg::IDC_SUBSTITUTE, BMOP_SUBSTITUTE},
    {CBatchModifyDlg::IDC_SUBSTITUTE_TEXT, BMOP_TEXT},
    {CBatchModifyDlg::IDC_COPY_BEFORE, BMOP_COPY_BEFORE},
    {CBatchModifyDlg::IDC_COPY_AFTER, BMOP_COPY_AFTER},
    {CBatchModifyDlg::IDC_COPY_REPLACE, BMOP_COPY_REPLACE},
}};

struct AffectsButton {
  int id;
  char code;
};
// Read in both directions: OnAffects turns a button into its selection code, SetOperation turns
// the code back into the ticked button.
constexpr std::array<AffectsButton, 4> kAffects{{
    {CBatchModifyDlg::IDC_FIRST, BMSEL_FIRST},
    {CBatchModifyDlg::IDC_LAST, BMSEL_LAST},
    {CBatchModifyDlg::IDC_ALL, BMSEL_ALL},
    {CBatchModifyDlg::IDC_MATCHING, BMSEL_MATCHING},
}};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool SortsFieldLists() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

// Gives 0 for a null field as well as for a field without validation, so callers may pass the
// result of Field() untested. A bit found set proves that the field exists.
uint16_t ValidFlags(const FLDDEF* field) { return field && field->valid ? field->valid->flags : 0; }

// A copy or move code with or without Clear Source Field.
char CopyCode(char code, bool clearSource) {
  // Relies on the six codes being consecutive, the copies before the moves and each group in the
  // order before, after, replace. Move-after is then 4 past BMOP_COPY_BEFORE, 4 % 3 is 1, and
  // position 1 among the copies is copy-after. The code passed must be one of the six.
  const int position = (code - BMOP_COPY_BEFORE) % 3;
  return static_cast<char>((clearSource ? BMOP_MOVE_BEFORE : BMOP_COPY_BEFORE) + position);
}

}  // namespace

// The range entries need control ids that follow one another. A button whose id is moved out of
// its range no longer reaches its handler, and the record would keep the previous setting.
BEGIN_MESSAGE_MAP(CBatchModifyDlg, CDialog)
  ON_CONTROL_RANGE(BN_CLICKED, CBatchModifyDlg::IDC_INSERT, CBatchModifyDlg::IDC_INSERT, &CBatchModifyDlg::OnOperation)
  ON_CONTROL_RANGE(BN_CLICKED, CBatchModifyDlg::IDC_APPEND, CBatchModifyDlg::IDC_APPEND, &CBatchModifyDlg::OnOperation)
  ON_CONTROL_RANGE(BN_CLICKED, CBatchModifyDlg::IDC_DELETE, CBatchModifyDlg::IDC_DELETE, &CBatchModifyDlg::OnOperation)
  ON_CONTROL_RANGE(BN_CLICKED, CBatchModifyDlg::IDC_SUBSTITUTE, CBatchModifyDlg::IDC_SUBSTITUTE_TEXT,
                   &CBatchModifyDlg::OnOperation)
  ON_CONTROL_RANGE(BN_CLICKED, CBatchModifyDlg::IDC_COPY_BEFORE, CBatchModifyDlg::IDC_COPY_REPLACE,
                   &CBatchModifyDlg::OnOperation)
  ON_BN_CLICKED(CBatchModifyDlg::IDC_CLEAR_SOURCE, &CBatchModifyDlg::OnClearSourceField)
  ON_CONTROL_RANGE(BN_CLICKED, CBatchModifyDlg::IDC_ALL, CBatchModifyDlg::IDC_MATCHING, &CBatchModifyDlg::OnAffects)
  ON_CONTROL_RANGE(BN_CLICKED, CBatchModifyDlg::IDC_WHOLE_WORD, CBatchModifyDlg::IDC_MATCH_CASE,
                   &CBatchModifyDlg::OnMatchOption)
  ON_EN_CHANGE(CBatchModifyDlg::IDC_OLD_ENTRY, &CBatchModifyDlg::OnOldEntryChanged)
  ON_EN_CHANGE(CBatchModifyDlg::IDC_NEW_ENTRY, &CBatchModifyDlg::OnNewEntryChanged)
  ON_LBN_SELCHANGE(CBatchModifyDlg::IDC_FIELDS, &CBatchModifyDlg::OnFieldSelChange)
  ON_BN_CLICKED(CBatchModifyDlg::IDC_CHOICES, &CBatchModifyDlg::OnChoices)
END_MESSAGE_MAP()

CBatchModifyDlg::CBatchModifyDlg(CFormDocument& document, BATCHMODDESC& desc, CWnd* parent)
    : CDialog(IDD, parent), m_document(document), m_desc(desc) {
  m_nIDHelp = HELP_TOPIC;
}

// Null without a context or an open textbase; the callers test for it before they use the fields.
CDBHeader* CBatchModifyDlg::Header() const { return m_desc.context ? m_desc.context->engPrimaryDBh() : nullptr; }

// --- CBrowserTarget ---

std::optional<std::string> CBatchModifyDlg::GetTargetName() const {
  const CDBHeader* header = Header();
  // A field number of 0 stands for all fields or several, which have no one name, so the target is
  // then called "unknown".
  const FLDDEF* field = header && m_desc.fieldNo ? header->Field(m_desc.fieldNo) : nullptr;
  return field ? field->name : std::string("unknown");
}

uint16_t CBatchModifyDlg::GetFieldNumber() const { return m_desc.fieldNo; }

std::string CBatchModifyDlg::GetCurrentEntryText() const { return GetDlgItemText(IDC_NEW_ENTRY).toStdString(); }

int CBatchModifyDlg::PasteTerm(const std::string& term, unsigned) {
  // Replaces the whole text of the box. m_filling is left false on purpose: the change
  // notification has to reach OnNewEntryChanged, which stores the term in the record.
  SetDlgItemText(IDC_NEW_ENTRY, QString::fromStdString(term));
  return 1;
}

// --- opening ---

bool CBatchModifyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // 1. The operation of the record, as if its button had been pressed.
  int button = IDC_INSERT;
  // A move is matched through its copy form, and a code without a button leaves Insert chosen.
  for (const OperationButton& op : kOperations)
    if (op.code == m_desc.opCode || (m_desc.IsMove() && op.code == CopyCode(m_desc.opCode, false))) button = op.id;
  fwCheckDlgButtons(this, 1, {button});
  // Must come before OnOperation, which reads this box to tell a move from a copy. With the box
  // still clear, a stored move-after would be turned into copy-after.
  CheckDlgButton(IDC_CLEAR_SOURCE, m_desc.IsMove() ? 1 : 0);
  OnOperation(static_cast<UINT>(button));
  // 2, 3. The fields batch modify may change; none, no dialog.
  if (!FillFields()) {
    if (CTX* ctx = m_desc.context ? m_desc.context->Ctx() : nullptr) fwReportMessage(*ctx, FWMB_ERROR, IDS_NO_FIELDS);
    // Goes through the dialog's own OnCancel so that the record is marked cancelled and the caller
    // starts no run.
    OnCancel();
    return true;
  }
  // 5.
  UpdateChoicesButton();
  if (CWnd* fields = GetDlgItem(IDC_FIELDS)) fields->SetFocus();
  return true;
}

// Fills the list and brings the record's field setting in line with it. False means that there is
// nothing to choose from, and the dialog then closes.
bool CBatchModifyDlg::FillFields() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  const CDBHeader* header = Header();
  if (!list || !header) return false;
  for (uint16_t fno : edtBatchModifiableFields(*header)) {
    auto* row = new QListWidgetItem(QString::fromStdString(header->Field(fno)->name));
    row->setData(kFieldRole, fno);
    list->addItem(row);
  }
  if (list->count() == 0) return false;
  // Sorted before the all-fields row goes in, which keeps that row at the top. OnFieldSelChange
  // recognizes it by being row 0.
  if (SortsFieldLists()) list->sortItems();
  auto* all = new QListWidgetItem(fwStringText(IDS_ALL_FIELDS));
  all->setData(kFieldRole, 0);
  list->insertItem(0, all);
  // 4. The record's fields selected.
  int selected = 1;
  // Without a match the selection stays on row 1, the first real field.
  if (m_desc.allFields) {
    selected = 0;
  } else {
    for (int row = 1; row < list->count(); ++row)
      if (list->item(row)->data(kFieldRole).toUInt() == m_desc.fieldNo && m_desc.fieldNo) selected = row;
  }
  // The stored field may be 0 or no longer in the list. Taking the number from row 1 makes the
  // record agree with what the list shows; if the stored field is itself in row 1, nothing
  // changes.
  if (selected == 1 && !m_desc.allFields)
    m_desc.fieldNo = static_cast<uint16_t>(list->item(1)->data(kFieldRole).toUInt());
  list->setCurrentRow(selected);
  return true;
}

// --- the operation and the entries it affects ---

void CBatchModifyDlg::OnOperation(UINT id) {
  char code = BMOP_INSERT;
  for (const OperationButton& op : kOperations)
    if (op.id == static_cast<int>(id)) code = op.code;
  // The table yields the copy code for these buttons, and the Clear Source Field box decides
  // whether it becomes the move code.
  if (code >= BMOP_COPY_BEFORE && code <= BMOP_MOVE_REPLACE) code = CopyCode(code, IsDlgButtonChecked(IDC_CLEAR_SOURCE) != 0);
  SetOperation(code);
  UpdateEntryLabels();
  UpdateEntryBoxes();
}

void CBatchModifyDlg::SetOperation(char code) {
  m_desc.opCode = code;
  // A reference into the record: a selection that the new operation does not allow is corrected
  // there, not just on the screen.
  char& sel = m_desc.selCode;
  bool first = true, last = true, all = true, clear = false;
  switch (code) {
    case BMOP_COPY_BEFORE:
    case BMOP_COPY_AFTER:
    case BMOP_MOVE_BEFORE:
    case BMOP_MOVE_AFTER:
      // Placing something before or after needs one definite entry, so All gives way to First and
      // its button is disabled. The replace forms below keep All.
      if (sel == BMSEL_ALL) sel = BMSEL_FIRST;
      all = false;
      clear = true;
      break;
    case BMOP_COPY_REPLACE:
    case BMOP_MOVE_REPLACE:
      clear = true;
      break;
    case BMOP_APPEND:
    case BMOP_INSERT:
      if (sel == BMSEL_ALL) sel = BMSEL_FIRST;
      all = false;
      break;
    case BMOP_TEXT:
      // Text replacement works by matching text alone, so the other three choices are disabled and
      // whatever was selected before is overwritten.
      sel = BMSEL_MATCHING;
      first = last = all = false;
      break;
    default:  // Delete and Substitute Entry
      break;
  }
  fwEnableDlgItems(this, first, {IDC_FIRST});
  fwEnableDlgItems(this, last, {IDC_LAST});
  fwEnableDlgItems(this, all, {IDC_ALL});
  fwEnableDlgItems(this, clear, {IDC_CLEAR_SOURCE});
  for (const AffectsButton& button : kAffects) CheckDlgButton(button.id, button.code == sel ? 1 : 0);
}

void CBatchModifyDlg::UpdateEntryLabels() {
  // Setting a box's text raises its change notification. The flag keeps the handlers from writing
  // back into the record while the boxes are being filled from it.
  m_filling = true;
  if (m_desc.IsCopyOrMove()) {
    fwSetDlgItemString(this, IDC_OLD_LABEL, IDS_OLD_ENTRY);
    fwSetDlgItemString(this, IDC_NEW_LABEL, IDS_SOURCE_FIELD);
    // For a copy or move replaceWith holds the name of the source field, not an entry.
    SetDlgItemText(IDC_NEW_ENTRY, QString::fromStdString(m_desc.replaceWith));
    // A copy or move cannot select by matching, so First takes its place in the record and on the
    // buttons before the Matching button is disabled.
    if (m_desc.selCode == BMSEL_MATCHING) {
      m_desc.selCode = BMSEL_FIRST;
      for (const AffectsButton& button : kAffects) CheckDlgButton(button.id, button.code == BMSEL_FIRST ? 1 : 0);
    }
    fwCheckDlgButtons(this, 0, {IDC_MATCHING, IDC_WHOLE_WORD, IDC_MATCH_CASE});
    fwEnableDlgItems(this, 0, {IDC_MATCHING, IDC_WHOLE_WORD, IDC_MATCH_CASE});
  } else if (m_desc.opCode == BMOP_TEXT) {
    fwSetDlgItemString(this, IDC_OLD_LABEL, IDS_FIND_WHAT);
    fwSetDlgItemString(this, IDC_NEW_LABEL, IDS_REPLACE_WITH);
    SetDlgItemText(IDC_OLD_ENTRY, QString::fromStdString(m_desc.findWhat));
    SetDlgItemText(IDC_NEW_ENTRY, QString::fromStdString(m_desc.replaceWith));
    fwEnableDlgItems(this, 1, {IDC_MATCHING, IDC_WHOLE_WORD, IDC_MATCH_CASE});
    CheckDlgButton(IDC_WHOLE_WORD, (m_desc.txtFlags & BMTXT_WHOLE_WORD) ? 1 : 0);
    CheckDlgButton(IDC_MATCH_CASE, (m_desc.txtFlags & BMTXT_MATCH_CASE) ? 1 : 0);
  } else {
    fwSetDlgItemString(this, IDC_OLD_LABEL, IDS_OLD_ENTRY);
    fwSetDlgItemString(this, IDC_NEW_LABEL, IDS_NEW_ENTRY);
    SetDlgItemText(IDC_OLD_ENTRY, QString::fromStdString(m_desc.findWhat));
    SetDlgItemText(IDC_NEW_ENTRY, QString::fromStdString(m_desc.replaceWith));
    fwEnableDlgItems(this, 1, {IDC_MATCHING});
    // The ticks are removed but txtFlags is left as it is, so the text operation finds its two
    // options again when it is chosen next.
    fwCheckDlgButtons(this, 0, {IDC_WHOLE_WORD, IDC_MATCH_CASE});
    fwEnableDlgItems(this, 0, {IDC_WHOLE_WORD, IDC_MATCH_CASE});
  }
  m_filling = false;
}

void CBatchModifyDlg::UpdateEntryBoxes() {
  fwEnableDlgItems(this, m_desc.selCode == BMSEL_MATCHING, {IDC_OLD_LABEL, IDC_OLD_ENTRY});
  fwEnableDlgItems(this, m_desc.opCode != BMOP_DELETE, {IDC_NEW_LABEL, IDC_NEW_ENTRY});
  UpdateChoicesButton();
}

void CBatchModifyDlg::UpdateChoicesButton() {
  bool enable = false;
  if (m_desc.IsCopyOrMove()) {
    // For a copy or move the button browses for a source field, which does not depend on the
    // target fields.
    enable = true;
  } else if (m_desc.opCode != BMOP_DELETE && m_desc.fieldNo) {
    const CDBHeader* header = Header();
    const FLDDEF* field = header ? header->Field(m_desc.fieldNo) : nullptr;
    if (field && field->type == FT_LINK) enable = !(field->flags & kHiddenLink);
    else if (field)
      enable = (ValidFlags(field) & VF_USEVLIST) || (field->flags & FF_SUBSTITUTION) ||
               header->getFldThesaurus(m_desc.fieldNo).has_value();
  }
  fwEnableDlgItems(this, enable, {IDC_CHOICES});
}

void CBatchModifyDlg::OnAffects(UINT id) {
  for (const AffectsButton& button : kAffects)
    if (button.id == static_cast<int>(id)) m_desc.selCode = button.code;
  UpdateEntryBoxes();
}

void CBatchModifyDlg::OnClearSourceField() {
  // Only the copy or move half of the code changes; before, after or replace is kept.
  if (m_desc.IsCopyOrMove()) m_desc.opCode = CopyCode(m_desc.opCode, IsDlgButtonChecked(IDC_CLEAR_SOURCE) != 0);
  SetOperation(m_desc.opCode);
  UpdateEntryLabels();
  UpdateEntryBoxes();
}

void CBatchModifyDlg::OnMatchOption(UINT id) {
  // The message map sends just the range of the two option boxes here, so an id other than Whole
  // Word is taken as Match Case.
  const uint8_t bit = id == IDC_WHOLE_WORD ? BMTXT_WHOLE_WORD : BMTXT_MATCH_CASE;
  if (IsDlgButtonChecked(static_cast<int>(id))) m_desc.txtFlags |= bit;
  else m_desc.txtFlags &= static_cast<uint8_t>(~bit);
}

void CBatchModifyDlg::OnOldEntryChanged() {
  if (m_filling) return;
  // The limit counts QString characters before the conversion to UTF-8, so the stored string can
  // have more bytes: 250 times "é" gives 500. The box itself keeps the longer text.
  m_desc.findWhat = GetDlgItemText(IDC_OLD_ENTRY).left(kEntryChars).toStdString();
}

void CBatchModifyDlg::OnNewEntryChanged() {
  if (m_filling) return;
  m_desc.replaceWith = GetDlgItemText(IDC_NEW_ENTRY).toStdString();
}

// Exactly one of three forms results: allFields set, a single fieldNo, or fieldNo 0 with the
// numbers in fieldList.
void CBatchModifyDlg::OnFieldSelChange() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (!list) return;
  std::vector<uint16_t> fields;
  bool allRow = false;
  for (int row = 0; row < list->count(); ++row) {
    if (!list->item(row)->isSelected()) continue;
    // The all-fields row wins over other rows selected with it; their numbers are collected but
    // not used.
    if (row == 0 && fields.empty()) allRow = true;
    fields.push_back(static_cast<uint16_t>(list->item(row)->data(kFieldRole).toUInt()));
  }
  // An empty selection leaves the record with its last fields.
  if (fields.empty()) return;
  // Cleared first so that no number of an earlier, longer selection remains. Selecting fields 3
  // and 7 gives fieldNo 0 and a list of 3, 7 and then zeros; the copy below stops at the array's
  // size.
  m_desc.fieldList.fill(0);
  if (allRow) {
    m_desc.allFields = 1;
    m_desc.fieldNo = 0;
  } else {
    m_desc.allFields = 0;
    m_desc.fieldNo = fields.size() == 1 ? fields.front() : 0;
    if (fields.size() > 1)
      std::copy_n(fields.begin(), std::min(fields.size(), m_desc.fieldList.size()), m_desc.fieldList.begin());
  }
  UpdateChoicesButton();
}

void CBatchModifyDlg::OnChoices() {
  if (m_desc.IsCopyOrMove()) {
    BrowseSourceField();
    return;
  }
  // The dialog passes itself as the browser's target, which can ask it for the field and the
  // current entry and hand back a term through PasteTerm.
  m_document.ShowChoicesBrowser(nullptr, CHOICES_MODAL, this);
  if (CWnd* choices = GetDlgItem(IDC_CHOICES)) choices->SetFocus();
}

void CBatchModifyDlg::BrowseSourceField() {
  CDBHeader* header = Header();
  if (!header) return;
  CFieldBrowseDlg browse(*header, m_desc.fieldNo, this);
  if (browse.DoModal() != IDOK || !browse.SelectedField()) return;
  // Only the name goes into the box, and from there into replaceWith. FindSourceField turns it
  // into a number at OK, so a typed name and a browsed one take the same path.
  SetDlgItemText(IDC_NEW_ENTRY, QString::fromStdString(header->Field(browse.SelectedField())->name));
}

// --- OK ---

void CBatchModifyDlg::Refuse(uint16_t stringId, const std::string& name) {
  if (CTX* ctx = m_desc.context ? m_desc.context->Ctx() : nullptr) fwReportMessage(*ctx, FWMB_ERROR, stringId, name);
}

bool CBatchModifyDlg::CheckUniqueAndMarks(const CDBHeader& header) {
  if (m_desc.opCode == BMOP_DELETE || m_desc.opCode == BMOP_TEXT) return true;
  // With no single field the pointer is null, ValidFlags gives 0 and both tests pass;
  // CheckTargetsUnique looks at several targets.
  const FLDDEF* single = header.Field(m_desc.SingleField());
  const bool entryMark = Contains(m_desc.replaceWith, kBatchEntryPlaceholder);
  // 3. A Unique field takes no new entries, only wrapped ones.
  if ((ValidFlags(single) & VF_UNIQUE) && !(m_desc.opCode == BMOP_SUBSTITUTE && entryMark)) {
    Refuse(IDS_UNIQUE, single->name);
    return false;
  }
  // 4. "{*}" cannot be checked against a list, a mask or a range.
  if (entryMark && (ValidFlags(single) & kListMaskRange)) {
    Refuse(IDS_LIST_MASK_RANGE);
    return false;
  }
  return true;
}

// Checks the new entry against the single target field and may rewrite replaceWith. Other
// operations, and runs over several fields, pass without a check.
bool CBatchModifyDlg::ValidateNewEntry(CDBHeader& header) {
  const char op = m_desc.opCode;
  const uint16_t fno = m_desc.SingleField();
  const FLDDEF* field = header.Field(fno);
  if ((op != BMOP_INSERT && op != BMOP_APPEND && op != BMOP_SUBSTITUTE) || !field) return true;
  // A thesaurus serving as the validation list is bound first.
  if (ValidFlags(field) & VF_THESLIST) {
    CFldThesCtx* thesaurus = header.getThesCtx();
    CDBCtx& owner = header.DBCtx() ? *header.DBCtx() : *m_desc.context;
    const STATUS bound = thesaurus ? thesaurus->bindThesaurusField(owner, header, fno) : STATUS{ST_FAIL};
    // A field without a thesaurus is no error here. Another failure is reported, and the
    // validation still takes place.
    if (bound != ST_OK && bound != ST_NO_THESAURUS) fwCheckDbError(header.getThesErrorDBCtx(), 0, nullptr, 1);
  }
  const std::string text = m_desc.replaceWith;
  const bool separators = Contains(text, kBatchSeparatorPlaceholder);
  const bool entryMark = Contains(text, kBatchEntryPlaceholder);
  std::string result;
  int answer = VALIDATE_ACCEPTED;
  // "{*}" has a meaning in Substitute Entry alone, so Insert and Append check it as ordinary text.
  // A separator mark without "{*}" goes to the batch check for all three operations.
  if ((!separators && !entryMark) || (entryMark && op != BMOP_SUBSTITUTE))
    answer = edtValidateEntry(nullptr, header, nullptr, m_desc.values.get(), fno, text, result);
  else
    answer = edtValidateBatchEntry(this, header, nullptr, m_desc.values.get(), fno, text, result, text);
  if (answer == VALIDATE_REFUSED) {
    fwFocusDlgItem(this, IDC_NEW_ENTRY);
    return false;
  }
  // The engine's form of the entry (a date, a list's spelling) is kept.
  const QString checked = QString::fromStdString(result);
  // The comparison ignores case: if "smith" comes back as "Smith" the typed form stays, while a
  // date returned in another form replaces the text in the record and the box.
  if (!result.empty() && checked.compare(QString::fromStdString(text), Qt::CaseInsensitive) != 0) {
    m_desc.replaceWith = result;
    m_filling = true;
    SetDlgItemText(IDC_NEW_ENTRY, checked);
    m_filling = false;
  }
  return true;
}

bool CBatchModifyDlg::CheckTargetsUnique(const CDBHeader& header) {
  const char op = m_desc.opCode;
  if (op != BMOP_INSERT && op != BMOP_APPEND && op != BMOP_SUBSTITUTE) return true;
  // A new entry containing "{*}" is not tested here.
  if (!m_desc.SeveralTargets() || Contains(m_desc.replaceWith, kBatchEntryPlaceholder)) return true;
  const std::vector<uint16_t> targets =
      m_desc.allFields ? edtBatchModifiableFields(header) : m_desc.ListedFields();
  for (uint16_t fno : targets) {
    const FLDDEF* field = header.Field(fno);
    // Listed fields that batch modify may not change are passed over, so a Unique one among them
    // does not block the run. The first changeable Unique field ends the check and is named.
    if (edtIsBatchModifiable(header, fno) && (ValidFlags(field) & VF_UNIQUE)) {
      Refuse(IDS_UNIQUE, field->name);
      return false;
    }
  }
  return true;
}

bool CBatchModifyDlg::FindSourceField(const CDBHeader& header) {
  if (!m_desc.IsCopyOrMove()) return true;
  // Field number 0 means that the name is unknown. The number is stored for the run, which makes
  // this check a needed step for a copy or move.
  m_desc.sourceFieldNo = header.FldNameToFldNo(m_desc.replaceWith);
  if (m_desc.sourceFieldNo != 0) return true;
  Refuse(IDS_UNKNOWN_FIELD, m_desc.replaceWith);
  fwFocusDlgItem(this, IDC_NEW_ENTRY);
  return false;
}

// Each refusal shows its own message and leaves the dialog open with the settings intact. The
// checks stop at the first failure, so the user sees one problem at a time.
void CBatchModifyDlg::OnOK() {
  CDBHeader* header = Header();
  CTX* ctx = m_desc.context ? m_desc.context->Ctx() : nullptr;
  if (!header || !ctx) return;
  // 1. The checks of the new entry: list, type, range and mask.
  if (m_desc.values) m_desc.values->SetFieldStatus(0, FVS_LIST | FVS_TYPE | FVS_RANGE);
  // 2.
  std::string message;
  int control = 0;
  // A result other than 0 comes with the message to show and the control to return to.
  if (m_desc.CheckSettings(*header, message, control) != 0) {
    fwOutputMessage(*ctx, FWMB_ERROR, message, ctx->appTitle, 0);
    fwFocusDlgItem(this, control);
    return;
  }
  // 3 to 7.
  if (!CheckUniqueAndMarks(*header) || !ValidateNewEntry(*header) || !CheckTargetsUnique(*header) ||
      !FindSourceField(*header))
    return;
  // 8.
  if (fwAskQuestion(*ctx, IDS_ARE_YOU_SURE, edtDescribeBatchModify(*m_desc.context, m_desc)) != IDYES) return;
  // Set only after the user's Yes. The question is built after ValidateNewEntry, so its words show
  // the entry in the form that the run will use.
  m_desc.result = BMRESULT_CONFIRMED;
  EndDialog(IDOK);
}

void CBatchModifyDlg::OnCancel() {
  // The record is marked before the dialog closes; settings changed so far stay in it and are not
  // rolled back.
  m_desc.result = BMRESULT_CANCELLED;
  CDialog::OnCancel();
}
