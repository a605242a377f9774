// The dialogs the form designer runs but does not own: Headers and Footers,
// Set Up Page of forms other than label forms, Form Properties and Form
// Script, and the box-properties dialogs (Box Properties, command 33005).
// Their subsystems install them here at start-up; until one is installed
// the designer does not offer its command. Everything around a dialog (the
// band it asks for, the page written back, the checkpoint) is the
// designer's own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "forms/form_records.h"
#include "forms/surface/properties_dialog.h"
#include "platform/gdi.h"

class CDesignUtilViewHelper;
class CFormDesignViewHelper;
class CFormWindowViewHelper;

// What Headers and Footers answers besides IDCANCEL, with an area code.
enum : int {
  HDRFTR_INSERT = 3121,           // Insert Header/Footer: a new band box of the area
  HDRFTR_CHANGE_TO_BAND = 3504,   // Change to Header/Footer: the selection takes the area
  HDRFTR_CHANGE_TO_RECORD = 3505, // Change to Record Box: the selection takes area 1
};
// Runs Headers and Footers over the designer: one of the answers above
// with `area` set, or IDCANCEL.
using DESHEADERFOOTERDIALOG = std::function<int(CFormDesignViewHelper& designer, uint16_t& area)>;

// The values Set Up Page edits: given in, and read back after IDOK.
struct DESPAGESETUP {
  uint8_t horizontalUnits = 1;    // the form's units (1/100 inch, 1/10 mm, points, tenths of a line)
  uint8_t verticalUnits = 1;
  LOGFONT defaultFont;            // the form's font 0, for the text-line unit
  PAGESETUP page;                 // sizes and margins in the form's units; firstPage the starting page
  bool landscape = false;         // PAGE_LANDSCAPE
  // The page breaks chosen (ignored in): after each record alone, or either
  // of the other two.
  bool breakAfterEachRecord = false;
  bool breakIfRecordDoesNotFit = false;
  bool breakBeforeSortLevel1 = false;
};
// Runs Set Up Page for a form that is no label form: IDOK with `values`
// changed, or IDCANCEL.
using DESPAGESETUPDIALOG = std::function<int(CFormDesignViewHelper& designer, DESPAGESETUP& values)>;

// Runs Form Properties (titled by string 33161) loaded from the designer:
// IDOK when it stored changes back into the designer's form, else IDCANCEL.
using DESFORMPROPERTIESDIALOG = std::function<int(CFormDesignViewHelper& designer)>;

// Runs Form Script (titled by string 33171) on the form's script text:
// IDOK with `script` changed, else IDCANCEL.
using DESFORMSCRIPTDIALOG = std::function<int(CFormDesignViewHelper& designer, std::string& script)>;
// Runs Screen Script on a query-screen or menu-screen designer's form,
// titled for that designer: IDOK when it wrote the script back.
using DESSCREENSCRIPTDIALOG = std::function<int(CFormWindowViewHelper& designer)>;

// Installing (an empty function takes the dialog out again).
void desInstallHeaderFooterDialog(DESHEADERFOOTERDIALOG dialog);
void desInstallPageSetupDialog(DESPAGESETUPDIALOG dialog);
void desInstallFormPropertiesDialog(DESFORMPROPERTIESDIALOG dialog);
void desInstallFormScriptDialog(DESFORMSCRIPTDIALOG dialog);
void desInstallScreenScriptDialog(DESSCREENSCRIPTDIALOG dialog);
// The box-properties dialogs of every selection kind (the surface's
// factory, forms/surface/properties_dialog.h); Box Properties is offered
// once they are installed.
void desInstallBoxPropertiesDialogs(PROPERTIESDIALOGFACTORY factory);

// What is installed (empty functions when nothing is).
const DESHEADERFOOTERDIALOG& desHeaderFooterDialog();
const DESPAGESETUPDIALOG& desPageSetupDialog();
const DESFORMPROPERTIESDIALOG& desFormPropertiesDialog();
const DESFORMSCRIPTDIALOG& desFormScriptDialog();
const DESSCREENSCRIPTDIALOG& desScreenScriptDialog();
bool desBoxPropertiesInstalled();

// Runs Screen Properties (the form properties sheet titled 33167 for a
// query screen, `kind` 4): IDOK when it stored changes back into the
// designer's screen, else IDCANCEL.
class CDesignUtilViewHelper;
using DESSCREENPROPERTIESDIALOG = std::function<int(CDesignUtilViewHelper& designer, int kind)>;
void desInstallScreenPropertiesDialog(DESSCREENPROPERTIESDIALOG dialog);
const DESSCREENPROPERTIESDIALOG& desScreenPropertiesDialog();
// Screen Script of the query-screen and menu-screen designers: the
// box-properties dialog closed, the installed dialog run, the form marked
// changed. 0 when the script changed, -1 otherwise.
int desEditScreenScript(CDesignUtilViewHelper& designer);
