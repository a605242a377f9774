// CTrlAppOptions: the user's preferences (general, imaging, highlighting,
// mail and form defaults), read once from the settings file at start and
// written once at the end of the run. Members are named by their INI keys
// (section in brackets when it is not the main one); the comment gives the
// default the reader uses when the key is missing. Keys marked read only
// are never written back: only an edit of the file changes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/form_defaults.h"

class CAppContext;
namespace fwprofile {
class Writer;
}

// Sections of the settings file.
inline constexpr char kMainSection[] = "Trellic Archivon";
inline constexpr char kLegacySection[] = "Trellic Folivar";
inline constexpr char kHighlightSection[] = "Highlight";
inline constexpr char kImagingSection[] = "Imaging";
inline constexpr char kEntryMarkSection[] = "Entry Mark Format";
inline constexpr char kFormSettingsSection[] = "FormSettings";

class CTrlAppOptions {
 public:
  explicit CTrlAppOptions(CAppContext* owner) : owner(owner) {}
  virtual ~CTrlAppOptions() = default;
  CTrlAppOptions(const CTrlAppOptions&) = default;
  CTrlAppOptions& operator=(const CTrlAppOptions&) = default;

  // Reads every key (those without a section from `section`) and applies
  // the clamps; a key that is missing takes its default.
  void Read(const std::string& file, const std::string& section);
  // Writes every key Read reads except the read-only ones, the main keys
  // always into "Trellic Archivon".
  void Write(fwprofile::Writer& out) const;
  // [FormSettings] (form_defaults.cpp): the undo keys always, the rest only
  // while UseDefaults is 0. The section argument is not used.
  void ReadFormSettings(const std::string& file, const std::string& section, const PrinterPage* page);
  void WriteFormSettings(fwprofile::Writer& out) const;
  // The three entry-mark texts from UnicodeSignifier.
  void RebuildEntryMarks();
  // The four octets of the mail server's address.
  void GetSMTPIPAddress(uint8_t& a, uint8_t& b, uint8_t& c, uint8_t& d) const;
  // The mail server as the mail client is given it (fwMailServer), and
  // whether the user allowed the log-in to it over an unencrypted connection.
  std::string SMTPServer() const;
  bool SMTPPlainPasswordAllowed() const;

  CAppContext* owner;

