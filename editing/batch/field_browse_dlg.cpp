// "Select Field to Copy".
#include "editing/batch/field_browse_dlg.h"

#include <QListWidget>

#include "app/app_context.h"
#include "app/app_options.h"
#include "engine/header.h"
#include "platform/framework/control_notify.h"

namespace {

constexpr int kFieldRole = Qt::UserRole;
// Fields the user may not see, and deleted ones.
constexpr uint16_t kUnlisted = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;

// False as well while the engine context or its options are not there; the list then stays in
// field-number order.
bool SortsFieldLists() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

QListWidget* ListOf(const CWnd& dialog) {
  return dialog.GetDlgItemWidget<QListWidget>(CFieldBrowseDlg::IDC_FIELDS);
}

}  // namespace

BEGIN_MESSAGE_MAP(CFieldBrowseDlg, CDialog)
  ON_LBN_DBLCLK(CFieldBrowseDlg::IDC_FIELDS, &CFieldBrowseDlg::OnOK)
END_MESSAGE_MAP()

CFieldBrowseDlg::CFieldBrowseDlg(CDBHeader& header, uint16_t leaveOut, CWnd* parent)
    : CDialog(IDD, parent), m_header(header), m_leaveOut(leaveOut) {
  m_nIDHelp = HELP_TOPIC;
}

// Read-only fields are listed, unlike in edtIsBatchModifiable. A leaveOut of 0 leaves nothing out,
// since numbers start at 1.
bool CFieldBrowseDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  QListWidget* list = ListOf(*this);
  if (!list) return true;
  for (uint16_t fno = 1; fno <= m_header.FieldCount(); ++fno) {
    const FLDDEF* field = m_header.Field(fno);
    if (fno == m_leaveOut || (field->flags & kUnlisted)) continue;
    auto* row = new QListWidgetItem(QString::fromStdString(field->name));
    // The row carries its field number because skipped fields and sorting break the link between
    // the two: with field 1 left out, row 0 holds field 2 before sorting.
    row->setData(kFieldRole, fno);
    list->addItem(row);
  }
  if (SortsFieldLists()) list->sortItems();
  if (list->count()) list->setCurrentRow(0);
  list->setFocus();
  return true;
}

// Reached by a double click on the list too. With no current row the dialog stays open and the
// selection members keep their values.
void CFieldBrowseDlg::OnOK() {
  QListWidget* list = ListOf(*this);
  if (!list || !list->currentItem()) return;
  m_selectedRow = list->currentRow();
  m_selectedField = static_cast<uint16_t>(list->currentItem()->data(kFieldRole).toUInt());
  EndDialog(IDOK);
}
