// Form Properties: the General, Logos and HTML pages of a design and the
// sheet that loads and stores them.
#include "designer/properties/form_properties_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <algorithm>

#include "app/app_context.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "designer/properties/advanced_html_dlg.h"
#include "designer/properties/box_validators.h"
#include "designer/select_window_form_dlg.h"
#include "engine/dbctx.h"
#include "forms/form_definition.h"
#include "forms/form_obj_ctx.h"
#include "forms/form_view_helper.h"
#include "forms/surface/design_util_view_helper.h"
#include "forms/surface/unit_format.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/string_lookup.h"
#include "textbase/form_selection.h"

namespace {

// Edits the properties of one design on three pages chosen by its kind. LoadFromForm copies the
// settings into page members, DoDataExchange moves them between members and controls with checks,
// and ApplyToForm writes them into the design. The calls must come in that order around DoModal,
// and the helper must outlive them, because the sheet keeps a pointer to it. Edits by the user set
// the sheet's m_changed through Changed, while m_filling silences the notifications that the
// code's own filling raises.
enum : int {
  // General pages.
  IDC_HIGHLIGHT = 3559,
  IDC_UNDERBARS = 3581,
  IDC_BUTTONS = 3526,
  IDC_HORIZONTAL_UNIT = 3538,
  IDC_VERTICAL_UNIT = 3539,
  IDC_BACKGROUND = 1082,
  IDC_SELECT_COLOR = 3962,
  IDC_SAMPLE = 1100,
  IDC_SPACING = 3575,
  IDC_SPACING_UNIT = 3182,
  IDC_PATH_SETTING = 1061,
  IDC_TITLE = 1136,
  // Logos.
  IDC_LEAD_LOGO = 3626,
  IDC_TRAIL_LOGO = 3627,
  IDC_BROWSE_LEAD = 1146,
  IDC_BROWSE_TRAIL = 3684,
  // HTML pages.
  IDC_USE_IMAGE = 3961,
  IDC_IMAGE_LABEL = 3293,
  IDC_IMAGE = 3963,
  IDC_BROWSE_IMAGE = 3683,
  IDC_STYLE_SHEETS = 3978,
  IDC_ALTERNATIVE = 3979,
  IDC_RECORDS = 3578,
  IDC_NAVIGATION = 1083,
  IDC_LIST_REPORT = 1092,
  IDC_LIST_DISPLAY = 1093,
  IDC_LIST_EDIT = 1094,
  IDC_BOOLEAN = 1095,
  // Has the same number as IDC_UNDERBARS. This works because one is looked up on the HTML page and
  // the other on the General page, so keep them in separate windows.
  IDC_PASSWORD = 3581,
  IDC_DISPLAY_NAME = 3806,
  IDC_EDIT_NAME = 3807,
  IDC_REPORT_NAME = 3808,
  IDC_INITIAL_DISPLAY = 3810,
  IDC_INITIAL_EDIT = 3811,
  IDC_INITIAL_REPORT = 3812,
  IDC_SEPARATOR = 3628,
  IDC_ALIGNMENT = 1053,
  IDC_HEIGHT = 3629,
  IDC_WIDTH = 3638,
  IDC_ADVANCED = 1193,
  IDC_BORDER = 3579,
  IDC_BORDER_SPIN = 1050,
};
constexpr uint16_t IDS_NOT_A_NUMBER = 16802;
constexpr uint16_t IDS_SEPARATOR_PIXELS = 16800;
constexpr uint16_t IDS_RECORDS_POSITIVE = 16816;
constexpr uint16_t IDS_RECORDS_500 = 16823;
constexpr uint16_t IDS_DISCARD_CHANGES = 16832;
constexpr uint16_t IDS_NO_IMAGE_NAME = 16863;
constexpr uint16_t IDS_SPACING_PAGE = 16882;
constexpr uint16_t IDS_UNLIMITED = 20705;
constexpr uint16_t IDS_DEFAULT = 33176;
constexpr uint16_t kImageFiles = 12325;
constexpr int kInitialFormRequest = 4794;

CTX* Ctx() { return g_engineCtx; }

// A leading decimal number of the text ("12abc" is 12); false when none.
bool LeadingNumber(const QString& text, long long& value) {
  const std::string s = text.trimmed().toStdString();
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i >= s.size() || !isdigit(static_cast<unsigned char>(s[i]))) return false;
  value = 0;
  for (; i < s.size() && isdigit(static_cast<unsigned char>(s[i])); ++i) value = std::min<long long>(value * 10 + (s[i] - '0'), 1LL << 40);
  if (negative) value = -value;
  return true;
}

