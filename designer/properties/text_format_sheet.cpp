// The Format tab and the text-formatting sheet.
#include "designer/properties/text_format_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "app/app_context.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/dialogs/gdi_utils.h"
#include "app/dialogs/large_text_editor_dlg.h"
#include "app/messages.h"
#include "designer/properties/box_properties_dlg.h"
#include "designer/properties/box_validators.h"
#include "designer/properties/designer_dlg.h"
#include "designer/properties/shared_pages.h"
#include "engine/calc.h"
#include "engine/header.h"
#include "engine/links.h"
#include "forms/box.h"
#include "forms/form_definition.h"
#include "forms/form_fonts.h"
#include "forms/surface/design_lists.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/log_font.h"
#include "platform/framework/message_box.h"

namespace {

// Several properties have a number of their own beside their control's: the numbering list is
// control 1060 but property 3541. Controls are read and filled by the first number, while State,
// Changed and Send take the second.
enum : int {
  IDC_PLACEHOLDER = 1003,
  IDC_ITEMS = 3107,
  // Numbering
  IDC_NUMBERING_LABEL = 3290,
  IDC_NUMBERING = 1060,
  PROP_NUMBERING = 3541,
  PROP_CONTINUOUS = 3565,
  // Font, Color
  IDC_BACKGROUND = 1084,
  IDC_SAMPLE_COLOUR = 1100,
  IDC_SAMPLE = 1107,
  IDC_UPPER = 1108,
  IDC_SELECT_COLOUR = 1109,
  IDC_SET_FONT = 3531,
  IDC_NOTE = 3291,
  PROP_UPPER = 3544,
  // Numbers, Dates
  IDC_NUMBER_FORMAT = 1055,
  IDC_NEGATIVE = 1056,
  IDC_EXAMPLE1 = 1088,
  IDC_EXAMPLE2 = 1089,
  IDC_DATE_EXAMPLE = 1090,
  IDC_OMIT_NUMBER = 1091,
  IDC_OMIT_DATE = 1092,
  IDC_DATE_FORMAT = 1059,
  PROP_FORMAT = 3534,
  PROP_DECIMALS = 3561,
  PROP_THOUSANDS = 3562,
  PROP_LEADING_ZERO = 3563,
  PROP_NEGATIVE = 3670,
  PROP_OMIT = 3673,
  // Added text
  IDC_BEGIN = 3555,
  IDC_SEPARATOR = 3558,
  IDC_ENLARGE_BEGIN = 1188,
  IDC_ENLARGE_SEPARATOR = 1190,
};

enum : uint16_t {
  IDS_APPLY_DIALOG_CHANGES = 16891,
  IDS_FORMAT_CAPTION = 33166,
  IDS_ENLARGE_BEGIN = 21366,
  IDS_ENLARGE_END = 21367,
  IDS_ENLARGE_SEPARATOR = 21368,
};

// The same limit is given to the edit fields and to the large text editor, so a text accepted in
// the editor also fits the field it is copied back to.
constexpr int kMostAddedText = 4096;
// The negative number above a thousand makes the minus style and the thousands separator visible
// in the example, and the fraction below one shows the effect of the leading zero.
constexpr double kExampleNumber = -1234.56;
constexpr double kExampleFraction = 0.789;

// Holds the replaceable source of the example date. It starts empty, and while it is empty Refresh
// formats the current date instead.
std::function<VDATE()>& ExampleDate() {
  static std::function<VDATE()> today;
  return today;
}

// Passes an item number of 0 or more through and turns any negative one into -1 before the lookup.
// Without a box the result is null, which disables the pages.
const FBOXITEM* ResolvedItem(const CBox* box, int item) {
  return box ? desResolveContentItem(box->m_items, item >= 0 ? item : -1) : nullptr;
}

}  // namespace

// --- Format words ---------------------------------------------------------------------------

uint16_t desNumberingFlags(int index) {
  // The position in this table is the row of the numbering list, so the two orders must agree. Row
  // 3 gives ITEMS_ROMAN with ITEMS_LOWER_CASE, and desNumberingIndex turns that back into 3.
  static constexpr uint16_t kFlags[] = {0, ITEMS_NUMBERED, ITEMS_ROMAN, ITEMS_ROMAN | ITEMS_LOWER_CASE, ITEMS_LETTERS,
                                        ITEMS_LETTERS | ITEMS_LOWER_CASE};
  return index >= 0 && index <= 5 ? kFlags[index] : 0;
}

// The lower-case flag counts only together with roman numbers or letters. ITEMS_NUMBERED is tested
// first and gives 1 whatever other flags are set.
int desNumberingIndex(uint16_t flags) {
  const bool lower = (flags & ITEMS_LOWER_CASE) != 0;
  if (flags & ITEMS_NUMBERED) return 1;
  if (flags & ITEMS_ROMAN) return lower ? 3 : 2;
  if (flags & ITEMS_LETTERS) return lower ? 5 : 4;
  return 0;
}

// Builds the format word from the list rows and checks. The details count only for format 2: with
// negative 2 and thousands set, the word is FMT_NUMBER, FMT_PARENTHESES and FMT_THOUSANDS
// together. A negative style of -1 adds no flag, and format 0 or -1 without omission gives 0.
uint16_t desNumberFormatWord(int format, bool omitText, int negative, bool thousands, bool leadingZero) {
  uint16_t word = 0;
  if (format == 1) word = FMT_CURRENCY;
  if (format == 2) {
    word = FMT_NUMBER;
    if (negative == 1) word |= FMT_TRAILING_MINUS;
    if (negative == 2) word |= FMT_PARENTHESES;
    if (thousands) word |= FMT_THOUSANDS;
    if (leadingZero) word |= FMT_LEADING_ZERO;
  }
  if (format != 0 && omitText) word |= FMT_OMIT_TEXT;
  return word;
}

