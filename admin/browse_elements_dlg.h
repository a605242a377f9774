// "Browse Textbase Elements" (dialog code 4761, template 2428): the saved
// elements of one kind (forms, query screens, sets, record skeletons) of
// the open textbase, to look at before choosing a name in a Save dialog:
// each one's description and date, and a set's query. The caller's
// TBSELOBJ names the kind; the dialog fills its list from the textbase and
// empties it again as it closes.
//
//   TBSELOBJ selection;
//   selection.kind = OBJ_SET;
//   fwRunEngineDialog(ctx, parent, DLGCODE_BROWSE_ELEMENTS, &selection);
#pragma once

#include <memory>

#include "app/dialogs/engine_dialogs.h"

class CDBHeader;
struct TBOBJINFO;
struct TBSELOBJ;

class CBrowseElementsDlg : public CEngineDialog {
 public:
  CBrowseElementsDlg(DLGRUNDESC& run, CWnd* owner) : CEngineDialog(run, owner) {}

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSelChange();
  void OnShowQuery();
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  TBSELOBJ& Selection() const { return *static_cast<TBSELOBJ*>(m_run.data); }

  CDBHeader* m_header = nullptr;
  int m_current = -1;       // the element shown; -1 none
  bool m_generated = false; // forms and query screens may be made automatically
};

// The dialog of code 4761.
std::unique_ptr<CDialog> admBrowseElementsDlgProc(DLGRUNDESC& run, CWnd* owner);

// Fills list box 3079 of a dialog with the saved elements of the list, as
// admFillElementListBox fills a list box, selecting `select` or the first.
void admFillElementListH(const CTX& ctx, CWnd* dialog, const TBSELOBJ& list, const TBOBJINFO* select);