// Compares without regard to case or outer blanks, in the user's locale, so a word such as the one
// for unlimited may be typed in either case.
bool SameWord(const QString& text, uint16_t id) {
  return QLocale().toLower(text.trimmed()) == QLocale().toLower(fwStringText(id).trimmed());
}

// The callers put no return after this call. They count on pDX->Fail() leaving the exchange, as it
// does in MFC by throwing; if it came back, a refused number would still be stored.
void Fail(CDataExchange* pDX, int id, uint16_t message) {
  pDX->PrepareCtrl(id);
  if (Ctx()) fwReportMessage(*Ctx(), FWMB_ERROR, message);
  pDX->Fail();
}

}  // namespace

// --- The pages' common part -----------------------------------------------------------------

void CFormPropPage::Changed() {
  // The sheet's flag decides whether OK stores anything and whether Cancel asks first, so changes
  // made by the code itself while m_filling is set must not reach it.
  if (!m_filling && m_owner) m_owner->m_changed = true;
}

// Puts the chosen name into the control only; the page's member takes it at the next saving
// exchange. The name is taken out of the result before that is freed. False means no file was
// chosen, and then the callers record no change.
bool CFormPropPage::BrowseImage(int id) {
  std::unique_ptr<OPENFILENAME> result = fwOpenFileDialog(this, kImageFiles, 0x4);
  if (!result) return false;
  std::string name;
  fwSplitFileDialogPath(*result, nullptr, &name, true);
  fwFreeFileDialog(result);
  SetDlgItemText(id, QString::fromStdString(name));
  return true;
}

// --- General --------------------------------------------------------------------------------

bool CFormOptGeneralPage::OnInitDialog() {
  // Held until the end so that filling the controls does not count as an edit. Refresh comes after
  // the base class call because it reads the background check box, which that call fills.
  m_filling = true;
  if (auto* edit = GetDlgItemWidget<QLineEdit>(IDC_TITLE)) edit->setMaxLength(20);
  const bool result = CFormPropPage::OnInitDialog();
  m_sample = QBrush(ToQColor(m_color));
  desSetColorSample(this, 1, m_color, IDC_SAMPLE);
  Refresh();
  m_filling = false;
  return result;
}

void CFormOptGeneralPage::Refresh() {
  // The old state is put back at the end instead of false, because OnInitDialog calls this while
  // it is still filling, whereas the handlers call it when it is not.
  const bool filling = m_filling;
  m_filling = true;
  fwEnableDlgItems(this, IsDlgButtonChecked(IDC_BACKGROUND), {IDC_SELECT_COLOR});
  if (m_kind == FORMPROPS_FORM && Ctx()) {
    // The combo box counts from 0 and the unit codes from 1, so entry 0 is unit 1. The same shift
    // is used wherever this page passes a unit on.
    const auto unit = static_cast<uint8_t>(m_verticalUnit + 1);
    SetDlgItemText(IDC_SPACING, QString::fromStdString(desFormatNumber(*Ctx(), m_spacing, unit)));
    fwSetUnitLabels(this, unit, {IDC_SPACING_UNIT});
  }
  m_filling = filling;
}

void CFormOptGeneralPage::DoDataExchange(CDataExchange* pDX) {
  CFormPropPage::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_HORIZONTAL_UNIT, m_horizontalUnit);
  DDX_CBIndex(pDX, IDC_VERTICAL_UNIT, m_verticalUnit);
  DDX_Check(pDX, IDC_BACKGROUND, m_background);
  if (m_kind == FORMPROPS_FORM) {
    DDX_Check(pDX, IDC_HIGHLIGHT, m_highlight);
    DDX_Check(pDX, IDC_UNDERBARS, m_underbars);
  } else {
    DDX_Check(pDX, IDC_BUTTONS, m_buttons);
  }
  if (m_kind == FORMPROPS_MENU) {
    DDX_CBIndex(pDX, IDC_PATH_SETTING, m_pathSetting);
    DDX_Text(pDX, IDC_TITLE, m_title);
    DDV_MaxChars(pDX, m_title, 20);
  }
  // The code below runs only when saving a form's page, as it checks the spacing against the page.
  // The unit was already read above, so the text is taken in the unit now chosen.
  if (m_kind != FORMPROPS_FORM || !pDX->m_bSaveAndValidate || !m_owner || !m_owner->Helper()) return;
  // The distance between records, in the chosen vertical unit, shorter
  // than the page.
  CDesignUtilViewHelper& helper = *m_owner->Helper();
  const auto unit = static_cast<uint8_t>(m_verticalUnit + 1);
  DESLINEMETRICS lines{helper.PixelsPerInchY(), desDefaultLineHeight(helper)};
  int32_t spacing = 0;
  // Names the control before the checks, so that a failure is tied to the spacing edit.
  pDX->PrepareCtrl(IDC_SPACING);
  if (!desValidateUnitValue(this, IDC_SPACING, GetDlgItemText(IDC_SPACING), spacing, unit, false, lines)) pDX->Fail();
  // The page height is held in the helper's unit and the spacing in the chosen one, so the height
  // is converted before they are compared. A spacing equal to the height is refused too: with a
  // height of 1100, 1099 passes and 1100 does not.
  int32_t length = helper.Context().pageSetup.pageHeight;
  desConvertUnitsY(length, helper.m_verticalUnits, unit, lines.pixelsPerInch, lines.lineHeight);
  if (spacing >= length) {
    if (Ctx()) fwReportMessage(*Ctx(), FWMB_ERROR, IDS_SPACING_PAGE, desFormatUnitValue(*Ctx(), length, unit));
    pDX->Fail();
  }
  // Assigned only after both checks, so a refused entry leaves the previous spacing in place.
  m_spacing = spacing;
}