// Row 2 with omitText gives FMT_DATE, DATEFMT_LONG and FMT_OMIT_TEXT. Row 0 and rows outside 1 to
// 3 give 0, so the omission flag is never stored without a format.
uint16_t desDateFormatWord(int format, bool omitText) {
  constexpr uint16_t kDate = FMT_DATE;  // of another enumeration than the date formats
  static constexpr uint16_t kWords[] = {0, kDate | DATEFMT_SHORT, kDate | DATEFMT_LONG, kDate | DATEFMT_LONG_NO_DAY};
  if (format <= 0 || format > 3) return 0;
  return kWords[format] | (omitText ? FMT_OMIT_TEXT : 0);
}

int desNumberFormatIndex(uint16_t word) { return (word & FMT_CURRENCY) ? 1 : (word & FMT_NUMBER) ? 2 : 0; }

// Looks at the date bits without testing FMT_DATE, so the caller has to know that the word belongs
// to a date. Load calls it only for items that IsDateItem accepts.
int desDateFormatIndex(uint16_t word) {
  return (word & DATEFMT_SHORT) ? 1 : (word & DATEFMT_LONG) ? 2 : (word & DATEFMT_LONG_NO_DAY) ? 3 : 0;
}

void desSetExampleDateSource(std::function<VDATE()> today) { ExampleDate() = std::move(today); }

// --- What the pages share -------------------------------------------------------------------

int CDesTextFmtPage::Uniform(int id) const { return m_surface ? m_surface->IsPropertyUniform(id) : 0; }

// Points the page at one item, at all items or at nothing, and drops edits that were not applied.
// The order matters: m_item and the states must be set before Load, which reads them, and Refresh
// then shows what Load stored.
int CDesTextFmtPage::SetContentItem(int item) {
  m_item = item;
  const FBOXITEM* read = item == DESITEM_NONE ? nullptr : ResolvedItem(FirstBox(), item);
  m_enabled = read != nullptr;
  // A single item agrees with itself, so its properties all count as loaded. For the whole
  // selection the surface says whether the items agree, and 0 marks a mixed property. A page with
  // no item to read has every state at 0.
  for (int id : Properties()) SetState(id, !m_enabled ? 0 : item >= 0 ? DESSTATE_LOADED : Uniform(id));
  if (read) Load(*read);
  m_modified = false;
  if (GetWidget()) Refresh();
  return 1;
}

// Beyond the base class's marking, the list handler is told of the edit, so the tab that holds the
// item list can learn that formatting is pending.
void CDesTextFmtPage::Changed(int id) {
  CDesPropertyPage::Changed(id);
  if (m_list) m_list->OnItemTyping();
}

// Sends to the shown item, or with -1 to all when no single item is shown. The Send() without
// arguments in the derived pages hides this overload, which is why they call it by its qualified
// name.
void CDesTextFmtPage::Send(int id, int32_t value, int32_t extra, const std::string& text) {
  PROPVALUE v;
  v.value = value;
  v.extra = extra;
  v.text = text;
  m_surface->SetProperty(id, v, m_item >= 0 ? m_item : -1);
}

// The shared half of applying: the typed values are taken over first, and a failure returns 0 with
// nothing sent and the states kept. The derived page's Send() then picks out the changed
// properties, after which they count as loaded.
int CDesTextFmtPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  if (m_enabled) Send();
  for (auto& [id, state] : m_states)
    if (state == DESSTATE_CHANGED) state = DESSTATE_LOADED;
  m_modified = false;
  return 1;
}

// --- Numbering ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBoxTextFmtItemNumberPage, CDesTextFmtPage)
  ON_CBN_SELCHANGE(IDC_NUMBERING, &CBoxTextFmtItemNumberPage::OnNumbering)
  ON_BN_CLICKED(PROP_CONTINUOUS, &CBoxTextFmtItemNumberPage::OnContinuous)
END_MESSAGE_MAP()

std::initializer_list<int> CBoxTextFmtItemNumberPage::Properties() const {
  // An initializer_list only refers to its array. Making it static keeps that array alive after
  // the return, and the same holds for the other pages' lists.
  static constexpr std::initializer_list<int> kIds = {PROP_NUMBERING, PROP_CONTINUOUS};
  return kIds;
}

void CBoxTextFmtItemNumberPage::Load(const FBOXITEM& item) {
  m_index = State(PROP_NUMBERING) ? desNumberingIndex(item.itemFlags) : -1;
  m_continuous = State(PROP_CONTINUOUS) ? ((item.itemFlags & ITEMS_CONTINUE_NUMBERING) ? 1 : 0) : 2;
}

void CBoxTextFmtItemNumberPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  fwEnableDlgItems(this, m_enabled, {IDC_NUMBERING_LABEL, IDC_NUMBERING, PROP_CONTINUOUS});
  ShowComboRow(IDC_NUMBERING, m_enabled ? m_index : -1);
  ShowCheck(PROP_CONTINUOUS, m_enabled ? m_continuous : 0);
  // Continued numbering needs a numbering style, so row 0 disables it again after the general
  // enabling above. A mixed style (-1) leaves it available.
  if (m_enabled) Enable(PROP_CONTINUOUS, m_index != 0);
}

void CBoxTextFmtItemNumberPage::OnNumbering() {
  if (m_filling) return;
  m_index = ComboRow(IDC_NUMBERING);
  Changed(PROP_NUMBERING);
  // Without numbering the continuation is cleared and its state set to unknown, so Send leaves it
  // out. Choosing a style while the continuation is mixed settles it as off: for two items that
  // differ in it, row 2 sends ITEMS_ROMAN and then a continuation of 0.
  if (m_index == 0) {
    SetState(PROP_CONTINUOUS, DESSTATE_UNKNOWN);
    m_continuous = 0;
  } else if (!State(PROP_CONTINUOUS)) {
    SetState(PROP_CONTINUOUS, DESSTATE_CHANGED);
    m_continuous = 0;
  }
  Refresh();
}

