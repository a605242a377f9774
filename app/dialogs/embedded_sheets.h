// Property sheets embedded in dialogs: made inside the dialog, fitted to a
// rectangle or over a placeholder control, with every page made at the
// sheet's size; and a control grown to a number of text lines.
#pragma once

#include <QRect>

class CPropertySheet;
class CWnd;

// Makes the sheet inside the dialog (Tab moves through its pages and the
// dialog's own controls). 1, or 0 when the sheet cannot be made.
int fwInitEmbeddedSheet(CWnd* dialog, CPropertySheet* sheet);
// Puts the sheet at a rectangle of the dialog's client area and makes
// every page once, coming back to the page that was active.
void fwFitPropertySheet(CWnd* dialog, CPropertySheet* sheet, const QRect& rect);
// Puts the sheet where the placeholder control is (in its place in the
// dialog's layout when it has one) and makes every page once. False when
// there is no such control.
bool fwPlaceOverDlgItem(CWnd* dialog, CPropertySheet* sheet, int placeholderId);
// Makes the control tall enough for `lines` lines of its font when it is
// not already (its top-left kept).
void fwGrowToLines(CWnd* page, int controlId, int lines);
