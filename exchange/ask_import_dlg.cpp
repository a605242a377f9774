// The import options dialog and its pages.
#include "exchange/ask_import_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/records.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "engine/xml_convert.h"
#include "exchange/export_params.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"

namespace {

// Ids are looked up within one page, so a number may serve on two pages: 3592 is the delimiter
// group on File Format and the express group on Import Method. The five match radios must stay
// consecutive, 3631 to 3635, because the match page reaches them as IDC_MATCH_REJECT + i and maps
// their clicks as a range.
enum : int {
  IDC_PLACEHOLDER = 1003,
  // File Format
  IDC_TAGGED = 3091,
  IDC_DELIMITED = 3092,
  IDC_XML = 3150,
  IDC_DELIMITERS = 3592,
  IDC_FIELD_NAMES = 3594,
  IDC_TRANSFORM = 3595,
  IDC_RECORD_SEP = 3640,
  IDC_FIELD_SEP = 3641,
  IDC_ENTRY_SEP = 3642,
  IDC_QUOTE = 3643,
  IDC_COMMENT = 3645,
  IDC_ORDER_TEXTBASE = 3647,
  IDC_ORDER_FIRST_ROW = 3646,
  IDC_ORDER_SPECIFY = 3648,
  IDC_AVAILABLE = 3620,
  IDC_CHOSEN = 3621,
  IDC_ADD = 3622,
  IDC_ADD_ALL = 3623,
  IDC_REMOVE = 3624,
  IDC_REMOVE_ALL = 3625,
  IDC_UP = 3178,
  IDC_DOWN = 3179,
  IDC_AVAILABLE_LABEL = 3295,
  IDC_CHOSEN_LABEL = 3296,
  IDC_XSL_DEFAULT = 3990,
  IDC_XSL_FILE = 3991,
  IDC_XSL_SELECT = 3992,
  IDC_XSL_NAME = 3993,
  IDC_XSL_SAVE_AS = 3994,
  // Document Fields
  IDC_TEXT_FIELD = 3710,
  IDC_NAME_FIELD = 3711,
  IDC_INCLUDE_PATH = 3712,
  // Add/Replace Options
  IDC_CHECK_MATCHES = 3630,
  IDC_UPDATE_ALL = 3716,
  IDC_MATCH_REJECT = 3631,
  IDC_MATCH_APPEND = 3632,
  IDC_MATCH_REPLACE_FIELDS = 3633,
  IDC_MATCH_REPLACE_RECORD = 3634,
  IDC_MATCH_DELETE = 3635,
  IDC_MATCH_GROUP = 3596,
  IDC_NO_MATCH_GROUP = 3597,
  IDC_NO_MATCH_ACCEPT = 3714,
  IDC_NO_MATCH_REJECT = 3715,
  IDC_TERM_LABEL = 3290,
  IDC_MUST_MATCH_LABEL = 3291,
  // Strip Leading Spaces
  IDC_TRIM = 3720,
  // Import Method
  IDC_INTERRUPTIBLE = 3093,
  IDC_EXPRESS = 3094,
  IDC_EXPRESS_GROUP = 3592,
  IDC_EXPRESS_HINT = 3292,
  IDC_FILTER_GROUP = 3593,
  IDC_FILTER = 3100,
  // Validation
  IDC_VALID_REJECT = 3636,
  IDC_VALID_ACCEPT = 3637,
  IDC_VALID_UPDATE = 3639,
  // Exception File
  IDC_WRITE_EXCEPTIONS = 3095,
  IDC_EXCEPTION_FILE = 3096,
  IDC_EXCEPTION_NAME = 3097,
};

// IDS_SUM_MATCH_REJECT is the base of a computed id: the strings for the match modes have to
// follow it in the order of the IMPMATCH values, or the confirmation describes the wrong mode.
enum : uint16_t {
  IDS_NO_RECORD_SEP = 16481,
  IDS_NO_FIELD_SEP = 16482,
  IDS_ENTRY_BAR = 16484,
  IDS_FIELD_COMMA = 16485,
  IDS_QUOTE_MARK = 16487,
  IDS_COMMENT_MARK = 16489,
  IDS_TOO_MANY_MATCH_FIELDS = 16597,
  IDS_CONFIRM_IMPORT = 16609,
  IDS_SUM_DELIMITED = 16610,
  IDS_SUM_TAGGED = 16611,
  IDS_SUM_DOCUMENTS = 16612,
  IDS_SUM_INTERRUPTIBLE = 16613,
  IDS_SUM_EXPRESS = 16614,
  IDS_SUM_MATCH = 16615,
  IDS_SUM_NO_MATCH = 16616,
  IDS_SUM_REJECT_OVERRIDES = 16617,
  IDS_SUM_ACCEPT_OVERRIDES = 16618,
  IDS_SUM_NO_EXCEPTIONS = 16619,
  IDS_SUM_EXCEPTIONS = 16620,
  IDS_SUM_TRIM = 16621,
  IDS_SUM_FILTER = 16622,
  IDS_SUM_XML = 16623,
  IDS_NO_NAME_FIELD = 16624,
  IDS_SAME_DOCUMENT_FIELDS = 16626,
  IDS_NAME_FIELD_NOT_INDEXED = 16629,
  IDS_SUM_MATCH_REJECT = 16632,  // to 16636 for match 2 to 6
  IDS_SUM_UPDATE_ALL = 16637,
  IDS_TITLE_FILE = 16643,
  IDS_TITLE_DOCUMENTS = 16644,
  IDS_XSL_SAVED = 17978,
  IDS_XSL_NOT_SAVED = 17979,
  IDS_EXPRESS_NO_MATCHING = 18035,
  IDS_EXPRESS_HINT_FILE = 24860,    // the express import on a textbase file
  IDS_EXPRESS_HINT_SERVER = 24861,  // ... on a server
  IDS_PROFILE_NOT_SAVED = 20942,
};

constexpr uint16_t kTransformFamily = 12330;
constexpr uint16_t kSaveTransformFamily = 12334;
constexpr uint16_t kExceptionFileFamily = 12306;
constexpr size_t kMaxDelimiterChars = 99;
// Fields an import may write: not hidden, read-only or deleted.
constexpr uint16_t kImportableFieldFlags = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;
// Fields a match may name: not hidden or deleted.
constexpr uint16_t kMatchableFieldFlags = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;

// Turns a token as the record stores it into the form shown and typed in the boxes; ReadDelimiters
// goes the other way with ieExtTokToIntTok.
QString External(const CTX& ctx, const std::string& internal) {
  std::string external;
  ieIntTokToExtTok(ctx, internal, external);
  return QString::fromStdString(external);
}

// Without an engine context or application options the lists stay in the order in which they are
// filled.
bool SortFieldLists() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

// Each row carries its field number as user data, so a row still leads to its field after sorting.
// The header's answer is dereferenced without a test: callers pass numbers of fields that exist in
// this header.
void FillList(QListWidget* list, const CDBHeader& header, const std::vector<uint16_t>& fields, bool sorted) {
  list->clear();
  for (uint16_t fno : fields) {
    auto* row = new QListWidgetItem(QString::fromStdString(header.Field(fno)->name));
    row->setData(Qt::UserRole, fno);
    list->addItem(row);
  }
  if (sorted) list->sortItems(Qt::AscendingOrder);
}

// Field numbers start at 1, so 0 can stand for "no row selected", and the callers test for it.
uint16_t RowField(const QListWidget* list) {
  return list && list->currentItem() ? static_cast<uint16_t>(list->currentItem()->data(Qt::UserRole).toInt()) : 0;
}

// The row of a combo box of fields whose data is `fno`; -1 when none.
int ComboRowOf(QComboBox* combo, uint16_t fno) { return combo ? combo->findData(fno) : -1; }

// The global engine context takes precedence over the textbase's own context; with neither, the
// mode is 0 and the Import Method page disables its filter box.
uint8_t DocumentFilterMode(const CDBCtx& dbctx) {
  if (g_engineCtx) return g_engineCtx->docFilterMode;
  return dbctx.Ctx() ? dbctx.Ctx()->docFilterMode : 0;
}

}  // namespace

