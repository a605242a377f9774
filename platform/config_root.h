// The folders that stand in for the registry and the Windows directory, in
// plain C++ so that the settings layer and the engine need no Qt. Tests
// redirect both through the environment.
#pragma once

#include <string>

namespace platform {

// The user's configuration root: $QUILLON_CONFIG_HOME when set, else
// $XDG_CONFIG_HOME/trellic, else ~/.config/trellic. Holds the user's
// registry file and the profile files named without a folder (the
// original's "Windows directory"). Not created here: asking costs nothing,
// and the writers of those files create it (createConfigRootDir).
std::string configRootDir();
// Creates the root when it is missing; false when it cannot be made.
bool createConfigRootDir();

// The machine-wide configuration folder, read only by the program:
// $QUILLON_MACHINE_CONFIG when set, else the folder of the running
// executable (the installation writes the machine's settings there).
std::string machineConfigDir();

}  // namespace platform
