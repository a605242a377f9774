// The original platform's private-profile functions, by the names the
// program and the engine call them, on ProfileFile. Each call reads the file
// afresh and each write replaces it whole, so several callers (and several
// processes) may share a file; calls in one process are serialised.
//
// A file that cannot be read reads as empty (every key its default), is
// noted once for the program to tell (noteUnreadableSettingsFile), and is
// never overwritten.
//
// `file` is a path; a bare file name without a folder ("trellic.ini") lies
// in the configuration root (configRootDir), which stands in for the
// Windows directory, and is made by the first write of such a file. A write
// never creates any other missing folder: it fails, as the original does,
// which is what the program's writability probes expect.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_file.h"

// The full path that `file` names (see above).
std::string PrivateProfilePath(const std::string& file);

// See ProfileFile::readString, readInt and readSection. Pass "" where the
// original code passed a null default.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& file);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& file);
std::vector<std::string> GetPrivateProfileSection(std::string_view section, const std::string& file);

// The whole file, read once under the calls' lock, for many reads.
platform::ProfileFile LoadPrivateProfile(const std::string& file);

// Reads the file, lets `change` change it and replaces it when it changed
// (or does not exist yet), all under the calls' lock so that no other
// read-modify-write interleaves. False when `change` refuses or the file
// cannot be written. An unchanged profile creates no file. A file that
// exists but cannot be read (a folder, no read permission) is never
// replaced: what it holds would be lost. `maxMode` bounds the permissions
// of the file written (0600 for a file that holds a secret), set before
// any byte is written.
bool ModifyPrivateProfile(const std::string& file, const std::function<bool(platform::ProfileFile&)>& change,
                          unsigned maxMode = 07777);

// Sets `key` to `value`; a null `value` deletes the key and a null `key`
// deletes the whole section. False when the file cannot be written (missing
// folder, read-only file) or a name or value is refused. Deleting from a
// file that does not exist succeeds without creating it.
bool WritePrivateProfileString(std::string_view section, const char* key, const char* value,
                               const std::string& file);

// Replaces the contents of `section` with `lines` ("key=value" each).
bool WritePrivateProfileSection(std::string_view section, const std::vector<std::string>& lines,
                                const std::string& file);
