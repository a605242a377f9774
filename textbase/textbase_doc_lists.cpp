// CFvarTNGDoc: the textbase's spelling settings (Tools > Spell Check Setup)
// and its validation and substitution lists (Maintain > Edit Lists).
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "textbase/lists/list_selector_dlg.h"
#include "textbase/spell_check_setup_dlg.h"
#include "textbase/textbase_doc.h"

void CFvarTNGDoc::OnSpellCheckSetup() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return;
  CSpellCheckSetupDlg dialog(*header);
  dialog.LoadSettings();
  if (dialog.DoModal() == IDOK) {
    if (header->WriteSCSettings() != ST_OK) fwCheckDbError(&m_db, 0, nullptr, 1);
  } else {
    dialog.StoreSettings();
  }
}

void CFvarTNGDoc::OnEditLists(UINT id) {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return;
  CListSelectorDlg::SetTemplateId(id == 32834 ? CListSelectorDlg::IDD_SUBSTITUTION : CListSelectorDlg::IDD_VALIDATION);
  CListSelectorDlg dialog;
  dialog.SetContext(m_db, *header);
  dialog.DoModal();
}
