// CView: a window that shows a document inside a frame. Commands reach the
// active view first, then its document. A view becomes its frame's active
// view when it (or a widget inside it) takes the focus.
//
// A view made by a document template gets its first update once its frame
// is complete (WM_INITIALUPDATE, OnInitialUpdate); later changes of the
// document reach it through OnUpdate (CDocument::UpdateAllViews).
#pragma once

#include "platform/framework/wnd.h"

class CDocument;

class CView : public CWnd {
 public:
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  // The view's own map, then its document's route.
  bool OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) override;

  // The first update, after the frame and its bars are made. By default an
  // OnUpdate with no sender and no hint.
  virtual void OnInitialUpdate();
  // The document changed (UpdateAllViews from `sender`, or the first
  // update). By default the view is repainted.
  virtual void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject);

 protected:
  // A widget that takes the focus; in a frame without a central widget it
  // becomes the central widget.
  QWidget* CreateWidget(QWidget* parent) override;
  // Puts a view's widget into its frame: the frame's central widget when it
  // has none yet. For views that make another widget.
  static void PlaceInFrame(QWidget* widget, QWidget* parent);
  // Leaves the document and deletes the view.
  void PostNcDestroy() override;

  LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};
