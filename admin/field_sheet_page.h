// The base of the pages of the field sheet: each page works on the field
// dialog's working definition of the field on screen and records every
// change it makes into the dialog's pending list (sub-kind 3).
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/framework/property_page.h"

class CDBHeader;
class CDefineFieldSheet;
class CDefineTextbaseFieldDlg;
class CTX;
struct FLDDEF;

class CFieldSheetPage : public CPropertyPage {
 public:
  explicit CFieldSheetPage(UINT idTemplate) : CPropertyPage(idTemplate) {}

  // The sheet hands the dialog over when it is made.
  void AttachDialog(CDefineTextbaseFieldDlg* dialog, CDefineFieldSheet* sheet);
  // Shows the working definition (`newField`: another field was loaded).
  // The page's own state follows at once; its controls when it has a window.
  virtual void ShowField(bool newField) = 0;
  // Applies what was typed; false after telling the user, with this page
  // active and the control at fault focused.
  virtual bool ApplyEdits() { return true; }
  // Forgets what was typed (another field was loaded, or the edits went).
  virtual void ClearEdited() {}
  // Another field is about to be loaded.
  virtual void Reset() {}

  // The sheet's tab notice for this template (the page shows itself).
  bool OnSetActive() override;
  // The page checks its edits itself when the pages are applied.
  bool OnKillActive() override { return true; }

  // The page's control `id`, found once for each window of the page (a
  // page shows a field often, and a search by id walks the page).
  QWidget* Control(int id);
  // Set by code, as CheckDlgButton and SetDlgItemText do (no notice).
  void SetCheck(int id, int check);
  void SetText(int id, const QString& text);

 protected:
  bool OnInitDialog() override;
  FLDDEF& Work() const;
  CDBHeader& Header() const;
  uint16_t Fno() const;
  CTX& Ctx() const;
  // Records a change of the field on screen into the pending list.
  int Record(uint16_t code, uint32_t value, uint32_t value2 = 0, const std::string* text = nullptr,
             const void* record = nullptr, uint8_t subKind = 3);
  // The field dialog shows the field again (every page with it).
  void Refresh() const;
  void Enable(int id, bool enable);
  // Shows the page, focuses a control.
  void Focus(int id);
  bool Shown() const { return GetWidget() != nullptr; }

  CDefineTextbaseFieldDlg* m_dlg = nullptr;
  CDefineFieldSheet* m_sheet = nullptr;
  bool m_showing = false;  // controls set by code: their notices are not the user's

 private:
  QPointer<QWidget> m_controlsOf;  // the window the cache is for
  std::unordered_map<int, QPointer<QWidget>> m_controls;
};
