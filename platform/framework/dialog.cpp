// CDialog: making a dialog from its template, its modal run, its standard
// buttons and data exchange.
#include "platform/framework/dialog.h"

#include <QPushButton>
#include <QTimer>

#include "platform/framework/control_notify.h"
#include "platform/framework/dialog_template.h"
#include "platform/framework/dialog_widget.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/modal_loop.h"
#include "platform/framework/modal_refusal.h"
#include "platform/framework/win_app.h"
#include "platform/framework/window_fit.h"

namespace framework {

void DialogWidget::accept() {
  if (CWnd* wnd = CWnd::FromWidget(this)) {
    wnd->SendMessage(WM_COMMAND, IDOK);
  } else {
    QDialog::accept();
  }
}

void DialogWidget::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  asked_ = AskedSize(this);
  // Sized by Qt as it shows (the program and the user did not size it).
  if (!testAttribute(Qt::WA_Resized) && layout()) resize(size().expandedTo(asked_));
  FitToScreen(this);
  // A window manager tells the frame (the title bar's height) and may move
  // the window only once it is mapped: fitted again then, so that a title
  // bar it put above the screen comes back.
  QTimer::singleShot(0, this, [this] { FitToScreen(this); });
}

bool DialogWidget::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  // The layout has placed its controls for what they ask now: more than
  // when the window last took its size makes the window larger (never
  // smaller than the user left it), within the screen.
  if (event->type() == QEvent::LayoutRequest && isVisible() && layout()) {
    const QSize asked = AskedSize(this);
    if (asked.width() > asked_.width() || asked.height() > asked_.height()) {
      const QSize grown = size().expandedTo(asked);
      if (grown != size()) {
        resize(grown);
        FitToScreen(this);
      }
    }
    asked_ = asked;
  }
  return handled;
}

void DialogWidget::reject() {
  if (CWnd* wnd = CWnd::FromWidget(this)) {
    wnd->SendMessage(WM_COMMAND, IDCANCEL);
  } else {
    QDialog::reject();
  }
}

}  // namespace framework

namespace {

// Enter presses the default button; as in the original dialogs that is OK
// unless the template names another.
void MakeOkTheDefault(QWidget* dialog) {
  const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
  for (QPushButton* button : buttons) {
    if (button->isDefault()) return;
  }
  if (auto* ok = qobject_cast<QPushButton*>(framework::FindControl(dialog, IDOK))) ok->setDefault(true);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
  ON_COMMAND(ID_DIALOG_HELP, &CDialog::OnHelp)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) { SetTemplateId(nIDTemplate); }

void CDialog::SetTemplateId(UINT nIDTemplate) {
  if (m_nIDHelp == 0 || m_nIDHelp == m_nIDTemplate) m_nIDHelp = nIDTemplate;
  m_nIDTemplate = nIDTemplate;
}

QWidget* CDialog::CreateWidget(QWidget* parent) {
  auto* widget = new framework::DialogWidget(parent);
  if (!framework::LoadDialogTemplate(m_nIDTemplate, widget)) {
    delete widget;
    return nullptr;
  }
  MakeOkTheDefault(widget);
  framework::ConnectControlNotifications(widget);
  return widget;
}

void CDialog::SetDefID(UINT nID) {
  QWidget* widget = GetWidget();
  auto* button = widget ? qobject_cast<QPushButton*>(framework::FindControl(widget, static_cast<int>(nID))) : nullptr;
  if (!button) return;
  for (QPushButton* other : widget->findChildren<QPushButton*>()) {
    if (other != button && other->isDefault()) other->setDefault(false);
  }
  button->setDefault(true);
}

UINT CDialog::GetDefID() const {
  QWidget* widget = GetWidget();
  if (!widget) return 0;
  for (QPushButton* button : widget->findChildren<QPushButton*>()) {
    if (button->isDefault()) return static_cast<UINT>(button->property(framework::kControlIdProperty).toInt());
  }
  return 0;
}

bool CDialog::CreateAndInit(CWnd* parent) {
  if (!CWnd::Create(parent)) return false;
  OnInitDialog();
  return true;
}

bool CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (nIDTemplate != 0) SetTemplateId(nIDTemplate);
  if (pParentWnd) m_pParentWnd = pParentWnd;
  m_modal.Begin(false);
  return CreateAndInit(m_pParentWnd);
}

INT_PTR CDialog::DoModal() {
  if (platform::ModalRefusal::Refuse()) return IDCANCEL;
  m_modal.Begin(true);
  if (!CreateAndInit(m_pParentWnd ? m_pParentWnd : AfxGetMainWnd())) {
    m_modal.Begin(false);
    return -1;
  }
  return m_modal.Run(*this);
}

void CDialog::EndDialog(int nResult) { m_modal.End(*this, nResult); }

bool CDialog::UpdateData(bool bSaveAndValidate) {
  if (!GetWidget()) return false;
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const framework::DataExchangeFailure&) {
    return false;
  }
  return true;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) framework::FocusControl(pWndCtrl->GetWidget());
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnHelp() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(m_nIDHelp);
}

bool CDialog::PreTranslateMessage(MSG* msg) {
  if (!framework::IsHelpKey(msg)) return false;
  OnHelp();
  return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    SendMessage(WM_COMMAND, IDCANCEL);
    return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}
