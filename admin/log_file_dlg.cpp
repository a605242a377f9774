// "Textbase Log File".
#include "admin/log_file_dlg.h"

#include <QListWidget>

#include "admin/structure_changes.h"
#include "app/app_context.h"
#include "app/app_options.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/strings.h"
#include "engine/structure_edit.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"

namespace {

// Edits copies of the header's log switch and its two identifying fields, and hands the
// differences to the structure edit. Setup must run before the dialog opens, because OnInitDialog
// fills both lists from the header it supplies. The handlers then change only the members, and
// OnOK compares these with the header and records each value that differs. Field number 0 stands
// for no field throughout.
constexpr uint16_t IDS_SAME_FIELDS = 16745;    // "Both identifying fields are the same; ..."
constexpr uint16_t IDS_DISCARD_WORK = 16729;   // "Please confirm that you want to discard ..."
constexpr uint16_t IDS_NO_FIELD = 20678;       // the context's no-field text, "<none>"
// Each row carries its field number, because sorting and skipped fields make the row position
// useless for finding the field.
constexpr int kFieldRole = Qt::UserRole;

bool SortsFieldLists() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

// A list without a current row gives 0, the same value as the no-field row.
uint16_t FieldOf(const QListWidget* list) {
  const QListWidgetItem* row = list ? list->currentItem() : nullptr;
  return row ? static_cast<uint16_t>(row->data(kFieldRole).toUInt()) : 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDBDesEditLogFileDlg, CDialog)
  ON_BN_CLICKED(IDC_ENABLE, &CDBDesEditLogFileDlg::OnEnable)
  ON_LBN_SELCHANGE(IDC_FIRST, &CDBDesEditLogFileDlg::OnFirst)
  ON_LBN_SELCHANGE(IDC_SECOND, &CDBDesEditLogFileDlg::OnSecond)
  ON_BN_CLICKED(IDC_RESET, &CDBDesEditLogFileDlg::OnReset)
END_MESSAGE_MAP()

CDBDesEditLogFileDlg::CDBDesEditLogFileDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CDBDesEditLogFileDlg::Setup(DBEDIT* edit) {
  m_edit = edit;
  CDBHeader& header = *edit->header;
  // The reset works on the header itself and comes before the copies are taken, so OnOK does not
  // see its result as a change by the user.
  if (header.logField1 == 0) header.ResetLogF();
  m_enabled = header.logEnabled;
  m_first = header.logField1;
  m_second = header.logField2;
  m_modified = false;
}

bool CDBDesEditLogFileDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Selecting rows raises the same notices as a click. Without this flag OnFirst and OnSecond
  // would mark the dialog modified, and Cancel would ask about changes nobody made.
  m_filling = true;
  const CDBHeader& header = *m_edit->header;
  for (const int id : {IDC_FIRST, IDC_SECOND}) {
    auto* list = GetDlgItemWidget<QListWidget>(id);
    if (!list) continue;
    for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
      const FLDDEF& field = *header.Field(fno);
      if (field.flags & (FF_DELETED | FF_GONE)) continue;
      auto* row = new QListWidgetItem(QString::fromStdString(field.name));
      row->setData(kFieldRole, fno);
      list->addItem(row);
    }
    // Sorted before the no-field row is added below, which therefore stays last whatever its text.
    if (SortsFieldLists()) list->sortItems();
  }
  if (auto* second = GetDlgItemWidget<QListWidget>(IDC_SECOND)) {
    std::string none;
    wuLoadString(*g_engineCtx, none, IDS_NO_FIELD);
    auto* row = new QListWidgetItem(QString::fromStdString(none));
    row->setData(kFieldRole, 0);
    second->addItem(row);
  }
  Select(IDC_FIRST, m_first);
  Select(IDC_SECOND, m_second);
  CheckDlgButton(IDC_ENABLE, m_enabled ? 1 : 0);
  UpdateEnabling();
  m_filling = false;
  return true;
}

// A number that has no row, such as that of a deleted field, leaves the selection as it was.
void CDBDesEditLogFileDlg::Select(int id, uint16_t fno) {
  auto* list = GetDlgItemWidget<QListWidget>(id);
  if (!list) return;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->data(kFieldRole).toUInt() == fno) {
      list->setCurrentRow(row);
      return;
    }
  }
}

void CDBDesEditLogFileDlg::UpdateEnabling() {
  for (const int id : {IDC_FIRST, IDC_SECOND}) GetDlgItem(id)->EnableWindow(m_enabled != 0);
}

// Marks the dialog modified even when the switch ends up where it began. That affects only the
// question on Cancel, since OnOK compares values.
void CDBDesEditLogFileDlg::OnEnable() {
  m_enabled = IsDlgButtonChecked(IDC_ENABLE) ? 1 : 0;
  m_modified = true;
  UpdateEnabling();
}

void CDBDesEditLogFileDlg::OnFirst() {
  if (m_filling) return;
  m_first = FieldOf(GetDlgItemWidget<QListWidget>(IDC_FIRST));
  m_modified = true;
}

void CDBDesEditLogFileDlg::OnSecond() {
  if (m_filling) return;
  m_second = FieldOf(GetDlgItemWidget<QListWidget>(IDC_SECOND));
  m_modified = true;
}

// Takes the field in the first row, not field 1. If field 1 is Title and field 2 is Author, sorted
// lists give 2 and unsorted ones 1; an empty list gives 0.
void CDBDesEditLogFileDlg::OnReset() {
  m_filling = true;
  m_enabled = 1;
  CheckDlgButton(IDC_ENABLE, 1);
  const auto* first = GetDlgItemWidget<QListWidget>(IDC_FIRST);
  m_first = first && first->count() > 0 ? static_cast<uint16_t>(first->item(0)->data(kFieldRole).toUInt()) : 0;
  m_second = 0;
  Select(IDC_FIRST, m_first);
  Select(IDC_SECOND, 0);
  UpdateEnabling();
  m_filling = false;
  m_modified = true;
}

void CDBDesEditLogFileDlg::OnOK() {
  if (m_second != 0 && m_first == m_second) {
    // Yes returns to the second list for another choice; any other answer drops the second field
    // and goes on with OK.
    if (fwAskQuestion(*g_engineCtx, IDS_SAME_FIELDS) == IDYES) {
      GotoDlgCtrl(GetDlgItem(IDC_SECOND));
      return;
    }
    m_second = 0;
  }
  if (m_modified) {
    CDBHeader& header = *m_edit->header;
    if (m_enabled != header.logEnabled)
      admRecordLogFileChange(header, CHG_CHANGE, CHGC_LOG_ENABLED, m_enabled, &m_edit->changes);
    if (m_first != header.logField1)
      admRecordLogFileChange(header, CHG_CHANGE, CHGC_LOG_FIELD1, m_first, &m_edit->changes);
    if (m_second != header.logField2)
      admRecordLogFileChange(header, CHG_CHANGE, CHGC_LOG_FIELD2, m_second, &m_edit->changes);
  }
  EndDialog(IDOK);
}

void CDBDesEditLogFileDlg::OnCancel() {
  if (m_modified && fwAskQuestion(*g_engineCtx, IDS_DISCARD_WORK) != IDYES) return;
  EndDialog(IDCANCEL);
}
