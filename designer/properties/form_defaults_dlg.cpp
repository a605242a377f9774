// The Form Defaults dialog and its six pages.
#include "designer/properties/form_defaults_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPalette>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/messages.h"
#include "app/prefs/user_pref_display.h"
#include "designer/dimension_check.h"
#include "designer/properties/box_validators.h"
#include "forms/form_units.h"
#include "forms/surface/unit_format.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

namespace {

// Edits a working copy of the form defaults on six pages and writes it back to the caller's record
// only after OK. The pages share that copy and the sheet's horizontal and vertical units, and each
// page moves its values through DoDataExchange. Changing a unit first reads the open page in the
// old unit, then converts the stored lengths and redraws the pages. The caller must load the
// settings before the dialog runs and store them afterwards, as the installed callback at the end
// does.
enum : int {
  IDC_RESET = 3,
  IDC_PLACEHOLDER = 1003,
  IDC_HELP = 3001,
  // General
  IDC_X_UNITS = 3538,
  IDC_Y_UNITS = 3539,
  IDC_HIGHLIGHT = 3559,
  IDC_SPIN = 1050,
  // Record, Report, Query
  IDC_LABEL = 1075,
  IDC_BORDER = 1076,
  IDC_SCROLL = 1077,
  IDC_POSITION = 1078,
  IDC_JUSTIFY = 3526,
  IDC_POSITION_TEXT = 3186,
  IDC_JUSTIFY_TEXT = 3187,
  IDC_WIDTH_TEXT = 3188,
  IDC_QUERY_BUTTONS = 1114,
  // Colors
  IDC_FORM_COLOR = 1082,
  IDC_SELECT_FORM_COLOR = 3962,
  IDC_FORM_SAMPLE = 1100,
  IDC_BOX_COLOR = 1084,
  IDC_SELECT_BOX_COLOR = 1103,
  IDC_BOX_SAMPLE = 1101,
  IDC_APPLY_MISSING = 1155,
  IDC_APPLY_NEW = 1156,
  IDC_APPLY_MISSING_TEXT = 3290,
  IDC_APPLY_NEW_TEXT = 3291,
  // Set Up Page
  IDC_PAGE_WIDTH = 3567,
  IDC_PAGE_HEIGHT = 3568,
  IDC_LEFT_MARGIN = 3041,
  IDC_RIGHT_MARGIN = 3042,
  IDC_TOP_MARGIN = 3040,
  IDC_BOTTOM_MARGIN = 3043,
  IDC_ORIENTATION = 1074,
};

// The unit words beside the distances.
enum : int { IDC_UNIT_1 = 3182, IDC_UNIT_2, IDC_UNIT_3, IDC_UNIT_4, IDC_UNIT_5, IDC_UNIT_6 };

// These bits belong to different words: FORM_ bits to FormFlags, BOX_BACKGROUND to BoxFlags, the
// other BOX_ bits to the flags of one kind of box, and PAGE_ values to PageFlags. FORM_HIGHLIGHT
// and PAGE_LANDSCAPE have the same value, so a bit means nothing without its word.
enum : uint16_t {
  FORM_HIGHLIGHT = 0x10,
  FORM_QUERY_BUTTONS = 0x200,
  FORM_BACKGROUND = 0x2000,
  BOX_BACKGROUND = 0x8,
  BOX_BORDER = 0x1,
  BOX_LABEL = 0x4,
  BOX_SCROLL = 0x800,
  PAGE_PORTRAIT = 8,
  PAGE_LANDSCAPE = 16,
};

constexpr uint16_t IDS_PAGE_HEIGHT_ZERO = 16818;
constexpr uint16_t IDS_PAGE_WIDTH_ZERO = 16819;
constexpr uint16_t IDS_TOP_BOTTOM_MARGINS = 16828;
constexpr uint16_t IDS_LEFT_RIGHT_MARGINS = 16829;
constexpr uint16_t IDS_UNLIMITED = 20705;

// The palette's Base role is the background of text entry widgets, so the starting colour follows
// the user's desktop.
COLORREF WindowColor() { return FromQColor(QApplication::palette().color(QPalette::Base)); }

// -1 means either no such combo box or no row chosen; ValidUnit turns both into unit 1.
int ComboIndex(CWnd* page, int id) {
  QComboBox* combo = fwComboOf(page, id);
  return combo ? combo->currentIndex() : -1;
}

void SetComboIndex(CWnd* page, int id, int index) {
  if (QComboBox* combo = fwComboOf(page, id)) combo->setCurrentIndex(index);
}

// Turns a row counted from 0 into a unit counted from 1. It also mends stored units when passed
// unit - 1: with four units, a stored 3 stays 3, while a stored 0 or 5 becomes 1.
uint8_t ValidUnit(int index, int units) { return static_cast<uint8_t>(index >= 0 && index < units ? index + 1 : 1); }

}  // namespace

// --- Pages ------------------------------------------------------------------------------------

FORMDEFAULTS& CBasicFormPage::Values() const { return m_dialog->m_values; }