// Until the end of the conversion m_verticalUnit still holds the old unit, which is both the unit
// the text was typed in and the one to convert from. Going from entry 0 to entry 2 converts from
// unit 1 to unit 3. Setting the member earlier would make both units equal and leave the number
// unconverted.
void CFormOptGeneralPage::OnVerticalUnit() {
  QComboBox* combo = fwComboOf(this, IDC_VERTICAL_UNIT);
  if (!combo) return;
  const int chosen = combo->currentIndex();
  if (m_kind == FORMPROPS_FORM && m_owner && m_owner->Helper() && Ctx()) {
    // What the edit shows now, when it is a number, is what is converted.
    bool valid = false;
    const int32_t shown = desParseUnitValue(*Ctx(), GetDlgItemText(IDC_SPACING).toStdString(), valid, false,
                                            static_cast<uint8_t>(m_verticalUnit + 1));
    // When the text is not a valid number, the last good spacing is converted instead and Refresh
    // then shows it.
    if (valid) m_spacing = shown;
    CDesignUtilViewHelper& helper = *m_owner->Helper();
    desConvertUnitsY(m_spacing, static_cast<uint8_t>(m_verticalUnit + 1), static_cast<uint8_t>(chosen + 1),
                     helper.PixelsPerInchY(), desDefaultLineHeight(helper));
  }
  m_verticalUnit = chosen;
  Refresh();
  Changed();
}

void CFormOptGeneralPage::OnBackgroundSwitch() {
  m_background = IsDlgButtonChecked(IDC_BACKGROUND);
  // The colour is asked from the helper again whichever way the box was switched, and the brush
  // and the sample are then made from it.
  if (m_owner && m_owner->Helper()) m_owner->Helper()->GetBackgroundColor(m_color, 1);
  m_sample = QBrush(ToQColor(m_color));
  desSetColorSample(this, 1, m_color, IDC_SAMPLE);
  Refresh();
  Changed();
}

void CFormOptGeneralPage::OnSelectColor() {
  // The chooser works on a copy, so leaving it without a choice changes neither m_color nor the
  // sample.
  COLORREF color = m_color;
  if (fwChooseColor(this, color, 0) != 0) return;
  m_color = color;
  m_sample = QBrush(ToQColor(m_color));
  desSetColorSample(this, 1, m_color, IDC_SAMPLE);
  Changed();
}

bool CFormOptGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Notifications raised while filling go straight to the base class. This matters most for the
  // unit combo, where OnVerticalUnit would otherwise convert a spacing that nobody asked to
  // convert.
  if (!m_filling) {
    if (id == IDC_VERTICAL_UNIT && code == CBN_SELCHANGE) {
      OnVerticalUnit();
      return true;
    }
    if (id == IDC_BACKGROUND && code == BN_CLICKED) {
      OnBackgroundSwitch();
      return true;
    }
    if (id == IDC_SELECT_COLOR && code == BN_CLICKED) {
      OnSelectColor();
      return true;
    }
    const bool change = (code == BN_CLICKED && (id == IDC_HIGHLIGHT || id == IDC_UNDERBARS || id == IDC_BUTTONS)) ||
                        (code == CBN_SELCHANGE && (id == IDC_HORIZONTAL_UNIT || id == IDC_PATH_SETTING)) ||
                        (code == EN_CHANGE && (id == IDC_TITLE || id == IDC_SPACING));
    if (change) Changed();
  }
  return CFormPropPage::OnCommand(wParam, lParam);
}

