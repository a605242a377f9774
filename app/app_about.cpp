// CFvarTNGApp: the splash window and the About boxes.
#include "app/about/about_dlg.h"
#include "app/about/about_system_dlg.h"
#include "app/about/splash_wnd.h"
#include "app/application.h"
#include "app/textbase_doc_base.h"

bool CFvarTNGApp::PreTranslateMessage(MSG* msg) {
  // The splash is asked first, so a press it swallows never reaches the framework's own handling.
  if (m_pSplash && m_pSplash->FilterMessage(msg)) return true;
  return CWinApp::PreTranslateMessage(msg);
}

void CFvarTNGApp::ShowSplash(CWnd* owner) {
  // Ends an earlier splash before its pointer is overwritten; the new pointer may be null, which
  // the other methods here check for.
  EndSplash();
  m_pSplash = CSplashWnd::ShowSplash(owner);
}

void CFvarTNGApp::EndSplash() {
  if (!m_pSplash) return;
  m_pSplash->HideSplash();
  // HideSplash returns only after its wait, so the object is deleted once that loop has ended.
  delete m_pSplash;
  m_pSplash = nullptr;
}

void CFvarTNGApp::OnAppAbout() {
  CAboutDlg about(m_ctx, CAboutDlg::IDD_ABOUT);
  about.DoModal();
}

void CFvarTNGApp::OnAboutSystem() {
  CDBCtx* dbctx = m_pCurrentDoc ? m_pCurrentDoc->GetDBCtx() : nullptr;
  CAboutSystemDlg details(m_ctx, CAboutSystemDlg::BuildText(m_ctx, dbctx));
  details.DoModal();
}
