// The Labels page: whether the boxes show a label, its text, font,
// position, justification and width, their borders, scroll bars and (query
// boxes) button state.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/gdi_utils.h"
#include "designer/properties/box_validators.h"
#include "designer/properties/shared_pages.h"
#include "forms/box.h"
#include "forms/form_definition.h"
#include "forms/form_fonts.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/log_font.h"

namespace {

// Most ids here name a control and also the property whose state and value go to the surface. The
// _LABEL ids and IDC_UNIT are used only to enable the captions around those controls and to show
// the unit.
enum : int {
  IDC_BUTTON_STATE_LABEL = 3290,
  IDC_BUTTON_STATE = 3520,
  IDC_TEXT_LABEL = 3291,
  IDC_TEXT = 3522,
  IDC_SET_FONT = 3523,
  IDC_SAMPLE = 1106,
  IDC_POSITION_LABEL = 3292,
  IDC_POSITION = 3525,
  IDC_JUSTIFY_LABEL = 3293,
  IDC_JUSTIFY = 3526,
  IDC_WIDTH_LABEL = 3294,
  IDC_UNIT = 3182,
  IDC_LABEL = 3553,
  IDC_BORDER = 3535,
  IDC_SCROLL_BAR = 3537,
};

constexpr int kMostLabelText = 1024;

// Only the low four bits are compared, so a left label is recognised whatever the higher bits
// hold.
bool IsLeftLabel(uint16_t flags) { return (flags & 0x0F) == LABEL_LEFT; }

}  // namespace

BEGIN_MESSAGE_MAP(CDesBoxFramingPage, CDesPropertyPage)
  ON_BN_CLICKED(IDC_LABEL, &CDesBoxFramingPage::OnLabel)
  ON_BN_CLICKED(IDC_BORDER, &CDesBoxFramingPage::OnBorder)
  ON_BN_CLICKED(IDC_SCROLL_BAR, &CDesBoxFramingPage::OnScrollBar)
  ON_CBN_SELCHANGE(IDC_BUTTON_STATE, &CDesBoxFramingPage::OnButtonState)
  ON_EN_CHANGE(IDC_TEXT, &CDesBoxFramingPage::OnLabelText)
  ON_EN_CHANGE(IDC_DES_LABEL_WIDTH, &CDesBoxFramingPage::OnWidth)
  ON_CBN_SELCHANGE(IDC_POSITION, &CDesBoxFramingPage::OnPosition)
  ON_CBN_SELCHANGE(IDC_JUSTIFY, &CDesBoxFramingPage::OnJustification)
  ON_BN_CLICKED(IDC_SET_FONT, &CDesBoxFramingPage::OnSetFont)
END_MESSAGE_MAP()

bool CDesBoxFramingPage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  if (auto* edit = GetDlgItemWidget<QLineEdit>(IDC_TEXT)) edit->setMaxLength(kMostLabelText);
  // The unit caption is set once here, as RefreshWith does not touch it.
  fwSetUnitLabels(this, HorizontalUnit(), {IDC_UNIT});
  return true;
}

int CDesBoxFramingPage::HelpTopic() const {
  // Without a surface the window counts as 0, so kind 9 falls to its last topic, 2853.
  const uint32_t window = m_surface ? m_surface->WindowKind() : 0;
  switch (m_kind) {
    case 2: return 2807;
    case 6: return 2808;
    case 9: return window == 141 ? 2847 : window == 148 ? 2850 : 2853;
    default: return 2804;
  }
}

