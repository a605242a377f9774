// Update handlers' operations on menu items, toolbar buttons and panes.
#include "platform/framework/cmd_ui.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QStatusBar>

#include "platform/framework/cmd_target.h"
#include "platform/framework/command_items.h"

namespace {

// A disabled status-bar pane shows no text, as the indicators (CAP, NUM,
// OVR) must vanish rather than turn grey.
void HidePaneTextWhenDisabled(QLabel* pane) {
  if (!qobject_cast<QStatusBar*>(pane->parentWidget())) return;
  QPalette palette = pane->palette();
  if (palette.color(QPalette::Disabled, QPalette::WindowText) == Qt::transparent) return;
  palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::transparent);
  pane->setPalette(palette);
}

framework::CommandRule& Rule() {
  static framework::CommandRule rule;
  return rule;
}

}  // namespace

namespace framework {

void SetCommandRule(CommandRule rule) { Rule() = std::move(rule); }

bool IsCommandAllowed(UINT id) { return !Rule() || Rule()(id); }

}  // namespace framework

void CCmdUI::Enable(bool on) {
  m_bEnabled = on;
  m_bEnableChanged = true;
  if (m_pAction) {
    m_pAction->setEnabled(on);
  } else if (m_pOther) {
    if (auto* label = qobject_cast<QLabel*>(m_pOther)) HidePaneTextWhenDisabled(label);
    m_pOther->setEnabled(on);
  }
}

void CCmdUI::SetCheck(int check) {
  const bool on = check != 0;
  if (m_pAction) {
    // An unchecked item is not checkable, so menus draw no empty box beside it.
    if (on) m_pAction->setCheckable(true);
    m_pAction->setChecked(on);
    if (!on) m_pAction->setCheckable(false);
  } else if (auto* button = qobject_cast<QAbstractButton*>(m_pOther)) {
    button->setCheckable(true);
    button->setChecked(on);
  } else if (auto* pane = qobject_cast<QFrame*>(m_pOther)) {
    pane->setFrameShadow(on ? QFrame::Raised : QFrame::Sunken);
  }
}

void CCmdUI::SetRadio(bool on) {
  if (m_pAction && !m_pAction->actionGroup()) {
    // Menus draw a bullet for an item of an exclusive group; the group of one
    // may still be cleared.
    auto* group = new QActionGroup(m_pAction);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    group->addAction(m_pAction);
  }
  SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(const QString& text) {
  if (m_pAction) {
    m_pAction->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(m_pOther)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(m_pOther)) {
    button->setText(text);
  }
}

void CCmdUI::SetNeed(const QString& need) {
  if (m_pAction) framework::SetCommandNeed(m_pAction, need);
}

void CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler) {
  if (!target || m_nID == 0) return;
  if (m_pAction) framework::SetCommandNeed(m_pAction, QString());
  m_bEnableChanged = false;
  target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (!framework::IsCommandAllowed(m_nID)) {
    SetNeed(QString());  // nothing the user can do brings it
    Enable(false);
    return;
  }
  // An item its update handler enables but that nobody carries out would
  // do nothing when pressed.
  if (disableIfNoHandler && (!m_bEnableChanged || m_bEnabled)) {
    CCmdHandlerInfo info;
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
}
