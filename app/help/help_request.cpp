// Help requests: addresses and the dispatcher.
#include "app/help/help_request.h"

#include <QApplication>
#include <QPointer>

#include "app/help/help_topic_window.h"
#include "platform/framework/wnd.h"

namespace {

constexpr char kWindowMark[] = ">>wnd=";

// The window of the last request, whose caption and icon the help window
// takes; null for none (the active window then).
QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}

}  // namespace

QString fwHelpAddress(const QString& target, int command, uint32_t id) {
  if (target.isEmpty()) return {};
  QString request;
  switch (command) {
    case HH_DISPLAY_TOPIC: request = QStringLiteral("#<id=0"); break;
    case HH_DISPLAY_TOC: request = QStringLiteral("#<cmd=toc"); break;
    case HH_DISPLAY_INDEX: request = QStringLiteral("#<cmd=idx"); break;
    case HH_DISPLAY_SEARCH: request = QStringLiteral("#<cmd=fts"); break;
    case HH_HELP_CONTEXT:
      if (id == 0) return {};
      request = QStringLiteral("#<id=%1").arg(id);
      break;
    default: return {};
  }
  const qsizetype mark = target.indexOf('>');
  if (mark < 0) return target + request;
  return target.left(mark) + request + kWindowMark + target.mid(mark + 1);
}

HelpAddress fwParseHelpAddress(const QString& address) {
  HelpAddress parts;
  QString rest = address;
  if (const qsizetype mark = rest.indexOf(kWindowMark); mark >= 0) {
    parts.window = rest.mid(mark + static_cast<qsizetype>(sizeof kWindowMark) - 1);
    rest.truncate(mark);
  }
  if (const qsizetype hash = rest.indexOf('#'); hash >= 0) {
    parts.request = rest.mid(hash + 1);
    rest.truncate(hash);
  }
  parts.page = rest;
  return parts;
}

int fwShowHelpTarget(CWnd* owner, const QString& target, int command, uint32_t id) {
  Owner() = owner ? owner->GetWidget() : nullptr;
  fwShowBrowserHelp(target, command, id);
  return 1;
}

int fwShowBrowserHelp(const QString& target, int command, uint32_t id) {
  if (target.isEmpty()) return 0;
  const QString address = fwHelpAddress(target, command, id);
  if (address.isEmpty()) return command == HH_HELP_CONTEXT ? 1 : 0;
  return fwShowHelpUrl(address);
}

int fwShowHelpUrl(const QString& address) {
  CHelpTopicWindow* window = CHelpTopicWindow::Get(true);
  if (!window) return 0;
  QWidget* reference = Owner() ? Owner().data() : QApplication::activeWindow();
  window->TakeCaptionFrom(reference);
  return window->Navigate(fwParseHelpAddress(address)) ? 1 : 0;
}

void fwCloseHelpWindows() {
  CHelpTopicWindow::Close();
  Owner() = nullptr;
}
