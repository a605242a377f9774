// CControlBar: what every bar answers.
#include "platform/framework/control_bar.h"

bool CControlBar::IsVisible() const {
  const QWidget* widget = GetWidget();
  return widget && !widget->isHidden();
}