void CBoxTextFmtItemNumberPage::OnContinuous() {
  if (m_filling) return;
  m_continuous = Toggle(PROP_CONTINUOUS, m_continuous);
  Changed(PROP_CONTINUOUS);
}

void CBoxTextFmtItemNumberPage::Send() {
  // The tests for -1 and 2 keep a mixed value from being written over the items' own settings.
  if (State(PROP_NUMBERING) == DESSTATE_CHANGED && m_index >= 0) CDesTextFmtPage::Send(PROP_NUMBERING, desNumberingFlags(m_index));
  if (State(PROP_CONTINUOUS) == DESSTATE_CHANGED && m_continuous < 2) CDesTextFmtPage::Send(PROP_CONTINUOUS, m_continuous);
}

// --- Font, Color ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBoxTextFmtTextAttrPage, CDesTextFmtPage)
  ON_BN_CLICKED(IDC_SET_FONT, &CBoxTextFmtTextAttrPage::OnSetFont)
  ON_BN_CLICKED(IDC_UPPER, &CBoxTextFmtTextAttrPage::OnUpperCase)
  ON_BN_CLICKED(IDC_BACKGROUND, &CBoxTextFmtTextAttrPage::OnBackground)
  ON_BN_CLICKED(IDC_SELECT_COLOUR, &CBoxTextFmtTextAttrPage::OnSelectColor)
END_MESSAGE_MAP()

std::initializer_list<int> CBoxTextFmtTextAttrPage::Properties() const {
  static constexpr std::initializer_list<int> kIds = {IDC_SET_FONT, PROP_UPPER};
  return kIds;
}

bool CBoxTextFmtTextAttrPage::BackgroundOffered() const {
  return m_surface && m_surface->m_layoutKind != LAYOUT_TABULAR && !m_surface->TestSurfaceOption(SURF_WORK_IN_MARGIN);
}

// Runs after SetContentItem has set the states of the font and upper-case properties, and falls
// back to 0 or to the mixed value where the items differ.
void CBoxTextFmtTextAttrPage::Load(const FBOXITEM& item) {
  m_font = 0;
  m_colour = 0;
  if (State(IDC_SET_FONT)) {
    m_font = item.font;
    m_colour = item.color;
    if (const FORMFONT* entry = m_surface->GetFontEntry(m_font)) m_logFont = entry->description;
  }
  m_upper = State(PROP_UPPER) ? ((item.itemFlags & ITEMS_UPPER_CASE) ? 1 : 0) : 2;
  // The background is the box's, whatever item is shown.
  const CBox* box = FirstBox();
  // The two background ids are not in Properties(), so SetContentItem gives them no state. They
  // have to be set here, before the lines that test them.
  SetState(IDC_BACKGROUND, Uniform(IDC_BACKGROUND));
  m_background = State(IDC_BACKGROUND) && box ? ((box->m_flags & BOXF_OWN_BACKGROUND) ? 1 : 0) : 2;
  SetState(IDC_SAMPLE_COLOUR, Uniform(IDC_SAMPLE_COLOUR));
  m_backColour = desWindowColour();
  if (State(IDC_SAMPLE_COLOUR) && box) box->GetBackgroundColor(m_backColour, false);
}

void CBoxTextFmtTextAttrPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  fwEnableDlgItems(this, m_enabled, {IDC_SET_FONT, IDC_UPPER, IDC_BACKGROUND, IDC_SELECT_COLOUR, IDC_NOTE, IDC_SAMPLE});
  if (auto* sample = GetDlgItemWidget<QLabel>(IDC_SAMPLE)) {
    sample->clear();
    if (m_enabled && State(IDC_SET_FONT)) {
      const LogFont font = frmToLogFont(m_logFont);
      sample->setText(fwFormatFontDesc(font));
      sample->setFont(ToQFont(font));
    }
  }
  ShowCheck(IDC_UPPER, m_enabled ? m_upper : 0);
  ShowCheck(IDC_BACKGROUND, m_enabled ? m_background : 0);
  // This comes after the general enabling, which includes the background controls, and takes them
  // back where the layout offers no background.
  if (!BackgroundOffered()) {
    fwShowDlgItems(this, 0, {IDC_SAMPLE_COLOUR});
    fwEnableDlgItems(this, 0, {IDC_BACKGROUND, IDC_SELECT_COLOUR});
    return;
  }
  Enable(IDC_SELECT_COLOUR, m_enabled && State(IDC_BACKGROUND) && m_background == 1);
  fwShowDlgItems(this, State(IDC_SAMPLE_COLOUR) ? 1 : 0, {IDC_SAMPLE_COLOUR});
  if (State(IDC_SAMPLE_COLOUR)) desSetColorSample(this, 1, m_backColour, IDC_SAMPLE_COLOUR);
}

void CBoxTextFmtTextAttrPage::OnSetFont() {
  int state = State(IDC_SET_FONT);
  if (desChooseDesignFont(this, state, CF_EFFECTS, m_logFont, m_colour)) {
    // The surface's font number is what the items store, so the chosen description is turned into
    // one before Send can pass it on.
    m_font = m_surface->FindFont(m_logFont);
    m_surface->AddFontUse(m_font, m_colour, desWindowColour());
    Changed(IDC_SET_FONT);
    Refresh();
  }
  fwFocusDlgItem(this, IDC_SET_FONT);
}

