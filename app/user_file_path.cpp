// The user file directory: checking a folder and asking for one.
#include "app/user_file_path.h"

#include <QStandardPaths>

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/files.h"
#include "platform/framework/folder_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/profile/private_profile.h"

namespace {

constexpr uint16_t IDS_USER_PATH_MISSING = 16560;      // "The user file path '%s' ... does not exist."
constexpr uint16_t IDS_USER_PATH_NOT_WRITABLE = 16649;  // "You do not have write access to ..."

UserFilePathDialog& InstalledDialog() {
  static UserFilePathDialog dialog;
  return dialog;
}

// Until the preferences' own dialog is installed: the plain folder picker.
bool AskWithFolderPicker(std::string& folder) {
  CFolderDialog picker(QString(), QString::fromStdString(folder));
  if (picker.DoModal() != IDOK) return false;
  folder = picker.GetFolderPath().toStdString();
  return true;
}

}  // namespace

void fwSetUserFilePathDialog(UserFilePathDialog dialog) { InstalledDialog() = std::move(dialog); }

std::string fwProposedUserFilePath() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return data.isEmpty() ? std::string() : data.toStdString() + "/Trellic";
}

int fwCheckUserFilePath(const std::string& folder, CTX& ctx) {
  if (folder.empty()) return USERPATH_MISSING;
  std::string path = folder;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (taccess(TACC_FOLDER, path, "", 0) != ST_OK) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_USER_PATH_MISSING, path);
    return USERPATH_MISSING;
  }
  // A probe write, as every later write of settings and user files will be.
  const std::string probe = path + "/chkwrt.ini";
  if (!WritePrivateProfileString("Test_Write", "Writeable", "yes", probe)) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_USER_PATH_NOT_WRITABLE, path);
    return USERPATH_NOT_WRITABLE;
  }
  tdelete(ctx, probe);
  uResetError(ctx, nullptr);
  return USERPATH_OK;
}

int fwPromptUserFilePath(CAppContext& ctx) {
  const int check = fwCheckUserFilePath(ctx.userFilePath, ctx);
  if (check == USERPATH_OK) return 0;
  std::string folder;
  if (check == USERPATH_MISSING && !ctx.userFilePath.empty()) {
    folder = ctx.userFilePath;
  } else {
    folder = fwProposedUserFilePath();
  }
  const UserFilePathDialog& ask = InstalledDialog() ? InstalledDialog() : UserFilePathDialog(AskWithFolderPicker);
  for (;;) {
    if (!ask(folder)) return -1;
    if (fwCheckUserFilePath(folder, ctx) == USERPATH_OK) break;
  }
  if (folder.back() != '/') folder += '/';
  ctx.userFilePath = folder;
  ctx.relocateFlag = 1;
  return 0;
}
