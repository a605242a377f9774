// What stands for registration on this system (the /Register switch): a
// desktop entry that starts the program with a file, and the MIME types of
// textbases (.cba) and menu-screen files (.cbm), written into the user's
// data folder ($XDG_DATA_HOME: applications/ and mime/packages/).
#pragma once

class CTX;

// Writes both files; answers false when one could not be written.
bool fwRegisterShellFileTypes(const CTX& ctx);
