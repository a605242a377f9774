// CFrameWnd: its control bars, the message pane's prompts and idle text,
// and the saving and loading of the bars' layout.
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/control_bar.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/status_bar.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/win_app.h"
#include "platform/registry/app_profile.h"

namespace {

// Registry entries of a saved bar state: the docking layout of the
// toolbars (Qt's main-window state), and each bar's visibility.
constexpr char kLayoutEntry[] = "Layout";
std::string VisibleEntry(UINT id) { return "Bar" + std::to_string(id) + "Visible"; }
constexpr int kLayoutVersion = 1;

}  // namespace

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
  QWidget* widget = GetWidget();
  if (!widget) return nullptr;
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    auto* bar = dynamic_cast<CControlBar*>(CWnd::FromWidget(child));
    if (bar && bar->GetDlgCtrlID() == id && bar->GetParentFrame() == this) return bar;
  }
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, bool show, bool delay) {
  if (!bar || !bar->GetWidget()) return;
  bar->GetWidget()->setVisible(show);
  if (!delay) RecalcLayout();
}

void CFrameWnd::RecalcLayout(bool) {
  QWidget* widget = GetWidget();
  if (widget && widget->layout()) widget->layout()->activate();
}

bool CFrameWnd::OnBarCheck(UINT id) {
  CControlBar* bar = GetControlBar(id);
  if (!bar) return false;  // not this frame's: the route goes on
  ShowControlBar(bar, !bar->IsVisible());
  return true;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  if (CControlBar* bar = GetControlBar(pCmdUI->m_nID)) {
    pCmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
    return;
  }
  pCmdUI->ContinueRouting();
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  // The state of the lock keys cannot be read on this platform: their
  // indicators stay blank rather than show a state they do not know.
  pCmdUI->Enable(false);
}

CStatusBar* CFrameWnd::GetMessageBar() { return dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)); }

void CFrameWnd::GetMessageString(UINT id, QString& message) const {
  QString full;
  if (AfxLoadString(id, full)) {
    AfxExtractSubString(message, full, 0);
  } else {
    message.clear();
  }
}

void CFrameWnd::SetMessageText(const QString& text) {
  SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(&text));
}

void CFrameWnd::SetMessageText(UINT id) { SendMessage(WM_SETMESSAGESTRING, id); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  const UINT last = m_nIDLastMessage;
  const UINT id = static_cast<UINT>(wParam);
  if (CStatusBar* bar = GetMessageBar()) {
    QString text;
    if (lParam != 0) {
      text = *reinterpret_cast<const QString*>(lParam);
    } else if (id != 0) {
      GetMessageString(id, text);
    }
    bar->SetPaneText(0, text);
    // The frame that owns the bar knows what it shows, too.
    if (CFrameWnd* owner = bar->GetParentFrame(); owner && owner != this) {
      owner->m_nIDLastMessage = id;
      owner->m_nIDTracking = id;
    }
  }
  m_nIDLastMessage = id;
  m_nIDTracking = id;
  return static_cast<LRESULT>(last);
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam) {
  return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

void CFrameWnd::SaveBarState(const QString& profileName) const {
  CWinApp* app = AfxGetApp();
  QMainWindow* window = GetMainWindow();
  if (!app || !window) return;
  // The state is written whole, in one change of the registry.
  platform::ProfileSection state;
  const QByteArray layout = window->saveState(kLayoutVersion);
  state.set(kLayoutEntry, std::vector<std::uint8_t>(layout.begin(), layout.end()));
  for (QWidget* child : window->findChildren<QWidget*>()) {
    auto* bar = dynamic_cast<CControlBar*>(CWnd::FromWidget(child));
    if (bar && bar->GetParentFrame() == this) {
      state.set(VisibleEntry(bar->GetDlgCtrlID()), static_cast<std::uint32_t>(bar->IsVisible() ? 1 : 0));
    }
  }
  app->WriteProfileSection(profileName, state);
}

void CFrameWnd::LoadBarState(const QString& profileName) {
  CWinApp* app = AfxGetApp();
  QMainWindow* window = GetMainWindow();
  if (!app || !window) return;
  const platform::ProfileSection state = app->GetProfileSection(profileName);
  const platform::RegistryValue* layout = state.find(kLayoutEntry);
  if (const auto* bytes = layout ? std::get_if<std::vector<std::uint8_t>>(layout) : nullptr) {
    // A damaged state is refused whole.
    window->restoreState(QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())),
                         kLayoutVersion);
  }
  for (QWidget* child : window->findChildren<QWidget*>()) {
    auto* bar = dynamic_cast<CControlBar*>(CWnd::FromWidget(child));
    if (!bar || bar->GetParentFrame() != this) continue;
    const platform::RegistryValue* visible = state.find(VisibleEntry(bar->GetDlgCtrlID()));
    if (const auto* number = visible ? std::get_if<std::uint32_t>(visible) : nullptr) {
      ShowControlBar(bar, *number != 0, true);
    }
  }
  RecalcLayout();
}
