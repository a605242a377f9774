// Option sheets with named profiles: CProfiledSheet, the property sheet of
// an option record whose pages and record are made to agree in either
// direction, and CManageProfilesDialog, the "Manage Profiles" page each
// such sheet includes (template 343) to save, recall and delete profiles.
#pragma once

#include <QString>

#include "platform/framework/property_page.h"
#include "platform/framework/property_sheet.h"

class CManageProfilesDialog;
class CProfileStore;

class CProfiledSheet : public CPropertySheet {
 public:
  using CPropertySheet::CPropertySheet;

  // Copies the option record into the pages' members.
  virtual void DataToPages() = 0;
  // Copies the pages' members into the option record.
  virtual void PagesToData() = 0;
  // Direction 0: the record to the pages (DataToPages), then every page
  // made shows its members. Direction 1: every page made reads its
  // controls into its members, then PagesToData. False when a page's
  // check refused what it shows (the user was told; nothing is copied).
  virtual bool ExchangeAll(int direction);

 protected:
  // OK while a profile name is typed but not saved asks first (20942);
  // No keeps the sheet open.
  void OnOK() override;
};

class CManageProfilesDialog : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 343;

  CManageProfilesDialog(CProfiledSheet& sheet, CProfileStore& store) : CPropertyPage(kTemplate), m_sheet(sheet), m_store(store) {}

  // Refills the profiles from the store, the current one selected.
  void FillProfileList();
  // The new name typed and not saved yet; empty when none.
  QString GetPendingName() const;
  // The settings were just saved under a new name (cleared by typing one).
  bool JustSavedAsNew() const { return m_savedAsNew; }

 protected:
  bool OnInitDialog() override;
  void OnNameChanged();
  void OnProfileChosen();
  void OnSaveAs();
  void OnSave();
  void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  QString SelectedName() const;
  void EnableForSelection();

  CProfiledSheet& m_sheet;
  CProfileStore& m_store;
  bool m_filling = false;     // the list is being filled: its changes are not the user's
  bool m_savedAsNew = false;
};
