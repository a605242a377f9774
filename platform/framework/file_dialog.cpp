// CFileDialog: filter texts, the Qt file dialog, and the chosen names.
#include "platform/framework/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/framework/message_box.h"

namespace framework {

// Turns a filter text into filters, runs Qt's file dialog with them and keeps the chosen paths.
// ParseFileFilter runs once, in the constructor; ShowDialog then turns the filters into Qt's form
// and passes the selection to SetChosenFiles, which may add the default extension. AfterChoice has
// the last word: it refuses an empty choice or one longer than nMaxFile. The path getters are all
// worked out from m_chosen, so they describe the latest choice stored there.
std::vector<FileFilter> ParseFileFilter(const QString& text) {
  std::vector<FileFilter> filters;
  if (text.isEmpty()) return filters;
  const QChar separator = text.back() == QLatin1Char('@') ? QLatin1Char('@') : QLatin1Char('|');
  const QStringList parts = text.split(separator);
  // The text ends with the separator doubled: the last two parts are empty.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // "Text Files (*.txt)@*.txt@@" splits into four parts, the last two empty; the empty
    // description at index 2 ends the list.
    if (parts[i].isEmpty()) break;
    FileFilter filter{parts[i], {}};
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      if (!pattern.trimmed().isEmpty()) filter.patterns.append(pattern.trimmed());
    }
    // A description without a usable pattern ends the parsing, and the filters read before it are
    // kept.
    if (filter.patterns.isEmpty()) break;
    filters.push_back(filter);
  }
  return filters;
}

// Qt reads the patterns from the parentheses, so those the description brought along are cut off
// first: "All Files (*.*)" with "*.*" becomes "All Files (*)".
QString QtNameFilter(const FileFilter& filter) {
  static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QString description = filter.description;
  description.remove(ownPatterns);
  // "*.*" is every file, also those without a dot in their name.
  QStringList patterns = filter.patterns;
  for (QString& pattern : patterns) {
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
  }
  // The two-argument arg() fills both places in one pass, so a "%2" inside a description is not
  // taken for a place to fill.
  return QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
}

}  // namespace framework

CFileDialog::CFileDialog(bool bOpenFileDialog, const QString& defExt, const QString& fileName, DWORD dwFlags,
                         const QString& filter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd),
      m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(defExt),
      m_strFileName(fileName),
      m_filters(framework::ParseFileFilter(filter)) {
  m_ofn.Flags = dwFlags;
}

// Gives an empty string when nothing is chosen, rather than reading past the list.
QString CFileDialog::GetPathName() const { return m_chosen.value(0); }

QString CFileDialog::GetFileName() const { return QFileInfo(GetPathName()).fileName(); }

// The last dot decides, here and in GetFileTitle: "data.tar.gz" has the extension "gz" and the
// title "data.tar".
QString CFileDialog::GetFileExt() const {
  const QString name = GetFileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

QString CFileDialog::GetFileTitle() const {
  const QString name = GetFileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString CFileDialog::GetFolderPath() const {
  return m_chosen.isEmpty() ? QString() : QFileInfo(GetPathName()).absolutePath();
}

void CFileDialog::SetChosenFiles(const QStringList& paths) {
  m_chosen = paths;
  // A Save name typed without an extension takes the default one (a
  // pattern such as "*.*" is none).
  const bool plainExtension = !m_strDefExt.isEmpty() && !m_strDefExt.contains(QLatin1Char('*')) &&
                              !m_strDefExt.contains(QLatin1Char('?'));
  if (m_bOpenFileDialog || !plainExtension) return;
  // Looks for a dot in the file name alone, so a dot in a folder's name does not count: with
  // "txt", "/a.b/report" becomes "/a.b/report.txt", while "report.doc" stays as it is.
  for (QString& path : m_chosen) {
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) path += QLatin1Char('.') + m_strDefExt;
  }
}

INT_PTR CFileDialog::AfterChoice(INT_PTR result) {
  m_error = 0;
  if (m_chosen.isEmpty()) return IDCANCEL;
  if (m_ofn.nMaxFile <= 0) return result;
  // The original's buffer: one path and its end; several files: the
  // folder, each name, each ended, and one more end.
  qsizetype needed = m_chosen.first().size() + 1;
  // "/tmp/a.txt" alone needs 10 + 1 = 11. Together with "/tmp/b.txt" it is 4 + 2 for the folder
  // and 5 + 1 for each name, 18 in all, so an nMaxFile of 17 refuses the pair.
  if (m_chosen.size() > 1) {
    needed = GetFolderPath().size() + 2;
    for (const QString& path : m_chosen) needed += QFileInfo(path).fileName().size() + 1;
  }
  if (needed <= m_ofn.nMaxFile) return result;
  m_error = FNERR_BUFFERTOOSMALL;
  // Emptied so that the getters do not hand out a choice that was answered with IDCANCEL.
  m_chosen.clear();
  return IDCANCEL;
}

INT_PTR CFileDialog::ShowDialog(QWidget* owner) {
  QFileDialog dialog(owner, m_ofn.title, m_ofn.initialDir);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (m_bOpenFileDialog) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (m_ofn.Flags & OFN_ALLOWMULTISELECT) {
      dialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
      dialog.setFileMode((m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    if (!m_strDefExt.contains(QLatin1Char('*'))) dialog.setDefaultSuffix(m_strDefExt);
  }
  QStringList nameFilters;
  for (const framework::FileFilter& filter : m_filters) nameFilters.append(framework::QtNameFilter(filter));
  if (!nameFilters.isEmpty()) {
    dialog.setNameFilters(nameFilters);
    // nFilterIndex counts from 1: zero and below are taken as 1, and an index past the end falls
    // back to the first filter.
    dialog.selectNameFilter(nameFilters.value(std::max(m_ofn.nFilterIndex, 1) - 1, nameFilters.first()));
  }
  if (!m_strFileName.isEmpty()) dialog.selectFile(m_strFileName);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  // indexOf gives -1 for no match, so without filters the index comes back as 0.
  m_ofn.nFilterIndex = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1;
  SetChosenFiles(dialog.selectedFiles());
  return IDOK;
}
