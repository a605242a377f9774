// CUserPrefGeneral: checking a new user file directory and moving the
// user's files into it.
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <filesystem>

#include "app/app_context.h"
#include "app/messages.h"
#include "app/prefs/user_pref_general.h"
#include "engine/files.h"
#include "platform/framework/wait_cursor.h"
#include "platform/registry/registry_store.h"

namespace {

constexpr uint16_t IDS_PATH_REQUIRED = 105;       // "User file directory must contain a valid path."
constexpr uint16_t IDS_FILES_MOVED = 106;         // "%s has finished moving the user files ..."
constexpr uint16_t IDS_CREATE_FOLDER = 16572;     // "Directory does not exist. Create it?"
constexpr uint16_t IDS_CANNOT_CREATE = 16573;     // "Cannot create directory '%s'."
constexpr uint16_t IDS_NOT_WRITABLE = 16649;      // "You do not have write access to ..."
constexpr uint16_t IDS_FILES_NOT_COPIED = 21458;  // "'%s' and possibly other files already exist ..."

constexpr char kUserKey[] = "Software\\Trellic";
constexpr char kUserFilePathValue[] = "UserFilePath";
constexpr char kSpellingKey[] = "Software\\Trellic\\WinterTree\\SSCE";
constexpr char kLexiconFile[] = "userdic.tlx";
constexpr char kTestFile[] = "~DT.TMP";
constexpr size_t kMaxRegistryPath = 520;

// The extensions of the user's files, exactly: an extension only begins
// like one of them ("x.in") or has none is not one.
constexpr std::array<const char*, 9> kUserFileExtensions{".dmp", ".tbs", ".ini", ".tbu", ".log",
                                                         ".idi", ".cbu", ".tlx", ".chm"};

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string WithoutSeparators(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool IsUserFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kUserFileExtensions.begin(), kUserFileExtensions.end(), extension) != kUserFileExtensions.end();
}

// Writes, closes and deletes the test file in the folder through the
// engine; false (the engine's error cleared) when it cannot be written.
bool FolderTakesFiles(CTX& ctx, const std::string& folder) {
  const std::string probe = WithSeparator(folder) + kTestFile;
  tagTFILE* file = tFileOpen(ctx, probe, TFO_CREATE);
  const bool written = file && tclose(file) == ST_OK;
  if (written) tdelete(ctx, probe);
  uResetError(ctx, nullptr);
  return written;
}

// The spelling dictionary follows the user file directory unless the user
// keeps it in a folder of his own.
void MoveSpellingDictionary(const std::string& oldFolder, const std::string& newFolder) {
  auto registry = platform::RegistryStore::currentUser();
  if (registry.keyExists(kSpellingKey)) {
    const auto lexiconPath = registry.readString(kSpellingKey, "UserLexPath");
    if (lexiconPath && WithSeparator(*lexiconPath) != WithSeparator(oldFolder)) return;
  }
  const std::string folder = WithSeparator(newFolder);
  if (!registry.setValue(kSpellingKey, "UserLexPath", folder)) return;
  registry.setValue(kSpellingKey, "UserLexFiles", std::string(kLexiconFile));
  // An empty word list is an empty personal dictionary.
  const std::string lexicon = folder + kLexiconFile;
  if (!texist(lexicon)) {
    CTX scratch;
    if (tagTFILE* file = tFileOpen(scratch, lexicon, TFO_CREATE)) tclose(file);
  }
}

}  // namespace

bool CUserPrefGeneral::ValidateFolder(CTX& ctx, const std::string& folder, bool testExisting, bool agreed) {
  if (folder.empty()) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_PATH_REQUIRED);
    return false;
  }
  const std::string path = WithoutSeparators(folder);
  if (taccess(TACC_FOLDER, path, "", 0) == ST_OK) {
    if (!testExisting || FolderTakesFiles(ctx, path)) return true;
    fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_WRITABLE, folder);
    return false;
  }
  if (!agreed && fwAskQuestion(ctx, IDS_CREATE_FOLDER) != IDYES) return false;
  if (tMakeDir(ctx, path) != ST_OK) {
    uResetError(ctx, nullptr);
    fwReportMessage(ctx, FWMB_ERROR, IDS_CANNOT_CREATE, folder);
    return false;
  }
  if (FolderTakesFiles(ctx, path)) return true;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  fwReportMessage(ctx, FWMB_ERROR, IDS_CANNOT_CREATE, folder);
  return false;
}

std::string CUserPrefGeneral::GetStoredUserFilePath(const CAppContext& ctx) {
  if (auto stored = platform::RegistryStore::currentUser().readString(kUserKey, kUserFilePathValue);
      stored && !stored->empty()) {
    if (stored->size() > kMaxRegistryPath) stored->resize(kMaxRegistryPath);
    return *stored;
  }
  if (!ctx.userFilePath.empty()) return ctx.userFilePath;
  if (const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); !data.isEmpty()) {
    const std::string folder = data.toStdString() + "/Trellic/";
    CTX scratch;
    if (tMakeDir(scratch, folder) == ST_OK) return folder;
  }
  return QDir::homePath().toStdString() + "/Trellic";
}

bool CUserPrefGeneral::CopyUserFile(CTX& ctx, const std::string& oldFolder, const std::string& newFolder,
                                    const std::string& name, std::string& notCopied) {
  const std::string target = WithSeparator(newFolder) + name;
  if (texist(target)) {
    notCopied = target;
    return false;
  }
  if (tcopy3(ctx, WithSeparator(oldFolder) + name, target, 0) != ST_OK) {
    uResetError(ctx, nullptr);
    notCopied = target;
    return false;
  }
  return true;
}

void CUserPrefGeneral::MoveUserFiles(CAppContext& ctx, const std::string& newFolder) {
  if (newFolder.empty()) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_PATH_REQUIRED);
    return;
  }
  const std::string oldPath = WithoutSeparators(GetStoredUserFilePath(ctx));
  const std::string newPath = WithoutSeparators(newFolder);
  // Folders are told apart by their exact names, as the file system does.
  if (oldPath == newPath) {
    // Nothing to move. A folder never chosen before (Options on a first
    // start) is taken now, else the next command would ask for it again.
    if (ctx.userFilePath.empty()) {
      ctx.userFilePath = WithSeparator(newPath);
      ctx.relocateFlag = 1;
      ctx.SaveUserFilePath();
    }
    return;
  }

  std::string notCopied;
  {
    CWaitCursor wait;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(oldPath, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec) || !IsUserFile(it->path())) continue;
      std::string skipped;
      if (!CopyUserFile(ctx, oldPath, newPath, it->path().filename().string(), skipped)) notCopied = skipped;
    }
  }
  if (!notCopied.empty()) {
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_FILES_NOT_COPIED, notCopied);
  } else {
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_FILES_MOVED, ctx.appTitle);
  }
  // From now on the program's user files go to the new folder, and so do
  // its settings at the end of the run.
  ctx.userFilePath = WithSeparator(newPath);
  ctx.relocateFlag = 1;
  ctx.SaveUserFilePath();
  MoveSpellingDictionary(oldPath, newPath);
}
