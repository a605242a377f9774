// Insert Series (dialog code 4118, template 2028): an edit box asks for a
// series of entries to insert: the first entry, how many, the increment,
// and for a date field the unit of the increment.
#pragma once

#include <cstdint>
#include <string>

#include "app/dialogs/engine_dialogs.h"
#include "engine/intl.h"

// Units of the increment.
enum : uint8_t {
  SERIES_NUMBERS = 1,  // text mode: plain numbers
  SERIES_DAYS = 3,
  SERIES_WEEKS = 4,
  SERIES_MONTHS = 5,
  SERIES_YEARS = 6,
  SERIES_HALF_MONTHS = 7,
};

// The caller's record of an Insert Series run.
struct SERIESDESC {
  uint16_t fieldNo = 0;            // the field of the edit box that asked (the caller's)
  uint8_t dateMode = 0;            // non-zero for a date field
  uint8_t unit = SERIES_NUMBERS;   // in and out; the caller sets SERIES_DAYS in date mode
  int32_t count = 0;               // out: entries to insert; 0 when cancelled
  int32_t increment = 1;           // in (shown) and out
  std::string firstText;           // out in text mode: the first entry
  VDATE firstDate;                 // out in date mode: the first entry's date
};

class CInsertSeriesDlg : public CEngineDialog {
 public:
  static constexpr uint16_t kTemplate = 2028;
  static constexpr int32_t kMostEntries = 400;
  static constexpr int32_t kLargestIncrement = 10000;

  CInsertSeriesDlg(DLGRUNDESC& run, CWnd* owner) : CEngineDialog(run, owner) {}

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnUnit(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  SERIESDESC& Series() { return *static_cast<SERIESDESC*>(m_run.data); }
  // Takes the first entry into the record; false (the user told) when a
  // date cannot be read.
  bool TakeFirstEntry(const QString& text);
  // Reads a number in [1, largest] from the control; false (the user told
  // with message `messageId`, the first entry dropped again, the focus on
  // the control) when it is not one.
  bool ReadNumber(int id, int32_t largest, uint16_t messageId, int32_t& value);
};
