// CAppContext: the user file path, the settings file and its section, the
// context's start-up and shut-down.
#include "app/app_context.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>

#include "app/image_edit_ctx.h"
#include "app/program_settings.h"
#include "app/profile_values.h"
#include "engine/files.h"
#include "engine/strings.h"
#include "platform/profile/private_profile.h"
#include "platform/read_file.h"
#include "platform/registry/registry_store.h"

CAppContext* g_engineCtx = nullptr;

namespace {

constexpr char kUserKey[] = "SOFTWARE\\Trellic";
constexpr char kUserFilePathValue[] = "UserFilePath";
constexpr char kWindowsDirFile[] = "trellic.ini";  // a bare name: the configuration root
// Where the settings were carried from the user file directory's own
// trellic.ini, which earlier versions kept there: once carried, that file is
// no longer read.
constexpr char kCarriedSection[] = "Settings File";
constexpr char kCarriedKey[] = "CarriedFrom";
constexpr size_t kMaxSectionBytes = 10000;
constexpr unsigned kSecretFileMode = 0600;  // a settings file holding a password: the user's alone

// Slots of the standard object names and their strings ("Basic Record
// Form", ...); slot 2 is left alone.
constexpr struct {
  int slot;
  uint16_t id;
} kStandardNames[] = {{1, 20672}, {3, 20673}, {4, 20674}, {5, 20675}, {6, 20676}, {7, 20678}};

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool HasKeys(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (line.find('=') != std::string::npos) return true;
  return false;
}

std::string ComputerAndUser() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return {};
  std::string text = host;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) text += std::string(":") + pw->pw_name;
  return text;
}

}  // namespace

CAppContext::CAppContext()
    : appOptions(std::make_unique<CTrlAppOptions>(this)), webOptions(std::make_unique<CTrlWebOptions>(this)) {}

CAppContext::~CAppContext() = default;

int CAppContext::InitUserFilePath() {
  osPlatformId = 2;
  osMajorVersion = 0;
  if (utsname name{}; uname(&name) == 0) osMajorVersion = static_cast<uint32_t>(std::atoi(name.release));
  userFilePath.clear();
  startUserFilePath.clear();
  relocateFlag = 0;
  registryFlag = 0;

  const auto stored = platform::RegistryStore::currentUser().readString(kUserKey, kUserFilePathValue);
  // A value with a NUL byte names no folder: the system would read a
  // shorter name, another folder. It counts as no value.
  if (stored && !stored->empty() && stored->find('\0') == std::string::npos) {
    registryFlag = 1;
    userFilePath = startUserFilePath = WithSeparator(*stored);
    CarryUserFolderSettings();
    return 1;
  }
  // Not in the registry yet: settings kept in the Windows-directory file stay
  // there as long as that file can be written.
  std::string legacy = GetPrivateProfileString(kMainSection, kUserFilePathValue, "", kWindowsDirFile);
  if (legacy.empty()) legacy = GetPrivateProfileString(kLegacySection, kUserFilePathValue, "", kWindowsDirFile);
  if (legacy.empty()) {
    relocateFlag = 1;
    return 1;
  }
  const int signifier = GetPrivateProfileInt(kEntryMarkSection, "Signifier", -107, kWindowsDirFile);
  const std::string probe = std::to_string(static_cast<int8_t>(signifier & 0xFF));
  if (!WritePrivateProfileString(kEntryMarkSection, "Signifier", probe.c_str(), kWindowsDirFile)) relocateFlag = 1;
  return 1;
}

void CAppContext::GetSettingsFilePath(int, std::string& file) const { tcatfname("trellic", "", FK_INI, file); }

void CAppContext::CarryUserFolderSettings() {
  std::string old;
  tcatfname("trellic", startUserFilePath, FK_INI, old);
  std::string file;
  GetSettingsFilePath(0, file);
  std::error_code error;
  if (!std::filesystem::is_regular_file(old, error) ||
      std::filesystem::equivalent(old, PrivateProfilePath(file), error))
    return;
  // Carried once: what the user changes afterwards is never overwritten by
  // the old file again.
  if (!GetPrivateProfileString(kCarriedSection, kCarriedKey, "", file).empty()) return;
  // A file that cannot be read now is told as any settings file is, and
  // carried at a start that can read it.
  platform::FileRead read = platform::FileRead::Read;
  const platform::ProfileFile carried = platform::ProfileFile::load(old, &read);
  if (read != platform::FileRead::Read) {
    platform::noteUnreadableSettingsFile(old);
    return;
  }
  bool secret = false;
  for (const std::string& section : carried.sectionNames())
    if (!carried.readString(section, "SMTPPassword").empty()) secret = true;
  // Earlier versions read the user folder's file whenever the path came from
  // the registry, so its values are the ones the user last saw: they win
  // over the configuration folder's. Keys only the configuration folder's
  // file holds (a server instance written there) stay. The old file stays
  // where it is, untouched.
  ModifyPrivateProfile(
      file,
      [&](platform::ProfileFile& profile) {
        for (const std::string& section : carried.sectionNames())
          for (const std::string& key : carried.keyNames(section))
            profile.writeString(section, key, carried.readString(section, key));
        return profile.writeString(kCarriedSection, kCarriedKey, old);
      },
      secret ? kSecretFileMode : 07777);
}

