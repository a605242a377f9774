// The export options dialog and its pages.
#include "exchange/ask_export_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/recset.h"
#include "engine/sortdesc.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "exchange/export_run.h"
#include "exchange/import_params.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"

namespace {

// Lets the user settle an export before it runs: the file, its format, the records and the fields.
// EXPDESC::AskOptions picks the file, loads the stored options, resets the run's status and shows
// the dialog. The pages work on one shared EXPDESC: ShowParams copies the options to a page's
// controls and CollectParams takes them back, so a click handler collects and then shows again to
// renew what is greyed. Delimiters and the field list stay outside CollectParams: ReadDelimiters
// stores the former, and each list edit writes the latter to the options at once. OnOK validates,
// asks for confirmation and closes.
enum : int {
  IDC_PLACEHOLDER = 1003,
  // File Format
  IDC_TAGGED = 3091,
  IDC_DELIMITED = 3092,
  IDC_XML = 3150,
  IDC_DELIMITERS = 3592,
  IDC_RECORD_SEP = 3640,
  IDC_FIELD_SEP = 3641,
  IDC_ENTRY_SEP = 3642,
  IDC_QUOTE = 3643,
  IDC_COMMENT = 3645,
  IDC_STORE_NAMES = 3649,
  IDC_RICH_HTML = 1338,
  // Records to Export
  IDC_CURRENT_SET = 3652,
  IDC_ALL_RECORDS = 3651,
  IDC_USE_SORT = 3669,
  // Fields to Export
  IDC_ALL_FIELDS = 3656,
  IDC_SUBSET = 3650,
  IDC_LINKED = 1337,
  IDC_AVAILABLE_LABEL = 3290,
  IDC_CHOSEN_LABEL = 3292,
  IDC_AVAILABLE = 3620,
  IDC_CHOSEN = 3621,
  IDC_ADD = 3622,
  IDC_ADD_ALL = 3623,
  IDC_REMOVE = 3624,
  IDC_REMOVE_ALL = 3625,
  IDC_UP = 3178,
  IDC_DOWN = 3179,
};

enum : uint16_t {
  IDS_NO_RECORD_SEP = 16481,
  IDS_NO_FIELD_SEP = 16482,
  IDS_ENTRY_BAR = 16484,
  IDS_FIELD_COMMA = 16485,
  IDS_QUOTE_MARK = 16487,
  IDS_CONFIRM_EXPORT = 17057,
  IDS_ALL_RECORDS = 17058,
  IDS_CURRENT_SET = 17059,
  IDS_ALL_FIELDS = 17060,
  IDS_FIELD_SUBSET = 17061,
  IDS_HIDDEN_FIELDS = 17062,
  IDS_FORMAT_DELIMITED = 17063,
  IDS_FORMAT_TAGGED = 17064,
  IDS_CURRENT_SET_SORTED = 17065,
  IDS_NO_FIELDS = 17067,
  IDS_SORT_WARNING = 17069,
  IDS_FORMAT_XML = 17070,
  IDS_PROFILE_NOT_SAVED = 20942,
};

constexpr uint16_t kSaveAsFamily = 12295;
constexpr uint16_t kLinkInfoHiddenFlags = 0x4404;  // link fields whose linked fields are not offered
constexpr size_t kMaxDelimiterChars = 99;

// A list row's data: the link field in the high half, the field in the low.
int RefData(FLDSPEC ref) { return ref.link * 65536 + ref.field; }
// Undoes RefData. Field 5 reached through link field 2 is stored as 2 * 65536 + 5 = 131077, which
// splits into low half 5 and high half 2. A field of the textbase itself has link 0, so its data
// is just the field number.
FLDSPEC DataRef(int data) { return {static_cast<uint16_t>(data & 0xFFFF), static_cast<uint16_t>(data >> 16)}; }

// Gives a token in the form the boxes show and the user types; ReadDelimiters goes the other way
// with ieExtTokToIntTok before it stores anything.
QString External(const CTX& ctx, const std::string& internal) {
  std::string external;
  ieIntTokToExtTok(ctx, internal, external);
  return QString::fromStdString(external);
}

const CTX& ContextOf(const EXPDESC& run) { return *run.dbctx->Ctx(); }

QString LinkFieldName(CDBCtx& dbctx, FLDSPEC ref) {
  std::string name;
  // A name that cannot be found does not stop the dialog: the error is cleared so that it does not
  // stay pending in the context, and the row shows whatever the lookup left in the name.
  if (!lnkGetLinkFieldName(dbctx, ref.field, ref.link, name)) dbctx.ErrorDesc().Clear();
  return QString::fromStdString(name);
}

}  // namespace