// Does nothing at page level; the question about discarding changes is asked in the sheet's
// OnCancel.
void CFormOptGeneralPage::OnCancel() {}

// --- Logos ----------------------------------------------------------------------------------

void CWWWInfoLogosPage::DoDataExchange(CDataExchange* pDX) {
  const bool filling = m_filling;
  // Set only while loading, because putting text into the edits raises EN_CHANGE. OnCommand below
  // does not test the flag itself and relies on Changed to do so.
  m_filling = !pDX->m_bSaveAndValidate;
  CFormPropPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_LEAD_LOGO, m_lead);
  DDX_Text(pDX, IDC_TRAIL_LOGO, m_trail);
  m_filling = filling;
}

bool CWWWInfoLogosPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED && (id == IDC_BROWSE_LEAD || id == IDC_BROWSE_TRAIL)) {
    if (BrowseImage(id == IDC_BROWSE_LEAD ? IDC_LEAD_LOGO : IDC_TRAIL_LOGO)) Changed();
    return true;
  }
  if (code == EN_CHANGE && (id == IDC_LEAD_LOGO || id == IDC_TRAIL_LOGO)) Changed();
  return CFormPropPage::OnCommand(wParam, lParam);
}

// --- HTML -----------------------------------------------------------------------------------

bool CWWWInfoHTMLPage::OnInitDialog() {
  m_filling = true;
  if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_BORDER_SPIN)) {
    // The range matches the 0 to 20 that DoDataExchange enforces and LoadFromForm caps to, so the
    // spin control can show each width the page accepts.
    spin->setRange(0, 20);
    spin->setValue(static_cast<int>(m_border));
  }
  const bool result = CFormPropPage::OnInitDialog();
  // The password box is not offered: its byte is carried as it is.
  if (m_kind == FORMPROPS_QUERY) fwShowDlgItems(this, 0, {IDC_PASSWORD});
  Refresh();
  m_filling = false;
  return result;
}

bool CWWWInfoHTMLPage::OnSetActive() {
  // Refilling the controls is no change of the user's.
  const bool changed = m_owner && m_owner->m_changed;
  m_filling = true;
  const bool result = CFormPropPage::OnSetActive();
  // The names of the initial forms are written by Refresh and not by DoDataExchange, so an
  // exchange alone would not show them.
  if (m_kind == FORMPROPS_QUERY) Refresh();
  m_filling = false;
  if (m_owner && m_kind == FORMPROPS_TABULAR) m_owner->m_changed = changed;
  return result;
}

void CWWWInfoHTMLPage::Refresh() {
  const bool filling = m_filling;
  m_filling = true;
  const bool image = IsDlgButtonChecked(IDC_USE_IMAGE) != 0;
  fwEnableDlgItems(this, image, {IDC_IMAGE_LABEL, IDC_IMAGE, IDC_BROWSE_IMAGE});
  // Switching the image off empties the edit as well, so switching it on again starts without a
  // name.
  if (!image) SetDlgItemText(IDC_IMAGE, QString());
  if (m_kind == FORMPROPS_FORM)
    fwEnableDlgItems(this, IsDlgButtonChecked(IDC_SEPARATOR),
                     {IDC_ALIGNMENT, IDC_HEIGHT, IDC_WIDTH, 3290, 3291, 3292, 3296, 3297});
  if (m_kind == FORMPROPS_QUERY) {
    const int ids[] = {IDC_DISPLAY_NAME, IDC_EDIT_NAME, IDC_REPORT_NAME};
    for (int e = 0; e < 3; ++e) {
      const TBOBJINFO& info = m_choices.entries[e].info;
      // An entry marked OBJF_EMPTY has no form chosen, so its name is shown as blank whatever the
      // entry holds.
      SetDlgItemText(ids[e], (info.flags & OBJF_EMPTY) ? QString() : QString::fromStdString(info.name));
    }
  }
  m_filling = filling;
}

