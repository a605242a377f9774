// CUserPrefImaging: the Imaging page.
#include "app/prefs/user_pref_imaging.h"

#include <QComboBox>
#include <QLabel>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/prefs/pref_mappings.h"
#include "app/prefs/user_prefs.h"
#include "platform/framework/control_notify.h"

namespace {

enum : int {
  IDC_DRIVES = 3826,
  IDC_MULTI_PAGE = 3395,
  IDC_SHORT_NAMES = 3396,
  IDC_FIT = 1072,
  IDC_KEEP_SMALL = 3824,
};

// The longest drive text accepted, in characters; DoDataExchange hands it to DDV_MaxChars.
constexpr int kMaxDrives = 12;

}  // namespace

BEGIN_MESSAGE_MAP(CUserPrefImaging, CPropertyPage)
  ON_CBN_SELCHANGE(IDC_FIT, &CUserPrefImaging::OnFitChanged)
END_MESSAGE_MAP()

CUserPrefImaging::CUserPrefImaging() : CPropertyPage(IDD) { m_nIDHelp = HELP_TOPIC; }

void CUserPrefImaging::Load(const USERPREFS& prefs) {
  m_strDrives = QString::fromStdString(prefs.ImageDrive);
  m_bMultiPage = prefs.MultiplePageImage;
  m_bShortNames = prefs.Win3xFileName;
  // WinFitFlags holds two settings: the fit mode, which becomes a row of the list, and the
  // keep-small choice, which becomes the check box. Store joins them again.
  m_nFit = prefmap::FitRow(prefs.WinFitFlags);
  m_bKeepSmall = prefmap::FitKeepsSmall(prefs.WinFitFlags);
}

void CUserPrefImaging::Store(USERPREFS& prefs) const {
  prefs.ImageDrive = m_strDrives.toStdString();
  prefs.MultiplePageImage = static_cast<uint8_t>(m_bMultiPage);
  prefs.Win3xFileName = static_cast<uint8_t>(m_bShortNames);
  // The keep-small choice is masked while the original-size row is chosen. OnFitChanged clears it
  // only when the user changes the list, so a record loaded with both set is caught here.
  prefs.WinFitFlags = prefmap::FitFlags(m_nFit, m_bKeepSmall && m_nFit != prefmap::kFitOriginalRow);
}

bool CUserPrefImaging::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Image drives are drive letters and short names are 8.3 names: neither
  // choice acts on Linux, so neither is shown (the stored values are kept).
  for (int id : {IDC_DRIVES, IDC_SHORT_NAMES}) {
    CWnd* control = GetDlgItem(id);
    if (!control) continue;
    control->ShowWindow(SW_HIDE);
    // The label of a hidden control is found through its Qt buddy, the control it belongs to. Left
    // visible, it would caption nothing.
    for (QLabel* label : GetWidget()->findChildren<QLabel*>())
      if (label->buddy() == control->GetWidget()) label->hide();
  }
  UpdateControls();
  return true;
}

void CUserPrefImaging::DoDataExchange(CDataExchange* pDX) {
  // The hidden drive and short-name controls are exchanged like the others, so their members still
  // hold the loaded values when Store writes them back.
  DDX_Text(pDX, IDC_DRIVES, m_strDrives);
  DDV_MaxChars(pDX, m_strDrives, kMaxDrives);
  DDX_Check(pDX, IDC_MULTI_PAGE, m_bMultiPage);
  DDX_Check(pDX, IDC_SHORT_NAMES, m_bShortNames);
  DDX_CBIndex(pDX, IDC_FIT, m_nFit);
  DDX_Check(pDX, IDC_KEEP_SMALL, m_bKeepSmall);
}

void CUserPrefImaging::UpdateControls() {
  // Goes by m_nFit and not by the list, so a caller must bring m_nFit up to date first.
  if (CWnd* keepSmall = GetDlgItem(IDC_KEEP_SMALL)) keepSmall->EnableWindow(m_nFit != prefmap::kFitOriginalRow);
}

void CUserPrefImaging::OnFitChanged() {
  if (QComboBox* list = fwComboOf(this, IDC_FIT)) m_nFit = list->currentIndex();
  // The member and the box are both cleared, because UpdateControls only disables the box and
  // would leave its tick showing. Going back to another fit mode starts unticked.
  if (m_nFit == prefmap::kFitOriginalRow) {
    m_bKeepSmall = 0;
    CheckDlgButton(IDC_KEEP_SMALL, 0);
  }
  UpdateControls();
}
