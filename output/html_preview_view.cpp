// The hosted browser view and the HTML preview window.
#include "output/html_preview_view.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>

#include "app/frames/child_frame.h"
#include "app/window_kind_ids.h"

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
