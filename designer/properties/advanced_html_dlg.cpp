// Advanced HTML Options: the head addition and the seam includes.
#include "designer/properties/advanced_html_dlg.h"

#include <QLineEdit>

#include "app/app_context.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/messages.h"
#include "designer/properties/form_properties_dlg.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

namespace {

// Edits a copy of the form sheet's head text and include rows on two pages embedded in one dialog.
// Bind fills the copy before the dialog is shown, the pages move it to and from their controls,
// and StoreBack hands it to the form sheet. Both pages report user edits through the dialog's
// m_changed, which decides whether Cancel asks first and whether StoreBack writes. Closing the
// dialog does not write anything back, so StoreBack has to be called after an OK.
enum : int {
  IDC_PLACEHOLDER = 1003,
  IDC_HELP_BUTTON = 3001,
  IDC_HEAD = 1194,
  IDC_FIRST_CHECK = 1248,  // row r: check 1248 + 2 (r - 1), edit one above
};
constexpr uint16_t IDS_DISCARD_CHANGES = 16832;
constexpr int kRows = 6;

int EditOf(int row) { return IDC_FIRST_CHECK + 2 * (row - 1) + 1; }
int CheckOf(int row) { return IDC_FIRST_CHECK + 2 * (row - 1); }

}  // namespace

// --- Head -----------------------------------------------------------------------------------

void CAdvancedHTMLHeadPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  if (!m_owner) return;
  QString text = QString::fromStdString(m_owner->m_head);
  // Setting the edit raises a change notification that OnCommand would otherwise take for the
  // user's typing.
  m_filling = !pDX->m_bSaveAndValidate;
  DDX_Text(pDX, IDC_HEAD, text);
  m_filling = false;
  if (pDX->m_bSaveAndValidate) m_owner->m_head = text.toStdString();
}

bool CAdvancedHTMLHeadPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!m_filling && m_owner && LOWORD(wParam) == IDC_HEAD && HIWORD(wParam) == EN_CHANGE) m_owner->m_changed = true;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// --- Includes -------------------------------------------------------------------------------

bool CAdvancedHTMLIncludePage::OnInitDialog() {
  // The limits are set before the base class runs, so they already hold for text it loads.
  for (int row = 1; row <= kRows; ++row)
    if (auto* edit = GetDlgItemWidget<QLineEdit>(EditOf(row))) edit->setMaxLength(kMaxInclude);
  m_filling = true;
  const bool result = CPropertyPage::OnInitDialog();
  m_filling = false;
  return result;
}

void CAdvancedHTMLIncludePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  if (!m_owner) return;
  m_filling = !pDX->m_bSaveAndValidate;
  // Entry 0 has no row: it is carried as it came.
  for (int row = 1; row <= kRows; ++row) {
    // Cut in both directions: a stored text of 1100 characters is shown as 1024 and stays at 1024
    // once saved.
    QString text = QString::fromStdString(m_owner->m_includes[row]).left(kMaxInclude);
    // A nonzero flag shows as checked, and saving stores the check value, so a flag of 4 comes
    // back as 1.
    int check = m_owner->m_flags[row] ? 1 : 0;
    DDX_Text(pDX, EditOf(row), text);
    DDX_Check(pDX, CheckOf(row), check);
    if (pDX->m_bSaveAndValidate) {
      m_owner->m_includes[row] = text.left(kMaxInclude).toStdString();
      m_owner->m_flags[row] = static_cast<uint16_t>(check);
    }
  }
  m_filling = false;
}

bool CAdvancedHTMLIncludePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (!m_filling && m_owner && id >= IDC_FIRST_CHECK && id < IDC_FIRST_CHECK + 2 * kRows) {
    // Integer division gives both controls of a row the same number: 1252 and 1253 both give row
    // 3.
    const int row = (id - IDC_FIRST_CHECK) / 2 + 1;
    if (id == EditOf(row) && code == EN_CHANGE) {
      // What the user types here overrides the seam; emptying the row
      // leaves that choice to the user.
      if (!GetDlgItemText(id).isEmpty()) CheckDlgButton(CheckOf(row), 1);
      m_owner->m_changed = true;
    }
    if (id == CheckOf(row) && code == BN_CLICKED) m_owner->m_changed = true;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// --- The dialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAdvanceHTMLOptionsDlg, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAdvanceHTMLOptionsDlg::CAdvanceHTMLOptionsDlg(CWnd* parent) : CDialog(kTemplate, parent) {
  m_nIDHelp = kHelpTopic;
  m_headPage.SetOwner(this);
  m_includePage.SetOwner(this);
  m_sheet.AddPage(&m_headPage);
  m_sheet.AddPage(&m_includePage);
}

// With a null sheet the copy stays as it was and StoreBack does nothing. The pointer is kept, so
// the sheet must still exist when StoreBack runs.
void CAdvanceHTMLOptionsDlg::Bind(CDesFormPropertiesDlg* sheet) {
  m_owner = sheet;
  if (!sheet) return;
  m_head = sheet->m_headText;
  m_includes = sheet->m_includes;
  m_flags = sheet->m_includeFlags;
  m_changed = false;
}

void CAdvanceHTMLOptionsDlg::StoreBack() {
  if (!m_owner || !m_changed) return;
  m_owner->m_headText = m_head;
  m_owner->m_includes = m_includes;
  m_owner->m_includeFlags = m_flags;
  m_owner->m_changed = true;
}

bool CAdvanceHTMLOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (fwInitEmbeddedSheet(this, &m_sheet)) fwPlaceOverDlgItem(this, &m_sheet, IDC_PLACEHOLDER);
  m_sizer.Init(this, kTemplate, 0);
  m_sizer.AddControls(true, {IDOK, IDCANCEL, IDC_HELP_BUTTON});
  m_sizer.AddControls(false, {IDC_PLACEHOLDER});
  m_sizer.RestorePlacement();
  return true;
}

void CAdvanceHTMLOptionsDlg::OnDestroy() { m_sizer.SavePlacement(); }

// The active page is asked to give up activation, which lets it refuse, and the other page is
// saved directly. A page whose window was never made is skipped, because the user cannot have
// edited it and the copy still holds its values. A refusal keeps the dialog open.
void CAdvanceHTMLOptionsDlg::OnOK() {
  CPropertyPage* page = m_sheet.GetActivePage();
  if (page && page->GetWidget() && !page->OnKillActive()) return;
  for (CPropertyPage* made : {static_cast<CPropertyPage*>(&m_headPage), static_cast<CPropertyPage*>(&m_includePage)})
    if (made != page && made->GetWidget() && !made->UpdateData(true)) return;
  EndDialog(IDOK);
}

void CAdvanceHTMLOptionsDlg::OnCancel() {
  // Without an engine context there is no question and the dialog simply closes.
  if (m_changed && g_engineCtx && fwAskQuestion(*g_engineCtx, IDS_DISCARD_CHANGES) != IDYES) return;
  EndDialog(IDCANCEL);
}