// Zero is the stored form of unlimited, but it can only be reached by typing the word: "0" is
// refused as not positive. "25 rows" is read as 25, 500 is accepted and 501 is refused.
void CWWWInfoHTMLPage::ExchangeRecords(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate) {
    SetDlgItemText(IDC_RECORDS, m_records ? QString::number(m_records) : fwStringText(IDS_UNLIMITED));
    return;
  }
  const QString text = GetDlgItemText(IDC_RECORDS);
  if (SameWord(text, IDS_UNLIMITED)) {
    m_records = 0;
    return;
  }
  long long value = 0;
  if (!LeadingNumber(text, value)) Fail(pDX, IDC_RECORDS, IDS_NOT_A_NUMBER);
  if (value > 500) Fail(pDX, IDC_RECORDS, IDS_RECORDS_500);
  if (value <= 0) Fail(pDX, IDC_RECORDS, IDS_RECORDS_POSITIVE);
  m_records = static_cast<uint16_t>(value);
}

// Works like ExchangeRecords, with zero standing for the default and reached only by its word. A
// typed 70000 would be stored as 4464 without the upper check.
void CWWWInfoHTMLPage::ExchangePixels(CDataExchange* pDX, int id, uint16_t& value) {
  if (!pDX->m_bSaveAndValidate) {
    SetDlgItemText(id, value ? QString::number(value) : fwStringText(IDS_DEFAULT));
    return;
  }
  const QString text = GetDlgItemText(id);
  if (SameWord(text, IDS_DEFAULT)) {
    value = 0;
    return;
  }
  long long number = 0;
  if (!LeadingNumber(text, number)) Fail(pDX, id, IDS_NOT_A_NUMBER);
  if (number <= 0) Fail(pDX, id, IDS_SEPARATOR_PIXELS);
  // The stored separator is 16 bits: a larger number would wrap to another.
  if (number > 65535) Fail(pDX, id, IDS_NOT_A_NUMBER);
  value = static_cast<uint16_t>(number);
}

void CWWWInfoHTMLPage::DoDataExchange(CDataExchange* pDX) {
  CFormPropPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_USE_IMAGE, m_useImage);
  DDX_Text(pDX, IDC_IMAGE, m_image);
  // The kind decides which controls are exchanged, and these tests must agree with those in
  // LoadFromForm and ApplyToForm. A field exchanged here but not loaded there would show its
  // initial value instead of the design's.
  if (m_kind == FORMPROPS_QUERY || m_kind == FORMPROPS_MENU) {
    DDX_CBIndex(pDX, IDC_NAVIGATION, m_navigation);
    DDX_Check(pDX, IDC_LIST_REPORT, m_listReport);
    DDX_Check(pDX, IDC_LIST_DISPLAY, m_listDisplay);
    DDX_Check(pDX, IDC_LIST_EDIT, m_listEdit);
    ExchangeRecords(pDX);
  }
  if (m_kind == FORMPROPS_QUERY) {
    DDX_Check(pDX, IDC_BOOLEAN, m_boolean);
    DDX_Check(pDX, IDC_ALTERNATIVE, m_alternative);
  }
  if (m_kind == FORMPROPS_QUERY || m_kind == FORMPROPS_FORM) DDX_Check(pDX, IDC_STYLE_SHEETS, m_styleSheets);
  if (m_kind == FORMPROPS_FORM) {
    DDX_Check(pDX, IDC_SEPARATOR, m_separator);
    DDX_CBIndex(pDX, IDC_ALIGNMENT, m_alignment);
    ExchangePixels(pDX, IDC_HEIGHT, m_height);
    ExchangePixels(pDX, IDC_WIDTH, m_width);
  }
  if (m_kind == FORMPROPS_TABULAR) {
    DDX_Text(pDX, IDC_BORDER, m_border);
    DDV_MinMaxUInt(pDX, m_border, 0, 20);
  }
}

// Lets the user pick the form for one use, which is 4 for display, 5 for edit and 6 for report.
// Without a database context it does nothing, and when Init fails the error is reported and the
// dialog is not shown.
void CWWWInfoHTMLPage::ChooseInitialForm(int use) {
  CDBCtx* dbctx = m_owner && m_owner->Helper() ? m_owner->Helper()->DbCtx() : nullptr;
  if (!dbctx) return;
  CSelectWindowFormDlg dialog(this);
  if (dialog.Init(*dbctx, nullptr, m_choices, kInitialFormRequest, use) != 0) {
    fwCheckDbError(dbctx, 0, nullptr, 1);
    return;
  }
  // Takes the page's current entries into the members before the second dialog opens.
  UpdateData(true);
  if (dialog.DoModal() == IDOK) Changed();
  Refresh();
}

