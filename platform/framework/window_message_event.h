// The Qt event that carries a posted window message to its widget. Private
// to the framework: callers post with CWnd::PostMessage.
#pragma once

#include <QEvent>

#include "platform/framework/types.h"

namespace framework {

class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
      : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam) {}

  static QEvent::Type EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  const UINT message;
  const WPARAM wParam;
  const LPARAM lParam;
};

}  // namespace framework