// Builds the text that OnOK shows for confirmation by joining resource strings in a fixed order:
// format, filter, matching, validation and exceptions, trimming, method. It reads the record
// alone, so the pages must have stored their controls before the call.
std::string imxImportSummary(const CTX& ctx, const IMPDESC& desc) {
  std::string summary;
  std::string line;
  const auto add = [&](uint16_t id) {
    // The string is loaded into line and then appended, so one buffer serves every sentence.
    wuLoadString(ctx, line, id);
    summary += line;
  };
  add(desc.format == IMPFMT_DELIMITED ? IDS_SUM_DELIMITED
      : desc.format == IMPFMT_TAGGED  ? IDS_SUM_TAGGED
      : desc.format == IMPFMT_XML     ? IDS_SUM_XML
                                      : IDS_SUM_DOCUMENTS);
  // Validation and exceptions are reported for file imports alone, since a document import has no
  // pages for them.
  const bool documents = desc.kind == IMPKIND_DOCUMENT;
  if (documents && desc.docUseFilter) add(IDS_SUM_FILTER);
  if (desc.match == IMPMATCH_NONE) {
    add(IDS_SUM_NO_MATCH);
  } else {
    add(IDS_SUM_MATCH);
    // The string ids run parallel to the match values. With IMPMATCH_REJECT at 2, a match of 4
    // gives 16632 + 4 - 2 = 16634. The range test keeps any other value from loading an unrelated
    // string.
    if (desc.match >= IMPMATCH_REJECT && desc.match <= IMPMATCH_DELETE_RECORD)
      add(static_cast<uint16_t>(IDS_SUM_MATCH_REJECT + desc.match - IMPMATCH_REJECT));
    if (desc.updateAll) add(IDS_SUM_UPDATE_ALL);
  }
  if (!documents) {
    // Both accepting modes share one sentence; whether the validation is updated as well is not
    // told here.
    add(desc.validation == IMPVALID_REJECT ? IDS_SUM_REJECT_OVERRIDES : IDS_SUM_ACCEPT_OVERRIDES);
    add(desc.writeExceptions ? IDS_SUM_EXCEPTIONS : IDS_SUM_NO_EXCEPTIONS);
  }
  if (desc.trim & 1) add(IDS_SUM_TRIM);
  // A method other than the interruptible one counts as express, as it does on the Import Method
  // page.
  add(desc.method == IMPMETHOD_INTERRUPTIBLE ? IDS_SUM_INTERRUPTIBLE : IDS_SUM_EXPRESS);
  return summary;
}

// Decides whether the user may choose express. When it answers no, the Import Method page also
// puts the record back to interruptible, so a stored express choice does not survive there.
bool imxExpressImportOffered(CDBCtx& dbctx, const IMPDESC& desc) {
  // Express loads in large groups under exclusive access: the textbase must
  // allow that access, and the user must be able to write every field.
  // A textbase opened exclusively has that access already.
  CDBHeader* header = dbctx.engPrimaryDBh();
  const bool exclusive = header && ((header->options & TBOPT_EXCLUSIVE_OK) ||
                                    header->Database().testUpdateSetting(UPD_EXCLUSIVE));
  // The header comes first in the chain: without a primary textbase the answer is false, and a
  // document import is refused whatever the access rights are.
  return header && desc.kind != IMPKIND_DOCUMENT && exclusive && dbctx.TestState(COND_MASTER_ACCESS) &&
         !dbctx.TestState(STATE_READ_ONLY);
}

// May be null, so the pages test it before they fill a list or look up a field.
const CDBHeader* CAskImportPage::Header() const { return m_dbctx.engPrimaryDBh(); }
bool CAskImportPage::IsDocumentImport() const { return m_desc.kind == IMPKIND_DOCUMENT; }

// --- File Format ---

BEGIN_MESSAGE_MAP(CAskImportFileFormatPage, CPropertyPage)
  ON_BN_CLICKED(IDC_TAGGED, &CAskImportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_DELIMITED, &CAskImportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_XML, &CAskImportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_ORDER_TEXTBASE, &CAskImportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_ORDER_FIRST_ROW, &CAskImportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_ORDER_SPECIFY, &CAskImportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_XSL_DEFAULT, &CAskImportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_XSL_FILE, &CAskImportFileFormatPage::OnChoice)
  ON_BN_CLICKED(IDC_ADD, &CAskImportFileFormatPage::OnAdd)
  ON_LBN_DBLCLK(IDC_AVAILABLE, &CAskImportFileFormatPage::OnAdd)
  ON_BN_CLICKED(IDC_ADD_ALL, &CAskImportFileFormatPage::OnAddAll)
  ON_BN_CLICKED(IDC_REMOVE, &CAskImportFileFormatPage::OnRemove)
  ON_LBN_DBLCLK(IDC_CHOSEN, &CAskImportFileFormatPage::OnRemove)
  ON_BN_CLICKED(IDC_REMOVE_ALL, &CAskImportFileFormatPage::OnRemoveAll)
  ON_BN_CLICKED(IDC_UP, &CAskImportFileFormatPage::OnUp)
  ON_BN_CLICKED(IDC_DOWN, &CAskImportFileFormatPage::OnDown)
  ON_LBN_SELCHANGE(IDC_CHOSEN, &CAskImportFileFormatPage::OnChosenSelection)
  ON_BN_CLICKED(IDC_XSL_SELECT, &CAskImportFileFormatPage::OnSelectTransform)
  ON_BN_CLICKED(IDC_XSL_SAVE_AS, &CAskImportFileFormatPage::OnSaveTransform)
END_MESSAGE_MAP()

bool CAskImportFileFormatPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const CTX& ctx = *m_dbctx.Ctx();
  // The preset choices of each box, in external form because that is what the box shows and what
  // ReadDelimiters converts back. The user may also type a token that is not among them.
  const struct {
    int id;
    std::vector<QString> choices;
  } boxes[] = {
      {IDC_RECORD_SEP, {External(ctx, "\r\n"), External(ctx, "\n")}},
      {IDC_FIELD_SEP, {fwStringText(IDS_FIELD_COMMA), External(ctx, "\t")}},
      {IDC_ENTRY_SEP, {fwStringText(IDS_ENTRY_BAR), External(ctx, ""), External(ctx, "\t")}},
      {IDC_COMMENT, {fwStringText(IDS_COMMENT_MARK), External(ctx, " "), External(ctx, "\t"), External(ctx, "")}},
      {IDC_QUOTE, {fwStringText(IDS_QUOTE_MARK), External(ctx, "")}},
  };
  for (const auto& box : boxes) {
    QComboBox* combo = fwComboOf(this, box.id);
    if (!combo) continue;
    combo->clear();
    for (const QString& choice : box.choices) combo->addItem(choice);
    // Limits typing to what a token can store. A combo box that is not editable has no line edit,
    // hence the test.
    if (combo->lineEdit()) combo->lineEdit()->setMaxLength(static_cast<int>(IMPPARAM::kMaxStoredTokenChars));
  }
  // Comes after the boxes are filled: adding the first item to an empty combo box makes it
  // current, and ShowParams must replace that text with the token from the record.
  ShowParams();
  // DoDataExchange does nothing until this is set, so an exchange during set-up cannot store
  // controls that do not yet show the record.
  m_shown = true;
  return true;
}

