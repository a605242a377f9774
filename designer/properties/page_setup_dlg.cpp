// Set Up Page of forms and Headers and Footers.
#include "designer/properties/page_setup_dlg.h"

#include <QComboBox>
#include <QListWidget>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "designer/dimension_check.h"
#include "designer/form_design_view_helper.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/surface/unit_format.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

namespace {

// Runs two modal dialogs of the form designer and connects them to it through installed callbacks.
// For the page, the callback copies the designer's values into the dialog, adds the form's units,
// and copies the result back only after OK; in between, the values live in plain members that
// DoDataExchange moves to and from the controls. For the bands, the dialog turns a list row and a
// sort level into an area code with AreaCode, and searches the same function backwards to
// preselect the band of the selected boxes. Closing that dialog yields both the code and the
// button that was pressed.
enum : int {
  IDC_PAGE_WIDTH = 3567,
  IDC_PAGE_HEIGHT = 3568,
  IDC_LEFT_MARGIN = 3041,
  IDC_RIGHT_MARGIN = 3042,
  IDC_TOP_MARGIN = 3040,
  IDC_BOTTOM_MARGIN = 3043,
  IDC_ORIENTATION = 1074,
  IDC_BREAK_EACH = 3572,
  IDC_BREAK_FIT = 3573,
  IDC_BREAK_SORT = 3574,
  IDC_START_PAGE = 1122,

  IDC_BAND_LIST = 3576,
  IDC_SORT_LEVEL = 3509,
};
constexpr uint16_t IDS_PAGE_HEIGHT_ZERO = 16818;
constexpr uint16_t IDS_PAGE_WIDTH_ZERO = 16819;
constexpr uint16_t IDS_TOP_BOTTOM_MARGINS = 16828;
constexpr uint16_t IDS_LEFT_RIGHT_MARGINS = 16829;

// The bands in the order the list shows them, by their string ids.
constexpr uint16_t kBandStrings[] = {20688, 20690, 20691, 20689};
// These values are list rows as well as the entry argument of AreaCode, so they must stay in step
// with kBandStrings: row 1 shows the second string and means the sort header.
enum : int { BAND_REPORT_HEADER, BAND_SORT_HEADER, BAND_SORT_FOOTER, BAND_REPORT_FOOTER };

}  // namespace

// --- Set Up Page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesPageSetupDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_ORIENTATION, &CDesPageSetupDlg::OnOrientationChanged)
  ON_BN_CLICKED(IDC_BREAK_EACH, &CDesPageSetupDlg::OnBreakAfterEachRecord)
END_MESSAGE_MAP()

CDesPageSetupDlg::CDesPageSetupDlg(CWnd* parent) : CDialog(kTemplate, parent) { m_nIDHelp = kHelpTopic; }

// Writes the units into m_setup itself, so it has to run after m_setup is assigned; the other way
// round the assignment would replace them. Resolution and line height are kept for reading and
// converting measures later.
void CDesPageSetupDlg::SetUnits(CFormWindowViewHelper& view) {
  m_setup.horizontalUnits = view.m_horizontalUnits;
  m_setup.verticalUnits = view.m_verticalUnits;
  m_pixelsPerInch = view.PixelsPerInchY();
  m_lineHeight = desDefaultLineHeight(view);
}

bool CDesPageSetupDlg::OnInitDialog() {
  // The members are filled before the base call because that call sends them to the controls
  // through DoDataExchange.
  const PAGESETUP& page = m_setup.page;
  m_width = page.pageWidth;
  m_height = page.pageHeight;
  m_left = page.leftMargin;
  m_right = page.rightMargin;
  m_top = page.topMargin;
  m_bottom = page.bottomMargin;
  m_orientation = m_setup.landscape ? 1 : 0;
  m_breakEach = m_setup.breakAfterEachRecord ? 1 : 0;
  // A break after each record rules out the other two, so they open unchecked even when the
  // incoming setup has them set.
  m_breakFit = m_breakEach ? 0 : (m_setup.breakIfRecordDoesNotFit ? 1 : 0);
  m_breakSort = m_breakEach ? 0 : (m_setup.breakBeforeSortLevel1 ? 1 : 0);
  m_startPage = page.firstPage;
  fwSetUnitLabels(this, m_setup.horizontalUnits, {3182, 3184, 3186});
  fwSetUnitLabels(this, m_setup.verticalUnits, {3183, 3185, 3187});
  const bool result = CDialog::OnInitDialog();
  // Has to follow the base call, since Refresh reads the check box and not m_breakEach.
  Refresh();
  return result;
}