// Looks at the main keys and the alternates alike, since one exploded key in either is enough.
// Each loop is bounded by the stored count and by the array's size, so a count larger than the
// array reads nothing past its end.
bool imxSortMayOmitOrDuplicate(const SORTDESC& sort) {
  if (sort.kind == SORTK_FIELDS_OMIT || sort.interfileCount != 0) return true;
  for (uint8_t i = 0; i < sort.keyCount && i < sort.keys.size(); ++i)
    if (sort.keys[i].flags & SORTF_EXPLODED) return true;
  for (uint8_t i = 0; i < sort.alternateCount && i < sort.alternates.size(); ++i)
    if (sort.alternates[i].flags & SORTF_EXPLODED) return true;
  return false;
}

// Builds the text of the confirmation question from parts in a fixed order: format, records, the
// sort warning where it applies, fields. The set's count is put only into the current-set wording;
// with all records it is ignored.
std::string imxExportSummary(const CTX& ctx, const EXPPARAM& options, long setCount, const SORTDESC* currentSort) {
  std::string summary;
  std::string line;
  const auto add = [&](uint16_t id, auto... args) {
    wuLoadString(ctx, line, id, args...);
    summary += line;
  };
  add(options.format == EXPFMT_DELIMITED ? IDS_FORMAT_DELIMITED
      : options.format == EXPFMT_XML     ? IDS_FORMAT_XML
                                         : IDS_FORMAT_TAGGED);
  // The sort counts only for the current set, so a sort flag left on beside allRecords neither
  // changes the wording nor brings up the warning.
  const bool sorting = !options.allRecords && options.sort;
  if (options.allRecords)
    add(IDS_ALL_RECORDS);
  else
    add(sorting ? IDS_CURRENT_SET_SORTED : IDS_CURRENT_SET, setCount);
  if (sorting && currentSort && imxSortMayOmitOrDuplicate(*currentSort)) add(IDS_SORT_WARNING);
  add(options.fieldSubset ? IDS_FIELD_SUBSET : IDS_ALL_FIELDS);
  return summary;
}

// File Format.

BEGIN_MESSAGE_MAP(CAskExportFileFormatPage, CPropertyPage)
  ON_BN_CLICKED(IDC_TAGGED, &CAskExportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_DELIMITED, &CAskExportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_XML, &CAskExportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_STORE_NAMES, &CAskExportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_RICH_HTML, &CAskExportFileFormatPage::OnChoice)
END_MESSAGE_MAP()

bool CAskExportFileFormatPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const CTX& ctx = ContextOf(m_run);
  // Ready choices for each box. The empty token is offered for the entry separator and the quote,
  // which may be absent, but not for the record separator, which DoDataExchange refuses when
  // empty.
  const struct {
    int id;
    std::vector<QString> choices;
  } boxes[] = {
      {IDC_RECORD_SEP, {External(ctx, "\r\n"), External(ctx, "\n")}},
      {IDC_FIELD_SEP, {fwStringText(IDS_FIELD_COMMA), External(ctx, "\t")}},
      {IDC_ENTRY_SEP, {fwStringText(IDS_ENTRY_BAR), External(ctx, ""), External(ctx, "\t")}},
      {IDC_QUOTE, {fwStringText(IDS_QUOTE_MARK), External(ctx, "")}},
      {IDC_COMMENT, {External(ctx, "!")}},
  };
  for (const auto& box : boxes) {
    QComboBox* combo = fwComboOf(this, box.id);
    if (!combo) continue;
    combo->clear();
    for (const QString& choice : box.choices) combo->addItem(choice);
    if (combo->lineEdit()) combo->lineEdit()->setMaxLength(static_cast<int>(EXPPARAM::kMaxStoredTokenChars));
  }
  // Must follow the filling: adding the first item to an empty combo box makes it current and puts
  // it in the edit line, which would hide the token the record holds.
  ShowParams();
  // Raised only once the boxes show the record's tokens. Until then DoDataExchange leaves the page
  // alone, as reading unfilled boxes would overwrite the stored delimiters.
  m_shown = true;
  return true;
}

