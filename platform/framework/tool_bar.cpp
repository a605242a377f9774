// CToolBar: buttons over a QToolBar, with their tooltips and fly-by prompts.
#include "platform/framework/tool_bar.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QToolBar>

#include "platform/framework/command_items.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/string_lookup.h"

namespace {

// Watches one button: while the pointer is over it, the frame's message
// pane shows the button command's prompt; leaving brings the idle text back.
class FlyByFilter : public QObject {
 public:
  // The button is the filter's parent, so the filter goes when its button does and nobody else has
  // to keep track of it.
  FlyByFilter(QWidget* button, CToolBar* bar, UINT id) : QObject(button), bar_(bar), id_(id) {
    button->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      // The frame is looked up at each event; without one, no prompt is shown.
      CFrameWnd* frame = bar_->GetParentFrame();
      if (frame && event->type() == QEvent::Enter) {
        frame->SendMessage(WM_SETMESSAGESTRING, id_);
      } else if (frame) {
        frame->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
      }
    }
    // The base class answers false, so the button still receives the event for its own hover
    // handling.
    return QObject::eventFilter(watched, event);
  }

 private:
  CToolBar* bar_;  // the bar owns the button, and so this filter
  UINT id_;
};

}  // namespace

bool CToolBar::Create(CWnd* parent, UINT id) {
  m_nID = id;
  if (!parent || !CWnd::Create(parent)) return false;
  QToolBar* bar = GetToolBarCtrl();
  // QMainWindow tells tool bars apart by object name when it saves and restores its state, so bars
  // of one frame need different ids; 59392 gives "Bar59392".
  bar->setObjectName(QStringLiteral("Bar%1").arg(id));
  // The bar stays fixed until EnableDocking is called.
  bar->setMovable(false);
  if (auto* window = qobject_cast<QMainWindow*>(parent->GetWidget())) {
    window->addToolBar(Qt::TopToolBarArea, bar);
  }
  framework::ConnectToolBar(bar, parent->GetWidget());
  return true;
}

QWidget* CToolBar::CreateWidget(QWidget* parent) { return new QToolBar(parent); }

QToolBar* CToolBar::GetToolBarCtrl() const { return qobject_cast<QToolBar*>(GetWidget()); }

bool CToolBar::SetButtons(const UINT* ids, int count) {
  QToolBar* bar = GetToolBarCtrl();
  if (!bar || count < 0) return false;
  bar->clear();
  for (int i = 0; i < count; ++i) {
    const UINT id = ids[i];
    if (id == ID_SEPARATOR) {
      // A separator is an action of the bar as well, so it takes up a position: a button, a
      // separator and a button are at 0, 1 and 2 for GetItemID and SetButtonIcon.
      bar->addSeparator();
      continue;
    }
    QString full;
    QString tip;
    // Part 1 is the tooltip: "Save the file\nSave" gives "Save". Without a string, or without a
    // second part, the tip stays empty.
    if (AfxLoadString(id, full)) AfxExtractSubString(tip, full, 1);
    // Until the button has its picture it shows its tooltip as text.
    QAction* action = bar->addAction(tip);
    action->setToolTip(tip);
    framework::SetCommandId(action, id);
    if (QWidget* button = bar->widgetForAction(action)) {
      new FlyByFilter(button, this, id);
      // A QSize starts out as -1 by -1, which is not valid, so buttons keep their natural size
      // until SetSizes has been called.
      if (m_buttonSize.isValid()) button->setMinimumSize(m_buttonSize);
    }
  }
  return true;
}

int CToolBar::GetCount() const {
  QToolBar* bar = GetToolBarCtrl();
  return bar ? static_cast<int>(bar->actions().size()) : 0;
}

UINT CToolBar::GetItemID(int index) const {
  QToolBar* bar = GetToolBarCtrl();
  if (!bar || index < 0 || index >= bar->actions().size()) return ID_SEPARATOR;
  return framework::GetCommandId(bar->actions().at(index));
}

int CToolBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i) {
    // The test on the id makes a search for ID_SEPARATOR end in -1 instead of finding the first
    // separator.
    if (id != ID_SEPARATOR && GetItemID(i) == id) return i;
  }
  return -1;
}

void CToolBar::SetButtonIcon(int index, const QIcon& icon) {
  QToolBar* bar = GetToolBarCtrl();
  if (!bar || index < 0 || index >= bar->actions().size()) return;
  bar->actions().at(index)->setIcon(icon);
}

void CToolBar::SetSizes(QSize button, QSize image) {
  QToolBar* bar = GetToolBarCtrl();
  if (!bar) return;
  // Kept for the buttons a later SetButtons makes, while the loop below resizes those already
  // there, so the two calls may come in either order. Both need the bar: before Create nothing is
  // kept.
  m_buttonSize = button;
  bar->setIconSize(image);
  for (QAction* action : bar->actions()) {
    if (QWidget* widget = bar->widgetForAction(action); widget && !action->isSeparator()) {
      widget->setMinimumSize(button);
    }
  }
}

void CToolBar::EnableDocking(bool enable) {
  QToolBar* bar = GetToolBarCtrl();
  if (!bar) return;
  bar->setMovable(enable);
  bar->setFloatable(enable);
  bar->setAllowedAreas(enable ? Qt::AllToolBarAreas : Qt::TopToolBarArea);
}

bool CToolBar::IsFloating() const {
  QToolBar* bar = GetToolBarCtrl();
  return bar && bar->isFloating();
}