void CDesBoxFramingPage::Retarget(bool) {
  const size_t count = SelectedCount();
  auto uniform = [&](int id) { return count ? m_surface->IsPropertyUniform(id) : 0; };
  CBox* box = FirstBox();
  // Records the property's state and returns the check box value: 0 or 1 when the selection
  // agrees, 2 when it is mixed or empty.
  auto flag = [&](int id, uint16_t bit) {
    SetState(id, uniform(id));
    return State(id) && box ? ((box->m_flags & bit) ? 1 : 0) : 2;
  };
  m_label = flag(IDC_LABEL, BOXF_SHOW_LABEL);
  m_border = flag(IDC_BORDER, BOXF_BORDER);
  m_scrollBar = flag(IDC_SCROLL_BAR, BOXF_SCROLL_BAR);
  SetState(IDC_BUTTON_STATE, uniform(IDC_BUTTON_STATE));
  // The OR flag is tested before the NOT flag, so a box with both shows row 1; a box with neither
  // shows row 0, and -1 means no common state.
  m_buttonState = !State(IDC_BUTTON_STATE) || !box ? -1
                  : (box->m_flags & BOXF_QUERY_OR) ? 1
                  : (box->m_flags & BOXF_QUERY_NOT) ? 2 : 0;
  // Label text is edited for a single box only. Several boxes get an empty field with an unknown
  // state, which keeps ApplyChanges from writing one text over theirs.
  if (count == 1 && box) {
    m_text = QString::fromStdString(box->m_label);
    SetState(IDC_TEXT, DESSTATE_LOADED);
  } else {
    m_text.clear();
    SetState(IDC_TEXT, DESSTATE_UNKNOWN);
  }
  SetState(IDC_SET_FONT, uniform(IDC_SET_FONT));
  if (State(IDC_SET_FONT) && box) {
    m_font = box->m_labelFont;
    m_colour = box->m_labelColor;
    // A font number with no entry leaves m_logFont as it was, while the number and colour are
    // still taken from the box.
    if (const FORMFONT* entry = m_surface->GetFontEntry(m_font)) m_logFont = entry->description;
  }
  SetState(IDC_POSITION, uniform(IDC_POSITION));
  // Justification starts out unknown and is read only for position row 3, the one position that
  // has it. Neither flag set gives row 0, left gives 1 and right gives 2.
  SetState(IDC_JUSTIFY, DESSTATE_UNKNOWN);
  m_justify = -1;
  m_position = -1;
  if (State(IDC_POSITION) && box) {
    m_labelFlags = box->m_labelFlags;
    m_position = desLabelPositionIndex(m_labelFlags);
    if (m_position == 3) {
      m_justify = (m_labelFlags & LABEL_JUSTIFY_LEFT) ? 1 : (m_labelFlags & LABEL_JUSTIFY_RIGHT) ? 2 : 0;
      SetState(IDC_JUSTIFY, DESSTATE_LOADED);
    }
  }
  SetState(IDC_DES_LABEL_WIDTH, uniform(IDC_DES_LABEL_WIDTH));
  if (State(IDC_DES_LABEL_WIDTH) && box) m_width = box->m_labelWidth;
  m_modified = false;
  if (GetWidget()) Refresh();
}

