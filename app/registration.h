// What stands for registration on this system (the /Register switch): a
// desktop entry that starts the program with a file and shows its icon, the
// icon itself, and the MIME types of textbases (.cba) and menu-screen files
// (.cbm), written into the user's data folder ($XDG_DATA_HOME:
// applications/, icons/hicolor/scalable/apps/ and mime/packages/).
#pragma once

class CTX;

// Writes the three files; answers false when one could not be written.
bool fwRegisterShellFileTypes(const CTX& ctx);
