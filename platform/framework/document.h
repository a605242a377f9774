// CDocument: the data behind one or more views, and a stop on the command
// route (after the active view that shows it).
#pragma once

#include <vector>

#include "platform/framework/cmd_target.h"

class CView;

class CDocument : public CCmdTarget {
 public:
  // The views forget the document, and the application stops routing
  // commands to it.
  ~CDocument() override;

  // A view shows one document; adding it here takes it from the one it
  // showed before.
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return m_viewList; }

 private:
  std::vector<CView*> m_viewList;
};
