// Dialog data exchange: a dialog's DoDataExchange lists, control by
// control, which member each control shows; UpdateData runs it one way or
// the other.
//
//   void CAskOneRecord::DoDataExchange(CDataExchange* pDX) {
//     CDialog::DoDataExchange(pDX);
//     DDX_Text(pDX, 3870, m_record);              // an int32_t member
//     DDV_MinMaxInt(pDX, m_record, 1, m_maxRecord);
//     DDX_Check(pDX, 1221, m_tagged);
//   }
//
// Loading (UpdateData(false)) sets each control from its member. Saving
// (UpdateData(true)) reads each control into its member and checks it: a
// text that is not a number of the member's type, or a DDV check that
// fails, tells the user why in a message box, gives that control the focus
// (an edit's text selected) and stops the exchange; UpdateData answers
// false and the dialog stays open. Members exchanged before have their new
// values (also the one a DDV check refused), those after keep theirs. DDV checks refer to the control of the DDX line just before them
// and only act when saving (DDV_MaxChars also limits the edit when
// loading). The messages are the framework's texts (resource_strings.h).
#pragma once

#include <QPointer>
#include <QString>

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/framework/resource_strings.h"
#include "platform/framework/types.h"

class CWnd;
class QWidget;

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, bool bSaveAndValidate);

  // The control with this id, remembered as the one a following DDV check
  // or Fail refers to. Null (with a warning naming the id) when the window
  // has no such control; the DDX functions then leave the member alone.
  QWidget* PrepareCtrl(int id);
  // Tells no one, puts the focus on the control last prepared and stops the
  // exchange: UpdateData answers false. For checks of a dialog's own, after
  // it has shown its message.
  [[noreturn]] void Fail();
  // Shows `message` over the dialog (exclamation icon, OK), then Fail.
  [[noreturn]] void Fail(const QString& message);

  QWidget* LastControl() const { return m_lastControl; }

  const bool m_bSaveAndValidate;  // true: controls to members, checked
  CWnd* const m_pDlgWnd;          // the dialog or page exchanging

 private:
  QPointer<QWidget> m_lastControl;
};

namespace framework {

// Thrown by CDataExchange::Fail; UpdateData catches it.
struct DataExchangeFailure {};

// Integer exchange, whatever the member's type: the text must be a whole
// number within the type's range.
// Answers false when the control is missing (the member stays as it is).
bool ExchangeInteger(CDataExchange* pDX, int id, std::intmax_t min, std::uintmax_t max, bool isSigned,
                     std::intmax_t* signedValue, std::uintmax_t* unsignedValue);
// Tells the user the range (string `stringId` with min and max) and fails.
[[noreturn]] void FailRange(CDataExchange* pDX, UINT stringId, const QString& min, const QString& max);

}  // namespace framework

// Text of an edit, label, button or combo box.
void DDX_Text(CDataExchange* pDX, int id, QString& value);
// A number typed into an edit, refused (with a message) when it is no whole
// number or does not fit T: "Please enter an integer between -32768 and
// 32767." for a 16-bit member.
template <std::integral T>
  requires(!std::same_as<T, bool>)
void DDX_Text(CDataExchange* pDX, int id, T& value) {
  if constexpr (std::is_signed_v<T>) {
    std::intmax_t v = value;
    if (framework::ExchangeInteger(pDX, id, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), true,
                                   &v, nullptr))
      value = static_cast<T>(v);
  } else {
    std::uintmax_t v = value;
    if (framework::ExchangeInteger(pDX, id, 0, std::numeric_limits<T>::max(), false, nullptr, &v))
      value = static_cast<T>(v);
  }
}
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);

// A check box: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// A group of radio buttons that starts with control `id`: the group is the
// buttons of its QButtonGroup when it has one, else the radio buttons beside
// it in the same parent widget, in template order. The value is the index of
// the checked one, -1 when none is.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// A combo box's selected row (-1 none), and its text: for an editable combo
// box the text in its edit; otherwise the selected row's text, and loading
// selects the row with that text (ignoring case; none when there is none).
void DDX_CBIndex(CDataExchange* pDX, int id, int& value);
void DDX_CBString(CDataExchange* pDX, int id, QString& value);
// A list box's selected row (-1 none).
void DDX_LBIndex(CDataExchange* pDX, int id, int& value);
// Makes `control` the window of control `id` (first exchange only), so that
// a class of the program takes the control over (its own map gets the
// control's messages and ON_CONTROL_REFLECT notifications).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

// Range checks of the member just exchanged.
template <class T>
void DDV_MinMax(CDataExchange* pDX, T value, T min, T max) {
  if (!pDX->m_bSaveAndValidate || (min <= value && value <= max)) return;
  framework::FailRange(pDX,
                       std::is_floating_point_v<T> ? framework::IDS_PARSE_REAL_RANGE
                                                   : framework::IDS_PARSE_INT_RANGE,
                       QString::number(min), QString::number(max));
}
inline void DDV_MinMaxInt(CDataExchange* pDX, int value, int min, int max) { DDV_MinMax(pDX, value, min, max); }
inline void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned min, unsigned max) {
  DDV_MinMax(pDX, value, min, max);
}
inline void DDV_MinMaxDouble(CDataExchange* pDX, double value, double min, double max) {
  DDV_MinMax(pDX, value, min, max);
}
// At most nChars characters; loading limits the edit to as many.
void DDV_MaxChars(CDataExchange* pDX, const QString& value, int nChars);