// Does nothing while the page has no window, so the sheet can call it for a page the user has not
// opened yet.
void CAskExportFileFormatPage::ShowParams() {
  if (!GetWidget()) return;
  const EXPPARAM& options = m_run.options;
  const bool delimited = options.format == EXPFMT_DELIMITED;
  // Tagged is the fallback: a format value that is neither delimited nor XML shows as Tagged, and
  // CollectParams then stores it as such.
  CheckDlgButton(IDC_TAGGED, !delimited && options.format != EXPFMT_XML);
  CheckDlgButton(IDC_DELIMITED, delimited);
  CheckDlgButton(IDC_XML, options.format == EXPFMT_XML);
  // Shown (greyed) whatever the format, so that choosing Delimited again
  // takes the choice kept rather than an empty box.
  CheckDlgButton(IDC_STORE_NAMES, options.storeFieldNames);
  // The tokens as the record holds them (a profile recalled brings its own).
  const CTX& ctx = ContextOf(m_run);
  const std::pair<int, uint16_t> boxes[] = {{IDC_RECORD_SEP, IETOK_RECORD_SEP},
                                            {IDC_FIELD_SEP, IETOK_FIELD_SEP},
                                            {IDC_ENTRY_SEP, IETOK_ENTRY_SEP},
                                            {IDC_QUOTE, IETOK_QUOTE_OPEN},
                                            {IDC_COMMENT, IETOK_COMMENT}};
  for (const auto& [id, token] : boxes)
    if (QComboBox* combo = fwComboOf(this, id)) combo->setEditText(External(ctx, options.Token(token)));
  // The ids are looked up on this page. 3290 and 3292 also number the two list labels of the
  // fields page, which has controls of its own.
  fwEnableDlgItems(this, delimited,
                   {IDC_DELIMITERS, 3290, 3291, 3292, 3293, 3294, IDC_RECORD_SEP, IDC_FIELD_SEP, IDC_ENTRY_SEP,
                    IDC_QUOTE, IDC_STORE_NAMES});
  // Greyed in every format. ReadDelimiters does not read this box either, so the comment token
  // stays what the options hold.
  fwEnableDlgItems(this, 0, {IDC_COMMENT});
  CheckDlgButton(IDC_RICH_HTML, options.richTextHtml);
}

void CAskExportFileFormatPage::CollectParams() {
  if (!GetWidget()) return;
  EXPPARAM& options = m_run.options;
  options.format = IsDlgButtonChecked(IDC_DELIMITED) ? EXPFMT_DELIMITED
                   : IsDlgButtonChecked(IDC_XML)     ? EXPFMT_XML
                                                     : EXPFMT_TAGGED;
  // Taken only under Delimited, where the box can be changed. With names on, a switch to XML
  // leaves the option at 1 and the greyed box ticked; switching back to Delimited reads that tick
  // and keeps 1.
  if (options.format == EXPFMT_DELIMITED) options.storeFieldNames = IsDlgButtonChecked(IDC_STORE_NAMES) ? 1 : 0;
  options.richTextHtml = IsDlgButtonChecked(IDC_RICH_HTML) ? 1 : 0;
}

void CAskExportFileFormatPage::OnChoice() {
  // What was typed in the boxes is kept across the choice.
  ReadDelimiters();
  // The order matters: ShowParams refills the boxes from the options, so delimiters not read
  // before it would be lost, and it greys by the format that CollectParams has just stored.
  CollectParams();
  ShowParams();
}

// Takes the four editable boxes into the options, whatever the format. Without a window it returns
// at once and the stored tokens stand, so OnOK can call it even if this page was never opened.
void CAskExportFileFormatPage::ReadDelimiters() {
  if (!GetWidget()) return;
  const CTX& ctx = ContextOf(m_run);
  const std::pair<int, uint16_t> boxes[] = {
      {IDC_RECORD_SEP, IETOK_RECORD_SEP}, {IDC_FIELD_SEP, IETOK_FIELD_SEP},
      {IDC_ENTRY_SEP, IETOK_ENTRY_SEP},   {IDC_QUOTE, IETOK_QUOTE_OPEN}};
  for (const auto& [id, tokenId] : boxes) {
    QComboBox* combo = fwComboOf(this, id);
    // Points into the options' own token table, so Set below changes the stored token in place.
    IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(m_run.options.tokens, tokenId);
    if (!combo || !token) continue;
    std::string internal;
    ieExtTokToIntTok(ctx, combo->currentText().left(static_cast<int>(kMaxDelimiterChars)).toStdString(), internal);
    token->Set(internal);
    // Shows the token again as it was stored, so the box and the options agree after the cut and
    // the conversion.
    combo->setEditText(External(ctx, token->text));
  }
  // The closing quote is always the opening one.
  *ieFindImpExpCommaDLToken(m_run.options.tokens, IETOK_QUOTE_CLOSE) =
      IMPEXP_ASC_TOKEN{IETOK_QUOTE_CLOSE, m_run.options.Token(IETOK_QUOTE_OPEN),
                       static_cast<int16_t>(m_run.options.Token(IETOK_QUOTE_OPEN).size())};
}

