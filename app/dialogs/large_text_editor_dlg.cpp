// CLargeTextEditorDlg: the Enlarged Text Editor. QPlainTextEdit has no
// length limit of its own: a change that goes beyond the limit is cut back
// to it (with the warning sound), so the box never holds more.
#include "app/dialogs/large_text_editor_dlg.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "app/dialogs/text_wrap.h"
#include "platform/framework/message_box.h"
#include "platform/framework/string_lookup.h"

namespace {

constexpr int IDC_EDIT = 1189;

}  // namespace

BEGIN_MESSAGE_MAP(CLargeTextEditorDlg, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CLargeTextEditorDlg::CLargeTextEditorDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CLargeTextEditorDlg::SetText(UINT captionId, QString& text, int limit) {
  m_captionId = captionId;
  m_target = &text;
  m_text = text;
  m_limit = limit == 0 ? kDefaultLimit : limit;
}

QPlainTextEdit* CLargeTextEditorDlg::Edit() const {
  CWnd* item = GetDlgItem(IDC_EDIT);
  return item ? qobject_cast<QPlainTextEdit*>(item->GetWidget()) : nullptr;
}

bool CLargeTextEditorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  QString caption;
  if (m_captionId && AfxLoadString(m_captionId, caption)) SetWindowText(caption);
  QPlainTextEdit* edit = Edit();
  if (edit) {
    // A long run without a blank (a script's debugging string) breaks
    // anywhere, or its layout holds the window (text_wrap.h).
    edit->setWordWrapMode(fwWrapModeFor(m_text));
    edit->setPlainText(m_text);
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                     [this](int position, int, int added) {
                       Enforce(position, added);
                       if (!m_enforcing) m_changed = true;
                     });
    edit->moveCursor(QTextCursor::End);
    edit->setFocus();
  }
  m_changed = false;
  m_sizer.Init(this, IDD, 0);
  m_sizer.AddControls(true, {IDOK, IDCANCEL});
  m_sizer.AddControls(false, {IDC_EDIT});
  m_sizer.RestorePlacement();
  return true;
}

void CLargeTextEditorDlg::Enforce(int position, int added) {
  QPlainTextEdit* edit = Edit();
  if (m_enforcing || !edit || m_limit < 0 || added <= 0) return;
  const int length = edit->document()->characterCount() - 1;
  const int excess = length - m_limit;
  if (excess <= 0) return;
  // The end of what was added goes: the text before it stays as typed.
  m_enforcing = true;
  QTextCursor cursor(edit->document());
  const int end = position + added;
  cursor.setPosition(std::max(position, end - excess));
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  m_enforcing = false;
  MessageBeep(MB_ICONEXCLAMATION);
}

void CLargeTextEditorDlg::OnOK() {
  if (QPlainTextEdit* edit = Edit()) m_text = edit->toPlainText();
  if (m_changed && m_target) *m_target = m_text;
  CDialog::OnOK();
}

void CLargeTextEditorDlg::OnDestroy() { m_sizer.SavePlacement(); }