CBasicFormSettingsSheet& CBasicFormPage::Sheet() const { return m_dialog->m_sheet; }

void CBasicFormPage::Refresh() {
  // A page whose window has not been made has no controls to fill.
  if (!GetWidget()) return;
  UpdateData(false);
}

// Shows a length in its unit or reads it back. On false the exchange has failed, and the caller
// must return without storing what depends on it.
bool CBasicFormPage::ExchangeLength(CDataExchange* pDX, int id, int16_t& value, uint8_t unit, bool dimension) {
  // Without an engine context nothing can be formatted or checked, so the value stays as it is and
  // the exchange goes on.
  if (!g_engineCtx) return true;
  if (!pDX->m_bSaveAndValidate) {
    SetDlgItemText(id, QString::fromStdString(desFormatNumber(*g_engineCtx, value, unit)));
    return true;
  }
  pDX->PrepareCtrl(id);
  // The text is read into 32 bits, so that a length too large for the 16-bit field can be noticed
  // before it is narrowed.
  int32_t read = 0;
  const bool valid =
      dimension ? desValidateDimension(*g_engineCtx, id, GetDlgItemText(id).toStdString(), read, unit,
                                       m_dialog->m_pixelsPerInch, m_dialog->m_lineHeight) != 0
                : desValidateUnitValue(this, id, GetDlgItemText(id), read, unit, false,
                                       {m_dialog->m_pixelsPerInch, m_dialog->m_lineHeight}) != 0;
  if (!valid || read > INT16_MAX) {
    // Only the too-large case is reported here, for instance a read value of 40000 against the
    // limit of 32767.
    if (valid) fwReportMessage(*g_engineCtx, FWMB_ERROR, 16802);
    fwFocusDlgItem(this, id);
    pDX->Fail();
    return false;
  }
  value = static_cast<int16_t>(read);
  return true;
}

// General

BEGIN_MESSAGE_MAP(CBasicFormGeneralPage, CBasicFormPage)
  ON_CBN_SELCHANGE(IDC_X_UNITS, &CBasicFormGeneralPage::OnHorizontalUnits)
  ON_CBN_SELCHANGE(IDC_Y_UNITS, &CBasicFormGeneralPage::OnVerticalUnits)
  ON_EN_CHANGE(IDC_SPIN, &CBasicFormGeneralPage::OnSpin)
END_MESSAGE_MAP()

void CBasicFormGeneralPage::DoDataExchange(CDataExchange* pDX) {
  FORMDEFAULTS& v = Values();
  const CBasicFormSettingsSheet& sheet = Sheet();
  if (!pDX->m_bSaveAndValidate) {
    // Units count from 1 and combo rows from 0.
    SetComboIndex(this, IDC_X_UNITS, sheet.m_xUnits - 1);
    SetComboIndex(this, IDC_Y_UNITS, sheet.m_yUnits - 1);
    CheckDlgButton(IDC_HIGHLIGHT, (v.FormFlags & FORM_HIGHLIGHT) ? 1 : 0);
    fwSetUnitLabels(this, sheet.m_xUnits, {IDC_UNIT_1, IDC_UNIT_3});
    fwSetUnitLabels(this, sheet.m_yUnits, {IDC_UNIT_2, IDC_UNIT_4});
    if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN)) {
      spin->setRange(0, 255);
      // Keeps the spin box from calling OnSpin while it is being filled from the stored value.
      const QSignalBlocker quiet(spin);
      spin->setValue(v.BoxMinLines);
    }
  }
  // The exchange works on an int; the range check of 0 to 255 is what makes the later cast to
  // uint8_t lossless.
  int minLines = v.BoxMinLines;
  DDX_Text(pDX, IDC_DES_MIN_LINES, minLines);
  DDV_MinMaxInt(pDX, minLines, 0, 255);
  // Left and width use the horizontal unit, top and height the vertical one. The chain stops at
  // the first entry that fails.
  if (!ExchangeLength(pDX, IDC_DES_LEFT, v.BoxXOffset, sheet.m_xUnits) ||
      !ExchangeLength(pDX, IDC_DES_TOP, v.BoxYOffset, sheet.m_yUnits) ||
      !ExchangeLength(pDX, IDC_DES_WIDTH, v.BoxWidth, sheet.m_xUnits) ||
      !ExchangeLength(pDX, IDC_DES_HEIGHT, v.BoxHeight, sheet.m_yUnits))
    return;
  if (pDX->m_bSaveAndValidate) {
    v.BoxMinLines = static_cast<uint8_t>(minLines);
    // Replaces the highlight bit alone, because the same word also holds the query buttons and
    // background bits of other pages.
    v.FormFlags = static_cast<uint16_t>((v.FormFlags & ~FORM_HIGHLIGHT) | (IsDlgButtonChecked(IDC_HIGHLIGHT) ? FORM_HIGHLIGHT : 0));
  }
}

void CBasicFormGeneralPage::OnSpin() {
  // The spin box only feeds the text field; the exchange reads the number from there.
  if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN)) SetDlgItemText(IDC_DES_MIN_LINES, QString::number(spin->value()));
}

