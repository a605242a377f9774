// Entry validation and "Content Validation Mismatch".
#include "editing/entry_validation.h"

#include "app/app_context.h"
#include "app/messages.h"
#include "editing/editing_view_helper.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "engine/util.h"
#include "engine/valid.h"
#include "engine/xlist.h"
#include "forms/boxes/edit_box.h"
#include "platform/framework/control_notify.h"

namespace {

constexpr uint16_t IDS_LINK_ENTRY_NOT_FOUND = 16508;  // "Link entry in field '%s' not found in secondary textbase. ..."
constexpr uint16_t IDS_THESAURUS_MISSING = 16510;     // "Field '%s' uses a thesaurus as a validation list, ..."
constexpr uint16_t IDS_NO_SILENT_PASSWORD = 16520;    // "Unable to access thesaurus for field '%s' because there is no Silent password."
constexpr uint16_t IDS_LIST_EDITED = 16778;           // "Validation list edited for field '%s'."
constexpr int IDC_MESSAGE = 3158;
constexpr int IDC_UPDATE_LIST = 3159;
constexpr int IDC_BROWSE_LIST = 3167;
constexpr uint16_t kHelpTopic = 2426;

CTX* CtxOf(CDBHeader& header) {
  CDBCtx* dbctx = header.DBCtx();
  return dbctx && dbctx->Ctx() ? dbctx->Ctx() : g_engineCtx;
}

// The engine error of the header's textbase context, told and cleared.
void ReportEngineError(CDBHeader& header) {
  if (CDBCtx* dbctx = header.DBCtx())
    fwCheckDbError(dbctx, 0, nullptr, 1);
  else if (g_engineCtx)
    fwCheckCtxError(*g_engineCtx);
}

void ResetEngineError(CDBHeader& header) {
  if (CDBCtx* dbctx = header.DBCtx()) dbctx->ErrorDesc().Clear();
}

// The link terms browser for the box: Browse Choices with the link list.
void OfferLinkTerms(CEditBox* box) {
  // Unserved: the choices browser (type 2, the link terms of the box's
  // field) comes with "Choices and validation, rich and long text, find
  // and replace, spelling, the list editor"; until then the box keeps the
  // focus and the entry.
  (void)box;
}

}  // namespace

int edtValidateEntry(CEditBox* box, CDBHeader& header, CFormWindowViewHelper* helper, CFValueList* values, uint16_t fno,
                     const std::string& text, std::string& result) {
  result.clear();
  // 1. An editing window checks against its own value list.
  if (helper && helper->GetValueList()) values = helper->GetValueList();
  // 2. The engine converts and checks.
  std::string converted;
  const STATUS status = vStrToVal(header, values, fno, text, converted);
  if (status == ST_OK) {
    result = converted;
    return VALIDATE_ACCEPTED;
  }
  // 3. The box is where the user is told.
  if (helper) helper->ActivateWindow(false);
  if (box) box->SetFocus();
  CTX* ctx = CtxOf(header);
  const FLDDEF* field = header.Field(fno);
  const std::string name = field ? field->name : std::string();
  const uint16_t flags = field && field->valid ? field->valid->flags : 0;
  switch (status) {
    case ST_NO_SILENT_PW:
      if (ctx) fwReportMessage(*ctx, FWMB_ERROR, IDS_NO_SILENT_PASSWORD, name);
      return VALIDATE_REFUSED;
    case ST_NO_THESAURUS:
      if (ctx) fwReportMessage(*ctx, FWMB_ERROR, IDS_THESAURUS_MISSING, name);
      return VALIDATE_REFUSED;
    case ST_LINK_NOT_FOUND:
      ResetEngineError(header);
      if (ctx && fwAskQuestion(*ctx, IDS_LINK_ENTRY_NOT_FOUND, name) == IDYES) OfferLinkTerms(box);
      return VALIDATE_REFUSED;
    case ST_NOT_IN_LIST: {
      if (!(flags & (VF_OVERRIDE | VF_USEVLIST))) {
        ReportEngineError(header);
        return VALIDATE_REFUSED;
      }
      std::string trimmed = text;
      uKillBlanks(trimmed);
      if (trimmed.empty()) {
        // A blank entry is refused for what it is: nothing to accept.
        ReportEngineError(header);
        return VALIDATE_REFUSED;
      }
      CDBCtx* dbctx = header.DBCtx();
      const bool listUpdatable =
          (header.options & TBOPT_LIST_UPDATE) && !(dbctx && dbctx->TestState(STATE_LISTS_LOCKED));
      CVOverrideDlg dialog(header, flags, listUpdatable);
      dialog.DoModal();
      switch (dialog.Choice()) {
        case CVOverrideDlg::CHOICE_ACCEPT:
          if (box) box->AddChoice(trimmed);
          result = trimmed;
          return VALIDATE_OVERRIDDEN;
        case CVOverrideDlg::CHOICE_UPDATE_LIST: {
          const uint8_t output = ctx ? ctx->msgOutMode : MSGOUT_BOX;
          if (ctx) ctx->msgOutMode = MSGOUT_LOG_AND_BOX;
          CXlist list;
          if (list.RedirectList(&header, XLIST_VALIDATION, fno) == ST_OK && list.InsertListEntry(trimmed) == ST_OK) {
            if (ctx) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_LIST_EDITED, name);
          } else {
            ReportEngineError(header);
          }
          if (ctx) ctx->msgOutMode = output;
          result = trimmed;
          return VALIDATE_OVERRIDDEN;
        }
        case CVOverrideDlg::CHOICE_BROWSE:
          OfferLinkTerms(box);
          return VALIDATE_REFUSED;
        default:
          if (helper) helper->ActivateWindow(false);
          if (box) box->SetFocus();
          return VALIDATE_REFUSED;
      }
    }
    default:
      ReportEngineError(header);
      return VALIDATE_REFUSED;
  }
}

