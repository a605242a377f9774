// The computer-and-user text.
#include "app/about/system_details.h"

#include <QStorageInfo>
#include <QSysInfo>
#include <QtGlobal>

#include <langinfo.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/about/program_identity.h"
#include "app/app_context.h"
#include "app/application.h"
#include "app/messages.h"
#include "app/dialogs/gdi_utils.h"
#include "app/program_settings.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/server.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "platform/config_root.h"
#include "platform/profile/private_profile.h"

namespace {

constexpr uint16_t IDS_CURRENT_DATE = 20529;
constexpr uint16_t IDS_IMPORT_FILTER = 20648;
constexpr uint16_t IDS_EXECUTABLES = 17326;
constexpr uint16_t IDS_USING = 17327;
constexpr uint16_t IDS_PROGRAM_INI = 20649;
constexpr uint16_t IDS_PROGRAM_INI_NONE = 20651;
constexpr uint16_t IDS_DETAILS = 20683;
constexpr uint16_t IDS_COMPUTER = 20684;
constexpr uint16_t IDS_USER = 20685;
constexpr uint16_t IDS_DISK = 17298;
constexpr uint16_t IDS_ENVIRONMENT = 17299;
constexpr uint16_t IDS_PHYSICAL = 17300;
constexpr uint16_t IDS_MB_FREE = 16648;
// The Linux counterparts of the Windows directory, the paging file and the
// code page.
constexpr uint16_t IDS_CONFIG_FOLDER = 62110;
constexpr uint16_t IDS_SWAP = 62111;
constexpr uint16_t IDS_CODE_SET = 62112;

constexpr int64_t kMegabyte = 1048576;

void AppendString(const CTX& ctx, std::string& text, uint16_t id) {
  std::string line;
  wuLoadString(ctx, line, id);
  text += line;
}

template <class... A>
void AppendFormatted(const CTX& ctx, std::string& text, uint16_t id, const A&... args) {
  std::string line;
  wuLoadString(ctx, line, id, args...);
  text += line;
}

std::string Megabytes(const CTX& ctx, int64_t bytes) {
  std::string out;
  intlFormatInt64(ctx, bytes / kMegabyte, FMT_THOUSANDS, out);
  return out;
}

// Total and free bytes of physical memory and of the swap space, as the
// kernel reports them.
struct Memory {
  int64_t physicalTotal = 0;
  int64_t physicalFree = 0;
  int64_t swapTotal = 0;
  int64_t swapFree = 0;
};

// The "<Key>: <n> kB" lines of a /proc file, in bytes.
std::map<std::string, int64_t> ProcKilobytes(const char* path) {
  std::map<std::string, int64_t> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream number(line.substr(colon + 1));
    int64_t kilobytes = 0;
    if (number >> kilobytes) values[line.substr(0, colon)] = kilobytes * 1024;
  }
  return values;
}

// False when the kernel does not say.
bool ReadMemory(Memory& memory) {
  const auto info = ProcKilobytes("/proc/meminfo");
  const auto total = info.find("MemTotal");
  const auto available = info.find("MemAvailable");
  if (total == info.end() || available == info.end()) return false;
  memory.physicalTotal = total->second;
  memory.physicalFree = available->second;
  memory.swapTotal = info.count("SwapTotal") ? info.at("SwapTotal") : 0;
  memory.swapFree = info.count("SwapFree") ? info.at("SwapFree") : 0;
  return true;
}

}  // namespace

