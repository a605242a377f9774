// "Change Secondary Password" (File > Use Different Password > Secondary
// Textbase...): the secondary textbases of the open textbase that are open
// and have passwords, the link fields that reach each, and another password
// for the one chosen. With one such textbase the password is asked at once
// and the dialog closes afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/dialog.h"

class CDBCtx;

// A secondary textbase the dialog lists: the engine's number of its link
// (engine/links.h) and its name.
struct LINKPASSWORDROW {
  uint16_t link = 0;
  std::string name;
};

// The secondary textbases of the textbase open in `dbctx` that are open
// and have passwords, in link order.
std::vector<LINKPASSWORDROW> docLinkedTextbasesWithPasswords(CDBCtx& dbctx);
// The names of the link fields of the textbase open in `dbctx` that reach
// linked textbase `link`, joined by ", " (deleted and hidden fields left
// out).
std::string docLinkFieldNames(CDBCtx& dbctx, uint16_t link);

class CChangeLinkPasswordDlg : public CDialog {
 public:
  explicit CChangeLinkPasswordDlg(CWnd* parent = nullptr);

  // The textbase whose secondary textbases are listed; the changed flag is
  // cleared.
  void SetTextbase(CDBCtx& dbctx);
  // Whether a password was accepted: the document then applies the access
  // again.
  bool Changed() const { return m_bChanged; }

  std::vector<LINKPASSWORDROW> m_rows;  // list 3009, in order (SetTextbase fills it)

 protected:
  bool OnInitDialog() override;
  void OnTextbaseChosen();
  void OnChangePassword();
  DECLARE_MESSAGE_MAP()

 private:
  // The row chosen in the list; null when none.
  const LINKPASSWORDROW* Chosen() const;

  CDBCtx* m_pDBCtx = nullptr;
  bool m_bChanged = false;
};
