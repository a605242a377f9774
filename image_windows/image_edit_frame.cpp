// CImageEditChildFrame: the annotation editor's frame and its toolbox.
#include "image_windows/image_edit_frame.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

#include "app/app_context.h"
#include "app/frames/tng_toolbar.h"
#include "engine/strings.h"
#include "platform/framework/command_items.h"

namespace {

// Builds the editor's floating toolbox while the frame is being created, and afterwards answers
// for its visibility and for the checks on its buttons. Creation deals the tools out over two
// vertical toolbars laid side by side in one tool window. Later calls find a button by asking each
// bar for the command's index. The visibility calls go through a guarded pointer, so before
// creation they do nothing or report the toolbox as hidden.
constexpr uint16_t IDS_TOOLBOX = 32948;
constexpr UINT IDW_TOOLBOX = 0xE805;

}  // namespace

// Select, Ellipse / Line, Filled Ellipse / Arrow, Polygon / Text, Filled
// Polygon / Sticky Note, Highlight / Rectangle, Freehand / Filled Rectangle.
const UINT CImageEditChildFrame::kToolOrder[kToolCount] = {32893, 59666, 59662, 59672, 59664, 59668, 59663,
                                                           59673, 59667, 59669, 59665, 59670, 59671};

BEGIN_MESSAGE_MAP(CImageEditChildFrame, CChildFrame)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CImageEditChildFrame::OnCreate() {
  if (CChildFrame::OnCreate() == -1) return -1;
  // Without its toolbox the editor cannot be used: the frame fails.
  return CreateToolbox() ? 0 : -1;
}

bool CImageEditChildFrame::CreateToolbox() {
  QMainWindow* window = GetMainWindow();
  if (!window) return false;
  // The frame's window is the parent, so Qt deletes the toolbox with it. Qt::Tool still makes it a
  // floating window of its own.
  auto* toolbox = new QWidget(window, Qt::Tool);
  toolbox->setObjectName(QStringLiteral("toolbox"));
  std::string title;
  if (g_engineCtx) wuLoadString(*g_engineCtx, title, IDS_TOOLBOX);
  toolbox->setWindowTitle(QString::fromStdString(title));
  auto* layout = new QHBoxLayout(toolbox);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  for (int column = 0; column < 2; ++column) {
    // Rounded up to 7: column 0 takes the even indexes 0 to 12, seven tools, and column 1 the odd
    // ones 1 to 11, six tools.
    UINT ids[(kToolCount + 1) / 2];
    int count = 0;
    for (int i = column; i < kToolCount; i += 2) ids[count++] = kToolOrder[i];
    CToolBar& bar = m_columns[column];
    if (!bar.Create(this, IDW_TOOLBOX + column) || !bar.SetButtons(ids, count)) {
      delete toolbox;
      return false;
    }
    QToolBar* control = bar.GetToolBarCtrl();
    // Out of the frame's bar area into the tool window; its buttons still
    // send their commands to this frame.
    window->removeToolBar(control);
    control->setOrientation(Qt::Vertical);
    control->setFloatable(false);
    control->setMovable(false);
    control->setIconSize(QSize(16, 16));
    for (int i = 0; i < count; ++i) {
      bar.SetButtonIcon(i, fwToolbarIcon(ids[i]));
      control->actions().at(i)->setCheckable(true);
    }
    layout->addWidget(control);
    // removeToolBar also hides the bar, so without this call the column would stay invisible
    // inside the toolbox.
    control->show();
  }
  toolbox->adjustSize();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // On the fallback area of 1024 x 768 the toolbox lands at x 924, y 256.
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  toolbox->move(area.width() - 100, area.height() / 3);
  m_toolbox = toolbox;
  return true;
}

// The bar's button index is used directly as an index into its actions, so an action added to a
// control on its own would shift the lookup.
QAction* CImageEditChildFrame::ToolAction(UINT command) const {
  for (const CToolBar& bar : m_columns) {
    const int index = bar.CommandToIndex(command);
    if (index >= 0) return bar.GetToolBarCtrl()->actions().at(index);
  }
  return nullptr;
}

// Asks for the state again instead of negating the old one: without a toolbox the answer stays
// false.
bool CImageEditChildFrame::ToggleToolWindow() {
  ShowToolWindow(!IsToolWindowVisible());
  return IsToolWindowVisible();
}

void CImageEditChildFrame::ShowToolWindow(bool show) {
  if (m_toolbox) m_toolbox->setVisible(show);
}

bool CImageEditChildFrame::IsToolWindowVisible() const { return m_toolbox && m_toolbox->isVisible(); }

void CImageEditChildFrame::SetCommandCheck(UINT command, bool checked) {
  if (QAction* action = ToolAction(command)) action->setChecked(checked);
}
