// "Choose Field to Rebuild" and "Choose Field to Dump".
#include "admin/field_choice_dlg.h"

#include <QListWidget>

#include "admin/admin_services.h"
#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/util.h"
#include "platform/framework/control_notify.h"

namespace {

constexpr int IDC_FIELDS = 3050;
constexpr int IDC_INDEX_GROUP = 3591;
constexpr int IDC_TERM = 3138;
constexpr int IDC_WORD = 3139;
constexpr int IDC_COMPUTED_GROUP = 3592;
constexpr int IDC_RECOMPUTE = 3136;
constexpr int IDC_KEY = 3862;
constexpr uint16_t kHelpTopic = 2040;  // both dialogs share the rebuild dialog's topic
constexpr uint16_t kAnswerOK = 1;
constexpr uint16_t kAnswerCancel = 2;
constexpr int kFieldRole = Qt::UserRole;

// Fields no choice offers: hidden or read-only for the password, deleted.
constexpr uint16_t kUnoffered = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;

// Without a context or options the answer is false and the list keeps field order.
bool SortsFieldLists() {
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SortFieldLists != 0;
}

QListWidget* ListOf(const CWnd* dialog) { return dialog->GetDlgItemWidget<QListWidget>(IDC_FIELDS); }

bool Computed(const FLDDEF& field) { return field.type == FT_COMP_NUMBER || field.type == FT_COMP_DATE; }

}  // namespace

BEGIN_MESSAGE_MAP(CFieldChoiceDlg, CEngineDialog)
  ON_LBN_SELCHANGE(IDC_FIELDS, &CFieldChoiceDlg::OnSelChange)
  ON_LBN_DBLCLK(IDC_FIELDS, &CFieldChoiceDlg::OnDoubleClick)
  ON_BN_CLICKED(IDC_RECOMPUTE, &CFieldChoiceDlg::OnRecompute)
END_MESSAGE_MAP()

std::unique_ptr<CDialog> admFieldChoiceDlgProc(DLGRUNDESC& run, CWnd* owner) {
  return std::make_unique<CFieldChoiceDlg>(run, owner);
}

CFieldChoiceDlg::CFieldChoiceDlg(DLGRUNDESC& run, CWnd* owner) : CEngineDialog(run, owner) {
  m_run.helpId = kHelpTopic;
}

bool CFieldChoiceDlg::OnInitDialog() {
  CEngineDialog::OnInitDialog();
  // Taken once for the life of the dialog; if there is no header, the list stays empty and OK is
  // disabled.
  m_header = admCurrentHeader();
  m_field = 0;
  QListWidget* list = ListOf(this);
  if (list && m_header) {
    // Field numbers start at 1, which leaves 0 free to mean no field in m_field.
    for (uint16_t fno = 1; fno <= m_header->FieldCount(); ++fno) {
      const FLDDEF& field = *m_header->Field(fno);
      if (!(field.indexFlags & (IF_TERM | IF_WORD)) || (field.flags & kUnoffered)) continue;
      auto* row = new QListWidgetItem(QString::fromStdString(field.name));
      // The number travels with the row, because skipped fields and sorting break the link between
      // row and field number: with field 1 unindexed, row 0 may be field 2.
      row->setData(kFieldRole, fno);
      list->addItem(row);
    }
    if (SortsFieldLists()) list->sortItems();
  }
  const bool any = list && list->count() > 0;
  fwEnableDlgItems(this, any, {IDOK});
  if (any) fwListBoxSelect(GetDlgItem(IDC_FIELDS), 0);
  else ShowChecks(false);
  return true;
}

void CFieldChoiceDlg::OnSelChange() {
  const QListWidget* list = ListOf(this);
  const QListWidgetItem* row = list ? list->currentItem() : nullptr;
  m_field = row ? static_cast<uint16_t>(row->data(kFieldRole).toUInt()) : 0;
  ShowChecks(false);
}

void CFieldChoiceDlg::OnDoubleClick() {
  // OnOK reads m_field and not the list, so the row just clicked is taken over first.
  OnSelChange();
  OnOK();
}

void CFieldChoiceDlg::OnRecompute() { ShowChecks(IsDlgButtonChecked(IDC_RECOMPUTE) != 0); }

void CFieldChoiceDlg::ShowChecks(bool recompute) {
  const FLDDEF* field = m_header ? m_header->Field(m_field) : nullptr;
  const bool term = field && (field->indexFlags & IF_TERM);
  const bool word = field && (field->indexFlags & IF_WORD);
  if (recompute) {
    // Recomputed values go into every index the field has.
    fwEnableDlgItems(this, 0, {IDC_INDEX_GROUP, IDC_TERM, IDC_WORD});
    // Both checks are set to the indexes the field has and stay disabled, since OnOK reads them
    // from the controls.
    CheckDlgButton(IDC_TERM, term);
    CheckDlgButton(IDC_WORD, word);
    return;
  }
  fwEnableDlgItems(this, field != nullptr, {IDC_INDEX_GROUP});
  fwEnableDlgItems(this, term, {IDC_TERM});
  // Every index the field has starts out checked. This also runs when recomputing is switched off,
  // so the checks are then open to change again.
  CheckDlgButton(IDC_TERM, term);
  fwEnableDlgItems(this, word, {IDC_WORD});
  CheckDlgButton(IDC_WORD, word);
  // Choosing another field drops a recompute meant for the previous one; the next line offers it
  // to computed fields alone.
  CheckDlgButton(IDC_RECOMPUTE, 0);
  fwEnableDlgItems(this, field && Computed(*field), {IDC_COMPUTED_GROUP, IDC_RECOMPUTE});
}

void CFieldChoiceDlg::OnOK() {
  // With no current field the dialog stays open and the caller's record is untouched.
  if (m_field == 0) return;
  FIELDCHOICE& choice = Choice();
  choice.field = m_field;
  choice.term = IsDlgButtonChecked(IDC_TERM) ? 1 : 0;
  choice.word = IsDlgButtonChecked(IDC_WORD) ? 1 : 0;
  choice.recompute = IsDlgButtonChecked(IDC_RECOMPUTE) ? 1 : 0;
  // Copied for both dialogs and cut to 251 characters.
  choice.key = uCopyChars(GetDlgItemText(IDC_KEY).toStdString(), kFieldChoiceKeyChars);
  // The caller's record is completed before End closes the dialog with 1.
  choice.result = kAnswerOK;
  End(1);
}

void CFieldChoiceDlg::OnCancel() {
  Choice().result = kAnswerCancel;
  End(0);
}