void CBasicFormGeneralPage::OnHorizontalUnits() {
  // The horizontal choice has three units, the vertical one four.
  const uint8_t unit = ValidUnit(ComboIndex(this, IDC_X_UNITS), 3);
  // Choosing the unit already in use must not start a conversion.
  if (unit == Sheet().m_xUnits) return;
  // The page's own values are read in the unit they were typed in.
  if (!UpdateData(true)) {
    // An entry that cannot be read keeps the old unit, so the combo box is set back to match it.
    SetComboIndex(this, IDC_X_UNITS, Sheet().m_xUnits - 1);
    return;
  }
  // This converts the lengths and redraws the pages, which is why the focus is put back on the
  // combo box afterwards.
  m_dialog->ChangeHorizontalUnits(unit);
  fwFocusDlgItem(this, IDC_X_UNITS);
}

void CBasicFormGeneralPage::OnVerticalUnits() {
  const uint8_t unit = ValidUnit(ComboIndex(this, IDC_Y_UNITS), 4);
  if (unit == Sheet().m_yUnits) return;
  // As for the horizontal units, the typed lengths must be stored in the old unit before they are
  // converted.
  if (!UpdateData(true)) {
    SetComboIndex(this, IDC_Y_UNITS, Sheet().m_yUnits - 1);
    return;
  }
  m_dialog->ChangeVerticalUnits(unit);
  fwFocusDlgItem(this, IDC_Y_UNITS);
}

// Record, Report, Query

BEGIN_MESSAGE_MAP(CBasicFormBoxPage, CBasicFormPage)
  ON_BN_CLICKED(IDC_LABEL, &CBasicFormBoxPage::OnLabel)
  ON_CBN_SELCHANGE(IDC_POSITION, &CBasicFormBoxPage::OnPosition)
  ON_CBN_SELCHANGE(IDC_JUSTIFY, &CBasicFormBoxPage::OnJustification)
  ON_CBN_SELCHANGE(IDC_Y_UNITS, &CBasicFormBoxPage::OnQueryUnits)
END_MESSAGE_MAP()

uint16_t& CBasicFormBoxPage::Flags() const {
  // One page class serves three kinds of box. Here and in the next three methods m_kind picks the
  // field to use, and a kind other than RECORD or REPORT gets the query's. The returned reference
  // writes straight into the working copy.
  FORMDEFAULTS& v = Values();
  return m_kind == RECORD ? v.BoxRecFlags : m_kind == REPORT ? v.BoxRptFlags : v.BoxQBEFlags;
}
uint16_t& CBasicFormBoxPage::LabelFlags() const {
  FORMDEFAULTS& v = Values();
  return m_kind == RECORD ? v.BoxRecLabel : m_kind == REPORT ? v.BoxRptLabel : v.BoxQBELabel;
}
// 0 stands for no limit; Show replaces it with a word.
uint8_t& CBasicFormBoxPage::MaxLines() const {
  FORMDEFAULTS& v = Values();
  return m_kind == RECORD ? v.BoxRecMaxLines : m_kind == REPORT ? v.BoxRptMaxLines : v.BoxQBEMaxLines;
}
// The width is in the sheet's horizontal unit and is read back only when the label is justified.
int16_t& CBasicFormBoxPage::LabelWidth() const {
  FORMDEFAULTS& v = Values();
  return m_kind == RECORD ? v.BoxRecLabelWidth : m_kind == REPORT ? v.BoxRptLabelWidth : v.BoxQBELabelWidth;
}

void CBasicFormBoxPage::Show() {
  FORMDEFAULTS& v = Values();
  const uint16_t flags = Flags();
  fwSetUnitLabels(this, Sheet().m_xUnits, {IDC_UNIT_1});
  CheckDlgButton(IDC_LABEL, (flags & BOX_LABEL) ? 1 : 0);
  CheckDlgButton(IDC_BORDER, (flags & BOX_BORDER) ? 1 : 0);
  // Reports have no scroll setting, so the control is left alone for them.
  if (m_kind != REPORT) CheckDlgButton(IDC_SCROLL, (flags & BOX_SCROLL) ? 1 : 0);
  SetDlgItemText(IDC_DES_MAX_LINES, MaxLines() ? QString::number(MaxLines()) : desString(IDS_UNLIMITED));
  if (m_kind == QUERY) {
    // The query offset has a vertical unit of its own, kept in the values and not in the sheet.
    const uint8_t unit = ValidUnit(v.YQBEUnits - 1, 4);
    SetComboIndex(this, IDC_Y_UNITS, unit - 1);
    fwSetUnitLabels(this, unit, {IDC_UNIT_2});
    if (g_engineCtx) SetDlgItemText(IDC_DES_TOP, QString::fromStdString(desFormatNumber(*g_engineCtx, v.BoxQBEYOffset, unit)));
    CheckDlgButton(IDC_QUERY_BUTTONS, (v.FormFlags & FORM_QUERY_BUTTONS) ? 1 : 0);
  }
  // Comes last, because it reads the label check box set above.
  UpdateControls();
}

