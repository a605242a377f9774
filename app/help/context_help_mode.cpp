// Context help: the mode and what a click stands for.
#include "app/help/context_help_mode.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>
#include <memory>

#include "platform/framework/command_items.h"
#include "platform/framework/dialog.h"
#include "platform/framework/frame_wnd.h"

namespace {

constexpr uint32_t kCommandHelpBase = 0x10000;
constexpr uint32_t kResourceHelpBase = 0x20000;

// The application-wide filter of the mode: eats the input until the click
// that ends it.
class ContextHelpFilter : public QObject {
 public:
  explicit ContextHelpFilter(std::function<void(uint32_t)> show) : show_(std::move(show)) {
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    qApp->installEventFilter(this);
  }
  ~ContextHelpFilter() override {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  void End(uint32_t data);
  std::function<void(uint32_t)> show_;
};

std::unique_ptr<ContextHelpFilter>& Mode() {
  static std::unique_ptr<ContextHelpFilter> mode;
  return mode;
}

bool ContextHelpFilter::eventFilter(QObject* receiver, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) End(0);
      return true;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return true;
    case QEvent::MouseButtonPress: {
      auto* widget = qobject_cast<QWidget*>(receiver);
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      // Menus open as usual, so that their items can be asked about.
      if (qobject_cast<QMenuBar*>(widget)) return false;
      if (auto* menu = qobject_cast<QMenu*>(widget)) {
        const QAction* action = menu->actionAt(pos);
        if (action && action->menu()) return false;
      }
      const uint32_t data = widget ? fwHelpDataAt(widget, pos) : 0;
      while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      End(data);
      return true;
    }
    default:
      return false;
  }
}

void ContextHelpFilter::End(uint32_t data) {
  auto show = std::move(show_);
  // The filter goes once the event it is filtering is over.
  Mode().release()->deleteLater();
  if (data && show) show(data);
}

}  // namespace

uint32_t fwHelpDataAt(QWidget* widget, const QPoint& pos) {
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    const QAction* action = menu->actionAt(pos);
    const UINT id = action ? framework::GetCommandId(action) : 0;
    return id ? kCommandHelpBase + id : 0;
  }
  if (auto* button = qobject_cast<QToolButton*>(widget)) {
    if (const UINT id = button->defaultAction() ? framework::GetCommandId(button->defaultAction()) : 0)
      return kCommandHelpBase + id;
  }
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    CWnd* wnd = CWnd::FromWidget(w);
    if (auto* dialog = dynamic_cast<CDialog*>(wnd)) return dialog->m_nIDHelp;
    if (auto* frame = dynamic_cast<CFrameWnd*>(wnd)) return frame->m_nIDHelp ? kResourceHelpBase + frame->m_nIDHelp : 0;
  }
  return 0;
}

void fwStartContextHelp(std::function<void(uint32_t helpData)> show) {
  if (Mode()) return;
  Mode() = std::make_unique<ContextHelpFilter>(std::move(show));
}

bool fwInContextHelp() { return Mode() != nullptr; }
