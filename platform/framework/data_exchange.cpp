// Dialog data exchange: members to controls and back, with the checks and
// messages that keep a dialog open on bad input.
#include "platform/framework/data_exchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>

#include <vector>

#include "engine/format.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wnd.h"

// Moves values between a dialog's members and its Qt widgets, in the one direction that
// m_bSaveAndValidate fixes at construction. The DDX functions for values have PrepareCtrl find and
// record the control, then either fill it or read it into the member; a missing control leaves the
// member alone. A refused value ends in Fail, which throws out of the whole exchange, so the lines
// after such a call run only for accepted input. DDV_MaxChars works on the recorded control and
// has to follow the DDX call it belongs to.
CDataExchange::CDataExchange(CWnd* pDlgWnd, bool bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

QWidget* CDataExchange::PrepareCtrl(int id) {
  QWidget* control = framework::FindControl(m_pDlgWnd->GetWidget(), id);
  if (!control) {
    qWarning("Data exchange: \"%s\" has no control %d", qUtf8Printable(m_pDlgWnd->GetWindowText()), id);
    return nullptr;
  }
  m_lastControl = control;
  return control;
}

// The focus has to move before the throw, which takes control straight back to UpdateData.
void CDataExchange::Fail() {
  framework::FocusControl(m_lastControl);
  throw framework::DataExchangeFailure{};
}

void CDataExchange::Fail(const QString& message) {
  MessageBox(m_pDlgWnd->GetWidget(), message, QString::fromStdString(appProgramName()),
             MB_OK | MB_ICONEXCLAMATION);
  Fail();
}

namespace framework {
namespace {

// Tells malformed text from a number that is too large: "12a" fails here, while thirty digits pass
// and are refused later, by the conversion, with the range message.
bool IsWholeNumber(const QString& text) {
  static const QRegularExpression number("^[+-]?[0-9]+$");
  return number.match(text).hasMatch();
}

QString ShowInteger(bool isSigned, std::intmax_t s, std::uintmax_t u) {
  return isSigned ? QString::number(static_cast<qlonglong>(s)) : QString::number(static_cast<qulonglong>(u));
}

// The radio buttons of the group that starts with `first`.
std::vector<QAbstractButton*> RadioGroup(QWidget* first) {
  std::vector<QAbstractButton*> group;
  auto* start = qobject_cast<QAbstractButton*>(first);
  if (!start) return group;
  QList<QAbstractButton*> candidates;
  if (QButtonGroup* buttons = start->group()) {
    candidates = buttons->buttons();
  } else if (QWidget* parent = start->parentWidget()) {
    for (QObject* child : parent->children()) {
      auto* radio = qobject_cast<QRadioButton*>(child);
      if (radio && (radio == start || !radio->group())) candidates.append(radio);
    }
  }
  // Buttons ahead of start are dropped, which makes start index 0: candidates A, B, C with start B
  // give B, C.
  bool started = false;
  for (QAbstractButton* button : candidates) {
    started = started || button == start;
    if (started) group.push_back(button);
  }
  return group;
}

}  // namespace

bool ExchangeInteger(CDataExchange* pDX, int id, std::intmax_t min, std::uintmax_t max, bool isSigned,
                     std::intmax_t* signedValue, std::uintmax_t* unsignedValue) {
  QWidget* control = pDX->PrepareCtrl(id);
  if (!control) return false;
  // Loading answers false as well, so the caller casts back into its member only after a value was
  // read. The pointer for the other signedness is null, hence the choice before each dereference.
  if (!pDX->m_bSaveAndValidate) {
    SetControlText(control, ShowInteger(isSigned, isSigned ? *signedValue : 0, isSigned ? 0 : *unsignedValue));
    return false;
  }
  const QString text = GetControlText(control).trimmed();
  if (!IsWholeNumber(text)) pDX->Fail(LoadFrameworkString(isSigned ? IDS_PARSE_INT : IDS_PARSE_UINT));
  const QString low = ShowInteger(isSigned, min, 0);
  const QString high = ShowInteger(false, 0, max);
  bool ok = false;
  if (isSigned) {
    const qlonglong value = text.toLongLong(&ok);
    // The test for value > 0 guards the cast: -5 would turn into 18446744073709551611 and be
    // refused against a max of 32767.
    if (!ok || value < min || (value > 0 && static_cast<std::uintmax_t>(value) > max))
      FailRange(pDX, IDS_PARSE_INT_RANGE, low, high);
    *signedValue = value;
  } else {
    if (text.startsWith('-')) {
      // "-0" is zero; any other negative number is no positive integer.
      if (text.mid(1).toULongLong(&ok) != 0 || !ok) pDX->Fail(LoadFrameworkString(IDS_PARSE_UINT));
      *unsignedValue = 0;
    } else {
      const qulonglong value = text.toULongLong(&ok);
      if (!ok || value > max) FailRange(pDX, IDS_PARSE_INT_RANGE, low, high);
      *unsignedValue = value;
    }
  }
  return true;
}

void FailRange(CDataExchange* pDX, UINT stringId, const QString& min, const QString& max) {
  pDX->Fail(LoadFrameworkString(stringId).arg(min, max));
}

}  // namespace framework

using framework::GetControlText;
using framework::SetControlText;

void DDX_Text(CDataExchange* pDX, int id, QString& value) {
  QWidget* control = pDX->PrepareCtrl(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    value = GetControlText(control);
  } else {
    SetControlText(control, value);
  }
}

namespace {

// Qt formats and parses here in the C locale, so the decimal point is a dot whatever the user's
// settings. Empty text does not convert and is refused before value is written.
template <class T>
void ExchangeReal(CDataExchange* pDX, int id, T& value, int digits) {
  QWidget* control = pDX->PrepareCtrl(id);
  if (!control) return;
  if (!pDX->m_bSaveAndValidate) {
    SetControlText(control, QString::number(value, 'g', digits));
    return;
  }
  bool ok = false;
  const double read = GetControlText(control).trimmed().toDouble(&ok);
  if (!ok) pDX->Fail(framework::LoadFrameworkString(framework::IDS_PARSE_REAL));
  value = static_cast<T>(read);
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int id, double& value) { ExchangeReal(pDX, id, value, 15); }

// The float is widened to double for formatting, and 6 digits hide that: 0.1f shows as "0.1",
// where 15 digits would show "0.100000001490116".
void DDX_Text(CDataExchange* pDX, int id, float& value) { ExchangeReal(pDX, id, value, 6); }

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  QWidget* control = pDX->PrepareCtrl(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    value = framework::GetButtonCheck(control);
  } else {
    framework::SetButtonCheck(control, value);
  }
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  QWidget* first = pDX->PrepareCtrl(id);
  if (!first) return;
  const std::vector<QAbstractButton*> group = framework::RadioGroup(first);
  if (pDX->m_bSaveAndValidate) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i) {
      if (group[i]->isChecked()) {
        value = static_cast<int>(i);
        break;
      }
    }
    return;
  }
  for (QAbstractButton* button : group) framework::SetButtonCheck(button, 0);
  // The index counts from the button with this id; one outside the group, such as -1, or 3 among
  // three buttons, checks none.
  if (value >= 0 && static_cast<size_t>(value) < group.size()) framework::SetButtonCheck(group[value], 1);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& value) {
  // A qobject_cast of null is null, so a missing control and one that is no combo box both leave
  // the member unchanged.
  auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
  if (!combo) return;
  if (pDX->m_bSaveAndValidate) {
    value = combo->currentIndex();
  } else {
    combo->setCurrentIndex(value);
  }
}