// Rewrites the controls from the members, so a caller must first copy into them any typed text it
// wants to keep. The width is the exception: m_width is not updated while the user types, so the
// typed text can be passed in `keptWidth`, which is written last and wins. Null shows m_width or a
// blank.
void CDesBoxFramingPage::RefreshWith(const QString* keptWidth) {
  if (!GetWidget()) return;
  Filling filling(*this);
  ShowCheck(IDC_LABEL, m_label);
  ShowCheck(IDC_BORDER, m_border);
  ShowCheck(IDC_SCROLL_BAR, m_scrollBar);
  ShowComboRow(IDC_BUTTON_STATE, m_buttonState);
  ShowComboRow(IDC_POSITION, m_position);
  ShowComboRow(IDC_JUSTIFY, m_justify);
  if (Has(IDC_TEXT)) SetDlgItemText(IDC_TEXT, m_text);
  // The width is blanked first and filled again below only when it applies.
  if (Has(IDC_DES_LABEL_WIDTH)) SetDlgItemText(IDC_DES_LABEL_WIDTH, QString());
  if (auto* sample = GetDlgItemWidget<QLabel>(IDC_SAMPLE)) {
    if (State(IDC_SET_FONT)) {
      const LogFont font = frmToLogFont(m_logFont);
      sample->setText(fwFormatFontDesc(font));
      sample->setFont(ToQFont(font));
      QPalette palette = sample->palette();
      palette.setColor(QPalette::WindowText, ToQColor(m_colour));
      sample->setPalette(palette);
      sample->show();
    } else {
      sample->hide();
    }
  }
  if (m_surface && m_surface->m_layoutKind == LAYOUT_TABULAR) Enable(IDC_SCROLL_BAR, false);
  // Everything that depends on the label is switched off, then switched on again in steps: label
  // shown, position row 3, justification 1 or 2. With the label on, row 3 and justification 0, for
  // example, the justification is enabled but the width stays disabled and blank. A mixed label
  // check (2) leaves the whole group disabled.
  fwEnableDlgItems(this, 0,
                   {IDC_BUTTON_STATE_LABEL, IDC_BUTTON_STATE, IDC_TEXT_LABEL, IDC_TEXT, IDC_SAMPLE, IDC_SET_FONT,
                    IDC_POSITION_LABEL, IDC_POSITION, IDC_JUSTIFY_LABEL, IDC_JUSTIFY, IDC_WIDTH_LABEL,
                    IDC_DES_LABEL_WIDTH, IDC_UNIT});
  if (m_label == 1) {
    fwEnableDlgItems(this, 1,
                     {IDC_BUTTON_STATE_LABEL, IDC_BUTTON_STATE, IDC_TEXT_LABEL, IDC_TEXT, IDC_SAMPLE, IDC_SET_FONT,
                      IDC_POSITION_LABEL, IDC_POSITION});
    if (SelectedCount() > 1) fwEnableDlgItems(this, 0, {IDC_TEXT_LABEL, IDC_TEXT});
    if (m_position == 3) fwEnableDlgItems(this, 1, {IDC_JUSTIFY_LABEL, IDC_JUSTIFY});
    if (m_position == 3 && (m_justify == 1 || m_justify == 2)) {
      fwEnableDlgItems(this, 1, {IDC_WIDTH_LABEL, IDC_DES_LABEL_WIDTH, IDC_UNIT});
      if (State(IDC_DES_LABEL_WIDTH)) SetDlgItemText(IDC_DES_LABEL_WIDTH, FormatNumber(m_width, HorizontalUnit()));
    }
  }
  if (keptWidth && Has(IDC_DES_LABEL_WIDTH)) SetDlgItemText(IDC_DES_LABEL_WIDTH, *keptWidth);
}

void CDesBoxFramingPage::OnLabel() {
  if (m_filling) return;
  m_label = Toggle(IDC_LABEL, m_label);
  Changed(IDC_LABEL);
  if (Has(IDC_TEXT)) m_text = GetDlgItemText(IDC_TEXT);
  if (m_label == 1) {
    // Flags that match no position fall back to row 0. Marking it changed makes DoDataExchange
    // turn the row into flags and ApplyChanges send them.
    if (State(IDC_POSITION) && desLabelPositionIndex(m_labelFlags) < 0) {
      m_position = 0;
      SetState(IDC_POSITION, DESSTATE_CHANGED);
    }
    CBox* box = FirstBox();
    // A single box with an empty label is offered its linked field names as text, or an empty text
    // if it has none. An existing label is left alone.
    if (SelectedCount() == 1 && box && box->m_label.empty()) {
      m_text = QString::fromStdString(box->GetLinkFieldNames(FNAMES_ALL).value_or(std::string()));
      SetState(IDC_TEXT, DESSTATE_CHANGED);
    }
  } else {
    // With the label not switched on, its text is not sent, so the box keeps the text it has.
    SetState(IDC_TEXT, DESSTATE_UNKNOWN);
  }
  Refresh();
}

void CDesBoxFramingPage::OnBorder() {
  if (m_filling) return;
  m_border = Toggle(IDC_BORDER, m_border);
  Changed(IDC_BORDER);
}

void CDesBoxFramingPage::OnScrollBar() {
  if (m_filling) return;
  m_scrollBar = Toggle(IDC_SCROLL_BAR, m_scrollBar);
  Changed(IDC_SCROLL_BAR);
}

void CDesBoxFramingPage::OnButtonState() {
  if (m_filling) return;
  m_buttonState = ComboRow(IDC_BUTTON_STATE);
  Changed(IDC_BUTTON_STATE);
}

void CDesBoxFramingPage::OnLabelText() {
  if (m_filling) return;
  m_text = GetDlgItemText(IDC_TEXT);
  Changed(IDC_TEXT);
}

