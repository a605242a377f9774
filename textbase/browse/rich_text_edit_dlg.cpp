// CRichTextEditDlg: the Rich Text Editor.
#include "textbase/browse/rich_text_edit_dlg.h"

#include <QLayout>
#include <QTextEdit>

#include "app/app_context.h"
#include "app/dialogs/mini_rich_edit_ctrl.h"
#include "app/messages.h"
#include "engine/header.h"
#include "forms/box_codes.h"
#include "forms/boxes/edit_box.h"
#include "forms/form_document.h"
#include "forms/form_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"

namespace {

// Edits the rich text of one edit box at a time in a window of its own and writes it back on
// request. SetOwnerView supplies the header from which SetTargetBox takes the field's name, so it
// has to come first. SetTargetBox loads the box's text and marks the box; Update copies the text
// back and clears the modified flag on which the closing question depends. OnOK, OnCancel and
// CloseEditor all end in OnClose.
constexpr int IDC_PLACEHOLDER = 3025;
constexpr uint16_t IDS_SAVE_CHANGES = 18055;  // "Do you want to save Rich Text Editor changes?"

}  // namespace

BEGIN_MESSAGE_MAP(CRichTextEditDlg, CDialog)
  ON_WM_DESTROY()
  ON_BN_CLICKED(CRichTextEditDlg::IDC_UPDATE, &CRichTextEditDlg::OnUpdate)
  ON_BN_CLICKED(CRichTextEditDlg::IDC_CLOSE, &CRichTextEditDlg::OnClose)
END_MESSAGE_MAP()

CRichTextEditDlg::CRichTextEditDlg(CFormDocument& document) : m_document(document) { SetTemplateId(IDD); }

CRichTextEditDlg::~CRichTextEditDlg() {
  // Done here while the members still exist, because OnDestroy uses the sizer, the target and the
  // control.
  if (IsOpen()) DestroyWindow();
}

bool CRichTextEditDlg::Create() { return CDialog::Create(IDD, nullptr); }

bool CRichTextEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Bindings start empty with each new window, so SetOwnerView and SetTargetBox have to come after
  // this.
  m_helper = nullptr;
  m_target = nullptr;
  m_saveWithoutAsking = false;
  m_caption = GetWindowText();
  // The control takes the placeholder's place, in the program's box font.
  CWnd* placeholder = GetDlgItem(IDC_PLACEHOLDER);
  QWidget* where = placeholder ? placeholder->GetWidget() : nullptr;
  const QFont font = g_engineCtx ? g_engineCtx->boxFont : QFont();
  m_control = new CMiniRichEditCtrl(GetWidget(), font);
  m_control->setProperty("ctrlId", IDC_RICH_EDIT);
  if (where && where->parentWidget() && where->parentWidget()->layout()) {
    where->parentWidget()->layout()->replaceWidget(where, m_control);
    where->hide();
  }
  m_sizer.Init(this, IDD, 0);
  m_sizer.AddControls(true, {IDOK, IDC_UPDATE, IDC_CLOSE});
  m_sizer.AddControls(false, {IDC_PLACEHOLDER});
  m_sizer.RestorePlacement();
  return true;
}

void CRichTextEditDlg::OnDestroy() {
  m_sizer.SavePlacement();
  Untarget();
  m_helper = nullptr;
  m_control = nullptr;
}

void CRichTextEditDlg::SetOwnerView(CFormWindowViewHelper* helper) {
  m_helper = helper;
  m_header = helper ? helper->GetHeader() : nullptr;
}

void CRichTextEditDlg::Untarget() {
  if (m_target) m_target->m_viewFlags &= ~uint32_t{BOXV_RICH_EDITOR};
  m_target = nullptr;
  m_field = 0;
}

void CRichTextEditDlg::SetTargetBox(CBox* box) {
  auto* edit = dynamic_cast<CEditBox*>(box);
  // Choosing the current target again does nothing; reloading it would throw away edits not yet
  // written back. For another box the control's text is replaced without a question, so the caller
  // updates first if it is wanted.
  if (!edit || edit == m_target || !m_control) return;
  Untarget();
  m_target = edit;
  m_target->m_viewFlags |= BOXV_RICH_EDITOR;
  m_field = edit->GetFieldNumber();
  const FLDDEF* field = m_header ? m_header->Field(m_field) : nullptr;
  SetWindowText(field && !field->name.empty() ? m_caption + QStringLiteral(": ") + QString::fromStdString(field->name)
                                              : m_caption);
  m_control->SetRtf(QByteArray::fromStdString(edit->GetRichText()));
  m_control->SetModify(false);
  m_control->setFocus();
}

bool CRichTextEditDlg::IsModified() const { return m_control && m_control->GetModify(); }

void CRichTextEditDlg::Update() {
  if (!m_target || !m_control) return;
  m_target->SetRichText(m_control->GetRtf().toStdString(), 0);
  m_control->SetModify(false);
}

void CRichTextEditDlg::OnUpdate() { Update(); }

void CRichTextEditDlg::OnOK() {
  Update();
  OnClose();
}

void CRichTextEditDlg::OnCancel() { OnClose(); }

void CRichTextEditDlg::CloseEditor(bool saveWithoutAsking) {
  m_saveWithoutAsking = saveWithoutAsking;
  OnClose();
}

void CRichTextEditDlg::OnClose() {
  // An unmodified text closes without a question. A modified one is written back when
  // m_saveWithoutAsking is set or the answer is IDYES; otherwise, also when there is no engine
  // context to ask through, it is dropped. This precedes Untarget because Update needs m_target.
  if (IsModified() &&
      (m_saveWithoutAsking || (g_engineCtx && fwAskQuestion(*g_engineCtx, IDS_SAVE_CHANGES) == IDYES)))
    Update();
  Untarget();
  m_helper = nullptr;
  m_document.CloseRichTextEditor(nullptr, false, false);
}
