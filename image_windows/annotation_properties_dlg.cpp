// Annotation Properties.
#include "image_windows/annotation_properties_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QSpinBox>
#include <algorithm>

#include "app/app_context.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/colour_chooser_dlg.h"
#include "app/dialogs/gdi_utils.h"
#include "app/image_edit_ctx.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

namespace {
// Edits a copy of the selection's annotation properties and marks in m_changed which of them the
// user touched. Edits lead to Changed, which sets the property's bit, enables OK and redraws the
// samples, unless m_filling says that the dialog itself is writing the controls. Style and
// thickness reach m_values through the data exchange, while the colours and the font are stored as
// soon as they are chosen. A property counts as mixed while its bit is in m_mixed and not yet in
// m_changed.
constexpr UINT IDD_ANNOTATION_PROPERTIES = 2689;
constexpr UINT IDH_ANNOTATION_PROPERTIES = 2701;
constexpr int IDC_STYLE = 1075;
constexpr int IDC_THICKNESS = 1121;
constexpr int IDC_SPIN = 1050;
constexpr int IDC_FOREGROUND = 1117;
constexpr int IDC_FOREGROUND_SWATCH = 1118;
constexpr int IDC_BACKGROUND = 1119;
constexpr int IDC_BACKGROUND_SWATCH = 1120;
constexpr int IDC_FONT = 1115;
constexpr int IDC_SAMPLE = 1116;

// Clamps the position into the table, then takes red from the lowest byte: 0x000080FF gives red
// 255, green 128, blue 0.
QColor Colour(int index) {
  const uint32_t ref = g_stdColors[std::clamp(index, 0, kStdColorCount - 1)];
  return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}
}  // namespace

BEGIN_MESSAGE_MAP(CAnnotationPropertiesDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_STYLE, &CAnnotationPropertiesDlg::OnStyle)
  ON_EN_CHANGE(IDC_THICKNESS, &CAnnotationPropertiesDlg::OnThickness)
  ON_EN_CHANGE(IDC_SPIN, &CAnnotationPropertiesDlg::OnSpin)
  ON_BN_CLICKED(IDC_FOREGROUND, &CAnnotationPropertiesDlg::OnForeground)
  ON_BN_CLICKED(IDC_BACKGROUND, &CAnnotationPropertiesDlg::OnBackground)
  ON_BN_CLICKED(IDC_FONT, &CAnnotationPropertiesDlg::OnFont)
END_MESSAGE_MAP()

CAnnotationPropertiesDlg::CAnnotationPropertiesDlg(const ANNPROPERTIES& values, unsigned mixed, CWnd* parent)
    : CDialog(IDD_ANNOTATION_PROPERTIES, parent), m_values(values), m_mixed(mixed) {
  m_nIDHelp = IDH_ANNOTATION_PROPERTIES;
  // Brought into the range that the spinner and the exchange accept: 0 becomes 1 and 25 becomes
  // 10.
  m_values.thickness = std::clamp(m_values.thickness, 1, 10);
  // An unknown style falls back to 0 and is not moved to the nearest: 7 becomes 0, not 4.
  if (m_values.style < 1 || m_values.style > 4) m_values.style = 0;
  // The empty face name is the mark that OnFont and ShowSamples test for "no font to show".
  if (m_mixed & AnnPropBit(ANNPROP_FONT)) m_values.font = LogFont{};
}

bool CAnnotationPropertiesDlg::OnInitDialog() {
  // Set before the base class runs, because filling the controls can send change notices that
  // would otherwise mark untouched properties as changed.
  m_filling = true;
  const bool result = CDialog::OnInitDialog();
  if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN)) {
    spin->setRange(1, 10);
    spin->setValue(m_values.thickness);
  }
  m_filling = false;
  // A mixed selection is confirmed only after a change.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_mixed == 0);
  ShowSamples();
  return result;
}

void CAnnotationPropertiesDlg::DoDataExchange(CDataExchange* pDX) {
  int style = m_values.style;
  DDX_CBIndex(pDX, IDC_STYLE, style);
  // A combo box without a selection gives -1; the local variable keeps that out of m_values.
  if (style >= 0 && style <= 4) m_values.style = style;
  DDX_Text(pDX, IDC_THICKNESS, m_values.thickness);
  DDV_MinMaxInt(pDX, m_values.thickness, 1, 10);
}

// A bit once set stays set, even if the user goes back to the old value, so the property is still
// applied. ANNPROP_BACKGROUND, number 4, sets bit value 8.
void CAnnotationPropertiesDlg::Changed(int property) {
  if (m_filling) return;
  m_changed |= AnnPropBit(property);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(true);
  ShowSamples();
}

void CAnnotationPropertiesDlg::OnStyle() { Changed(ANNPROP_STYLE); }

