// CPropertySheet: pages in tabs. Run modally (DoModal) it is a dialog with
// OK, Cancel and Help buttons (no Apply); made with Create inside another
// window it is a child with the tabs only, to be placed over a placeholder
// control of a dialog (PlaceOverDlgItem).
//
// A page's window is made when the page is first shown. Leaving a page
// asks it first (OnKillActive): a page that refuses keeps the sheet on it.
// OK asks the active page the same, then OnApply of every page whose window
// was made, in page order; a page that refuses is shown and the sheet stays
// open. Cancel tells every made page (OnCancel). Help asks the active page
// (OnHelp: its help topic). The sheet does not own its pages.
#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "platform/framework/modal_loop.h"
#include "platform/framework/property_page.h"

class QStackedWidget;
class QTabBar;

class CPropertySheet : public CWnd {
 public:
  // nIDCaption: the string id of the caption; iSelectPage: the page shown
  // first.
  explicit CPropertySheet(UINT nIDCaption = 0, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(const QString& caption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  // Adds a page at the end (a tab too when the window exists).
  void AddPage(CPropertyPage* pPage);
  // Takes a page out of the sheet: its tab and its window go, the page
  // object stays the caller's (it can be added again, and is made anew
  // then). Removing the active page makes the page that takes its place
  // (the next one, else the one before) active, so the active page is
  // always a page of the sheet while it has one. Nothing for an index that
  // is no page.
  void RemovePage(int nPage);
  void RemovePage(CPropertyPage* pPage);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(const CPropertyPage* pPage) const;  // -1 when not a page of this sheet
  // The active page; before the window exists, the page it will open on.
  int GetActiveIndex() const;
  CPropertyPage* GetActivePage() const;
  // Shows the page (the active one is asked first, as when the user clicks
  // a tab); before the window exists, chooses the page it opens on. False
  // when the index is no page or a page refused.
  bool SetActivePage(int nPage);
  bool SetActivePage(CPropertyPage* pPage);
  void SetTitle(const QString& caption);

  // Runs the sheet modally over its parent (the main window when none) and
  // answers IDOK or IDCANCEL (or EndDialog's code); -1 when it has no page
  // or the first page cannot be made.
  virtual INT_PTR DoModal();
  // Makes the sheet without buttons: inside pParentWnd when given, else as a
  // window of its own (hidden until ShowWindow). Its first page is made and
  // shown. False when it cannot be.
  bool Create(CWnd* pParentWnd = nullptr);
  // Ends the modal loop with nResult; hides a modeless sheet.
  void EndDialog(int nResult);

  QTabBar* GetTabControl() const;
  // F1 asks the active page for its help, as Help does.
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  // After the window and its first page are made.
  virtual bool OnInitDialog() { return true; }
  // The buttons of the modal sheet (see above); an override calls the base
  // to go on.
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnHelp();
  // The user chose the tab `index` (a click or Ctrl+Tab), before the sheet
  // asks the active page to leave; a page activated by SetActivePage does
  // not come here. The default does nothing.
  virtual void OnTabClicked(int index);

  QWidget* CreateWidget(QWidget* parent) override;
  // Closing the window is Cancel.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()

 private:
  void AddTab(CPropertyPage* page);
  // Makes page `index` the active one; leaving=true asks the active page.
  bool Activate(int index, bool leaving);
  // Shows page `index` (making its window first), and tells it.
  bool ShowPage(int index);
  void ShowTab(int index);
  void OnTabChosen(int index);
  bool MakeWindow(CWnd* parent);

  std::vector<CPropertyPage*> m_pages;
  std::vector<QPointer<QWidget>> m_containers;  // one per tab
  QString m_strCaption;
  CWnd* m_pParentWnd = nullptr;
  int m_nStartPage = 0;
  int m_nActive = -1;  // while the window exists
  bool m_bChild = false;  // made inside another window
  framework::ModalRun m_modal;
  QPointer<QTabBar> m_tabs;
  QPointer<QStackedWidget> m_stack;
};

namespace framework {

// Puts `window` (an embedded sheet or dialog made inside `dialog`) where the
// placeholder control `placeholderId` of the dialog is: into its place in
// the dialog's layout, or at its rectangle when it is in none, next in the
// tab order; the placeholder is hidden. False when there is no such
// control.
bool PlaceOverDlgItem(CWnd* dialog, CWnd* window, int placeholderId);

}  // namespace framework