// Redraws the whole page from the record. The handlers change the record first and then call this,
// so the enabled states, lists and radios follow from the record and need no separate upkeep.
// Before the page has a window it does nothing.
void CAskImportFileFormatPage::ShowParams() {
  if (!GetWidget()) return;
  const IMPDESC& d = m_desc;
  const bool delimited = d.format == IMPFMT_DELIMITED;
  const bool xml = d.format == IMPFMT_XML;
  // A format that is neither delimited nor XML is shown as tagged, so one of the three radios is
  // marked whatever the record holds.
  CheckDlgButton(IDC_TAGGED, !delimited && !xml);
  CheckDlgButton(IDC_DELIMITED, delimited);
  CheckDlgButton(IDC_XML, xml);
  CheckDlgButton(IDC_ORDER_TEXTBASE, d.fieldOrder != IMPORDER_FIRST_ROW && d.fieldOrder != IMPORDER_SPECIFY);
  CheckDlgButton(IDC_ORDER_FIRST_ROW, d.fieldOrder == IMPORDER_FIRST_ROW);
  CheckDlgButton(IDC_ORDER_SPECIFY, d.fieldOrder == IMPORDER_SPECIFY);
  // Mode 2 is a style sheet file chosen by the user. The other modes, among them the 3 that
  // OnSaveTransform sets, show as the default.
  CheckDlgButton(IDC_XSL_DEFAULT, d.xslMode != 2);
  CheckDlgButton(IDC_XSL_FILE, d.xslMode == 2);
  // The tokens as the record holds them (a profile recalled brings its own).
  const CTX& ctx = *m_dbctx.Ctx();
  // The same pairs of box and token as in ReadDelimiters; a box added here has to be added there
  // too. The closing quote has no box, since it follows the opening one.
  const std::pair<int, uint16_t> boxes[] = {{IDC_RECORD_SEP, IETOK_RECORD_SEP}, {IDC_FIELD_SEP, IETOK_FIELD_SEP},
                                            {IDC_ENTRY_SEP, IETOK_ENTRY_SEP},   {IDC_QUOTE, IETOK_QUOTE_OPEN},
                                            {IDC_COMMENT, IETOK_COMMENT}};
  for (const auto& [id, tokenId] : boxes) {
    const IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(d.tokens, tokenId);
    if (QComboBox* combo = fwComboOf(this, id)) combo->setEditText(External(ctx, token ? token->text : ""));
  }
  fwShowDlgItems(this, delimited, {IDC_DELIMITERS, IDC_FIELD_NAMES});
  fwShowDlgItems(this, xml, {IDC_TRANSFORM});

  // The import list.
  auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  auto* chosen = GetDlgItemWidget<QListWidget>(IDC_CHOSEN);
  const CDBHeader* header = Header();
  if (available && chosen && header) {
    // own takes the record's fields in stored order, leaving out linked entries and numbers this
    // textbase does not have. rest takes the importable fields that are not in own, so that no
    // field is offered while it is already chosen.
    std::vector<uint16_t> own, rest;
    for (const FLDSPEC& ref : d.importFields)
      if (ref.field && !ref.link && header->Field(ref.field)) own.push_back(ref.field);
    for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno)
      if (!(header->Field(fno)->flags & kImportableFieldFlags) && std::find(own.begin(), own.end(), fno) == own.end())
        rest.push_back(fno);
    FillList(available, *header, rest, SortFieldLists());
    // Not sorted even when the user prefers sorted lists: the order is itself a choice, made with
    // Up and Down.
    FillList(chosen, *header, own, false);
    // A removal can leave the selection past the end. With three rows and row 2 selected, removing
    // it leaves two rows and the selection becomes 1; when the list is empty it becomes -1 and no
    // row is selected.
    if (m_chosenSelection >= chosen->count()) m_chosenSelection = chosen->count() - 1;
    if (m_chosenSelection >= 0) chosen->setCurrentRow(m_chosenSelection);
  }
  const bool specify = delimited && d.fieldOrder == IMPORDER_SPECIFY;
  fwEnableDlgItems(this, specify, {IDC_AVAILABLE_LABEL, IDC_CHOSEN_LABEL, IDC_AVAILABLE, IDC_CHOSEN});
  // The six buttons are disabled first and then enabled one group at a time, so a page that is not
  // in "specify" order, or lacks a list, ends with all of them off.
  fwEnableDlgItems(this, 0, {IDC_ADD, IDC_ADD_ALL, IDC_REMOVE, IDC_REMOVE_ALL, IDC_UP, IDC_DOWN});
  if (specify && available && chosen) {
    fwEnableDlgItems(this, available->count() > 0, {IDC_ADD, IDC_ADD_ALL});
    fwEnableDlgItems(this, chosen->count() > 0, {IDC_REMOVE, IDC_REMOVE_ALL});
    fwUpdateMoveButtons(this, GetDlgItem(IDC_CHOSEN));
  }

  // The style sheet: the chosen file in mode 2, else the saved one if any.
  const std::string& xsl = d.xslMode == 2 ? d.xslFile : d.xslSavedFile;
  if (CWnd* name = GetDlgItem(IDC_XSL_NAME)) {
    if (xsl.empty())
      name->SetWindowText(QString());
    else
      fwSetPathText(name, xsl, std::string(), 0);
  }
  // Choosing a file has an effect only in mode 2, where xslFile is the style sheet shown.
  fwEnableDlgItems(this, xml && d.xslMode == 2, {IDC_XSL_SELECT});
}

// The field order is stored under delimited alone and the style sheet mode under XML alone, so
// trying another format and coming back finds the earlier setting still in the record. The
// delimiter texts are left to ReadDelimiters.
void CAskImportFileFormatPage::CollectParams() {
  if (!GetWidget()) return;
  IMPDESC& d = m_desc;
  if (IsDlgButtonChecked(IDC_DELIMITED)) {
    d.format = IMPFMT_DELIMITED;
    d.fieldOrder = IsDlgButtonChecked(IDC_ORDER_FIRST_ROW) ? IMPORDER_FIRST_ROW
                   : IsDlgButtonChecked(IDC_ORDER_SPECIFY) ? IMPORDER_SPECIFY
                                                           : IMPORDER_TEXTBASE;
  } else if (IsDlgButtonChecked(IDC_XML)) {
    d.format = IMPFMT_XML;
    d.xslMode = IsDlgButtonChecked(IDC_XSL_FILE) ? 2 : 1;
  } else {
    d.format = IMPFMT_TAGGED;
  }
}

void CAskImportFileFormatPage::OnChoice() {
  // What was typed in the boxes is kept across the choice.
  ReadDelimiters();
  // Must follow ReadDelimiters, which tests the format still in the record. On a change from
  // delimited to XML the format is still delimited at that moment, so the typed tokens are stored;
  // after CollectParams they would be skipped.
  CollectParams();
  ShowParams();
}

