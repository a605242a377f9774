// CSBStopButton: a push button in a status-bar pane, its click reflected to
// itself.
#include "app/frames/stop_button.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/frames/main_frame.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dialog_template.h"

// Places a push button in a status-bar pane and passes its click on to the main frame's
// StopPressed.
BEGIN_MESSAGE_MAP(CSBStopButton, CWnd)
  ON_CONTROL_REFLECT(BN_CLICKED, &CSBStopButton::OnClicked)
END_MESSAGE_MAP()

bool CSBStopButton::Create(CWnd* statusBar, QWidget* pane, const QString& caption) {
  if (!pane) return false;
  // Stored before CWnd::Create, because CreateWidget takes the pane and caption from these members
  // and ignores its argument.
  m_pPane = pane;
  m_strCaption = caption;
  if (!CWnd::Create(statusBar)) return false;
  framework::ConnectControlNotifications(pane);
  return true;
}

QWidget* CSBStopButton::CreateWidget(QWidget*) {
  auto* button = new QPushButton(m_strCaption, m_pPane);
  button->setProperty(framework::kControlIdProperty, IDC_STOP_BUTTON);
  // A click leaves the keyboard focus where the user was working.
  button->setFocusPolicy(Qt::NoFocus);
  // A widget can have only one layout, so an existing one is reused.
  auto* layout = m_pPane->layout() ? m_pPane->layout() : new QHBoxLayout(m_pPane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button);
  button->show();
  return button;
}

void CSBStopButton::OnClicked() {
  // Under any other kind of frame the cast gives null and the click does nothing.
  if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) frame->StopPressed();
}
