// The native dialogs on a field's thesaurus that the choices browser and
// the index browser open: Search Thesaurus (CSearchThesaurusDlg, 2815),
// which finds the terms holding the words of a text and pastes the chosen
// one through the browser, and Thesaurus Entry Properties
// (CThesEntryPropDlg, 2811), which shows a term's relationships and notes
// and follows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/xlist.h"
#include "platform/framework/dialog.h"

class CFldThesCtx;
class CRecSet;
class CSearchThesTarget;

class CSearchThesaurusDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2815;
  static constexpr UINT kQueryBrowser = 2587;  // its caller: Replace is never offered

  explicit CSearchThesaurusDlg(CWnd* parent = nullptr);
  ~CSearchThesaurusDlg() override;

  // The caller's dialog id, the field's thesaurus, where chosen terms go
  // and what the caption says after ": ". 0 when the thesaurus is not
  // open (the dialog is then not shown).
  int Init(UINT callerId, CFldThesCtx& thesaurus, CSearchThesTarget& target, const std::string& captionSuffix);
  int PastedCount() const { return m_pasted; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnSearchChanged();
  void OnSelChange();
  void OnSearch();
  void OnPaste();
  void OnReplace();
  void OnProperties();
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateButtons();
  void Fill();
  // The selected row's term: for pasting the term to use, else the
  // entry's own; empty when none.
  std::string RowTerm(bool forPasting) const;
  void Paste(unsigned command);

  UINT m_caller = 0;
  CFldThesCtx* m_thesaurus = nullptr;
  CSearchThesTarget* m_target = nullptr;
  std::string m_suffix;
  std::unique_ptr<CRecSet> m_found;
  int m_pasted = 0;
};

class CThesEntryPropDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2811;

  explicit CThesEntryPropDlg(CWnd* parent = nullptr);

  // For a browser: the term of the thesaurus's list (its Properties
  // follows the related terms through the list; Select answers IDOK with
  // a term other than the first shown). Read-only: one record's entry,
  // without Properties and Select.
  void Init(CFldThesCtx& thesaurus, const std::string& term);
  void InitReadOnly(CFldThesCtx& thesaurus, int32_t recno, const std::string& term);
  // After IDOK: the term chosen.
  const std::string& ChosenTerm() const { return m_chosen; }

 protected:
  bool OnInitDialog() override;
  void OnProperties();
  void OnSelect();
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the entry of a term of the list (false when the list lacks it).
  bool LoadEntry(const std::string& term);
  void ShowRecord(int32_t recno, const std::string& term);
  std::string SelectedTerm() const;

  CFldThesCtx* m_thesaurus = nullptr;
  CXListScroll m_list;
  std::string m_term;      // the term asked for
  std::string m_first;     // the term shown first
  std::string m_chosen;
  bool m_readOnly = false;
  int32_t m_recno = 0;
};