// Blanks and disables all the label controls, then opens them step by step: the position once a
// label is wanted, the justification for position 3, and the width once a justification is set.
void CBasicFormBoxPage::UpdateControls() {
  const uint16_t label = LabelFlags();
  SetComboIndex(this, IDC_POSITION, -1);
  SetComboIndex(this, IDC_JUSTIFY, -1);
  SetDlgItemText(IDC_DES_LABEL_WIDTH, QString());
  fwEnableDlgItems(this, false, {IDC_POSITION, IDC_POSITION_TEXT, IDC_JUSTIFY, IDC_JUSTIFY_TEXT, IDC_DES_LABEL_WIDTH, IDC_WIDTH_TEXT, IDC_UNIT_1});
  if (!IsDlgButtonChecked(IDC_LABEL)) return;
  fwEnableDlgItems(this, true, {IDC_POSITION, IDC_POSITION_TEXT});
  const int position = desLabelPositionIndex(label);
  SetComboIndex(this, IDC_POSITION, position);
  // Only row 3 of the positions goes on to a justification and a width.
  if (position != 3) return;
  fwEnableDlgItems(this, true, {IDC_JUSTIFY, IDC_JUSTIFY_TEXT});
  // The left bit is tested first, so it wins if both are set; 0 means no justification.
  const int justify = (label & LABEL_JUSTIFY_LEFT) ? 1 : (label & LABEL_JUSTIFY_RIGHT) ? 2 : 0;
  SetComboIndex(this, IDC_JUSTIFY, justify);
  // Without a justification the width box stays blank, though the stored width is kept.
  if (justify == 0) return;
  fwEnableDlgItems(this, true, {IDC_DES_LABEL_WIDTH, IDC_WIDTH_TEXT, IDC_UNIT_1});
  if (g_engineCtx)
    SetDlgItemText(IDC_DES_LABEL_WIDTH, QString::fromStdString(desFormatNumber(*g_engineCtx, LabelWidth(), Sheet().m_xUnits)));
}

void CBasicFormBoxPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate) {
    Show();
    return;
  }
  FORMDEFAULTS& v = Values();
  // Clears just the bits this page edits, so other bits of the word survive the exchange.
  uint16_t flags = Flags() & ~(BOX_LABEL | BOX_BORDER | BOX_SCROLL);
  if (IsDlgButtonChecked(IDC_LABEL)) flags |= BOX_LABEL;
  if (IsDlgButtonChecked(IDC_BORDER)) flags |= BOX_BORDER;
  if (m_kind != REPORT && IsDlgButtonChecked(IDC_SCROLL)) flags |= BOX_SCROLL;
  // The offset is read in the stored unit, not the one now shown in the combo box. OnQueryUnits
  // depends on this to read the old number correctly.
  if (m_kind == QUERY &&
      !ExchangeLength(pDX, IDC_DES_TOP, v.BoxQBEYOffset, ValidUnit(v.YQBEUnits - 1, 4)))
    return;
  uint8_t maxLines = 0;
  pDX->PrepareCtrl(IDC_DES_MAX_LINES);
  // The count is parsed into a local and stored only after the remaining checks.
  if (!desValidateLineCount(this, IDC_DES_MAX_LINES, GetDlgItemText(IDC_DES_MAX_LINES), maxLines)) {
    pDX->Fail();
    return;
  }
  const int position = ComboIndex(this, IDC_POSITION);
  // The label flags are built anew from the combo boxes instead of being changed bit by bit.
  uint16_t label = desLabelPositionFlags(position);
  const int justify = ComboIndex(this, IDC_JUSTIFY);
  if (position == 3) label = desLabelJustifyFlags(justify, label);
  // In other cases the width box is blank and disabled, so reading it would fail the exchange
  // without need.
  if (position == 3 && (justify == 1 || justify == 2)) {
    int16_t width = LabelWidth();
    if (!ExchangeLength(pDX, IDC_DES_LABEL_WIDTH, width, Sheet().m_xUnits)) return;
    LabelWidth() = width;
  }
  // The box flags, line count and label flags are stored together, after the checks above have
  // passed, so a bad entry leaves these three as they were.
  Flags() = flags;
  MaxLines() = maxLines;
  LabelFlags() = label;
  if (m_kind == QUERY)
    v.FormFlags = static_cast<uint16_t>((v.FormFlags & ~FORM_QUERY_BUTTONS) |
                                        (IsDlgButtonChecked(IDC_QUERY_BUTTONS) ? FORM_QUERY_BUTTONS : 0));
}

void CBasicFormBoxPage::OnLabel() {
  // The exchange runs first because it rewrites the label flags; the default position below would
  // be lost if it were set earlier.
  if (!UpdateData(true)) return;
  // A label needs a place: a report's goes beside its box, the others above.
  if (IsDlgButtonChecked(IDC_LABEL) && LabelFlags() == 0)
    LabelFlags() = m_kind == REPORT ? LABEL_LEFT : LABEL_TOP_LEFT;
  UpdateControls();
}

