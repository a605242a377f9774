// CRichTextEditDlg: the Rich Text Editor (template 2586), a modeless,
// resizable window beside an edit window in which the rich-text box that
// has the focus is edited with the formatting toolbar of
// CMiniRichEditCtrl; Update writes the text back into the box. The
// document owns it (ShowRichTextEditor, SetRichTextEditorText,
// CloseRichTextEditor, IsRichTextEditorModified): it is bound to one edit
// window at a time and follows that window's rich-text boxes. The box it
// edits is marked (BOXV_RICH_EDITOR) until the editor closes.
#pragma once

#include <QString>
#include <cstdint>

#include "app/dialogs/dialog_sizer.h"
#include "platform/framework/dialog.h"

class CBox;
class CDBHeader;
class CEditBox;
class CFormDocument;
class CFormWindowViewHelper;
class CMiniRichEditCtrl;

class CRichTextEditDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2586;
  static constexpr int IDC_RICH_EDIT = 1026;
  static constexpr int IDC_UPDATE = 1025;
  static constexpr int IDC_CLOSE = 3070;

  explicit CRichTextEditDlg(CFormDocument& document);
  ~CRichTextEditDlg() override;

  // Makes the window, hidden and without a parent; false when it cannot.
  bool Create();
  bool IsOpen() const { return GetWidget() != nullptr; }
  void SetOwnerView(CFormWindowViewHelper* helper);
  CFormWindowViewHelper* GetOwnerView() const { return m_helper; }
  // Edits another box: its text loaded, the title naming its field.
  void SetTargetBox(CBox* box);
  CEditBox* GetTargetBox() const { return m_target; }
  bool IsModified() const;
  // Update: the control's RTF into the box, not modified any more.
  void Update();
  // Close with the given choice: save without asking, or ask (18055).
  void CloseEditor(bool saveWithoutAsking);
  CMiniRichEditCtrl* Control() const { return m_control; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;      // Update && Close
  void OnCancel() override;  // closing the window
  void OnUpdate();
  void OnClose();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Untarget();

  CFormDocument& m_document;
  CFormWindowViewHelper* m_helper = nullptr;
  const CDBHeader* m_header = nullptr;
  CEditBox* m_target = nullptr;
  uint16_t m_field = 0;
  bool m_saveWithoutAsking = false;
  QString m_caption;
  CMiniRichEditCtrl* m_control = nullptr;  // owned by the window
  CDialogSizer m_sizer;
};
