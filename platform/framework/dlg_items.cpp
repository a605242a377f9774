// Controls by id: finding them, their text and check state, the focus, and
// the CWnd members that address controls.
#include "platform/framework/dlg_items.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include "platform/framework/dialog_template.h"
#include "platform/framework/list_box_widget.h"
#include "platform/framework/wnd.h"

namespace framework {
namespace {

// The window GetDlgItem hands out for a control that has none of its own;
// it goes with its control.
class ControlWnd : public CWnd {
 protected:
  // The item was made with new and has no other owner, so it arranges its own deletion here.
  void PostNcDestroy() override { DeleteWhenIdle(); }
};

// A widget whose controls belong to another window: a page, a sheet or a
// dialog inside this one. Controls that are windows of their own (made by
// GetDlgItem or subclassed) still hold controls of this window.
bool IsOtherWindow(const QWidget* widget) {
  // A plain container with neither a window nor an id gives false, so the search goes on into it.
  return CWnd::FromWidget(widget) != nullptr && ControlId(widget) == 0;
}

// Searches depth first in child order, so with a duplicate id the first match wins, even one
// nested deep in an earlier sibling. The parent itself is not tested.
QWidget* FindBelow(const QWidget* parent, int id) {
  const QObjectList& children = parent->children();
  for (QObject* child : children) {
    // Children also include layouts and other objects that are no widgets; the static_cast below
    // relies on this test.
    if (!child->isWidgetType()) continue;
    auto* widget = static_cast<QWidget*>(child);
    if (IsOtherWindow(widget)) continue;
    if (ControlId(widget) == id) return widget;
    if (QWidget* found = FindBelow(widget, id)) return found;
  }
  return nullptr;
}

// Sets one button's state without the group unchecking or refusing: as a
// dialog's buttons, each radio button keeps the state it is given.
void SetCheckedAlone(QAbstractButton* button, bool checked) {
  // Qt makes buttons exclusive in two ways, through a QButtonGroup or through autoExclusive among
  // siblings, and either one would keep a checked radio button from being unchecked. Both are
  // lifted for the change and then put back as they were, so a group that was not exclusive does
  // not become so.
  QButtonGroup* group = button->group();
  const bool groupExclusive = group && group->exclusive();
  const bool autoExclusive = button->autoExclusive();
  if (groupExclusive) group->setExclusive(false);
  button->setAutoExclusive(false);
  button->setChecked(checked);
  button->setAutoExclusive(autoExclusive);
  if (groupExclusive) group->setExclusive(true);
}

}  // namespace

// A missing property reads as an invalid QVariant, whose toInt is 0, so 0 means "no control" and
// cannot serve as a real id.
int ControlId(const QWidget* widget) {
  return widget ? widget->property(kControlIdProperty).toInt() : 0;
}

void DropControlWindow(QWidget* control) {
  // The cast lets only a ControlWnd through; a window of the program's own stays attached.
  // Pointers that GetDlgItem returned earlier for this item dangle afterwards.
  if (auto* item = dynamic_cast<ControlWnd*>(CWnd::FromWidget(control))) {
    item->Detach();
    delete item;
  }
}

QWidget* FindControl(const QWidget* root, int id) {
  // Widgets without an id report 0, so a search for 0 would return the first of them.
  if (!root || id == 0) return nullptr;
  return FindBelow(root, id);
}

QString GetControlText(const QWidget* control) {
  if (!control) return {};
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(control)) return edit->toPlainText();
  if (auto* edit = qobject_cast<const QTextEdit*>(control)) return edit->toPlainText();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  // A spin box's text includes its prefix and suffix, unlike its value.
  if (auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) return spin->text();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  return control->windowTitle();
}

void SetControlText(QWidget* control, const QString& text) {
  if (!control) return;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    edit->setPlainText(text);
  } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
    edit->setPlainText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (combo->isEditable()) {
      combo->setEditText(text);
    } else {
      // findText returns -1 for a text that is not in the list, which leaves the combo box with no
      // current row.
      combo->setCurrentIndex(combo->findText(text));
    }
  } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    // Text that is no whole number becomes 0, and setValue then clamps to the box's range: "250"
    // in a box of 0 to 100 gives 100.
    spin->setValue(text.trimmed().toInt());
  } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) {
    spin->setValue(text.trimmed().toDouble());
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
    // A mnemonic marks the control after the label, else is taken out: a
    // label without a buddy would show its "&".
    if (!label->buddy() && HasMnemonic(text)) AttachLabelMnemonics(label->window());
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(text);
  } else {
    control->setWindowTitle(text);
  }
}

// For a null pointer each cast gives null, so a control that was not found counts as unchecked.
int GetButtonCheck(const QWidget* button) {
  if (auto* box = qobject_cast<const QCheckBox*>(button)) {
    switch (box->checkState()) {
      case Qt::Checked: return 1;
      case Qt::PartiallyChecked: return 2;
      default: return 0;
    }
  }
  if (auto* other = qobject_cast<const QAbstractButton*>(button)) return other->isChecked() ? 1 : 0;
  if (auto* group = qobject_cast<const QGroupBox*>(button)) return group->isChecked() ? 1 : 0;
  return 0;
}