void CDesBoxFramingPage::OnWidth() {
  // The text is only marked here; DoDataExchange checks it later, so a half-typed number raises no
  // error.
  if (!m_filling) Changed(IDC_DES_LABEL_WIDTH);
}

void CDesBoxFramingPage::OnPosition() {
  if (m_filling) return;
  m_position = ComboRow(IDC_POSITION);
  Changed(IDC_POSITION);
  if (Has(IDC_TEXT)) m_text = GetDlgItemText(IDC_TEXT);
  // Entering row 3 starts from justification 0, which has no width of its own. Any other position
  // clears the justification.
  if (m_position == 3) {
    m_justify = 0;
    SetState(IDC_JUSTIFY, DESSTATE_CHANGED);
  } else {
    m_justify = -1;
    SetState(IDC_JUSTIFY, DESSTATE_UNKNOWN);
  }
  Refresh();
}

void CDesBoxFramingPage::OnJustification() {
  if (m_filling) return;
  const int justify = ComboRow(IDC_JUSTIFY);
  // Choosing the same row again must not mark a change or replace the typed width.
  if (justify == m_justify) return;
  Changed(IDC_JUSTIFY);
  QString kept;
  const QString* keep = nullptr;
  // Going from row 0 to 1 or 2 takes the surface's default width and marks it to be sent. Going
  // from 1 to 2 keeps the typed text, and going back to 0 withdraws the width.
  if (m_justify == 0 && justify > 0) {
    m_width = m_surface ? m_surface->GetDefaultLabelWidth(IDC_DES_LABEL_WIDTH) : 0;
    SetState(IDC_DES_LABEL_WIDTH, DESSTATE_CHANGED);
  } else if (justify > 0) {
    // Between Left and Right the typed width stays.
    kept = GetDlgItemText(IDC_DES_LABEL_WIDTH);
    keep = &kept;
  } else {
    SetState(IDC_DES_LABEL_WIDTH, DESSTATE_UNKNOWN);
  }
  m_justify = justify;
  // Only the fresh default reaches this: the other branches have either set `keep` or made the
  // state unknown.
  if (State(IDC_DES_LABEL_WIDTH) == DESSTATE_CHANGED && !keep) {
    kept = FormatNumber(m_width, HorizontalUnit());
    keep = &kept;
  }
  RefreshWith(keep);
}

void CDesBoxFramingPage::OnSetFont() {
  int state = State(IDC_SET_FONT);
  if (desChooseDesignFont(this, state, CF_EFFECTS, m_logFont, m_colour)) {
    // Refresh writes m_text back into the field, so the current text is fetched first.
    if (Has(IDC_TEXT)) m_text = GetDlgItemText(IDC_TEXT);
    // The design refers to fonts by number, so the chosen description is looked up and its use
    // with this colour recorded before ApplyChanges sends the number.
    m_font = m_surface->FindFont(m_logFont);
    m_surface->AddFontUse(m_font, m_colour, desWindowColour());
    SetState(IDC_SET_FONT, state);
    Changed(IDC_SET_FONT);
    Refresh();
  }
  fwFocusDlgItem(this, IDC_SET_FONT);
}

void CDesBoxFramingPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate) return;
  // The text is fetched before the discard test, so m_text follows the control even when the page
  // is being discarded.
  if (Has(IDC_TEXT)) m_text = GetDlgItemText(IDC_TEXT);
  if (Discarding()) return;
  // A new position replaces the whole flag value, so the justification must be added after it. If
  // only the justification changed, the flags read by Retarget are the base. Labels that are not
  // on the left stop here, as they have neither justification nor width to check.
  if (State(IDC_POSITION) == DESSTATE_CHANGED) m_labelFlags = desLabelPositionFlags(m_position);
  if (!IsLeftLabel(m_labelFlags)) return;
  if (State(IDC_JUSTIFY)) m_labelFlags = desLabelJustifyFlags(m_justify, m_labelFlags);
  if (!Has(IDC_DES_LABEL_WIDTH)) return;
  QString text = GetDlgItemText(IDC_DES_LABEL_WIDTH).trimmed();
  if (text.isEmpty()) {
    // A left or right justified label needs a width, so an empty field becomes zero. It is written
    // under Filling so that OnWidth does not take it for typing. Without such a justification the
    // width is simply not sent.
    if (m_justify == 1 || m_justify == 2) {
      text = QStringLiteral(".00");
      Filling filling(*this);
      SetDlgItemText(IDC_DES_LABEL_WIDTH, text);
    } else {
      SetState(IDC_DES_LABEL_WIDTH, DESSTATE_UNKNOWN);
    }
  }
  if (State(IDC_DES_LABEL_WIDTH) == DESSTATE_CHANGED &&
      !desValidateUnitValue(this, IDC_DES_LABEL_WIDTH, text, m_width, HorizontalUnit(), false)) {
    pDX->PrepareCtrl(IDC_DES_LABEL_WIDTH);
    pDX->Fail();
  }
}

