// The computed and automatic field pages.
#include "admin/field_calc_pages.h"

#include <QSpinBox>

#include "admin/field_dialog.h"
#include "admin/structure_changes.h"
#include "app/dialogs/large_text_editor_dlg.h"
#include "app/messages.h"
#include "engine/calc.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "platform/framework/control_notify.h"

namespace {

// Checks a radio of a group by code, or none.
void CheckRadio(CFieldSheetPage& page, std::initializer_list<int> ids, int chosen) {
  // A `chosen` that is not among the ids clears the whole group: the Automatic Date page passes 0
  // for its time radios when the field keeps the date alone.
  for (const int id : ids) page.SetCheck(id, id == chosen ? 1 : 0);
}

// `radio` is the offset from IDC_SHORT: 0 short, 1 long, 2 long without the day. Other values fall
// back to short.
uint16_t DateFormatOf(int radio) { return radio == 1 ? DATEFMT_LONG : radio == 2 ? DATEFMT_LONG_NO_DAY : DATEFMT_SHORT; }

// The inverse of DateFormatOf. The long bit is tested first, so it wins if both bits are set, and
// a word with neither bit, 0 included, shows as short.
int DateRadioOf(uint16_t word) { return (word & DATEFMT_LONG) ? 1 : (word & DATEFMT_LONG_NO_DAY) ? 2 : 0; }

}  // namespace

std::string admNumberExample(const CTX& ctx, double value, uint16_t format, int decimals) {
  std::string out;
  intlFormatNumber(ctx, value, format, decimals, out);
  return out;
}

// --- the formula ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFieldTypeFormulaPage, CFieldSheetPage)
  ON_EN_CHANGE(IDC_FORMULA, &CFieldTypeFormulaPage::OnFormulaChange)
  ON_BN_CLICKED(IDC_ENLARGE, &CFieldTypeFormulaPage::OnEnlarge)
END_MESSAGE_MAP()

uint16_t CFieldTypeFormulaPage::FormatWord() const {
  // get_if yields null while the definition holds the record of another type; the format then
  // counts as 0 instead of being read from the wrong alternative.
  const auto* calc = std::get_if<CALCINFO>(&Work().typeInfo);
  return calc ? calc->format : 0;
}

// Runs on each redraw, also those a format button causes through Refresh. Text typed but not yet
// applied must survive these, so the stored formula is put in the box only while m_formulaEdited
// is false; a new field drops that mark first.
void CFieldTypeFormulaPage::ShowFormula(bool newField) {
  if (newField) m_formulaEdited = false;
  if (!Shown() || m_formulaEdited) return;
  const auto* calc = std::get_if<CALCINFO>(&Work().typeInfo);
  // Setting the text can raise the same change notification as typing. While m_showing is set,
  // OnFormulaChange ignores it, so a redraw does not mark the page as edited.
  m_showing = true;
  SetText(IDC_FORMULA, QString::fromStdString(calc ? calc->formula : std::string()));
  m_showing = false;
}

void CFieldTypeFormulaPage::OnFormulaChange() {
  if (m_showing) return;
  m_formulaEdited = true;
  // Tells the dialog there is something to apply: it updates Change and makes DoAdd and DoChange
  // call ApplyEdits.
  m_dlg->SetPageModified();
}

void CFieldTypeFormulaPage::OnEnlarge() {
  QString text = GetDlgItemText(IDC_FORMULA);
  CLargeTextEditorDlg editor(this);
  editor.SetText(m_captionId, text, m_limit);
  // Leaving the editor without OK, or with the text untouched, keeps both the box and the edit
  // mark as they were.
  if (editor.DoModal() != IDOK || !editor.Changed()) return;
  // The notification is muted here as in ShowFormula, so the edit mark and the dialog's modified
  // state are set by hand below.
  m_showing = true;
  SetText(IDC_FORMULA, text);
  m_showing = false;
  m_formulaEdited = true;
  m_dlg->SetPageModified();
}

