// The user file directory: the folder of the user's own files (user files of
// textbases, settings, stores). It must exist and be writable; the user is
// asked for one when it is not set or not usable.
#pragma once

#include <functional>
#include <string>

class CAppContext;
class CTX;

// fwCheckUserFilePath answers.
enum : int {
  USERPATH_OK = 0,
  USERPATH_NOT_WRITABLE = -1,
  USERPATH_MISSING = -4,  // empty, or not an existing folder
};

// Whether `folder` can be the user file directory: 0, or -4 (empty: no
// message; not a folder: message 16560) or -1 (not writable: 16649).
int fwCheckUserFilePath(const std::string& folder, CTX& ctx);

// The folder proposed to a user who has none yet: "Trellic" in the user's
// data folder (empty when there is no such folder). Nothing is made.
std::string fwProposedUserFilePath();

// Makes sure a usable user file path is set, asking the user for one when it
// is not: 0 when set (a chosen folder is stored with its trailing '/' and
// the relocate flag set), -1 when the user gave up.
int fwPromptUserFilePath(CAppContext& ctx);

// The dialog that asks for the user file directory: shows `folder` as the
// proposal and answers true with the chosen folder in it, false on Cancel.
using UserFilePathDialog = std::function<bool(std::string& folder)>;
// Installs the dialog (the preferences' user-file-directory dialog); an
// empty function puts the plain folder picker back.
void fwSetUserFilePathDialog(UserFilePathDialog dialog);
