// Configuration folders of the user and of the machine.
#include "platform/config_root.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string configRootDir() {
  std::string root = environment("QUILLON_CONFIG_HOME");
  if (root.empty()) {
    std::string base = environment("XDG_CONFIG_HOME");
    // Relative values of XDG_CONFIG_HOME are ignored, as the XDG rules say.
    if (base.empty() || base.front() != '/') base = environment("HOME") + "/.config";
    root = base + "/trellic";
  }
  return root;
}

bool createConfigRootDir() {
  std::error_code error;
  std::filesystem::create_directories(configRootDir(), error);
  return !error;
}

std::string machineConfigDir() {
  std::string dir = environment("QUILLON_MACHINE_CONFIG");
  if (!dir.empty()) return dir;
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : exe.parent_path().string();
}

}  // namespace platform
