// The program's identity.
#include "app/about/program_identity.h"

#include "app/profile_values.h"
#include "engine/format.h"
#include "platform/config_root.h"
#include "platform/registry/registry_store.h"

namespace {

// Supplies the program's fixed identity, a version text whose form a settings file can change, and
// the user and organization names from the machine's registry. Both names go through
// InstallationValue, which replaces an empty value and shortens a long one.
constexpr char kMachineKey[] = "SOFTWARE\\Trellic\\Trellic Archivon";
constexpr size_t kMaxName = 63;

std::string InstallationValue(const char* name, const char* none) {
  std::string value = platform::RegistryStore::localMachine().readString(kMachineKey, name).value_or("");
  if (value.empty()) return none;
  // Whole characters only: UTF-8 continuation bytes stay with their start.
  size_t cut = 0;
  // Counts characters, not bytes: 64 two-byte letters are cut to 63, which is 126 bytes, with no
  // letter split.
  for (size_t chars = 0; cut < value.size() && chars < kMaxName; ++chars) {
    ++cut;
    while (cut < value.size() && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) ++cut;
  }
  value.resize(cut);
  return value;
}

}  // namespace

const ProgramIdentity& fwProgramIdentity() {
  // Built once, so the returned reference stays valid for callers that keep it.
  static const ProgramIdentity identity{"Folivar", "16.0", "", "Release 1", __DATE__ " " __TIME__};
  return identity;
}

std::string fwFormatVersionText(bool longForm) {
  const ProgramIdentity& id = fwProgramIdentity();
  const std::string testOnly = platform::configRootDir() + "/testonly.ini";
  // Tested first, so the bare version wins when both settings are nonzero.
  if (fwprofile::ReadInt(testOnly, "Automated_Testing", "Only_Testing", 0) != 0) return uFormat("%s", id.version);
  if (fwprofile::ReadInt(testOnly, "Development", "AlwaysShowBuild", 0) != 0)
    return uFormat("%s %s%s - %s", id.name, id.version, id.suffix, id.buildDate);
  if (longForm) return uFormat("%s%s %s %s %s", id.version, id.suffix, id.name, id.release, id.buildDate);
  return uFormat("%s%s %s %s", id.version, id.suffix, id.name, id.release);
}

std::string fwInstallationUser() { return InstallationValue("RegisteredOwner", "<user name>"); }

std::string fwInstallationOrganization() { return InstallationValue("RegisteredOrganization", ""); }
