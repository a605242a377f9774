// CUserPrefGeneral: the General page of Tools > Options (template 2827):
// dates, the recent-file list, empty textbases, saving elements, the print
// form, silent passwords and the user file directory, which it checks and,
// after OK, moves with the user's files.
#pragma once

#include <QString>
#include <string>

#include "platform/framework/property_page.h"

class CAppContext;
class CTX;
struct USERPREFS;

class CUserPrefGeneral : public CPropertyPage {
 public:
  enum : UINT { IDD = 2827, HELP_TOPIC = 2403 };
  explicit CUserPrefGeneral(CAppContext& ctx);

  void Load(const USERPREFS& prefs);
  void Store(USERPREFS& prefs) const;
  QString GetFolder() const { return m_strFolder; }

  // Whether `folder` can become the user file directory; each refusal has
  // told the user why. An empty folder is refused (105). A folder that
  // exists must take a test file when `testExisting` (else 16649 names it;
  // the folder is left alone). A missing folder is offered to be made
  // (16572, No refuses), or made without the question when the user has
  // agreed to it already (`agreed`), then must take the test file (16573
  // when it cannot be made or written, and a folder made here is removed
  // again).
  static bool ValidateFolder(CTX& ctx, const std::string& folder, bool testExisting, bool agreed = false);
  // The user file directory before the sheet: the registry's UserFilePath,
  // else the context's folder, else "Trellic/" in the user's data folder
  // (made when missing), else "Trellic/" in the home folder.
  static std::string GetStoredUserFilePath(const CAppContext& ctx);
  // Copies one file from the old folder to the new one unless the new one
  // has it already (or the copy fails): then false, with the file's path in
  // the new folder in `notCopied`.
  static bool CopyUserFile(CTX& ctx, const std::string& oldFolder, const std::string& newFolder,
                           const std::string& name, std::string& notCopied);
  // Makes `newFolder` the user file directory when it differs from the
  // stored one: copies the user's files (settings, stores, logs, user files
  // of textbases, the spelling dictionary, help) that the new folder lacks,
  // says so (21458 naming a file not copied, else 106), takes the folder into
  // the context and the registry, and moves the spelling dictionary's folder
  // along unless it lies elsewhere. The old files stay.
  static void MoveUserFiles(CAppContext& ctx, const std::string& newFolder);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The recent-file box: checked exactly when the count is not 0.
  void UpdateControls();
  void OnRecentFiles();
  void OnCountChanged();
  void OnBrowse();

  DECLARE_MESSAGE_MAP()

 private:
  CAppContext& m_ctx;
  int m_bLongDate = 0;
  int m_bNewEntry = 0;
  int m_nRecentFiles = 4;
  int m_bEmptyNotify = 0;
  int m_bSavePublic = 0;
  int m_nPrintUsing = 0;       // row: PrintUsingOpt
  int m_bPrintUsingAlways = 0;
  int m_nPrimary = 0;          // row: SilentP - 1
  int m_nSecondary = 0;        // row: the secondary password prompt
  uint8_t m_storedSilentP = 1;
  QString m_strFolder;
  bool m_bInitialized = false;
};