// Checks the typed formula and records it in the pending changes. On false the focus is in the
// formula box and m_formulaEdited stays set, so the next apply checks the text again.
bool CFieldTypeFormulaPage::ApplyEdits() {
  if (!m_formulaEdited || !Shown()) return true;
  const std::string text = GetDlgItemText(IDC_FORMULA).toStdString();
  const auto* calc = std::get_if<CALCINFO>(&Work().typeInfo);
  const std::string stored = calc ? calc->formula : std::string();
  // The formula language ignores case, so a change of case changes nothing.
  if (QString::fromStdString(text).compare(QString::fromStdString(stored), Qt::CaseInsensitive) != 0) {
    // A formula of blanks alone is recorded as removed (value 0, no text) and skips the parser.
    // OnFinish later asks about a computed field left without a formula.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      Record(CHGC_FORMULA, 0);
    } else {
      // The parsed expression serves the checks alone and is dropped at the end of the block; what
      // gets recorded is the text as typed.
      CALCCTX state;
      CALCEXPRPTR expression = cParseExpression(m_dlg->Db(), Header(), CP_COMPUTED_FIELD, text, state);
      if (!expression) {
        fwCheckDbError(&m_dlg->Db(), 0, nullptr, 1);
        Focus(IDC_FORMULA);
        return false;
      }
      // A formula can parse well and still yield the wrong kind of value, such as a number on the
      // Computed Date page, so the result type is compared with the one this page was built for.
      if (cGetCalcType(*expression) != m_wanted) {
        fwReportMessage(Ctx(), FWMB_ERROR, m_wanted == CT_DATE ? 16517 : 16518);
        Focus(IDC_FORMULA);
        return false;
      }
      Record(CHGC_FORMULA, 1, 0, &text);
    }
  }
  m_formulaEdited = false;
  return true;
}

// --- Computed Date -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFieldTypeCompDatePage, CFieldTypeFormulaPage)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SHORT, IDC_LONG_NO_DAY, &CFieldTypeCompDatePage::OnDateFormat)
END_MESSAGE_MAP()

CFieldTypeCompDatePage::CFieldTypeCompDatePage() : CFieldTypeFormulaPage(IDD, CT_DATE, 21378, 4096) {}

void CFieldTypeCompDatePage::ShowField(bool newField) {
  ShowFormula(newField);
  if (!Shown()) return;
  const int radio = DateRadioOf(FormatWord());
  // The radio ids follow one another in DateFormatOf's order: offset 1 gives 3587 + 1 = 3588,
  // IDC_LONG.
  CheckRadio(*this, {IDC_SHORT, IDC_LONG, IDC_LONG_NO_DAY}, IDC_SHORT + radio);
  std::string example;
  // The word goes through the radio and back, so the example uses just the date style shown as
  // checked, without other bits of the stored word.
  intlFormatCurrentDate(Ctx(), example, DateFormatOf(radio));
  SetText(IDC_EXAMPLE, QString::fromStdString(example));
}

void CFieldTypeCompDatePage::OnDateFormat(UINT id) {
  if (!IsDlgButtonChecked(static_cast<int>(id))) return;
  // For example IDC_LONG_NO_DAY gives 3589 - 3587 = 2, which DateFormatOf turns into
  // DATEFMT_LONG_NO_DAY.
  Record(CHGC_DATE_FORMAT, DateFormatOf(static_cast<int>(id) - IDC_SHORT));
  Refresh();
}

// --- Computed Number -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFieldTypeCompNumbPage, CFieldTypeFormulaPage)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_CURRENCY, IDC_CURRENCY, &CFieldTypeCompNumbPage::OnKind)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_NUMBER, IDC_NUMBER, &CFieldTypeCompNumbPage::OnKind)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_LEADING_MINUS, IDC_PARENTHESES, &CFieldTypeCompNumbPage::OnNegative)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_THOUSANDS, IDC_LEADING_ZERO, &CFieldTypeCompNumbPage::OnCheck)
  ON_EN_CHANGE(IDC_DECIMALS, &CFieldTypeCompNumbPage::OnDecimals)
END_MESSAGE_MAP()

CFieldTypeCompNumbPage::CFieldTypeCompNumbPage() : CFieldTypeFormulaPage(IDD, CT_NUMBER, 21379, -1) {}