void CBoxTextFmtTextAttrPage::OnUpperCase() {
  if (m_filling) return;
  m_upper = Toggle(IDC_UPPER, m_upper);
  Changed(PROP_UPPER);
}

void CBoxTextFmtTextAttrPage::OnBackground() {
  if (m_filling) return;
  m_background = Toggle(IDC_BACKGROUND, m_background);
  m_backColour = desWindowColour();
  if (const CBox* box = FirstBox()) box->GetBackgroundColor(m_backColour, false);
  // With several boxes the colour may have been mixed and its sample hidden. The loaded state
  // makes Refresh show the first box's colour, and Send passes that colour on if the background is
  // switched on.
  SetState(IDC_SAMPLE_COLOUR, DESSTATE_LOADED);
  Changed(IDC_BACKGROUND);
  Refresh();
  fwFocusDlgItem(this, IDC_SELECT_COLOUR);
}

void CBoxTextFmtTextAttrPage::OnSelectColor() {
  COLORREF colour = m_backColour;
  if (fwChooseColor(this, colour, 0) == 0) {
    m_backColour = colour;
    SetState(IDC_SAMPLE_COLOUR, DESSTATE_LOADED);
    Changed(IDC_SAMPLE_COLOUR);
    Refresh();
  }
  fwFocusDlgItem(this, IDC_SELECT_COLOUR);
}

void CBoxTextFmtTextAttrPage::Send() {
  auto changed = [this](int id) { return State(id) == DESSTATE_CHANGED; };
  if (changed(IDC_SET_FONT)) CDesTextFmtPage::Send(IDC_SET_FONT, m_font, static_cast<int32_t>(m_colour));
  if (changed(PROP_UPPER) && m_upper < 2) CDesTextFmtPage::Send(PROP_UPPER, m_upper, static_cast<int32_t>(m_colour));
  // The background belongs to the whole box.
  PROPVALUE v;
  // These calls go straight to the surface without an item number, unlike Send. If a colour is
  // chosen and the background then switched off, only the 0 is sent, because the second branch is
  // not reached.
  if (changed(IDC_BACKGROUND) && m_background < 2) {
    v.value = m_background;
    m_surface->SetProperty(IDC_BACKGROUND, v);
    if (m_background == 1) {
      v.value = static_cast<int32_t>(m_backColour);
      m_surface->SetProperty(IDC_SELECT_COLOUR, v);
    }
  } else if (changed(IDC_SAMPLE_COLOUR) && m_background == 1) {
    v.value = static_cast<int32_t>(m_backColour);
    m_surface->SetProperty(IDC_SELECT_COLOUR, v);
  }
}

// --- Numbers, Dates -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBoxTextFmtNumberFmtPage, CDesTextFmtPage)
  ON_CBN_SELCHANGE(IDC_NUMBER_FORMAT, &CBoxTextFmtNumberFmtPage::OnNumberFormat)
  ON_EN_CHANGE(PROP_DECIMALS, &CBoxTextFmtNumberFmtPage::OnDecimals)
  ON_CBN_SELCHANGE(IDC_NEGATIVE, &CBoxTextFmtNumberFmtPage::OnNegative)
  ON_BN_CLICKED(PROP_THOUSANDS, &CBoxTextFmtNumberFmtPage::OnThousands)
  ON_BN_CLICKED(PROP_LEADING_ZERO, &CBoxTextFmtNumberFmtPage::OnLeadingZero)
  ON_BN_CLICKED(IDC_OMIT_NUMBER, &CBoxTextFmtNumberFmtPage::OnOmitNumber)
  ON_CBN_SELCHANGE(IDC_DATE_FORMAT, &CBoxTextFmtNumberFmtPage::OnDateFormat)
  ON_BN_CLICKED(IDC_OMIT_DATE, &CBoxTextFmtNumberFmtPage::OnOmitDate)
END_MESSAGE_MAP()

std::initializer_list<int> CBoxTextFmtNumberFmtPage::Properties() const {
  static constexpr std::initializer_list<int> kIds = {PROP_FORMAT, PROP_DECIMALS, PROP_NEGATIVE, PROP_THOUSANDS,
                                                      PROP_LEADING_ZERO, PROP_OMIT, IDC_DATE_FORMAT, IDC_OMIT_DATE};
  return kIds;
}

// Decides between the date half and the number half of the page. An item whose variable,
// calculation or field cannot be found counts as no date.
bool CBoxTextFmtNumberFmtPage::IsDateItem(const FBOXITEM& item) const {
  switch (item.type) {
    case ITEM_VARIABLE:
      return item.varKind == VAR_DATE;
    case ITEM_CALC: {
      // runNumber counts from 1, so 3 reads table[2]. The bounds test comes first and rejects 0,
      // which would otherwise index before the start of the table.
      const auto& table = m_surface->Context().calculations;
      return item.runNumber >= 1 && item.runNumber <= table.size() && table[item.runNumber - 1].type == CT_DATE;
    }
    case ITEM_FIELD: {
      CDBCtx* db = m_surface->DbCtx();
      // A field reached through a link is defined in the linked database's header, not in that of
      // the form. Without a database or a header there is no field, and the item is treated as a
      // number.
      const CDBHeader* header = !db ? nullptr : item.linkField ? lnkGetLinkedTB(*db, item.linkField) : m_surface->GetHeader();
      const FLDDEF* field = header ? header->Field(item.field) : nullptr;
      return field && (field->type == FT_DATE || field->type == FT_COMP_DATE || field->type == FT_AUTO_DATE);
    }
    default:
      return false;
  }
}

