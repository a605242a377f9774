// CFolderDialog: asks for a folder of the file system, over QFileDialog in
// folder mode.
#pragma once

#include <QString>

#include "platform/framework/common_dialog.h"

class CFolderDialog : public CCommonDialog {
 public:
  explicit CFolderDialog(const QString& title = {}, const QString& initialFolder = {},
                         CWnd* pParentWnd = nullptr);

  const char* Kind() const override { return "folder dialog"; }

  const QString& GetTitle() const { return m_strTitle; }
  const QString& GetInitialFolder() const { return m_strInitialFolder; }
  // The folder chosen (an absolute path, as the file system names it).
  const QString& GetFolderPath() const { return m_strFolder; }
  // Sets the folder chosen, as the dialog (or a test's responder) does.
  void SetFolderPath(const QString& folder) { m_strFolder = folder; }

 protected:
  INT_PTR ShowDialog(QWidget* owner) override;
  INT_PTR AfterChoice(INT_PTR result) override;

 private:
  QString m_strTitle;
  QString m_strInitialFolder;
  QString m_strFolder;
};
