// CViewTextFileDoc: the document of window kind 145 (a report file shown
// read-only): it carries the file's path and nothing else; its view reads
// the file. Opening one never puts the file into the recent-file list, which
// holds textbases.
#pragma once

#include "platform/framework/document.h"

class CViewTextFileDoc : public CDocument {
 public:
  // The path the document was opened with; empty for a new one.
  const QString& GetFilePath() const { return m_strFilePath; }

  // Keeps the path; the file is not read here.
  bool OnOpenDocument(const QString& path) override;
  // The base's, never adding to the recent-file list.
  void SetPathName(const QString& path, bool addToMRU = true) override;

 private:
  QString m_strFilePath;
};
