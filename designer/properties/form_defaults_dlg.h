// The Form Defaults dialog of the preferences (template 2663): the units,
// the place and size of new boxes, the box settings of record forms, report
// forms and query screens, the colours and the page of new forms. It works
// on a copy of the form-defaults record and writes the caller's record only
// through StoreSettings, which the caller calls after OK.
#pragma once

#include <cstdint>

#include "app/form_defaults.h"
#include "platform/framework/dialog.h"
#include "platform/framework/log_font.h"
#include "platform/framework/property_page.h"
#include "platform/framework/property_sheet.h"

class CBasicFormSettings;
class CBasicFormSettingsSheet;

// A page of the sheet: it shows and checks the fields of the dialog's
// working record (its DoDataExchange shows them when loading and writes them
// back, checked, when saving).
class CBasicFormPage : public CPropertyPage {
 public:
  CBasicFormPage(UINT templateId, int helpTopic) : CPropertyPage(templateId) { m_nIDHelp = helpTopic; }
  void Attach(CBasicFormSettings* dialog) { m_dialog = dialog; }
  // Shows the working record again (after a unit change or Reset).
  void Refresh();

 protected:
  FORMDEFAULTS& Values() const;
  CBasicFormSettingsSheet& Sheet() const;
  // A distance of the record shown in, or read and checked from, a control:
  // `dimension` checks as a page measure, else as a box measure.
  bool ExchangeLength(CDataExchange* pDX, int id, int16_t& value, uint8_t unit, bool dimension = false);
  virtual void UpdateControls() {}

  CBasicFormSettings* m_dialog = nullptr;
};

class CBasicFormGeneralPage : public CBasicFormPage {
 public:
  CBasicFormGeneralPage() : CBasicFormPage(2674, 2706) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnHorizontalUnits();
  void OnVerticalUnits();
  void OnSpin();
  DECLARE_MESSAGE_MAP()
};

// The box settings of one kind of form: record (Record), report (Report,
// no scroll bar) or query screen (Query, with its own vertical unit, top
// offset and query buttons).
class CBasicFormBoxPage : public CBasicFormPage {
 public:
  enum Kind { RECORD, REPORT, QUERY };
  CBasicFormBoxPage(UINT templateId, int helpTopic, Kind kind) : CBasicFormPage(templateId, helpTopic), m_kind(kind) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void UpdateControls() override;
  void OnLabel();
  void OnPosition();
  void OnJustification();
  void OnQueryUnits();
  DECLARE_MESSAGE_MAP()

 private:
  uint16_t& Flags() const;
  uint16_t& LabelFlags() const;
  uint8_t& MaxLines() const;
  int16_t& LabelWidth() const;
  void Show();

  Kind m_kind;
};

class CBasicFormRecordBoxPage : public CBasicFormBoxPage {
 public:
  CBasicFormRecordBoxPage() : CBasicFormBoxPage(2675, 2707, RECORD) {}
};
class CBasicFormReportBoxPage : public CBasicFormBoxPage {
 public:
  CBasicFormReportBoxPage() : CBasicFormBoxPage(2678, 2708, REPORT) {}
};
class CBasicScreenQBEBoxPage : public CBasicFormBoxPage {
 public:
  CBasicScreenQBEBoxPage() : CBasicFormBoxPage(2688, 2709, QUERY) {}
};

class CBasicFormColorsPage : public CBasicFormPage {
 public:
  CBasicFormColorsPage() : CBasicFormPage(2713, 2732) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void UpdateControls() override;
  void OnFormColor();
  void OnBoxColor();
  void OnSelectFormColor();
  void OnSelectBoxColor();
  DECLARE_MESSAGE_MAP()
};

class CBasicFormPageSetupPage : public CBasicFormPage {
 public:
  CBasicFormPageSetupPage() : CBasicFormPage(2677, 2710) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOrientation();
  DECLARE_MESSAGE_MAP()

 private:
  int m_orientation = 0;
};

// The sheet without caption over the dialog's placeholder 1003, with the
// units its pages show their values in.
class CBasicFormSettingsSheet : public CPropertySheet {
 public:
  explicit CBasicFormSettingsSheet(CBasicFormSettings* dialog);
  void RefreshPages();

  uint8_t m_xUnits = 1;
  uint8_t m_yUnits = 1;
  CBasicFormGeneralPage m_general;
  CBasicFormRecordBoxPage m_record;
  CBasicFormReportBoxPage m_report;
  CBasicScreenQBEBoxPage m_query;
  CBasicFormColorsPage m_colors;
  CBasicFormPageSetupPage m_pageSetup;
};

class CBasicFormSettings : public CDialog {
 public:
  enum : UINT { IDD = 2663 };
  explicit CBasicFormSettings(CWnd* parent = nullptr);

  // Remembers the record and the font (which measures tenths of a line)
  // and shows the record's fields in the pages.
  void LoadSettings(FORMDEFAULTS& record, const LogFont& font);
  // Writes the pages back into the remembered record (UseDefaults 0).
  void StoreSettings();

  FORMDEFAULTS m_values;  // what the pages show and edit
  int m_pixelsPerInch = 96;
  int m_lineHeight = 0;
  CBasicFormSettingsSheet m_sheet;

  // Converts every horizontal (or vertical) value of the record from the
  // sheet's unit to `unit`, which the sheet then takes.
  void ChangeHorizontalUnits(uint8_t unit);
  void ChangeVerticalUnits(uint8_t unit);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnResetDefaults();
  void OnHelp() override;
  DECLARE_MESSAGE_MAP()

 private:
  FORMDEFAULTS* m_record = nullptr;
  LogFont m_font;
};

// Installs the dialog as the one More Defaults of the preferences opens
// (program start-up), and takes it out.
void desInstallFormDefaultsDialog();
void desRemoveFormDefaultsDialog();
