// The names of a textbase's Applications (HTML applications listed in the
// section "FLVR_Apps" of the textbase's own INI file), as the Applications
// menu shows them.
#pragma once

#include <QStringList>
#include <string_view>

// The names of the applications that have both a name and a file, in key
// order: "AppCnt" keys are read (at most 18), up to the first ten
// applications.
QStringList docApplicationNames(std::string_view folder, std::string_view name);
