// CListSelectorDlg: Choose Validation List and Choose Substitution List.
#include "textbase/lists/list_selector_dlg.h"

#include <QListWidget>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "platform/framework/control_notify.h"
#include "textbase/lists/edit_xlist_dlg.h"
#include "textbase/lists/list_entries.h"

namespace {

// Lists the fields that have a validation or substitution list, opens the list editor on the
// chosen one and passes its update lines to an installed function. The constructor takes the
// template and the kind from a shared variable, so SetTemplateId must be called before the dialog
// is made, and SetContext before it is shown, because OnInitDialog fills the rows from the header.
// m_field follows the selection and drives the caption, the button and the editor.
constexpr uint16_t IDS_THESAURUS_LIST = 16803;  // "The validation list for this field is a thesaurus - ..."
constexpr int kFieldRole = Qt::UserRole;
// Any one of these flags keeps a field out of the list.
constexpr uint16_t kNoListFlags = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;
// Keeps its value after a dialog is made, so later selectors use the same template until it is set
// again.
UINT g_nextTemplate = CListSelectorDlg::IDD_VALIDATION;

// A local static is built on the first call, so a function installed during another file's static
// initialisation finds it ready.
BATCHMODIFYFROMLIST& BatchModify() {
  static BATCHMODIFYFROMLIST run;
  return run;
}

bool SortsFieldLists() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

}  // namespace

void docSetBatchModifyFromList(BATCHMODIFYFROMLIST run) { BatchModify() = std::move(run); }

const BATCHMODIFYFROMLIST& docBatchModifyFromList() { return BatchModify(); }

BEGIN_MESSAGE_MAP(CListSelectorDlg, CDialog)
  ON_LBN_SELCHANGE(CListSelectorDlg::IDC_FIELDS, &CListSelectorDlg::OnSelect)
  ON_LBN_DBLCLK(CListSelectorDlg::IDC_FIELDS, &CListSelectorDlg::OnEditList)
  ON_BN_CLICKED(CListSelectorDlg::IDC_EDIT_LIST, &CListSelectorDlg::OnEditList)
END_MESSAGE_MAP()

void CListSelectorDlg::SetTemplateId(UINT templateId) { g_nextTemplate = templateId; }

CListSelectorDlg::CListSelectorDlg(CWnd* parent) : CDialog(g_nextTemplate, parent) {
  // Every template other than the substitution one means validation lists.
  m_kind = g_nextTemplate == IDD_SUBSTITUTION ? LISTKIND_SUBSTITUTION : LISTKIND_VALIDATION;
  m_nIDHelp = m_kind == LISTKIND_SUBSTITUTION ? 2109 : 2108;
}

void CListSelectorDlg::SetContext(CDBCtx& db, CDBHeader& header) {
  m_db = &db;
  m_header = &header;
}

// Read back from the rows, so the order is the one on screen, sorted or not.
std::vector<uint16_t> CListSelectorDlg::Fields() const {
  std::vector<uint16_t> out;
  if (auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS))
    for (int row = 0; row < list->count(); ++row) out.push_back(static_cast<uint16_t>(list->item(row)->data(kFieldRole).toUInt()));
  return out;
}

bool CListSelectorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_caption = GetWindowText();
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (list && m_header) {
    // Field numbers start at 1, which leaves 0 in m_field to mean that no field is chosen.
    for (uint16_t fno = 1; fno <= m_header->FieldCount(); ++fno) {
      const FLDDEF* field = m_header->Field(fno);
      if (!field || (field->flags & kNoListFlags)) continue;
      // An Access Control field is left out even when it uses a validation list.
      const bool has = m_kind == LISTKIND_VALIDATION
                           ? field->valid && (field->valid->flags & VF_USEVLIST) && field->type != FT_ACCESS_CONTROL
                           : (field->flags & FF_SUBSTITUTION) != 0;
      if (!has) continue;
      auto* row = new QListWidgetItem(QString::fromStdString(field->name));
      // Sorting moves the rows, so each carries its field number; the row index says nothing about
      // the field.
      row->setData(kFieldRole, fno);
      list->addItem(row);
    }
    if (SortsFieldLists()) list->sortItems();
    // Done after sorting, so the first visible row is the one chosen. With no rows m_field stays 0
    // and ShowCaption disables the button.
    if (list->count()) {
      list->setCurrentRow(0);
      m_field = static_cast<uint16_t>(list->item(0)->data(kFieldRole).toUInt());
    }
  }
  ShowCaption();
  if (CWnd* edit = GetDlgItem(IDC_EDIT_LIST)) edit->SetFocus();
  return true;
}

void CListSelectorDlg::ShowCaption() {
  const FLDDEF* field = m_header && m_field ? m_header->Field(m_field) : nullptr;
  // Built from the stored original caption each time, so field names do not pile up in the title.
  SetWindowText(field ? m_caption + QStringLiteral(": ") + QString::fromStdString(field->name) : m_caption);
  fwEnableDlgItems(this, field != nullptr, {IDC_EDIT_LIST});
}

void CListSelectorDlg::OnSelect() {
  auto* list = GetDlgItemWidget<QListWidget>(IDC_FIELDS);
  if (!list || !list->currentItem()) return;
  m_field = static_cast<uint16_t>(list->currentItem()->data(kFieldRole).toUInt());
  ShowCaption();
}

void CListSelectorDlg::OnEditList() {
  // A double click on the list comes here without passing the button, so the disabled button alone
  // is not enough of a guard.
  if (!m_header || !m_db || !m_field) return;
  const FLDDEF* field = m_header->Field(m_field);
  CTX* ctx = m_db->Ctx() ? m_db->Ctx() : g_engineCtx;
  // A thesaurus field is listed like the others and turned away only here, with a message in place
  // of the editor.
  if (m_kind == LISTKIND_VALIDATION && field && field->valid && (field->valid->flags & VF_THESLIST)) {
    if (ctx) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_THESAURUS_LIST);
    return;
  }
  CEditXListDlg editor;
  editor.Setup(*m_header, m_field, true, m_kind);
  editor.DoModal();
  // Runs after the editor has closed but while the object still exists, since UpdateLines returns
  // a reference into it.
  if (editor.UpdateRecords() && !editor.UpdateLines().empty() && docBatchModifyFromList())
    docBatchModifyFromList()(*m_db, m_field, editor.UpdateLines());
  ShowCaption();
  if (CWnd* edit = GetDlgItem(IDC_EDIT_LIST)) edit->SetFocus();
}
