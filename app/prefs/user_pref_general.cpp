// CUserPrefGeneral: the General page.
#include "app/prefs/user_pref_general.h"

#include <QSpinBox>

#include "app/app_context.h"
#include "app/dialogs/choosers.h"
#include "app/prefs/pref_mappings.h"
#include "app/prefs/user_prefs.h"
#include "platform/framework/control_notify.h"

namespace {

enum : int {
  IDC_LONG_DATE = 3373,
  IDC_NEW_ENTRY = 3374,
  IDC_RECENT_FILES = 1051,
  IDC_RECENT_COUNT = 1000,
  IDC_EMPTY_NOTIFY = 3375,
  IDC_SAVE_PUBLIC = 3372,
  IDC_PRINT_USING = 1150,
  IDC_PRINT_USING_ALWAYS = 1151,
  IDC_PRIMARY = 1073,
  IDC_SECONDARY = 1070,
  IDC_FOLDER = 3887,
  IDC_BROWSE = 1052,
};

constexpr int kMaxRecentFiles = 15;
// Ticking the box gives this count, not the one that stood there before it was cleared.
constexpr int kRecentFilesWhenChecked = 4;
constexpr int kPasswordPrompts = 3;     // rows of the primary textbase's list
constexpr uint16_t IDS_USER_FILE_PATH = 33170;

}  // namespace

// The recent files box and its count are two views of m_nRecentFiles: OnRecentFiles sets the count
// from the box, OnCountChanged sets the box from the count. The folder is only text in its box
// until DoDataExchange saves and checks it.
BEGIN_MESSAGE_MAP(CUserPrefGeneral, CPropertyPage)
  ON_BN_CLICKED(IDC_RECENT_FILES, &CUserPrefGeneral::OnRecentFiles)
  ON_EN_CHANGE(IDC_RECENT_COUNT, &CUserPrefGeneral::OnCountChanged)
  ON_BN_CLICKED(IDC_BROWSE, &CUserPrefGeneral::OnBrowse)
END_MESSAGE_MAP()

CUserPrefGeneral::CUserPrefGeneral(CAppContext& ctx) : CPropertyPage(IDD), m_ctx(ctx) { m_nIDHelp = HELP_TOPIC; }

void CUserPrefGeneral::Load(const USERPREFS& prefs) {
  m_bLongDate = prefs.LDate;
  m_bNewEntry = prefs.InsertNewEntry;
  m_nRecentFiles = prefs.recentFiles;
  m_bEmptyNotify = prefs.EmptyTBNotify;
  m_bSavePublic = prefs.SaveElementsPublic;
  m_nPrintUsing = prefmap::RowOfCode(prefs.PrintUsingOpt, 0, 2);
  m_bPrintUsingAlways = prefs.PrintUsing;
  m_storedSilentP = prefs.SilentP;
  // Load and Store pass the same second argument for a setting, 1 here and 0 for the other two
  // lists, so the pair must be changed together.
  m_nPrimary = prefmap::RowOfCode(prefs.SilentP, 1, kPasswordPrompts);
  m_nSecondary = prefmap::RowOfCode(prefs.secondaryPasswordPrompt, 0, 2);
  m_strFolder = QString::fromStdString(prefs.userFilePath);
}

// Reads prefs as well as writing it: the codes for printing and the secondary prompt are passed to
// CodeOfRow with their present values. The caller must therefore hand in a filled block, not an
// empty one. The primary prompt uses the code remembered by Load instead.
void CUserPrefGeneral::Store(USERPREFS& prefs) const {
  prefs.LDate = static_cast<uint8_t>(m_bLongDate);
  prefs.InsertNewEntry = static_cast<uint8_t>(m_bNewEntry);
  prefs.recentFiles = m_nRecentFiles;
  prefs.EmptyTBNotify = static_cast<uint8_t>(m_bEmptyNotify);
  prefs.SaveElementsPublic = m_bSavePublic;
  prefs.PrintUsingOpt = static_cast<uint8_t>(prefmap::CodeOfRow(m_nPrintUsing, 0, prefs.PrintUsingOpt));
  prefs.PrintUsing = static_cast<uint8_t>(m_bPrintUsingAlways);
  prefs.SilentP = static_cast<uint8_t>(prefmap::CodeOfRow(m_nPrimary, 1, m_storedSilentP));
  prefs.secondaryPasswordPrompt =
      static_cast<uint8_t>(prefmap::CodeOfRow(m_nSecondary, 0, prefs.secondaryPasswordPrompt));
  prefs.userFilePath = m_strFolder.toStdString();
}

