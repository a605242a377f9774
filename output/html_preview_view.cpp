// The hosted browser view and the HTML preview window.
#include "output/html_preview_view.h"

#include <QUrl>
#include <QWebEngineView>
#include <filesystem>

#include "app/frames/child_frame.h"
#include "app/window_kind_ids.h"

CHTMLAppView::CHTMLAppView(unsigned windowKind) : m_windowKind(windowKind) {}

CHTMLAppView::~CHTMLAppView() {
  // The previewed page was written for this window alone.
  if (!m_previewFile.empty()) {
    std::error_code ignored;
    std::filesystem::remove(m_previewFile, ignored);
  }
}

QWidget* CHTMLAppView::CreateWidget(QWidget* parent) {
  m_browser = new QWebEngineView(parent);
  m_browser->setFocusPolicy(Qt::StrongFocus);
  PlaceInFrame(m_browser, parent);
  // The frame carries the page's title.
  QObject::connect(m_browser, &QWebEngineView::titleChanged, m_browser, [this](const QString& title) {
    if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText(title);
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

CHtmlPrevView::CHtmlPrevView() : CHTMLAppView(KIND_HTML_PREVIEW) {
  // The pages it shows work on no thesaurus.
  m_thesaurusTB.clear();
}
