// "Refresh Sets" (dialog code 4260): the saved sets to refresh, chosen
// several at a time from the caller's selection, with "Print Reports for
// Refreshed Sets" and "Refresh Referenced Sets". "Refresh" marks the chosen
// sets (OBJF_MARKED), sets the selection's option bits (0x100 print, 0x200
// referenced sets) and its answer word 1; Cancel, and Refresh with nothing
// chosen, answer 2. Refresh Sets installs it unless administration
// installed one of its own (docInstallRefreshSetsDialog).
#pragma once

#include "app/dialogs/engine_dialogs.h"

struct TBSELOBJ;

class CRefreshSetsDlg : public CEngineDialog {
 public:
  CRefreshSetsDlg(DLGRUNDESC& run, CWnd* owner) : CEngineDialog(run, owner) {}

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSelChange();
  void OnShowQuery();
  DECLARE_MESSAGE_MAP()

 private:
  TBSELOBJ& Selection() const;
  int m_current = -1;  // the set shown when exactly one is chosen; -1 none
};

// Installs CRefreshSetsDlg for code 4260 when no dialog is installed for it.
void docInstallRefreshSetsDialog();
