// CMainFrame: the one Find and Replace dialog of the program, the options it
// keeps between uses, and the requests it hands to the active window's
// handler.
#include "app/application.h"
#include "app/frames/find_replace_handler.h"
#include "app/frames/main_frame.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dialog.h"
#include "platform/framework/string_lookup.h"

namespace {

constexpr UINT IDS_CLOSE = 16556;           // "C&lose": the dialog's Cancel button
constexpr UINT IDH_FIND = 4105;             // help topics of the two dialogs
constexpr UINT IDH_REPLACE = 4106;
constexpr uint32_t kChangeMarks = FR_FINDCHANGED | FR_REPLACECHANGED | FR_DIRCHANGED;
constexpr uint32_t kRequestActions = FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL;

}  // namespace

void CMainFrame::ShowFindDialog(CSRHandler* handler, uint32_t flags) {
  if (m_bFindUp) {
    m_pSRHandler = handler;
    return;
  }
  CloseFindReplace2();
  OpenFindReplace(true, handler, flags);
}

void CMainFrame::ShowReplaceDialog(CSRHandler* handler, uint32_t flags) {
  if (m_bReplaceUp) {
    m_pSRHandler = handler;
    return;
  }
  CloseFindReplace();
  OpenFindReplace(false, handler, flags);
}

void CMainFrame::OpenFindReplace(bool findDialog, CSRHandler* handler, uint32_t flags) {
  m_fr = FINDREPLACE();
  m_fr.lpstrFindWhat = &m_strFind;
  m_fr.lpstrReplaceWith = &m_strReplace;
  m_fr.Flags = flags | m_nFindOptions;
  m_fr.lpfnHook = [this](int controlId, UINT code) { FindReplaceHook(controlId, code); };
  auto* dialog = new CFVRFindReplace;
  if (!dialog->Create(findDialog, m_fr, this)) {
    delete dialog;
    return;
  }
  m_pFindReplace = dialog;
  (findDialog ? m_bFindUp : m_bReplaceUp) = true;
  m_pSRHandler = handler;
  QString close;
  if (AfxLoadString(IDS_CLOSE, close)) dialog->SetDlgItemText(IDCANCEL, close);
  dialog->ShowWindow(SW_SHOW);
}

void CMainFrame::CloseFindReplace() {
  if (m_bFindUp && m_pFindReplace) {
    m_pFindReplace->DestroyWindow();
    m_pFindReplace = nullptr;
  }
  m_bFindUp = false;
  m_pSRHandler = nullptr;
}

void CMainFrame::CloseFindReplace2() {
  if (m_bReplaceUp && m_pFindReplace) {
    m_pFindReplace->DestroyWindow();
    m_pFindReplace = nullptr;
  }
  m_bReplaceUp = false;
  m_pSRHandler = nullptr;
}

void CMainFrame::FindReplaceHook(int controlId, UINT code) {
  switch (controlId) {
    case ID_DIALOG_HELP:
      if (CFvarTNGApp* app = fwGetApp()) app->WinHelp(m_bFindUp ? IDH_FIND : IDH_REPLACE);
      break;
    case IDC_FR_FIND_TEXT:
      if (code == EN_CHANGE) m_nFindOptions |= FR_FINDCHANGED;
      break;
    case IDC_FR_REPLACE_TEXT:
      if (code == EN_CHANGE) m_nFindOptions |= FR_REPLACECHANGED;
      break;
    case IDC_FR_UP:
    case IDC_FR_DOWN:
      m_nFindOptions |= FR_DIRCHANGED;
      break;
    default:
      break;
  }
}

LRESULT CMainFrame::OnFindReplace(WPARAM, LPARAM lParam) {
  const auto* record = reinterpret_cast<const FINDREPLACE*>(lParam);
  if (record != &m_fr) return 0;
  // Whole word and match case are kept for the next time.
  m_nFindOptions = (m_nFindOptions & ~(FR_WHOLEWORD | FR_MATCHCASE)) | (m_fr.Flags & (FR_WHOLEWORD | FR_MATCHCASE));
  if (m_fr.Flags & FR_DIALOGTERM) {
    CloseFindReplace();
    CloseFindReplace2();
    return 0;
  }
  const uint32_t flags = (m_nFindOptions & ~FR_DOWN) | (m_fr.Flags & FR_DOWN) | (m_fr.Flags & kRequestActions);
  // A handler whose window has gone gets nothing.
  if (m_pSRHandler) m_pSRHandler->DoFindReplace(m_bFindUp, flags, m_strFind, m_strReplace);
  m_nFindOptions &= ~kChangeMarks;
  if (m_pFindReplace) m_pFindReplace->SetFocus();
  return 0;
}

void CMainFrame::RetargetFindReplace(CSRHandler* handler) {
  if (!m_bFindUp && !m_bReplaceUp) return;
  if (!handler) {
    CloseFindReplace();
    CloseFindReplace2();
    return;
  }
  CSRHandler* previous = m_pSRHandler;
  m_pSRHandler = handler;
  handler->ReleaseFindReplace(previous);
}

void CMainFrame::ForgetFindReplaceHandler(CSRHandler* handler) {
  if (handler && m_pSRHandler == handler) m_pSRHandler = nullptr;
}
