// "Edit List" (2767), reached from the structure dialog's Stop Words
// (3124) and Leading Articles (3125) buttons: the edited header's stop-word
// list (change code 39) or leading-article list (40). Each edit is recorded
// on the dialog's own change list and applied to the header at once; OK
// hands the list to the structure edit, Cancel puts the list of the start
// back. Also the default lists of a new textbase.
#pragma once

#include <cstdint>
#include <string>

#include "engine/header.h"
#include "engine/structure_edit.h"
#include "platform/framework/dialog.h"

class CDBCtx;
class CTX;

class CDBDesShortListEdit : public CDialog {
 public:
  enum {
    IDD = 2767,
    IDC_ENTRY = 3206,
    IDC_LIST = 3205,
    IDC_ADD = 3120,
    IDC_CHANGE = 3177,
    IDC_DELETE = 3123,
    IDC_CLEAR_ALL = 3168,
    IDC_FIND = 3104,
    IDC_MERGE = 3075,
    IDC_REPLACE = 3077,
    IDC_PRINT = 3076,
  };
  explicit CDBDesShortListEdit(CWnd* parent = nullptr);
  ~CDBDesShortListEdit() override;
  // Before DoModal: `code` is CHGC_STOP_WORDS or CHGC_ARTICLES.
  void Setup(CDBCtx* dbctx, DBEDIT* edit, uint16_t code);
  // The entry made current (1-based; 0 none).
  int Current() const { return m_current; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnAdd();
  void OnChange();
  void OnDelete();
  void OnClearAll();
  void OnFind();
  void OnMerge() { ReadFile(false); }
  void OnReplace() { ReadFile(true); }
  void OnPrint();
  void OnSelect();
  void OnEntryChanged();
  DECLARE_MESSAGE_MAP()

 private:
  SLLIST& List() const;
  int Kind() const;
  void Fill();
  void SetCurrent(int n);
  void UpdateButtons();
  // The typed entry checked as Add and Change check it; empty when refused.
  std::string TypedEntry();
  void ReadFile(bool replace);
  // The line of an entry in the sorted list box; -1 when not there.
  int RowOf(const std::string& entry) const;

  CDBCtx* m_dbctx = nullptr;
  DBEDIT* m_edit = nullptr;
  uint16_t m_code = 0;
  SLLIST m_backup;
  DBCHG* m_changes = nullptr;
  int m_current = 0;
};

// Fills a new textbase's word list from the program's settings file
// ("quillon" in the program's folder, section "defaults", key "dfltStop"
// or "dfltLead"): words separated by blanks, commas or line ends, read
// whole. The number of words added.
int admReadDefaultWordList(const CTX& ctx, SLLIST& list, const char* key);
