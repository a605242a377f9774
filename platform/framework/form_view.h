// CFormView: a scroll view whose content is a dialog template
// (dialog_template.h): its controls are found by id (GetDlgItem and the
// CWnd control members), report what the user does to them through the
// view's message map (control_notify.h), and exchange their values with the
// view's members (DoDataExchange). The view scrolls when its window is
// smaller than the template.
#pragma once

#include "platform/framework/data_exchange.h"
#include "platform/framework/message_map.h"
#include "platform/framework/scroll_view.h"

class CFormView : public CScrollView {
 public:
  explicit CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

  UINT GetTemplateId() const { return m_nIDTemplate; }
  // Runs DoDataExchange: true reads and checks the controls into the
  // members, false shows the members in the controls. False when a check
  // failed.
  bool UpdateData(bool bSaveAndValidate = true);
  // The template's own size, which a frame fitted to the view takes.
  QSize GetTemplateSize() const;

  // The first update shows the members in the controls.
  void OnInitialUpdate() override;

 protected:
  // Pairs controls with members; the default exchanges nothing.
  virtual void DoDataExchange(CDataExchange* pDX);
  // The template's controls on the scroll area's content; -1 when no
  // template has the id.
  int OnCreate();
  DECLARE_MESSAGE_MAP()

 private:
  UINT m_nIDTemplate;
  QWidget* m_form = nullptr;  // the template's widget, on the content
};
