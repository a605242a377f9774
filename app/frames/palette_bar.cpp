// CPaletteBar: buttons in a grid of a given number of columns.
#include "app/frames/palette_bar.h"

#include <QAction>
#include <QGridLayout>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include "app/frames/tng_toolbar.h"
#include "platform/framework/command_items.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/string_lookup.h"

namespace {

// Builds a tool bar around one child widget with a grid layout, and fills that grid from
// m_buttons. SetButtons replaces the buttons and SetColumns changes the width; both end in Layout,
// which works out the positions and m_wrapped anew. The grid is not kept as a member: GridOf finds
// it by the object name that CreateWidget gives it, so the two names must agree. Until Create has
// made the bar, SetButtons has no grid and returns false.
constexpr int kMargin = 5;

QGridLayout* GridOf(QWidget* bar) {
  auto* toolBar = qobject_cast<QToolBar*>(bar);
  QWidget* grid = toolBar ? toolBar->findChild<QWidget*>(QStringLiteral("paletteGrid")) : nullptr;
  return grid ? qobject_cast<QGridLayout*>(grid->layout()) : nullptr;
}

}  // namespace

QWidget* CPaletteBar::CreateWidget(QWidget* parent) {
  auto* bar = new QToolBar(parent);
  auto* grid = new QWidget(bar);
  grid->setObjectName(QStringLiteral("paletteGrid"));
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(0);
  bar->addWidget(grid);
  return bar;
}

bool CPaletteBar::Create(CWnd* parent, UINT id) {
  m_nID = id;
  if (!parent || !CWnd::Create(parent)) return false;
  auto* bar = qobject_cast<QToolBar*>(GetWidget());
  bar->setObjectName(QStringLiteral("Bar%1").arg(id));
  if (auto* window = qobject_cast<QMainWindow*>(parent->GetWidget())) window->addToolBar(Qt::TopToolBarArea, bar);
  return true;
}

bool CPaletteBar::SetButtons(const UINT* ids, int count) {
  QGridLayout* grid = GridOf(GetWidget());
  if (!grid || count < 0) return false;
  // Deleting a button also takes it out of the grid and deletes its action, which is its child.
  for (QToolButton* button : m_buttons) delete button;
  m_buttons.clear();
  for (int i = 0; i < count; ++i) {
    auto* button = new QToolButton(grid->parentWidget());
    auto* action = new QAction(button);
    QString full;
    QString tip;
    if (AfxLoadString(ids[i], full)) AfxExtractSubString(tip, full, 1);
    action->setToolTip(tip);
    action->setIcon(fwToolbarIcon(ids[i]));
    framework::SetCommandId(action, ids[i]);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    // The lambda holds its own copy of the id, because the array belongs to the caller and may be
    // gone by the time of a click.
    const UINT id = ids[i];
    QObject::connect(action, &QAction::triggered, button, [this, id] {
      if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_COMMAND, id);
    });
    m_buttons.push_back(button);
  }
  Layout();
  return true;
}

UINT CPaletteBar::GetItemID(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return framework::GetCommandId(m_buttons[index]->defaultAction());
}

QToolButton* CPaletteBar::GetButton(int index) const {
  return index < 0 || index >= GetCount() ? nullptr : m_buttons[index];
}

bool CPaletteBar::IsWrapped(int index) const {
  return index >= 0 && index < static_cast<int>(m_wrapped.size()) && m_wrapped[index];
}

void CPaletteBar::SetColumns(int columns) {
  // At least one column is needed: Layout takes a remainder by this number.
  if (columns < 1) return;
  m_columns = columns;
  Layout();
  if (QWidget* bar = GetWidget()) bar->update();
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
}

void CPaletteBar::Layout() {
  QGridLayout* grid = GridOf(GetWidget());
  if (!grid) return;
  m_wrapped.assign(m_buttons.size(), false);
  int row = 0;
  int column = 0;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    // The button leaves its old cell first, so that it never has two places in the grid.
    grid->removeWidget(m_buttons[i]);
    grid->addWidget(m_buttons[i], row, column);
    // With 2 columns and 5 buttons, indexes 1 and 3 wrap and the button at index 4 stands alone in
    // row 2, column 0.
    if ((i + 1) % static_cast<size_t>(m_columns) == 0) {
      m_wrapped[i] = true;
      ++row;
      column = 0;
    } else {
      ++column;
    }
  }
}
