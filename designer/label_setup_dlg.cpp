// Set Up Page (Labels): the page, margins and label size of a label form.
#include "designer/label_setup_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <utility>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "designer/dimension_check.h"
#include "forms/form_view_helper.h"
#include "forms/surface/unit_format.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

namespace {

// Edits the page of a label form on working copies. OnInitDialog copies m_setup into the wider
// members, DoDataExchange moves those to and from the controls, and OnOK writes them back after
// the input has been read and CheckPage has passed. The units, resolution and line height in
// m_setup steer the reading and converting of lengths, so SetUnits has to run before the dialog
// opens. Once it is open, m_setup is written only in OnOK, so leaving any other way keeps the
// caller's values.
enum : int {
  IDC_PAGE_WIDTH = 3567,
  IDC_PAGE_HEIGHT = 3568,
  IDC_LEFT_MARGIN = 3041,
  IDC_TOP_MARGIN = 3040,
  IDC_LABEL_WIDTH = 1124,
  IDC_LABEL_HEIGHT = 1125,
  IDC_ORIENTATION = 1074,
  IDC_ACROSS = 3733,
  IDC_DOWN = 3734,
};
constexpr uint16_t IDS_PAGE_HEIGHT_ZERO = 16818;
constexpr uint16_t IDS_PAGE_WIDTH_ZERO = 16819;
constexpr uint16_t IDS_LABEL_WIDTH = 16820;
constexpr uint16_t IDS_LABEL_HEIGHT = 16821;
constexpr uint16_t IDS_LABELS_EXCEED_PAGE = 16836;
constexpr uint16_t IDS_TOP_MARGIN = 16883;
constexpr uint16_t IDS_LEFT_MARGIN = 16884;

}  // namespace

BEGIN_MESSAGE_MAP(CDesLabelSetupDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_ORIENTATION, &CDesLabelSetupDlg::OnOrientationChanged)
END_MESSAGE_MAP()

CDesLabelSetupDlg::CDesLabelSetupDlg(CWnd* parent) : CDialog(kTemplate, parent) { m_nIDHelp = kHelpTopic; }

// The one vertical resolution serves widths as well as heights, so a length converts with the same
// scale on either axis.
void CDesLabelSetupDlg::SetUnits(CFormWindowViewHelper& view) {
  m_setup.horizontalUnit = view.m_horizontalUnits;
  m_setup.verticalUnit = view.m_verticalUnits;
  m_setup.pixelsPerInch = view.PixelsPerInchY();
  m_setup.lineHeight = desDefaultLineHeight(view);
}

// The copies are made before the base call, which fills the controls from them through
// DoDataExchange, as in MFC. Made later, they would leave the controls showing the members'
// defaults.
bool CDesLabelSetupDlg::OnInitDialog() {
  m_across = m_setup.across;
  m_down = m_setup.down;
  m_pageWidth = m_setup.pageWidth;
  m_pageHeight = m_setup.pageHeight;
  m_leftMargin = m_setup.leftMargin;
  m_topMargin = m_setup.topMargin;
  m_labelWidth = m_setup.labelWidth;
  m_labelHeight = m_setup.labelHeight;
  m_orientation = m_setup.orientation;
  // Two characters are enough for the upper limits of 20 and 50, but still let 99 through, so
  // DoDataExchange checks the range as well.
  for (int id : {IDC_ACROSS, IDC_DOWN})
    if (auto* edit = GetDlgItemWidget<QLineEdit>(id)) edit->setMaxLength(2);
  fwSetUnitLabels(this, m_setup.horizontalUnit, {3182, 3184, 3186});
  fwSetUnitLabels(this, m_setup.verticalUnit, {3183, 3185, 3187});
  return CDialog::OnInitDialog();
}

// Moves one length between its member and its control, in the unit of its axis. Without an engine
// context nothing moves in either direction: the control stays unfilled and the member keeps its
// value.
void CDesLabelSetupDlg::ExchangeLength(CDataExchange* pDX, int id, int32_t& value, bool horizontal) {
  if (!g_engineCtx) return;
  const uint8_t unit = horizontal ? m_setup.horizontalUnit : m_setup.verticalUnit;
  if (!pDX->m_bSaveAndValidate) {
    SetDlgItemText(id, QString::fromStdString(desFormatNumber(*g_engineCtx, value, unit)));
    return;
  }
  // Names the control before the text is read, so that a failure is tied to this field.
  pDX->PrepareCtrl(id);
  int32_t read = 0;
  if (!desValidateDimension(*g_engineCtx, id, GetDlgItemText(id).toStdString(), read, unit, m_setup.pixelsPerInch,
                            m_setup.lineHeight))
    pDX->Fail();
  value = read;
}

void CDesLabelSetupDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Each range check directly follows the exchange of its own field, because it reports on the
  // control prepared last.
  DDX_Text(pDX, IDC_ACROSS, m_across);
  DDV_MinMaxUInt(pDX, m_across, 1, 20);
  DDX_Text(pDX, IDC_DOWN, m_down);
  DDV_MinMaxUInt(pDX, m_down, 1, 50);
  ExchangeLength(pDX, IDC_PAGE_WIDTH, m_pageWidth, true);
  ExchangeLength(pDX, IDC_PAGE_HEIGHT, m_pageHeight, false);
  ExchangeLength(pDX, IDC_LEFT_MARGIN, m_leftMargin, true);
  ExchangeLength(pDX, IDC_TOP_MARGIN, m_topMargin, false);
  ExchangeLength(pDX, IDC_LABEL_WIDTH, m_labelWidth, true);
  ExchangeLength(pDX, IDC_LABEL_HEIGHT, m_labelHeight, false);
  DDX_CBIndex(pDX, IDC_ORIENTATION, m_orientation);
}

void CDesLabelSetupDlg::OnOrientationChanged() {
  // The combo box already shows the new choice while the member still holds the old one, so the
  // old one is kept before UpdateData overwrites it. UpdateData also reads lengths typed since, so
  // the swap works on what the user sees.
  const int before = m_orientation;
  if (!UpdateData(true)) {
    // The page keeps the orientation its values belong to.
    if (QComboBox* combo = fwComboOf(this, IDC_ORIENTATION)) combo->setCurrentIndex(before);
    m_orientation = before;
    return;
  }
  // Picking the entry already shown must not turn the page.
  if (m_orientation == before) return;
  // The page turns: its width becomes its height and the other way round,
  // each in its own unit.
  int32_t width = m_pageHeight;
  int32_t height = m_pageWidth;
  // With equal units, 850 by 1100 simply becomes 1100 by 850. With different ones, the new width
  // comes from the height and so converts from the vertical to the horizontal unit, and the new
  // height the opposite way.
  if (m_setup.horizontalUnit != m_setup.verticalUnit) {
    desConvertUnitsY(width, m_setup.verticalUnit, m_setup.horizontalUnit, m_setup.pixelsPerInch, m_setup.lineHeight);
    desConvertUnitsY(height, m_setup.horizontalUnit, m_setup.verticalUnit, m_setup.pixelsPerInch, m_setup.lineHeight);
  }
  m_pageWidth = width;
  m_pageHeight = height;
  // Margins and label size are shown again as they were read; only the page turns.
  UpdateData(false);
}

bool CDesLabelSetupDlg::CheckPage() {
  struct Check {
    bool fails;
    uint16_t message;
    int control;
  };
  // The order decides which message appears. With page width and left margin both 0, the margin
  // check fails too (0 >= 0), but the width is reported first. A label as wide or as high as the
  // page is refused.
  const Check checks[] = {
      {m_pageWidth < 1, IDS_PAGE_WIDTH_ZERO, IDC_PAGE_WIDTH},
      {m_pageHeight < 1, IDS_PAGE_HEIGHT_ZERO, IDC_PAGE_HEIGHT},
      {m_leftMargin >= m_pageWidth, IDS_LEFT_MARGIN, IDC_LEFT_MARGIN},
      {m_topMargin >= m_pageHeight, IDS_TOP_MARGIN, IDC_TOP_MARGIN},
      {m_labelWidth < 1 || m_labelWidth >= m_pageWidth, IDS_LABEL_WIDTH, IDC_LABEL_WIDTH},
      {m_labelHeight < 1 || m_labelHeight >= m_pageHeight, IDS_LABEL_HEIGHT, IDC_LABEL_HEIGHT},
  };
  for (const Check& check : checks) {
    if (!check.fails) continue;
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, check.message);
    fwFocusDlgItem(this, check.control);
    return false;
  }
  return true;
}

void CDesLabelSetupDlg::OnOK() {
  if (!UpdateData(true) || !CheckPage()) return;
  // Labels beyond the page are the user's choice: said, and taken.
  const int64_t down = static_cast<int64_t>(m_down) * m_labelHeight + m_topMargin;
  // The 64-bit product cannot overflow. With a top margin of 50 and labels 100 high, 10 down need
  // 1050 and fit a page of 1100, while 11 need 1150 and bring the message.
  const int64_t across = static_cast<int64_t>(m_across) * m_labelWidth + m_leftMargin;
  if ((m_pageHeight < down || m_pageWidth < across) && g_engineCtx)
    fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_LABELS_EXCEED_PAGE);
  // The range checks of 1 to 20 and 1 to 50 make these two fit a byte.
  m_setup.across = static_cast<uint8_t>(m_across);
  m_setup.down = static_cast<uint8_t>(m_down);
  m_setup.pageWidth = static_cast<int16_t>(m_pageWidth);
  m_setup.pageHeight = static_cast<int16_t>(m_pageHeight);
  m_setup.leftMargin = static_cast<int16_t>(m_leftMargin);
  m_setup.topMargin = static_cast<int16_t>(m_topMargin);
  m_setup.labelWidth = static_cast<int16_t>(m_labelWidth);
  m_setup.labelHeight = static_cast<int16_t>(m_labelHeight);
  m_setup.orientation = m_orientation;
  EndDialog(IDOK);
}
