// The textbase and master password prompts.
#include "admin/password_prompt.h"

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/application.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/format.h"
#include "engine/header.h"
#include "engine/server.h"
#include "engine/textbase.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"
#include "platform/framework/string_lookup.h"
#include "textbase/engine_callbacks.h"

namespace {

// Settles the access level of a textbase header, by shortcuts where no password is needed and
// otherwise by running a dialog. Both prompt functions pass an ADMPASSWORDASK through the engine's
// dialog call; the dialog writes result and level into it, and the caller copies the level to the
// header only on success. The install function must run first, since it registers the dialog for
// both codes and the callbacks for the document code.
constexpr int IDC_PASSWORD = 3103;
constexpr int IDC_SILENT = 3106;
constexpr int IDC_PASSWORD_LABEL = 3290;
constexpr int IDC_ALTERNATIVE = 3291;
constexpr uint16_t IDS_TOO_MANY_ATTEMPTS = 16565;  // "You have exceeded the allowable number of password attempts."
constexpr uint16_t IDS_WRONG_PASSWORD = 65120;     // "That is not a password of this textbase. ..."
constexpr uint16_t IDS_SECONDARY_TITLE = 16647;    // "Secondary Password for %s"
constexpr uint16_t kSecondaryHelp = 2478;
constexpr size_t kPasswordChars = 15;
constexpr uint8_t kSilentAlwaysAsk = 3;  // SilentP: never the silent password unasked

// On a server its permissions decide master access: a login that is the
// server's administrator there needs no password (its roles read afresh).
// A local file has no such login.
bool ServerAdministrator(CDBHeader& header) {
  if (header.sqlServer.empty()) return false;
  header.Database().readPermissions();
  return (header.SqlPrivileges() & SQLPRIV_SYSADMIN) != 0;
}

bool SilentAlwaysAsked() {
  // Without a context or options the answer is no, so a silent password is then used without
  // asking.
  return g_engineCtx && g_engineCtx->appOptions && g_engineCtx->appOptions->SilentP == kSilentAlwaysAsk;
}

// A header that is not its context's primary one, or reached through a link.
bool Secondary(const CDBHeader& header, uint16_t flags) {
  if (flags & ACCESSF_SECONDARY) return true;
  const CDBCtx* db = header.DBCtx();
  return db && db->engPrimaryDBh() && db->engPrimaryDBh() != &header;
}

// The outcome is read from ask.result, not from the dialog call, and anything but 0 becomes -1.
int RunPrompt(CTX& ctx, CWnd* parent, uint16_t code, ADMPASSWORDASK& ask) {
  if (!parent) parent = fwGetMainFrame();
  fwRunEngineDialog(ctx, parent, code, &ask);
  return ask.result == 0 ? 0 : -1;
}

}  // namespace

// The shortcuts run in order, so an administrator gets master access even where a silent password
// exists, and kPromptForce skips all three. On -1 the header's access level is left as it was.
int admPromptTextbasePassword(CTX& ctx, CDBHeader& header, uint16_t flags, CWnd* parent) {
  if (!(flags & kPromptForce)) {
    if (header.masterHash.empty()) {
      header.accessLevel = PWL_NO_MASTER;
      return 0;
    }
    if (ServerAdministrator(header)) {
      header.accessLevel = PWL_MASTER;
      return 0;
    }
    if (header.silentExists && !SilentAlwaysAsked()) {
      header.accessLevel = PWL_SILENT;
      return 0;
    }
  }
  ADMPASSWORDASK ask;
  ask.header = &header;
  ask.secondary = Secondary(header, flags);
  if (RunPrompt(ctx, parent, DLGCODE_PASSWORD, ask) != 0) return -1;
  header.accessLevel = ask.level;
  // Only an access password has an index to keep; for other levels the header's old index stays.
  if (ask.level == PWL_ACCESS) header.passwordIndex = ask.index;
  return 0;
}

// Has no silent shortcut, because a silent password does not give master access. PWL_MASTER can be
// set without looking at ask.level, since OnOK turns any lower match into a failure.
int admPromptMasterPassword(CTX& ctx, CDBHeader& header) {
  if (header.masterHash.empty()) {
    header.accessLevel = PWL_NO_MASTER;
    return 0;
  }
  if (ServerAdministrator(header)) {
    header.accessLevel = PWL_MASTER;
    return 0;
  }
  ADMPASSWORDASK ask;
  ask.header = &header;
  ask.secondary = Secondary(header, 0);
  if (RunPrompt(ctx, nullptr, DLGCODE_MASTER_PASSWORD, ask) != 0) return -1;
  header.accessLevel = PWL_MASTER;
  return 0;
}

