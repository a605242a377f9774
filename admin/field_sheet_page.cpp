// The pages' shared part: the field dialog's working definition and the
// recording of changes.
#include "admin/field_sheet_page.h"

#include "admin/field_dialog.h"
#include "engine/dbctx.h"
#include "platform/framework/dlg_items.h"

// Links a property page to the field dialog that owns the working definition. Pages read the field
// through Work, Header, Fno and Ctx, send changes out through Record and have them shown again
// through Refresh. AttachDialog must come before all of these, as they go straight through m_dlg.
// SetCheck, SetText and Enable share the widget cache that Control keeps.
void CFieldSheetPage::AttachDialog(CDefineTextbaseFieldDlg* dialog, CDefineFieldSheet* sheet) {
  m_dlg = dialog;
  m_sheet = sheet;
}

bool CFieldSheetPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // False, since no other field was loaded: state the page took on before it had a window must
  // survive.
  if (m_dlg) ShowField(false);
  return true;
}

bool CFieldSheetPage::OnSetActive() {
  // The page shows the working definition itself (ShowField), never its
  // members through data exchange.
  if (m_sheet) m_sheet->TabNotice(GetTemplateId());
  return true;
}

FLDDEF& CFieldSheetPage::Work() const { return m_dlg->Work(); }
CDBHeader& CFieldSheetPage::Header() const { return m_dlg->Header(); }
uint16_t CFieldSheetPage::Fno() const { return m_dlg->CurrentField(); }
CTX& CFieldSheetPage::Ctx() const { return *m_dlg->Db().Ctx(); }

int CFieldSheetPage::Record(uint16_t code, uint32_t value, uint32_t value2, const std::string* text,
                            const void* record, uint8_t subKind) {
  return m_dlg->RecordChange(subKind, code, value, value2, text, record);
}

void CFieldSheetPage::Refresh() const { m_dlg->Refresh(); }

QWidget* CFieldSheetPage::Control(int id) {
  QWidget* window = GetWidget();
  if (!window) return nullptr;
  // The cache serves one window; entries found in an earlier one are dropped.
  if (m_controlsOf != window) {
    m_controls.clear();
    m_controlsOf = window;
  }
  auto found = m_controls.find(id);
  // A null entry, from a failed search or a widget destroyed since (QPointer clears itself), is
  // searched for again.
  if (found != m_controls.end() && found->second) return found->second;
  QWidget* control = framework::FindControl(window, id);
  m_controls[id] = control;
  return control;
}

void CFieldSheetPage::SetCheck(int id, int check) {
  if (QWidget* control = Control(id)) framework::SetButtonCheck(control, check);
}

void CFieldSheetPage::SetText(int id, const QString& text) {
  if (QWidget* control = Control(id)) framework::SetControlText(control, text);
}

void CFieldSheetPage::Enable(int id, bool enable) {
  if (QWidget* control = Control(id)) control->setEnabled(enable);
}

void CFieldSheetPage::Focus(int id) {
  // Only a page that is in the sheet now can be made active.
  if (m_sheet && m_sheet->GetPageIndex(this) >= 0) m_sheet->SetActivePage(this);
  if (CWnd* control = GetDlgItem(id)) GotoDlgCtrl(control);
}
