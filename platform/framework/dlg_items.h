// Controls of a dialog, a page or a form view, found by their numeric id
// (the "ctrlId" property of the template, see dialog_template.h), and what
// the framework does to them whatever their widget class: their text, the
// check state of buttons, the focus. The CWnd members that address
// controls by id (GetDlgItem, SetDlgItemText, CheckDlgButton, ...) are
// built on these.
//
// The last three act for the user: the control changes and reports the
// change to its dialog as the user's own (a click, typed text, a chosen
// row). Tests drive dialogs with them; program code uses them where a
// change must look like the user's.
#pragma once

#include <QString>

class QWidget;

namespace framework {

// The control with id `id` inside `root`: searched through the widgets
// inside it, but not through another window's (a page, an embedded sheet
// or dialog keeps its own controls). Null when there is none.
QWidget* FindControl(const QWidget* root, int id);
// A control's id; 0 for a widget that is not a control.
int ControlId(const QWidget* widget);

// The text a control shows: an edit's text, a button's or a label's
// caption, a combo box's current text, a group box's title.
QString GetControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);

// Check state of a button: 0 unchecked, 1 checked, 2 indeterminate (shown
// by check boxes). Setting a radio button leaves the others of its group as
// they are; checking several at once is the caller's doing.
int GetButtonCheck(const QWidget* button);
void SetButtonCheck(QWidget* button, int check);

// Takes away the window GetDlgItem made for a control, so that a window of
// the program's can take the control over; nothing for other windows.
void DropControlWindow(QWidget* control);

// Gives a control the focus as the dialog moves it there: an edit's text
// is selected.
void FocusControl(QWidget* control);

// For the user: clicks a button; replaces an edit's or an editable combo
// box's text as typing would; chooses a row of a list or combo box (-1
// none).
void ClickControl(QWidget* control);
void TypeControlText(QWidget* control, const QString& text);
void ChooseControlRow(QWidget* control, int row);

}  // namespace framework
