// What the document's form selection runs of other subsystems: the Select
// Forms family of dialogs (the designers' CSelectFormDlg and
// CSelectWindowFormDlg) and the element chooser of Change Textbase Defaults
// (admChooseInitialElement, designer/element_dialogs.h). The designers
// install them here at start-up (program/); a program without them answers
// Cancel. Also the names of an FSELEDIT's textbase-default entries, which
// the selection dialogs, administration and the designers show.
#pragma once

#include <cstdint>
#include <functional>

class CDBCtx;
class CDBHeader;
class CTX;
struct FSELEDIT;

// Dialog codes of the Select Forms family.
enum : int {
  SELDLG_FORMS = 4131,            // Select Forms (CSelectFormDlg)
  SELDLG_WINDOW_FORM = 4138,      // Select Window Form of a display, report or secondary edit window
  SELDLG_QUERY_SCREEN = 4135,     // Select Query Screen (CSelectWindowFormDlg)
  SELDLG_SKELETON = 4140,         // Select Record Skeleton
  SELDLG_REPORT_PRINTING = 4175,  // Select Report Printing Form
};

// The selection record's option bits and dialog mode as the document hands
// it to the dialogs.
enum : uint16_t { FSEL_OPTION_CURRENT = 0x0008 };
constexpr uint8_t kFormSelectionDialogMode = 16;

// Templates of the element chooser of Change Textbase Defaults.
enum : int {
  ELEMDLG_FORMS = 3047,
  ELEMDLG_SKELETON = 3048,
  ELEMDLG_QUERY_SCREEN = 3049,
};

// Runs the dialog of a code over the selection (the textbase's header and
// the caller's extra argument for 4138): IDOK with the chosen entries in
// the selection, or IDCANCEL.
using FORMSELECTIONDIALOG =
    std::function<int(int code, CDBCtx& context, CDBHeader& header, FSELEDIT& selection, int extra)>;
void docSetFormSelectionDialog(FORMSELECTIONDIALOG dialog);
int docRunFormSelectionDialog(int code, CDBCtx& context, CDBHeader& header, FSELEDIT& selection, int extra);

// Runs the element chooser with a template over the textbase defaults:
// IDOK with the chosen entries in the selection, or IDCANCEL.
using ELEMENTCHOOSER = std::function<int(int templateId, CDBCtx& context, FSELEDIT& selection)>;
void docSetInitialElementChooser(ELEMENTCHOOSER chooser);
int docRunInitialElementChooser(int templateId, CDBCtx& context, FSELEDIT& selection);

// Names the six entries of a selection (display, edit, report and report
// printing forms, query screen, record skeleton) from their flags: those
// that are automatically generated take the Basic element's name of their
// use (TBOBJINFO::SetFromFlags with 1 to 5 and 9).
void admSetDefaultElementNames(const CTX& ctx, FSELEDIT& selection);
