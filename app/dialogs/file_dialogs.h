// File dialogs by string-id family. A family is one string-table id F whose
// four entries say what the dialog asks: F the Open title, F + 64 the Save
// As title, F + 128 the filter ("Text Files (*.txt)@*.txt@@"), F + 192 the
// default extension without its dot. Every subsystem asks for files this
// way; the result is a record the caller reads and then drops.
//
// While a common dialog is up, g_helpContextId holds its help topic, so
// that the help request of the dialog reaches the right page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "platform/framework/file_dialog.h"

class CWnd;

// The help topic of the common dialog that is up; 0 when none is.
extern uint16_t g_helpContextId;

// Help topics of the common dialogs.
enum : uint16_t {
  HELP_FILE_OPEN = 4008,
  HELP_FILE_SAVE_AS = 4009,
  HELP_CONVERT_TEXTBASES = 4465,    // Open of family 12338
  HELP_CONVERT_MENU_SCREENS = 4466, // Open of family 12339
  HELP_PRINT = 4020,
  HELP_COLOUR = 4735,
  HELP_FONT = 4736,
};

// Modes of fwFileDialog.
enum : int {
  FILEDLG_OPEN = 1,
  FILEDLG_SAVE_AS = 2,
};

// Families the program asks by id in more than one place.
enum : uint16_t {
  FAMILY_TEXTBASE = 12288,
  FAMILY_BROWSE_FILES = 12291,    // "|" filter: the framework's dialog class
  FAMILY_TEXT_FILE = 12299,       // text print jobs to a file
  FAMILY_ANNOTATIONS = 12318,     // Save As opens with the annotation file's name
  FAMILY_BACKUP = 12336,          // "|" filter
  FAMILY_BACKUP_SET = 12337,      // "|" filter
  FAMILY_CONVERT_TEXTBASES = 12338,
  FAMILY_CONVERT_MENU_SCREENS = 12339,
};

// The four texts of a family as the string table holds them; empty where
// an entry is absent.
struct FileDialogFamily {
  QString openTitle;
  QString saveTitle;
  QString filter;
  QString defaultExtension;
};
FileDialogFamily fwLoadFileDialogFamily(uint16_t family);

// One run of a file dialog and what the user chose (the original's
// OPENFILENAME). Paths are the program's UTF-8 text.
struct OPENFILENAME {
  CWnd* hwndOwner = nullptr;
  std::string lpstrTitle;
  std::string lpstrFilter;   // the filter used: the family's, or all files
  std::string lpstrDefExt;   // empty when the family has no filter
  DWORD Flags = 0;           // OFN_* as shown (the caller's and the mode's)
  DWORD nFilterIndex = 0;    // out: the filter chosen, from 1
  // Characters the chosen names may take: 520, or ImpDocBuffSize for
  // several files. A choice that does not fit is refused (message 16630).
  DWORD nMaxFile = 520;
  // In: the name the dialog opens with (may be empty). Out: the chosen path
  // (the first of several).
  std::string lpstrFile;
  std::vector<std::string> files;  // out: every chosen path, in order
};

// Shows the Open (mode 1) or Save As (mode 2) dialog of a family with the
// caller's OFN_ flags. Null when the user cancelled (nothing said) or the
// chosen files did not fit (message 16630 said so).
std::unique_ptr<OPENFILENAME> fwFileDialog(CWnd* owner, uint16_t family, int mode, DWORD flags);
// The two modes. The usual flags: 0, OFN_HIDEREADONLY, 0x204 (several
// documents), OFN_OVERWRITEPROMPT, 0x8002 (the usual Save As).
std::unique_ptr<OPENFILENAME> fwOpenFileDialog(CWnd* owner, uint16_t family, DWORD flags);
std::unique_ptr<OPENFILENAME> fwSaveFileDialog(CWnd* owner, uint16_t family, DWORD flags);
// Drops a result (null does nothing).
void fwFreeFileDialog(std::unique_ptr<OPENFILENAME>& result);

// The chosen file's folder, with its trailing separator, and its name
// (without its extension unless keepExtension). Either output may be null.
void fwSplitFileDialogPath(const OPENFILENAME& result, std::string* folder, std::string* name,
                           bool keepExtension);
// The chosen file's extension without the dot; empty when there is none.
void fwGetFileDialogExtension(const OPENFILENAME& result, std::string& extension);

// Family 12318's Save As opens with the default annotation file name of the
// active annotation editor, which the imaging subsystem gives through this
// hook; until it is installed the name box opens empty.
void fwSetDefaultAnnotationFileName(std::function<std::string()> proc);

// Shows the help topic of the common dialog that is up.
void fwShowDialogHelp();

// Sets g_helpContextId for the life of a common dialog and puts it back to
// 0 on every way out.
class HelpContextScope {
 public:
  explicit HelpContextScope(uint16_t topic) { g_helpContextId = topic; }
  ~HelpContextScope() { g_helpContextId = 0; }
  HelpContextScope(const HelpContextScope&) = delete;
  HelpContextScope& operator=(const HelpContextScope&) = delete;
};