// Stores the five boxes in their tokens, and does so only while the record's format is delimited.
// OnChoice, the page's data exchange and the dialog's OnOK each call it, so it must bear being
// repeated.
void CAskImportFileFormatPage::ReadDelimiters() {
  if (!GetWidget() || m_desc.format != IMPFMT_DELIMITED) return;
  const CTX& ctx = *m_dbctx.Ctx();
  const std::pair<int, uint16_t> boxes[] = {{IDC_RECORD_SEP, IETOK_RECORD_SEP}, {IDC_FIELD_SEP, IETOK_FIELD_SEP},
                                            {IDC_ENTRY_SEP, IETOK_ENTRY_SEP},   {IDC_QUOTE, IETOK_QUOTE_OPEN},
                                            {IDC_COMMENT, IETOK_COMMENT}};
  for (const auto& [id, tokenId] : boxes) {
    QComboBox* combo = fwComboOf(this, id);
    IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(m_desc.tokens, tokenId);
    // A box or token that is missing is passed over, and the others are still read.
    if (!combo || !token) continue;
    std::string internal;
    // The text is cut to 99 characters before it is converted to its internal form.
    ieExtTokToIntTok(ctx, combo->currentText().left(static_cast<int>(kMaxDelimiterChars)).toStdString(), internal);
    token->Set(internal);
    // The box is rewritten from the token, so the user sees what was really stored when that
    // differs from what was typed.
    combo->setEditText(External(ctx, token->text));
  }
  // The page has a single quote box: the closing quote is made equal to the opening one after the
  // loop has stored the latter.
  const IMPEXP_ASC_TOKEN* open = ieFindImpExpCommaDLToken(m_desc.tokens, IETOK_QUOTE_OPEN);
  if (IMPEXP_ASC_TOKEN* close = ieFindImpExpCommaDLToken(m_desc.tokens, IETOK_QUOTE_CLOSE); open && close)
    close->Set(open->text);
}

// Validates on the way out of the page, for the delimited format only. The boxes are read first,
// so the tests see what the user typed last. A token that is missing counts as empty.
void CAskImportFileFormatPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate || !m_shown || m_desc.format != IMPFMT_DELIMITED) return;
  ReadDelimiters();
  const auto text = [&](uint16_t id) {
    const IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(m_desc.tokens, id);
    return token ? token->text : std::string();
  };
  if (text(IETOK_RECORD_SEP).empty()) {
    // Names the box the failure belongs to, so it has to come before Fail.
    pDX->PrepareCtrl(IDC_RECORD_SEP);
    pDX->Fail(fwStringText(IDS_NO_RECORD_SEP));
  }
  // A textbase with a single field has nothing to separate, so an empty field separator is
  // accepted there.
  if (text(IETOK_FIELD_SEP).empty() && Header() && Header()->FieldCount() > 1) {
    pDX->PrepareCtrl(IDC_FIELD_SEP);
    pDX->Fail(fwStringText(IDS_NO_FIELD_SEP));
  }
}

// Inserts the field after the selected row, or at the end when none is selected, and selects the
// new entry. With row 1 of four selected it goes in at index 2 and row 2 becomes current, so a
// series of additions keeps its order.
void CAskImportFileFormatPage::OnAdd() {
  const uint16_t fno = RowField(GetDlgItemWidget<QListWidget>(IDC_AVAILABLE));
  if (!fno) return;
  std::vector<FLDSPEC>& list = m_desc.importFields;
  const size_t at = m_chosenSelection >= 0 ? static_cast<size_t>(m_chosenSelection) + 1 : list.size();
  // The bound keeps a selection that points past the end of the list from giving an invalid insert
  // position.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), FLDSPEC{fno, 0});
  // A full list keeps its first 500: the last entry falls off.
  if (list.size() > IMPDESC::kMaxImportFields) list.resize(IMPDESC::kMaxImportFields);
  // The selection must stay inside the list after the cut. With 500 entries and row 499 selected,
  // the new entry goes in at 500 and is cut off again, and the selection stays at 499.
  m_chosenSelection = static_cast<int>(std::min(at, list.size() - 1));
  ShowParams();
}

// Replaces the list rather than adding to it: the former order is lost and the importable fields
// follow in order of their numbers, up to the limit of the record.
void CAskImportFileFormatPage::OnAddAll() {
  const CDBHeader* header = Header();
  if (!header) return;
  m_desc.importFields.clear();
  for (uint16_t fno = 1; fno <= header->FieldCount() && m_desc.importFields.size() < IMPDESC::kMaxImportFields; ++fno)
    if (!(header->Field(fno)->flags & kImportableFieldFlags)) m_desc.importFields.push_back({fno, 0});
  m_chosenSelection = static_cast<int>(m_desc.importFields.size()) - 1;
  ShowParams();
  // ShowParams has normally emptied the available list and disabled the Add buttons, and a
  // disabled button cannot keep the focus.
  fwFocusDlgItem(this, IDC_REMOVE);
}

// The selection number is left alone: the entry that followed moves into its place, and ShowParams
// pulls the number back when the last entry was removed.
void CAskImportFileFormatPage::OnRemove() {
  std::vector<FLDSPEC>& list = m_desc.importFields;
  if (m_chosenSelection < 0 || static_cast<size_t>(m_chosenSelection) >= list.size()) return;
  list.erase(list.begin() + m_chosenSelection);
  ShowParams();
  // With the list empty the Remove button is disabled, so the focus goes to Add.
  if (list.empty()) fwFocusDlgItem(this, IDC_ADD);
}

void CAskImportFileFormatPage::OnRemoveAll() {
  m_desc.importFields.clear();
  // With no selection, the next Add appends to the list.
  m_chosenSelection = -1;
  ShowParams();
  fwFocusDlgItem(this, IDC_ADD);
}

// Swaps the selected entry with its neighbour, -1 for up and 1 for down. The selection goes along,
// so repeated clicks carry the same field further. At either end the neighbour would lie outside
// the list and nothing happens.
void CAskImportFileFormatPage::Move(int by) {
  std::vector<FLDSPEC>& list = m_desc.importFields;
  const int other = m_chosenSelection + by;
  if (m_chosenSelection < 0 || other < 0 || other >= static_cast<int>(list.size())) return;
  std::swap(list[static_cast<size_t>(m_chosenSelection)], list[static_cast<size_t>(other)]);
  m_chosenSelection = other;
  ShowParams();
}

void CAskImportFileFormatPage::OnUp() { Move(-1); }
void CAskImportFileFormatPage::OnDown() { Move(1); }

// The selection is kept in a member because ShowParams clears and refills the list widget, which
// loses its current row. Qt reports -1 when no row is current.
void CAskImportFileFormatPage::OnChosenSelection() {
  if (auto* chosen = GetDlgItemWidget<QListWidget>(IDC_CHOSEN)) m_chosenSelection = chosen->currentRow();
  fwUpdateMoveButtons(this, GetDlgItem(IDC_CHOSEN));
}

void CAskImportFileFormatPage::OnSelectTransform() {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, kTransformFamily, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
  if (!chosen) return;
  // Taken over before fwFreeFileDialog gives up the dialog's data. A cancelled dialog returned
  // earlier and left the former file in place.
  m_desc.xslFile = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  ShowParams();
}

// Writes the default style sheet to a file the user names and remembers that file. The outcome is
// reported either way, and the page is redrawn at the end to show the saved name or to clear it.
void CAskImportFileFormatPage::OnSaveTransform() {
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(this, kSaveTransformFamily, 0x8002);
  if (!chosen) return;
  // A copy of its own, since the message below needs the path after the dialog is freed and, on
  // failure, after the record's path is cleared.
  const std::string path = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  // Path and mode go into the record before the conversion is initialized, because the conversion
  // receives its settings through the record.
  m_desc.xslSavedFile = path;
  m_desc.xslMode = 3;
  XMLTransCtx conversion;
  CTX& ctx = *m_dbctx.Ctx();
  // The style sheet is created only when the initialization succeeded; either failure leads to the
  // same message.
  const bool saved = conversion.Initialize(m_dbctx, m_desc) == ST_OK && conversion.createDefaultXSL(2) == ST_OK;
  // Cleared on both outcomes: the result is reported below, and an error left standing could be
  // taken for that of a later operation.
  m_dbctx.ErrorDesc().Clear();
  if (saved) {
    fwReportFileDialogMessage(ctx, IDS_XSL_SAVED, &path);
  } else {
    // Takes back the mode and path set above, so the record does not point to a style sheet that
    // was not written.
    m_desc.xslMode = 1;
    m_desc.xslSavedFile.clear();
    fwReportFileDialogMessage(ctx, IDS_XSL_NOT_SAVED, &path);
  }
  ShowParams();
}

