// The two password prompts that decide the access level of a textbase as
// it is opened (or when the user gives a different password): the
// textbase password ("Password Required", dialog code 4742, template
// 2016) and the master password ("Master Password Required", 4745, 2018).
// Both run the one dialog, CPasswordPromptDlg (admPasswordDlgProc), with
// an ASKPASSWD record; the document's access callback reaches them through
// docSetPasswordPrompts, which admInstallDialogs calls at start-up.
//
//   if (admPromptTextbasePassword(ctx, header, 0, nullptr) == 0)
//     ...  // header.accessLevel (and passwordIndex) say what was given
#pragma once

#include <cstdint>
#include <memory>

#include "app/dialogs/engine_dialogs.h"
#include "engine/header.h"

class CTX;
class CWnd;

// Asks always, even where no password or the silent one would do.
constexpr uint16_t kPromptForce = 0x2;
// Wrong passwords before the prompt gives up (16565).
constexpr int kPasswordAttempts = 3;

// The prompt's record: the engine's, and whether the textbase is a
// secondary one (its own title and help topic).
struct ADMPASSWORDASK : ASKPASSWD {
  bool secondary = false;
};

// 0 with the header's access level set (and the password index for an
// access password), -1 when the user cancelled or gave up. Without
// kPromptForce a textbase without a master password is level 1, and one
// with a silent password is level 4 unless the SilentP preference is 3
// (always ask).
int admPromptTextbasePassword(CTX& ctx, CDBHeader& header, uint16_t flags, CWnd* parent);
// 0 with level 1 (no master password) or 3, -1 when cancelled.
int admPromptMasterPassword(CTX& ctx, CDBHeader& header);

class CPasswordPromptDlg : public CEngineDialog {
 public:
  CPasswordPromptDlg(DLGRUNDESC& run, CWnd* owner);

  // Template 2018: only the master password is taken.
  bool MasterOnly() const { return m_run.templateId == kMasterTemplate; }

  static constexpr uint16_t kMasterTemplate = 2018;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnPasswordChanged();
  void OnSilent();
  DECLARE_MESSAGE_MAP()

 private:
  ADMPASSWORDASK& Ask() const { return *static_cast<ADMPASSWORDASK*>(m_run.data); }
  void UpdateControls();
};

// The dialog of codes 4742 and 4745.
std::unique_ptr<CDialog> admPasswordDlgProc(DLGRUNDESC& run, CWnd* owner);
// Installs the prompts as the document's password callbacks.
void admInstallPasswordPrompts();
