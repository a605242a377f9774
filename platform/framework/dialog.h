// CDialog: a dialog made from a template (dialog_template.h), run modally
// (DoModal) or modeless (Create). Its controls are found by id (GetDlgItem
// and the CWnd control members), report what the user does to them through
// the message map (control_notify.h), and exchange their values with the
// dialog's members (DoDataExchange, data_exchange.h).
//
// The dialog's map answers the buttons OK (IDOK), Cancel (IDCANCEL) and
// Help (ID_DIALOG_HELP, 3001) with OnOK, OnCancel and OnHelp; Enter presses
// the default button (OK unless the template makes another one the
// default), Escape and closing the window act as Cancel. A derived dialog
// overrides the virtuals or maps the ids itself.
//
// A dialog object outlives its window: DoModal makes the window, runs it and
// destroys it, and the members hold what the user chose. A test answers a
// modal dialog through platform::DialogResponder.
#pragma once

#include "platform/framework/data_exchange.h"
#include "platform/framework/message_box.h"
#include "platform/framework/modal_loop.h"
#include "platform/framework/wnd.h"

// The Help button of the program's dialog templates.
constexpr int ID_DIALOG_HELP = 3001;

namespace framework {

// Whether a message is the help key: F1 pressed with no modifier.
inline bool IsHelpKey(const MSG* msg) {
  return msg->message == WM_KEYDOWN && msg->wParam == static_cast<WPARAM>(Qt::Key_F1) && msg->lParam == 0;
}

}  // namespace framework

class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Makes the dialog from its template over its parent (the main window
  // when none was given), runs OnInitDialog and the modal loop until
  // EndDialog, and destroys the window. Answers the code given to
  // EndDialog (IDOK from OnOK, IDCANCEL from OnCancel), or -1 when the
  // window cannot be made (no such template).
  virtual INT_PTR DoModal();
  // Makes the dialog modeless from template nIDTemplate (0: the one it
  // has) and runs OnInitDialog; the window stays hidden until ShowWindow.
  // False when it cannot be made.
  bool Create(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);

  // Ends the modal loop, which makes DoModal answer nResult; a modeless
  // dialog is hidden (its owner destroys it).
  void EndDialog(int nResult);
  // Runs DoDataExchange: true reads and checks the controls into the
  // members, false shows the members in the controls. False when a check
  // failed: the user was told and the control has the focus.
  bool UpdateData(bool bSaveAndValidate = true);
  // Moves the focus to a control (an edit's text is selected).
  void GotoDlgCtrl(CWnd* pWndCtrl);
  // Makes the push button `nID` the one Enter presses (every other button
  // of the dialog stops being the default); GetDefID answers the default
  // button's id, 0 when none is. Nothing without a window or such a button.
  void SetDefID(UINT nID);
  UINT GetDefID() const;

  // The template the window is made from. A class that chooses its template
  // at run time sets it before DoModal or Create; the help topic follows it
  // unless set apart.
  UINT GetTemplateId() const { return m_nIDTemplate; }
  void SetTemplateId(UINT nIDTemplate);

  UINT m_nIDHelp = 0;  // help topic of the Help button; the template id by default

  // A dialog that ends by itself once the work it shows is done and asks
  // nothing of the user (a status dialog). A scripted user with no step
  // meant for it leaves it to run, since whether it comes up at all hangs
  // on how long the work takes.
  virtual bool EndsByItself() const { return false; }

  // F1 inside the dialog asks for its help as its Help button does; it goes
  // no further (the main window's F1 is the help contents).
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  // After the controls exist, before the dialog shows. The default shows
  // the members in the controls (UpdateData(false)) and answers true; a
  // dialog that puts the focus somewhere itself answers false.
  virtual bool OnInitDialog();
  // OK: UpdateData(true), and EndDialog(IDOK) when it succeeds.
  virtual void OnOK();
  // Cancel (also Escape and closing the window): EndDialog(IDCANCEL).
  virtual void OnCancel();
  // Help (3001): the application's WinHelp with m_nIDHelp.
  virtual void OnHelp();
  // Pairs controls with members; the default exchanges nothing.
  virtual void DoDataExchange(CDataExchange* pDX);

  // The window and its controls from the template, or null.
  QWidget* CreateWidget(QWidget* parent) override;
  // Closing the window is Cancel.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Makes the window over `parent` (CWnd::Create) and runs OnInitDialog.
  bool CreateAndInit(CWnd* parent);

  CWnd* m_pParentWnd = nullptr;  // the owner given at construction, or null

  DECLARE_MESSAGE_MAP()

 private:
  UINT m_nIDTemplate = 0;
  framework::ModalRun m_modal;
};