// --- Document Fields ---

BEGIN_MESSAGE_MAP(CAskImportAscFreeTextPage, CPropertyPage)
  ON_CBN_SELCHANGE(IDC_TEXT_FIELD, &CAskImportAscFreeTextPage::OnTextField)
  ON_CBN_SELCHANGE(IDC_NAME_FIELD, &CAskImportAscFreeTextPage::OnNameField)
  ON_BN_CLICKED(IDC_INCLUDE_PATH, &CAskImportAscFreeTextPage::OnIncludePath)
END_MESSAGE_MAP()

bool CAskImportAscFreeTextPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  QComboBox* text = fwComboOf(this, IDC_TEXT_FIELD);
  QComboBox* name = fwComboOf(this, IDC_NAME_FIELD);
  const CDBHeader* header = Header();
  if (text && name && header) {
    const bool sorted = SortFieldLists();
    // Fills a box with the fields of the given types. The field number goes in as item data, which
    // ComboRowOf searches and CollectParams reads back.
    const auto fill = [&](QComboBox* combo, std::initializer_list<uint8_t> types) {
      std::vector<std::pair<QString, uint16_t>> rows;
      for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
        // Despite its name, the mask holds the flags that shut a field out: one of them is enough
        // to skip the field.
        const FLDDEF* f = header->Field(fno);
        if ((f->flags & kImportableFieldFlags) || std::find(types.begin(), types.end(), f->type) == types.end()) continue;
        rows.emplace_back(QString::fromStdString(f->name), fno);
      }
      // Sorted by name on request; the stable sort leaves fields whose names compare equal in
      // order of their numbers.
      if (sorted) std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [label, fno] : rows) combo->addItem(label, fno);
    };
    text->clear();
    fill(text, {FT_TEXT, FT_RICH_TEXT});
    name->clear();
    // The row for "no name field" carries 0 and stands first, so a docNameField of 0 finds it like
    // any other field.
    name->addItem(fwStringText(IDS_NO_NAME_FIELD), 0);
    fill(name, {FT_TEXT, FT_RICH_TEXT, FT_IMAGE, FT_CODE});
    // The text goes somewhere: the first field offered unless one is chosen.
    if (ComboRowOf(text, m_desc.docTextField) < 0)
      m_desc.docTextField = text->count() ? static_cast<uint16_t>(text->itemData(0).toInt()) : 0;
    // A stored name field that the list does not offer, for instance because it is now read-only,
    // falls back to none.
    if (ComboRowOf(name, m_desc.docNameField) < 0) m_desc.docNameField = 0;
  }
  ShowParams();
  m_shown = true;
  return true;
}

// A name field that is not found selects row 0, the "none" row, while the text box is left without
// a selection. The path option is enabled only when there is a name field to receive it.
void CAskImportAscFreeTextPage::ShowParams() {
  if (!GetWidget()) return;
  if (QComboBox* text = fwComboOf(this, IDC_TEXT_FIELD)) text->setCurrentIndex(ComboRowOf(text, m_desc.docTextField));
  if (QComboBox* name = fwComboOf(this, IDC_NAME_FIELD))
    name->setCurrentIndex(std::max(0, ComboRowOf(name, m_desc.docNameField)));
  CheckDlgButton(IDC_INCLUDE_PATH, m_desc.docIncludePath ? 1 : 0);
  fwEnableDlgItems(this, m_desc.docNameField != 0, {IDC_INCLUDE_PATH});
}

// A box without a selection leaves the stored field unchanged instead of overwriting it with 0.
void CAskImportAscFreeTextPage::CollectParams() {
  if (!GetWidget()) return;
  if (QComboBox* text = fwComboOf(this, IDC_TEXT_FIELD); text && text->currentIndex() >= 0)
    m_desc.docTextField = static_cast<uint16_t>(text->currentData().toInt());
  if (QComboBox* name = fwComboOf(this, IDC_NAME_FIELD); name && name->currentIndex() >= 0)
    m_desc.docNameField = static_cast<uint16_t>(name->currentData().toInt());
  m_desc.docIncludePath = IsDlgButtonChecked(IDC_INCLUDE_PATH) ? 1 : 0;
}

void CAskImportAscFreeTextPage::OnTextField() { CollectParams(); }

void CAskImportAscFreeTextPage::OnNameField() {
  CollectParams();
  // Redrawn because the path option depends on the name field. The text field affects no other
  // control, so its handler only stores.
  ShowParams();
}

void CAskImportAscFreeTextPage::OnIncludePath() { CollectParams(); }

void CAskImportAscFreeTextPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate || !m_shown) return;
  CollectParams();
  // Text and name may not share a field. The test for 0 lets through an import without a name
  // field.
  if (m_desc.docNameField != 0 && m_desc.docNameField == m_desc.docTextField) {
    pDX->PrepareCtrl(IDC_NAME_FIELD);
    pDX->Fail(fwStringText(IDS_SAME_DOCUMENT_FIELDS));
  }
}

// --- Add/Replace Options ---

BEGIN_MESSAGE_MAP(CAskImportMatchPage, CPropertyPage)
  ON_BN_CLICKED(IDC_CHECK_MATCHES, &CAskImportMatchPage::OnChoice)
  ON_BN_CLICKED(IDC_UPDATE_ALL, &CAskImportMatchPage::OnChoice)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_MATCH_REJECT, IDC_MATCH_DELETE, &CAskImportMatchPage::OnMatchChoice)
  ON_BN_CLICKED(IDC_NO_MATCH_ACCEPT, &CAskImportMatchPage::OnChoice)
  ON_BN_CLICKED(IDC_NO_MATCH_REJECT, &CAskImportMatchPage::OnChoice)
  ON_BN_CLICKED(IDC_ADD, &CAskImportMatchPage::OnAdd)
  ON_LBN_DBLCLK(IDC_AVAILABLE, &CAskImportMatchPage::OnAdd)
  ON_BN_CLICKED(IDC_REMOVE, &CAskImportMatchPage::OnRemove)
  ON_LBN_DBLCLK(IDC_CHOSEN, &CAskImportMatchPage::OnRemove)
  ON_BN_CLICKED(IDC_REMOVE_ALL, &CAskImportMatchPage::OnRemoveAll)
  ON_LBN_SELCHANGE(IDC_CHOSEN, &CAskImportMatchPage::OnChosenSelection)
END_MESSAGE_MAP()

std::vector<uint16_t> CAskImportMatchPage::MatchList() const {
  // matchFields is an array of fixed size whose first 0 ends the list, so entries after a 0 are
  // not seen.
  std::vector<uint16_t> list;
  for (uint16_t fno : m_desc.matchFields) {
    if (!fno) break;
    list.push_back(fno);
  }
  return list;
}

void CAskImportMatchPage::SetMatchList(const std::vector<uint16_t>& list) {
  // The array is zeroed first, so a list shorter than the former one is properly ended and no old
  // entries remain behind it. Entries beyond the array's size are dropped.
  m_desc.matchFields = {};
  for (size_t i = 0; i < list.size() && i < m_desc.matchFields.size(); ++i) m_desc.matchFields[i] = list[i];
}