void CAppContext::GetSettingsSection(std::string& section) {
  std::string reading;
  GetSettingsFilePath(0, reading);
  section = kMainSection;
  if (HasKeys(GetPrivateProfileSection(kMainSection, reading))) return;
  // Only the older program's section: copy it over once, without the
  // start-up menu screen, whose keys mean something else now.
  std::vector<std::string> legacy = GetPrivateProfileSection(kLegacySection, reading);
  size_t bytes = 0;
  std::vector<std::string> kept;
  for (std::string& line : legacy) {
    bytes += line.size() + 1;
    if (bytes > kMaxSectionBytes) break;
    kept.push_back(std::move(line));
  }
  // With keys in neither, the readers read where the writers write: a file
  // that gains its keys during the run is read from the right section.
  if (!HasKeys(kept)) return;
  if (!WritePrivateProfileSection(kMainSection, kept, reading)) {
    section = kLegacySection;
    return;
  }
  fwprofile::DeleteKey(reading, kMainSection, "TBMenu_Path");
  fwprofile::DeleteKey(reading, kMainSection, "TBMenu_File");
}

void CAppContext::GetSettingsFile(int write, std::string& file, std::string& section) {
  GetSettingsFilePath(write, file);
  // Working the section out loads the file read from (and may copy the
  // legacy section over): it is done once for that file and kept.
  std::string reading;
  GetSettingsFilePath(0, reading);
  if (reading != settingsSectionFile) {
    GetSettingsSection(settingsSection);
    settingsSectionFile = reading;
    settingsAsRead = std::make_shared<const platform::ProfileFile>(LoadPrivateProfile(reading));
  }
  section = settingsSection;
}

void CAppContext::SaveUserFilePath() {
  // Nothing to move to before the user has chosen a folder.
  if (!relocateFlag || userFilePath.empty()) return;
  auto registry = platform::RegistryStore::currentUser();
  if (!registry.setValue(kUserKey, kUserFilePathValue, userFilePath)) return;
  startUserFilePath = userFilePath;
  registryFlag = 1;
  relocateFlag = 0;
}

void CAppContext::ReadAppOptions() {
  std::string file;
  std::string section;
  GetSettingsFile(0, file, section);
  appOptions->Read(file, section);
  fwImageEditCtx().Load(fwprofile::Reader(file));
}

void CAppContext::SaveSettings(const std::function<void(fwprofile::Writer&)>& more) {
  SaveUserFilePath();
  std::string file;
  GetSettingsFilePath(1, file);
  // One replacement (and one flush) of the file for the whole exit, the
  // keys in the order a fresh file has always had them.
  fwprofile::Writer out(file);
  if (file == settingsSectionFile) out.Since(settingsAsRead);
  appOptions->Write(out);
  fwImageEditCtx().Save(out);
  if (more) more(out);
  appOptions->WriteFormSettings(out);
  fwSaveProgramSettings(*this, out);
  // The mail password is kept as typed: only the user may read the file,
  // from its first byte on.
  if (out.Commit(appOptions->SMTPPassword.empty() ? 07777 : kSecretFileMode) && out.AsWritten())
    settingsAsRead = out.AsWritten();
}

int CAppContext::Initialize(const std::string& programFile, const PrinterPage* printerPage) {
  std::string name;
  tGetPath(programFile, programDir, name);
  if (programDir.size() > 1 && programDir.back() == '/') programDir.pop_back();
  programIniDir = programDir;

  errorDesc.Clear();
  CTX::Initialize();
  computerUser = ComputerAndUser();
  for (const auto& [slot, id] : kStandardNames) {
    stdObjectNames[static_cast<size_t>(slot)].clear();
    wuLoadString(*this, stdObjectNames[static_cast<size_t>(slot)], id);
  }
  fwLoadProgramSettings(*this);

  std::string file;
  std::string section;
  GetSettingsFile(0, file, section);
  fwInitPageSetup(*this, appOptions->formDefaults, printerPage);
  appOptions->ReadFormSettings(file, section, printerPage);
  return 1;
}

void CAppContext::Shutdown() { CTX::Clear(); }
