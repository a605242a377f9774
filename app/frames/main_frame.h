// The program's main frame: the MDI frame that holds the textbase windows,
// the menu bar and the bars.
#pragma once

#include "platform/framework/mdi_frame_wnd.h"

// The main frame's resources (menu, accelerators, title).
constexpr UINT IDR_MAINFRAME = 128;

class CMainFrame : public CMDIFrameWnd {
 protected:
  int OnCreate();

  DECLARE_MESSAGE_MAP()
};
