// CDocTemplate: making documents with their frames and views, and the
// template's strings.
#include "platform/framework/doc_template.h"

#include <algorithm>

#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/win_app.h"

// Makes documents, and the frames and views that show them, from three runtime classes, and keeps
// the documents in a list. OpenDocumentFile joins the steps: the document is made and listed, a
// frame with its view is created on it, the document is emptied or opened, and the frame gets its
// first update last. AddDocument and RemoveDocument keep the list and each document's
// m_pDocTemplate in step, and a document closes itself with its last view only while that pointer
// is set.
CDocTemplate::CDocTemplate(UINT idResource, framework::RuntimeClass documentClass,
                           framework::RuntimeClass frameClass, framework::RuntimeClass viewClass)
    : m_nIDResource(idResource),
      m_pDocClass(documentClass),
      m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() {
  std::vector<CDocument*> documents;
  documents.swap(m_docList);
  for (CDocument* document : documents) {
    // Cleared before the delete, or ~CDocument would call RemoveDocument on a template that is
    // being destroyed.
    document->m_pDocTemplate = nullptr;
    delete document;
  }
}

bool CDocTemplate::GetDocString(QString& out, DocStringIndex index) const {
  QString full;
  if (!AfxLoadString(m_nIDResource, full)) {
    out.clear();
    return false;
  }
  return AfxExtractSubString(out, full, index);
}

void CDocTemplate::AddDocument(CDocument* document) {
  if (document->m_pDocTemplate == this) return;
  // Must come before the pointer is set below, because the old template's RemoveDocument sets it
  // to null.
  if (document->m_pDocTemplate) document->m_pDocTemplate->RemoveDocument(document);
  m_docList.push_back(document);
  document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document) {
  auto it = std::find(m_docList.begin(), m_docList.end(), document);
  // A document of another template keeps its template pointer.
  if (it == m_docList.end()) return;
  m_docList.erase(it);
  document->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CCmdTarget* object = m_pDocClass.create();
  auto* document = dynamic_cast<CDocument*>(object);
  if (!document) {
    delete object;
    return nullptr;
  }
  AddDocument(document);
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other) {
  if (!m_pFrameClass) return nullptr;
  CCmdTarget* object = m_pFrameClass.create();
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  // The context lives on the stack, so the frame may use it only during LoadFrame.
  CCreateContext context;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pCurrentDoc = document;
  context.m_pNewDocTemplate = this;
  context.m_pCurrentFrame = other;
  if (!frame->LoadFrame(m_nIDResource, nullptr, &context)) {
    delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, bool makeVisible) {
  frame->InitialUpdateFrame(document, makeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible) {
  CDocument* document = CreateNewDocument();
  if (!document) return nullptr;
  // A failure on the way must not close the document through its last view.
  const bool autoDelete = document->m_bAutoDelete;
  // If the failing frame's view left the document with the flag set, OnChangedViewList would close
  // and delete it, and the delete below would be a second one.
  document->m_bAutoDelete = false;
  CFrameWnd* frame = CreateNewFrame(document, nullptr);
  document->m_bAutoDelete = autoDelete;
  if (!frame) {
    delete document;
    return nullptr;
  }
  if (path.isEmpty()) {
    QString name;
    // Without a string the name comes back empty. The title is set before OnNewDocument, so an
    // override can still replace it.
    GetDocString(name, docName);
    document->SetTitle(name);
    if (!document->OnNewDocument()) {
      frame->DestroyWindow();  // takes a self-deleting document with it
      return nullptr;
    }
  } else {
    if (!document->OnOpenDocument(path)) {
      frame->DestroyWindow();
      return nullptr;
    }
    // Set only after the opening succeeded, so a path that failed does not reach the recent files.
    document->SetPathName(path);
  }
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}

bool CDocTemplate::IsDocumentOfClass(const CCmdTarget* object) const {
  return m_pDocClass && m_pDocClass.isKindOf(object);
}

bool CDocTemplate::IsViewOfClass(const CCmdTarget* object) const {
  return m_pViewClass && m_pViewClass.isKindOf(object);
}

void CDocTemplate::CloseAllDocuments(bool) {
  // Closing may delete documents and change the list: take them one by one.
  std::vector<CDocument*> documents = m_docList;
  for (CDocument* document : documents) {
    // Compares pointers only, since the document may already be deleted. Walking the copy also
    // ends the loop when a document without m_bAutoDelete stays listed after its close.
    if (std::find(m_docList.begin(), m_docList.end(), document) != m_docList.end()) {
      document->OnCloseDocument();
    }
  }
}

bool CDocTemplate::SaveAllModified() {
  for (CDocument* document : m_docList) {
    // The first refusal ends the round, and later documents are not asked. The loop walks the live
    // list, so a SaveModified override must not add or remove documents of this template.
    if (!document->SaveModified()) return false;
  }
  return true;
}