void CDesPageSetupDlg::Refresh() { fwEnableDlgItems(this, !IsDlgButtonChecked(IDC_BREAK_EACH), {IDC_BREAK_FIT, IDC_BREAK_SORT}); }

// Moves one measure between its member and its field, in the horizontal or vertical unit of the
// form. Without an engine context it does nothing in either direction, so the member keeps its
// value.
void CDesPageSetupDlg::ExchangeLength(CDataExchange* pDX, int id, int32_t& value, bool horizontal) {
  if (!g_engineCtx) return;
  const uint8_t unit = horizontal ? m_setup.horizontalUnits : m_setup.verticalUnits;
  if (!pDX->m_bSaveAndValidate) {
    SetDlgItemText(id, QString::fromStdString(desFormatNumber(*g_engineCtx, value, unit)));
    return;
  }
  // Names the field before it is checked, so that a failure puts the focus on it.
  pDX->PrepareCtrl(id);
  int32_t read = 0;
  if (!desValidateDimension(*g_engineCtx, id, GetDlgItemText(id).toStdString(), read, unit, m_pixelsPerInch, m_lineHeight))
    pDX->Fail();
  value = read;
}

void CDesPageSetupDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_START_PAGE, m_startPage);
  // The upper limit also keeps the number within the 16 bits it is stored in by OnOK.
  DDV_MinMaxUInt(pDX, m_startPage, 1, 32767);
  // The order a user reads them in: across, then down, then the margins.
  ExchangeLength(pDX, IDC_PAGE_WIDTH, m_width, true);
  ExchangeLength(pDX, IDC_PAGE_HEIGHT, m_height, false);
  ExchangeLength(pDX, IDC_LEFT_MARGIN, m_left, true);
  ExchangeLength(pDX, IDC_TOP_MARGIN, m_top, false);
  ExchangeLength(pDX, IDC_RIGHT_MARGIN, m_right, true);
  ExchangeLength(pDX, IDC_BOTTOM_MARGIN, m_bottom, false);
  DDX_CBIndex(pDX, IDC_ORIENTATION, m_orientation);
  DDX_Check(pDX, IDC_BREAK_EACH, m_breakEach);
  DDX_Check(pDX, IDC_BREAK_FIT, m_breakFit);
  DDX_Check(pDX, IDC_BREAK_SORT, m_breakSort);
}

void CDesPageSetupDlg::OnBreakAfterEachRecord() {
  // A page per record leaves nothing for the other two breaks to do.
  if (IsDlgButtonChecked(IDC_BREAK_EACH)) {
    CheckDlgButton(IDC_BREAK_FIT, 0);
    CheckDlgButton(IDC_BREAK_SORT, 0);
  }
  Refresh();
}

void CDesPageSetupDlg::OnOrientationChanged() {
  // The combo already shows the new orientation while m_orientation still holds the old one;
  // comparing the two tells whether the page really turns. It also ends the nested call that
  // resetting the combo below can cause.
  QComboBox* combo = fwComboOf(this, IDC_ORIENTATION);
  const int chosen = combo ? combo->currentIndex() : m_orientation;
  if (chosen == m_orientation) return;
  const int before = m_orientation;
  // Reads what the user typed but has not yet stored, so the swap works on the current measures.
  // It also brings m_orientation up to the combo's choice.
  if (!UpdateData(true)) {
    // The page keeps the orientation its values belong to.
    if (combo) combo->setCurrentIndex(before);
    m_orientation = before;
    return;
  }
  // The page turns: its width becomes its height and the other way round,
  // each in its own unit.
  int32_t width = m_height;
  // With equal units a page of 850 by 1100 simply becomes 1100 by 850. The margins are not
  // swapped.
  int32_t height = m_width;
  // After the swap, width still holds a number in vertical units and height one in horizontal
  // units, so both need converting when the units differ.
  if (m_setup.horizontalUnits != m_setup.verticalUnits) {
    desConvertUnitsY(width, m_setup.verticalUnits, m_setup.horizontalUnits, m_pixelsPerInch, m_lineHeight);
    desConvertUnitsY(height, m_setup.horizontalUnits, m_setup.verticalUnits, m_pixelsPerInch, m_lineHeight);
  }
  m_width = width;
  m_height = height;
  UpdateData(false);
  Refresh();
}

