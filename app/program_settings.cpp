// Program-wide settings, the language resources, quillon.ini and the
// workstation-setup check.
#include "app/program_settings.h"

#include "app/app_context.h"
#include "app/app_fonts.h"
#include "app/command_line.h"
#include "app/engine_options.h"
#include "app/messages.h"
#include "app/profile_values.h"
#include "engine/doc_filter.h"
#include "engine/strings.h"
#include "platform/read_file.h"
#include "platform/registry/registry_store.h"

namespace {

// Moves program-wide values between the settings file and the application context, and answers
// start-up questions about the machine and the installation. Loading and saving both turn on
// ctx.registryFlag, which decides whether the user file path belongs in the settings file.
// Language resources and the service pack text are looked up separately, each read opening its
// file by name. The web options and message file name are loaded here but not saved here.
constexpr char kMachineKey[] = "SOFTWARE\\Trellic\\Trellic Archivon";
constexpr uint16_t IDS_SETUP_MISSING = 17261;
constexpr uint16_t IDS_SETUP_OUTDATED = 17262;
constexpr uint16_t IDS_SERVICE_PACK = 21460;  // "Service Pack %s"
constexpr uint16_t IDS_FILE_UNREADABLE = 16549;  // "File '%s' cannot be read by the software."

}  // namespace

void fwTellUnreadableSettings(CTX& ctx) {
  for (const std::string& path : platform::takeUnreadableSettingsFiles())
    fwReportMessage(ctx, FWMB_WARNING, IDS_FILE_UNREADABLE, path);
}

std::string fwProgramIniFile(const CTX& ctx) { return ctx.programIniDir + "/quillon.ini"; }

void fwLoadProgramSettings(CAppContext& ctx) {
  std::string file;
  std::string section;
  ctx.GetSettingsFile(0, file, section);
  const fwprofile::Reader in(file);
  fwReadEngineOptions(ctx.engineOptions, in, section);
  ctx.webOptions->Read(file, section);
  // With the flag set, ctx.userFilePath keeps whatever value it already had.
  if (!ctx.registryFlag) {
    std::string path = in.Text(section, "UserFilePath", "", 1000);
    if (path.find('\0') != std::string::npos) path.clear();  // names no folder
    // "/home/a" becomes "/home/a/"; an empty path stays empty, since a lone slash would name the
    // root folder.
    if (!path.empty() && path.back() != '/') path += '/';
    ctx.userFilePath = path;
  }
  fwLoadFonts(ctx, in);
  ctx.messageFileName = in.Text(section, "MessageFile", "", 259);
}

void fwSaveProgramSettings(const CAppContext& ctx, fwprofile::Writer& out) {
  fwWriteEngineOptions(ctx.engineOptions, out);
  if (ctx.registryFlag) {
    // Removes the key so that no stale path stays behind in the settings file.
    out.Delete(kMainSection, "UserFilePath");
  } else {
    out.Text(kMainSection, "UserFilePath", ctx.userFilePath);
  }
  fwSaveFonts(ctx, out);
}

void fwLoadLanguageResources(CAppContext& ctx, const CTNGCommandLineInfo& commandLine) {
  if (!commandLine.m_strLangRes.isEmpty()) {
    ctx.langResources = commandLine.m_strLangRes.toStdString();
    return;
  }
  std::string file;
  std::string section;
  ctx.GetSettingsFile(0, file, section);
  ctx.langResources = fwprofile::ReadText(file, section, "LanguageResources", "", 259);
  // An empty value counts the same as a missing key, so either one falls through to quillon.ini.
  if (ctx.langResources.empty())
    ctx.langResources = fwprofile::ReadText(fwProgramIniFile(ctx), kMainSection, "LanguageResources", "", 259);
}

std::string fwGetServicePackText(const CTX& ctx) {
  const std::string pack = fwprofile::ReadText(fwProgramIniFile(ctx), "ServicePackInfo", "ServicePack", "", 299);
  std::string text;
  // A value of "3" gives "Service Pack 3".
  if (!pack.empty() && pack != "0") wuLoadString(ctx, text, IDS_SERVICE_PACK, pack);
  return text;
}

int fwCheckWorkstationSetup() {
  const auto version = platform::RegistryStore::localMachine().readDword(kMachineKey, "swVersion");
  // Only an absent value means never set up; a stored 0 counts as outdated, as does 419, while 420
  // passes.
  if (!version) return IDS_SETUP_MISSING;
  return *version >= kWorkstationSetupVersion ? 0 : IDS_SETUP_OUTDATED;
}

int fwDetectDocumentFilters(CAppContext& ctx) {
  // Word-processor and PDF documents become text through the office
  // suite's converter when it is installed.
  const int available = cvtIFiltersAvailable() ? 1 : 0;
  ctx.docFilterMode = available ? 3 : 0;
  return available;
}
