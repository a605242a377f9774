// Where the program finds its own files and keeps the user's: the folder of
// the executable, and the configuration root that stands in for the
// registry and the Windows directory. Tests redirect the root through the
// environment variable QUILLON_CONFIG_HOME so nothing touches the real
// user's settings.
#pragma once

#include <QString>

namespace platform {

// Folder of the running executable (holds quillon.ini and the string tables).
QString programDir();

// Root of the user's configuration: $QUILLON_CONFIG_HOME when set, else
// $XDG_CONFIG_HOME/trellic (~/.config/trellic). Created on first use.
QString configRoot();

}  // namespace platform
