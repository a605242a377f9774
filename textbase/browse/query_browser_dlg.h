// CQueryBrowserDlg: the index browser, the modeless "Query Choices
// Browser" (template 2587). It shows the term index, the word index or the
// thesaurus of the field the current query box searches (its fields in
// the Field combo), or the saved sets when the box is a sets box, and
// pastes the chosen entry into that box: an index term or a thesaurus term
// as an exact term ("="), a word or a set name as it is. Typing in Find
// finds the text one second after the last keystroke.
//
// The textbase document owns it (ShowIndexBrowser, CloseIndexBrowser): the
// window is made for the query window that asks and destroyed when it
// closes, is left, or a query runs; the object lives as long as the
// document.
#pragma once

#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/big_list_box.h"
#include "app/dialogs/dialog_sizer.h"
#include "app/dialogs/xlist_source.h"
#include "engine/objinfo.h"
#include "engine/xlist.h"
#include "forms/search_thes_target.h"
#include "platform/framework/dialog.h"

class CBrowserTarget;
class CDBCtx;
class CDBHeader;
class CFldThesCtx;
class CFormDocument;
class CFormWindowViewHelper;

// The list the browser shows (its radio button's id; 0 the saved sets).
enum : int {
  BROWSE_SETS = 0,
  BROWSE_TERMS = 3051,
  BROWSE_WORDS = 3052,
  BROWSE_THESAURUS = 1014,
};

// The thesaurus dialogs that editing plugs in: Thesaurus Entry Properties
// on a term (the term chosen there on OK, none on Cancel) and Search
// Thesaurus pasting through the browser (false when it cannot start).
struct BROWSERTHESAURUSDIALOGS {
  std::function<std::optional<std::string>(CWnd* owner, CFldThesCtx& thesaurus, const std::string& term)> properties;
  std::function<bool(CWnd* owner, CFldThesCtx& thesaurus, CSearchThesTarget& target, const std::string& fieldName)>
      search;
};
void docSetBrowserThesaurusDialogs(BROWSERTHESAURUSDIALOGS dialogs);
// The dialogs installed (either may be empty); the choices browser uses them too.
const BROWSERTHESAURUSDIALOGS& docBrowserThesaurusDialogs();

class CQueryBrowserDlg : public CDialog, public CSearchThesTarget {
 public:
  static constexpr UINT IDD = 2587;
  static constexpr int kFindDelay = 1000;  // ms after the last keystroke

  CQueryBrowserDlg(CFormDocument& document, CDBCtx& db);
  ~CQueryBrowserDlg() override;

  // Makes the window, hidden and without a parent; false when it cannot.
  bool Create();
  bool IsOpen() const { return GetWidget() != nullptr; }
  void SetOwnerView(CFormWindowViewHelper* owner) { m_owner = owner; }
  CFormWindowViewHelper* GetOwnerView() const { return m_owner; }
  // Shows the lists of another target (nothing when it is the same).
  void SetTarget(CBrowserTarget* target);
  CBrowserTarget* GetTarget() const { return m_target; }

  // CSearchThesTarget: an exact term for the target, counted.
  int PasteThesaurusTerm(const std::string& term, unsigned command) override;

  // What the window shows.
  int ListKind() const { return m_listKind; }
  bool SetsMode() const { return m_setsMode; }
  int PastedCount() const { return m_pasted; }
  CBigListBox& List() { return m_list; }
  const QTimer& FindTimer() const { return m_findTimer; }
  // The typed find, at once (what the find timer does when it fires).
  void FindNow();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnDestroy();
  void OnOK() override;
  void OnCancel() override;
  void OnFindChanged();
  void OnPaste();
  void OnFieldChanged();
  void OnListKind(UINT id);
  void OnProperties();
  void OnSearch();
  void OnPrintList();
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  // The lists of the target afresh: the saved sets, or the Field combo's
  // field with its kinds of list.
  void Refill();
  void RefillSets();
  void ShowList(int kind);
  // The field of the Field combo: its number, link field and textbase.
  void ChooseField();
  void ShowPasted();
  std::string FindText() const;
  // Finds a text in the list shown (beeping when it cannot).
  void FindPending(const QString& text);
  void EnableThesaurusButtons(bool on);
  int Paste(std::string term, bool equals);

  CFormDocument& m_document;
  CDBCtx& m_db;
  CFormWindowViewHelper* m_owner = nullptr;
  CBrowserTarget* m_target = nullptr;
  CXListScroll m_xlist;
  CXlistSource m_source{m_xlist, nullptr};
  std::unique_ptr<CThesaurusLines> m_thesaurusLines;
  CBigListBox m_list;
  CBigListFindBox m_find;
  CDialogSizer m_sizer;
  QTimer m_findTimer;
  QString m_caption;
  std::vector<TBOBJINFO> m_sets;  // the saved sets shown, in row order
  CDBHeader* m_header = nullptr;  // the field's textbase (a linked one for a link field)
  CFldThesCtx* m_thesaurus = nullptr;  // bound while the thesaurus is shown
  uint16_t m_field = 0;
  uint16_t m_linkField = 0;
  int m_listKind = BROWSE_SETS;
  bool m_setsMode = false;
  bool m_first = true;  // nothing pasted into the target yet
  int m_pasted = 0;
};
