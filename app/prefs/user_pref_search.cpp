// CUserPrefSearch: the Search page.
#include "app/prefs/user_pref_search.h"

#include <QComboBox>

#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/prefs/pref_mappings.h"
#include "app/prefs/user_prefs.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/control_notify.h"

namespace {

enum : int {
  IDC_DISPLAY = 1069,
  IDC_SET_COLOUR = 3382,
  IDC_SAMPLE = 1101,
  IDC_PRINTING = 1068,
  IDC_INCLUSIVE = 3372,
  IDC_TAB_TO_BUTTONS = 3390,
};

// Rows count from 0 and the stored codes from 1, so this row stands for Display code 2.
constexpr int kColourRow = 1;  // "Color"
constexpr int kDisplayCodes = 3;
constexpr int kPrintingCodes = 5;

}  // namespace

BEGIN_MESSAGE_MAP(CUserPrefSearch, CPropertyPage)
  ON_CBN_SELCHANGE(IDC_DISPLAY, &CUserPrefSearch::OnDisplayChanged)
  ON_BN_CLICKED(IDC_SET_COLOUR, &CUserPrefSearch::OnSetColour)
END_MESSAGE_MAP()

CUserPrefSearch::CUserPrefSearch() : CPropertyPage(IDD) { m_nIDHelp = HELP_TOPIC; }

void CUserPrefSearch::Load(const USERPREFS& prefs) {
  // The codes are kept as stored, beside the rows made from them, because CodeOfRow takes the
  // stored code as well as the row when Store converts back.
  m_storedDisplay = prefs.Display;
  m_storedPrinting = prefs.Printing;
  m_nDisplay = prefmap::RowOfCode(prefs.Display, 1, kDisplayCodes);
  m_nPrinting = prefmap::RowOfCode(prefs.Printing, 1, kPrintingCodes);
  m_colour = prefs.Color;
  m_bInclusive = prefs.inclusiveSearch;
  m_bTabToButtons = prefs.TabToQBEButton;
}

void CUserPrefSearch::Store(USERPREFS& prefs) const {
  // The row goes back to a code counted from 1: row 1, "Color", is stored as 2.
  prefs.Display = static_cast<uint8_t>(prefmap::CodeOfRow(m_nDisplay, 1, m_storedDisplay));
  prefs.Printing = static_cast<uint8_t>(prefmap::CodeOfRow(m_nPrinting, 1, m_storedPrinting));
  prefs.Color = m_colour;
  prefs.inclusiveSearch = static_cast<uint8_t>(m_bInclusive);
  prefs.TabToQBEButton = static_cast<uint8_t>(m_bTabToButtons);
}

bool CUserPrefSearch::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  UpdateControls();
  return true;
}

void CUserPrefSearch::DoDataExchange(CDataExchange* pDX) {
  // The highlight colour has no control to be exchanged with. It stays in m_colour from Load until
  // Store, and OnSetColour is where the user changes it.
  DDX_CBIndex(pDX, IDC_DISPLAY, m_nDisplay);
  DDX_CBIndex(pDX, IDC_PRINTING, m_nPrinting);
  DDX_Check(pDX, IDC_INCLUSIVE, m_bInclusive);
  DDX_Check(pDX, IDC_TAB_TO_BUTTONS, m_bTabToButtons);
}

void CUserPrefSearch::UpdateControls() {
  // The test uses m_nDisplay, not the list, so OnDisplayChanged copies the list's row into it
  // before calling here.
  const bool colour = m_nDisplay == kColourRow;
  fwEnableDlgItems(this, colour, {IDC_SET_COLOUR, IDC_SAMPLE});
  if (CWnd* sample = GetDlgItem(IDC_SAMPLE)) {
    QWidget* widget = sample->GetWidget();
    QPalette palette = widget->palette();
    // The sample's text colour is set in both cases. When "Color" is not chosen it takes the
    // page's own text colour, or a sample coloured earlier would keep its highlight colour while
    // disabled. The change is made on a copy of the palette, which takes effect with setPalette.
    palette.setColor(QPalette::WindowText,
                     colour ? ToQColor(m_colour) : GetWidget()->palette().color(QPalette::WindowText));
    widget->setPalette(palette);
  }
}

void CUserPrefSearch::OnDisplayChanged() {
  if (QComboBox* list = fwComboOf(this, IDC_DISPLAY)) m_nDisplay = list->currentIndex();
  UpdateControls();
  GetDlgItem(IDC_DISPLAY)->SetFocus();
}

void CUserPrefSearch::OnSetColour() {
  // The colour dialog works on m_colour itself, and a result of 0 has UpdateControls draw the
  // sample again from it. With another result the sample is not redrawn.
  if (fwChooseColor(this, m_colour, CC_PREVENTFULLOPEN | CC_SOLIDCOLOR) == 0) UpdateControls();
}