void CAskExportFileFormatPage::DoDataExchange(CDataExchange* pDX) {
  // The format tested is the stored one, which OnChoice renews at each click. For Tagged and XML
  // the delimiters are not checked, so empty ones do not keep the user on the page.
  if (!pDX->m_bSaveAndValidate || !m_shown || m_run.options.format != EXPFMT_DELIMITED) return;
  ReadDelimiters();
  const EXPPARAM& options = m_run.options;
  if (options.Token(IETOK_RECORD_SEP).empty()) {
    pDX->PrepareCtrl(IDC_RECORD_SEP);
    pDX->Fail(fwStringText(IDS_NO_RECORD_SEP));
  }
  // A field separator is needed only between fields.
  const std::vector<FLDSPEC> list = options.FieldList();
  // True for all fields of a textbase with more than one field, or for a subset of at least two.
  // With 10 fields and a subset of one, list.size() > 1 is false and an empty field separator
  // passes.
  const bool severalFields = m_run.header && m_run.header->FieldCount() > 1 && (!options.fieldSubset || list.size() > 1);
  if (options.Token(IETOK_FIELD_SEP).empty() && severalFields) {
    pDX->PrepareCtrl(IDC_FIELD_SEP);
    pDX->Fail(fwStringText(IDS_NO_FIELD_SEP));
  }
}

// Records to Export.

BEGIN_MESSAGE_MAP(CAskExportRecordSetPage, CPropertyPage)
  ON_BN_CLICKED(IDC_CURRENT_SET, &CAskExportRecordSetPage::OnChoice)
  ON_BN_CLICKED(IDC_ALL_RECORDS, &CAskExportRecordSetPage::OnChoice)
  ON_BN_CLICKED(IDC_USE_SORT, &CAskExportRecordSetPage::OnChoice)
END_MESSAGE_MAP()

bool CAskExportRecordSetPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ShowParams();
  m_shown = true;
  return true;
}

void CAskExportRecordSetPage::ShowParams() {
  if (!GetWidget()) return;
  const EXPPARAM& options = m_run.options;
  CheckDlgButton(IDC_CURRENT_SET, !options.allRecords);
  CheckDlgButton(IDC_ALL_RECORDS, options.allRecords);
  // Cleared first and ticked again below only when a sort can apply: the current set is chosen, it
  // is not empty and a sort exists. The option itself is not changed here.
  CheckDlgButton(IDC_USE_SORT, 0);
  // With a document its report sort decides; the run's own currentSort is looked at only when
  // there is no document.
  const bool hasSort = m_run.document ? m_run.document->GetReportSort() != nullptr : m_run.currentSort != nullptr;
  // With an empty set only All Records stays open to choice. AskOptions sets allRecords in that
  // case before the dialog opens, so the button that remains is also the one checked.
  if (EXPPARAM::SetIsEmpty(*m_run.dbctx)) {
    fwEnableDlgItems(this, 0, {IDC_CURRENT_SET, IDC_USE_SORT});
  } else {
    fwEnableDlgItems(this, 1, {IDC_CURRENT_SET});
    const bool sortable = hasSort && !options.allRecords;
    fwEnableDlgItems(this, sortable, {IDC_USE_SORT});
    if (sortable) CheckDlgButton(IDC_USE_SORT, options.sort);
  }
}

void CAskExportRecordSetPage::CollectParams() {
  if (!GetWidget()) return;
  EXPPARAM& options = m_run.options;
  if (IsDlgButtonChecked(IDC_ALL_RECORDS)) {
    options.allRecords = 1;
    // All records go out unsorted, so the sort is dropped, not remembered: going back to Current
    // Set finds the box unticked and the user must tick it again.
    options.sort = 0;
  } else {
    options.allRecords = 0;
    options.sort = IsDlgButtonChecked(IDC_USE_SORT) ? 1 : 0;
  }
}

