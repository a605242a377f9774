// CFileBrowserDialog: files or the folder shown.
#include "app/dialogs/file_browser_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/dialogs/file_dialogs.h"
#include "platform/framework/message_box.h"

namespace {

// Runs a Qt open dialog that takes files or, when the name box is empty, the folder on show.
// ShowDialog turns a folder choice into a path ending in a marker name, so that it passes through
// the base class's list of chosen files like a file. GetPathName and GetChosenPaths recognise the
// marker and cut it off again. The list from GetPathNames can still hold the marker, so code that
// needs the real folder has to ask one of those two.
constexpr int kBrowseBufferChars = 64000;

// A Qt file dialog whose Open button also takes an empty name, as a choice
// of the folder shown (Qt disables the button then; it is enabled again
// after each of the dialog's own updates).
class FolderOrFilesDialog : public QFileDialog {
 public:
  FolderOrFilesDialog(QWidget* owner, const QString& title) : QFileDialog(owner, title) {
    // The name box and button looked up below exist only in Qt's own widget dialog, not in a
    // native one.
    setOption(QFileDialog::DontUseNativeDialog);
    // This is Qt's internal object name. If no such box is found, NameEmpty stays false and the
    // dialog behaves as a plain file dialog.
    nameEdit_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = findChild<QDialogButtonBox*>();
    openButton_ = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (nameEdit_ && openButton_) {
      auto enable = [this] {
        // Queued, so that it runs after Qt's own handling of the same change, which would disable
        // the button again. The name is tested when the call runs, not when it is queued.
        QMetaObject::invokeMethod(this, [this] { if (NameEmpty()) openButton_->setEnabled(true); },
                                  Qt::QueuedConnection);
      };
      connect(nameEdit_, &QLineEdit::textChanged, this, enable);
      connect(this, &QFileDialog::directoryEntered, this, enable);
      enable();
    }
  }
  bool FolderChosen() const { return folderChosen_; }

  void accept() override {
    if (NameEmpty()) {
      folderChosen_ = true;
      // Goes past QFileDialog::accept, which would not close the dialog on an empty name.
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }

 private:
  bool NameEmpty() const { return nameEdit_ && nameEdit_->text().trimmed().isEmpty(); }

  QLineEdit* nameEdit_ = nullptr;
  QPushButton* openButton_ = nullptr;
  bool folderChosen_ = false;
};

bool IsFolderChoice(const QString& path) {
  return QFileInfo(path).fileName() == QLatin1String(CFileBrowserDialog::kFolderChoice);
}

// The folder of a folder choice: the path cut before its last separator.
QString WithoutLastPart(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  // "/home/ann/__dummyfile__" gives "/home/ann". For "/__dummyfile__" the separator is at 0 and is
  // kept, giving "/"; without a separator the result is empty.
  return slash <= 0 ? path.left(slash + 1) : path.left(slash);
}

}  // namespace

CFileBrowserDialog::CFileBrowserDialog(bool bOpenFileDialog, const QString& defExt, const QString& fileName,
                                       DWORD dwFlags, const QString& filter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, defExt, fileName, dwFlags, filter, pParentWnd) {}

CFileBrowserDialog::CFileBrowserDialog(CWnd* pParentWnd)
    : CFileBrowserDialog(true, QStringLiteral("*.*"), {}, kBrowseFlags,
                         fwLoadFileDialogFamily(FAMILY_BROWSE_FILES).filter, pParentWnd) {
  m_ofn.title = fwLoadFileDialogFamily(FAMILY_BROWSE_FILES).openTitle;
  m_ofn.nMaxFile = kBrowseBufferChars;
}

QString CFileBrowserDialog::GetPathName() const {
  const QString path = CFileDialog::GetPathName();
  return IsFolderChoice(path) ? WithoutLastPart(path) : path;
}

QStringList CFileBrowserDialog::GetChosenPaths() const {
  // Works on a local list, so the marker stays in what the base class stores.
  QStringList paths = GetPathNames();
  for (QString& path : paths) {
    if (IsFolderChoice(path)) path = WithoutLastPart(path);
  }
  return paths;
}

INT_PTR CFileBrowserDialog::ShowDialog(QWidget* owner) {
  FolderOrFilesDialog dialog(owner, m_ofn.title);
  if (!m_ofn.initialDir.isEmpty()) dialog.setDirectory(m_ofn.initialDir);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  QStringList nameFilters;
  for (const framework::FileFilter& filter : GetFilters()) nameFilters.append(framework::QtNameFilter(filter));
  if (!nameFilters.isEmpty()) {
    dialog.setNameFilters(nameFilters);
    // The stored index counts from 1: 0 is treated as 1, and an index past the end falls back to
    // the first filter.
    dialog.selectNameFilter(nameFilters.value(std::max(m_ofn.nFilterIndex, 1) - 1, nameFilters.first()));
  }
  if (!GetInitialFileName().isEmpty()) dialog.selectFile(GetInitialFileName());
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  // Back to counting from 1; a filter that is not in the list gives -1 + 1 = 0.
  m_ofn.nFilterIndex = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1;
  if (dialog.FolderChosen()) {
    // The marker is only text added to the folder's path; no file of that name has to exist.
    SetChosenFiles({dialog.directory().absoluteFilePath(QLatin1String(kFolderChoice))});
  } else {
    SetChosenFiles(dialog.selectedFiles());
  }
  return IDOK;
}