void DDX_CBString(CDataExchange* pDX, int id, QString& value) {
  auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
  if (!combo) return;
  if (pDX->m_bSaveAndValidate) {
    value = combo->currentText();
    return;
  }
  const int row = combo->findText(value, Qt::MatchFixedString);
  if (row >= 0 || !combo->isEditable()) combo->setCurrentIndex(row);
  // Has to follow setCurrentIndex, since selecting a row writes its text into the edit: with a row
  // "ABC" and the value "abc", the row is selected and the edit still shows "abc".
  if (combo->isEditable()) combo->setEditText(value);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& value) {
  auto* list = qobject_cast<QListWidget*>(pDX->PrepareCtrl(id));
  if (!list) return;
  if (pDX->m_bSaveAndValidate) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    value = selected.isEmpty() ? -1 : list->row(selected.first());
  } else if (value < 0 || value >= list->count()) {
    list->clearSelection();
    list->setCurrentRow(-1);
  } else {
    list->setCurrentRow(value, QItemSelectionModel::ClearAndSelect);
  }
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // DoDataExchange runs at each load and save, so a control attached by an earlier run stops here.
  if (control.GetWidget()) return;
  QWidget* widget = pDX->PrepareCtrl(id);
  if (!widget) return;
  framework::DropControlWindow(widget);
  if (!control.Attach(widget))
    qWarning("Data exchange: control %d already belongs to another window", id);
}

void DDV_MaxChars(CDataExchange* pDX, const QString& value, int nChars) {
  QWidget* control = pDX->LastControl();
  if (!pDX->m_bSaveAndValidate) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    // A combo box that is not editable has no line edit and gets no limit. Qt cuts text already in
    // the edit when it is longer than the new maximum.
    if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
    if (edit) edit->setMaxLength(nChars);
    return;
  }
  if (value.size() > nChars) pDX->Fail(framework::LoadFrameworkString(framework::IDS_PARSE_STRING_SIZE).arg(nChars));
}
