// CDesPropertiesFrameDlg: the frame every box-properties dialog shares. A
// modeless dialog with its property sheet over the placeholder 1003, Apply
// (3101, enabled and the default button only while changes are pending),
// Close (3070) and Help (3001); its title, with " (multiple selection)"
// for two or more boxes; its place on the screen kept in the user's
// settings; the private messages of its pages; and the CDesignerDlg
// contract with the surface.
#pragma once

#include <QString>

#include "designer/properties/designer_page.h"
#include "forms/surface/properties_dialog.h"
#include "platform/framework/dialog.h"

class CPropertySheet;

class CDesPropertiesFrameDlg : public CDialog, public CDesignerDlg {
 public:
  explicit CDesPropertiesFrameDlg(UINT templateId) : CDialog(templateId), m_template(templateId), m_toolKey(templateId) {}
  ~CDesPropertiesFrameDlg() override;

  // CDesignerDlg.
  int Apply() override;
  void Reset() override;
  bool ValidateActivePage() override;
  void Retarget(bool keepRow) override;
  void SetPending(bool pending) override;
  void Show(bool show) override;
  int CheckItemPending() override { return 1; }
  void PrepareApply() override {}
  void SetSurface(CDesignUtilViewHelper* surface) override {
    m_surface = surface;
    AttachPages();
  }
  bool CreateDialogWindow() override;
  void DestroyDialogWindow() override;
  bool HasWindow() const override { return GetWidget() != nullptr; }

  bool IsPending() const { return m_pending != 0; }
  bool IsValidationOff() const { return m_validationOff != 0; }
  CDesignUtilViewHelper* Surface() const { return m_surface; }
  // Close and the close box: settle the changes, then close.
  void OnClose();

 protected:
  virtual CPropertySheet* Sheet() = 0;
  // The sheet's pages: handed the pointers, reloaded, refreshed, applied
  // (stopping at the first that fails).
  virtual void AttachPages() = 0;
  virtual void RetargetPages(bool keepRow) = 0;
  virtual void RefreshPages() = 0;
  virtual int ApplyPages() = 0;
  virtual CDesPropertyPage* ActivePage() const = 0;
  // Whether the surface is refreshed after an Apply a page refused (pages
  // that change the boxes at once want it).
  virtual bool RefreshAfterFailedApply() const { return true; }
  // Close's own checks, after typed text is settled (they only inform).
  virtual void BeforeClose() {}
  // The content item text attributes refer to (the box's first).
  virtual const FBOXITEM* ItemOf(const CBox* box) const;

  bool OnInitDialog() override;
  void OnHelp() override;
  void OnApplyButton();
  LRESULT OnChanged(WPARAM, LPARAM);
  LRESULT OnIsDiscarding(WPARAM, LPARAM);
  LRESULT OnGetItem(WPARAM, LPARAM);
  LRESULT OnIsPending(WPARAM, LPARAM);
  LRESULT OnRefresh(WPARAM, LPARAM);
  LRESULT OnApplyFirst(WPARAM, LPARAM);
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

  CDesignUtilViewHelper* m_surface = nullptr;
  UINT m_template;
  UINT m_toolKey;  // whose place on the screen the window takes (its template's, or a sibling's)
  QString m_baseTitle;
  int m_pending = 0;
  int m_validationOff = 0;
};

// Asks a question whose unseen answer is No: IDYES only when the user saw
// it and said Yes.
int desAskQuestion(uint16_t id);
// Tells the user something (information icon); nothing in silent output.
void desInform(uint16_t id);
