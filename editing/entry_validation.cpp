// Entry validation and "Content Validation Mismatch".
#include "editing/entry_validation.h"

#include <string_view>
#include <vector>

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
#include "forms/form_document.h"
#include "textbase/browse/edit_browser_dlg.h"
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

constexpr uint16_t IDS_NO_TRAILING_TEXT = 16507;      // "Trailing text is not permitted in field '%s'."
constexpr const char* kBatchEntryMark = "{*}";
constexpr const char* kBatchSeparatorMark = "{SF}";

// The browser of the box's field (for a Link field its link terms),
// modeless on dialog 2589 with Replace as its default.
void OfferLinkTerms(CFormWindowViewHelper* helper, CEditBox* box) {
  if (!helper || !box || !helper->Document()) return;
  helper->Document()->ShowChoicesBrowser(helper, CHOICES_VALIDATION, box);
}

}  // namespace

namespace {

// What the refusal of an entry is handled with: the single-entry form has
// one entry; the batch form the parts of its text it converted, and a
// dialog (no view) to post the browse command to.
struct REFUSAL {
  CEditBox* box = nullptr;
  CDBHeader* header = nullptr;
  CFormWindowViewHelper* helper = nullptr;
  uint16_t fno = 0;
  std::vector<std::string> parts;  // the entries to accept or list (trimmed)
  std::string accepted;            // the result of an override
  CWnd* dialog = nullptr;          // batch: gets the browse command without a view
};

constexpr UINT ID_BROWSE_LIST_COMMAND = 3690;

void Browse(const REFUSAL& r) {
  if (r.helper)
    OfferLinkTerms(r.helper, r.box);
  else if (r.dialog)
    r.dialog->PostMessage(WM_COMMAND, ID_BROWSE_LIST_COMMAND);
}

// Steps 3 to 8 of entry validation: the engine's refusal told, and the
// override the field allows offered.
int HandleRefusal(STATUS status, REFUSAL& r, std::string& result) {
  CDBHeader& header = *r.header;
  // 3. The box is where the user is told.
  if (r.helper) r.helper->ActivateWindow(false);
  if (r.box) r.box->SetFocus();
  CTX* ctx = CtxOf(header);
  const FLDDEF* field = header.Field(r.fno);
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
      if (ctx && fwAskQuestion(*ctx, IDS_LINK_ENTRY_NOT_FOUND, name) == IDYES) Browse(r);
      return VALIDATE_REFUSED;
    case ST_NOT_IN_LIST: {
      if (!(flags & (VF_OVERRIDE | VF_USEVLIST))) {
        ReportEngineError(header);
        return VALIDATE_REFUSED;
      }
      std::vector<std::string> kept;
      for (std::string part : r.parts) {
        uKillBlanks(part);
        if (!part.empty()) kept.push_back(std::move(part));
      }
      if (kept.empty()) {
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
          if (r.box)
            for (const std::string& part : kept) r.box->AddChoice(part);
          result = r.accepted;
          return VALIDATE_OVERRIDDEN;
        case CVOverrideDlg::CHOICE_UPDATE_LIST: {
          const uint8_t output = ctx ? ctx->msgOutMode : uint8_t{MSGOUT_BOX};
          if (ctx) ctx->msgOutMode = MSGOUT_LOG_AND_BOX;
          CXlist list;
          bool listed = list.RedirectList(&header, XLIST_VALIDATION, r.fno) == ST_OK;
          for (const std::string& part : kept)
            if (listed && !list.EntryInList(part)) listed = list.InsertListEntry(part) == ST_OK;
          if (listed) {
            if (ctx) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_LIST_EDITED, name);
          } else {
            ReportEngineError(header);
          }
          if (ctx) ctx->msgOutMode = output;
          result = r.accepted;
          return VALIDATE_OVERRIDDEN;
        }
        case CVOverrideDlg::CHOICE_BROWSE:
          Browse(r);
          return VALIDATE_REFUSED;
        default:
          if (r.helper) r.helper->ActivateWindow(false);
          if (r.box) r.box->SetFocus();
          return VALIDATE_REFUSED;
      }
    }
    default:
      ReportEngineError(header);
      return VALIDATE_REFUSED;
  }
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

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
  REFUSAL refusal{box, &header, helper, fno, {text}, text, nullptr};
  uKillBlanks(refusal.accepted);
  return HandleRefusal(status, refusal, result);
}

int edtValidateBatchEntry(CWnd* dialog, CDBHeader& header, CFormWindowViewHelper* helper, CFValueList* values,
                          uint16_t fno, const std::string& text, std::string& result, const std::string& replaceWith) {
  // 1. An editing window checks against its own value list.
  if (helper && helper->GetValueList()) values = helper->GetValueList();
  const FLDDEF* field = header.Field(fno);
  STATUS status = ST_OK;
  std::vector<std::string> parts;
  std::string converted;
  const bool entryMark = Contains(text, kBatchEntryMark);
  const bool separators = Contains(text, kBatchSeparatorMark);
  if (entryMark && !separators) {
    // 2. The entry being changed, with text around it.
    const uint8_t type = field ? field->type : uint8_t{FT_TEXT};
    if (type == FT_NUMBER || type == FT_DATE || type == FT_UDC) {
      if (text.rfind(kBatchEntryMark, 0) != 0) {
        parts.push_back(text);
        status = vStrToVal(header, values, fno, text, converted);
      } else if (field && (field->flags & FF_STRICT_TYPE) && !(field->flags & FF_TRAILING_TEXT)) {
        if (CDBCtx* dbctx = header.DBCtx())
          dbctx->ErrorDesc().SetError(IDS_NO_TRAILING_TEXT, fno, ERRSEV_INPUT, FmtArg(field->name));
        status = ST_FAIL;
      }
    }
  } else if (separators) {
    // 3. Several entries, split at the separator marks: each part without
    // the entry mark is converted.
    std::string_view rest = text;
    const size_t markLength = std::string_view(kBatchSeparatorMark).size();
    for (;;) {
      const size_t at = rest.find(kBatchSeparatorMark);
      std::string part(rest.substr(0, at));
      if (!Contains(part, kBatchEntryMark)) parts.push_back(std::move(part));
      if (at == std::string_view::npos) break;
      rest.remove_prefix(at + markLength);
    }
    for (const std::string& part : parts)
      if ((status = vStrToVal(header, values, fno, part, converted)) != ST_OK) break;
  } else {
    // 4. One entry.
    parts.push_back(text);
    status = vStrToVal(header, values, fno, text, converted);
  }
  // 5. The result is the replacement the batch description holds.
  result = replaceWith;
  if (status == ST_OK) return VALIDATE_ACCEPTED;
  // 6. As the single-entry form, the override taking the text as typed.
  REFUSAL refusal{helper ? dynamic_cast<CEditBox*>(helper->CurrentBox()) : nullptr, &header, helper, fno, parts, text,
                  helper ? nullptr : dialog};
  return HandleRefusal(status, refusal, result);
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