void CBasicFormBoxPage::OnPosition() {
  // The exchange recomputes the label flags from the position chosen.
  if (!UpdateData(true)) return;
  // Opens or closes the justification and width controls to suit the new position.
  UpdateControls();
  fwFocusDlgItem(this, IDC_POSITION);
}

void CBasicFormBoxPage::OnJustification() {
  // The flags are set directly, without an exchange. When the justification was none before, the
  // width box is still blank, and an exchange would try to read a width from it.
  LabelFlags() = desLabelJustifyFlags(ComboIndex(this, IDC_JUSTIFY), LabelFlags());
  UpdateControls();
  fwFocusDlgItem(this, IDC_JUSTIFY);
}

void CBasicFormBoxPage::OnQueryUnits() {
  FORMDEFAULTS& v = Values();
  const uint8_t from = ValidUnit(v.YQBEUnits - 1, 4);
  const uint8_t unit = ValidUnit(ComboIndex(this, IDC_Y_UNITS), 4);
  if (unit == from) return;
  // YQBEUnits still holds the old unit here, so the typed offset is read as the user meant it.
  if (!UpdateData(true)) {
    SetComboIndex(this, IDC_Y_UNITS, from - 1);
    return;
  }
  // Converted in 32 bits, and taken over only if the conversion succeeds and the result does not
  // exceed INT16_MAX.
  int32_t offset = v.BoxQBEYOffset;
  if (desConvertUnitsY(offset, from, unit, m_dialog->m_pixelsPerInch, m_dialog->m_lineHeight) == 0 && offset <= INT16_MAX)
    v.BoxQBEYOffset = static_cast<int16_t>(offset);
  v.YQBEUnits = unit;
  // Redraws only this page, since the query's unit affects nothing on the others.
  Show();
  fwFocusDlgItem(this, IDC_Y_UNITS);
}

// Colors

BEGIN_MESSAGE_MAP(CBasicFormColorsPage, CBasicFormPage)
  ON_BN_CLICKED(IDC_FORM_COLOR, &CBasicFormColorsPage::OnFormColor)
  ON_BN_CLICKED(IDC_BOX_COLOR, &CBasicFormColorsPage::OnBoxColor)
  ON_BN_CLICKED(IDC_SELECT_FORM_COLOR, &CBasicFormColorsPage::OnSelectFormColor)
  ON_BN_CLICKED(IDC_SELECT_BOX_COLOR, &CBasicFormColorsPage::OnSelectBoxColor)
END_MESSAGE_MAP()

void CBasicFormColorsPage::DoDataExchange(CDataExchange* pDX) {
  FORMDEFAULTS& v = Values();
  int formOn = (v.FormFlags & FORM_BACKGROUND) ? 1 : 0;
  int boxOn = (v.BoxFlags & BOX_BACKGROUND) ? 1 : 0;
  // The stored option is 1 or 2 and the radio index 0 or 1. A value other than 2 is shown as the
  // first choice and stored as 1.
  int apply = v.ApplyBkgOpt == 2 ? 1 : 0;
  DDX_Check(pDX, IDC_FORM_COLOR, formOn);
  DDX_Check(pDX, IDC_BOX_COLOR, boxOn);
  DDX_Radio(pDX, IDC_APPLY_MISSING, apply);
  if (pDX->m_bSaveAndValidate) {
    // The two background switches lie in different words, and each is replaced without touching
    // its neighbours.
    v.FormFlags = static_cast<uint16_t>((v.FormFlags & ~FORM_BACKGROUND) | (formOn ? FORM_BACKGROUND : 0));
    v.BoxFlags = static_cast<uint16_t>((v.BoxFlags & ~BOX_BACKGROUND) | (boxOn ? BOX_BACKGROUND : 0));
    v.ApplyBkgOpt = static_cast<uint8_t>(apply == 1 ? 2 : 1);
  } else {
    // Must follow the DDX calls, because it reads the check boxes they have just set.
    UpdateControls();
  }
}

void CBasicFormColorsPage::UpdateControls() {
  const FORMDEFAULTS& v = Values();
  const bool formOn = IsDlgButtonChecked(IDC_FORM_COLOR);
  const bool boxOn = IsDlgButtonChecked(IDC_BOX_COLOR);
  fwEnableDlgItems(this, formOn, {IDC_SELECT_FORM_COLOR});
  fwEnableDlgItems(this, boxOn, {IDC_SELECT_BOX_COLOR});
  // How to apply a background matters only once at least one of the two colours is on.
  fwEnableDlgItems(this, formOn || boxOn, {IDC_APPLY_MISSING, IDC_APPLY_NEW, IDC_APPLY_MISSING_TEXT, IDC_APPLY_NEW_TEXT});
  desSetColorSample(this, formOn ? 1 : 0, v.FormBkgColor, IDC_FORM_SAMPLE);
  desSetColorSample(this, boxOn ? 1 : 0, v.BoxBkgColor, IDC_BOX_SAMPLE);
}