bool CWWWInfoHTMLPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (m_filling) return CFormPropPage::OnCommand(wParam, lParam);
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_USE_IMAGE:
      case IDC_SEPARATOR:
        // Both boxes are read whichever was clicked, since the two share this branch. Refresh then
        // enables or disables the controls that depend on them.
        m_useImage = IsDlgButtonChecked(IDC_USE_IMAGE);
        m_separator = IsDlgButtonChecked(IDC_SEPARATOR);
        Refresh();
        Changed();
        return true;
      case IDC_BROWSE_IMAGE:
        if (BrowseImage(IDC_IMAGE)) {
          Refresh();
          Changed();
        }
        return true;
      case IDC_INITIAL_DISPLAY: ChooseInitialForm(4); return true;
      case IDC_INITIAL_EDIT: ChooseInitialForm(5); return true;
      case IDC_INITIAL_REPORT: ChooseInitialForm(6); return true;
      case IDC_ADVANCED: {
        CAdvanceHTMLOptionsDlg dialog(this);
        dialog.Bind(m_owner);
        // What was entered in the advanced options is handed back only after OK; a cancel drops it
        // with the dialog.
        if (dialog.DoModal() == IDOK) dialog.StoreBack();
        return true;
      }
      // A click on a control not named above counts as a change and then goes on to the base
      // class.
      default: Changed(); break;
    }
  }
  if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == EN_CHANGE) {
    if (id == IDC_BORDER_SPIN) {
      // The spin control's number is copied into the border edit, because that edit is what
      // DoDataExchange reads.
      if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_BORDER_SPIN)) SetDlgItemText(IDC_BORDER, QString::number(spin->value()));
    }
    Changed();
  }
  return CFormPropPage::OnCommand(wParam, lParam);
}

void CWWWInfoHTMLPage::OnCancel() {}

// --- The sheet ------------------------------------------------------------------------------

CDesFormPropertiesDlg::CDesFormPropertiesDlg(UINT titleId, CWnd* parent) : CPropertySheet(titleId, parent) {
  // All eight pages get their owner here, although LoadFromForm adds just three of them, so
  // whichever it picks can report changes and reach the helper.
  for (CFormPropPage* page : std::initializer_list<CFormPropPage*>{&m_formGeneral, &m_queryGeneral, &m_menuGeneral, &m_logos,
                                                                   &m_formHtml, &m_tabularHtml, &m_queryHtml, &m_menuHtml})
    page->SetOwner(this);
}

