// CDocument: its views, title and path, and its close.
#include "platform/framework/document.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/framework/doc_template.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

CDocument::~CDocument() {
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
  if (CWinApp* app = AfxGetApp(); app && app->GetCommandDocument() == this) {
    app->SetCommandDocument(nullptr);
  }
}

void CDocument::AddView(CView* view) {
  if (view->m_pDocument == this) return;
  if (view->m_pDocument) view->m_pDocument->RemoveView(view);
  m_viewList.push_back(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  view->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // Only a document a template made belongs to the framework; any other
  // belongs to its maker.
  if (m_viewList.empty() && m_bAutoDelete && m_pDocTemplate) OnCloseDocument();
}

void CDocument::SetTitle(const QString& title) {
  m_strTitle = title;
  for (CView* view : m_viewList) {
    if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(true);
  }
}

void CDocument::SetPathName(const QString& path, bool addToMRU) {
  m_strPathName = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  SetTitle(QFileInfo(m_strPathName).fileName());
  if (CWinApp* app = AfxGetApp(); app && addToMRU) app->AddToRecentFileList(m_strPathName);
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CCmdTarget* hintObject) {
  // A view's update may close another view: walk a copy.
  const std::vector<CView*> views = m_viewList;
  for (CView* view : views) {
    if (view != sender && std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) {
      view->OnUpdate(sender, hint, hintObject);
    }
  }
}

bool CDocument::OnNewDocument() {
  m_strPathName.clear();
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnOpenDocument(const QString&) {
  SetModifiedFlag(false);
  return true;
}

void CDocument::OnCloseDocument() {
  // Destroying the last frame would close the document again from inside
  // this loop: auto-delete waits until the frames are gone.
  const bool autoDelete = m_bAutoDelete;
  m_bAutoDelete = false;
  while (!m_viewList.empty()) {
    CView* view = m_viewList.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && frame->DestroyWindow()) continue;
    RemoveView(view);  // a view outside any frame only leaves the document
  }
  m_bAutoDelete = autoDelete;
  if (m_bAutoDelete && m_pDocTemplate) delete this;
}

bool CDocument::CanCloseFrame(CFrameWnd* frame) {
  for (CView* view : m_viewList) {
    if (view->GetParentFrame() != frame) return true;  // another frame still shows it
  }
  return SaveModified();
}

bool CDocument::SaveModified() { return true; }