void CBasicFormColorsPage::OnFormColor() {
  // The exchange comes before the resets, because it takes ApplyBkgOpt from the radio buttons and
  // would undo the value set below.
  if (!UpdateData(true)) return;
  // Ticking or clearing the box starts again from the window colour, so a colour chosen earlier is
  // not kept.
  Values().FormBkgColor = WindowColor();
  Values().ApplyBkgOpt = 1;
  // ApplyBkgOpt has changed in the values, so the radio buttons need a full redraw; OnBoxColor
  // leaves the option alone and only updates the controls.
  UpdateData(false);
}

void CBasicFormColorsPage::OnBoxColor() {
  if (!UpdateData(true)) return;
  Values().BoxBkgColor = WindowColor();
  UpdateControls();
}

void CBasicFormColorsPage::OnSelectFormColor() {
  COLORREF colour = Values().FormBkgColor;
  // The chooser works on a copy, and a result other than 0 leaves the stored colour as it was.
  if (fwChooseColor(this, colour, 0) == 0) {
    Values().FormBkgColor = colour;
    UpdateControls();
  }
  fwFocusDlgItem(this, IDC_SELECT_FORM_COLOR);
}

void CBasicFormColorsPage::OnSelectBoxColor() {
  COLORREF colour = Values().BoxBkgColor;
  // Unlike the form's colour, the box colour is asked for with the solid colours flag.
  if (fwChooseColor(this, colour, CC_SOLIDCOLOR) == 0) {
    Values().BoxBkgColor = colour;
    UpdateControls();
  }
  fwFocusDlgItem(this, IDC_SELECT_BOX_COLOR);
}

// Set Up Page

BEGIN_MESSAGE_MAP(CBasicFormPageSetupPage, CBasicFormPage)
  ON_CBN_SELCHANGE(IDC_ORIENTATION, &CBasicFormPageSetupPage::OnOrientation)
END_MESSAGE_MAP()

void CBasicFormPageSetupPage::DoDataExchange(CDataExchange* pDX) {
  FORMDEFAULTS& v = Values();
  const uint8_t x = Sheet().m_xUnits;
  const uint8_t y = Sheet().m_yUnits;
  if (!pDX->m_bSaveAndValidate) {
    fwSetUnitLabels(this, x, {IDC_UNIT_1, IDC_UNIT_3, IDC_UNIT_4});
    fwSetUnitLabels(this, y, {IDC_UNIT_2, IDC_UNIT_5, IDC_UNIT_6});
    // Any stored value other than portrait is shown as landscape.
    m_orientation = v.PageFlags == PAGE_PORTRAIT ? 0 : 1;
  }
  // The lengths are read into a copy, so a failure in a late field or in the checks below leaves
  // the shared values whole.
  FORMDEFAULTS read = v;
  // The last argument sends these lengths through the dimension check instead of the plain unit
  // check.
  if (!ExchangeLength(pDX, IDC_PAGE_WIDTH, read.PageWidth, x, true) ||
      !ExchangeLength(pDX, IDC_PAGE_HEIGHT, read.PageLength, y, true) ||
      !ExchangeLength(pDX, IDC_LEFT_MARGIN, read.PageLeftMargin, x, true) ||
      !ExchangeLength(pDX, IDC_RIGHT_MARGIN, read.PageRightMargin, x, true) ||
      !ExchangeLength(pDX, IDC_TOP_MARGIN, read.PageTopMargin, y, true) ||
      !ExchangeLength(pDX, IDC_BOTTOM_MARGIN, read.PageBottomMargin, y, true))
    return;
  DDX_CBIndex(pDX, IDC_ORIENTATION, m_orientation);
  if (!pDX->m_bSaveAndValidate) return;
  struct Check {
    bool fails;
    uint16_t message;
    int control;
  };
  // The order decides which fault is told, as only the first one is reported. The margins must
  // leave some room: a width of 850 with margins of 400 and 450 fails, since 850 is not less than
  // 850. Each sum compares values in the same unit.
  const Check checks[] = {
      {read.PageWidth < 1, IDS_PAGE_WIDTH_ZERO, IDC_PAGE_WIDTH},
      {read.PageLength < 1, IDS_PAGE_HEIGHT_ZERO, IDC_PAGE_HEIGHT},
      {int32_t{read.PageLeftMargin} + read.PageRightMargin >= read.PageWidth, IDS_LEFT_RIGHT_MARGINS, IDC_LEFT_MARGIN},
      {int32_t{read.PageTopMargin} + read.PageBottomMargin >= read.PageLength, IDS_TOP_BOTTOM_MARGINS, IDC_TOP_MARGIN},
  };
  for (const Check& check : checks) {
    if (!check.fails) continue;
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, check.message);
    pDX->PrepareCtrl(check.control);  // the focus goes where the fault is
    pDX->Fail();
    return;
  }
  // The one place where the sizes reach the shared values, after all the checks have passed.
  v = read;
  v.PageFlags = m_orientation == 1 ? PAGE_LANDSCAPE : PAGE_PORTRAIT;
}

