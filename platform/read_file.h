// Reading an outside file whole with checked calls: never an exception,
// and a clear answer for what is not a readable regular file. Used by the
// settings readers (profile files, the registry store), which must let a
// program start with defaults whatever lies where a settings file should.
// Plain C++ (POSIX).
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class FileRead {
  Read,        // the bytes were read whole
  Missing,     // there is no file (nor anything else) of that name
  NotAFile,    // a folder, a device, a pipe: not a regular file
  Unreadable,  // it exists but cannot be read (permissions, an I/O error, a name with a NUL byte)
};

// Reads the regular file at `path` into `bytes` (emptied otherwise).
FileRead readRegularFile(const std::string& path, std::string& bytes);

// Settings files found unreadable (NotAFile or Unreadable) by the settings
// readers since the last call, each path once per process: the program
// says so once and keeps its defaults.
void noteUnreadableSettingsFile(const std::string& path);
std::vector<std::string> takeUnreadableSettingsFiles();

}  // namespace platform
