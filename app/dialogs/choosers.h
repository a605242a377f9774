// The font, colour and folder choosers every subsystem asks through: the
// common dialogs with the program's help topics, its flags, and the
// custom colours kept in the application's options.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/colorref.h"
#include "platform/framework/font_dialog.h"

class CWnd;

// What fwChooseFont asks and answers (the original's CHOOSEFONT).
struct CHOOSEFONT {
  LogFont* lpLogFont = nullptr;  // in with CF_INITTOLOGFONTSTRUCT, and out; required
  DWORD Flags = 0;               // CF_*; the chooser adds its own
  COLORREF rgbColors = 0;        // in and out with CF_EFFECTS
  int iPointSize = 0;            // out: tenths of a point
};

// Shows the font dialog with the caller's flags plus CF_SCREENFONTS,
// CF_PRINTERFONTS, CF_SHOWHELP and CF_FORCEFONTEXIST. 0 when a font was
// chosen (written to the record), -1 when not (the record unchanged).
// Screen and printer fonts are the same fonts here, so no printer is asked.
int fwChooseFont(CWnd* owner, CHOOSEFONT& choice);

// Shows the colour dialog starting from `colour` with the sixteen custom
// colours kept in the application's options; the first time (first kept
// colour 0) they are `colour` and fifteen whites. On OK the colour and all
// sixteen custom colours are kept; 0, or -1 when cancelled (`colour`
// unchanged).
int fwChooseColor(CWnd* owner, COLORREF& colour, DWORD flags);

// Shows the folder picker with the title of string `titleId` ("Pick a
// folder" for 0). True with the chosen folder, ending in a separator, in
// `folder`; false (and `folder` empty) when the user cancelled.
bool fwBrowseForFolder(CWnd* owner, uint16_t titleId, std::string& folder);
