// The initial-element chooser and the installation of the element dialogs.
#include "designer/element_dialogs.h"

#include "app/messages.h"
#include "designer/select_form_dlg.h"
#include "designer/select_window_form_dlg.h"
#include "engine/dbctx.h"
#include "engine/objects.h"

namespace {

// The selection's option bit and dialog mode of an initial-element choice.
constexpr uint16_t kInitialOption = 0x0008;
constexpr uint8_t kInitialDialogMode = 19;

// The edit-form entry of an FSELEDIT, and the use of a secondary
// textbase's edit window.
constexpr size_t kEditEntry = 1;

// Only the window-form dialog has an Init that can fail; a nonzero answer is reported as a
// database error and counts as a cancel, without the dialog being shown. Any dialog answer other
// than IDOK also becomes IDCANCEL.
int RunDialog(int code, CDBCtx& context, CDBHeader& header, FSELEDIT& selection, int extra) {
  if (code == SELDLG_FORMS) {
    CSelectFormDlg dlg;
    dlg.SetContext(&context, &header);
    dlg.SetWindowContext(&selection, code);
    return dlg.DoModal() == IDOK ? IDOK : IDCANCEL;
  }
  CSelectWindowFormDlg dlg;
  if (dlg.Init(context, &header, selection, code, extra) != 0) {
    fwCheckDbError(&context, 0, nullptr, 1);
    return IDCANCEL;
  }
  return dlg.DoModal() == IDOK ? IDOK : IDCANCEL;
}

// The copy needs three things: IDOK, a header other than the context's primary one, and an edit
// entry marked as chosen. Otherwise secondaryEdit keeps its earlier content.
int RunFormSelection(int code, CDBCtx& context, CDBHeader& header, FSELEDIT& selection, int extra) {
  const int result = RunDialog(code, context, header, selection, extra);
  // A secondary textbase's edit window keeps its choice apart.
  if (result == IDOK && &header != context.engPrimaryDBh() && selection.entries[kEditEntry].chosen)
    selection.secondaryEdit = selection.entries[kEditEntry];
  return result;
}

}  // namespace

// Answers 0 for a choice and -1 for a cancel, a failed Init or an unknown button. The option bit
// is added to those already set, while the dialog mode is replaced; both happen before the button
// is examined, so they remain in the selection even after -1.
int admChooseInitialElement(CDBCtx& context, CWnd* parent, int buttonId, FSELEDIT& selection) {
  selection.options |= kInitialOption;
  selection.dialogMode = kInitialDialogMode;
  if (buttonId == ELEMDLG_FORMS) {
    CSelectFormDlg dlg(parent);
    dlg.SetContext(&context);
    dlg.SetWindowContext(&selection, SELDLG_INITIAL_FORMS);
    return dlg.DoModal() == IDOK ? 0 : -1;
  }
  if (buttonId != ELEMDLG_QUERY_SCREEN && buttonId != ELEMDLG_SKELETON) return -1;
  CSelectWindowFormDlg dlg(parent);
  const int request = buttonId == ELEMDLG_QUERY_SCREEN ? SELDLG_QUERY_SCREEN : SELDLG_SKELETON;
  // No header is passed here, unlike in RunDialog, so the choice is not tied to a given textbase.
  if (dlg.Init(context, nullptr, selection, request, 0) != 0) {
    fwCheckDbError(&context, 0, nullptr, 1);
    return -1;
  }
  return dlg.DoModal() == IDOK ? 0 : -1;
}

// The chooser hook expects a dialog answer, so the lambda turns 0 into IDOK and anything else into
// IDCANCEL. Its template id serves as the button id, and the dialogs get no parent window.
void desInstallElementDialogs() {
  docSetFormSelectionDialog(RunFormSelection);
  docSetInitialElementChooser([](int templateId, CDBCtx& context, FSELEDIT& selection) {
    return admChooseInitialElement(context, nullptr, templateId, selection) == 0 ? IDOK : IDCANCEL;
  });
}

// Passes empty values to both hooks that desInstallElementDialogs fills.
void desRemoveElementDialogs() {
  docSetFormSelectionDialog({});
  docSetInitialElementChooser({});
}
