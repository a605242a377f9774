// The Font, Color page of the boxes other than field boxes: the text font,
// the border, the background colour and the justification.
#include <QLabel>

#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/gdi_utils.h"
#include "designer/properties/box_validators.h"
#include "designer/properties/shared_pages.h"
#include "forms/box.h"
#include "forms/form_definition.h"
#include "forms/form_fonts.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/log_font.h"
#include "platform/framework/messages.h"

namespace {

// The numbers serve as control ids and as keys for the property states and SetProperty. Where the
// two differ, keep them apart: the border check box is 1105 for showing and toggling, but its
// state and its property go under 3535.
enum : int {
  IDC_BACKGROUND = 1084,
  IDC_SAMPLE_COLOUR = 1100,
  IDC_BORDER = 1105,
  IDC_SAMPLE = 1107,
  IDC_SELECT_COLOUR = 1109,
  IDC_SET_FONT = 3531,
  IDC_JUSTIFY = 3580,
  PROP_BORDER = 3535,
};

}  // namespace

BEGIN_MESSAGE_MAP(CDesBoxTextAttrPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_SET_FONT, &CDesBoxTextAttrPage::OnSetFont)
  ON_BN_CLICKED(IDC_SELECT_COLOUR, &CDesBoxTextAttrPage::OnSelectColor)
  ON_BN_CLICKED(IDC_BACKGROUND, &CDesBoxTextAttrPage::OnBackground)
  ON_BN_CLICKED(IDC_BORDER, &CDesBoxTextAttrPage::OnBorder)
  ON_CBN_SELCHANGE(IDC_JUSTIFY, &CDesBoxTextAttrPage::OnJustify)
END_MESSAGE_MAP()

int CDesBoxTextAttrPage::HelpTopic() const {
  return desTextAttrHelpTopic(m_kind, m_surface ? m_surface->WindowKind() : 0, m_surface ? m_surface->m_layoutKind : 0);
}

// Refresh asks this to choose between offering the background controls and disabling them. Tabular
// layouts, surfaces with SURF_WORK_IN_MARGIN set and a page without a surface offer none.
bool CDesBoxTextAttrPage::BackgroundOffered() const {
  return m_surface && m_surface->m_layoutKind != LAYOUT_TABULAR && !m_surface->TestSurfaceOption(SURF_WORK_IN_MARGIN);
}

// Loads the page from the first selected box, with a state per property that is 0 when the
// selected boxes differ or nothing is selected. The fields then take their mixed values: 2 for a
// check box, -1 for the list.
void CDesBoxTextAttrPage::Retarget(bool) {
  const size_t count = SelectedCount();
  auto uniform = [&](int id) { return count ? m_surface->IsPropertyUniform(id) : 0; };
  CBox* box = FirstBox();
  const FBOXITEM* item =
      box && m_dialog ? reinterpret_cast<const FBOXITEM*>(m_dialog->SendMessage(WM_DESPROP_GETITEM, 0, reinterpret_cast<LPARAM>(box)))
                      : nullptr;
  // The dialog answers with a pointer, turned into an index by its distance from the start of the
  // box's m_items, so it must point into that same array. A pointer to the third item gives 2.
  m_item = item ? static_cast<int>(item - box->m_items.data()) : DESITEM_NONE;
  SetState(IDC_SET_FONT, uniform(IDC_SET_FONT));
  if (State(IDC_SET_FONT) && item) {
    m_font = item->font;
    m_colour = item->color;
    if (const FORMFONT* entry = m_surface->GetFontEntry(m_font)) m_logFont = entry->description;
  }
  SetState(PROP_BORDER, uniform(PROP_BORDER));
  m_border = State(PROP_BORDER) && box ? ((box->m_flags & BOXF_BORDER) ? 1 : 0) : 2;
  SetState(IDC_BACKGROUND, uniform(IDC_BACKGROUND));
  m_background = State(IDC_BACKGROUND) && box ? ((box->m_flags & BOXF_OWN_BACKGROUND) ? 1 : 0) : 2;
  SetState(IDC_SAMPLE_COLOUR, uniform(IDC_SAMPLE_COLOUR));
  m_backColour = desWindowColour();
  if (State(IDC_SAMPLE_COLOUR) && box) box->GetBackgroundColor(m_backColour, false);
  SetState(IDC_JUSTIFY, uniform(IDC_JUSTIFY));
  // The rows are 0 for neither flag, 1 for centred and 2 for right, and centred wins if both flags
  // are set. ApplyChanges maps the rows back to the same flags.
  m_justify = !State(IDC_JUSTIFY) || !box ? -1 : (box->m_flags & BOXF_CENTRED) ? 1 : (box->m_flags & BOXF_RIGHT) ? 2 : 0;
  m_modified = false;
  if (GetWidget()) Refresh();
}

void CDesBoxTextAttrPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  if (auto* sample = GetDlgItemWidget<QLabel>(IDC_SAMPLE)) {
    if (State(IDC_SET_FONT) && m_item != DESITEM_NONE) {
      const LogFont font = frmToLogFont(m_logFont);
      sample->setText(fwFormatFontDesc(font));
      sample->setFont(ToQFont(font));
      sample->show();
    } else {
      sample->hide();
    }
  }
  ShowCheck(IDC_BORDER, m_border);
  ShowCheck(IDC_BACKGROUND, m_background);
  ShowComboRow(IDC_JUSTIFY, m_justify);
  if (BackgroundOffered()) {
    Enable(IDC_BACKGROUND, true);
    // A mixed background (2) leaves the colour button disabled, because a colour is sent only
    // while the check is exactly 1.
    Enable(IDC_SELECT_COLOUR, m_background == 1);
    fwShowDlgItems(this, State(IDC_SAMPLE_COLOUR) ? 1 : 0, {IDC_SAMPLE_COLOUR});
    if (State(IDC_SAMPLE_COLOUR)) desSetColorSample(this, 1, m_backColour, IDC_SAMPLE_COLOUR);
  } else {
    fwShowDlgItems(this, 0, {IDC_SAMPLE_COLOUR});
    fwEnableDlgItems(this, 0, {IDC_BACKGROUND, IDC_SELECT_COLOUR});
  }
}

void CDesBoxTextAttrPage::OnSetFont() {
  int state = State(IDC_SET_FONT);
  if (desChooseDesignFont(this, state, CF_EFFECTS, m_logFont, m_colour)) {
    m_font = m_surface->FindFont(m_logFont);
    m_surface->AddFontUse(m_font, m_colour, desWindowColour());
    Changed(IDC_SET_FONT);
    Refresh();
  }
  fwFocusDlgItem(this, IDC_SET_FONT);
}

void CDesBoxTextAttrPage::OnSelectColor() {
  COLORREF colour = m_backColour;
  // The chooser works on a copy, so m_backColour keeps its value unless the call returns 0, the
  // accepted result.
  if (fwChooseColor(this, colour, 0) == 0) {
    m_backColour = colour;
    SetState(IDC_SAMPLE_COLOUR, DESSTATE_LOADED);
    Changed(IDC_SAMPLE_COLOUR);
    Refresh();
  }
  fwFocusDlgItem(this, IDC_SELECT_COLOUR);
}

void CDesBoxTextAttrPage::OnBackground() {
  if (m_filling) return;
  m_background = Toggle(IDC_BACKGROUND, m_background);
  CBox* box = FirstBox();
  m_backColour = desWindowColour();
  if (box) box->GetBackgroundColor(m_backColour, false);
  Changed(IDC_BACKGROUND);
  // A nonzero state makes Refresh show the sample. It is loaded rather than changed because
  // ApplyChanges sends the colour along with a background that is switched on.
  SetState(IDC_SAMPLE_COLOUR, DESSTATE_LOADED);
  Refresh();
  fwFocusDlgItem(this, IDC_SELECT_COLOUR);
}

void CDesBoxTextAttrPage::OnBorder() {
  if (m_filling) return;
  m_border = Toggle(IDC_BORDER, m_border);
  Changed(PROP_BORDER);
}

void CDesBoxTextAttrPage::OnJustify() {
  if (m_filling) return;
  m_justify = ComboRow(IDC_JUSTIFY);
  Changed(IDC_JUSTIFY);
}

// Sends the changed properties and returns 1, also when there was nothing to send. If the data
// exchange fails it returns 0 before sending, and the states stay changed for the next attempt.
int CDesBoxTextAttrPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  auto send = [this](int id, int32_t value, int32_t extra = 0, int item = DESITEM_ALL) {
    PROPVALUE v;
    v.value = value;
    v.extra = extra;
    m_surface->SetProperty(id, v, item);
  };
  auto changed = [this](int id) { return State(id) == DESSTATE_CHANGED; };
  // The font goes to the one item found by Retarget, with the text colour in the extra value. The
  // other properties go to DESITEM_ALL.
  if (changed(IDC_SET_FONT)) send(IDC_SET_FONT, m_font, static_cast<int32_t>(m_colour), m_item >= 0 ? m_item : DESITEM_ALL);
  if (changed(PROP_BORDER) && m_border < 2) send(PROP_BORDER, m_border);
  // Switching the background on sends the flag first and then the colour, while switching it off
  // sends just 0. A colour changed on its own is sent by the other branch, and only while the
  // background is on.
  if (changed(IDC_BACKGROUND) && m_background < 2) {
    send(IDC_BACKGROUND, m_background);
    if (m_background == 1) send(IDC_SELECT_COLOUR, static_cast<int32_t>(m_backColour));
  } else if (changed(IDC_SAMPLE_COLOUR) && m_background == 1) {
    send(IDC_SELECT_COLOUR, static_cast<int32_t>(m_backColour));
  }
  if (changed(IDC_JUSTIFY) && m_justify >= 0) send(IDC_JUSTIFY, m_justify == 1 ? BOXF_CENTRED : m_justify == 2 ? BOXF_RIGHT : 0);
  // What was sent counts as loaded from here on, so a second Apply does not send it again.
  for (auto& [id, state] : m_states)
    if (state == DESSTATE_CHANGED) state = DESSTATE_LOADED;
  m_modified = false;
  return 1;
}