// --- Content Validation Mismatch ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVOverrideDlg, CDialog)
  ON_BN_CLICKED(IDC_UPDATE_LIST, &CVOverrideDlg::OnUpdateList)
  ON_BN_CLICKED(IDC_BROWSE_LIST, &CVOverrideDlg::OnBrowse)
END_MESSAGE_MAP()

CVOverrideDlg::CVOverrideDlg(CDBHeader& header, uint16_t validFlags, bool listUpdatable, CWnd* parent)
    : CDialog(kTemplate, parent), m_header(header), m_flags(validFlags), m_listUpdatable(listUpdatable) {
  m_nIDHelp = kHelpTopic;
}

bool CVOverrideDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const bool list = (m_flags & VF_USEVLIST) != 0;
  if (CWnd* accept = GetDlgItem(IDOK)) accept->EnableWindow((m_flags & VF_OVERRIDE) != 0);
  if (CWnd* update = GetDlgItem(IDC_UPDATE_LIST)) update->EnableWindow(list && m_listUpdatable && (m_flags & VF_UPDVLIST));
  if (CWnd* browse = GetDlgItem(IDC_BROWSE_LIST)) browse->EnableWindow(list);
  // The engine's refusal, in its words (field and entry), once.
  CDBCtx* dbctx = m_header.DBCtx();
  CTX* ctx = CtxOf(m_header);
  if (dbctx && ctx && dbctx->ErrorDesc().Pending()) {
    const ERRORDESC& error = dbctx->ErrorDesc();
    std::string text;
    const FmtArg args[] = {error.arg1, error.arg2};
    wuLoadStringArgs(*ctx, text, error.stringId, args);
    m_message = QString::fromStdString(text);
    dbctx->ErrorDesc().Clear();
  }
  SetDlgItemText(IDC_MESSAGE, m_message);
  return true;
}

void CVOverrideDlg::OnOK() {
  if (!(m_flags & VF_OVERRIDE)) return;
  m_choice = CHOICE_ACCEPT;
  EndDialog(IDOK);
}

void CVOverrideDlg::OnUpdateList() {
  m_choice = CHOICE_UPDATE_LIST;
  EndDialog(IDOK);
}

void CVOverrideDlg::OnBrowse() {
  m_choice = CHOICE_BROWSE;
  EndDialog(IDOK);
}
