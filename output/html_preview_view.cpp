// The hosted browser view and the HTML preview window.
#include "output/html_preview_view.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>

#include "app/app_context.h"
#include "app/frames/child_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"

namespace {
constexpr uint16_t IDS_PAGE_PROCESS_ENDED = 62450;  // "The page %s could not be shown: ... The window closes."
}  // namespace

CHTMLAppView::CHTMLAppView(unsigned windowKind) : m_windowKind(windowKind) {}

CHTMLAppView::~CHTMLAppView() {
  // The browser may outlive the view by a moment: its title goes nowhere.
  QObject::disconnect(m_titleConnection);
  // The previewed page was written for this window alone.
  if (!m_previewFile.empty()) {
    std::error_code ignored;
    std::filesystem::remove(m_previewFile, ignored);
  }
}

QWidget* CHTMLAppView::CreateWidget(QWidget* parent) {
  m_browser = new QWebEngineView(parent);
  m_browser->setFocusPolicy(Qt::StrongFocus);
  if (QWebEnginePage* page = CreatePage(m_browser)) m_browser->setPage(page);
  // A browser process that cannot start or ends (no sandbox, no memory, a
  // crash) leaves a page that never answers: the user is told, and the
  // window goes, rather than the program.
  QObject::connect(m_browser->page(), &QWebEnginePage::renderProcessTerminated, m_browser,
                   [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                     if (status == QWebEnginePage::NormalTerminationStatus) return;
                     QPointer<QWebEngineView> browser = m_browser;
                     QTimer::singleShot(0, browser.data(), [this, browser] {
                       if (!browser || m_pageFailed) return;
                       m_pageFailed = true;
                       const std::string address = browser->url().toString().toStdString();
                       if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_PAGE_PROCESS_ENDED, address);
                       if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
                     });
                   });
  PlaceInFrame(m_browser, parent);
  // The frame carries the page's title.
  m_titleConnection = QObject::connect(m_browser, &QWebEngineView::titleChanged, m_browser, [this](const QString& title) {
    if (CFrameWnd* frame = GetParentFrame(); frame && !m_ownTitle) frame->SetWindowText(title);
  });
  return m_browser;
}

void CHTMLAppView::OnInitialUpdate() {
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) frame->SetWindowKind(m_windowKind);
  if (m_browser) m_browser->setUrl(QUrl(QStringLiteral("about:blank")));
  CView::OnInitialUpdate();
}

void CHTMLAppView::Navigate(const std::string& address) {
  if (!m_browser) return;
  const QString text = QString::fromStdString(address);
  const bool path = !text.contains(QStringLiteral("://")) && !text.startsWith(QStringLiteral("about:"));
  m_browser->setUrl(path ? QUrl::fromLocalFile(text) : QUrl(text));
}

void CHTMLAppView::SetTitle(const QString& title) {
  m_ownTitle = true;
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText(title);
}

CHtmlPrevView::CHtmlPrevView() : CHTMLAppView(KIND_HTML_PREVIEW) {
  // The pages it shows work on no thesaurus.
  m_thesaurusTB.clear();
}