void CBasicFormPageSetupPage::OnOrientation() {
  // UpdateData overwrites m_orientation, so the old value has to be kept first, both for going
  // back and for noticing a real change.
  const int before = m_orientation;
  if (!UpdateData(true)) {
    // On a failed exchange the combo box, the member and the stored flag all go back together, so
    // that they still agree.
    SetComboIndex(this, IDC_ORIENTATION, before);
    m_orientation = before;
    Values().PageFlags = before == 1 ? PAGE_LANDSCAPE : PAGE_PORTRAIT;
    return;
  }
  if (m_orientation == before) return;
  // The page turns: its width becomes its height, each in its own unit.
  FORMDEFAULTS& v = Values();
  // With the same unit both ways, a page 850 wide and 1100 long becomes 1100 wide and 850 long.
  int32_t width = v.PageLength;
  int32_t height = v.PageWidth;
  // The length was in the vertical unit and becomes a width, so it is converted to the horizontal
  // one; the next line does the reverse.
  desConvertUnitsY(width, Sheet().m_yUnits, Sheet().m_xUnits, m_dialog->m_pixelsPerInch, m_dialog->m_lineHeight);
  desConvertUnitsY(height, Sheet().m_xUnits, Sheet().m_yUnits, m_dialog->m_pixelsPerInch, m_dialog->m_lineHeight);
  // Both sizes are taken or neither, because turning only one would distort the page.
  if (width > 0 && width <= INT16_MAX && height > 0 && height <= INT16_MAX) {
    v.PageWidth = static_cast<int16_t>(width);
    v.PageLength = static_cast<int16_t>(height);
  }
  UpdateData(false);
}

// --- Sheet and dialog -------------------------------------------------------------------------

CBasicFormSettingsSheet::CBasicFormSettingsSheet(CBasicFormSettings* dialog) {
  // The pages are added in this order. Each is attached before it is added, because it reaches the
  // values, the units and the sheet through the dialog.
  for (CBasicFormPage* page : std::initializer_list<CBasicFormPage*>{&m_general, &m_record, &m_report, &m_query, &m_colors, &m_pageSetup}) {
    page->Attach(dialog);
    AddPage(page);
  }
}

// A page added in the constructor must be listed here too, or it keeps showing old numbers after a
// change of units or a reset.
void CBasicFormSettingsSheet::RefreshPages() {
  for (CBasicFormPage* page : std::initializer_list<CBasicFormPage*>{&m_general, &m_record, &m_report, &m_query, &m_colors, &m_pageSetup})
    page->Refresh();
}

BEGIN_MESSAGE_MAP(CBasicFormSettings, CDialog)
  ON_BN_CLICKED(IDC_RESET, &CBasicFormSettings::OnResetDefaults)
END_MESSAGE_MAP()

CBasicFormSettings::CBasicFormSettings(CWnd* parent) : CDialog(IDD, parent), m_sheet(this) {}

// Copies the record into the working values and remembers where it came from. The record must
// therefore live until StoreSettings has run.
void CBasicFormSettings::LoadSettings(FORMDEFAULTS& record, const LogFont& font) {
  m_record = &record;
  m_font = font;
  m_values = record;
  // From here on the sheet holds the units in use; XUnits and YUnits in the working copy are not
  // updated when they change.
  m_sheet.m_xUnits = ValidUnit(record.XUnits - 1, 3);
  m_sheet.m_yUnits = ValidUnit(record.YUnits - 1, 4);
  m_values.YQBEUnits = ValidUnit(record.YQBEUnits - 1, 4);
  // Tenths of a text line are measured with the caller's font on the screen.
  m_pixelsPerInch = 96;
  // The line height in pixels goes with the 96 pixels per inch above; the vertical conversions and
  // the length checks need both.
  m_lineHeight = QFontMetrics(ToQFont(font, m_pixelsPerInch)).height();
  m_sheet.RefreshPages();
}

void CBasicFormSettings::StoreSettings() {
  // Without LoadSettings there is no record to write to.
  if (!m_record) return;
  FORMDEFAULTS& r = *m_record;
  const FORMDEFAULTS& v = m_values;
  // The fields the dialog does not edit stay as the record had them.
  const uint32_t regColor = r.RegFontColor;
  const uint32_t boldColor = r.BoldFontColor;
  const int16_t undoLevels = r.UndoLevels;
  const int32_t undoSize = r.UndoBufferInitSize;
  // Copies everything and then puts back the saved fields, so a new member of FORMDEFAULTS is
  // stored by itself, but one this dialog must not touch has to be saved above.
  r = v;
  r.RegFontColor = regColor;
  r.BoldFontColor = boldColor;
  r.UndoLevels = undoLevels;
  r.UndoBufferInitSize = undoSize;
  r.UseDefaults = 0;
  // The units come from the sheet, because the copies in the working values may be out of date.
  r.XUnits = m_sheet.m_xUnits;
  r.YUnits = m_sheet.m_yUnits;
  // Only the bits edited here are written; the same holds for the box flags on the next line.
  r.FormFlags = static_cast<uint16_t>(v.FormFlags & (FORM_HIGHLIGHT | FORM_QUERY_BUTTONS | FORM_BACKGROUND));
  r.BoxFlags = static_cast<uint16_t>(v.BoxFlags & BOX_BACKGROUND);
  r.PageFlags = v.PageFlags == PAGE_LANDSCAPE ? PAGE_LANDSCAPE : PAGE_PORTRAIT;
}

