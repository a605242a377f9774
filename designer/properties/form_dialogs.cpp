// Installs the form-wide dialogs into the designers and the preferences.
#include "designer/properties/form_dialogs.h"

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "designer/designer_installers.h"
#include "designer/form_design_view_helper.h"
#include "designer/properties/form_defaults_dlg.h"
#include "designer/properties/form_properties_dlg.h"
#include "designer/properties/page_setup_dlg.h"

namespace {

// Runs one modal properties sheet for form and screen designs alike, with the callback that was
// called supplying the title and the kind. The sheet edits its own copies of the settings, so the
// order is load, show, apply. The designers reach it only through the callbacks handed over here.
constexpr UINT IDS_FORM_PROPERTIES = 33161;
constexpr UINT IDS_SCREEN_PROPERTIES = 33167;
constexpr UINT IDS_MENU_SCREEN_PROPERTIES = 33168;

// The sheet over a design: IDOK only when the user changed something and
// it was stored.
int RunFormProperties(CDesignUtilViewHelper& designer, UINT title, int kind) {
  CDesFormPropertiesDlg sheet(title, fwGetMainFrame());
  sheet.LoadFromForm(designer, kind);
  if (sheet.DoModal() != IDOK || !sheet.m_changed) return IDCANCEL;
  sheet.ApplyToForm();
  return IDOK;
}

}  // namespace

void desInstallFormDialogs() {
  desInstallPageDialogs();
  desInstallFormDefaultsDialog();
  desInstallFormPropertiesDialog([](CFormDesignViewHelper& designer) {
    return RunFormProperties(designer, IDS_FORM_PROPERTIES, designer.DesignKind());
  });
  desInstallScreenPropertiesDialog([](CDesignUtilViewHelper& designer, int kind) {
    return RunFormProperties(designer, kind == FORMPROPS_MENU ? IDS_MENU_SCREEN_PROPERTIES : IDS_SCREEN_PROPERTIES,
                             kind);
  });
}

void desRemoveFormDialogs() {
  desRemovePageDialogs();
  desRemoveFormDefaultsDialog();
  // An empty callback takes the place of the lambda set by desInstallFormDialogs, so the form
  // designer no longer holds a way into this code after removal.
  desInstallFormPropertiesDialog({});
  desInstallScreenPropertiesDialog({});
}
