// CPropertyPage: the page's window in its tab and its default answers to
// the sheet.
#include "platform/framework/property_page.h"

#include <QVBoxLayout>

#include "platform/framework/control_notify.h"
#include "platform/framework/dialog_template.h"
#include "platform/framework/property_sheet.h"
#include "platform/framework/string_lookup.h"

// Builds a dialog page inside a tab's container and answers the sheet by moving data between
// controls and members. CreateIn parks the container in a member while the window is made, because
// CreateWidget is handed only a parent.
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CDialog(nIDTemplate), m_nIDCaption(nIDCaption) {}

QString CPropertyPage::GetCaption() const {
  QString caption;
  if (m_nIDCaption != 0 && AfxLoadString(m_nIDCaption, caption)) return caption;
  return framework::DialogTemplateCaption(GetTemplateId());
}

bool CPropertyPage::CreateIn(CPropertySheet* sheet, QWidget* container) {
  m_pSheet = sheet;
  m_container = container;
  m_bFirstSetActive = true;
  const bool made = CreateAndInit(sheet);
  m_container = nullptr;
  return made;
}

QWidget* CPropertyPage::CreateWidget(QWidget* parent) {
  auto* widget = new QWidget(m_container ? m_container : parent);
  if (!framework::LoadDialogTemplate(GetTemplateId(), widget)) {
    // Without this delete the failed widget would stay behind as an empty child of the tab's
    // container.
    delete widget;
    return nullptr;
  }
  if (m_container && m_container->layout()) m_container->layout()->addWidget(widget);
  framework::ConnectControlNotifications(widget);
  return widget;
}

bool CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) {
    // CreateIn and RemovePage set the flag again, so a page that is made anew skips one refresh
    // again.
    m_bFirstSetActive = false;
    return true;
  }
  return UpdateData(false);
}

bool CPropertyPage::OnKillActive() { return UpdateData(true); }

bool CPropertyPage::OnApply() {
  OnOK();
  return true;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}
