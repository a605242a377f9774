// CFileDialog: asks for files to open or a file to save, over QFileDialog
// (Qt's own, not the desktop's, so it looks and behaves the same
// everywhere and can be driven in tests).
//
// The filter text is pairs of a description and its patterns, each ended by
// one separator character, the list ended by the separator doubled:
// "Text Files (*.txt)@*.txt@All Files (*.*)@*.*@@". The program's own texts
// use "@" (where the original had a NUL), others "|"; the separator is read
// from the end of the text. Patterns are separated by ";".
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/framework/common_dialog.h"

// Flags (m_ofn.Flags).
enum : DWORD {
  OFN_READONLY = 0x1,
  OFN_OVERWRITEPROMPT = 0x2,      // Save: ask before replacing a file
  OFN_HIDEREADONLY = 0x4,
  OFN_ALLOWMULTISELECT = 0x200,   // Open: several files
  OFN_PATHMUSTEXIST = 0x800,
  OFN_FILEMUSTEXIST = 0x1000,     // Open: only existing files
  OFN_SHAREAWARE = 0x4000,
  OFN_NOREADONLYRETURN = 0x8000,
  OFN_SHOWHELP = 0x10,
  OFN_EXPLORER = 0x80000,
};

// Extended error after IDCANCEL (GetError).
enum : DWORD { FNERR_BUFFERTOOSMALL = 0x3003 };

namespace framework {

struct FileFilter {
  QString description;   // as shown
  QStringList patterns;  // "*.add", "*.dmp"
  bool operator==(const FileFilter&) const = default;
};

// The pairs of a filter text (see above); an incomplete last pair is left
// out.
std::vector<FileFilter> ParseFileFilter(const QString& text);
// A filter as QFileDialog takes it: "Description (*.a *.b)"; a description
// that ends in its own parenthesised patterns gets the real ones there, and
// "*.*" becomes "*" (every file, with or without an extension).
QString QtNameFilter(const FileFilter& filter);

}  // namespace framework

class CFileDialog : public CCommonDialog {
 public:
  CFileDialog(bool bOpenFileDialog, const QString& defExt = {}, const QString& fileName = {},
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const QString& filter = {},
              CWnd* pParentWnd = nullptr);

  const char* Kind() const override { return "file dialog"; }

  // What is asked; the caller may change it before DoModal.
  struct Options {
    DWORD Flags = 0;
    QString title;        // empty: "Open" or "Save As"
    QString initialDir;   // empty: the current folder
    int nFilterIndex = 1;  // 1-based; in: shown first, out: the one chosen
    // Characters the chosen names may take, counted as the original's file
    // buffer holds them (several files: the folder, then each name, each
    // with one character more, and one at the end); 0: no limit. A choice
    // that does not fit answers IDCANCEL with FNERR_BUFFERTOOSMALL.
    int nMaxFile = 0;
  } m_ofn;

  bool IsOpenDialog() const { return m_bOpenFileDialog; }
  const std::vector<framework::FileFilter>& GetFilters() const { return m_filters; }
  const QString& GetDefExt() const { return m_strDefExt; }
  const QString& GetInitialFileName() const { return m_strFileName; }

  // The choice. GetPathName is the (first) file's full path; the others are
  // its parts: name with extension, extension without the dot, name
  // without extension, folder.
  virtual QString GetPathName() const;
  virtual QString GetFileName() const;
  virtual QString GetFileExt() const;
  virtual QString GetFileTitle() const;
  QString GetFolderPath() const;
  // Every file chosen (several with OFN_ALLOWMULTISELECT).
  const QStringList& GetPathNames() const { return m_chosen; }
  // FNERR_BUFFERTOOSMALL after a choice that did not fit, else 0.
  DWORD GetError() const { return m_error; }

  // Sets the files chosen, as the dialog (or a test's responder) does. In a
  // Save dialog a name without an extension gets the default one.
  void SetChosenFiles(const QStringList& paths);

 protected:
  INT_PTR ShowDialog(QWidget* owner) override;
  INT_PTR AfterChoice(INT_PTR result) override;

 private:
  bool m_bOpenFileDialog;
  QString m_strDefExt;
  QString m_strFileName;
  std::vector<framework::FileFilter> m_filters;
  QStringList m_chosen;
  DWORD m_error = 0;
};