bool CFieldTypeCompNumbPage::OnInitDialog() {
  if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN)) {
    // The same range OnDecimals accepts; the two must be changed together.
    spin->setRange(0, 9);
    // The spin box is also the context object, so the connection ends with it. The m_showing test
    // keeps ShowField's own setValue from being recorded as a user's change.
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [this](int value) {
      if (m_showing) return;
      SetText(IDC_DECIMALS, QString::number(value));
      OnDecimals();
    });
  }
  return CFieldTypeFormulaPage::OnInitDialog();
}

bool CFieldTypeCompNumbPage::OnSetActive() {
  m_active = true;
  return CFieldTypeFormulaPage::OnSetActive();
}

bool CFieldTypeCompNumbPage::OnKillActive() {
  m_active = false;
  return CFieldTypeFormulaPage::OnKillActive();
}

void CFieldTypeCompNumbPage::ShowField(bool newField) {
  if (newField) m_active = false;
  ShowFormula(newField);
  if (!Shown()) return;
  // Covers the decimals box and the spin box as well as the formula: without it, filling them
  // would reach OnDecimals, which records a change and calls Refresh, and so comes back here.
  m_showing = true;
  const auto* calc = std::get_if<CALCINFO>(&Work().typeInfo);
  const uint16_t word = calc ? calc->format : 0;
  const int decimals = calc ? calc->decimals : 0;
  // A word without FMT_NUMBER, also the 0 used when there is no record, shows as currency, and the
  // controls for decimals, separators and negatives are disabled below.
  const bool number = (word & FMT_NUMBER) != 0;
  CheckRadio(*this, {IDC_CURRENCY, IDC_NUMBER}, number ? IDC_NUMBER : IDC_CURRENCY);
  SetText(IDC_DECIMALS, QString::number(decimals));
  if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN)) spin->setValue(decimals);
  SetCheck(IDC_LEADING_ZERO, (word & FMT_LEADING_ZERO) ? 1 : 0);
  SetCheck(IDC_THOUSANDS, (word & FMT_THOUSANDS) ? 1 : 0);
  // Trailing minus is tested before parentheses; a word with neither shows as a leading minus.
  const int negative = (word & FMT_TRAILING_MINUS) ? IDC_TRAILING_MINUS
                       : (word & FMT_PARENTHESES)  ? IDC_PARENTHESES
                                                   : IDC_LEADING_MINUS;
  CheckRadio(*this, {IDC_LEADING_MINUS, IDC_TRAILING_MINUS, IDC_PARENTHESES}, negative);
  for (const int id : {IDC_FORMAT_GROUP, IDC_LEADING_ZERO, IDC_THOUSANDS, IDC_DECIMALS, IDC_DECIMALS_LABEL, IDC_SPIN,
                       IDC_NEGATIVE_GROUP, IDC_LEADING_MINUS, IDC_TRAILING_MINUS, IDC_PARENTHESES})
    Enable(id, number);
  // One negative value above a thousand and one below 1, so that the sign style, the separators,
  // the leading zero and the decimals can be seen in the two examples.
  SetText(IDC_EXAMPLE, QString::fromStdString(admNumberExample(Ctx(), -1234.56, word, decimals)));
  SetText(IDC_EXAMPLE2, QString::fromStdString(admNumberExample(Ctx(), 0.789, word, decimals)));
  m_showing = false;
}

// The change must be recorded first, since Refresh redraws the radios, the enabled state and the
// examples from the working definition.
void CFieldTypeCompNumbPage::RecordFormat(uint16_t word) {
  Record(CHGC_FORMAT, word);
  Refresh();
}

void CFieldTypeCompNumbPage::OnKind(UINT id) {
  if (!IsDlgButtonChecked(static_cast<int>(id))) return;
  const uint16_t kind = static_cast<int>(id) == IDC_NUMBER ? FMT_NUMBER : FMT_CURRENCY;
  // Both kind bits are cleared before one is set, so they exclude each other while the separators,
  // sign style and other bits stay.
  RecordFormat(static_cast<uint16_t>((FormatWord() & ~(FMT_NUMBER | FMT_CURRENCY)) | kind));
}

