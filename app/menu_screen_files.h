// Menu-screen files: the file a menu screen is kept in (".cbm", file kind
// 19; older ".tbm" files are kind 40), read and written around the stored
// definition of the menu screen, and the search for the start-up menu
// screen. Menu screens live in files of their own, not in a textbase, so
// reading one is the program's own file work through the engine's files.
//
//   offset  width  content
//        0     16  the verification tag of kind 19 (it carries the version, 2)
//       16      4  signed 32-bit -1
//       20      4  32-bit length n of the definition
//       24      n  the definition (forms/form_definition.h)
//
// Files whose version is below 2 have a 16-bit length at 16 and the
// definition at 18, unless the 16-bit word at 18 is 0xFFFF (the upper half
// of the -1 at 16): such a file has the current header after all.
//
// Every length is checked against the bytes the file holds before anything
// is read or allocated for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CAppContext;
class CTNGCommandLineInfo;
class CTX;

// Where the start-up menu screen was found (CTrlAppOptions::startMenuSource).
enum : uint8_t {
  STARTMENU_NONE = 0,
  STARTMENU_COMMAND_LINE = 1,  // named on the command line
  STARTMENU_SETTINGS = 2,      // the personal menu screen keys TBMenu_Path, TBMenu_File
  STARTMENU_WORKING_DIR = 3,   // "quillon" in the working directory
  STARTMENU_PROGRAM_DIR = 4,   // "quillon" in the program's folder
};

// The settings keys of the personal menu screen (main section).
inline constexpr char kMenuPathKey[] = "TBMenu_Path";
inline constexpr char kMenuFileKey[] = "TBMenu_File";

// The menu-screen file of the start-up search in the working and program
// folders: the program's own name.
inline constexpr char kStartupMenuName[] = "quillon";

// The format version the current layout is written in.
constexpr uint16_t kMenuScreenFileVersion = 2;

// The file kind of a menu-screen file by the extension it is opened with:
// kind 40 for "tbm" (any case), else kind 19.
int docMenuScreenFileKind(std::string_view extension);

// Where the definition lies in a file of `version`, from the header bytes
// after the tag (`head`: up to 8 of them) and the bytes the file holds
// after the tag (`rest`). False when the header is cut short, the length
// is 0 or it reaches past the end of the file.
struct MENUSCREENHEADER {
  uint32_t offset = 0;  // from the start of the file
  uint32_t length = 0;
};
bool docParseMenuScreenHeader(std::span<const uint8_t> head, uint16_t version, uint64_t rest,
                              MENUSCREENHEADER& header);

// Reads the definition of a menu-screen file (the name with or without its
// extension; the extension chooses the file kind). With `versionCheck` a
// file of another version is refused with 17708. 0, or -1 with the error
// pending in `ctx` (the file's own failure, or ERRT_INVALID for a header
// that does not hold).
int docReadMenuScreenFile(CTX& ctx, std::string_view folder, std::string_view name, std::string_view extension,
                          bool versionCheck, std::vector<uint8_t>& definition);
// Writes a menu-screen file of the current version (kind 19): 0, or -1
// with the error pending in `ctx`.
int docWriteMenuScreenFile(CTX& ctx, std::string_view folder, std::string_view name,
                           std::span<const uint8_t> definition);
// 1 when the file opens and its header gives a definition that the file
// holds; 0 otherwise (with the error pending).
int docMenuScreenFileHasDefinition(CTX& ctx, std::string_view folder, std::string_view name);

// Finds the start-up menu screen and keeps it in the option record
// (startMenuSource, startMenuPath, startMenuFile): the file named on the
// command line, else the personal menu screen keys of the settings file,
// else "quillon" in the working directory, else in the program's folder,
// else none (source 0, nothing kept, no error left pending). A name from
// the command line loses only its last extension.
void docFindStartupMenuScreen(CAppContext& ctx, const CTNGCommandLineInfo& commandLine);
