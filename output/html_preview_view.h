// The hosted browser: CHTMLAppView, a view whose window is a browser (Qt
// WebEngine), with what the HTML preview uses of it: opening a page and
// deleting the previewed temporary file when the window goes. A derived
// view may give the browser a page of its own (CreatePage: the thesaurus
// windows' pages, whose scripts reach the program) and keep its own title
// instead of the page's. A page whose browser process cannot start or
// ends abnormally is reported (62450) and its window closes.
//
// CHtmlPrevView (window kind 175) shows the page that the designers' HTML
// preview job wrote.
#pragma once

#include <QMetaObject>
#include <QString>
#include <string>

#include "platform/framework/view.h"

class QWebEnginePage;
class QWebEngineView;

class CHTMLAppView : public CView {
 public:
  explicit CHTMLAppView(unsigned windowKind);
  ~CHTMLAppView() override;

  // Opens a page: an address, or a file by its path.
  void Navigate(const std::string& address);
  // The frame's title (a view that sets it keeps it: the pages' titles no
  // longer replace it).
  void SetTitle(const QString& title);
  // The temporary file the window shows: deleted when the window goes.
  void SetPreviewFile(const std::string& path) { m_previewFile = path; }
  const std::string& PreviewFile() const { return m_previewFile; }
  QWebEngineView* Browser() const { return m_browser; }
  unsigned WindowKind() const { return m_windowKind; }

  void OnInitialUpdate() override;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  // The browser's page; null leaves the browser its default one.
  virtual QWebEnginePage* CreatePage(QWebEngineView* browser) { return nullptr; }

  std::string m_thesaurusTB;  // the thesaurus textbase the page works on; none for previews

 private:
  unsigned m_windowKind;
  QWebEngineView* m_browser = nullptr;
  std::string m_previewFile;
  bool m_ownTitle = false;  // SetTitle was called
  bool m_pageFailed = false;  // the page's browser process ended: told once, the window closing
  QMetaObject::Connection m_titleConnection;
};

class CHtmlPrevView : public CHTMLAppView {
 public:
  CHtmlPrevView();
};
