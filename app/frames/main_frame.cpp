// The main frame's creation, its no-textbase state, placement and closing.
#include "app/frames/main_frame.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/application.h"
#include "app/frames/accelerators.h"
#include "app/frames/menu_resources.h"
#include "app/textbase_doc_base.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"
#include "platform/framework/view.h"

namespace {

// Status layout 0: the message pane and the lock keys.
constexpr UINT kNoTextbaseIndicators[] = {ID_SEPARATOR, ID_INDICATOR_NUM, ID_INDICATOR_CAPS, ID_INDICATOR_SCRL};

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_FV_SHOWIDLETEXT, &CMainFrame::OnShowIdleText)
  ON_COMMAND(ID_TOOLS_CUSTOMIZE_MAIN_TOOLBAR, &CMainFrame::OnCustomizeMainToolbar)
END_MESSAGE_MAP()

int CMainFrame::OnCreate() {
  if (CMDIFrameWnd::OnCreate() == -1) return -1;
  // The frame's own menu, shown until start-up shows the no-textbase bar.
  m_hMenuDefault = fwLoadMenu(IDR_MAINFRAME, GetWidget());
  ShowDefaultMenu();
  if (!m_wndToolBar.CreateBar(this, IDR_MAIN_TOOLBAR, true)) return -1;

  if (!m_wndStatusBar.Create(this)) return -1;
  if (!m_wndStatusBar.SetIndicators(kNoTextbaseIndicators, static_cast<int>(std::size(kNoTextbaseIndicators))))
    return -1;
  m_nStatusMode = 0;
  m_menuBars.LoadAll();
  m_wndToolBar.RestoreLayout();
  GetMainWindow()->resize(900, 640);
  return 0;
}

int CMainFrame::SetNoDocumentMenu() {
  CFvarTNGApp* app = fwGetApp();
  if (!app || app->GetState() == APPSTATE_CLOSING) return 0;
  PostMessage(WM_FV_SHOWIDLETEXT);
  if (GetActiveFrame() != this && GetActiveFrame()->GetActiveView()) return 0;
  // A textbase whose windows are all closed keeps its own bar (the
  // document's part).
  if (app->GetCurrentDocument()) return 0;
  MDISetMenu(m_menuBars.GetMenuBar(IDR_NO_TEXTBASE_BAR), m_menuBars.GetWindowPopup());
  m_nMenuBarId = IDR_NO_TEXTBASE_BAR;
  m_wndStatusBar.SetIndicators(kNoTextbaseIndicators, static_cast<int>(std::size(kNoTextbaseIndicators)));
  m_nStatusMode = 0;
  return 1;
}

LRESULT CMainFrame::OnShowIdleText(WPARAM, LPARAM) {
  // Layout 0 has no idle text: the message pane is emptied.
  SetMessageText(QString());
  return 0;
}

void CMainFrame::RestorePlacement() {
  WINDOWPLACEMENT placement;
  CFvarTNGApp* app = fwGetApp();
  if (app && app->LoadWindowPlacement(placement, IDR_MAINFRAME)) {
    SetWindowPlacement(placement);
  } else {
    ShowWindow(SW_SHOWNORMAL);
  }
}

bool CMainFrame::DestroyWindow() {
  WINDOWPLACEMENT placement;
  if (CFvarTNGApp* app = fwGetApp(); app && GetWindowPlacement(&placement))
    app->SaveWindowPlacement(placement, IDR_MAINFRAME);
  return CMDIFrameWnd::DestroyWindow();
}

void CMainFrame::OnClose() {
  if (CFvarTNGApp* app = fwGetApp()) app->SetState(APPSTATE_CLOSING);
  CMDIFrameWnd::OnClose();
}

QMenu* CMainFrame::GetWindowMenuPopup(QMenu* menu) {
  if (QMenu* popup = m_menuBars.GetWindowPopup()) return popup;
  return CMDIFrameWnd::GetWindowMenuPopup(menu);
}

bool CMainFrame::PreTranslateMessage(MSG* msg) {
  if (fwTranslateAccelerator(this, msg)) return true;
  return CMDIFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::OnCustomizeMainToolbar() { m_wndToolBar.Customize(); }