bool CUserPrefGeneral::OnInitDialog() {
  if (auto* spin = qobject_cast<QSpinBox*>(GetDlgItem(IDC_RECENT_COUNT) ? GetDlgItem(IDC_RECENT_COUNT)->GetWidget()
                                                                        : nullptr))
    spin->setRange(0, kMaxRecentFiles);
  CPropertyPage::OnInitDialog();
  UpdateControls();
  // Comes last, so that change notices sent while the controls are first filled do not write back
  // into m_nRecentFiles.
  m_bInitialized = true;
  return true;
}

void CUserPrefGeneral::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, IDC_LONG_DATE, m_bLongDate);
  DDX_Check(pDX, IDC_NEW_ENTRY, m_bNewEntry);
  DDX_Text(pDX, IDC_RECENT_COUNT, m_nRecentFiles);
  DDV_MinMaxInt(pDX, m_nRecentFiles, 0, kMaxRecentFiles);
  DDX_Check(pDX, IDC_EMPTY_NOTIFY, m_bEmptyNotify);
  DDX_Check(pDX, IDC_SAVE_PUBLIC, m_bSavePublic);
  DDX_CBIndex(pDX, IDC_PRINT_USING, m_nPrintUsing);
  DDX_Check(pDX, IDC_PRINT_USING_ALWAYS, m_bPrintUsingAlways);
  DDX_CBIndex(pDX, IDC_PRIMARY, m_nPrimary);
  DDX_CBIndex(pDX, IDC_SECONDARY, m_nSecondary);
  DDX_Text(pDX, IDC_FOLDER, m_strFolder);
  if (pDX->m_bSaveAndValidate) {
    // Trimmed before the check, so a path of blanks alone counts as empty and is refused.
    m_strFolder = m_strFolder.trimmed();
    // Passing true means that an existing folder must also take a test file, which the User File
    // Path dialog does not ask for. The check can create a missing folder, so saving this page may
    // change the disk; it stands last, after the other fields have been read.
    if (!ValidateFolder(m_ctx, m_strFolder.toStdString(), true)) pDX->Fail();
  }
}

void CUserPrefGeneral::UpdateControls() { CheckDlgButton(IDC_RECENT_FILES, m_nRecentFiles != 0 ? 1 : 0); }

void CUserPrefGeneral::OnRecentFiles() {
  m_nRecentFiles = IsDlgButtonChecked(IDC_RECENT_FILES) ? kRecentFilesWhenChecked : 0;
  // Should this raise a change notice, OnCountChanged reads the same number back and leaves the
  // box as it is.
  SetDlgItemText(IDC_RECENT_COUNT, QString::number(m_nRecentFiles));
}

void CUserPrefGeneral::OnCountChanged() {
  if (!m_bInitialized) return;
  // Text that is no number reads as 0, so emptying the count clears the recent files box, and
  // typing 7 ticks it again. The upper limit is checked in DoDataExchange, not here.
  m_nRecentFiles = GetDlgItemText(IDC_RECENT_COUNT).trimmed().toInt();
  UpdateControls();
}

void CUserPrefGeneral::OnBrowse() {
  std::string folder;
  // A cancelled or empty choice leaves the typed path alone. A chosen one goes only into the box,
  // and is checked like typed text when the page is saved.
  if (fwBrowseForFolder(this, IDS_USER_FILE_PATH, folder) && !folder.empty())
    SetDlgItemText(IDC_FOLDER, QString::fromStdString(folder));
}
