// CSearchMenu: the run-time menu screen window. It shows a menu-screen
// file (CSearchMenuDesignViewHelper::OpenMenuScreenFile) and runs the box
// the user clicks or presses Enter on: a textbase box opens its textbase
// (CFvarTNGApp::OpenMenuLineTextbase), a menu-screen box its menu screen in
// a window of its own (CFvarTNGDoc::OpenMenuScreenWindow). Made from
// template 140: the start-up menu screen is kind 140, every menu screen a
// box opens is kind 163, one window per menu file, keyed by the hash of its
// file name (the window's sub-id).
#pragma once

#include <memory>

#include "app/frames/child_frame_view.h"
#include "forms/surface/search_menu_design_view_helper.h"
#include "platform/framework/scroll_view.h"
#include "forms/document_window.h"

class CSearchMenu;
class QObject;

// Commands of the menu screen window.
enum : UINT {
  ID_MENU_REFRESH = 32857,          // Window > Refresh (F9)
  ID_MENU_DESIGN = 32848,           // Menu Screens > Design...
  ID_MENU_DISPLAY_CURRENT = 32979,  // Menu Screens > Display Current
  ID_MENU_GO_TO_BOX = 32789,
  ID_MENU_INSERT_DATE = 32796,
  ID_MENU_INSERT_TIME = 32797,
};

// The private message (WM_USER+320) on which the window measures its
// scroll sizes from the boxes again.
constexpr UINT WM_FV_MENUSCROLLSIZES = 0x0400 + 320;

// The run-time menu screen's helper: every box may become current, and a
// box run goes to the window.
class CSearchMenuViewHelper : public CSearchMenuDesignViewHelper {
 public:
  explicit CSearchMenuViewHelper(CSearchMenu& view);
  bool IsRunTimeMenu() const override { return true; }
  int CanBoxBecomeCurrent(CBox* box, int how) override { return 1; }
  int IsInteractive() const override { return 1; }
  void RunMenuBox(CSearchMenuBox& box) override;

 private:
  CSearchMenu& m_owner;
};

class CSearchMenu : public CScrollView, public CChildFrameView, public CDocumentWindow {
 public:
  CSearchMenu();
  ~CSearchMenu() override;

  CSearchMenuDesignViewHelper& MenuHelper() { return *m_helper; }
  void OnInitialUpdate() override;

  // Runs a box: a menu-screen box opens its menu screen, a textbase box its
  // textbase. With the menu screen's path setting ("Do not retain path")
  // the target lies in this menu file's folder.
  void RunMenuBox(CSearchMenuBox& box);

  // What the child frame asks.
  void OnActivate(bool activating) override;
  int FocusCurrentBox() override;
  bool QueryCloseForm() override;

  // What the document asks: the window's sub-id is its menu file's hash.
  UINT GetSubId() const override { return m_nSubId; }
  bool FormFailedToLoad() const override;
  bool IsInteractive() const override { return true; }
  void FireFormClose() override;
  void UpdateScrollSizes() override;
  bool IsOverwriteModeActive() const override { return false; }

 protected:
  int OnCreate();
  void OnDestroy();
  bool OnWidgetEvent(QEvent* event) override;
  void OnRefresh();
  void OnDesign();
  void OnFitWindow();
  void OnUpdateFitWindow(CCmdUI* pCmdUI);
  void OnPageCommand(UINT id);
  void OnUpdatePageCommand(CCmdUI* pCmdUI);
  void OnEditCommand(UINT id);
  void OnUpdateEditCommand(CCmdUI* pCmdUI);
  void OnGoToBox();
  void OnUpdateGoToBox(CCmdUI* pCmdUI);
  void OnUpdateAlways(CCmdUI* pCmdUI);
  void OnInsertDateTime(UINT id);
  void OnUpdateInsertDateTime(CCmdUI* pCmdUI);
  LRESULT OnScrollSizes(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CSearchMenuViewHelper> m_helper;
  QObject* m_painter = nullptr;  // paints the form's background under the boxes
  UINT m_nSubId = 0;             // the document's window sub-id when it was made
};
