// Document templates: one per window kind. A template is keyed by its
// numeric resource id (the window kind), makes documents, frames and views
// of the classes it was given, and keeps the documents it made. Many
// templates may make frames on the same document class: the document then
// shows windows of many kinds, each made through its kind's template with
// CreateNewFrame and InitialUpdateFrame.
//
// The template's document strings are the string-table entry of its id:
// "window title\ndocument name\nnew-file name\nfilter name\nfilter
// extension\nfile type id\nfile type name".
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/framework/cmd_target.h"
#include "platform/framework/runtime_class.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;

// What a frame needs to make its view while it is being created.
struct CCreateContext {
  framework::RuntimeClass m_pNewViewClass;  // the view to make; none for no view
  CDocument* m_pCurrentDoc = nullptr;       // the document the view shows
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;     // the frame the new one copies, when any
};

class CDocTemplate : public CCmdTarget {
 public:
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };

  // Deletes the documents it still holds.
  ~CDocTemplate() override;

  UINT GetResourceId() const { return m_nIDResource; }
  // One part of the template's string; false (and `out` emptied) when the
  // string or the part is missing.
  bool GetDocString(QString& out, DocStringIndex index) const;

  const std::vector<CDocument*>& GetDocuments() const { return m_docList; }
  virtual void AddDocument(CDocument* document);
  virtual void RemoveDocument(CDocument* document);

  // A new document of the template's class, added to the template; null
  // when the class makes something else.
  virtual CDocument* CreateNewDocument();
  // A new frame of the template's class with a view of its class on
  // `document`, created in the application's main window (not yet shown,
  // no initial update). Null when it cannot be made.
  virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
  // The frame's first update: its views get WM_INITIALUPDATE and the frame
  // is shown and activated, only when `makeVisible`.
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, bool makeVisible = true);

  // A new document of the template with its frame: an empty one
  // (OnNewDocument) when `path` is empty, else opened from the path
  // (OnOpenDocument, then SetPathName with the path). Null, with the
  // document and frame gone again, when that fails.
  virtual CDocument* OpenDocumentFile(const QString& path, bool makeVisible = true);

  // Whether `object` is of the template's document or view class.
  bool IsDocumentOfClass(const CCmdTarget* object) const;
  bool IsViewOfClass(const CCmdTarget* object) const;
  // The template makes its views of another class from now on (a test's
  // stand-in for a window not built yet).
  void SetViewClass(framework::RuntimeClass viewClass) { m_pViewClass = viewClass; }

  // Closes every document of the template (OnCloseDocument).
  void CloseAllDocuments(bool endSession);
  // Whether every document may leave its changes (SaveModified).
  bool SaveAllModified();

 protected:
  CDocTemplate(UINT idResource, framework::RuntimeClass documentClass,
               framework::RuntimeClass frameClass, framework::RuntimeClass viewClass);

  UINT m_nIDResource;
  framework::RuntimeClass m_pDocClass;
  framework::RuntimeClass m_pFrameClass;
  framework::RuntimeClass m_pViewClass;
  std::vector<CDocument*> m_docList;
};

// The template of a multiple-document program: any number of documents,
// each in as many child frames as it likes.
class CMultiDocTemplate : public CDocTemplate {
 public:
  CMultiDocTemplate(UINT idResource, framework::RuntimeClass documentClass,
                    framework::RuntimeClass frameClass, framework::RuntimeClass viewClass)
      : CDocTemplate(idResource, documentClass, frameClass, viewClass) {}
};
