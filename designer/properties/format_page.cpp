// The Paragraphs page: added paragraph breaks, separation of items,
// justification and the first-line indent.
#include <QApplication>
#include <QPalette>
#include <cstdlib>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "designer/properties/box_validators.h"
#include "designer/properties/shared_pages.h"
#include "forms/box.h"
#include "forms/surface/design_util_view_helper.h"
#include "forms/surface/unit_format.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

namespace {

// The combo boxes have a control id and a separate PROP_ id. States are kept, and values sent,
// under the PROP_ id, while the control id serves to read and show the row. IDC_SEPARATE and
// IDC_DES_INDENT do both jobs.
enum : int {
  IDC_JUSTIFICATION = 1053,
  IDC_BREAKS = 1054,
  IDC_SEPARATE = 1113,
  IDC_UNIT = 3182,
  PROP_BREAKS = 3545,
  PROP_JUSTIFY = 3580,
};

constexpr uint16_t IDS_INDENT_BELOW_WIDTH = 16827;
constexpr uint16_t kBreakItems = 0x0008;  // each item or entry a paragraph
constexpr uint16_t kBreakWords = 0x0010;  // each word a paragraph

}  // namespace

COLORREF desWindowColour() { return FromQColor(QApplication::palette().color(QPalette::Base)); }

BEGIN_MESSAGE_MAP(CDesBoxFormatPage, CDesPropertyPage)
  ON_CBN_SELCHANGE(IDC_BREAKS, &CDesBoxFormatPage::OnBreaks)
  ON_CBN_SELCHANGE(IDC_JUSTIFICATION, &CDesBoxFormatPage::OnJustification)
  ON_EN_CHANGE(IDC_DES_INDENT, &CDesBoxFormatPage::OnIndent)
  ON_BN_CLICKED(IDC_SEPARATE, &CDesBoxFormatPage::OnSeparate)
END_MESSAGE_MAP()

void CDesBoxFormatPage::Retarget(bool) {
  const size_t count = SelectedCount();
  auto uniform = [&](int id) { return count ? m_surface->IsPropertyUniform(id) : 0; };
  CBox* box = FirstBox();
  // A state of 0 means the selection gives no common value, or there is no box. Since no box
  // forces 0, the lines below may use `box` once a state is nonzero.
  for (int id : std::initializer_list<int>{PROP_BREAKS, PROP_JUSTIFY, IDC_DES_INDENT, IDC_SEPARATE}) SetState(id, box ? uniform(id) : 0);
  // -1 stands for no common row. Items are tested before words, so a box with both bits set shows
  // row 1.
  m_breaks = !State(PROP_BREAKS) ? -1 : (box->m_lineBreakFlags & kBreakItems) ? 1 : (box->m_lineBreakFlags & kBreakWords) ? 2 : 0;
  m_justify = !State(PROP_JUSTIFY) ? -1 : (box->m_flags & BOXF_CENTRED) ? 1 : (box->m_flags & BOXF_RIGHT) ? 2 : 0;
  // The cast restores the sign of a hanging indent: 65535 becomes -1.
  if (State(IDC_DES_INDENT)) m_indent = static_cast<int16_t>(box->m_indent);
  // The flag is the reverse of the check box: BOXF_NOSPACE set gives 0, clear gives 1, and 2 marks
  // a mixed selection.
  m_separate = !State(IDC_SEPARATE) ? 2 : (box->m_flags & BOXF_NOSPACE) ? 0 : 1;
  m_modified = false;
  if (GetWidget()) Refresh();
}

void CDesBoxFormatPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  fwSetUnitLabels(this, HorizontalUnit(), {IDC_UNIT});
  ShowComboRow(IDC_BREAKS, m_breaks);
  ShowComboRow(IDC_JUSTIFICATION, m_justify);
  SetDlgItemText(IDC_DES_INDENT, State(IDC_DES_INDENT) ? FormatNumber(m_indent, HorizontalUnit()) : QString());
  ShowCheck(IDC_SEPARATE, m_separate);
  // Separation can be chosen only with no added breaks (row 0); rows 1 and 2 and a mixed selection
  // disable it.
  Enable(IDC_SEPARATE, m_breaks == 0);
}

void CDesBoxFormatPage::OnBreaks() {
  if (m_filling) return;
  m_breaks = ComboRow(IDC_BREAKS);
  Changed(PROP_BREAKS);
  // Only the check box is updated here. A full Refresh would rewrite the indent from m_indent,
  // which still lacks what the user has typed.
  Enable(IDC_SEPARATE, m_breaks == 0);
}

void CDesBoxFormatPage::OnJustification() {
  if (m_filling) return;
  m_justify = ComboRow(IDC_JUSTIFICATION);
  Changed(PROP_JUSTIFY);
}

void CDesBoxFormatPage::OnIndent() {
  if (!m_filling) Changed(IDC_DES_INDENT);
}

void CDesBoxFormatPage::OnSeparate() {
  if (m_filling) return;
  m_separate = Toggle(IDC_SEPARATE, m_separate);
  Changed(IDC_SEPARATE);
}

void CDesBoxFormatPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate || Discarding() || !Has(IDC_DES_INDENT)) return;
  const QString text = GetDlgItemText(IDC_DES_INDENT).trimmed();
  if (text.isEmpty()) {
    // An emptied field withdraws the indent from ApplyChanges, so the boxes keep theirs.
    SetState(IDC_DES_INDENT, DESSTATE_UNKNOWN);
    return;
  }
  if (State(IDC_DES_INDENT) != DESSTATE_CHANGED) return;
  const uint8_t unit = HorizontalUnit();
  if (!desValidateUnitValue(this, IDC_DES_INDENT, text, m_indent, unit, true)) {
    pDX->PrepareCtrl(IDC_DES_INDENT);
    pDX->Fail();
  }
  const CBox* box = FirstBox();
  // The limit holds in both directions and is taken from the first box alone. With a width of 500,
  // 499 and -499 pass but 500 and -500 fail, with or without a context to report the message.
  if (box && std::abs(m_indent) >= box->m_width) {
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_INDENT_BELOW_WIDTH, desFormatUnitValue(*g_engineCtx, box->m_width, unit));
    pDX->PrepareCtrl(IDC_DES_INDENT);
    pDX->Fail();
  }
}

// Returns 0 when the exchange fails, before anything has been sent, and 1 when the changes are
// sent or there were none.
int CDesBoxFormatPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  auto send = [this](int id, int32_t value) {
    PROPVALUE v;
    v.value = value;
    m_surface->SetProperty(id, v);
  };
  if (State(PROP_BREAKS) == DESSTATE_CHANGED) send(PROP_BREAKS, m_breaks == 1 ? kBreakItems : m_breaks == 2 ? kBreakWords : 0);
  if (State(PROP_JUSTIFY) == DESSTATE_CHANGED && m_justify >= 0)
    send(PROP_JUSTIFY, m_justify == 1 ? BOXF_CENTRED : m_justify == 2 ? BOXF_RIGHT : 0);
  if (State(IDC_DES_INDENT) == DESSTATE_CHANGED) send(IDC_DES_INDENT, m_indent);
  // The box flag says the items are not separated.
  if (State(IDC_SEPARATE) == DESSTATE_CHANGED && m_separate < 2) send(IDC_SEPARATE, m_separate == 0 ? 1 : 0);
  // Sent values go back to loaded, so a second Apply sends just what was edited since.
  for (auto& [id, state] : m_states)
    if (state == DESSTATE_CHANGED) state = DESSTATE_LOADED;
  m_modified = false;
  return 1;
}