// Checks what no single field can tell alone. The empty-page checks come before the margin checks
// because a width of 0 with no margins also fails the margin test (0 + 0 >= 0), and the user
// should get the more exact message. The sums are 64-bit so that two large margins cannot
// overflow. Margins that just fill the page fail too: 60 + 40 on a width of 100 leaves nothing to
// print on.
bool CDesPageSetupDlg::CheckPage() {
  struct Check {
    bool fails;
    uint16_t message;
    int control;
  };
  const Check checks[] = {
      {m_width < 1, IDS_PAGE_WIDTH_ZERO, IDC_PAGE_WIDTH},
      {m_height < 1, IDS_PAGE_HEIGHT_ZERO, IDC_PAGE_HEIGHT},
      {int64_t{m_left} + m_right >= m_width, IDS_LEFT_RIGHT_MARGINS, IDC_LEFT_MARGIN},
      {int64_t{m_top} + m_bottom >= m_height, IDS_TOP_BOTTOM_MARGINS, IDC_TOP_MARGIN},
  };
  for (const Check& check : checks) {
    if (!check.fails) continue;
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, check.message);
    fwFocusDlgItem(this, check.control);
    return false;
  }
  return true;
}

// Nothing reaches m_setup until both the field checks and CheckPage have passed, so a refused OK
// leaves it as it was and the dialog open.
void CDesPageSetupDlg::OnOK() {
  if (!UpdateData(true) || !CheckPage()) return;
  PAGESETUP& page = m_setup.page;
  page.pageWidth = static_cast<uint16_t>(m_width);
  page.pageHeight = static_cast<uint16_t>(m_height);
  page.leftMargin = static_cast<uint16_t>(m_left);
  page.rightMargin = static_cast<uint16_t>(m_right);
  page.topMargin = static_cast<uint16_t>(m_top);
  page.bottomMargin = static_cast<uint16_t>(m_bottom);
  page.firstPage = static_cast<uint16_t>(m_startPage);
  m_setup.landscape = m_orientation == 1;
  m_setup.breakAfterEachRecord = m_breakEach != 0;
  // Repeats the rule that a break after each record excludes the other two, so the stored setup
  // never holds the combination.
  m_setup.breakIfRecordDoesNotFit = !m_breakEach && m_breakFit;
  m_setup.breakBeforeSortLevel1 = !m_breakEach && m_breakSort;
  EndDialog(IDOK);
}

// --- Headers and Footers ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesSetHeaderFooterDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_BAND_LIST, &CDesSetHeaderFooterDlg::OnEntryChanged)
  ON_LBN_DBLCLK(IDC_BAND_LIST, &CDesSetHeaderFooterDlg::OnInsert)
  ON_BN_CLICKED(HDRFTR_INSERT, &CDesSetHeaderFooterDlg::OnInsert)
  ON_BN_CLICKED(HDRFTR_CHANGE_TO_BAND, &CDesSetHeaderFooterDlg::OnChangeToBand)
  ON_BN_CLICKED(HDRFTR_CHANGE_TO_RECORD, &CDesSetHeaderFooterDlg::OnChangeToRecord)
END_MESSAGE_MAP()

CDesSetHeaderFooterDlg::CDesSetHeaderFooterDlg(CWnd* parent) : CDialog(kTemplate, parent) { m_nIDHelp = kHelpTopic; }

// Maps an entry and level to one area bit. Each level takes two bits, header then footer: level 0
// gives 64 and 128, level 1 gives 256 and 512, level 4 gives 16384 and 32768, the top bit of the
// 16-bit code. The report bands ignore the level.
uint16_t CDesSetHeaderFooterDlg::AreaCode(int entry, int level) {
  // A combo without a choice reports -1, which counts as the first level here; it also keeps the
  // shift within range.
  if (level < 0 || level > 4) level = 0;
  switch (entry) {
    case BAND_REPORT_HEADER: return BOXA_HEADER;
    case BAND_REPORT_FOOTER: return BOXA_FOOTER;
    // Headers and footers of the five sort levels alternate from 64 up.
    case BAND_SORT_HEADER: return static_cast<uint16_t>(64u << (2 * level));
    case BAND_SORT_FOOTER: return static_cast<uint16_t>(128u << (2 * level));
    default: return 0;
  }
}

