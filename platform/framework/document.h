// CDocument: the data behind one or more views, and a stop on the command
// route (after the active view that shows it). A document made by a
// template knows it; it has a title (shown in its frames' captions), the
// path it was opened from, a modified flag, and a life that by default ends
// when its last frame closes.
#pragma once

#include <QString>
#include <vector>

#include "platform/framework/cmd_target.h"

class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
 public:
  // The views forget the document, its template forgets it, and the
  // application stops routing commands to it.
  ~CDocument() override;

  // A view shows one document; adding it here takes it from the one it
  // showed before.
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return m_viewList; }

  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  const QString& GetTitle() const { return m_strTitle; }
  // Sets the title and the captions of the frames that show it.
  virtual void SetTitle(const QString& title);
  const QString& GetPathName() const { return m_strPathName; }
  // Remembers the path (made absolute), makes its file name the title and,
  // with addToMRU, puts it at the top of the application's recent files.
  virtual void SetPathName(const QString& path, bool addToMRU = true);

  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

  // Calls OnUpdate of every view but `sender` with the hint.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CCmdTarget* hintObject = nullptr);

  // A new, empty document: true by default.
  virtual bool OnNewDocument();
  // Opening from a path: true by default (the document reads nothing
  // itself); false makes the opening fail and the document go.
  virtual bool OnOpenDocument(const QString& path);
  // Closing: destroys every frame that shows the document, then deletes a
  // document its template made when m_bAutoDelete is set.
  virtual void OnCloseDocument();
  // Whether `frame` may close. Only the last frame of the document asks
  // SaveModified.
  virtual bool CanCloseFrame(CFrameWnd* frame);
  // Whether the document's unsaved changes may be left: true by default,
  // since the framework saves nothing itself; a document that keeps unsaved
  // data overrides it to ask or save.
  virtual bool SaveModified();

  // The view list changed; when the last view of a document its template
  // made went and m_bAutoDelete is set, the document closes.
  virtual void OnChangedViewList();

  bool m_bAutoDelete = true;  // a template's document deletes itself when it closes

 private:
  friend class CDocTemplate;

  std::vector<CView*> m_viewList;
  CDocTemplate* m_pDocTemplate = nullptr;
  QString m_strTitle;
  QString m_strPathName;
  bool m_bModified = false;
};