void admInstallPasswordPrompts() {
  fwSetEngineDialogProc(DLGCODE_PASSWORD, admPasswordDlgProc);
  fwSetEngineDialogProc(DLGCODE_MASTER_PASSWORD, admPasswordDlgProc);
  // Without an engine context both callbacks return -1, the same as a cancelled prompt.
  docSetPasswordPrompts(
      [](CDBHeader& header, uint16_t) { return g_engineCtx ? admPromptMasterPassword(*g_engineCtx, header) : -1; },
      [](CDBHeader& header, uint16_t flags) {
        return g_engineCtx ? admPromptTextbasePassword(*g_engineCtx, header, flags, nullptr) : -1;
      });
}

BEGIN_MESSAGE_MAP(CPasswordPromptDlg, CEngineDialog)
  ON_EN_CHANGE(IDC_PASSWORD, &CPasswordPromptDlg::OnPasswordChanged)
  ON_BN_CLICKED(IDC_SILENT, &CPasswordPromptDlg::OnSilent)
END_MESSAGE_MAP()

std::unique_ptr<CDialog> admPasswordDlgProc(DLGRUNDESC& run, CWnd* owner) {
  return std::make_unique<CPasswordPromptDlg>(run, owner);
}

CPasswordPromptDlg::CPasswordPromptDlg(DLGRUNDESC& run, CWnd* owner) : CEngineDialog(run, owner) {}

bool CPasswordPromptDlg::OnInitDialog() {
  CEngineDialog::OnInitDialog();
  ADMPASSWORDASK& ask = Ask();
  const QString name = QString::fromStdString(ask.header ? ask.header->name : std::string());
  if (MasterOnly() || !ask.secondary) {
    fwSetDialogTitleSuffix(m_run, &name);
  } else {
    QString format;
    AfxLoadString(IDS_SECONDARY_TITLE, format);
    SetWindowText(QString::fromStdString(uFormat(format.toStdString(), name.toStdString())));
    m_run.helpId = kSecondaryHelp;
  }
  ask.attempts = 0;
  // Starts as failure, so the prompt succeeds only if OnOK sets it otherwise.
  ask.result = -1;
  ask.level = PWL_NO_MASTER;
  UpdateControls();
  return true;
}

// Makes the silent choice and a typed password exclude each other: ticking silent disables the
// password box, and any text in the box disables the silent choice. The master prompt skips all
// this.
void CPasswordPromptDlg::UpdateControls() {
  if (MasterOnly()) return;
  const ADMPASSWORDASK& ask = Ask();
  const bool silent = ask.level == PWL_SILENT;
  CheckDlgButton(IDC_SILENT, silent ? 1 : 0);
  fwEnableDlgItems(this, !silent, {IDC_PASSWORD, IDC_PASSWORD_LABEL});
  const bool offered = ask.header && ask.header->silentExists && GetDlgItemText(IDC_PASSWORD).isEmpty();
  fwEnableDlgItems(this, offered, {IDC_ALTERNATIVE, IDC_SILENT});
}

void CPasswordPromptDlg::OnPasswordChanged() { UpdateControls(); }

void CPasswordPromptDlg::OnSilent() {
  Ask().level = IsDlgButtonChecked(IDC_SILENT) ? PWL_SILENT : PWL_NO_MASTER;
  UpdateControls();
}

void CPasswordPromptDlg::OnOK() {
  ADMPASSWORDASK& ask = Ask();
  // The silent choice needs no match, and ends the dialog with the level OnSilent has already set.
  if (!MasterOnly() && ask.level == PWL_SILENT) {
    ask.result = 0;
    End(1);
    return;
  }
  const std::string text = GetDlgItemText(IDC_PASSWORD).left(kPasswordChars).toStdString();
  // Without a header nothing is matched, the result stays -1 and the try counts as a miss.
  if (ask.header) ask.header->matchPsWd(1, text, ask);
  // A password that is valid but gives less than master access counts as wrong in the master
  // prompt.
  if (ask.result == 0 && MasterOnly() && ask.level != PWL_MASTER) ask.result = -1;
  if (ask.result == 0) {
    End(1);
    return;
  }
  MessageBeep(MB_ICONEXCLAMATION);
  SetDlgItemText(IDC_PASSWORD, QString());
  // Counted before the test, so the last miss closes the dialog with its own message, and the
  // number of tries left reported below is at least 1.
  if (++ask.attempts >= kPasswordAttempts) {
    ask.result = -1;
    fwReportMessage(Ctx(), FWMB_ERROR, IDS_TOO_MANY_ATTEMPTS);
    End(0);
    return;
  }
  // Said, not only beeped: a user who typed a wrong password knows why the
  // dialog is still there.
  fwReportMessage(Ctx(), MB_ICONEXCLAMATION, IDS_WRONG_PASSWORD, kPasswordAttempts - ask.attempts);
  // Drops whatever level the failed match may have left, before UpdateControls reads it to set the
  // silent box.
  ask.level = PWL_NO_MASTER;
  UpdateControls();
}

void CPasswordPromptDlg::OnCancel() {
  Ask().result = -1;
  End(0);
}
