// What stands for registration on this system (the /Register switch): a
// desktop entry that starts the program with a file and shows its icon, the
// icon itself, the MIME types of textbases (.cba) and menu-screen files
// (.cbm), and the session bus's service file of the automation name
// (which starts the program with /Automation), written into the user's data
// folder ($XDG_DATA_HOME: applications/, icons/hicolor/scalable/apps/,
// mime/packages/ and dbus-1/services/).
#pragma once

class CTX;

// Writes the four files; answers false when one could not be written.
bool fwRegisterShellFileTypes(const CTX& ctx);
