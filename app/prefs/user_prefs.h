// USERPREFS: what Tools > Options edits, copied out of the places the
// preferences live (the option record, the engine options, the context's two
// fonts, the form defaults, the recent-file count, the user file directory)
// before the sheet opens, and copied back after OK.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/form_defaults.h"
#include "platform/framework/log_font.h"

class CAppContext;

struct USERPREFS {
  // General
  uint8_t LDate = 0;
  uint8_t InsertNewEntry = 0;
  int recentFiles = 4;                // MaxMRU, 0 to 15
  uint8_t EmptyTBNotify = 0;
  int32_t SaveElementsPublic = 0;
  uint8_t PrintUsingOpt = 0;
  uint8_t PrintUsing = 0;
  uint8_t SilentP = 1;
  uint8_t secondaryPasswordPrompt = 0;  // engine option
  std::string userFilePath;           // the user file directory the page ends with
  // Search
  uint8_t Display = 1;
  uint32_t Color = 0;
  uint8_t Printing = 1;
  uint8_t inclusiveSearch = 1;        // engine option
  uint8_t TabToQBEButton = 1;
  // Display
  uint8_t Edge3D = 0;
  int8_t UnicodeSignifier = -107;
  uint8_t AutoReportOpt = 0;
  uint8_t AutoReport = 0;
  uint8_t AutoURLDetect = 1;
  uint8_t LargeButtons = 0;
  uint8_t SortFieldLists = 0;
  LogFont boxFont;
  LogFont titleFont;
  FORMDEFAULTS formDefaults;          // with the two font colours and UndoLevels
  bool formDefaultsConfirmed = false; // the Form Defaults dialog was confirmed
  // Imaging
  std::string ImageDrive;
  uint8_t MultiplePageImage = 1;
  uint8_t Win3xFileName = 0;
  uint16_t WinFitFlags = 2;
  // E-mail
  std::string SMTPServerName;
  std::array<uint8_t, 4> SMTPIPAddress{};
  int32_t SMTPPort = 25;
  int32_t SMTPTimeOut = 0;
  std::string SMTPUsername;
  std::string SMTPPassword;
  uint8_t SMTPImplicitTLS = 0;
  std::string SMTPPlainPasswordServer;  // the server the log-in may go to unencrypted
  // Text encoding (engine options)
  uint8_t inputEncoding = 3;
  uint8_t outputEncoding = 3;
};

// Fills the record from where the preferences live.
void fwLoadUserPrefs(const CAppContext& ctx, int recentFiles, USERPREFS& prefs);

// Copies the record back into the context (not the recent-file count nor
// the user file directory, which the caller and the sheet apply): the
// engine options, the option record, the entry delimiter with its mark
// texts, 3-D borders, large buttons (message 103 when they changed), the
// form defaults and the fonts (made anew when they changed). Answers the
// PREFCHG_ bits of what changed.
uint32_t fwStoreUserPrefs(CAppContext& ctx, const USERPREFS& prefs);

// The PREFCHG_ bits of the form defaults' changes that windows show.
uint32_t fwFormDefaultsChanges(const FORMDEFAULTS& before, const FORMDEFAULTS& after);