// Call this once for a sheet and before DoModal, since each call adds three pages. Kinds other
// than query and menu share the form's General page, and only tabular, query and menu have an HTML
// page of their own.
void CDesFormPropertiesDlg::LoadFromForm(CDesignUtilViewHelper& helper, int kind) {
  m_helper = &helper;
  m_kind = kind;
  m_changed = false;
  m_general = kind == FORMPROPS_QUERY ? &m_queryGeneral : kind == FORMPROPS_MENU ? &m_menuGeneral : &m_formGeneral;
  m_html = kind == FORMPROPS_TABULAR ? &m_tabularHtml
           : kind == FORMPROPS_QUERY ? &m_queryHtml
           : kind == FORMPROPS_MENU  ? &m_menuHtml
                                     : &m_formHtml;
  AddPage(m_general);
  AddPage(&m_logos);
  AddPage(m_html);
  m_logos.SetKind(kind);

  CFormObjCtx& context = helper.Context();
  const HTMLOPTIONS& html = context.htmlOptions;
  const uint16_t options = helper.m_formOptions;
  CFormOptGeneralPage& general = *m_general;
  general.m_buttons = (options & FORMO_EDIT) ? 1 : 0;
  general.m_highlight = (options & FORMO_HIGHLIGHT) ? 1 : 0;
  general.m_underbars = (options & FORMO_XLATE_UNDERBAR) ? 1 : 0;
  general.m_pathSetting = (options & FORMO_REMOVE_PATH) ? 1 : 0;
  if (kind == FORMPROPS_MENU) general.m_title = QString::fromStdString(helper.MenuScreenTitle());
  // The last argument gives the direction: false takes the units from the helper, true in
  // ApplyToForm writes them to it.
  helper.ExchangeUnits(general.m_horizontalUnit, general.m_verticalUnit, false);
  general.m_background = (options & FORMO_BACKGROUND) ? 1 : 0;
  if (general.m_background)
    general.m_color = helper.m_backgroundColor;
  else
    helper.GetBackgroundColor(general.m_color, 1);
  general.m_spacing = helper.GetRecordSpacing();

  m_logos.m_lead = QString::fromStdString(html.leadLogo);
  m_logos.m_trail = QString::fromStdString(html.trailLogo);

  CWWWInfoHTMLPage& page = *m_html;
  page.m_useImage = (html.WebFlags() & HTMLW_I) ? 1 : 0;
  page.m_image = QString::fromStdString(html.backgroundImage);
  page.m_styleSheets = (html.WebFlags() & HTMLW_S) ? 1 : 0;
  if (kind == FORMPROPS_QUERY || kind == FORMPROPS_MENU) {
    const uint8_t navigation = html.NavigationButtons();
    // Stored values 1, 2 and 3 become entries 0, 1 and 2, and another value shows the first entry.
    // ApplyToForm adds 1 again, so a stored 3 is shown as entry 2 and goes back as 3.
    page.m_navigation = navigation == 2 ? 1 : navigation == 3 ? 2 : 0;
    page.m_records = html.RecordLimit();
    const uint8_t lists = context.webSettings.ListFlags();
    // The stored bits say what is left out while the boxes say what is listed, so the sense is
    // turned here and turned back by setList when storing.
    page.m_listDisplay = (lists & WEBLIST_NO_DISPLAY) ? 0 : 1;
    page.m_listReport = (lists & WEBLIST_NO_REPORT) ? 0 : 1;
    page.m_listEdit = (lists & WEBLIST_NO_EDIT) ? 0 : 1;
  }
  if (kind == FORMPROPS_QUERY) {
    page.m_password = html.PasswordByte();
    page.m_boolean = html.UseRecordSeparator() ? 1 : 0;
    page.m_alternative = (html.WebFlags() & HTMLW_X) ? 1 : 0;
    context.webSettings.GetChoices(page.m_choices);
    if (page.m_choices.cls == 0) {
      // Never chosen: the textbase's current forms, none of them named.
      if (CDBCtx* dbctx = helper.DbCtx(); dbctx && dbctx->engPrimaryDBh()) tbfGetCurrent(*dbctx->engPrimaryDBh(), page.m_choices, 1);
      // Zero is what the test above takes as never chosen, so the class is raised to at least 1,
      // also when no textbase was there to ask.
      page.m_choices.cls = static_cast<uint8_t>(std::max<int>(page.m_choices.cls, 1));
      page.m_choices.list.kind = OBJ_FORM;
      page.m_choices.list.option |= 0x8;
      for (int e = 0; e < 3; ++e) {
        page.m_choices.entries[e].info.Clear();
        page.m_choices.entries[e].info.flags |= OBJF_EMPTY;
      }
      if (Ctx()) admSetDefaultElementNames(*Ctx(), page.m_choices);
    }
  }
  // A wider stored border would fail the page's own limit of 20 on OK, so 35 is loaded as 20.
  if (kind == FORMPROPS_TABULAR) page.m_border = std::min<unsigned>(html.BorderWidth(), 20);
  if (kind == FORMPROPS_FORM || kind == FORMPROPS_LABEL) {
    page.m_separator = html.UseRecordSeparator() ? 1 : 0;
    page.m_alignment = std::min<int>(html.RuleAlignment(), 2);
    // The separator's height is kept in the same setting as the border width of the tabular kind;
    // the kind tells which of the two is meant.
    page.m_height = html.BorderWidth();
    page.m_width = html.RuleWidth();
  }
  if (kind != FORMPROPS_QUERY && kind != FORMPROPS_MENU) {
    // The sheet holds copies of these texts, so the design keeps its own until ApplyToForm.
    m_headText = context.headText;
    m_includes = context.includeTexts;
    m_includeFlags = context.includeNumbers;
  }
}

