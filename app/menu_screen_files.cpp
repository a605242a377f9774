// Menu-screen files: the header around a menu screen's definition, and the
// start-up search.
#include "app/menu_screen_files.h"

#include <QDir>

#include "app/app_context.h"
#include "app/command_line.h"
#include "app/profile_values.h"
#include "engine/files.h"

namespace {

constexpr uint16_t IDS_FILE_OUT_OF_DATE = 17708;  // "The file '%s' is out of date (old version), ..."
constexpr size_t kTagSize = 16;
constexpr size_t kHeaderAfterTag = 8;   // -1, then the 32-bit length
constexpr uint16_t kOlderMarker = 0xFFFF;
constexpr size_t kPathChars = 260;

uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutU32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The current directory with its trailing separator.
std::string WorkingFolder() { return QDir::currentPath().toStdString() + "/"; }

// Closes the file on every way out.
struct FileCloser {
  tagTFILE* file;
  ~FileCloser() { tclose(file); }
};

// Opens the file and reads where its definition lies: the open file (null
// with the error pending) and the header.
tagTFILE* OpenAndReadHeader(CTX& ctx, std::string_view folder, std::string_view name, int kind, bool versionCheck,
                            MENUSCREENHEADER& header) {
  tagTFILE* file = tTBFileOpen(ctx, folder, name, kind, TFO_READ);
  if (!file) return nullptr;
  uint16_t version = 0;
  if (tReadVerificationTag(file, kind, version) != ST_OK) {
    tclose(file);
    return nullptr;
  }
  if (versionCheck && version != tVerificationVersion(FK_MENU_SCREEN)) {
    ctx.errorDesc.SetError(IDS_FILE_OUT_OF_DATE, 0, ERRSEV_ERROR, file->path);
    tclose(file);
    return nullptr;
  }
  const int64_t size = tlength(file);
  uint8_t head[kHeaderAfterTag] = {};
  const int64_t got = size < 0 ? -1 : tread(file, head, sizeof head);
  if (got < 0) {
    tclose(file);
    return nullptr;
  }
  const uint64_t rest = static_cast<uint64_t>(size) - kTagSize;
  if (!docParseMenuScreenHeader(std::span<const uint8_t>(head, static_cast<size_t>(got)), version, rest, header)) {
    ctx.errorDesc.SetSysError(ERRT_INVALID, 0, file->path);
    tclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace

int docMenuScreenFileKind(std::string_view extension) {
  return QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()))
                     .compare(QStringLiteral("tbm"), Qt::CaseInsensitive) == 0
             ? FK_OLD_MENU_SCREEN
             : FK_MENU_SCREEN;
}

bool docParseMenuScreenHeader(std::span<const uint8_t> head, uint16_t version, uint64_t rest,
                              MENUSCREENHEADER& header) {
  header = MENUSCREENHEADER();
  // An older file keeps a 16-bit length at 16 and the definition at 18,
  // unless the word at 18 is the upper half of a -1: the current layout.
  const bool older = version < kMenuScreenFileVersion && !(head.size() >= 4 && U16(head, 2) == kOlderMarker);
  if (older) {
    if (head.size() < 2) return false;
    header.offset = kTagSize + 2;
    header.length = U16(head, 0);
  } else {
    if (head.size() < kHeaderAfterTag) return false;
    header.offset = kTagSize + kHeaderAfterTag;
    header.length = U32(head, 4);
  }
  const uint64_t after = header.offset - kTagSize;
  return header.length != 0 && rest >= after && header.length <= rest - after;
}

int docReadMenuScreenFile(CTX& ctx, std::string_view folder, std::string_view name, std::string_view extension,
                          bool versionCheck, std::vector<uint8_t>& definition) {
  definition.clear();
  MENUSCREENHEADER header;
  tagTFILE* file = OpenAndReadHeader(ctx, folder, name, docMenuScreenFileKind(extension), versionCheck, header);
  if (!file) return -1;
  FileCloser closer{file};
  if (tseek(file, header.offset, SEEK_SET) != ST_OK) return -1;
  definition.resize(header.length);
  const int64_t got = tread(file, definition.data(), definition.size());
  if (got != static_cast<int64_t>(definition.size())) {
    if (got >= 0) ctx.errorDesc.SetSysError(ERRT_PAST_EOF, 0, file->path);
    definition.clear();
    return -1;
  }
  return 0;
}

int docWriteMenuScreenFile(CTX& ctx, std::string_view folder, std::string_view name,
                           std::span<const uint8_t> definition) {
  tagTFILE* file = tTBFileOpen(ctx, folder, name, FK_MENU_SCREEN, TFO_REPLACE);
  if (!file) return -1;
  uint8_t head[kHeaderAfterTag];
  PutU32(head, 0xFFFFFFFFu);
  PutU32(head + 4, static_cast<uint32_t>(definition.size()));
  const bool written = tWriteVerificationTag(file, FK_MENU_SCREEN) == ST_OK &&
                       twrite(file, head, sizeof head) == ST_OK &&
                       twrite(file, definition.data(), definition.size()) == ST_OK;
  // The close writes the buffer out and says whether everything arrived;
  // a file whose writes failed is not put in place.
  if (!written) {
    tdiscard(file);
    return -1;
  }
  const bool closed = tclose(file) == ST_OK;
  return written && closed ? 0 : -1;
}

int docMenuScreenFileHasDefinition(CTX& ctx, std::string_view folder, std::string_view name) {
  MENUSCREENHEADER header;
  tagTFILE* file = OpenAndReadHeader(ctx, folder, name, FK_MENU_SCREEN, false, header);
  if (!file) return 0;
  tclose(file);
  return 1;
}

void docFindStartupMenuScreen(CAppContext& ctx, const CTNGCommandLineInfo& commandLine) {
  CTrlAppOptions& options = *ctx.appOptions;
  std::string folder;
  std::string name;
  if (!commandLine.m_strMenuFile.isEmpty()) {
    tGetPath(commandLine.m_strMenuFile.toStdString(), folder, name);
    if (folder.empty()) folder = WorkingFolder();
    // Only the last extension goes: "sales.2024.cbm" is "sales.2024".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    options.startMenuSource = STARTMENU_COMMAND_LINE;
  } else {
    std::string file;
    std::string section;
    ctx.GetSettingsFile(0, file, section);
    folder = fwprofile::ReadText(file, section, kMenuPathKey, "", kPathChars);
    name = fwprofile::ReadText(file, section, kMenuFileKey, "", kPathChars);
    if (!name.empty()) {
      options.startMenuSource = STARTMENU_SETTINGS;
    } else {
      name = kStartupMenuName;
      folder = WorkingFolder();
      if (docMenuScreenFileHasDefinition(ctx, folder, name)) {
        options.startMenuSource = STARTMENU_WORKING_DIR;
      } else {
        ctx.errorDesc.Clear();
        folder = ctx.programDir;
        if (!folder.empty() && folder.back() != '/') folder += '/';
        if (!ctx.programDir.empty() && docMenuScreenFileHasDefinition(ctx, folder, name)) {
          options.startMenuSource = STARTMENU_PROGRAM_DIR;
        } else {
          ctx.errorDesc.Clear();
          options.startMenuSource = STARTMENU_NONE;
          folder.clear();
          name.clear();
        }
      }
    }
  }
  options.startMenuPath = folder;
  options.startMenuFile = name;
}
