// Choose Color: the sixteen colours, their swatches and the choice.
#include "app/dialogs/colour_chooser_dlg.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "app/dialogs/dlg_item_helpers.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/control_notify.h"

namespace {

// Both id ranges and kColourTable run in the same order, so one index links all three: index 9 is
// button 3935, swatch 3951 and 0x0000FF, Red, since a COLORREF keeps red in its low byte.
// Reordering one means reordering the others.
constexpr int ID_FIRST_COLOUR = 3926;  // 3926 to 3941: the radio buttons, Black to White
constexpr int ID_FIRST_SWATCH = 3942;  // 3942 to 3957: the swatches
constexpr uint16_t IDS_FOREGROUND_CAPTION = 17972;
constexpr uint16_t IDS_BACKGROUND_CAPTION = 17973;
constexpr uint16_t HELP_FOREGROUND = 2475;
constexpr uint16_t HELP_BACKGROUND = 2476;

// Black, Maroon, Green, Olive, Navy, Purple, Teal, Gray, Silver, Red,
// Lime, Yellow, Blue, Fuchsia, Aqua, White.
constexpr COLORREF kColourTable[CColourChooserDlg::kColours] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// Paints a swatch in its colour, one pixel in from each side.
class SwatchPainter : public QObject {
 public:
  // The swatch becomes the QObject parent and deletes the painter with itself, so OnInitDialog
  // keeps no pointer to it.
  SwatchPainter(QWidget* swatch, COLORREF colour) : QObject(swatch), colour_(colour) {
    swatch->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* swatch = static_cast<QWidget*>(watched);
    QPainter painter(swatch);
    painter.fillRect(swatch->rect().adjusted(1, 1, -1, -1), ToQColor(colour_));
    // True ends the paint event here; otherwise the widget would go on to draw itself over the
    // colour.
    return true;
  }

 private:
  COLORREF colour_;
};

}  // namespace

// The index is unsigned, so a -1 converted to it is far beyond the table and gives black as well.
COLORREF fwChooserColour(uint32_t index) { return index < std::size(kColourTable) ? kColourTable[index] : 0; }

BEGIN_MESSAGE_MAP(CColourChooserDlg, CEngineDialog)
  ON_CONTROL_RANGE(BN_CLICKED, ID_FIRST_COLOUR, ID_FIRST_COLOUR + CColourChooserDlg::kColours - 1,
                   &CColourChooserDlg::OnColour)
END_MESSAGE_MAP()

bool CColourChooserDlg::OnInitDialog() {
  CEngineDialog::OnInitDialog();
  for (int i = 0; i < kColours; ++i) {
    if (QWidget* swatch = framework::FindControl(GetWidget(), ID_FIRST_SWATCH + i)) new SwatchPainter(swatch, kColourTable[i]);
  }
  const bool background = Choice().mode == COLORMODE_BACKGROUND;
  QString caption;
  AfxLoadString(background ? IDS_BACKGROUND_CAPTION : IDS_FOREGROUND_CAPTION, caption);
  SetWindowText(caption);
  m_run.helpId = background ? HELP_BACKGROUND : HELP_FOREGROUND;
  for (int i = 0; i < kColours; ++i) CheckDlgButton(ID_FIRST_COLOUR + i, 0);
  if (Choice().colourState == COLORSTATE_NONE) {
    // OK stays disabled until OnColour finds a checked button.
    fwEnableDlgItems(this, 0, {IDOK});
    return true;
  }
  // An index of 16 or more checks nothing. OK is not disabled on this path, so OnOK has to cope
  // with no choice.
  if (Choice().colourIndex < kColours) CheckDlgButton(ID_FIRST_COLOUR + static_cast<int>(Choice().colourIndex), 1);
  return true;
}

// The buttons themselves hold the choice while the dialog runs; the caller's record changes only
// when it closes.
int CColourChooserDlg::CheckedIndex() const {
  for (int i = 0; i < kColours; ++i) {
    if (IsDlgButtonChecked(ID_FIRST_COLOUR + i)) return i;
  }
  return -1;
}

void CColourChooserDlg::OnColour(UINT) { fwEnableDlgItems(this, CheckedIndex() >= 0, {IDOK}); }

void CColourChooserDlg::OnOK() {
  const int index = CheckedIndex();
  if (index < 0) {
    // The dialog still ends with IDOK here, so the caller has to read result, not the return code,
    // to learn whether a colour was chosen. colourIndex keeps its incoming value.
    Choice().result = COLORCHOICE_NONE;
  } else {
    Choice().result = COLORCHOICE_CHOSEN;
    Choice().colourIndex = static_cast<uint32_t>(index);
  }
  End(IDOK);
}

void CColourChooserDlg::OnCancel() {
  Choice().result = COLORCHOICE_NONE;
  End(0);
}
