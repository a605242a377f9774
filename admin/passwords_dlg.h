// "Textbase Passwords" (2772), reached from the structure dialog: the
// master password, the field-access passwords and the silent password of
// the edited header, on a sheet of three pages. Every control records its
// change through admRecordPasswordChange on the dialog's own change list
// (applied to the edited header at once); OK hands the list to the
// structure edit, Cancel puts back everything the dialog started with.
//
// Passwords are kept only as salted hashes, so no page shows one: the
// master edit starts empty, an access password's row is its number and
// its rights, and a typed password is compared with the stored ones by
// uPasswordMatches.
//
//   CDBDesPasswordsDlg dlg(parent);
//   dlg.Attach(&dbctx, &edit);
//   dlg.DoModal();   // IDOK: the changes are on edit.changes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/header.h"
#include "engine/security.h"
#include "engine/structure_edit.h"
#include "platform/framework/dialog.h"
#include "platform/framework/property_page.h"
#include "platform/framework/property_sheet.h"

class CDBCtx;
class CDBDesPasswordsDlg;

// "Master Password" (2768).
class CDBDesSecurityMasterPasswordPage : public CPropertyPage {
 public:
  enum { IDD = 2768, IDC_PASSWORD = 3211, IDC_ADD_CHANGE = 3212, IDC_CLEAR = 3213 };
  explicit CDBDesSecurityMasterPasswordPage(CDBDesPasswordsDlg* owner);

  bool OnSetActive() override;
  // Leaving the page without a master password is refused (16735).
  bool OnKillActive() override;
  void OnAddOrChange();
  void OnClear();

 protected:
  bool OnInitDialog() override;
  DECLARE_MESSAGE_MAP()

 private:
  void Show();
  CDBDesPasswordsDlg* m_owner;
};

// "Field Access Passwords" (2770) and "Silent Password" (2769): one class,
// the template chosen at construction.
class CDBDesSecurityAccessPasswordPage : public CPropertyPage {
 public:
  enum {
    IDD_ACCESS = 2770,
    IDD_SILENT = 2769,
    IDC_PASSWORD = 3214,
    IDC_ADD = 3120,
    IDC_PASSWORDS = 3215,
    IDC_CHANGE = 3177,
    IDC_DELETE = 3123,
    IDC_ENABLE_SILENT = 3238,
    IDC_READ_ONLY = 3219,
    IDC_EDIT_LISTS = 3235,
    IDC_SAVE_ELEMENTS = 3237,
    IDC_EXCLUSIVE = 3239,
    IDC_ANNOTATE = 3236,
    IDC_FIELDS = 3050,
    IDC_FULL = 3216,
    IDC_FIELD_READ_ONLY = 3217,
    IDC_HIDDEN = 3218,
    IDC_RECORD_LEVEL = 1208,
  };
  // Row data of a linked-information row: the field number plus this.
  static constexpr uint32_t kLinkedRow = 0x10000;

  CDBDesSecurityAccessPasswordPage(CDBDesPasswordsDlg* owner, bool silent);
  bool Silent() const { return m_silent; }
  // The password shown (its index, kSilentPassword for the silent one);
  // -1 when none is.
  int Shown() const { return m_shown; }

  bool OnSetActive() override;
  void OnAdd();

 protected:
  bool OnInitDialog() override;
  void OnChange();
  void OnDelete();
  void OnPasswordSelected();
  void OnEnableSilent();
  void OnRight(int id);
  void OnReadOnly() { OnRight(IDC_READ_ONLY); }
  void OnEditLists() { OnRight(IDC_EDIT_LISTS); }
  void OnSaveElements() { OnRight(IDC_SAVE_ELEMENTS); }
  void OnExclusive() { OnRight(IDC_EXCLUSIVE); }
  void OnAnnotate() { OnRight(IDC_ANNOTATE); }
  void OnFieldsSelected();
  void OnFieldRadio(int kind);
  void OnFull() { OnFieldRadio(0); }
  void OnFieldReadOnly() { OnFieldRadio(2); }
  void OnHidden() { OnFieldRadio(1); }
  void OnRecordLevel();
  DECLARE_MESSAGE_MAP()

 private:
  FLDPASSWD* Password() const;
  void FillPasswords();
  void ShowPassword(int index);
  void FillFields();
  void UpdateFieldRadios();
  // The typed password checked as Add and Change check it; empty when
  // refused (the user was told).
  std::string TypedPassword();

  CDBDesPasswordsDlg* m_owner;
  bool m_silent;
  int m_shown = -1;
  bool m_filling = false;
};

class CDBDesSecuritySheet : public CPropertySheet {
 public:
  explicit CDBDesSecuritySheet(CDBDesPasswordsDlg* owner);
  CDBDesSecurityMasterPasswordPage m_master;
  CDBDesSecurityAccessPasswordPage m_access;
  CDBDesSecurityAccessPasswordPage m_silent;
};

class CDBDesPasswordsDlg : public CDialog {
 public:
  enum { IDD = 2772, IDC_SHEET = 1003, IDC_DEFAULT_ACTION = 3101 };
  enum { PAGE_MASTER = 0, PAGE_ACCESS = 1, PAGE_SILENT = 2 };

  explicit CDBDesPasswordsDlg(CWnd* parent = nullptr);
  ~CDBDesPasswordsDlg() override { FreeChanges(); }
  // Before DoModal: the structure edit whose header the dialog edits.
  void Attach(CDBCtx* dbctx, DBEDIT* edit);

  CDBHeader& Header() const;
  CDBCtx* Db() const { return m_dbctx; }
  CDBDesSecuritySheet& Sheet() { return m_sheet; }
  // Records one change on the dialog's list (admRecordPasswordChange).
  void Record(uint16_t fno, uint8_t subKind, uint16_t code, uint16_t index, int kind, std::string_view text = {});
  bool Changed() const { return m_changes != nullptr; }
  // Whether the text is the master password or an access password other
  // than `except` (ignoring case).
  bool PasswordInUse(const std::string& text, int except) const;
  // The default button follows the page: the hidden default action, OK on
  // the silent page.
  void PageShown(int page);
  // The sheet is in place and its pages made (the user's tab changes are
  // checked from then on).
  bool Started() const { return m_started; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnHelp() override;
  void OnDefaultAction();
  DECLARE_MESSAGE_MAP()

 private:
  void FreeChanges();

  CDBCtx* m_dbctx = nullptr;
  DBEDIT* m_edit = nullptr;
  DBCHG* m_changes = nullptr;
  bool m_started = false;
  CDBDesSecuritySheet m_sheet;
  // What Cancel puts back.
  std::string m_savedMaster;
  uint8_t m_savedSilentExists = 0;
  FLDPASSWD m_savedSilent;
  std::vector<FLDPASSWD> m_savedPasswords;
  AccCtrlGroup m_savedSilentGroup;
  AccCtrlGroupList m_savedGroups;
};

// The words of a password's rights (" Read-Only Edit-Lists ..."), as the
// password list and the printed passwords show them.
std::string admPasswordRightsText(const CTX& ctx, uint8_t rights);
