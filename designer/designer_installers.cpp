// The installed dialogs of the form designer.
#include "designer/designer_installers.h"

#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/dialog.h"

namespace {

// Keeps one replaceable function per dialog, so that designers can run dialogs built elsewhere.
// Each slot is a static inside its accessor, created empty on first use, so installing works even
// during another file's static initialisation. An install call moves the new function into the
// slot, and the matching getter returns a reference to that same slot, which therefore shows later
// installs too. The box-properties factory is the exception and is passed on to the surface.
DESHEADERFOOTERDIALOG& HeaderFooter() {
  static DESHEADERFOOTERDIALOG dialog;
  return dialog;
}
DESPAGESETUPDIALOG& PageSetup() {
  static DESPAGESETUPDIALOG dialog;
  return dialog;
}
DESFORMPROPERTIESDIALOG& FormProperties() {
  static DESFORMPROPERTIESDIALOG dialog;
  return dialog;
}
DESFORMSCRIPTDIALOG& FormScript() {
  static DESFORMSCRIPTDIALOG dialog;
  return dialog;
}
DESSCREENSCRIPTDIALOG& ScreenScript() {
  static DESSCREENSCRIPTDIALOG dialog;
  return dialog;
}

}  // namespace

void desInstallHeaderFooterDialog(DESHEADERFOOTERDIALOG dialog) { HeaderFooter() = std::move(dialog); }
void desInstallPageSetupDialog(DESPAGESETUPDIALOG dialog) { PageSetup() = std::move(dialog); }
void desInstallFormPropertiesDialog(DESFORMPROPERTIESDIALOG dialog) { FormProperties() = std::move(dialog); }
void desInstallFormScriptDialog(DESFORMSCRIPTDIALOG dialog) { FormScript() = std::move(dialog); }
void desInstallScreenScriptDialog(DESSCREENSCRIPTDIALOG dialog) { ScreenScript() = std::move(dialog); }
void desInstallBoxPropertiesDialogs(PROPERTIESDIALOGFACTORY factory) { desSetPropertiesDialogFactory(std::move(factory)); }

const DESHEADERFOOTERDIALOG& desHeaderFooterDialog() { return HeaderFooter(); }
const DESPAGESETUPDIALOG& desPageSetupDialog() { return PageSetup(); }
const DESFORMPROPERTIESDIALOG& desFormPropertiesDialog() { return FormProperties(); }
const DESFORMSCRIPTDIALOG& desFormScriptDialog() { return FormScript(); }
const DESSCREENSCRIPTDIALOG& desScreenScriptDialog() { return ScreenScript(); }
// Asks the surface's factory itself, so a factory set there by another route counts as well.
bool desBoxPropertiesInstalled() { return static_cast<bool>(desPropertiesDialogFactory()); }

namespace {
DESSCREENPROPERTIESDIALOG& ScreenProperties() {
  static DESSCREENPROPERTIESDIALOG dialog;
  return dialog;
}
}  // namespace

void desInstallScreenPropertiesDialog(DESSCREENPROPERTIESDIALOG dialog) { ScreenProperties() = std::move(dialog); }
const DESSCREENPROPERTIESDIALOG& desScreenPropertiesDialog() { return ScreenProperties(); }
int desEditScreenScript(CDesignUtilViewHelper& designer) {
  // A properties dialog that will not close stops the command before the script dialog appears.
  if (!designer.ClosePropertiesDialog()) return -1;
  const DESSCREENSCRIPTDIALOG& dialog = desScreenScriptDialog();
  // The empty test must come first, since calling an empty std::function throws. Only IDOK goes on
  // to mark the form changed.
  if (!dialog || dialog(designer) != IDOK) return -1;
  designer.MarkFormChanged();
  return 0;
}