void CAskExportRecordSetPage::OnChoice() {
  CollectParams();
  ShowParams();
}

// Fields to Export.

BEGIN_MESSAGE_MAP(CAskExportFieldSetPage, CPropertyPage)
  ON_BN_CLICKED(IDC_ALL_FIELDS, &CAskExportFieldSetPage::OnChoice)
  ON_BN_CLICKED(IDC_SUBSET, &CAskExportFieldSetPage::OnChoice)
  ON_BN_CLICKED(IDC_LINKED, &CAskExportFieldSetPage::OnChoice)
  ON_BN_CLICKED(IDC_ADD, &CAskExportFieldSetPage::OnAdd)
  ON_LBN_DBLCLK(IDC_AVAILABLE, &CAskExportFieldSetPage::OnAdd)
  ON_BN_CLICKED(IDC_ADD_ALL, &CAskExportFieldSetPage::OnAddAll)
  ON_BN_CLICKED(IDC_REMOVE, &CAskExportFieldSetPage::OnRemove)
  ON_LBN_DBLCLK(IDC_CHOSEN, &CAskExportFieldSetPage::OnRemove)
  ON_BN_CLICKED(IDC_REMOVE_ALL, &CAskExportFieldSetPage::OnRemoveAll)
  ON_BN_CLICKED(IDC_UP, &CAskExportFieldSetPage::OnUp)
  ON_BN_CLICKED(IDC_DOWN, &CAskExportFieldSetPage::OnDown)
  ON_LBN_SELCHANGE(IDC_CHOSEN, &CAskExportFieldSetPage::OnChosenSelection)
END_MESSAGE_MAP()

bool CAskExportFieldSetPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ShowParams();
  m_shown = true;
  return true;
}

// Rebuilds both lists from the options each time, so whoever changes the field list stores it
// first and then calls this. A field stands in one list or the other: those chosen are left out of
// the available ones.
void CAskExportFieldSetPage::ShowParams() {
  if (!GetWidget()) return;
  EXPPARAM& options = m_run.options;
  CDBCtx& dbctx = *m_run.dbctx;
  const CDBHeader* header = m_run.header;
  const bool subset = options.fieldSubset != 0;
  CheckDlgButton(IDC_ALL_FIELDS, !subset);
  CheckDlgButton(IDC_SUBSET, subset);
  fwEnableDlgItems(this, subset, {IDC_AVAILABLE_LABEL, IDC_CHOSEN_LABEL, IDC_AVAILABLE, IDC_CHOSEN});
  fwEnableDlgItems(this, subset && dbctx.TestState(COND_HAS_LINKS), {IDC_LINKED});
  auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  auto* chosen = GetDlgItemWidget<QListWidget>(IDC_CHOSEN);
  if (!available || !chosen || !header) return;
  available->clear();
  chosen->clear();
  // With all fields both lists are shown empty, but the stored field list is not touched, so
  // choosing the subset again brings the earlier choice back.
  if (!subset) {
    options.showLinked = 0;
    CheckDlgButton(IDC_LINKED, 0);
    fwEnableDlgItems(this, 0, {IDC_ADD, IDC_ADD_ALL, IDC_REMOVE, IDC_REMOVE_ALL, IDC_UP, IDC_DOWN});
    return;
  }
  const std::vector<FLDSPEC> list = options.FieldList();
  // Chosen fields keep the options' order, which is never sorted here. A linked field among them
  // forces showLinked on, so unticking the box has no lasting effect while one remains chosen.
  for (const FLDSPEC ref : list) {
    auto* row = new QListWidgetItem(LinkFieldName(dbctx, ref));
    row->setData(Qt::UserRole, RefData(ref));
    chosen->addItem(row);
    if (ref.link) options.showLinked = 1;
  }
  CheckDlgButton(IDC_LINKED, options.showLinked);
  const auto isChosen = [&](FLDSPEC ref) { return std::find(list.begin(), list.end(), ref) != list.end(); };
  const auto offer = [&](FLDSPEC ref, const QString& text) {
    auto* row = new QListWidgetItem(text);
    row->setData(Qt::UserRole, RefData(ref));
    available->addItem(row);
  };
  // Field numbers start at 1, so the loop runs up to and including FieldCount.
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
    const FLDDEF* field = header->Field(fno);
    if ((field->flags & kExportExcludedFieldFlags) || isChosen({fno, 0})) continue;
    offer({fno, 0}, QString::fromStdString(field->name));
  }
  if (options.showLinked) {
    for (uint16_t link = 1; link <= header->FieldCount(); ++link) {
      const FLDDEF* field = header->Field(link);
      if (field->type != FT_LINK || (field->flags & (kLinkInfoHiddenFlags | kExportExcludedFieldFlags))) continue;
      // A link whose textbase cannot be had is skipped with its error cleared; the fields of the
      // other links are still offered.
      const CDBHeader* linked = lnkGetLinkedTB(dbctx, link);
      if (!linked) {
        dbctx.ErrorDesc().Clear();
        continue;
      }
      for (uint16_t fno = 1; fno <= linked->FieldCount(); ++fno) {
        if ((linked->Field(fno)->flags & kExportExcludedFieldFlags) || isChosen({fno, link})) continue;
        offer({fno, link}, LinkFieldName(dbctx, {fno, link}));
      }
    }
  }
  // The program's option for field lists: alphabetical, else field order.
  if (g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0)
    available->sortItems(Qt::AscendingOrder);
  // Keeps the selection inside a list that has shrunk. After the last of three rows (index 2) is
  // removed, the count is 2 and the selection becomes 1; an emptied list gives -1, no selection.
  if (m_chosenSelection >= chosen->count()) m_chosenSelection = chosen->count() - 1;
  if (m_chosenSelection >= 0) chosen->setCurrentRow(m_chosenSelection);
  fwUpdateMoveButtons(this, GetDlgItem(IDC_CHOSEN));
  fwEnableDlgItems(this, chosen->count() > 0, {IDC_REMOVE, IDC_REMOVE_ALL});
  fwEnableDlgItems(this, available->count() > 0, {IDC_ADD, IDC_ADD_ALL});
}