void CDesFormPropertiesDlg::ApplyToForm() {
  // Without a loaded design there is nothing to write to, and m_general and m_html are chosen only
  // in LoadFromForm.
  if (!m_helper) return;
  CDesignUtilViewHelper& helper = *m_helper;
  CFormObjCtx& context = helper.Context();
  HTMLOPTIONS& html = context.htmlOptions;
  CFormOptGeneralPage& general = *m_general;
  auto setOption = [&helper](uint16_t bit, bool on) {
    helper.m_formOptions = static_cast<uint16_t>(on ? helper.m_formOptions | bit : helper.m_formOptions & ~bit);
  };
  if (m_kind == FORMPROPS_QUERY) {
    // The old state is read before the bit is set, so that the helper is told only of a real
    // change, and told after the new bit is in place.
    const bool before = (helper.m_formOptions & FORMO_EDIT) != 0;
    setOption(FORMO_EDIT, general.m_buttons != 0);
    if (before != (general.m_buttons != 0)) helper.ApplyFormProperty(IDC_BUTTONS);
  } else if (m_kind == FORMPROPS_MENU) {
    helper.SetMenuScreenTitle(general.m_title.toStdString());
    setOption(FORMO_EDIT, general.m_buttons != 0);
    setOption(FORMO_REMOVE_PATH, general.m_pathSetting == 1);
  } else {
    setOption(FORMO_HIGHLIGHT, general.m_highlight != 0);
    setOption(FORMO_XLATE_UNDERBAR, general.m_underbars != 0);
  }
  helper.ExchangeUnits(general.m_horizontalUnit, general.m_verticalUnit, true);
  setOption(FORMO_BACKGROUND, general.m_background != 0);
  // With the background switched off only the option bit is cleared, and the helper keeps the
  // colour it had.
  if (general.m_background) helper.m_backgroundColor = general.m_color;
  // The spacing is edited in 32 bits and stored in 16, so 70000 becomes 65535 instead of wrapping
  // to 4464.
  if (m_kind != FORMPROPS_QUERY && m_kind != FORMPROPS_MENU)
    helper.m_recordSpacing = static_cast<uint16_t>(std::clamp<int32_t>(general.m_spacing, 0, 65535));

  html.leadLogo = m_logos.m_lead.toStdString();
  html.trailLogo = m_logos.m_trail.toStdString();

  CWWWInfoHTMLPage& page = *m_html;
  // The flags are gathered in a local copy and written back in one go further down, so bits this
  // sheet does not handle keep their values.
  uint8_t flags = html.WebFlags();
  auto setFlag = [&flags](uint8_t bit, bool on) { flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit); };
  if (page.m_useImage) {
    setFlag(HTMLW_I, true);
    html.backgroundImage = page.m_image.toStdString();
    // This only informs the user: the flag and the empty name are stored all the same.
    if (page.m_image.isEmpty() && Ctx()) fwReportMessage(*Ctx(), FWMB_INFORMATION, IDS_NO_IMAGE_NAME);
  } else {
    // The stored image name is left alone, so only the flag says that no image is used.
    setFlag(HTMLW_I, false);
  }
  if (m_kind == FORMPROPS_QUERY || m_kind == FORMPROPS_MENU) {
    html.SetNavigationButtons(static_cast<uint8_t>(page.m_navigation + 1));
    html.SetRecordLimit(page.m_records);
    uint8_t lists = context.webSettings.ListFlags();
    auto setList = [&lists](uint8_t bit, bool shown) { lists = static_cast<uint8_t>(shown ? lists & ~bit : lists | bit); };
    setList(WEBLIST_NO_DISPLAY, page.m_listDisplay != 0);
    setList(WEBLIST_NO_REPORT, page.m_listReport != 0);
    setList(WEBLIST_NO_EDIT, page.m_listEdit != 0);
    context.webSettings.SetListFlags(lists);
  }
  if (m_kind == FORMPROPS_QUERY) {
    // The password byte has no control: it stays as it was.
    html.SetUseRecordSeparator(page.m_boolean ? 1 : 0);
    setFlag(HTMLW_S, page.m_styleSheets != 0);
    setFlag(HTMLW_X, page.m_alternative != 0);
    context.webSettings.SetChoices(page.m_choices);
  }
  if (m_kind == FORMPROPS_TABULAR) html.SetBorderWidth(static_cast<uint16_t>(page.m_border));
  if (m_kind == FORMPROPS_FORM || m_kind == FORMPROPS_LABEL) {
    html.SetUseRecordSeparator(page.m_separator ? 1 : 0);
    html.SetRuleAlignment(static_cast<uint8_t>(page.m_alignment));
    html.SetBorderWidth(page.m_height);
    html.SetRuleWidth(page.m_width);
    setFlag(HTMLW_S, page.m_styleSheets != 0);
  }
  html.SetWebFlags(flags);
  if (m_kind != FORMPROPS_QUERY && m_kind != FORMPROPS_MENU) {
    context.headText = m_headText;
    context.includeTexts = m_includes;
    context.includeNumbers = m_includeFlags;
  }
  // Comes last, when the whole design has its new settings.
  helper.MarkFormChanged();
}

void CDesFormPropertiesDlg::OnCancel() {
  // The Logos page throws its changes away without a question.
  if (m_changed && GetActivePage() != &m_logos && Ctx() &&
      fwAskQuestion(*Ctx(), IDS_DISCARD_CHANGES) != IDYES)
    return;
  // Reached at once when nothing was changed, or when there is no engine context to ask through.
  // Otherwise an answer other than yes keeps the sheet open with its entries.
  CPropertySheet::OnCancel();
}