std::string fwOperatingSystemText() {
  const QString product = QSysInfo::prettyProductName();
  if (product.isEmpty() || product.startsWith(QLatin1String("Unknown")))
    return QStringLiteral("%1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion()).toStdString();
  return QStringLiteral("%1 (Kernel %2) Qt %3").arg(product, QSysInfo::kernelVersion(), QString::fromLatin1(qVersion()))
      .toStdString();
}

std::string fwFreeDiskSpaceText(const CAppContext& ctx) {
  std::string megabytes;
  // The disk the user's files are on (the configuration root's before the
  // user has a folder of files).
  intlFormatInt64(ctx, fwGetFreeDiskSpace(ctx.userFilePath) / 1024, FMT_THOUSANDS, megabytes);
  std::string text;
  wuLoadString(ctx, text, IDS_MB_FREE, megabytes);
  return text;
}

void fwAppendSystemSummary(CAppContext& ctx, CDBCtx*, std::string& text) {
  text += fwFormatVersionText(false) + "\r\n";
  std::string date;
  std::string time;
  intlFormatCurrentDate(ctx, date, DATEFMT_LONG);
  intlFormatCurrentTime(ctx, time, 0);
  AppendFormatted(ctx, text, IDS_CURRENT_DATE, date, time);
  // The textbases are the engine's own files: there is no server to log in
  // to, so no authentication line.
  if (ctx.docFilterMode) AppendString(ctx, text, IDS_IMPORT_FILTER);
}

void fwAppendSystemPaths(CAppContext& ctx, std::string& text) {
  text += "\r\n";
  AppendFormatted(ctx, text, IDS_EXECUTABLES, ctx.programDir);
  std::string settings;
  ctx.GetSettingsFilePath(0, settings);
  AppendFormatted(ctx, text, IDS_USING, PrivateProfilePath(settings));
  const std::string programIni = fwProgramIniFile(ctx);
  tagTFILE* file = tFileOpen(ctx, programIni, TFO_READ);
  std::string contents;
  if (file && txtfInitInput(file) == ST_OK && txtfReadWholeFile(file, contents) == ST_OK) {
    AppendFormatted(ctx, text, IDS_PROGRAM_INI, programIni);
    text += contents;
  } else {
    uResetError(ctx, nullptr);
    AppendString(ctx, text, IDS_PROGRAM_INI_NONE);
  }
  if (file) tclose(file);
}

void fwAppendSystemDetails(CAppContext& ctx, CDBCtx* dbctx, std::string& text) {
  AppendString(ctx, text, IDS_DETAILS);
  const size_t colon = ctx.computerUser.find(':');
  AppendFormatted(ctx, text, IDS_COMPUTER, ctx.computerUser.substr(0, colon));
  AppendFormatted(ctx, text, IDS_USER, colon == std::string::npos ? std::string() : ctx.computerUser.substr(colon + 1));
  text += fwOperatingSystemText() + "\r\n";
  // Linux has no system directory, and a process's address space is no
  // figure a user acts on: neither is shown.
  AppendFormatted(ctx, text, IDS_CONFIG_FOLDER, platform::configRootDir());
  if (Memory memory; ReadMemory(memory)) {
    AppendFormatted(ctx, text, IDS_PHYSICAL, Megabytes(ctx, memory.physicalTotal), Megabytes(ctx, memory.physicalFree));
    AppendFormatted(ctx, text, IDS_SWAP, Megabytes(ctx, memory.swapTotal), Megabytes(ctx, memory.swapFree));
  }
  AppendFormatted(ctx, text, IDS_DISK, fwFreeDiskSpaceText(ctx));
  AppendString(ctx, text, IDS_ENVIRONMENT);
  text += "  PATH=" + qEnvironmentVariable("PATH").toStdString() + "\r\n";
  text += "  TMPDIR=" + qEnvironmentVariable("TMPDIR").toStdString() + "\r\n";
  // A textbase on a server: the server's description (a textbase in a local
  // file has none to add).
  const CDBHeader* header = dbctx ? dbctx->engPrimaryDBh() : nullptr;
  if (header && !header->sqlServer.empty()) {
    text += "\r\n";
    CFvarTNGApp* app = fwGetApp();
    CTrlSQLServer* server = app ? app->ServerCache().VerifyServer(ctx, dbctx, header->sqlServer, 1) : nullptr;
    if (!server || server->getInfoStr(ctx, dbctx, 1, text) != ST_OK) fwCheckDbError(dbctx, 0, nullptr, 1);
  }
  AppendFormatted(ctx, text, IDS_CODE_SET, std::string(nl_langinfo(CODESET)));
}