void CBoxTextFmtNumberFmtPage::Load(const FBOXITEM& item) {
  // When the whole selection is shown the page stays on the number half, even if the items are
  // dates, because the date test applies to a single item.
  m_date = m_item >= 0 && IsDateItem(item);
  const uint16_t word = item.numberFlags;
  if (m_date) {
    m_dateFormat = desDateFormatIndex(word);
    m_omitDate = (word & FMT_OMIT_TEXT) ? 1 : 0;
    SetState(IDC_DATE_FORMAT, DESSTATE_LOADED);
    SetState(IDC_OMIT_DATE, DESSTATE_LOADED);
    return;
  }
  m_format = State(PROP_FORMAT) ? desNumberFormatIndex(word) : -1;
  m_omit = State(PROP_OMIT) ? ((word & FMT_OMIT_TEXT) ? 1 : 0) : 2;
  // The decimals have no mixed value, so the first item's count is taken even if the items differ.
  // Refresh leaves the field empty in that case, as the state is 0.
  m_decimals = item.decimals;
  m_negative = !State(PROP_NEGATIVE) ? -1 : (word & FMT_TRAILING_MINUS) ? 1 : (word & FMT_PARENTHESES) ? 2 : 0;
  m_thousands = State(PROP_THOUSANDS) ? ((word & FMT_THOUSANDS) ? 1 : 0) : 2;
  m_leadingZero = State(PROP_LEADING_ZERO) ? ((word & FMT_LEADING_ZERO) ? 1 : 0) : 2;
}

// Used both for the examples and for sending. The comparisons with 1 make a mixed check (2) count
// as off: format 2 with mixed thousands gives FMT_NUMBER without FMT_THOUSANDS.
uint16_t CBoxTextFmtNumberFmtPage::Word() const {
  if (m_date) return desDateFormatWord(m_dateFormat, m_omitDate == 1);
  return desNumberFormatWord(m_format, m_omit == 1, m_negative, m_thousands == 1, m_leadingZero == 1);
}

void CBoxTextFmtNumberFmtPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  // The examples and decimals are cleared first because the code below fills them only under
  // conditions, and old text would otherwise remain after a change to no format.
  for (int id : {IDC_EXAMPLE1, IDC_EXAMPLE2, IDC_DATE_EXAMPLE, PROP_DECIMALS}) SetDlgItemText(id, QString());
  const bool numbers = m_enabled && !m_date;
  const bool dates = m_enabled && m_date;
  // Enables or disables each half as a whole. The chosen format narrows this further down, so that
  // order has to stay.
  fwEnableDlgItems(this, numbers, {3290, 3294, IDC_NUMBER_FORMAT, 3293, PROP_DECIMALS, 3295, IDC_NEGATIVE, PROP_THOUSANDS,
                                   PROP_LEADING_ZERO, IDC_OMIT_NUMBER, 3591});
  fwEnableDlgItems(this, dates, {3291, 3296, IDC_DATE_FORMAT, IDC_OMIT_DATE, 3292});
  ShowComboRow(IDC_NUMBER_FORMAT, numbers ? m_format : -1);
  ShowComboRow(IDC_NEGATIVE, numbers && m_format == 2 ? m_negative : -1);
  ShowCheck(PROP_THOUSANDS, numbers && m_format == 2 ? m_thousands : 0);
  ShowCheck(PROP_LEADING_ZERO, numbers && m_format == 2 ? m_leadingZero : 0);
  ShowCheck(IDC_OMIT_NUMBER, numbers ? m_omit : 0);
  ShowComboRow(IDC_DATE_FORMAT, dates ? m_dateFormat : -1);
  ShowCheck(IDC_OMIT_DATE, dates ? m_omitDate : 0);
  if (numbers) {
    Enable(IDC_OMIT_NUMBER, m_format > 0);
    fwEnableDlgItems(this, m_format == 2, {3293, PROP_DECIMALS, 3295, IDC_NEGATIVE, PROP_THOUSANDS, PROP_LEADING_ZERO});
    if (State(PROP_DECIMALS)) SetDlgItemText(PROP_DECIMALS, QString::number(m_decimals));
    const uint16_t word = Word();
    // A word of 0 means no format, and the formatting functions need the engine context, so
    // without either the examples stay empty.
    if (word && m_format >= 0 && g_engineCtx) {
      std::string one, two;
      intlFormatNumber(*g_engineCtx, kExampleNumber, word, m_decimals, one);
      intlFormatNumber(*g_engineCtx, kExampleFraction, word, m_decimals, two);
      SetDlgItemText(IDC_EXAMPLE1, QString::fromStdString(one).left(18));
      SetDlgItemText(IDC_EXAMPLE2, QString::fromStdString(two).left(14));
    }
  }
  if (dates) {
    Enable(IDC_OMIT_DATE, m_dateFormat > 0);
    const uint16_t word = Word();
    if (word && g_engineCtx) {
      std::string today;
      // A source set through desSetExampleDateSource takes precedence over the current date.
      if (ExampleDate()) intlFormatDate(*g_engineCtx, ExampleDate()(), word, today);
      else intlFormatCurrentDate(*g_engineCtx, today, word);
      SetDlgItemText(IDC_DATE_EXAMPLE, QString::fromStdString(today).left(39));
    }
  }
}

