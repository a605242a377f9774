// Insert Series: its checks, in the order the user meets them.
#include "app/dialogs/insert_series_dlg.h"

#include <QLineEdit>

#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "engine/util.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/control_notify.h"

namespace {

// Asks for a first entry, a count and an increment, and puts them in the caller's series record.
// OnInitDialog sets up the controls for text or date mode, and OnUnit records a unit as soon as it
// is clicked. OnOK checks the first entry, the count and the increment in that order and stops
// with a message at the first failure. The unit ids from ID_DAYS to ID_HALF_MONTHS have to stay
// consecutive, because the message map takes them as a range and OnUnit uses them as an index.
enum : int {
  ID_FIRST_ENTRY = 3290,
  ID_ENTRY_COUNT = 3291,
  ID_INCREMENT = 3292,
  ID_UNIT_GROUP = 3591,
  ID_DAYS = 3664,
  ID_WEEKS = 3665,
  ID_MONTHS = 3666,
  ID_YEARS = 3667,
  ID_HALF_MONTHS = 3668,
};
constexpr uint16_t IDS_NO_FIRST_ENTRY = 16918;
constexpr uint16_t IDS_BAD_INCREMENT = 16919;
constexpr uint16_t IDS_BAD_ENTRY_COUNT = 16920;
constexpr uint16_t IDS_NOT_A_DATE = 16922;
constexpr int kCountChars = 3;
constexpr int kIncrementChars = 5;

}  // namespace

BEGIN_MESSAGE_MAP(CInsertSeriesDlg, CEngineDialog)
  ON_CONTROL_RANGE(BN_CLICKED, ID_DAYS, ID_HALF_MONTHS, &CInsertSeriesDlg::OnUnit)
END_MESSAGE_MAP()

bool CInsertSeriesDlg::OnInitDialog() {
  CEngineDialog::OnInitDialog();
  const bool dateMode = Series().dateMode != 0;
  fwEnableDlgItems(this, dateMode, {ID_UNIT_GROUP, ID_DAYS, ID_WEEKS, ID_MONTHS, ID_YEARS, ID_HALF_MONTHS});
  fwCheckDlgButtons(this, 0, {ID_WEEKS, ID_MONTHS, ID_HALF_MONTHS, ID_YEARS});
  CheckDlgButton(ID_DAYS, dateMode ? 1 : 0);
  SetDlgItemText(ID_ENTRY_COUNT, QStringLiteral("1"));
  SetDlgItemText(ID_INCREMENT, QString::number(Series().increment));
  if (auto* count = qobject_cast<QLineEdit*>(framework::FindControl(GetWidget(), ID_ENTRY_COUNT)))
    count->setMaxLength(kCountChars);
  if (auto* increment = qobject_cast<QLineEdit*>(framework::FindControl(GetWidget(), ID_INCREMENT)))
    increment->setMaxLength(kIncrementChars);
  return true;
}

void CInsertSeriesDlg::OnUnit(UINT id) {
  // In the order of the control ids: months is 3666 - 3664 = 2, the third entry. The message map's
  // range keeps the index between 0 and 4.
  static constexpr uint8_t kUnits[] = {SERIES_DAYS, SERIES_WEEKS, SERIES_MONTHS, SERIES_YEARS, SERIES_HALF_MONTHS};
  Series().unit = kUnits[id - ID_DAYS];
}

bool CInsertSeriesDlg::TakeFirstEntry(const QString& text) {
  SERIESDESC& series = Series();
  if (!series.dateMode) {
    // Text is kept as typed, with its outer spaces; only dates are trimmed.
    series.firstText = text.toStdString();
    return true;
  }
  const std::string date = text.trimmed().toStdString();
  int consumed = 0;
  VDATE parsed;
  // The parser can succeed on just the start of the text. Comparing the part it consumed with the
  // whole refuses a date followed by anything else.
  if (intlParseDate(Ctx(), date, parsed, &consumed) != ST_OK || uCopyChars(date, static_cast<size_t>(consumed)) != date || parsed.Empty()) {
    // Clears a date left by an earlier attempt.
    series.firstDate = VDATE();
    fwReportMessage(Ctx(), FWMB_ERROR, IDS_NOT_A_DATE);
    fwFocusDlgItem(this, ID_FIRST_ENTRY);
    return false;
  }
  series.firstDate = parsed;
  return true;
}

bool CInsertSeriesDlg::ReadNumber(int id, int32_t largest, uint16_t messageId, int32_t& value) {
  bool valid = false;
  const uint16_t number = fwGetDlgItemInt(this, id, &valid, INTL_UNSIGNED);
  // Both ends are allowed, and 0 is refused.
  if (valid && number >= 1 && number <= largest) {
    value = number;
    return true;
  }
  fwReportMessage(Ctx(), FWMB_ERROR, messageId, static_cast<unsigned>(largest));
  // TakeFirstEntry has already stored the first entry, so a bad number takes it back out of the
  // record. The text in the dialog's box stays.
  Series().firstText.clear();
  Series().firstDate = VDATE();
  fwFocusDlgItem(this, id);
  return false;
}

void CInsertSeriesDlg::OnOK() {
  const QString first = GetDlgItemText(ID_FIRST_ENTRY);
  if (first.isEmpty()) {
    fwReportMessage(Ctx(), FWMB_ERROR, IDS_NO_FIRST_ENTRY);
    return;
  }
  if (!TakeFirstEntry(first)) return;
  // Held in locals until both numbers pass, so a bad increment does not leave a new count in the
  // record.
  int32_t count = 0;
  int32_t increment = 0;
  if (!ReadNumber(ID_ENTRY_COUNT, kMostEntries, IDS_BAD_ENTRY_COUNT, count)) return;
  if (!ReadNumber(ID_INCREMENT, kLargestIncrement, IDS_BAD_INCREMENT, increment)) return;
  Series().count = count;
  Series().increment = increment;
  End(IDOK);
}

void CInsertSeriesDlg::OnCancel() {
  // A count of 0 marks a cancelled run, since OnOK accepts no count below 1.
  Series().count = 0;
  Series().firstText.clear();
  End(0);
}