bool CDesSetHeaderFooterDlg::OnInitDialog() {
  const bool result = CDialog::OnInitDialog();
  CWnd* list = GetDlgItem(IDC_BAND_LIST);
  if (list)
    for (uint16_t id : kBandStrings) fwListBoxInsertString(list, -1, id);
  m_entry = BAND_REPORT_HEADER;
  m_level = 0;
  // The band is preselected only when the selected boxes agree on it, so any one of them can stand
  // for all; the last is used.
  if (m_helper && m_helper->SelectionCount() > 0 && m_helper->IsPropertyUniform(HDRFTR_CHANGE_TO_BAND)) {
    const uint16_t area = m_helper->Selection().back()->m_area;
    // Finds the band by trying the codes of the entries and levels: area 512 gives the sort footer
    // at level 1. An area that matches none leaves the report header at level 0.
    for (int entry = 0; entry < 4; ++entry)
      for (int level = 0; level < 5; ++level)
        if (AreaCode(entry, level) == area) {
          m_entry = entry;
          m_level = level;
        }
  }
  if (auto* widget = GetDlgItemWidget<QListWidget>(IDC_BAND_LIST)) widget->setCurrentRow(m_entry);
  if (QComboBox* combo = fwComboOf(this, IDC_SORT_LEVEL)) combo->setCurrentIndex(m_level);
  EnableControls();
  return result;
}

// The sort level matters only to the two sort bands. One rich-text box anywhere in the selection
// is enough to turn off both change buttons; Insert is not touched.
void CDesSetHeaderFooterDlg::EnableControls() {
  fwEnableDlgItems(this, m_entry == BAND_SORT_HEADER || m_entry == BAND_SORT_FOOTER, {IDC_SORT_LEVEL});
  // A rich-text box keeps its own place in the record: it turns into no band.
  bool richText = false;
  if (m_helper)
    for (CBox* box : m_helper->Selection())
      if (box->m_type == BOXT_RICH_TEXT) richText = true;
  fwEnableDlgItems(this, !richText, {HDRFTR_CHANGE_TO_BAND, HDRFTR_CHANGE_TO_RECORD});
}

void CDesSetHeaderFooterDlg::OnEntryChanged() {
  if (auto* widget = GetDlgItemWidget<QListWidget>(IDC_BAND_LIST)) m_entry = widget->currentRow();
  EnableControls();
}

// Common end of the buttons, OK and a double click. It reads both controls again, and with no row
// chosen it returns with the dialog still open.
void CDesSetHeaderFooterDlg::Close(int button) {
  if (auto* widget = GetDlgItemWidget<QListWidget>(IDC_BAND_LIST)) m_entry = widget->currentRow();
  if (QComboBox* combo = fwComboOf(this, IDC_SORT_LEVEL)) m_level = combo->currentIndex();
  if (m_entry < 0) return;
  m_button = button;
  m_area = AreaCode(m_entry, m_level);
  EndDialog(IDOK);
}

// --- Installation -----------------------------------------------------------------------------

void desInstallPageDialogs() {
  // The dialog works on its own copy, so Cancel leaves the caller's values untouched.
  desInstallPageSetupDialog([](CFormDesignViewHelper& designer, DESPAGESETUP& values) {
    CDesPageSetupDlg dialog(fwGetMainFrame());
    dialog.m_setup = values;
    dialog.SetUnits(designer);
    if (dialog.DoModal() != IDOK) return static_cast<int>(IDCANCEL);
    values = dialog.m_setup;
    return static_cast<int>(IDOK);
  });
  desInstallHeaderFooterDialog([](CFormDesignViewHelper& designer, uint16_t& area) {
    CDesSetHeaderFooterDlg dialog(fwGetMainFrame());
    dialog.SetViewHelper(&designer);
    if (dialog.DoModal() != IDOK) return static_cast<int>(IDCANCEL);
    area = dialog.m_area;
    // The dialog ends with IDOK for each button, so the button id is returned in its place to tell
    // the caller what to do with the area.
    return dialog.m_button;
  });
}

// Replaces both callbacks with empty ones.
void desRemovePageDialogs() {
  desInstallPageSetupDialog({});
  desInstallHeaderFooterDialog({});
}