void CBoxTextFmtNumberFmtPage::OnNumberFormat() {
  if (m_filling) return;
  const int format = ComboRow(IDC_NUMBER_FORMAT);
  if (format == m_format) return;
  UpdateData(true);
  // The previous format is needed below: the omission setting is kept when changing between
  // formats 1 and 2, and reset when coming from none or from a mixed format.
  const int from = m_format;
  m_negative = -1;
  m_thousands = m_leadingZero = 0;
  // The details of the old format are forgotten first, so a change to format 0 or 1 leaves none of
  // them marked as changed.
  for (int id : {PROP_DECIMALS, PROP_NEGATIVE, PROP_THOUSANDS, PROP_LEADING_ZERO}) SetState(id, DESSTATE_UNKNOWN);
  if (format == 0) {
    SetState(PROP_OMIT, DESSTATE_UNKNOWN);
    m_omit = 0;
  } else if (format == 1 && from != 2) {
    m_omit = 0;
    SetState(PROP_OMIT, DESSTATE_CHANGED);
  } else if (format == 2) {
    m_decimals = 0;
    m_negative = 0;
    // Number format starts with fresh details. From format 0 to 2 gives no decimals, negative
    // style 0, both checks off and omission off. The nonzero state of the decimals also lets
    // Refresh show the 0.
    for (int id : {PROP_DECIMALS, PROP_NEGATIVE, PROP_THOUSANDS, PROP_LEADING_ZERO}) SetState(id, DESSTATE_CHANGED);
    if (from != 1) {
      m_omit = 0;
      SetState(PROP_OMIT, DESSTATE_CHANGED);
    }
  }
  m_format = format;
  Changed(PROP_FORMAT);
  Refresh();
}

void CBoxTextFmtNumberFmtPage::OnDecimals() {
  if (m_filling) return;
  // Marking comes before UpdateData because DoDataExchange reads the field only when its state is
  // changed. If the exchange fails there is no Refresh, so what the user typed is not overwritten.
  Changed(PROP_DECIMALS);
  if (UpdateData(true)) Refresh();
}

void CBoxTextFmtNumberFmtPage::OnNegative() {
  if (m_filling) return;
  const int negative = ComboRow(IDC_NEGATIVE);
  // Choosing the row already shown is no edit and must not mark the page as changed.
  if (negative == m_negative) return;
  m_negative = negative;
  Changed(PROP_NEGATIVE);
  Refresh();
}

void CBoxTextFmtNumberFmtPage::OnThousands() {
  if (m_filling) return;
  m_thousands = Toggle(PROP_THOUSANDS, m_thousands);
  Changed(PROP_THOUSANDS);
  Refresh();
}

void CBoxTextFmtNumberFmtPage::OnLeadingZero() {
  if (m_filling) return;
  m_leadingZero = Toggle(PROP_LEADING_ZERO, m_leadingZero);
  Changed(PROP_LEADING_ZERO);
  Refresh();
}

void CBoxTextFmtNumberFmtPage::OnOmitNumber() {
  if (m_filling) return;
  m_omit = Toggle(IDC_OMIT_NUMBER, m_omit);
  Changed(PROP_OMIT);
  Refresh();
}

void CBoxTextFmtNumberFmtPage::OnDateFormat() {
  if (m_filling) return;
  const int format = ComboRow(IDC_DATE_FORMAT);
  if (format == m_dateFormat) return;
  m_dateFormat = format;
  Changed(IDC_DATE_FORMAT);
  // Without a date format there is nothing for the omission to apply to, so it is switched off
  // along with the format.
  if (format == 0) {
    m_omitDate = 0;
    SetState(IDC_OMIT_DATE, DESSTATE_CHANGED);
  }
  Refresh();
}

void CBoxTextFmtNumberFmtPage::OnOmitDate() {
  if (m_filling) return;
  m_omitDate = Toggle(IDC_OMIT_DATE, m_omitDate);
  Changed(IDC_OMIT_DATE);
  Refresh();
}

void CBoxTextFmtNumberFmtPage::DoDataExchange(CDataExchange* pDX) {
  // Only decimals the user edited are checked. An untouched field may be empty because the items
  // differ, and reading it would put one value in place of theirs.
  if (!pDX->m_bSaveAndValidate || Discarding() || m_date || State(PROP_DECIMALS) != DESSTATE_CHANGED) return;
  const QString text = GetDlgItemText(PROP_DECIMALS).trimmed();
  // An emptied field means that no count is chosen: the unknown state keeps Send from sending the
  // decimals, and the items keep their own.
  if (text.isEmpty()) {
    SetState(PROP_DECIMALS, DESSTATE_UNKNOWN);
    return;
  }
  int32_t decimals = 0;
  // The count must be a valid number without a minus sign and at most 255, so 256 is refused even
  // if the validator accepts it.
  if (!desValidateUnitValue(this, PROP_DECIMALS, text, decimals, 0, false) || decimals > 255) {
    pDX->PrepareCtrl(PROP_DECIMALS);
    pDX->Fail();
  }
  m_decimals = decimals;
}

// A changed format is sent as one whole word with the decimals, which covers the details, so
// nothing else follows. Otherwise just the edited details are sent, and a selection with mixed
// thousands keeps them when only the decimals change.
void CBoxTextFmtNumberFmtPage::Send() {
  auto changed = [this](int id) { return State(id) == DESSTATE_CHANGED; };
  if (changed(PROP_FORMAT) || changed(IDC_DATE_FORMAT)) {
    CDesTextFmtPage::Send(PROP_FORMAT, Word(), m_decimals);
    return;
  }
  const uint16_t word = Word();
  if (changed(PROP_DECIMALS)) CDesTextFmtPage::Send(PROP_DECIMALS, m_decimals);
  if (changed(PROP_NEGATIVE)) CDesTextFmtPage::Send(PROP_NEGATIVE, word);
  if (changed(PROP_THOUSANDS)) CDesTextFmtPage::Send(PROP_THOUSANDS, m_thousands == 1);
  if (changed(PROP_LEADING_ZERO)) CDesTextFmtPage::Send(PROP_LEADING_ZERO, m_leadingZero == 1);
  if (changed(PROP_OMIT) && m_omit < 2) CDesTextFmtPage::Send(PROP_OMIT, m_omit == 1 ? FMT_OMIT_TEXT : 0);
  // The date half has its own check box and state, but its omission is stored under the same
  // property as that of the numbers.
  if (changed(IDC_OMIT_DATE)) CDesTextFmtPage::Send(PROP_OMIT, m_omitDate == 1 ? FMT_OMIT_TEXT : 0);
}

