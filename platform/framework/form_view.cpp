// CFormView: a view made from a dialog template.
#include "platform/framework/form_view.h"

#include <QLayout>
#include <QWidget>

#include "platform/framework/control_notify.h"
#include "platform/framework/dialog_template.h"

// Loads a dialog template onto the scroll view's content when the window is created, then sizes it
// and fills its controls at the first update. m_form is set once the template has loaded, and the
// sizing code checks it.
BEGIN_MESSAGE_MAP(CFormView, CScrollView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CFormView::OnCreate() {
  if (CScrollView::OnCreate() == -1) return -1;
  QWidget* content = GetContentWidget();
  if (!content) return -1;
  auto* form = new QWidget(content);
  if (!framework::LoadDialogTemplate(m_nIDTemplate, form)) {
    delete form;
    return -1;
  }
  m_form = form;
  form->setWindowFlags(Qt::Widget);
  framework::ConnectControlNotifications(form);
  return 0;
}

QSize CFormView::GetTemplateSize() const {
  if (!m_form) return {};
  // Takes the larger of each dimension: a size of 300 x 200 with a hint of 320 x 180 gives 320 x
  // 200.
  return m_form->size().expandedTo(m_form->sizeHint());
}

void CFormView::OnInitialUpdate() {
  if (m_form) {
    m_form->resize(GetTemplateSize());
    m_form->show();
    SetScrollSizes(MM_TEXT, m_form->size());
  }
  UpdateData(false);
  CScrollView::OnInitialUpdate();
}

bool CFormView::UpdateData(bool bSaveAndValidate) {
  if (!GetWidget()) return false;
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const framework::DataExchangeFailure&) {
    // Nothing here takes back values exchanged before the failure.
    return false;
  }
  return true;
}

void CFormView::DoDataExchange(CDataExchange*) {}