void CFieldTypeCompNumbPage::OnNegative(UINT id) {
  if (!IsDlgButtonChecked(static_cast<int>(id))) return;
  // Must stay in the order of the control ids, which index it: IDC_TRAILING_MINUS gives 3671 -
  // 3670 = 1, FMT_TRAILING_MINUS.
  static constexpr uint16_t kStyles[] = {FMT_LEADING_MINUS, FMT_TRAILING_MINUS, FMT_PARENTHESES};
  const uint16_t style = kStyles[static_cast<int>(id) - IDC_LEADING_MINUS];
  RecordFormat(static_cast<uint16_t>((FormatWord() & ~(FMT_LEADING_MINUS | FMT_TRAILING_MINUS | FMT_PARENTHESES)) |
                                     style));
}

void CFieldTypeCompNumbPage::OnCheck(UINT id) {
  // The message map sends just the ids 1203 and 1204 here, so whatever is not the thousands check
  // is the leading zero check.
  const uint16_t bit = static_cast<int>(id) == IDC_THOUSANDS ? FMT_THOUSANDS : FMT_LEADING_ZERO;
  const bool on = IsDlgButtonChecked(static_cast<int>(id)) != 0;
  RecordFormat(static_cast<uint16_t>(on ? (FormatWord() | bit) : (FormatWord() & ~bit)));
}

void CFieldTypeCompNumbPage::OnDecimals() {
  if (!m_active || m_showing) return;
  const QString text = GetDlgItemText(IDC_DECIMALS).trimmed();
  bool ok = false;
  const int decimals = text.toInt(&ok);
  // An empty, half-typed or out-of-range entry is left in the box and not recorded: after "12" the
  // definition still has its former decimals.
  if (!ok || decimals < 0 || decimals > 9) return;
  Record(CHGC_DECIMALS, static_cast<uint32_t>(decimals), static_cast<uint32_t>(decimals));
  Refresh();
}

// --- Automatic Date ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFieldTypeAutoDatePage, CFieldSheetPage)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_BOTH, IDC_24_HOUR, &CFieldTypeAutoDatePage::OnRadio)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SHORT, IDC_LONG_NO_DAY, &CFieldTypeAutoDatePage::OnRadio)
END_MESSAGE_MAP()

void CFieldTypeAutoDatePage::ShowField(bool) {
  if (!Shown()) return;
  const auto* info = std::get_if<AUTODATEINFO>(&Work().typeInfo);
  // Without a stored record the page shows the defaults of AUTODATEINFO.
  const AUTODATEINFO d = info ? *info : AUTODATEINFO();
  CheckRadio(*this, {IDC_ON_CREATE, IDC_ON_CHANGE}, d.when == AUTODATE_ON_CREATE_OR_CHANGE ? IDC_ON_CHANGE : IDC_ON_CREATE);
  const bool dateOnly = d.what == AUTODATE_DATE_ONLY;
  CheckRadio(*this, {IDC_BOTH, IDC_DATE_ONLY}, dateOnly ? IDC_DATE_ONLY : IDC_BOTH);
  CheckRadio(*this, {IDC_SHORT, IDC_LONG, IDC_LONG_NO_DAY}, IDC_SHORT + DateRadioOf(d.format));
  // Bit 0x100 selects the 12-hour radio, and its absence the 24-hour one. For a date without time
  // the 0 matches neither radio, so both are cleared.
  const int time = dateOnly ? 0 : (d.format & 0x100) ? IDC_12_HOUR : IDC_24_HOUR;
  CheckRadio(*this, {IDC_24_HOUR, IDC_12_HOUR}, time);
  for (const int id : {IDC_TIME_GROUP, IDC_24_HOUR, IDC_12_HOUR}) Enable(id, !dateOnly);
}