// --- Added text -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBoxTextFmtAddedTextPage, CDesTextFmtPage)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_BEGIN, IDC_SEPARATOR, &CBoxTextFmtAddedTextPage::OnText)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_ENLARGE_BEGIN, IDC_ENLARGE_SEPARATOR, &CBoxTextFmtAddedTextPage::OnEnlarge)
END_MESSAGE_MAP()

std::initializer_list<int> CBoxTextFmtAddedTextPage::Properties() const {
  static constexpr std::initializer_list<int> kIds = {3555, 3556, 3557, 3558};
  return kIds;
}

bool CBoxTextFmtAddedTextPage::OnInitDialog() {
  CDesTextFmtPage::OnInitDialog();
  for (int id = IDC_BEGIN; id <= IDC_SEPARATOR; ++id)
    if (auto* edit = GetDlgItemWidget<QLineEdit>(id)) edit->setMaxLength(kMostAddedText);
  return true;
}

void CBoxTextFmtAddedTextPage::Load(const FBOXITEM& item) {
  // The order must match the ids 3555 to 3558, since the index is added to IDC_BEGIN: the
  // punctuation, index 2, belongs to 3557. A text that differs between the items is shown empty.
  const std::string* texts[] = {&item.beginText, &item.endText, &item.punctuation, &item.separator};
  for (int i = 0; i < 4; ++i) m_texts[i] = State(IDC_BEGIN + i) ? QString::fromStdString(*texts[i]) : QString();
}

void CBoxTextFmtAddedTextPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  for (int i = 0; i < 4; ++i) SetDlgItemText(IDC_BEGIN + i, m_enabled ? m_texts[i] : QString());
  fwEnableDlgItems(this, m_enabled, {IDC_BEGIN, 3556, 3557, IDC_SEPARATOR, IDC_ENLARGE_BEGIN, 1189, IDC_ENLARGE_SEPARATOR});
}

void CBoxTextFmtAddedTextPage::OnText(UINT id) {
  if (m_filling) return;
  // The message map passes only ids from 3555 to 3558, which keeps the index between 0 and 3.
  m_texts[id - IDC_BEGIN] = GetDlgItemText(static_cast<int>(id));
  Changed(static_cast<int>(id));
}

void CBoxTextFmtAddedTextPage::OnEnlarge(UINT id) {
  // The buttons 1188, 1189 and 1190 belong to the fields 3555, 3556 and 3558. The punctuation
  // field 3557 has no button, so the numbers cannot be derived from each other by a fixed
  // distance.
  const int edit = id == IDC_ENLARGE_BEGIN ? IDC_BEGIN : id == IDC_ENLARGE_SEPARATOR ? IDC_SEPARATOR : 3556;
  const UINT caption = id == IDC_ENLARGE_BEGIN ? IDS_ENLARGE_BEGIN : id == IDC_ENLARGE_SEPARATOR ? IDS_ENLARGE_SEPARATOR : IDS_ENLARGE_END;
  QString text = GetDlgItemText(edit);
  const QString before = text;
  CLargeTextEditorDlg editor(this);
  editor.SetText(caption, text, kMostAddedText);
  if (editor.DoModal() == IDOK && text != before) SetDlgItemText(edit, text);  // EN_CHANGE marks it
}

// The state decides and not the content, so a text the user has emptied is sent as well and clears
// the one in the item.
void CBoxTextFmtAddedTextPage::Send() {
  for (int i = 0; i < 4; ++i)
    if (State(IDC_BEGIN + i) == DESSTATE_CHANGED) CDesTextFmtPage::Send(IDC_BEGIN + i, 0, 0, m_texts[i].toStdString());
}

// --- The text-formatting sheet --------------------------------------------------------------

CDesBoxTextFmt::CDesBoxTextFmt() : CPropertySheet(IDS_FORMAT_CAPTION) {
  AddPage(&m_numbering);
  AddPage(&m_font);
  AddPage(&m_numbers);
  AddPage(&m_added);
}

// Must run before an item is set, because the pages read their properties through the surface.
// They get this inner sheet as their sheet, while the list handler is the object to be told about
// edits.
void CDesBoxTextFmt::Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CContListHandler* list) {
  for (CDesTextFmtPage* page : std::initializer_list<CDesTextFmtPage*>{&m_numbering, &m_font, &m_numbers, &m_added}) {
    page->Attach(surface, dialog, this);
    page->SetListHandler(list);
  }
}

// Hidden pages receive the item too, so all four stay on the same one. Each page drops its
// unapplied edits here, so anything worth keeping has to go through ApplyAll first.
int CDesBoxTextFmt::SetContentItem(int item) {
  for (CDesTextFmtPage* page : std::initializer_list<CDesTextFmtPage*>{&m_numbering, &m_font, &m_numbers, &m_added})
    page->SetContentItem(item);
  return 1;
}

// Stops at the first page that refuses and brings it to the front. The pages before it have
// already sent their changes, and these are not taken back.
int CDesBoxTextFmt::ApplyAll() {
  for (CDesTextFmtPage* page : std::initializer_list<CDesTextFmtPage*>{&m_numbering, &m_font, &m_numbers, &m_added})
    if (!page->ApplyChanges()) {
      SetActivePage(page);
      return 0;
    }
  return 1;
}

// --- The Format tab -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesBoxTextFmtPage, CDesPropertyPage)
  ON_LBN_SELCHANGE(IDC_ITEMS, &CDesBoxTextFmtPage::OnSelect)
