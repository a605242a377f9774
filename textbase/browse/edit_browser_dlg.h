// CEditBrowserDlg: the choices browser. While a record is edited it shows
// the terms a field may take: its validation list, its substitution list,
// its thesaurus, or (for a Link field) the key index of the linked
// textbase, and puts the chosen term into the box being edited (its
// CBrowserTarget) with Paste or Replace. Three modes: the modeless
// "Editing Choices Browser" (template 2588) that follows the focused edit
// box, the modeless browser of dialog 2589 that a refused link entry opens
// (Replace is its default command), and the modal "Validation Choices
// Browser" on 2589 that dialogs such as batch modify run.
//
// The textbase document owns it (ShowChoicesBrowser, UpdateChoicesBrowser,
// ResetChoicesBrowser, CloseChoicesBrowser); the window exists while it is
// shown.
#pragma once

#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/big_list_box.h"
#include "app/dialogs/dialog_sizer.h"
#include "app/dialogs/xlist_source.h"
#include "engine/xlist.h"
#include "forms/form_document.h"
#include "forms/search_thes_target.h"
#include "platform/framework/dialog.h"

class CBrowserTarget;
class CDBCtx;
class CDBHeader;
class CFldThesCtx;
class CFormWindowViewHelper;
struct FLDDEF;

class CEditBrowserDlg : public CDialog, public CSearchThesTarget {
 public:
  static constexpr UINT IDD_EDITING = 2588;
  static constexpr UINT IDD_VALIDATION = 2589;
  static constexpr int kFindDelay = 1000;     // ms after the last keystroke
  static constexpr UINT WM_TAKE_FOCUS = 0x53F;  // posted to a mode 2 browser once it is made
  static constexpr int CHOICES_MODAL_END = 8; // the modal browser's end
  // The list sources (their buttons' ids).
  enum : int {
    SOURCE_NONE = 0,
    SOURCE_LINKS = 1013,
    SOURCE_THESAURUS = 1014,
    SOURCE_SUBSTITUTION = 3145,
    SOURCE_VALIDATION = 3146,
    SOURCE_VALIDATION_THESAURUS = 3154,  // a validation list that is a thesaurus (shown on 3146)
  };

  CEditBrowserDlg(CFormDocument& document, CDBCtx& db);
  ~CEditBrowserDlg() override;

  // The mode (and its template and default command); the view it serves
  // and its header (the primary header without a view).
  void SetMode(int mode);
  void SetOwnerView(CFormWindowViewHelper* helper);
  // Takes another target and shows its lists (at once when the window is
  // up, else when it comes up).
  void SetTarget(CBrowserTarget* target);
  // Selects the first row when none is and copies the selection into Find.
  void RefreshSelection();
  // Makes the modeless window (modes 1 and 2), hidden; false when it cannot.
  bool Create();
  // Runs the modal browser (mode 3); CHOICES_MODAL_END when closed.
  INT_PTR DoModal() override;
  bool IsOpen() const { return GetWidget() != nullptr; }

  int GetMode() const { return m_mode; }
  CFormWindowViewHelper* GetOwnerView() const { return m_helper; }
  CBrowserTarget* GetTarget() const { return m_target; }
  int Source() const { return m_source; }
  int PastedCount() const { return m_pasted; }
  bool BindingFailed() const { return m_bindFailed; }
  CBigListBox& List() { return m_list; }
  const QTimer& FindTimer() const { return m_findTimer; }
  // The typed find, at once (what the find timer does when it fires).
  void FindNow();

  // CSearchThesTarget: a term of the Search Thesaurus dialog, pasted with
  // the default command and counted.
  int PasteThesaurusTerm(const std::string& term) override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnWidgetEvent(QEvent* event) override;
  void OnDestroy();
  void OnOK() override;
  void OnCancel() override;
  void OnFindChanged();
  void OnPaste();
  void OnReplace();
  void OnDoubleClick();
  void OnSourceButton(UINT id);
  void OnProperties();
  void OnSearch();
  void OnPrintList();
  void OnClose();
  LRESULT OnTakeFocus(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // Binds the browser to its target: the field, its lists, the sources
  // offered and the one shown.
  void Retarget();
  // Shows the list of a source; a thesaurus that cannot be bound falls
  // back to the validation or substitution list, or closes the browser.
  void BindList(int source);
  void ReleaseThesaurus();
  // Puts the selected term into the target with Paste or Replace.
  void Transfer(unsigned command);
  void FindPending(const QString& text);
  void ShowPasted();
  void SetFindText(const QString& text);
  const FLDDEF* Field() const;

  CFormDocument& m_document;
  CDBCtx& m_db;
  int m_mode = CHOICES_EDITING;
  unsigned m_defaultCommand = 3121;
  CFormWindowViewHelper* m_helper = nullptr;
  CBrowserTarget* m_target = nullptr;
  CDBHeader* m_header = nullptr;       // the target's textbase
  CDBHeader* m_listHeader = nullptr;   // the textbase the list comes from
  uint16_t m_field = 0;
  uint16_t m_displayField = 0;         // a link list's display field (key mode)
  int m_source = SOURCE_NONE;
  CXListScroll m_xlist;
  std::unique_ptr<CXlistSource> m_listSource;
  std::unique_ptr<CThesaurusLines> m_thesaurusLines;
  CFldThesCtx* m_thesaurus = nullptr;  // bound while a thesaurus list is shown
  CBigListBox m_list;
  CBigListFindBox m_find;
  CDialogSizer m_sizer;
  QTimer m_findTimer;
  QString m_caption;
  bool m_retargetPending = false;
  bool m_settingFind = false;  // Find is being set by the browser, not typed
  bool m_bindFailed = false;
  int m_pasted = 0;
};