bool CBasicFormSettings::OnInitDialog() {
  CDialog::OnInitDialog();
  // The sheet takes the place of a placeholder control in the dialog's template.
  if (fwInitEmbeddedSheet(this, &m_sheet)) fwPlaceOverDlgItem(this, &m_sheet, IDC_PLACEHOLDER);
  m_sheet.RefreshPages();
  return true;
}

void CBasicFormSettings::ChangeHorizontalUnits(uint8_t unit) {
  const uint8_t from = m_sheet.m_xUnits;
  FORMDEFAULTS& v = m_values;
  // These are the lengths held in the horizontal unit. A new one must be added here, or its number
  // would stay the same while its unit changed.
  for (int16_t* value : {&v.BoxXOffset, &v.BoxWidth, &v.BoxRecLabelWidth, &v.BoxRptLabelWidth, &v.BoxQBELabelWidth,
                         &v.PageWidth, &v.PageLeftMargin, &v.PageRightMargin})
    frmConvertUnitsShort(*value, from, unit);
  // The unit is changed after the conversion and before the redraw, which formats the numbers with
  // it.
  m_sheet.m_xUnits = unit;
  m_sheet.RefreshPages();
}

void CBasicFormSettings::ChangeVerticalUnits(uint8_t unit) {
  const uint8_t from = m_sheet.m_yUnits;
  FORMDEFAULTS& v = m_values;
  // The query offset is missing on purpose of units: it follows YQBEUnits and is converted by
  // OnQueryUnits.
  for (int16_t* value : {&v.BoxYOffset, &v.BoxHeight, &v.PageLength, &v.PageTopMargin, &v.PageBottomMargin}) {
    int32_t converted = *value;
    // A vertical conversion can fail or outgrow 16 bits, so the result is checked before it is
    // narrowed.
    if (desConvertUnitsY(converted, from, unit, m_pixelsPerInch, m_lineHeight) == 0 && converted >= INT16_MIN &&
        converted <= INT16_MAX)
      *value = static_cast<int16_t>(converted);
  }
  m_sheet.m_yUnits = unit;
  m_sheet.RefreshPages();
}

void CBasicFormSettings::OnResetDefaults() {
  FORMDEFAULTS builtIn;
  const CFvarTNGApp* app = fwGetApp();
  // A printer page without a width counts as no printer, and null is passed instead.
  const PrinterPage* printer = app && app->GetPrinterPage().width > 0 ? &app->GetPrinterPage() : nullptr;
  if (g_engineCtx) fwInitPageSetup(*g_engineCtx, builtIn, printer);
  // The pages show the built-in defaults; the caller's record stays
  // untouched until OK.
  FORMDEFAULTS* record = m_record;
  // Refills the working copy, the units and the pages from the built-in values, with the font the
  // dialog was given.
  LoadSettings(builtIn, m_font);
  // LoadSettings has pointed m_record at the local builtIn, which ends with this method. Putting
  // the caller's record back keeps StoreSettings from writing through a dangling pointer.
  m_record = record;
  fwFocusDlgItem(this, IDOK);
}

void CBasicFormSettings::OnOK() {
  // The other pages were checked when the user left them.
  CPropertyPage* active = m_sheet.GetActivePage();
  // An entry that cannot be read keeps the dialog open. The record is not written here; that is
  // left to the caller after DoModal.
  if (active && !active->UpdateData(true)) return;
  EndDialog(IDOK);
}

void CBasicFormSettings::OnHelp() {
  CPropertyPage* active = m_sheet.GetActivePage();
  // The topic follows the page in front, and 0 is passed when there is none.
  desShowHelp(active ? static_cast<int>(active->m_nIDHelp) : 0);
}

// --- Installation -----------------------------------------------------------------------------

void desInstallFormDefaultsDialog() {
  // Hands the application a function that runs the dialog, so its code need not know this class.
  // True tells it that the defaults were stored.
  fwSetFormDefaultsDialog([](CWnd* parent, FORMDEFAULTS& defaults, const LogFont& font) {
    CBasicFormSettings dialog(parent);
    // Must come before DoModal, because the pages are filled from these values when the dialog
    // starts.
    dialog.LoadSettings(defaults, font);
    if (dialog.DoModal() != IDOK) return false;
    dialog.StoreSettings();
    return true;
  });
}

// An empty function takes the dialog away again.
void desRemoveFormDefaultsDialog() { fwSetFormDefaultsDialog({}); }
