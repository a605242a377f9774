// "Rename Element".
#include "designer/rename_object_dlg.h"

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/save_object_dlg.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/intl.h"
#include "engine/objects.h"

namespace {

// Asks for a new name for a stored element and leaves it in the caller's selection. SetObjectInfo
// must run before the dialog opens; OnInitDialog remembers the old name, and OnOK checks the new
// one and ends the dialog only if it is free.
constexpr int IDC_OLD_NAME = 3083;
constexpr int IDC_NEW_NAME = 3078;
constexpr uint16_t IDS_NAME_TAKEN = 16995;  // "'%s' already exists. Please use a different name."
constexpr UINT kHelp = 2430;
// Titles by kind: form, query screen, set, record skeleton.
constexpr uint16_t kTitles[] = {17588, 17589, 17591, 17590};

}  // namespace

CRenameObjectDlg::CRenameObjectDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelp; }

// The pointers are kept, not copied: the selection must outlive the dialog, which changes its name
// in place.
void CRenameObjectDlg::SetObjectInfo(CDBCtx* db, TBSELOBJ* selection) {
  m_db = db;
  m_selection = selection;
  m_kind = selection ? selection->kind : 0;
}

bool CRenameObjectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Kinds count from 1, so kind 2 takes the second title, 17589. Kind 0, from a missing selection,
  // leaves the title alone.
  if (m_kind >= OBJ_FORM && m_kind <= OBJ_SKELETON) fwSetDlgItemString(this, 0, kTitles[m_kind - 1]);
  m_oldName = m_selection ? m_selection->choice.name : std::string();
  SetDlgItemText(IDC_OLD_NAME, QString::fromStdString(m_oldName));
  SetDlgItemText(IDC_NEW_NAME, QString::fromStdString(m_oldName));
  fwFocusDlgItem(this, IDC_NEW_NAME);
  // False, as in MFC, because the focus was set by hand.
  return false;
}

void CRenameObjectDlg::OnOK() {
  if (!m_selection) return OnCancel();
  TBOBJINFO& element = m_selection->choice;
  if (!fwCheckObjectName(this, IDC_NEW_NAME, m_kind, element.name)) return;
  // The same name in other letters is no new name: nothing to check.
  CDBHeader* header = m_db ? m_db->engPrimaryDBh() : nullptr;
  // "Orders" to "ORDERS" skips the lookup, which would otherwise find the element itself.
  if (header && intlLowerCase(element.name) != intlLowerCase(m_oldName) && tbfObjectExists(*header, m_kind, element)) {
    m_selection->ClearObjList();
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NAME_TAKEN, element.name);
    // The selection already holds the refused name, so the old one is put back before the user
    // tries again or cancels.
    element.name = m_oldName;
    SetDlgItemText(IDC_NEW_NAME, QString::fromStdString(m_oldName));
    fwFocusDlgItem(this, IDC_NEW_NAME);
    return;
  }
  EndDialog(IDOK);
}
