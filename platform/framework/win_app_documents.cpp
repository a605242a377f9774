// CWinApp: its document templates and the opening and closing of documents.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

// The raw pointer goes straight into a unique_ptr, so the caller must hand over a template made
// with new and must not delete it. Null is ignored.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (docTemplate) m_templates.emplace_back(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const QString& path) {
  if (m_templates.empty() || path.isEmpty()) return nullptr;
  // Open documents are matched by text, so the path is first made absolute and cleaned:
  // "docs/../a.txt" below /home/u becomes "/home/u/a.txt".
  const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  for (const auto& docTemplate : m_templates) {
    for (CDocument* document : docTemplate->GetDocuments()) {
      if (document->GetPathName() != full) continue;
      for (CView* view : document->GetViews()) {
        // The first view that has a parent frame decides which frame comes forward; a document
        // without one is still the answer.
        if (CFrameWnd* frame = view->GetParentFrame()) {
          frame->ActivateFrame(-1);
          break;
        }
      }
      return document;
    }
  }
  CDocTemplate* chosen = m_templates.front().get();
  const QString suffix = QFileInfo(full).suffix();
  for (const auto& docTemplate : m_templates) {
    QString extension;
    docTemplate->GetDocString(extension, CDocTemplate::filterExt);
    // The template's extension carries its dot, so "report.TXT" is compared as ".TXT" and matches
    // ".txt". A path without a suffix stays with the first template.
    if (!suffix.isEmpty() && extension.compare(u'.' + suffix, Qt::CaseInsensitive) == 0) {
      chosen = docTemplate.get();
      break;
    }
  }
  return chosen->OpenDocumentFile(full);
}

void CWinApp::CloseAllDocuments(bool endSession) {
  for (const auto& docTemplate : m_templates) docTemplate->CloseAllDocuments(endSession);
}

void CWinApp::HideApplication() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->hide();
}

bool CWinApp::SaveAllModified() {
  for (const auto& docTemplate : m_templates) {
    // The first refusal ends the round; templates after it are not asked.
    if (!docTemplate->SaveAllModified()) return false;
  }
  return true;
}