void CFieldTypeAutoDatePage::OnRadio(UINT id) {
  const int c = static_cast<int>(id);
  if (!IsDlgButtonChecked(c)) return;
  switch (c) {
    case IDC_ON_CREATE: Record(CHGC_AUTODATE_WHEN, AUTODATE_ON_CREATE, AUTODATE_ON_CREATE); break;
    case IDC_ON_CHANGE: Record(CHGC_AUTODATE_WHEN, AUTODATE_ON_CREATE_OR_CHANGE, AUTODATE_ON_CREATE_OR_CHANGE); break;
    case IDC_BOTH: Record(CHGC_AUTODATE_WHAT, AUTODATE_DATE_AND_TIME, AUTODATE_DATE_AND_TIME); break;
    case IDC_DATE_ONLY: Record(CHGC_AUTODATE_WHAT, AUTODATE_DATE_ONLY, AUTODATE_DATE_ONLY); break;
    case IDC_SHORT:
    case IDC_LONG:
    case IDC_LONG_NO_DAY: Record(CHGC_DATE_FORMAT, DateFormatOf(c - IDC_SHORT)); break;
    // The two time styles are recorded as 0x200 and 0x100 under a code of their own, apart from
    // the date style recorded just above.
    case IDC_24_HOUR: Record(CHGC_DATE_TIME_PART, 0x200); break;
    case IDC_12_HOUR: Record(CHGC_DATE_TIME_PART, 0x100); break;
    default: return;
  }
  // Needed after the date-only choice in particular, as ShowField then disables or enables the
  // time radios.
  Refresh();
}

// --- Automatic Number ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFieldTypeAutoNumbPage, CFieldSheetPage)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_NEXT, IDC_INCREMENT, &CFieldTypeAutoNumbPage::OnTyped)
  ON_BN_CLICKED(IDC_THOUSANDS, &CFieldTypeAutoNumbPage::OnThousands)
END_MESSAGE_MAP()

void CFieldTypeAutoNumbPage::DoDataExchange(CDataExchange* pDX) {
  // Each number is read before its limits are checked. Both boxes are exchanged even if one was
  // edited, so a bad value in either stops the apply.
  DDX_Text(pDX, IDC_NEXT, m_next);
  DDV_MinMaxUInt(pDX, m_next, 0, kMaxNext);
  DDX_Text(pDX, IDC_INCREMENT, m_increment);
  // The lowest increment is 1, as with 0 the number would not advance.
  DDV_MinMaxUInt(pDX, m_increment, 1, kMaxIncrement);
}

void CFieldTypeAutoNumbPage::ShowField(bool newField) {
  if (newField) ClearEdited();
  if (!Shown()) return;
  const auto* info = std::get_if<AUTONUMBINFO>(&Work().typeInfo);
  const AUTONUMBINFO n = info ? *info : AUTONUMBINFO();
  m_showing = true;
  // The boxes carry separate edit marks: a redraw, such as the one after the thousands check,
  // refreshes an untouched box and leaves a typed number in the other.
  if (!m_nextEdited) SetDlgItemText(IDC_NEXT, QString::number(n.next));
  if (!m_incrementEdited) SetDlgItemText(IDC_INCREMENT, QString::number(n.increment));
  SetCheck(IDC_THOUSANDS, (n.format & FMT_THOUSANDS) ? 1 : 0);
  m_showing = false;
}

void CFieldTypeAutoNumbPage::OnTyped(UINT id) {
  if (m_showing) return;
  if (static_cast<int>(id) == IDC_NEXT) m_nextEdited = true;
  if (static_cast<int>(id) == IDC_INCREMENT) m_incrementEdited = true;
  m_dlg->SetPageModified();
}

void CFieldTypeAutoNumbPage::OnThousands() {
  // The whole word: the thousand separators or nothing.
  Record(CHGC_FORMAT, IsDlgButtonChecked(IDC_THOUSANDS) ? FMT_THOUSANDS : 0);
  Refresh();
}

// Typed numbers wait until here. If the exchange fails, nothing is recorded and the edit marks
// stay, so the next apply tries again.
bool CFieldTypeAutoNumbPage::ApplyEdits() {
  if ((!m_nextEdited && !m_incrementEdited) || !Shown()) return true;
  // The page is brought to the front before the exchange, so a refused number is on screen. The
  // index test covers a page that is not in the sheet now.
  if (m_sheet && m_sheet->GetPageIndex(this) >= 0) m_sheet->SetActivePage(this);
  if (!UpdateData(true)) return false;
  const auto* info = std::get_if<AUTONUMBINFO>(&Work().typeInfo);
  const AUTONUMBINFO stored = info ? *info : AUTONUMBINFO();
  // Typing the stored number again records nothing.
  if (m_next != stored.next) Record(CHGC_NEXT_NUMBER, m_next);
  if (m_increment != stored.increment) Record(CHGC_INCREMENT, m_increment);
  ClearEdited();
  return true;
}
