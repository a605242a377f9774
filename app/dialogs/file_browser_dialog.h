// CFileBrowserDialog: the Browse Files dialog. An Open dialog for several
// files that also accepts an empty name: the user then chooses the folder
// shown, and GetPathName answers that folder (without a trailing
// separator). The document's Browse Files command makes it for one run and
// pastes the chosen paths into the edit box that asked (its target).
#pragma once

#include <QStringList>

#include "platform/framework/file_dialog.h"

class CBrowserTarget;

class CFileBrowserDialog : public CFileDialog {
 public:
  // The name the dialog puts in for a choice of the folder itself.
  static constexpr char kFolderChoice[] = "__dummyfile__";
  // What the Browse Files command asks for: Open, any extension,
  // OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST |
  // OFN_FILEMUSTEXIST | OFN_SHAREAWARE, title 12291, filter 12419, and
  // names of up to 64000 characters.
  static constexpr DWORD kBrowseFlags = 0x5A04;

  CFileBrowserDialog(bool bOpenFileDialog, const QString& defExt, const QString& fileName, DWORD dwFlags,
                     const QString& filter, CWnd* pParentWnd = nullptr);
  // The dialog as the Browse Files command asks it: Open, default
  // extension "*.*", the browse flags, family 12291's title and filter.
  explicit CFileBrowserDialog(CWnd* pParentWnd);

  // The edit box the chosen paths go to; not owned.
  void SetTarget(CBrowserTarget* target) { m_pTarget = target; }
  CBrowserTarget* GetTarget() const { return m_pTarget; }

  // The chosen path; the folder when the folder itself was chosen. The
  // name, extension and title of the base class follow from it.
  QString GetPathName() const override;
  // Every chosen path, the folder in place of a choice of the folder.
  QStringList GetChosenPaths() const;

 protected:
  // The Qt dialog, which also accepts an empty name.
  INT_PTR ShowDialog(QWidget* owner) override;

 private:
  CBrowserTarget* m_pTarget = nullptr;
};
