// CMDIChildWnd: a frame in a sub-window of the main frame's client area.
#include "platform/framework/mdi_child_wnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/win_app.h"

bool CMDIChildWnd::LoadFrame(UINT idResource, CWnd* parent) {
  if (!parent) parent = AfxGetMainWnd();
  if (!dynamic_cast<CMDIFrameWnd*>(parent)) return false;
  if (!CFrameWnd::LoadFrame(idResource, parent)) return false;
  SubWindow()->show();
  return true;
}

QWidget* CMDIChildWnd::CreateWidget(QWidget* parent) {
  auto* mdiFrame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromWidget(parent));
  QMdiArea* area = mdiFrame ? mdiFrame->GetMdiArea() : nullptr;
  if (!area) return nullptr;
  QWidget* widget = CFrameWnd::CreateWidget(nullptr);
  QMdiSubWindow* sub = area->addSubWindow(widget);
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
  if (sub) {
    sub->hide();
    if (QMdiArea* area = sub->mdiArea()) area->removeSubWindow(sub);
    sub->deleteLater();
  }
  return destroyed;
}
