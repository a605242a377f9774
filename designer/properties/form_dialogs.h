// The form-wide dialogs of the designers (Set Up Page, Headers and
// Footers, Form Properties) and the Form Defaults of the preferences,
// installed into their callers at program start-up and taken out again.
#pragma once

void desInstallFormDialogs();
void desRemoveFormDialogs();
