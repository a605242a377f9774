// CMDIChildWnd: a frame in a sub-window of the main frame's client area:
// showing, activation and the menu it brings, and its placement.
#include "platform/framework/mdi_child_wnd.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/framework/document.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/win_app.h"
#include "platform/framework/window_placement.h"

// Keeps a child frame's normal geometry: Qt keeps none for a sub-window it
// has minimised or maximised.
class MdiChildGeometry : public QObject {
 public:
  // Puts a frame's widget into a sub-window of the main frame's area and carries out showing,
  // activation, placement and destruction on that sub-window, found again through the widget's
  // parent. The sub-window starts hidden, and this filter then records its normal rectangle for
  // GetWindowPlacement to report while it is minimised or maximised. Activation also decides which
  // menu the main frame shows.
  explicit MdiChildGeometry(QMdiSubWindow* sub) : QObject(sub) { sub->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      auto* sub = static_cast<QMdiSubWindow*>(watched);
      auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromWidget(sub->widget()));
      // Geometry seen while hidden, minimised or maximised is not the one to restore to, so the
      // last normal rectangle is kept.
      if (child && !sub->isMinimized() && !sub->isMaximized() && !sub->isHidden()) {
        child->m_normalRect = sub->geometry();
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

bool CMDIChildWnd::LoadFrame(UINT idResource, CWnd* parent, CCreateContext* context) {
  if (!parent) parent = AfxGetMainWnd();
  // Refused before anything is created, since the child needs an MDI frame's client area to live
  // in.
  if (!dynamic_cast<CMDIFrameWnd*>(parent)) return false;
  if (!CFrameWnd::LoadFrame(idResource, parent, context)) return false;
  // With a context the frame stays hidden here; InitialUpdateFrame can show it once its view is
  // ready.
  if (!context) SubWindow()->show();
  return true;
}

QWidget* CMDIChildWnd::CreateWidget(QWidget* parent) {
  auto* mdiFrame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromWidget(parent));
  QMdiArea* area = mdiFrame ? mdiFrame->GetMdiArea() : nullptr;
  if (!area) return nullptr;
  // Made without a parent because addSubWindow takes the widget into the new sub-window.
  QWidget* widget = CFrameWnd::CreateWidget(nullptr);
  QMdiSubWindow* sub = area->addSubWindow(widget);
  sub->hide();
  new MdiChildGeometry(sub);
  // A frame whose creation fails leaves no empty sub-window behind.
  QObject::connect(widget, &QObject::destroyed, sub, &QObject::deleteLater);
  return widget;
}

QMdiSubWindow* CMDIChildWnd::SubWindow() const {
  QWidget* widget = GetWidget();
  return widget ? qobject_cast<QMdiSubWindow*>(widget->parentWidget()) : nullptr;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const { return dynamic_cast<CMDIFrameWnd*>(GetParentFrame()); }

void CMDIChildWnd::MDIActivate() {
  QMdiSubWindow* sub = SubWindow();
  if (sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
}

bool CMDIChildWnd::DestroyWindow() {
  QMdiSubWindow* sub = SubWindow();
  // This object may be gone once the frame is destroyed: only locals follow.
  const bool destroyed = CFrameWnd::DestroyWindow();
  // deleteLater waits for the event loop, so the sub-window can still be used here although the
  // widget's end has already asked for its deletion.
  if (sub) {
    sub->hide();
    if (QMdiArea* area = sub->mdiArea()) area->removeSubWindow(sub);
    sub->deleteLater();
  }
  return destroyed;
}

void CMDIChildWnd::ShowWindow(int showCommand) {
  QMdiSubWindow* sub = SubWindow();
  if (!sub) return;
  switch (showCommand) {
    case SW_HIDE: sub->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: {
      // Qt activates the window it minimises; as on the original platform,
      // another window that was active stays active.
      QMdiArea* area = sub->mdiArea();
      QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
      sub->showMinimized();
      if (active && active != sub && area->activeSubWindow() != active) area->setActiveSubWindow(active);
      break;
    }
    case SW_SHOWMAXIMIZED: sub->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE: sub->showNormal(); break;
    default: sub->show(); break;
  }
}

void CMDIChildWnd::ActivateFrame(int showCommand) {
  QMdiSubWindow* sub = SubWindow();
  if (!sub) return;
  if (showCommand == -1) {
    bool maximized = false;
    CMDIFrameWnd* main = GetMDIFrame();
    CMDIChildWnd* active = main ? main->MDIGetActive(&maximized) : nullptr;
    // While another child is maximised this one opens maximised too, so switching children keeps
    // the maximised look.
    if (active && active != this && maximized) {
      showCommand = SW_SHOWMAXIMIZED;
    } else {
      // SW_SHOW reaches ShowWindow's default case, which leaves a maximised window maximised.
      showCommand = sub->isMinimized() ? SW_RESTORE : SW_SHOW;
    }
  }
  ShowWindow(showCommand);
  if (showCommand != SW_HIDE) MDIActivate();
}

bool CMDIChildWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
  QMdiSubWindow* sub = SubWindow();
  if (!sub || !placement) return false;
  *placement = WINDOWPLACEMENT();
  const bool minimized = sub->isMinimized();
  const bool maximized = sub->isMaximized();
  placement->showCmd = minimized ? SW_SHOWMINIMIZED : (maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  // A window minimised from the maximised state can carry both states; the flag keeps the second,
  // which showCmd cannot tell.
  if (minimized && (sub->windowState() & Qt::WindowMaximized)) placement->flags |= WPF_RESTORETOMAXIMIZED;
  if (minimized) placement->ptMinPosition = sub->pos();
  const bool tracked = m_normalRect.isValid();
  // Without a recorded rectangle the present geometry has to serve, even when minimised or
  // maximised.
  placement->rcNormalPosition = (minimized || maximized) && tracked ? m_normalRect : sub->geometry();
  return true;
}

bool CMDIChildWnd::SetWindowPlacement(const WINDOWPLACEMENT& placement) {
  QMdiSubWindow* sub = SubWindow();
  if (!sub) return false;
  // Both states are cleared first so that the rectangle is applied to a normal window.
  sub->setWindowState(sub->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  if (placement.rcNormalPosition.isValid()) {
    sub->setGeometry(placement.rcNormalPosition);
    // Stored directly because the event filter ignores moves of a hidden window.
    m_normalRect = placement.rcNormalPosition;
  }
  ShowWindow(static_cast<int>(placement.showCmd));
  // Must follow ShowWindow: only a window already minimised takes this position, and only when the
  // flag asks for it.
  if (sub->isMinimized() && (placement.flags & WPF_SETMINPOSITION)) sub->move(placement.ptMinPosition);
  return true;
}

void CMDIChildWnd::OnMDIActivate(bool activating, CWnd* activated, CWnd*) {
  if (activating) {
    OnUpdateFrameMenu(true, activated, nullptr);
  } else if (!activated) {
    OnUpdateFrameMenu(false, nullptr, nullptr);
  }
}

void CMDIChildWnd::OnUpdateFrameMenu(bool activating, CWnd* activated, QMenu* menuAlt) {
  CMDIFrameWnd* main = GetMDIFrame();
  if (!main) return;
  // A menu passed in goes before the child's shared one; an activated child with neither gets the
  // main frame's default menu.
  QMenu* menu = menuAlt ? menuAlt : m_hMenuShared;
  if (activating && menu) {
    main->MDISetMenu(menu, main->GetWindowMenuPopup(menu));
  } else if (activating || !activated) {
    main->ShowDefaultMenu();
  }
}

CStatusBar* CMDIChildWnd::GetMessageBar() {
  CMDIFrameWnd* main = GetMDIFrame();
  return main ? main->GetMessageBar() : nullptr;
}

void CMDIChildWnd::OnUpdateFrameTitle(bool addToTitle) {
  // Both the caller and the frame's own flag must agree, and without a document the caption stays
  // as it was.
  if (!addToTitle || !m_bAddToTitle) return;
  if (CDocument* document = GetActiveDocument()) SetWindowText(document->GetTitle());
}
