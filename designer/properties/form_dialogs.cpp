// Installs the form-wide dialogs into the designers and the preferences.
#include "designer/properties/form_dialogs.h"

#include "designer/properties/page_setup_dlg.h"

void desInstallFormDialogs() { desInstallPageDialogs(); }

void desRemoveFormDialogs() { desRemovePageDialogs(); }
