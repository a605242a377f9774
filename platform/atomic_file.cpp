// Atomic replacement of a file: the engine's file written aside.
#include "platform/atomic_file.h"

#include "engine/files.h"

namespace platform {

bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned maxMode) {
  return tReplaceFileWhole(path, bytes, maxMode) == 0;
}

void setAtomicWriteHookForTesting(std::function<bool(const std::string&)> hook) {
  tSetReplaceHookForTesting(std::move(hook));
}

}  // namespace platform
