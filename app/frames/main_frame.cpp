// The main frame's creation, its no-textbase state, placement and closing.
#include "app/frames/main_frame.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/application.h"
#include "app/textbase_doc_base.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"
#include "platform/framework/view.h"

namespace {

// Status layout 0: the message pane and the lock keys.
constexpr UINT kNoTextbaseIndicators[] = {ID_SEPARATOR, ID_INDICATOR_NUM, ID_INDICATOR_CAPS, ID_INDICATOR_SCRL};

struct MenuItem {
  UINT id;           // 0: a separator
  const char* text;  // "&" marks the mnemonic, "\t" comes before the shortcut
};

// The popups of the no-textbase bar that the application's commands serve
// ("&File"); the other popups come with the menu tables.
constexpr MenuItem kFileItems[] = {
    {ID_FILE_NEW, "&New Textbase...\tCtrl+N"}, {ID_FILE_OPEN, "&Open...\tCtrl+O"}, {0, nullptr},
    {57609, "Print Pre&view"}, {57607, "&Print...\tCtrl+P"}, {ID_FILE_PRINT_SETUP, "P&rint Setup..."}, {0, nullptr},
    {ID_FILE_MRU_FIRST, "Recent File"}, {0, nullptr}, {ID_APP_EXIT, "E&xit\tAlt+F4"},
};

QMenu* BuildPopup(QWidget* parent, const char* title, const MenuItem* items, size_t count) {
  auto* popup = new QMenu(QString::fromUtf8(title), parent);
  for (size_t i = 0; i < count; ++i) {
    if (items[i].id == 0) {
      popup->addSeparator();
    } else {
      framework::AddCommand(popup, items[i].id, QString::fromUtf8(items[i].text));
    }
  }
  return popup;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_FV_SHOWIDLETEXT, &CMainFrame::OnShowIdleText)
END_MESSAGE_MAP()

int CMainFrame::OnCreate() {
  if (CMDIFrameWnd::OnCreate() == -1) return -1;
  // The frame's own menu, shown until start-up shows the no-textbase bar.
  QMenu* file = GetMenuBar()->addMenu(QStringLiteral("&File"));
  framework::AddCommand(file, ID_APP_EXIT, QStringLiteral("E&xit\tAlt+F4"));
  QMenu* help = GetMenuBar()->addMenu(QStringLiteral("&Help"));
  framework::AddCommand(help, 57664, QStringLiteral("&About Folivar..."));
  framework::AddCommand(help, 59697, QStringLiteral("About this &Computer User"));

  m_noTextbaseBar = new QMenu(GetWidget());
  m_noTextbaseBar->addMenu(BuildPopup(m_noTextbaseBar, "&File", kFileItems, std::size(kFileItems)));

  if (!m_wndStatusBar.Create(this)) return -1;
  if (!m_wndStatusBar.SetIndicators(kNoTextbaseIndicators, static_cast<int>(std::size(kNoTextbaseIndicators))))
    return -1;
  m_nStatusMode = 0;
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
  MDISetMenu(m_noTextbaseBar, nullptr);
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
