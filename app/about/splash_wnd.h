// CSplashWnd: the picture shown while the program starts. It closes after
// seven seconds, at the end of start-up, or at the first key or mouse-button
// press, which it swallows; closing always waits 2.5 seconds first, so that
// the picture is seen also when start-up is quick.
#pragma once

#include "platform/framework/wnd.h"

class CSplashWnd : public CWnd {
 public:
  enum : UINT { IDB_SPLASH = 5437 };

  // Makes the splash window, centred, over `mainFrame` and shows it; null
  // when its picture cannot be loaded (start-up goes on without one).
  static CSplashWnd* ShowSplash(CWnd* mainFrame);

  // Waits, then destroys the window if it is still there. A wait already
  // under way is not waited again.
  void HideSplash();
  // The application's filter, before anything else: a key or mouse-button
  // press hides the window and is swallowed (true). Once the window is gone
  // nothing is swallowed.
  bool FilterMessage(const MSG* msg);

  // The wait of HideSplash in milliseconds: 2500, or the number in the
  // environment variable QUILLON_SPLASH_WAIT_MS (tests set 0).
  static int HideWait();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  int OnCreate();
  void OnTimer(UINT_PTR id);

  DECLARE_MESSAGE_MAP()

 private:
  enum : UINT { TIMER_SPLASH = 3, SPLASH_TIME_MS = 7000 };
  bool m_bHiding = false;
};