END_MESSAGE_MAP()

void CDesBoxTextFmtPage::Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CPropertySheet* sheet) {
  CDesPropertyPage::Attach(surface, dialog, sheet);
  // The tab passes itself as the list handler, so edits on the inner pages are reported to the
  // page that owns the item list.
  m_format.Attach(surface, dialog, this);
}

bool CDesBoxTextFmtPage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  if (fwInitEmbeddedSheet(this, &m_format)) fwPlaceOverDlgItem(this, &m_format, IDC_PLACEHOLDER);
  return true;
}

// Refills the item list for the current selection and loads the formatting of one row. While
// m_loading is set, TakeRow does not report the row to the sheet.
void CDesBoxTextFmtPage::Retarget(bool keepRow) {
  const int row = keepRow ? m_row : 0;
  m_loading = true;
  m_formatPending = false;
  CBox* box = FirstBox();
  auto* list = GetWidget() ? GetDlgItemWidget<QListWidget>(IDC_ITEMS) : nullptr;
  if (list && m_surface && m_surface->DbCtx()) {
    static const std::vector<FBOXITEM> kNone;
    m_inSelect = true;  // the refill's own selection is not the user's
    desFillContentItemList(*m_surface->DbCtx(), this, GetDlgItem(IDC_ITEMS),
                           box && SelectedCount() == 1 ? &box->m_items : &kNone, true, true);
    m_inSelect = false;
    m_row = -1;
    // A kept row that no longer exists falls back to the first: row 4 in a list of three becomes
    // 0. If the list is empty, TakeRow finds no item for row 0 and the pages are disabled.
    const int chosen = row >= 0 && row < list->count() ? row : 0;
    {
      const QSignalBlocker block(list);
      // Signals are blocked so that this does not reach OnSelect, and TakeRow is called directly
      // afterwards.
      list->setCurrentRow(chosen);
    }
    TakeRow(chosen);
  } else {
    m_row = -1;
    // Before the window exists the pages still need a target. One box with items gives item 0,
    // several boxes or an empty box give all items, and no box gives none.
    m_format.SetContentItem(box ? (SelectedCount() == 1 && !box->m_items.empty() ? 0 : DESITEM_ALL) : DESITEM_NONE);
  }
  m_formatPending = false;
  m_loading = false;
}

void CDesBoxTextFmtPage::Refresh() {
  if (GetWidget()) UpdateData(false);
}

bool CDesBoxTextFmtPage::HasCurrentItem() {
  auto* list = GetWidget() ? GetDlgItemWidget<QListWidget>(IDC_ITEMS) : nullptr;
  // The selection is asked for rather than the current row, because a Qt list can have a current
  // row with nothing selected.
  return list && !list->selectedItems().isEmpty();
}

void CDesBoxTextFmtPage::OnSelect() {
  if (m_inSelect) return;
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ITEMS);
  if (!list) return;
  const int row = list->selectedItems().isEmpty() ? -1 : list->currentRow();
  m_inSelect = true;
  // The question comes up only when leaving one row for a different one with edits pending.
  // Answering anything but yes goes on to TakeRow, which reloads the pages and so drops the edits.
  if (row >= 0 && row != m_row && m_row >= 0 && m_formatPending) {
    if (desAskQuestion(IDS_APPLY_DIALOG_CHANGES) == IDYES) {
      if (!m_format.ApplyAll()) {
        // The formatting the user could not apply stays with its row.
        const QSignalBlocker block(list);
        list->setCurrentRow(m_row);
        m_inSelect = false;
        return;
      }
      if (m_surface) m_surface->AfterPropertiesApplied();
    }
  }
  TakeRow(row);
  m_inSelect = false;
}

// Makes a row the current one: the pages load its item, the sheet is told unless a load is
// running, and nothing is pending afterwards. The item number comes from the row's data, since a
// row's position need not equal it, and a row outside the list stands for no item.
void CDesBoxTextFmtPage::TakeRow(int row) {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ITEMS);
  const int item = list && row >= 0 && row < list->count() ? list->item(row)->data(Qt::UserRole).toInt() : DESITEM_NONE;
  m_format.SetContentItem(item);
  if (!m_loading)
    if (auto* sheet = dynamic_cast<CDesBoxPropertiesSheet*>(m_sheet)) sheet->NotifyItemSelected(item);
  m_row = row;
  m_formatPending = false;
}

// Follows a selection made elsewhere in the dialog. It does nothing while a selection is already
// being handled here, which stops the pages from calling each other in a circle.
void CDesBoxTextFmtPage::SelectItem(int item) {
  if (!GetWidget() || m_inSelect) return;
  auto* list = GetDlgItemWidget<QListWidget>(IDC_ITEMS);
  const int before = list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
  desSyncListSelectionByData(GetDlgItem(IDC_ITEMS), item);
  // The pages follow the row, without telling the Contents page back.
  if (list && (list->selectedItems().isEmpty() ? -1 : list->currentRow()) != before) {
    m_loading = true;
    OnSelect();
    m_loading = false;
  }
}

// The edits stay pending if a page refuses, so moving to another row still asks about them.
int CDesBoxTextFmtPage::ApplyChanges() {
  if (!m_format.ApplyAll()) return 0;
  m_formatPending = false;
  return 1;
}

bool CDesBoxTextFmtPage::ValidatePage() {
  // Only the inner page in front is validated here, while ApplyAll goes through all four. With no
  // active page there is nothing to hold the user back.
  CDesPropertyPage* page = m_format.ActiveDesPage();
  return !page || page->ValidatePage();
}

int CDesBoxTextFmtPage::HelpTopic() const {
  CDesPropertyPage* page = m_format.ActiveDesPage();
  return page ? page->HelpTopic() : 0;
}
