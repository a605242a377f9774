// CFVRFindReplace: the modeless Find and Replace dialog and its requests.
#include "app/frames/find_replace_dialog.h"

#include <QLineEdit>

#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"

namespace {

constexpr UINT IDD_FIND = 1540;
constexpr UINT IDD_REPLACE = 1541;
constexpr uint32_t kRequestBits =
    FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE | FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM;

}  // namespace

BEGIN_MESSAGE_MAP(CFVRFindReplace, CDialog)
  ON_BN_CLICKED(IDC_FR_REPLACE, &CFVRFindReplace::OnReplace)
  ON_BN_CLICKED(IDC_FR_REPLACE_ALL, &CFVRFindReplace::OnReplaceAll)
  ON_EN_CHANGE(IDC_FR_FIND_TEXT, &CFVRFindReplace::OnFindTextChanged)
  ON_EN_CHANGE(IDC_FR_REPLACE_TEXT, &CFVRFindReplace::OnReplaceTextChanged)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_FR_UP, IDC_FR_DOWN, &CFVRFindReplace::OnDirection)
END_MESSAGE_MAP()

bool CFVRFindReplace::Create(bool findDialogOnly, FINDREPLACE& record, CWnd* owner) {
  m_fr = &record;
  m_pOwner = owner;
  m_bFindOnly = findDialogOnly;
  return CDialog::Create(findDialogOnly ? IDD_FIND : IDD_REPLACE, owner);
}

bool CFVRFindReplace::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bInitializing = true;
  auto limit = [this](int id, int length, const QString* text) {
    auto* edit = qobject_cast<QLineEdit*>(framework::FindControl(GetWidget(), id));
    if (!edit) return;
    edit->setMaxLength(length);
    if (text) edit->setText(text->left(length));
  };
  limit(IDC_FR_FIND_TEXT, m_fr->wFindWhatLen, m_fr->lpstrFindWhat);
  limit(IDC_FR_REPLACE_TEXT, m_fr->wReplaceWithLen, m_fr->lpstrReplaceWith);
  CheckDlgButton(IDC_FR_WHOLE_WORD, (m_fr->Flags & FR_WHOLEWORD) ? 1 : 0);
  CheckDlgButton(IDC_FR_MATCH_CASE, (m_fr->Flags & FR_MATCHCASE) ? 1 : 0);
  CheckDlgButton(IDC_FR_DOWN, (m_fr->Flags & FR_DOWN) ? 1 : 0);
  CheckDlgButton(IDC_FR_UP, (m_fr->Flags & FR_DOWN) ? 0 : 1);
  if (CWnd* wholeWord = GetDlgItem(IDC_FR_WHOLE_WORD)) {
    wholeWord->ShowWindow((m_fr->Flags & FR_HIDEWHOLEWORD) ? SW_HIDE : SW_SHOW);
  }
  if (CWnd* help = GetDlgItem(ID_DIALOG_HELP)) help->ShowWindow((m_fr->Flags & FR_SHOWHELP) ? SW_SHOW : SW_HIDE);
  m_bInitializing = false;
  return true;
}

void CFVRFindReplace::Hook(int controlId, UINT code) {
  if (!m_bInitializing && (m_fr->Flags & FR_ENABLEHOOK) && m_fr->lpfnHook) m_fr->lpfnHook(controlId, code);
}

void CFVRFindReplace::OnFindTextChanged() { Hook(IDC_FR_FIND_TEXT, EN_CHANGE); }
void CFVRFindReplace::OnReplaceTextChanged() { Hook(IDC_FR_REPLACE_TEXT, EN_CHANGE); }
void CFVRFindReplace::OnDirection(UINT id) { Hook(static_cast<int>(id), BN_CLICKED); }

void CFVRFindReplace::OnHelp() {
  if ((m_fr->Flags & FR_ENABLEHOOK) && m_fr->lpfnHook) {
    Hook(ID_DIALOG_HELP, BN_CLICKED);
  } else {
    CDialog::OnHelp();
  }
}

void CFVRFindReplace::OnOK() { Request(FR_FINDNEXT); }
void CFVRFindReplace::OnReplace() { Request(FR_REPLACE); }
void CFVRFindReplace::OnReplaceAll() { Request(FR_REPLACEALL); }
void CFVRFindReplace::OnCancel() { Request(FR_DIALOGTERM); }

void CFVRFindReplace::Request(uint32_t action) {
  if (m_fr->lpstrFindWhat) *m_fr->lpstrFindWhat = GetDlgItemText(IDC_FR_FIND_TEXT);
  if (m_fr->lpstrReplaceWith && !m_bFindOnly) *m_fr->lpstrReplaceWith = GetDlgItemText(IDC_FR_REPLACE_TEXT);
  uint32_t flags = (m_fr->Flags & ~kRequestBits) | action;
  if (IsDlgButtonChecked(IDC_FR_WHOLE_WORD)) flags |= FR_WHOLEWORD;
  if (IsDlgButtonChecked(IDC_FR_MATCH_CASE)) flags |= FR_MATCHCASE;
  // The Replace dialog always searches towards the end.
  if (!m_bFindOnly || IsDlgButtonChecked(IDC_FR_DOWN)) flags |= FR_DOWN;
  m_fr->Flags = flags;
  // The owner may destroy the dialog in its answer: nothing follows.
  if (m_pOwner) m_pOwner->SendMessage(WM_FINDREPLACE, 0, reinterpret_cast<LPARAM>(m_fr));
}

void CFVRFindReplace::PostNcDestroy() { DeleteWhenIdle(); }