void CAskExportFieldSetPage::CollectParams() {
  if (!GetWidget()) return;
  EXPPARAM& options = m_run.options;
  options.fieldSubset = IsDlgButtonChecked(IDC_SUBSET) ? 1 : 0;
  // Linked fields can be offered only within a subset, so the option is 0 whenever all fields are
  // exported, whatever the box says.
  options.showLinked = options.fieldSubset && IsDlgButtonChecked(IDC_LINKED) ? 1 : 0;
}

void CAskExportFieldSetPage::OnChoice() {
  CollectParams();
  ShowParams();
}

// Puts the field after the selected chosen row, or at the end when none is selected, and selects
// it. With A B C and A selected, adding X gives A X B C with X selected, so the next field added
// follows X and a series keeps its order.
void CAskExportFieldSetPage::OnAdd() {
  auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  if (!available || !available->currentItem()) return;
  const FLDSPEC ref = DataRef(available->currentItem()->data(Qt::UserRole).toInt());
  std::vector<FLDSPEC> list = m_run.options.FieldList();
  const size_t at = m_chosenSelection >= 0 ? static_cast<size_t>(m_chosenSelection) + 1 : list.size();
  // The place is capped at the list's size, so a selection beyond the stored list appends instead
  // of inserting past the end.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), ref);
  m_run.options.SetFieldList(list);
  if (ref.link) m_run.options.showLinked = 1;
  m_chosenSelection = static_cast<int>(std::min(at, list.size() - 1));
  ShowParams();
  // ShowParams has just greyed the Add buttons if nothing is left to add, so the focus moves to a
  // button that still works.
  if (available->count() == 0) fwFocusDlgItem(this, IDC_REMOVE);
}

void CAskExportFieldSetPage::OnAddAll() {
  auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  if (!available) return;
  std::vector<FLDSPEC> list = m_run.options.FieldList();
  // Appends in the order the rows are shown, which is alphabetical when the program's option sorts
  // field lists.
  for (int i = 0; i < available->count(); ++i) list.push_back(DataRef(available->item(i)->data(Qt::UserRole).toInt()));
  m_run.options.SetFieldList(list);
  // Selects the last entry of the list as the options now hold it; an empty list gives -1.
  m_chosenSelection = static_cast<int>(m_run.options.FieldList().size()) - 1;
  ShowParams();
  fwFocusDlgItem(this, IDC_REMOVE);
}

