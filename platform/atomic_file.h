// Replacing a settings file so that a crash, a full disk or a power cut
// leaves either the old file or the new one, whole, and never a mixture.
// Plain C++ (POSIX); used by the profile files and the registry store. The
// work is the engine's (tReplaceFileWhole, engine/files.h), which every
// writer of a whole file shares.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a new file beside `path`, flushes it to disk, renames it
// over `path` and flushes the folder. The folder must exist: it is not
// created. A file that exists keeps its permissions; a file without any
// write permission bit counts as read-only and is refused (also for root),
// as is a folder the process cannot write. A symbolic link is followed and
// its target replaced. Answers false, with `path` untouched, on any failure.
// A writer killed midway may leave a hidden ".<name>.tmp*" file beside
// `path`; it is never read and the next write makes a fresh one.
//
// `maxMode` bounds the permissions: the new file has those of the old file
// (or, for a new one, 0666 less the umask) with only the bits of `maxMode`
// kept, set before any byte is written, so a file holding a secret (0600)
// is never readable by others, not even for a moment.
bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned maxMode = 07777);

// Tests only: called with the temporary file's path after it is written and
// flushed, just before the rename (of every file written aside, the
// engine's included); answering false abandons the write as if it had
// failed there. An empty function removes the hook.
void setAtomicWriteHookForTesting(std::function<bool(const std::string& tempPath)> hook);

}  // namespace platform