  uint8_t LDate = 0;                  // 0: insert dates in the long format
  uint8_t SilentP = 0;                // 1: 1 silent password with warning, 2 without, 3 always prompt
  uint8_t Display = 0;                // [Highlight] 1: on screen 1 reverse video, 2 colour, 3 none
  uint32_t Color = 0;                 // [Highlight] unchanged: colour of display highlighting 2
  uint8_t Printing = 0;               // [Highlight] 1: 1 bold, 2 italic, 3 bold italic, 4 underline, 5 none
  uint8_t TabToQBEButton = 0;         // 1: tabbing reaches the Boolean query buttons
  uint8_t InitialWindow = 0;          // 1: window opened first after a textbase opens
  uint8_t SynchWin = 0;               // 0: Window > Synchronize Windows
  uint8_t TabToHTMLBoolean = 1;       // 1: kept and written back
  int32_t SaveElementsPublic = 0;     // 0: save new elements in the textbase file (public)
  int32_t HtmlHelp = 0;               // 0, read only: help requests open the compiled help file
  uint8_t ThumbNailRows = 0;          // [Imaging] 2: 1 to 50, otherwise 2
  uint8_t ThumbNailColumns = 0;       // [Imaging] 2: 1 to 50, otherwise 2
  uint16_t WinFitFlags = 0;           // [Imaging] 2: low byte 1, 2, 4 or 8 (else 2); 0x100 keep small images
  uint8_t PreferenceFlags = 0;        // [Imaging] 0: flags of the thumbnail window
  std::string ImageDrive;             // [Imaging] "": up to 12 drive letters searched for images
  uint8_t DisplayImageAnnotation = 1; // [Imaging] 1: Show Annotations
  uint8_t ScaleToGray = 0;            // [Imaging] 0: Images > Scale to Gray
  uint8_t MultiplePageImage = 0;      // [Imaging] 1: multiple-page TIFF images
  uint8_t FastPrint = 0;              // [Imaging] 0, read only
  uint8_t Win3xFileName = 0;          // [Imaging] 0: only short image file names
  uint8_t PrintNoScale = 0;           // [Imaging] 0, read only
  int32_t Despeckle = 0;              // [Imaging] 10: 1 to 100, otherwise 10
  uint8_t startMenuSource = 0;        // where the start-up menu screen was found (STARTMENU_*, menu_screen_files.h)
  std::string startMenuPath;          // folder of the start-up menu screen
  std::string startMenuFile;          // file of the start-up menu screen
  std::array<uint32_t, 16> CustomColor{};  // CustomColor1 to 16, unchanged: the colour dialog's
  uint8_t EmptyTBNotify = 0;          // 1: notify when an empty textbase opens
  uint8_t SortFieldLists = 0;         // 0: sort field lists alphabetically
  int32_t RptBorderWidth = 0;         // 1, read only: border width of report windows
  int32_t LastTBWarning = 1;          // 1, read only (low byte): warn when a textbase opens
  int8_t UnicodeSignifier = 0;        // [Entry Mark Format] -107: the entry mark, a Windows-1252 byte; 0 gives 0x95
  std::string entryMarkAfterNewLine;  // "\n" and the mark (UTF-8)
  std::string entryMarkAlone;         // the mark
  std::string entryMarkBeforeNewLine; // the mark and "\n"
  uint8_t InsertNewEntry = 0;         // 1: insert the date as a new entry
  uint8_t Edge3D = 0;                 // 0: 3-D box borders
  uint8_t AutoReport = 0;             // 0: always use the results-window choice
  uint8_t AutoReportOpt = 0;          // 0: 0 report, 1 edit, 2 display window, 3 none
  uint8_t PrintUsing = 0;             // 0: always use the print-form choice
  uint8_t PrintUsingOpt = 0;          // 0: 0 report printing form, 1 the current window's form
  uint8_t LargeButtons = 0;           // 0: large toolbar buttons
  uint8_t AutoURLDetect = 0;          // 1: turn addresses into links
  FORMDEFAULTS formDefaults;          // [FormSettings]
  int32_t ReportFormatInterval = 0;   // 200, read only: ms a report formats per idle turn
  int32_t WriteToFileFormatInterval = 0;  // 500, read only: ms per idle turn of a write to file
  int32_t StatusCheckInterval = 0;    // 1000, read only: ms between polls of status dialogs
  uint8_t V4Repair = 0;               // current value, read only: tested by the contents control
  uint16_t ImpDocBuffSize = 0;        // 64000, read only: characters of a multiple-file name buffer
  uint8_t SQLRemoveTries = 0;         // 5, read only: attempts when removing database objects
  std::string SMTPServerName;         // "": the mail server
  std::array<uint8_t, 4> SMTPIPAddress{};  // SMTPIPAddress1 to 4, 0: its address
  std::string SMTPUsername;           // "": mail log-in name
  std::string SMTPPassword;           // "": mail log-in password, kept as typed
  int32_t SMTPPort = 25;              // 25: the mail server's port, 1 to 65535 (written only when not 25)
  int32_t SMTPTimeOut = 0;            // 0: seconds the mail client waits for the server, 0 its own 10 (written only when set)
  uint8_t SMTPImplicitTLS = 0;        // 0: 1 the server speaks TLS from the start (usually port 465), else STARTTLS when offered (written only when set)
  std::string SMTPPlainPasswordServer;  // "": the server the log-in may go to unencrypted; counts only while it is the server set (written only when set)
};

// The mail server as the mail client is given it: its name, else its
// address "a.b.c.d"; "" when neither is set.
std::string fwMailServer(const std::string& name, const std::array<uint8_t, 4>& address);
// Whether the user's allowance of an unencrypted log-in, given for the
// server `allowedFor`, holds for `server` (a name in any case).
bool fwPlainPasswordAllowed(const std::string& allowedFor, const std::string& server);