// The selection index is left as it is, so the field that followed the removed one becomes
// selected, and ShowParams pulls the index back when the last row went.
void CAskExportFieldSetPage::OnRemove() {
  std::vector<FLDSPEC> list = m_run.options.FieldList();
  if (m_chosenSelection < 0 || static_cast<size_t>(m_chosenSelection) >= list.size()) return;
  const FLDSPEC removed = list[static_cast<size_t>(m_chosenSelection)];
  list.erase(list.begin() + m_chosenSelection);
  m_run.options.SetFieldList(list);
  ShowParams();
  if (list.empty()) fwFocusDlgItem(this, IDC_ADD);
  // Selects the removed field among the available ones, where ShowParams has just put it back, so
  // that Add can return it at once. If it is not offered there, the selection stays as it is.
  if (auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE))
    for (int i = 0; i < available->count(); ++i)
      if (available->item(i)->data(Qt::UserRole).toInt() == RefData(removed)) available->setCurrentRow(i);
}

void CAskExportFieldSetPage::OnRemoveAll() {
  m_run.options.SetFieldList({});
  m_chosenSelection = -1;
  ShowParams();
  if (auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE); available && available->count())
    available->setCurrentRow(0);
  fwFocusDlgItem(this, IDC_ADD);
}

// Swaps the selected field with its neighbour, -1 being up and 1 down, and lets the selection
// follow it. Without a selection, or at the list's edge, nothing changes.
void CAskExportFieldSetPage::Move(int by) {
  std::vector<FLDSPEC> list = m_run.options.FieldList();
  const int other = m_chosenSelection + by;
  if (m_chosenSelection < 0 || other < 0 || other >= static_cast<int>(list.size())) return;
  std::swap(list[static_cast<size_t>(m_chosenSelection)], list[static_cast<size_t>(other)]);
  m_run.options.SetFieldList(list);
  m_chosenSelection = other;
  ShowParams();
  const int button = by < 0 ? IDC_UP : IDC_DOWN;
  // A field that reaches the edge greys the button just used, so the focus passes to the opposite
  // one. Moving row 1 up to row 0, for instance, leaves only Down of use.
  if (!GetDlgItem(button)->IsWindowEnabled()) fwFocusDlgItem(this, by < 0 ? IDC_DOWN : IDC_UP);
}

void CAskExportFieldSetPage::OnUp() { Move(-1); }
void CAskExportFieldSetPage::OnDown() { Move(1); }

// Keeps m_chosenSelection, the row that adding, removing and moving act on, in step with the list
// box; it is -1 when no row is current.
void CAskExportFieldSetPage::OnChosenSelection() {
  if (auto* chosen = GetDlgItemWidget<QListWidget>(IDC_CHOSEN)) m_chosenSelection = chosen->currentRow();
  fwUpdateMoveButtons(this, GetDlgItem(IDC_CHOSEN));
}

bool CAskExportFieldSetPage::ListIsMissing() const {
  return m_run.options.fieldSubset && m_run.options.FieldList().empty();
}

bool CAskExportFieldSetPage::OnKillActive() { return CPropertyPage::OnKillActive(); }

// Refuses to leave a subset without fields. It tests the options and not the controls, because
// each list edit has already been stored there, and so needs no m_shown check.
void CAskExportFieldSetPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate || !ListIsMissing()) return;
  pDX->PrepareCtrl(IDC_CHOSEN);
  pDX->Fail(fwStringText(IDS_NO_FIELDS));
}

// The sheet and the dialog.

CAskExportSheet::CAskExportSheet(CAskExportDlg&, EXPDESC& run)
    : CProfiledSheet(QString()),
      format(run),
      records(run),
      fields(run),
      store("Export_Desc", *run.dbctx, run.options),
      manage(*this, store) {
  AddPage(&format);
  AddPage(&records);
  AddPage(&fields);
  AddPage(&manage);
  // Takes up the profile name of the last export; OnOK writes the current one back to the same
  // option.
  store.SetCurrentName(run.options.lastProfileName);
}

void CAskExportSheet::DataToPages() {
  format.ShowParams();
  records.ShowParams();
  fields.ShowParams();
}

void CAskExportSheet::PagesToData() {
  format.CollectParams();
  records.CollectParams();
  fields.CollectParams();
}

CAskExportDlg::CAskExportDlg(EXPDESC& run, CWnd* parent) : CDialog(IDD, parent), m_run(run), m_sheet(*this, run) {
  m_nIDHelp = kHelpTopic;
}