// The fields that can still be added: visible, term-indexed and not chosen yet. A document import
// gets an empty list, because its match field comes from the name field.
std::vector<uint16_t> CAskImportMatchPage::Candidates() const {
  std::vector<uint16_t> fields;
  const CDBHeader* header = Header();
  if (!header || IsDocumentImport()) return fields;
  const std::vector<uint16_t> chosen = MatchList();
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
    const FLDDEF* f = header->Field(fno);
    if ((f->flags & kMatchableFieldFlags) || !(f->indexFlags & IF_TERM)) continue;
    if (std::find(chosen.begin(), chosen.end(), fno) == chosen.end()) fields.push_back(fno);
  }
  return fields;
}

// Brings the match settings in line with the other pages. It has to run before ShowParams, which
// uses m_matchImpossible to enable the main check box.
void CAskImportMatchPage::ApplyRules() {
  const bool documents = IsDocumentImport();
  // Documents are matched by their name, so the name field takes the first place in the match
  // list; the entries after it are kept.
  if (documents && m_desc.docNameField) {
    std::vector<uint16_t> list = MatchList();
    if (list.empty())
      list.push_back(m_desc.docNameField);
    else
      list[0] = m_desc.docNameField;
    SetMatchList(list);
  }
  // Matching is ruled out by the express method, by a document import without a name field, and
  // when no field is chosen and none could be. A textbase without a term-indexed field is a case
  // of the last kind. The match mode is then reset, not just its check box disabled.
  m_matchImpossible = m_desc.method == IMPMETHOD_EXPRESS || (documents && !m_desc.docNameField) ||
                      (MatchList().empty() && Candidates().empty());
  if (m_matchImpossible) m_desc.match = IMPMATCH_NONE;
}

bool CAskImportMatchPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ApplyRules();
  ShowParams();
  m_shown = true;
  return true;
}

bool CAskImportMatchPage::OnSetActive() {
  // The other pages may have changed the method or the name field.
  ApplyRules();
  ShowParams();
  return CPropertyPage::OnSetActive();
}

void CAskImportMatchPage::ShowParams() {
  if (!GetWidget()) return;
  const IMPDESC& d = m_desc;
  const bool checking = d.match != IMPMATCH_NONE;
  CheckDlgButton(IDC_CHECK_MATCHES, checking);
  CheckDlgButton(IDC_UPDATE_ALL, d.updateAll ? 1 : 0);
  // Turns the mode into a radio index from 0 to 4: deleting is 6 - 2 = 4, which is control 3631 +
  // 4 = 3635. No matching, or an unknown value, gives 0, so "reject" is preselected when the user
  // ticks the main box.
  const int radio = d.match >= IMPMATCH_APPEND && d.match <= IMPMATCH_DELETE_RECORD ? d.match - IMPMATCH_REJECT : 0;
  for (int i = 0; i < 5; ++i) CheckDlgButton(IDC_MATCH_REJECT + i, i == radio);
  CheckDlgButton(IDC_NO_MATCH_ACCEPT, d.noMatch == IMPNOMATCH_ADD);
  CheckDlgButton(IDC_NO_MATCH_REJECT, d.noMatch != IMPNOMATCH_ADD);
  fwEnableDlgItems(this, !m_matchImpossible, {IDC_CHECK_MATCHES});
  fwEnableDlgItems(this, checking,
                   {IDC_UPDATE_ALL, IDC_MATCH_GROUP, IDC_NO_MATCH_GROUP, IDC_MATCH_REJECT, IDC_MATCH_APPEND,
                    IDC_MATCH_REPLACE_FIELDS, IDC_TERM_LABEL, IDC_MUST_MATCH_LABEL, IDC_AVAILABLE, IDC_CHOSEN});
  // Replacing or deleting the old record deletes it: only for a user who
  // may delete records.
  const bool mayDelete = !m_dbctx.TestState(STATE_NO_SCRIPT_DELETE);
  fwEnableDlgItems(this, checking && mayDelete, {IDC_MATCH_REPLACE_RECORD, IDC_MATCH_DELETE});
  // Together with the next line this closes the combinations that OnMatchChoice rules out: with
  // "delete" a record without a match cannot be accepted, and with "reject" it cannot be rejected.
  fwEnableDlgItems(this, checking && d.match != IMPMATCH_DELETE_RECORD, {IDC_NO_MATCH_ACCEPT});
  fwEnableDlgItems(this, checking && d.match != IMPMATCH_REJECT, {IDC_NO_MATCH_REJECT});

  auto* available = GetDlgItemWidget<QListWidget>(IDC_AVAILABLE);
  auto* chosen = GetDlgItemWidget<QListWidget>(IDC_CHOSEN);
  const CDBHeader* header = Header();
  if (available && chosen && header) {
    // Candidates leaves out what is already chosen, so both lists are refilled together after each
    // change.
    FillList(available, *header, Candidates(), SortFieldLists());
    // Stays in stored order: a row number here is an index into MatchList, which OnAdd and
    // OnRemove rely on.
    FillList(chosen, *header, MatchList(), false);
    if (m_chosenSelection >= chosen->count()) m_chosenSelection = chosen->count() - 1;
    if (m_chosenSelection >= 0) chosen->setCurrentRow(m_chosenSelection);
  }
  // In a document import the match list follows the name field, so the user cannot edit it here.
  const bool transfer = checking && !IsDocumentImport();
  fwEnableDlgItems(this, transfer && available && available->count() > 0, {IDC_ADD});
  fwEnableDlgItems(this, transfer && chosen && chosen->count() > 0, {IDC_REMOVE, IDC_REMOVE_ALL});
}

void CAskImportMatchPage::CollectParams() {
  if (!GetWidget()) return;
  IMPDESC& d = m_desc;
  // The reverse of ShowParams: radio index 2 is stored as mode 2 + 2 = 4. With the main box
  // cleared, the radios are ignored and the mode is "none".
  if (IsDlgButtonChecked(IDC_CHECK_MATCHES)) {
    int radio = 0;
    for (int i = 0; i < 5; ++i)
      if (IsDlgButtonChecked(IDC_MATCH_REJECT + i)) radio = i;
    d.match = static_cast<uint8_t>(IMPMATCH_REJECT + radio);
  } else {
    d.match = IMPMATCH_NONE;
  }
  d.updateAll = IsDlgButtonChecked(IDC_UPDATE_ALL) ? 1 : 0;
  d.noMatch = IsDlgButtonChecked(IDC_NO_MATCH_REJECT) ? IMPNOMATCH_REJECT : IMPNOMATCH_ADD;
}

void CAskImportMatchPage::OnChoice() {
  CollectParams();
  ShowParams();
}

void CAskImportMatchPage::OnMatchChoice(UINT id) {
  // Deleting the old record and rejecting the new one would lose both: a
  // record without a match is then rejected; rejecting a matching record
  // goes with accepting one without.
  if (id == IDC_MATCH_DELETE) {
    CheckDlgButton(IDC_NO_MATCH_ACCEPT, 0);
    CheckDlgButton(IDC_NO_MATCH_REJECT, 1);
  } else if (id == IDC_MATCH_REJECT) {
    CheckDlgButton(IDC_NO_MATCH_ACCEPT, 1);
    CheckDlgButton(IDC_NO_MATCH_REJECT, 0);
  }
  // Runs after the two buttons are set, because it stores what the controls show and then redraws
  // from the record.
  OnChoice();
}