void SetButtonCheck(QWidget* button, int check) {
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    if (check == 2) {
      // The box stays tristate afterwards, even when 0 or 1 is set later, so the user's clicks can
      // reach the middle state too.
      box->setTristate(true);
      box->setCheckState(Qt::PartiallyChecked);
    } else {
      box->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    }
  } else if (auto* other = qobject_cast<QAbstractButton*>(button)) {
    // With only two states to show, a check of 2 counts as checked here.
    if (other->isCheckable()) SetCheckedAlone(other, check != 0);
  } else if (auto* group = qobject_cast<QGroupBox*>(button)) {
    if (group->isCheckable()) group->setChecked(check != 0);
  }
}

void FocusControl(QWidget* control) {
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->selectAll();
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
    // An else-if chain picks one widget kind. A combo box that is not editable has no line edit,
    // so it gets the focus without a selection.
    spin->selectAll();
  } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
    combo->lineEdit()->selectAll();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    plain->selectAll();
  } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    rich->selectAll();
  }
}

void ClickControl(QWidget* control) {
  // click() emits the button's signals as a mouse click does, and does nothing on a disabled
  // button.
  if (auto* button = qobject_cast<QAbstractButton*>(control)) button->click();
}

void TypeControlText(QWidget* control, const QString& text) {
  auto* combo = qobject_cast<QComboBox*>(control);
  if (combo && combo->lineEdit()) {
    // Qt emits textEdited only for real typing, not for setText, so it is emitted by hand. The
    // text is set first, so that a slot reading the control sees the new text.
    combo->lineEdit()->setText(text);
    emit combo->lineEdit()->textEdited(text);
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
    emit edit->textEdited(text);
    return;
  }
  // Other widgets take the text as from the program, with no textEdited signal.
  SetControlText(control, text);
}

void ChooseControlRow(QWidget* control, int row) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    combo->setCurrentIndex(row);
    // Emitted even when the row was current already, as when a user picks the same entry again. It
    // passes the index that resulted, not `row`: row 7 in a combo box of three rows leaves and
    // reports -1.
    emit combo->activated(combo->currentIndex());
  } else if (auto* list = dynamic_cast<ListBoxWidget*>(control)) {
    list->SelectAsUser(row);
  } else if (auto* plain = qobject_cast<QListWidget*>(control)) {
    // ClearAndSelect drops earlier selections, so a list that allows several ends with this row
    // alone.
    plain->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
}

}  // namespace framework

CWnd* CWnd::GetDlgItem(int id) const {
  QWidget* control = framework::FindControl(m_widget, id);
  if (!control) return nullptr;
  // A window already attached, whether the program's or one made by an earlier call, is reused, so
  // a control does not get a second one. The caller does not own the result.
  if (CWnd* wnd = FromWidget(control)) return wnd;
  auto* item = new framework::ControlWnd;
  item->Attach(control);
  return item;
}

int CWnd::GetDlgCtrlID() const { return framework::ControlId(m_widget); }

void CWnd::SetDlgItemText(int id, const QString& text) {
  // An id with no control is ignored without a report, since the helpers accept null; the three
  // members below likewise give an empty text, do nothing, or return 0.
  framework::SetControlText(framework::FindControl(m_widget, id), text);
}

QString CWnd::GetDlgItemText(int id) const {
  return framework::GetControlText(framework::FindControl(m_widget, id));
}

void CWnd::CheckDlgButton(int id, int check) {
  framework::SetButtonCheck(framework::FindControl(m_widget, id), check);
}

int CWnd::IsDlgButtonChecked(int id) const {
  return framework::GetButtonCheck(framework::FindControl(m_widget, id));
}

bool CWnd::EnableWindow(bool enable) {
  if (!m_widget) return false;
  // The result is the state before the call, true for disabled: enabling a disabled control
  // returns true, enabling it again false. isEnabled also counts disabled parents, so a control in
  // a disabled dialog reports true as well.
  const bool wasDisabled = !m_widget->isEnabled();
  m_widget->setEnabled(enable);
  return wasDisabled;
}

bool CWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled(); }

// False also while a parent is hidden, as for a control on a page that is not showing.
bool CWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }

CWnd* CWnd::SetFocus() {
  // Read before the focus moves; this may make a window for the control that had it.
  CWnd* previous = GetFocus();
  if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
  return previous;
}

CWnd* CWnd::GetFocus() {
  // The focus may sit on an inner widget, such as the line edit of an editable combo box, so the
  // walk climbs until it meets a window or a control id.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (CWnd* wnd = FromWidget(w)) return wnd;
    // A control with no window of its own yet gets one, as GetDlgItem does.
    if (framework::ControlId(w) != 0) {
      auto* item = new framework::ControlWnd;
      item->Attach(w);
      return item;
    }
  }
  return nullptr;
}
