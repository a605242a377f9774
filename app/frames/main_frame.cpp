// The main frame's creation.
#include "app/frames/main_frame.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CMainFrame::OnCreate() {
  if (CMDIFrameWnd::OnCreate() == -1) return -1;
  // The frame's own menu until the menu tables exist: File > Exit.
  QMenu* file = GetMenuBar()->addMenu(QStringLiteral("&File"));
  framework::AddCommand(file, ID_APP_EXIT, QStringLiteral("E&xit\tAlt+F4"));
  GetMainWindow()->resize(900, 640);
  return 0;
}
