// Control signals turned into the notifications of the original controls.
#include "platform/framework/control_notify.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include "platform/framework/dlg_items.h"
#include "platform/framework/list_box_widget.h"
#include "platform/framework/wnd.h"

namespace framework {
namespace {

// The window a control reports to: the nearest window around it that is not
// itself a control.
CWnd* OwnerOf(const QWidget* control) {
  // The walk starts at the parent, so a control that is a CWnd itself never becomes its own owner.
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    CWnd* wnd = CWnd::FromWidget(w);
    if (wnd && ControlId(w) == 0) return wnd;
  }
  // With no such window the notification to an owner is dropped.
  return nullptr;
}

// Offers the notification to the control's own window first and then to its owner, both
// synchronously through SendMessage.
void Notify(QWidget* control, UINT code) {
  const int id = ControlId(control);
  if (CWnd* self = CWnd::FromWidget(control)) {
    // CallReflected returns 1, so a reflected handler ends the matter here; a result of 0 lets the
    // owner hear of it.
    if (self->SendMessage(kReflectedNotifyBase + code) != 0) return;
  }
  if (CWnd* owner = OwnerOf(control)) {
    // For an edit with id 1005 (0x3ED), EN_CHANGE (0x300) gives a wParam of 0x030003ED.
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), code),
                       reinterpret_cast<LPARAM>(control));
  }
}

template <class Control, class Signal>
void Report(Control* control, Signal signal, UINT code) {
  // The control is also the connection's context object, so the lambda and its captured pointer
  // are dropped when the control is destroyed.
  QObject::connect(control, signal, control, [control, code] { Notify(control, code); });
}

void ConnectListBox(QListWidget* list) {
  auto* ours = dynamic_cast<ListBoxWidget*>(list);
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list, ours] {
    if (!ours) {
      // A plain QListWidget offers no user-change state to ask, so every selection change is
      // reported, including those made by code.
      Notify(list, LBN_SELCHANGE);
    } else if (ours->InUserChange()) {
      // The depth taken before the notification is handed back right after it; the two calls must
      // stay paired around Notify.
      const int depth = ours->TakeUserChange();
      Notify(list, LBN_SELCHANGE);
      ours->RestoreUserChange(depth);
    }
  });
  Report(list, &QListWidget::itemDoubleClicked, LBN_DBLCLK);
}

void Connect(QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    Report(button, &QAbstractButton::clicked, BN_CLICKED);
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    Report(line, &QLineEdit::textChanged, EN_CHANGE);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    Report(plain, &QPlainTextEdit::textChanged, EN_CHANGE);
  } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    Report(rich, &QTextEdit::textChanged, EN_CHANGE);
  } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    Report(spin, &QSpinBox::textChanged, EN_CHANGE);
  } else if (auto* real = qobject_cast<QDoubleSpinBox*>(control)) {
    Report(real, &QDoubleSpinBox::textChanged, EN_CHANGE);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // Qt emits activated for the user's choice, not when code sets the current index.
    Report(combo, &QComboBox::activated, CBN_SELCHANGE);
    if (QLineEdit* edit = combo->lineEdit()) {
      // Likewise textEdited stays silent when code sets the text, unlike textChanged.
      QObject::connect(edit, &QLineEdit::textEdited, combo, [combo] { Notify(combo, CBN_EDITCHANGE); });
    }
  } else if (auto* list = qobject_cast<QListWidget*>(control)) {
    ConnectListBox(list);
  }
}

}  // namespace

void ConnectControlNotifications(QWidget* root) {
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    // The search covers all descendants, so widgets without a control id are passed over. Running
    // this twice on one root would connect, and so report, everything twice.
    if (ControlId(widget) != 0) Connect(widget);
  }
}

}  // namespace framework
