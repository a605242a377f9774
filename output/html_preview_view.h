// The hosted browser: CHTMLAppView, a view whose window is a browser (Qt
// WebEngine), with what the HTML preview uses of it: opening a page and
// deleting the previewed temporary file when the window goes. Scripting
// extends it later (the pages' calls on the program).
//
// CHtmlPrevView (window kind 175) shows the page that the designers' HTML
// preview job wrote.
#pragma once

#include <string>

#include "platform/framework/view.h"

class QWebEngineView;

class CHTMLAppView : public CView {
 public:
  explicit CHTMLAppView(unsigned windowKind);
  ~CHTMLAppView() override;

  // Opens a page: an address, or a file by its path.
  void Navigate(const std::string& address);
  // The temporary file the window shows: deleted when the window goes.
  void SetPreviewFile(const std::string& path) { m_previewFile = path; }
  const std::string& PreviewFile() const { return m_previewFile; }
  QWebEngineView* Browser() const { return m_browser; }
  unsigned WindowKind() const { return m_windowKind; }

  void OnInitialUpdate() override;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

  std::string m_thesaurusTB;  // the thesaurus textbase the page works on; none for previews

 private:
  unsigned m_windowKind;
  QWebEngineView* m_browser = nullptr;
  std::string m_previewFile;
};

class CHtmlPrevView : public CHTMLAppView {
 public:
  CHtmlPrevView();
};