bool CAskExportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_okPressed = 0;
  fwInitEmbeddedSheet(this, &m_sheet);
  fwPlaceOverDlgItem(this, &m_sheet, IDC_PLACEHOLDER);
  return true;
}

// Asks up to two questions and answers true only if each one asked was answered Yes. The set count
// stays 0 when there is no document or no current set.
bool CAskExportDlg::Confirm() {
  CTX& ctx = *m_run.dbctx->Ctx();
  long setCount = 0;
  const SORTDESC* sort = nullptr;
  if (m_run.document) {
    if (CTBRSet* set = m_run.document->GetCurrentSet(); set && set->getRecSet())
      setCount = set->getRecSet()->getSetCount();
    sort = m_run.document->GetReportSort();
  }
  const std::string summary = imxExportSummary(ctx, m_run.options, setCount, sort);
  if (fwAskQuestion(ctx, IDS_CONFIRM_EXPORT, summary) != IDYES) return false;
  // The second question is for exports of all fields only, since a subset was picked field by
  // field. The loop stops at the first field with flag 0x0001, so it is asked once however many
  // such fields there are.
  if (m_run.options.fieldSubset || !m_run.header) return true;
  for (uint16_t fno = 1; fno <= m_run.header->FieldCount(); ++fno)
    if (m_run.header->Field(fno)->flags & 0x0001) return fwAskQuestion(ctx, IDS_HIDDEN_FIELDS) == IDYES;
  return true;
}

void CAskExportDlg::OnOK() {
  // Stays 1 only if the dialog really closes: each path below that keeps it open must set it back
  // to 0 before returning.
  m_okPressed = 1;
  CPropertyPage* page = m_sheet.GetActivePage();
  // Validates the active page only; a failure leaves the dialog open on it.
  if (page && page->GetWidget() && !page->UpdateData(true)) {
    m_okPressed = 0;
    return;
  }
  // The format page may not be the active one, and its boxes are otherwise read only at a click or
  // at its own validation, so they are read here before the summary is shown and the options are
  // saved.
  m_sheet.format.ReadDelimiters();
  CTX& ctx = *m_run.dbctx->Ctx();
  // A profile name typed but not yet saved would be lost on closing, so the user is asked first;
  // any answer but Yes returns to the dialog.
  if (m_sheet.manage.GetWidget() && !m_sheet.manage.GetPendingName().isEmpty() &&
      fwAskQuestion(ctx, IDS_PROFILE_NOT_SAVED, m_sheet.manage.GetPendingName().toStdString()) != IDYES) {
    m_okPressed = 0;
    return;
  }
  if (!Confirm()) {
    m_okPressed = 0;
    return;
  }
  // Set before the dialog ends, because AskOptions saves the options as soon as DoModal returns.
  m_run.options.lastProfileName = m_sheet.store.GetCurrentName();
  EndDialog(IDOK);
}

// Answers 1 when the export is to run with the options now held, 0 when the user cancels either
// the file dialog or the options dialog.
int EXPDESC::AskOptions() {
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(nullptr, kSaveAsFamily, 0x8002);
  if (!chosen) return 0;
  options.Load(*dbctx, "Export_Desc");
  // Follows Load, so the name just chosen stands over whatever the stored options bring.
  options.fileName = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  // The format the file's extension names, over the one last used.
  if (const uint8_t format = imxFormatOfFile(options.fileName)) options.format = format;
  // Nothing can be exported from an empty set, so all records are chosen before the dialog shows
  // its pages.
  if (EXPPARAM::SetIsEmpty(*dbctx)) options.allRecords = 1;
  notExported.store(0);
  status.state.store(WS_RUNNING);
  // The status must be back at its start before a worker runs: with done still 1 from an earlier
  // export, a dialog polling it would take the new run for finished at once.
  status.done.store(0);
  status.interrupted.store(0);
  status.processed.store(0);
  status.fraction.store(0.0f);
  CAskExportDlg dialog(*this);
  // Cancelling returns before Save, so the stored options stay those of the last confirmed export.
  if (dialog.DoModal() != IDOK) return 0;
  // Applied again because the options may have changed in the dialog, for instance through a
  // recalled profile that asks for the current set.
  if (EXPPARAM::SetIsEmpty(*dbctx)) options.allRecords = 1;
  options.Save(*dbctx, "Export_Desc");
  return 1;
}
