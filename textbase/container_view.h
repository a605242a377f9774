// CFvarTNGView: the view of the main template (129), which the framework
// makes with every textbase document it opens. It stood for a container of
// other programs' embedded objects, which this platform does not have: its
// frame is never shown, and the document closes it with its other windows
// once the textbase is open.
#pragma once

#include "platform/framework/view.h"

class CFvarTNGView : public CView {
 public:
  void OnInitialUpdate() override;
};
