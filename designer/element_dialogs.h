// The element choices the document and administration run through the
// designers' dialogs: the initial-element chooser of Change Textbase
// Defaults (and of a menu-screen box's textbase), and the installation of
// the Select Forms family and that chooser into the document's hooks
// (textbase/form_selection.h) at start-up.
#pragma once

#include "textbase/form_selection.h"

class CDBCtx;
class CWnd;

// Runs the choice of one button of an initial-elements dialog over the
// selection: Forms (3047) the Select Forms dialog with request 4751, Query
// Screen (3049) and Record Skeleton (3048) Select Form for Active Window
// with 4135 or 4140 (an engine failure of its set-up is reported). 0 on
// OK; -1 on Cancel, a failure or another button.
int admChooseInitialElement(CDBCtx& context, CWnd* parent, int buttonId, FSELEDIT& selection);

// Installs the dialogs into the document's hooks, and takes them out.
void desInstallElementDialogs();
void desRemoveElementDialogs();