// Carries typed text over to the spinner. Text that is no number, or a value such as 25, leaves
// the spinner alone but still marks the property; the range check in DoDataExchange deals with it
// later.
void CAnnotationPropertiesDlg::OnThickness() {
  if (m_filling) return;
  bool ok = false;
  const int value = GetDlgItemText(IDC_THICKNESS).toInt(&ok);
  if (ok)
    if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN); spin && spin->value() != value && value >= 1 && value <= 10) {
      // Keeps OnSpin from writing the number back into the edit box while the user is typing
      // there.
      m_filling = true;
      spin->setValue(value);
      m_filling = false;
    }
  Changed(ANNPROP_THICKNESS);
}

// Only copies the number into the edit box; the change notice of that box then runs OnThickness,
// which marks the property.
void CAnnotationPropertiesDlg::OnSpin() {
  if (m_filling) return;
  if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN)) SetDlgItemText(IDC_THICKNESS, QString::number(spin->value()));
}

// Returns true, and writes index, only when a colour was really chosen; otherwise the caller's
// value stays as it was.
bool CAnnotationPropertiesDlg::ChooseColour(int& index, int property) {
  COLORCHOICE choice;
  // The chooser's field is unsigned, so a negative position is raised to 0 first; -1 would turn
  // into 4294967295.
  choice.colourIndex = static_cast<uint32_t>(std::max(index, 0));
  // A colour still mixed has no single current value, so the chooser is given COLORSTATE_NONE;
  // after the user's first choice it gets 0 and the chosen position counts.
  choice.colourState = (m_mixed & AnnPropBit(property)) && !(m_changed & AnnPropBit(property)) ? COLORSTATE_NONE : 0;
  choice.mode = property == ANNPROP_FOREGROUND ? COLORMODE_FOREGROUND : COLORMODE_BACKGROUND;
  if (!g_engineCtx) return false;
  const uint16_t code = property == ANNPROP_FOREGROUND ? DLGCODE_FOREGROUND_COLOUR : DLGCODE_BACKGROUND_COLOUR;
  fwRunEngineDialog(*g_engineCtx, this, code, &choice);
  if (choice.result != COLORCHOICE_CHOSEN) return false;
  index = static_cast<int>(choice.colourIndex);
  return true;
}

void CAnnotationPropertiesDlg::OnForeground() {
  if (ChooseColour(m_values.foreground, ANNPROP_FOREGROUND)) Changed(ANNPROP_FOREGROUND);
}

void CAnnotationPropertiesDlg::OnBackground() {
  if (ChooseColour(m_values.background, ANNPROP_BACKGROUND)) Changed(ANNPROP_BACKGROUND);
}

void CAnnotationPropertiesDlg::OnFont() {
  // The chooser works on a copy, so cancelling leaves m_values.font alone.
  LogFont font = m_values.font;
  CHOOSEFONT choice;
  choice.lpLogFont = &font;
  // The chooser starts from the font only if there is one; after a mixed start the face name is
  // empty.
  choice.Flags = font.lfFaceName.isEmpty() ? 0 : DWORD{CF_INITTOLOGFONTSTRUCT};
  if (fwChooseFont(this, choice) != 0) return;
  m_values.font = font;
  Changed(ANNPROP_FONT);
}

// Redraws everything on any change, because the font sample is also drawn in the foreground
// colour.
void CAnnotationPropertiesDlg::ShowSamples() {
  const auto paint = [this](int id, int index, bool mixed) {
    auto* swatch = GetDlgItemWidget<QLabel>(id);
    if (!swatch) return;
    QPalette palette = swatch->palette();
    // A mixed colour shows as the plain button colour, as no single colour would be true of the
    // selection.
    palette.setColor(QPalette::Window, mixed ? palette.color(QPalette::Button) : Colour(index));
    swatch->setPalette(palette);
  };
  const auto mixed = [this](int property) {
    return (m_mixed & AnnPropBit(property)) && !(m_changed & AnnPropBit(property));
  };
  paint(IDC_FOREGROUND_SWATCH, m_values.foreground, mixed(ANNPROP_FOREGROUND));
  paint(IDC_BACKGROUND_SWATCH, m_values.background, mixed(ANNPROP_BACKGROUND));
  if (auto* sample = GetDlgItemWidget<QLabel>(IDC_SAMPLE)) {
    if (m_values.font.lfFaceName.isEmpty()) {
      sample->clear();
    } else {
      sample->setText(fwFormatFontDesc(m_values.font));
      sample->setFont(ToQFont(m_values.font));
      QPalette palette = sample->palette();
      palette.setColor(QPalette::WindowText, Colour(m_values.foreground));
      sample->setPalette(palette);
    }
  }
}
