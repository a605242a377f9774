// Grid Settings: the surface's grid, checked as the user meets the checks.
#include "forms/surface/grid_dlg.h"

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "forms/form_units.h"
#include "forms/surface/design_util_view_helper.h"
#include "forms/surface/unit_format.h"

namespace {

// Puts up the surface's grid spacing for editing and hands accepted values back. SetSurface must
// run before the dialog is shown, because it copies the two values that OnInitDialog formats into
// the controls. OnOK reads both controls through ReadGrid into locals and touches the members and
// the surface only when both pass. Without a surface or engine context the controls are left
// unfilled and OK ends as a cancel.
enum : int {
  ID_HORIZONTAL = 3598,
  ID_VERTICAL = 3599,
  ID_HORIZONTAL_UNIT = 3182,
  ID_VERTICAL_UNIT = 3183,
};
constexpr uint16_t IDS_NEGATIVE = 16720;
constexpr uint16_t IDS_NOT_A_NUMBER = 16802;
constexpr uint16_t IDS_ZERO_GRID = 16809;
constexpr uint16_t IDS_HORIZONTAL_TOO_BIG = 16846;
constexpr uint16_t IDS_VERTICAL_TOO_BIG = 16847;
constexpr int32_t kLargestGrid = 100;  // one inch, in hundredths

}  // namespace

CDesGridDlg::CDesGridDlg(CWnd* parent) : CDialog(kTemplate, parent) { m_nIDHelp = kHelpTopic; }

// The pointer is kept, not owned, and used again in OnOK, so the surface must outlive the dialog.
// Null leaves the two grid values as they were.
void CDesGridDlg::SetSurface(CDesignUtilViewHelper* surface) {
  m_surface = surface;
  if (!surface) return;
  m_horizontal = surface->m_horizontalGrid;
  m_vertical = surface->m_verticalGrid;
}

bool CDesGridDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_surface || !g_engineCtx) return true;
  fwSetUnitLabels(this, m_surface->m_horizontalUnits, {ID_HORIZONTAL_UNIT});
  fwSetUnitLabels(this, m_surface->m_verticalUnits, {ID_VERTICAL_UNIT});
  SetDlgItemText(ID_HORIZONTAL, QString::fromStdString(desFormatNumber(*g_engineCtx, m_horizontal, m_surface->m_horizontalUnits)));
  SetDlgItemText(ID_VERTICAL, QString::fromStdString(desFormatNumber(*g_engineCtx, m_vertical, m_surface->m_verticalUnits)));
  return true;
}

// The caller must have checked m_surface and g_engineCtx, which are dereferenced here untested.
// grid is written only on success.
bool CDesGridDlg::ReadGrid(int id, bool horizontal, uint16_t& grid) {
  CTX& ctx = *g_engineCtx;
  const uint8_t unit = horizontal ? m_surface->m_horizontalUnits : m_surface->m_verticalUnits;
  // The largest grid is an inch in the form's unit (text lines measured
  // with the view's font).
  int32_t largest = kLargestGrid;
  // The same one-inch limit as text, for the too-big messages.
  std::string inch;
  if (horizontal) {
    frmConvertUnits(largest, UNIT_INCH_100, unit);
    inch = desFormatPixelsX(ctx, kLargestGrid, UNIT_INCH_100, unit);
  } else {
    desConvertUnitsY(largest, UNIT_INCH_100, unit, m_surface->PixelsPerInchY(), desDefaultLineHeight(*m_surface));
    inch = desFormatPixelsYForView(ctx, kLargestGrid, UNIT_INCH_100, unit, *m_surface);
  }
  bool ok = false;
  const int32_t value = desParseUnitValue(ctx, GetDlgItemText(id).toStdString(), ok, true, unit);
  // The tests run from unreadable to zero and the first match wins: with a limit of 100, 150 is
  // too big, -5 negative and 0 a zero grid.
  uint16_t message = 0;
  if (!ok)
    message = IDS_NOT_A_NUMBER;
  else if (value < 0)
    message = IDS_NEGATIVE;
  else if (value > largest)
    message = horizontal ? IDS_HORIZONTAL_TOO_BIG : IDS_VERTICAL_TOO_BIG;
  else if ((value & 0xFFFF) == 0)
    message = IDS_ZERO_GRID;
  if (message) {
    if (message == IDS_HORIZONTAL_TOO_BIG || message == IDS_VERTICAL_TOO_BIG)
      fwReportMessage(ctx, FWMB_ERROR, message, inch);
    else
      fwReportMessage(ctx, FWMB_ERROR, message);
    fwFocusDlgItem(this, id);
    return false;
  }
  grid = static_cast<uint16_t>(value);
  return true;
}

void CDesGridDlg::OnOK() {
  if (!m_surface || !g_engineCtx) {
    EndDialog(IDCANCEL);
    return;
  }
  uint16_t horizontal = 0;
  uint16_t vertical = 0;
  // The || stops at a refused horizontal value, so the user gets one message at a time and the
  // dialog stays open.
  if (!ReadGrid(ID_HORIZONTAL, true, horizontal) || !ReadGrid(ID_VERTICAL, false, vertical)) return;
  m_horizontal = horizontal;
  m_vertical = vertical;
  m_surface->ApplyGrid(horizontal, vertical);
  EndDialog(IDOK);
}