void CAskImportMatchPage::OnAdd() {
  const uint16_t fno = RowField(GetDlgItemWidget<QListWidget>(IDC_AVAILABLE));
  if (!fno) return;
  std::vector<uint16_t> list = MatchList();
  // Tested before the insertion, since SetMatchList drops without a word what does not fit in the
  // array.
  if (list.size() >= kMaxMatchFields) {
    fwReportMessage(*m_dbctx.Ctx(), MB_ICONEXCLAMATION, IDS_TOO_MANY_MATCH_FIELDS, static_cast<int>(kMaxMatchFields));
    return;
  }
  const size_t at = m_chosenSelection >= 0 ? static_cast<size_t>(m_chosenSelection) + 1 : list.size();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), fno);
  SetMatchList(list);
  // The new field becomes the selected row, so the next one added is placed after it.
  m_chosenSelection = static_cast<int>(std::min(at, list.size() - 1));
  ShowParams();
}

// The selection keeps its number and so moves on to the following entry; ShowParams corrects it
// when the last row was removed.
void CAskImportMatchPage::OnRemove() {
  std::vector<uint16_t> list = MatchList();
  if (m_chosenSelection < 0 || static_cast<size_t>(m_chosenSelection) >= list.size()) return;
  list.erase(list.begin() + m_chosenSelection);
  SetMatchList(list);
  ShowParams();
}

void CAskImportMatchPage::OnRemoveAll() {
  SetMatchList({});
  m_chosenSelection = -1;
  ShowParams();
}

void CAskImportMatchPage::OnChosenSelection() {
  if (auto* chosen = GetDlgItemWidget<QListWidget>(IDC_CHOSEN)) m_chosenSelection = chosen->currentRow();
}

// A document import matches on its name field, and the Document Fields page offers fields without
// regard to their index. That is why the term index is tested here, and only when matching is on.
void CAskImportMatchPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate || !m_shown || !IsDocumentImport() || m_desc.match == IMPMATCH_NONE) return;
  const CDBHeader* header = Header();
  const FLDDEF* name = header && m_desc.docNameField ? header->Field(m_desc.docNameField) : nullptr;
  if (!name || !(name->indexFlags & IF_TERM)) {
    pDX->PrepareCtrl(IDC_CHECK_MATCHES);
    pDX->Fail(fwStringText(IDS_NAME_FIELD_NOT_INDEXED));
  }
}

// --- Strip Leading Spaces ---

BEGIN_MESSAGE_MAP(CAskImportTrimSpacesPage, CPropertyPage)
  ON_BN_CLICKED(IDC_TRIM, &CAskImportTrimSpacesPage::OnChoice)
END_MESSAGE_MAP()

bool CAskImportTrimSpacesPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ShowParams();
  m_shown = true;
  return true;
}

void CAskImportTrimSpacesPage::ShowParams() {
  // Only bit 0 of trim belongs to this box, as in the summary.
  if (GetWidget()) CheckDlgButton(IDC_TRIM, m_desc.trim & 1);
}

void CAskImportTrimSpacesPage::CollectParams() {
  if (!GetWidget()) return;
  // Replaces bit 0 and keeps the others: a trim of 6 becomes 7 when the box is ticked, and 7
  // becomes 6 when it is cleared.
  m_desc.trim = static_cast<uint8_t>((m_desc.trim & ~1u) | (IsDlgButtonChecked(IDC_TRIM) ? 1u : 0u));
}

void CAskImportTrimSpacesPage::OnChoice() { CollectParams(); }

// --- Import Method ---

BEGIN_MESSAGE_MAP(CAskImportMethodPage, CPropertyPage)
  ON_BN_CLICKED(IDC_INTERRUPTIBLE, &CAskImportMethodPage::OnInterruptible)
  ON_BN_CLICKED(IDC_EXPRESS, &CAskImportMethodPage::OnExpress)
  ON_BN_CLICKED(IDC_FILTER, &CAskImportMethodPage::OnFilter)
END_MESSAGE_MAP()

bool CAskImportMethodPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Corrects the record before ShowParams marks a radio, so an express choice that is not on offer
  // is neither shown nor kept.
  if (!imxExpressImportOffered(m_dbctx, m_desc)) {
    m_desc.method = IMPMETHOD_INTERRUPTIBLE;
    fwEnableDlgItems(this, 0, {IDC_EXPRESS, IDC_EXPRESS_GROUP, IDC_EXPRESS_HINT});
  }
  // The filter applies to documents and needs a filter mode other than 0; otherwise its controls
  // are disabled.
  fwEnableDlgItems(this, IsDocumentImport() && DocumentFilterMode(m_dbctx) != 0, {IDC_FILTER_GROUP, IDC_FILTER});
  // The hint tells what the express import does with the store in use.
  const CDBHeader* header = Header();
  fwSetDlgItemString(this, IDC_EXPRESS_HINT,
                     header && !header->sqlServer.empty() ? IDS_EXPRESS_HINT_SERVER : IDS_EXPRESS_HINT_FILE);
  ShowParams();
  m_shown = true;
  return true;
}

void CAskImportMethodPage::ShowParams() {
  if (!GetWidget()) return;
  CheckDlgButton(IDC_INTERRUPTIBLE, m_desc.method == IMPMETHOD_INTERRUPTIBLE);
  CheckDlgButton(IDC_EXPRESS, m_desc.method != IMPMETHOD_INTERRUPTIBLE);
  CheckDlgButton(IDC_FILTER, IsDocumentImport() && m_desc.docUseFilter ? 1 : 0);
}

// The method is not read from the radios: the two click handlers store it, because express may
// first need the user's consent.
void CAskImportMethodPage::CollectParams() {
  if (!GetWidget()) return;
  if (IsDocumentImport()) m_desc.docUseFilter = IsDlgButtonChecked(IDC_FILTER) ? 1 : 0;
}

void CAskImportMethodPage::OnInterruptible() {
  m_desc.method = IMPMETHOD_INTERRUPTIBLE;
  ShowParams();
}

// Express and matching exclude each other. If matching is on, the user is asked, and a yes turns
// it off together with the change of method.
void CAskImportMethodPage::OnExpress() {
  if (m_desc.match == IMPMATCH_NONE) {
    m_desc.method = IMPMETHOD_EXPRESS;
  } else if (fwAskQuestion(*m_dbctx.Ctx(), IDS_EXPRESS_NO_MATCHING) == IDYES) {
    m_desc.method = IMPMETHOD_EXPRESS;
    m_desc.match = IMPMATCH_NONE;
  }
  // Needed after a refusal too: the click has already marked the express radio, and this puts the
  // mark back on the method in the record.
  ShowParams();
}

void CAskImportMethodPage::OnFilter() { CollectParams(); }

// --- Validation ---

BEGIN_MESSAGE_MAP(CAskImportValidationPage, CPropertyPage)
  ON_BN_CLICKED(IDC_VALID_REJECT, &CAskImportValidationPage::OnChoice)
  ON_BN_CLICKED(IDC_VALID_ACCEPT, &CAskImportValidationPage::OnChoice)
  ON_BN_CLICKED(IDC_VALID_UPDATE, &CAskImportValidationPage::OnChoice)
END_MESSAGE_MAP()

bool CAskImportValidationPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ShowParams();
  m_shown = true;
  return true;
}

void CAskImportValidationPage::ShowParams() {
  if (!GetWidget()) return;
  // Any value other than the two accepting ones shows as "reject", which is also what
  // CollectParams stores when neither accepting radio is marked.
  CheckDlgButton(IDC_VALID_REJECT, m_desc.validation != IMPVALID_ACCEPT && m_desc.validation != IMPVALID_ACCEPT_AND_UPDATE);
  CheckDlgButton(IDC_VALID_ACCEPT, m_desc.validation == IMPVALID_ACCEPT);
  CheckDlgButton(IDC_VALID_UPDATE, m_desc.validation == IMPVALID_ACCEPT_AND_UPDATE);
}

