// The link checkers' dialogs: the options of each checker and the status
// dialog of the run.
#include <QListWidget>

#include "admin/dead_links.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "forms/surface/design_lists.h"

namespace {

constexpr uint16_t IDS_NO_CHECKED_FIELD = 21434;  // "You must specify a field to check."
constexpr uint16_t IDS_NO_STATUS_FIELD = 21435;   // "You must specify a field to receive the status."
constexpr uint16_t IDS_SAME_FIELD = 21436;        // "You cannot select the same field to both check and receive status."
constexpr uint16_t IDS_STATUS_VALIDATED = 21457;  // "Cannot add URL status to '%s' because it has validation."
constexpr uint16_t IDS_BAD_TIME_OUT = 64213;      // "Give the seconds to wait for each address, from %d to %d."

// The status field takes any Text, Code or Rich Text field the user may
// write, of this textbase.
constexpr int kStatusFilter = FLDLIST_TEXTS | FLDLIST_WRITABLE | FLDLIST_OWN;           // 0x1C
constexpr int kURLFilter = FLDLIST_TEXTS | FLDLIST_OWN;                                 // 0x14
constexpr int kFileFilter = FLDLIST_TEXT_IMAGE | FLDLIST_OWN;                           // 0x30
// Validation that a result line would not pass: a range, a mask, a list,
// a single or unique entry.
constexpr uint16_t kValidated = VF_USEMIN | VF_USEMAX | VF_USEMASK | VF_USEVLIST | VF_SINGLE | VF_UNIQUE;  // 0xDE

}  // namespace

CAskDeadLinkCheckDlg::CAskDeadLinkCheckDlg(CDeadLinksCtx& run, CWnd* parent)
    : CAskDeadLinkCheckDlg(IDD, kURLFilter, run, parent) {}

CAskDeadLinkCheckDlg::CAskDeadLinkCheckDlg(UINT templateId, int checkedFilter, CDeadLinksCtx& run, CWnd* parent)
    : CDialog(templateId, parent), m_run(run), m_checkedFilter(checkedFilter) {}

CAskFileLinkCheckDlg::CAskFileLinkCheckDlg(CDeadLinksCtx& run, CWnd* parent)
    : CAskDeadLinkCheckDlg(IDD, kFileFilter, run, parent) {}

bool CAskDeadLinkCheckDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const uint16_t count = m_run.header ? m_run.header->FieldCount() : 0;
  if (m_run.context) {
    desFillFieldList(*m_run.context, GetDlgItem(IDC_CHECKED_FIELD), nullptr, m_checkedFilter);
    desFillFieldList(*m_run.context, GetDlgItem(IDC_STATUS_FIELD), nullptr, kStatusFilter);
  }
  if (m_run.checkedField && m_run.checkedField <= count)
    desSelectListItemByData(GetDlgItem(IDC_CHECKED_FIELD), m_run.checkedField);
  if (m_run.statusField && m_run.statusField <= count)
    desSelectListItemByData(GetDlgItem(IDC_STATUS_FIELD), m_run.statusField);
  if (m_run.forcedWhole) fwEnableDlgItems(this, 0, {IDC_CURRENT_SET});
  CheckDlgButton(m_run.forcedWhole ? IDC_WHOLE_TEXTBASE : IDC_CURRENT_SET, 1);
  CheckDlgButton(m_run.replace ? IDC_REPLACE : IDC_ADD, 1);
  if (GetDlgItem(IDC_TIME_OUT)) SetDlgItemText(IDC_TIME_OUT, QString::number(m_run.timeOutSeconds));
  return true;
}

uint16_t CAskDeadLinkCheckDlg::SelectedField(int id) const {
  const auto* list = GetDlgItemWidget<QListWidget>(id);
  const QListWidgetItem* row = list ? list->currentItem() : nullptr;
  if (!row || !row->isSelected()) return 0;
  return static_cast<uint16_t>(row->data(Qt::UserRole).toInt() & 0xFFFF);
}

bool CAskDeadLinkCheckDlg::Refuse(int control, uint16_t stringId, const std::string& name) {
  if (CTX* ctx = m_run.context ? m_run.context->Ctx() : nullptr) {
    if (name.empty()) fwReportMessage(*ctx, FWMB_ERROR, stringId);
    else fwReportMessage(*ctx, FWMB_ERROR, stringId, name);
  }
  if (CWnd* item = GetDlgItem(control)) GotoDlgCtrl(item);
  return false;
}

void CAskDeadLinkCheckDlg::OnOK() {
  const uint16_t checked = SelectedField(IDC_CHECKED_FIELD);
  const uint16_t status = SelectedField(IDC_STATUS_FIELD);
  if (!checked) {
    Refuse(IDC_CHECKED_FIELD, IDS_NO_CHECKED_FIELD);
    return;
  }
  if (!status) {
    Refuse(IDC_STATUS_FIELD, IDS_NO_STATUS_FIELD);
    return;
  }
  if (checked == status) {
    Refuse(IDC_STATUS_FIELD, IDS_SAME_FIELD);
    return;
  }
  const FLDDEF* field = m_run.header ? m_run.header->Field(status) : nullptr;
  if (field && field->valid && (field->valid->flags & kValidated)) {
    Refuse(IDC_STATUS_FIELD, IDS_STATUS_VALIDATED, field->name);
    return;
  }
  int32_t seconds = m_run.timeOutSeconds;
  if (GetDlgItem(IDC_TIME_OUT)) {
    bool number = false;
    seconds = GetDlgItemText(IDC_TIME_OUT).trimmed().toInt(&number);
    if (!number || seconds < CDeadLinksCtx::kMinTimeOutSeconds || seconds > CDeadLinksCtx::kMaxTimeOutSeconds) {
      if (CTX* ctx = m_run.context ? m_run.context->Ctx() : nullptr)
        fwReportMessage(*ctx, FWMB_ERROR, IDS_BAD_TIME_OUT, CDeadLinksCtx::kMinTimeOutSeconds,
                        CDeadLinksCtx::kMaxTimeOutSeconds);
      if (CWnd* item = GetDlgItem(IDC_TIME_OUT)) GotoDlgCtrl(item);
      return;
    }
  }
  m_run.timeOutSeconds = seconds;
  m_run.checkedField = checked;
  m_run.statusField = status;
  m_run.wholeTextbase = IsDlgButtonChecked(IDC_WHOLE_TEXTBASE) ? 1 : 0;
  m_run.replace = IsDlgButtonChecked(IDC_REPLACE) ? 1 : 0;
  EndDialog(IDOK);
}

CCheckLinksStatusDlg::CCheckLinksStatusDlg(CDeadLinksCtx& run, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(IDD, run.status, ctx, parent), m_run(run) {}

void CCheckLinksStatusDlg::ShowProgress() {
  SetDlgItemText(IDC_ENTRIES, QString::number(m_run.entriesChecked.load(std::memory_order_relaxed)));
}
