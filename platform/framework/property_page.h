// CPropertyPage: one page of a property sheet, made from its template when
// the sheet first shows it. A page is a dialog (data exchange, controls,
// notifications) that lives in a tab of its sheet; the sheet asks it before
// it leaves and when the sheet's OK is pressed.
#pragma once

#include "platform/framework/dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  // nIDCaption: the string id of the tab's text; 0 (or a string the table
  // lacks) takes the template's caption.
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

  QString GetCaption() const;
  CPropertySheet* GetSheet() const { return m_pSheet; }

  // The page becomes the active one. The first time its members were just
  // shown by OnInitDialog; later they are shown again (UpdateData(false)).
  // False sends the sheet back to the page it came from.
  virtual bool OnSetActive();
  // The page is left (another page chosen, or the sheet's OK): by default
  // its controls are read and checked (UpdateData(true)). False keeps the
  // sheet on this page, with the focus where the check put it.
  virtual bool OnKillActive();
  // The sheet's OK, for every page whose window was made, in page order:
  // OnOK, then true. False makes the sheet show this page and stay open.
  virtual bool OnApply();
  // The sheet's OK (through OnApply) and Cancel, for every page whose
  // window was made. Both do nothing by default: the page does not end
  // anything itself.
  void OnOK() override;
  void OnCancel() override;

 protected:
  // A child widget in the sheet's tab, with the template's controls.
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  friend class CPropertySheet;
  // Makes the page's window inside `container` (a tab of `sheet`).
  bool CreateIn(CPropertySheet* sheet, QWidget* container);

  CPropertySheet* m_pSheet = nullptr;
  QWidget* m_container = nullptr;  // where CreateWidget puts the page
  UINT m_nIDCaption = 0;
  bool m_bFirstSetActive = true;
};
