// CCommonDialog: the base of the standard dialogs the program asks the user
// through (files, font, colour, folder, printer, print preview). Each is a
// service: the caller fills in what to ask, DoModal shows the Qt dialog and
// answers IDOK or IDCANCEL, and the caller reads the choice back.
//
// While a platform::CommonDialogResponder is installed (tests), DoModal
// shows nothing: the responder's next answer plays the user, setting the
// choice on the dialog object and answering IDOK or IDCANCEL.
#pragma once

#include "platform/framework/types.h"

class CWnd;
class QWidget;

class CCommonDialog {
 public:
  explicit CCommonDialog(CWnd* pParentWnd = nullptr) : m_pParentWnd(pParentWnd) {}
  virtual ~CCommonDialog() = default;
  CCommonDialog(const CCommonDialog&) = delete;
  CCommonDialog& operator=(const CCommonDialog&) = delete;

  // IDOK when the user chose, IDCANCEL when not.
  virtual INT_PTR DoModal();
  // What the dialog is, for messages ("file dialog", ...).
  virtual const char* Kind() const = 0;

  CWnd* m_pParentWnd;  // the owner; the main window when null

 protected:
  // Shows the Qt dialog over `owner` and takes the user's choice.
  virtual INT_PTR ShowDialog(QWidget* owner) = 0;
  // After IDOK from the dialog or the responder: settles the choice;
  // answers the result DoModal gives.
  virtual INT_PTR AfterChoice(INT_PTR result) { return result; }
};
