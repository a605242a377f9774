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
#include <QStringList>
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

  // What the page's scripts keep in their window (Window.scriptURL,
  // pageURL, helpEnabled and addContextMenuItem): the window's script and
  // page addresses, whether Help on This Window asks the page, and the
  // page's own context-menu items (item n is command 33085 + n).
  QString m_scriptURL;
  QString m_pageURL;
  bool m_helpEnabled = false;
  QStringList m_contextMenuItems;
  // The thesaurus textbase the page works on (the maintenance window's):
  // its name and folder; empty for other pages.
  void SetThesaurusTB(const std::string& name, const std::string& path) {
    m_thesaurusTB = name;
    m_thesaurusTBPath = path;
  }
  const std::string& ThesaurusTBName() const { return m_thesaurusTB; }
  const std::string& ThesaurusTBPath() const { return m_thesaurusTBPath; }

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  // The browser's page; null leaves the browser its default one.
  virtual QWebEnginePage* CreatePage(QWebEngineView* browser) { return nullptr; }

  std::string m_thesaurusTB;  // the thesaurus textbase the page works on; none for previews
  std::string m_thesaurusTBPath;  // its folder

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
