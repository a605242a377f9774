// Helpers that dialogs and property pages of every subsystem use on their
// controls by id: enabling, showing, checking and labelling groups of
// controls, moving and growing them, and single-control chores (texts from
// the string table, numbers typed in, list rows, selections, move buttons,
// saved-object dates, path texts).
//
// A group is a list of control ids, ended by its end or by a 0; an id that
// names no control of the window is skipped.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <QString>

class CWnd;
class QComboBox;
struct TBOBJINFO;

using DlgItemIds = std::initializer_list<int>;

// The text of a string-table entry ("%p" filled in, no arguments); empty
// when the table has none (also for ids beyond 65535).
QString fwStringText(uint32_t id);

// Enables (enable non-zero) or disables each control.
void fwEnableDlgItems(CWnd* wnd, int enable, DlgItemIds ids);
// Shows (show non-zero) or hides each control.
void fwShowDlgItems(CWnd* wnd, int show, DlgItemIds ids);
// Checks (check non-zero) or unchecks each button.
void fwCheckDlgButtons(CWnd* wnd, int check, DlgItemIds ids);
// Sets each button to `state` when it is 0, 1 or 2 (indeterminate); any
// other value checks.
void fwCheckDlgButtonsH(CWnd* wnd, int state, DlgItemIds ids);
// Moves each control by dx, dy, keeping its size.
void fwOffsetDlgItems(CWnd* wnd, int dx, int dy, DlgItemIds ids);
// Moves each control's right edge by +dx and its bottom edge by -dy (a
// positive dy makes it shorter), keeping its top-left corner. Controls
// placed by a layout are left to it, in both helpers.
void fwGrowDlgItems(CWnd* wnd, int dx, int dy, DlgItemIds ids);

// Unit kinds of fwSetUnitLabels.
enum : int { UNIT_INCHES = 1, UNIT_MM = 2, UNIT_POINTS = 3, UNIT_LINES = 4 };
// Sets each control's text to the unit's name ("inches", "mm", "points",
// "lines"); any other kind does nothing.
void fwSetUnitLabels(CWnd* wnd, int unitKind, DlgItemIds ids);

// The text of string `stringId` (at most 1024 characters, blanks around it
// removed) becomes the control's text; control id 0 sets the caption.
void fwSetDlgItemString(CWnd* wnd, int id, uint16_t stringId);
// The control's text becomes "a b", cut to 99 characters.
void fwSetDlgItemTextPair(CWnd* wnd, int id, const QString& a, const QString& b);
// The control's text (at most 99 characters) read as a whole number of 16
// bits (option: INTL_UNSIGNED or INTL_SIGNED). A number that does not fit
// is no number: `valid` says false, so 65537 is never taken as 1.
uint16_t fwGetDlgItemInt(CWnd* wnd, int id, bool* valid, int option);
// The control as a combo box; null when there is no such control or it is
// not one.
QComboBox* fwComboOf(CWnd* wnd, int id);
// Moves the focus to the control (an edit's text selected); null when
// there is no such control.
CWnd* fwFocusDlgItem(CWnd* wnd, int id);
// Selects a row of a list box and tells its dialog, as a click would
// (LBN_SELCHANGE).
void fwListBoxSelect(CWnd* listBox, int index);
// Inserts the text of string `stringId` at `index` (-1: at the end) with
// the string id as the row's item data (Qt::UserRole).
void fwListBoxInsertString(CWnd* listBox, int index, uint16_t stringId);
// Selects characters start to end of an edit (end -1: to the end), now or,
// with `post`, once control returns to the event loop. 0 when there is no
// such control, else 1.
int fwSetEditSel(CWnd* wnd, int id, int start, int end, bool post);
// A checked button becomes unchecked; an unchecked or indeterminate one
// checked.
void fwToggleCheckBox(CWnd* wnd, int id);
// Up (3178) and Down (3179) of a list: both disabled, then with more than
// one row Up enabled unless the first row is selected and Down unless the
// last is. The row count, or -1 when no row is selected.
int fwUpdateMoveButtons(CWnd* wnd, CWnd* listBox);
// The saved object's date and time ("date time"), or for an object made
// automatically "<automatically generated>" (with showGenerated) or nothing.
void fwSetObjectDateText(CWnd* wnd, int id, const TBOBJINFO& info, bool showGenerated);
// Shows a file name formatted by the engine (uFormatFileName with `kind`)
// in a control; a path with a folder is shortened in its middle to the
// control's width. Answers `name`; a null control does nothing.
const std::string& fwSetPathText(CWnd* control, const std::string& name, const std::string& folder, int kind);
// Moves a window, keeping its size, into the bottom-right corner of its
// screen's work area.
void fwMoveToWorkAreaCorner(CWnd* window);
// Holds a plain text edit (the control `id`) to `chars` characters as the
// user types, pastes or drops, as a one-line edit's maximum length does:
// the end of what would go past the limit is taken out at once, in the
// same undo step, and the first time the user is told with the message
// the limit's check at OK gives. A text longer than the limit that the
// edit held already is kept whole, only not lengthened. Setting it again
// changes the limit.
void fwLimitEditChars(CWnd* wnd, int id, int chars);
