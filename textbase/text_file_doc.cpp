// CViewTextFileDoc: a text file's path for its view.
#include "textbase/text_file_doc.h"

bool CViewTextFileDoc::OnOpenDocument(const QString& path) {
  m_strFilePath = path;
  return true;
}

void CViewTextFileDoc::SetPathName(const QString& path, bool) { CDocument::SetPathName(path, false); }
