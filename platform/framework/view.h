// CView: a window that shows a document inside a frame. Commands reach the
// active view first, then its document. A view becomes its frame's active
// view when it (or a widget inside it) takes the focus.
#pragma once

#include "platform/framework/wnd.h"

class CDocument;

class CView : public CWnd {
 public:
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  // The view's own map, then its document's route.
  bool OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) override;

 protected:
  // A widget that takes the focus; in a frame without a central widget it
  // becomes the central widget.
  QWidget* CreateWidget(QWidget* parent) override;
  // Leaves the document and deletes the view.
  void PostNcDestroy() override;

 private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};
