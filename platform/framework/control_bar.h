// CControlBar: a bar along the edge of a frame (a toolbar or the status
// bar), known to its frame by its id. Bars are members of the frame object
// that makes them and go with its window; they never delete themselves.
#pragma once

#include "platform/framework/wnd.h"

class CControlBar : public CWnd {
 public:
  UINT GetDlgCtrlID() const { return m_nID; }
  // The bar is not hidden itself (it may still be out of sight while its
  // frame is).
  bool IsVisible() const;

 protected:
  UINT m_nID = 0;
};
