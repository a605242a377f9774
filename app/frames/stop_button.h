// CSBStopButton: the Stop button a progress puts over the Stop pane of the
// main frame's status bar (control id 59396). A click marks the progress
// as stopped; the work that runs polls it through CMainFrame::SetProgress.
#pragma once

#include <QString>

#include "platform/framework/wnd.h"

class CSBStopButton : public CWnd {
 public:
  // Makes the button filling `pane`, a pane of the status bar `statusBar`.
  bool Create(CWnd* statusBar, QWidget* pane, const QString& caption);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void OnClicked();

  DECLARE_MESSAGE_MAP()

 private:
  QWidget* m_pPane = nullptr;
  QString m_strCaption;
};
