// The program-wide settings around the option records: the main section's
// own keys (user file path, message file, fonts), the language resources,
// the program's own read-only quillon.ini beside the executable (service
// pack, default language resources) and the workstation-setup check.
#pragma once

#include <string>

class CAppContext;
namespace fwprofile {
class Writer;
}
class CTNGCommandLineInfo;
class CTX;

// Reads what the context keeps from the settings file: the engine options,
// the web options, the user file path (while it is not in the registry),
// the box and title fonts and the message file.
void fwLoadProgramSettings(CAppContext& ctx);
// Writes the engine options, the user file path key (deleted once the path
// is in the registry) and the two fonts.
void fwSaveProgramSettings(const CAppContext& ctx, fwprofile::Writer& out);

// The language-resource choice: the command line's (-lres), else the
// settings file's LanguageResources, else quillon.ini's; empty when none.
void fwLoadLanguageResources(CAppContext& ctx, const CTNGCommandLineInfo& commandLine);

// "Service Pack %s" from quillon.ini's [ServicePackInfo] ServicePack; empty
// for none or "0".
std::string fwGetServicePackText(const CTX& ctx);

// 0 when the machine's setup is current (swVersion 420 or more in the
// machine registry), else the message to show: 17261 never set up, 17262
// out of date.
int fwCheckWorkstationSetup();
// The workstation-setup version this program needs, which the build writes
// into the machine registry beside the executable.
constexpr unsigned kWorkstationSetupVersion = 420;

// Whether document conversion filters are available (none are in this
// engine): sets the context's document-filter mode (3 or 0), answers it.
int fwDetectDocumentFilters(CAppContext& ctx);

// Tells the user, once for each, of the settings files found unreadable
// since the last call (a folder or a file without read permission where a
// settings file should be): string 16549 with the file's name, warning
// icon. The program goes on with the defaults of what the file would hold
// and never overwrites it.
void fwTellUnreadableSettings(CTX& ctx);

// The path of quillon.ini in the program INI directory.
std::string fwProgramIniFile(const CTX& ctx);