void CAskImportValidationPage::CollectParams() {
  if (!GetWidget()) return;
  m_desc.validation = IsDlgButtonChecked(IDC_VALID_UPDATE)   ? IMPVALID_ACCEPT_AND_UPDATE
                      : IsDlgButtonChecked(IDC_VALID_ACCEPT) ? IMPVALID_ACCEPT
                                                             : IMPVALID_REJECT;
}

void CAskImportValidationPage::OnChoice() { CollectParams(); }

// --- Exception File ---

BEGIN_MESSAGE_MAP(CAskImportExceptFilePage, CPropertyPage)
  ON_BN_CLICKED(IDC_WRITE_EXCEPTIONS, &CAskImportExceptFilePage::OnChoice)
  ON_BN_CLICKED(IDC_EXCEPTION_FILE, &CAskImportExceptFilePage::OnChooseFile)
END_MESSAGE_MAP()

bool CAskImportExceptFilePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ShowParams();
  m_shown = true;
  return true;
}

void CAskImportExceptFilePage::ShowParams() {
  if (!GetWidget()) return;
  // Rejected records are always written, with their reasons: the page
  // chooses where.
  m_desc.writeExceptions |= 1;
  CheckDlgButton(IDC_WRITE_EXCEPTIONS, 1);
  // The box is shown ticked and disabled, since the user has no choice about it.
  if (CWnd* always = GetDlgItem(IDC_WRITE_EXCEPTIONS)) always->EnableWindow(false);
  CWnd* name = GetDlgItem(IDC_EXCEPTION_NAME);
  if (!name) return;
  if (!m_desc.exceptionFile.empty())
    fwSetPathText(name, m_desc.exceptionFile, std::string(), 0);
  else
    name->SetWindowText(QString());
}

// Unlike the other pages this one does not ask for a window, so PagesToData sets the bit even if
// the page was never opened.
void CAskImportExceptFilePage::CollectParams() { m_desc.writeExceptions |= 1; }

void CAskImportExceptFilePage::OnChoice() {
  CollectParams();
  ShowParams();
}

void CAskImportExceptFilePage::OnChooseFile() {
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(this, kExceptionFileFamily, 0x8002);
  if (!chosen) return;
  // A cancelled dialog returned above, so the former file name stays.
  m_desc.exceptionFile = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  ShowParams();
}

// --- the sheet and the dialog ---

CAskImportSheet::CAskImportSheet(IMPDESC& desc, CDBCtx& dbctx) : CProfiledSheet(QString()), params(desc, dbctx) {
  // A document import gets four pages and no profiles. The members for the other pages, the store
  // and the profile page stay null, which is why Pages and OnOK test the pointers.
  if (desc.kind == IMPKIND_DOCUMENT) {
    document = std::make_unique<CAskImportAscFreeTextPage>(desc, dbctx);
    match = std::make_unique<CAskImportMatchPage>(desc, dbctx);
    trim = std::make_unique<CAskImportTrimSpacesPage>(desc, dbctx);
    method = std::make_unique<CAskImportMethodPage>(desc, dbctx);
    // The sheet is given plain pointers; the members keep the ownership. The order of the calls is
    // the order of the tabs.
    AddPage(document.get());
    AddPage(match.get());
    AddPage(trim.get());
    AddPage(method.get());
    return;
  }
  format = std::make_unique<CAskImportFileFormatPage>(desc, dbctx);
  match = std::make_unique<CAskImportMatchPage>(desc, dbctx);
  validation = std::make_unique<CAskImportValidationPage>(desc, dbctx);
  exceptions = std::make_unique<CAskImportExceptFilePage>(desc, dbctx);
  trim = std::make_unique<CAskImportTrimSpacesPage>(desc, dbctx);
  method = std::make_unique<CAskImportMethodPage>(desc, dbctx);
  // Built before the profile page, which takes a reference to it.
  store = std::make_unique<CProfileStore>(kBaseName, dbctx, params);
  manage = std::make_unique<CManageProfilesDialog>(*this, *store);
  AddPage(format.get());
  AddPage(match.get());
  AddPage(validation.get());
  AddPage(exceptions.get());
  AddPage(trim.get());
  AddPage(method.get());
  AddPage(manage.get());
  // Starts from the profile used last; OnOK writes the current name back to the same place.
  store->SetCurrentName(desc.lastProfileName);
}

// The option pages that exist for this kind of import. The profile page is not among them, as it
// shows no options of the record.
std::vector<CAskImportPage*> CAskImportSheet::Pages() const {
  std::vector<CAskImportPage*> pages;
  for (CAskImportPage* page : std::initializer_list<CAskImportPage*>{
           format.get(), document.get(), match.get(), trim.get(), method.get(), validation.get(), exceptions.get()})
    if (page) pages.push_back(page);
  return pages;
}

// Redraws the pages after the record was changed from outside them, as when a profile is recalled.
// Pages without a window skip it and read the record when they open.
void CAskImportSheet::DataToPages() {
  for (CAskImportPage* page : Pages()) page->ShowParams();
}

void CAskImportSheet::PagesToData() {
  for (CAskImportPage* page : Pages()) page->CollectParams();
}

CAskImportDlg::CAskImportDlg(IMPDESC& desc, CDBCtx& dbctx, CWnd* parent)
    : CDialog(IDD, parent), m_desc(desc), m_dbctx(dbctx), m_sheet(desc, dbctx) {
  m_nIDHelp = kHelpTopic;
}

bool CAskImportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  fwInitEmbeddedSheet(this, &m_sheet);
  // The sheet must have been set up by the line above before it can be placed over the
  // placeholder.
  fwPlaceOverDlgItem(this, &m_sheet, IDC_PLACEHOLDER);
  fwSetDlgItemString(this, 0, m_desc.kind == IMPKIND_DOCUMENT ? IDS_TITLE_DOCUMENTS : IDS_TITLE_FILE);
  return true;
}

// Stores and checks first, then asks, and closes last. Each early return leaves the dialog open
// with the record as the pages have filled it.
void CAskImportDlg::OnOK() {
  CPropertyPage* page = m_sheet.GetActivePage();
  // Runs the data exchange of the page in front, whose checks can refuse. A page without a window
  // has no controls to check.
  if (page && page->GetWidget() && !page->UpdateData(true)) return;
  // Done whichever page is in front, so that the summary and the import see the typed delimiters;
  // likewise the match choices on the next line.
  if (m_sheet.format) m_sheet.format->ReadDelimiters();
  if (m_sheet.match) m_sheet.match->CollectParams();
  CTX& ctx = *m_dbctx.Ctx();
  // A profile name was entered but not saved. Anything but yes returns to the dialog, so the user
  // can still save the profile.
  if (m_sheet.manage && m_sheet.manage->GetWidget() && !m_sheet.manage->GetPendingName().isEmpty() &&
      fwAskQuestion(ctx, IDS_PROFILE_NOT_SAVED, m_sheet.manage->GetPendingName().toStdString()) != IDYES)
    return;
  // Comes after all storing, because the summary is made from the record and not from the
  // controls.
  if (fwAskQuestion(ctx, IDS_CONFIRM_IMPORT, imxImportSummary(ctx, m_desc)) != IDYES) return;
  // The name is kept only once the import is confirmed. A document import has no store and leaves
  // it untouched.
  if (m_sheet.store) m_desc.lastProfileName = m_sheet.store->GetCurrentName();
  EndDialog(IDOK);
}
