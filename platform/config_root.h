// The folders that stand in for the registry and the Windows directory, in
// plain C++ so that the settings layer and the engine need no Qt. Tests
// redirect both through the environment.
#pragma once

#include <string>

namespace platform {

// The user's configuration root: $QUILLON_CONFIG_HOME when set, else
// $XDG_CONFIG_HOME/trellic, else ~/.config/trellic. Created on first use.
// Holds the user's registry file and the profile files named without a
// folder (the original's "Windows directory").
std::string configRootDir();

// The machine-wide configuration folder, read only by the program:
// $QUILLON_MACHINE_CONFIG when set, else the folder of the running
// executable (the installation writes the machine's settings there).
std::string machineConfigDir();

}  // namespace platform
