// The program's identity as the About boxes and the system details show
// it, and the installation's user and organization.
#pragma once

#include <string>

class CTX;

struct ProgramIdentity {
  const char* name;       // "Folivar for SQL"
  const char* version;    // "16.0"
  const char* suffix;     // follows the version directly; empty for a release
  const char* release;    // "Release 1"
  const char* buildDate;  // the compiler's date and time of this build
};

const ProgramIdentity& fwProgramIdentity();

// The version text: with a nonzero Only_Testing of [Automated_Testing] in
// testonly.ini (in the configuration root) the version alone; with a nonzero
// AlwaysShowBuild of [Development] name, version, suffix and build date;
// otherwise version, suffix, name and release, and with `longForm` the build
// date too.
std::string fwFormatVersionText(bool longForm);

// The user and organization recorded for the installation (values
// RegisteredOwner and RegisteredOrganization of the machine's
// SOFTWARE\Trellic\Trellic Archivon), at most 63 characters each;
// "<user name>" when no user was recorded, "" when no organization was.
std::string fwInstallationUser();
std::string fwInstallationOrganization();
