// The shared base of the box-properties pages.
#include "designer/properties/designer_page.h"

#include <QComboBox>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "designer/properties/box_validators.h"
#include "forms/box.h"
#include "forms/surface/design_util_view_helper.h"
#include "forms/surface/unit_format.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/messages.h"

// Gives the pages their common link to surface, dialog and sheet, and their record of which
// properties the user changed. Attach must come first, since without a dialog no change is
// reported, and without a surface there is no selection and the units fall back to 1. Helpers that
// set a control do so under Filling, a counter that lets handlers tell the code's changes from the
// user's.
void CDesPropertyPage::Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CPropertySheet* sheet) {
  m_surface = surface;
  m_dialog = dialog;
  m_sheet = sheet;
}

bool CDesPropertyPage::OnInitDialog() {
  // The base initialisation may fill controls, so it runs inside the guard.
  Filling filling(*this);
  return CPropertyPage::OnInitDialog();
}

void CDesPropertyPage::OnHelp() { desShowHelp(HelpTopic()); }

int CDesPropertyPage::State(int id) const {
  const auto it = m_states.find(id);
  return it == m_states.end() ? DESSTATE_UNKNOWN : it->second;
}

void CDesPropertyPage::Changed(int id) {
  m_states[id] = DESSTATE_CHANGED;
  m_modified = true;
  // Sent, not posted: the dialog is marked pending before this returns, and the state and flag
  // above are already set by then.
  if (m_dialog) m_dialog->SendMessage(WM_DESPROP_CHANGED);
}

bool CDesPropertyPage::Discarding() { return m_dialog && m_dialog->SendMessage(WM_DESPROP_ISDISCARDING) != 0; }

bool CDesPropertyPage::Has(int id) const { return GetWidget() && GetDlgItem(id) != nullptr; }

void CDesPropertyPage::ShowCheck(int id, int value) {
  if (!Has(id)) return;
  Filling filling(*this);
  fwCheckDlgButtonsH(const_cast<CDesPropertyPage*>(this), value, {id});
}

int CDesPropertyPage::Toggle(int id, int value) {
  const int toggled = value == 1 ? 0 : 1;
  ShowCheck(id, toggled);
  return toggled;
}

void CDesPropertyPage::ShowComboRow(int id, int row) {
  if (QComboBox* combo = fwComboOf(this, id)) {
    Filling filling(*this);
    // Stops the Qt signals of the combo itself, in addition to the counter that handlers look at.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(row);
  }
}

int CDesPropertyPage::ComboRow(int id) const {
  QComboBox* combo = fwComboOf(const_cast<CDesPropertyPage*>(this), id);
  return combo ? combo->currentIndex() : -1;
}

void CDesPropertyPage::Enable(int id, bool enable) { fwEnableDlgItems(this, enable ? 1 : 0, {id}); }

CBox* CDesPropertyPage::FirstBox() const {
  // The box that counts as first is the last entry of the selection list; null when nothing is
  // selected.
  return m_surface && !m_surface->Selection().empty() ? m_surface->Selection().back() : nullptr;
}

size_t CDesPropertyPage::SelectedCount() const { return m_surface ? m_surface->SelectionCount() : 0; }

uint8_t CDesPropertyPage::HorizontalUnit() const { return m_surface ? m_surface->m_horizontalUnits : 1; }

uint8_t CDesPropertyPage::VerticalUnit() const { return m_surface ? m_surface->m_verticalUnits : 1; }

QString CDesPropertyPage::FormatNumber(int32_t value, uint8_t unit) const {
  return g_engineCtx ? QString::fromStdString(desFormatNumber(*g_engineCtx, value, unit)) : QString::number(value);
}
