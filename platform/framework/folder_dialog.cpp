// CFolderDialog over QFileDialog.
#include "platform/framework/folder_dialog.h"

#include <QFileDialog>

#include "platform/framework/message_box.h"

// Runs Qt's folder chooser and stores the first folder selected in m_strFolder, which AfterChoice
// then checks.
CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_strTitle(title), m_strInitialFolder(initialFolder) {}

INT_PTR CFolderDialog::ShowDialog(QWidget* owner) {
  QFileDialog dialog(owner, m_strTitle, m_strInitialFolder);
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  m_strFolder = dialog.selectedFiles().first();
  return IDOK;
}

// The folder may also come from SetFolderPath instead of ShowDialog, so an accepted answer with no
// folder set is turned into IDCANCEL here.
INT_PTR CFolderDialog::AfterChoice(INT_PTR result) { return m_strFolder.isEmpty() ? IDCANCEL : result; }
