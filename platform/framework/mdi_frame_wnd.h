// CMDIFrameWnd: the main frame of a multiple-document program. Its client
// area (a QMdiArea) holds the child frames; commands go first to the active
// child frame's route (its active view, that view's document, the child
// frame), then to this frame and beyond.
//
// Menus: the menu bar shows the active child's menu (its m_hMenuShared, or
// what its OnUpdateFrameMenu chooses), or this frame's own (m_hMenuDefault)
// when no child is active. A menu is a QMenu whose items are the top-level
// popups; popups may be shared between menus. The Window popup of the menu
// shown (GetWindowMenuPopup) lists the open windows, the active one checked;
// choosing one activates it.
//
// Window commands: Arrange Icons 57649, Cascade 57650, Show Windows Stacked
// 57651 and Side by Side 57652, enabled while a child is active.
#pragma once

#include <QList>
#include <vector>

#include "platform/framework/frame_wnd.h"

class CMDIChildWnd;
class QAction;
class QMdiArea;

class CMDIFrameWnd : public CFrameWnd {
 public:
  // The active child frame, or null when there is none; `maximized` tells
  // whether it is maximised.
  CMDIChildWnd* MDIGetActive(bool* maximized = nullptr) const;
  QMdiArea* GetMdiArea() const;
  // The child frames in the order they were made.
  std::vector<CMDIChildWnd*> GetChildFrames() const;

  void MDIActivate(CWnd* child);
  void MDIMaximize(CWnd* child);
  void MDIRestore(CWnd* child);
  void MDICascade();
  // Stacked (each window the full width) or side by side (the full height).
  void MDITile(bool stacked);
  // Lines the minimised windows up along the bottom of the client area.
  void MDIIconArrange();

  // Shows `menu` in the menu bar and makes `windowMenu` (a popup of it) the
  // one that lists the windows. A null menu keeps the bar as it is and only
  // moves the window list; the menu shown already is shown afresh (after
  // its popups changed).
  void MDISetMenu(QMenu* menu, QMenu* windowMenu);
  // The menu set with MDISetMenu that the bar shows, or null when the bar
  // shows this frame's own popups.
  QMenu* MDIGetMenu() const;
  // The popup of `menu` that lists the windows: by default the one holding
  // a window command (57648 to 57663).
  virtual QMenu* GetWindowMenuPopup(QMenu* menu);
  // The active child chooses the menu (CMDIChildWnd::OnUpdateFrameMenu);
  // with none, ShowDefaultMenu.
  void OnUpdateFrameMenu(QMenu* menuAlt) override;
  // Shows `menuAlt`, else this frame's own menu (m_hMenuDefault, or when it
  // has none the popups that were put directly on its menu bar), whatever
  // child is active.
  void ShowDefaultMenu(QMenu* menuAlt = nullptr);

  CFrameWnd* GetActiveFrame() override;
  bool RouteWithinFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) override;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

  bool OnMDIWindowCmd(UINT id);
  void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
  void OnWindowListEntry(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  void SubWindowActivated();
  void RefreshWindowMenu();
  std::vector<CMDIChildWnd*> ListedChildren() const;

  QPointer<QWidget> m_activeChild;   // the widget of the child last told it is active
  QPointer<QMenu> m_windowMenu;      // the popup that lists the windows
  QPointer<QMenu> m_menuShown;       // the menu in the bar, when one was set
  QList<QPointer<QAction>> m_ownBarItems;  // what the bar held before a menu was set
};
