// The program's main frame: the MDI frame that holds the textbase windows,
// the menu bar and the bars. Here: what start-up and shut-down need of it
// (the status bar in its no-textbase layout, the no-textbase menu, its idle
// text, its placement kept as kind 128).
#pragma once

#include "app/frames/menu_bars.h"
#include "app/frames/tng_toolbar.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/status_bar.h"

class QMenu;

// The main frame's resources (menu, accelerators, title); also its
// placement's kind.
constexpr UINT IDR_MAINFRAME = 128;
// The menu bar shown while no textbase window is active.
constexpr UINT IDR_NO_TEXTBASE_BAR = 188;

class CMainFrame : public CMDIFrameWnd {
 public:
  // Shows the no-textbase menu bar and status layout 0 when no view is
  // active; answers 1 when it changed the menu bar. Nothing while the
  // application is closing.
  int SetNoDocumentMenu();
  // Applies the saved placement of kind 128 and shows the frame.
  void RestorePlacement();
  // Keeps the placement of kind 128, then destroys the frame.
  bool DestroyWindow() override;

  int GetStatusMode() const { return m_nStatusMode; }
  UINT GetMenuBarId() const { return m_nMenuBarId; }
  CStatusBar& GetStatusBar() { return m_wndStatusBar; }

  // --- menus and bars (menu_bars.h, tng_toolbar.h, accelerators.h) ---
  // The loaded popups and the menu bar of every window kind.
  CMenuBars& GetMenus() { return m_menuBars; }
  CTNGToolBar& GetMainToolBar() { return m_wndToolBar; }
  // The Window popup, which every bar shares.
  QMenu* GetWindowMenuPopup(QMenu* menu) override;
  // Keys of the accelerator tables become commands.
  bool PreTranslateMessage(MSG* msg) override;

 protected:
  int OnCreate();
  void OnClose();
  LRESULT OnShowIdleText(WPARAM wParam, LPARAM lParam);
  void OnCustomizeMainToolbar();

  DECLARE_MESSAGE_MAP()

 private:
  CStatusBar m_wndStatusBar;
  CTNGToolBar m_wndToolBar;
  CMenuBars m_menuBars{this};
  int m_nStatusMode = -1;   // status layout; -1 before the first
  UINT m_nMenuBarId = IDR_MAINFRAME;
};