int CDesBoxFramingPage::ApplyChanges() {
  if (!m_modified) return 1;
  // The exchange also brings m_labelFlags up to date from the position and justification rows, so
  // it has to run before anything is sent.
  if (GetWidget() && !UpdateData(true)) return 0;
  CDesignUtilViewHelper& s = *m_surface;
  auto send = [&s](int id, int32_t value, int32_t extra = 0) {
    PROPVALUE v;
    v.value = value;
    v.extra = extra;
    s.SetProperty(id, v);
  };
  auto changed = [this](int id) { return State(id) == DESSTATE_CHANGED; };
  CBox* first = FirstBox();
  bool labelChanged = false;
  if (changed(IDC_TEXT) && first) {
    // The text is set directly on the first box instead of through SetProperty, so the surface is
    // told separately about the text and the label font.
    first->SetLabelText(m_text.toStdString());
    s.ApplyBoxPropertyChange(*first, IDC_TEXT);
    s.ApplyBoxPropertyChange(*first, IDC_SET_FONT);
    labelChanged = true;
  }
  // Position and justification share one flag value, so a change to either sends both under the
  // position id.
  if (changed(IDC_POSITION) || changed(IDC_JUSTIFY)) send(IDC_POSITION, m_labelFlags), labelChanged = true;
  // The colour travels with the font number as the extra value.
  if (changed(IDC_SET_FONT)) send(IDC_SET_FONT, m_font, static_cast<int32_t>(m_colour)), labelChanged = true;
  if (changed(IDC_BORDER) && m_border < 2) send(IDC_BORDER, m_border);
  if (changed(IDC_SCROLL_BAR) && m_scrollBar < 2) send(IDC_SCROLL_BAR, m_scrollBar);
  if (changed(IDC_LABEL) && m_label < 2) {
    send(IDC_LABEL, m_label);
    if (first) s.ApplyBoxPropertyChange(*first, IDC_SET_FONT);
    labelChanged = true;
  }
  if (changed(IDC_DES_LABEL_WIDTH)) send(IDC_DES_LABEL_WIDTH, m_width);
  if (changed(IDC_BUTTON_STATE) && m_buttonState >= 0)
    send(IDC_BUTTON_STATE, m_buttonState == 1 ? BOXF_QUERY_OR : m_buttonState == 2 ? BOXF_QUERY_NOT : 0);
  // A width belongs to a left label with its own justification only.
  if (State(IDC_DES_LABEL_WIDTH) && first &&
      !(IsLeftLabel(first->m_labelFlags) && (first->m_labelFlags & (LABEL_JUSTIFY_LEFT | LABEL_JUSTIFY_RIGHT)))) {
    // The test reads the box's own flags, so it must come after the position has been sent. A
    // width sent just above is then set back to 0 if the label does not qualify.
    m_width = 0;
    send(IDC_DES_LABEL_WIDTH, 0);
  }
  // Layout waits until all properties are sent, so each box is laid out once with its final
  // settings.
  for (CBox* box : s.Selection()) box->Relayout();
  // In a tabular layout a changed label on a record box can alter the row, so the row height is
  // computed first and the extent after it.
  if (labelChanged && first && s.m_layoutKind == LAYOUT_TABULAR && first->m_area == BOXA_RECORD) {
    s.ComputeRowHeight();
    s.RecalcExtent();
  }
  for (auto& [id, state] : m_states)
    if (state == DESSTATE_CHANGED) state = DESSTATE_LOADED;
  m_modified = false;
  return 1;
}
