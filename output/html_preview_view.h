// The hosted browser: CHTMLAppView, a view whose window is a browser (Qt
// WebEngine). The document starts it on its entry of the HTML application
// list (OpenApplication): an Applications item's page, the page of a script
// menu function (titled by the function), or the HTML preview's file, which
// goes with the window. Every page gets the program's objects as
// window.external through a bridge page (the page maker scripting installs;
// a derived view may make its own, as the thesaurus windows do). The page's
// scripts add the items of the window's context menu (no other menu is
// shown) and enable Help on This Window; Find searches the page with the
// program's Find dialog. A page whose browser process cannot start or ends
// abnormally is reported (62450) and its window closes.
//
// CHtmlPrevView (window kind 175) shows the page that the designers' HTML
// preview job wrote.
#pragma once

#include <QJsonArray>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "app/frames/find_replace_handler.h"
#include "platform/framework/view.h"
#include "textbase/textbase_doc.h"

class CCmdUI;
class QMenu;
class QWebEnginePage;
class QWebEngineView;

class CHTMLAppView : public CView, public CHTMLAppWindow, public CSRHandler {
 public:
  // The page's context-menu items: item n is command 33085 + n; the range
  // holds 50 (later commands are the script menus').
  static constexpr UINT kFirstContextCommand = 33085;
  static constexpr int kMostContextItems = 50;

  explicit CHTMLAppView(unsigned windowKind);
  ~CHTMLAppView() override;

  // CHTMLAppWindow: remembers the document and the entry and shows the
  // page: the preview's file (entry 17), a function's action (the frame
  // titled by the function), else the entry's file or address (the entry's name
  // in the title, its file or address in the message pane).
  void OpenApplication(CFvarTNGDoc& document, HTMLAPPENTRY& entry, const APPWINDOWPARAM& source) override;
  CFvarTNGDoc* Document() const { return m_document; }
  HTMLAPPENTRY* Entry() const { return m_entry; }
  // The functionCode of the function the window was opened for, else 0.
  uint16_t FunctionKind() const { return m_functionKind; }
  // The address the window was last sent to.
  const std::string& Address() const { return m_address; }

  // Opens a page: an address ("scheme:..."), or a file by its path.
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

  // The context menu of the page's items, each action carrying its command
  // (QAction::data); none when the page added no item.
  std::unique_ptr<QMenu> MakeContextMenu();
  // Runs a function of the page's script by name with the arguments; a
  // page without it is left alone.
  virtual void CallPageFunction(const QString& name, const QJsonArray& arguments);

  // CSRHandler: Find searches the page.
  void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                     const QString& replaceText) override;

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
  // The browser's page: by default the installed maker's (a page whose
  // window.external is this window's), null leaving the browser its own.
  virtual QWebEnginePage* CreatePage(QWebEngineView* browser);
  // Deletes the preview file and leaves the entry.
  void PostNcDestroy() override;
  // The document and entry the window belongs to (what OpenApplication
  // remembers before it opens the page).
  void RememberDocument(CFvarTNGDoc& document, HTMLAPPENTRY& entry) {
    m_document = &document;
    m_entry = &entry;
  }
  // The frame's menu and status layout of the window kind, its find
  // handler, and no toolbar.
  void SetUpFrame(bool hideToolbar);

  void OnEditFind();
  void OnHelpOnThisWindow();
  void OnUpdateHelpOnThisWindow(CCmdUI* pCmdUI);
  void OnContextMenuCommand(UINT id);
  DECLARE_MESSAGE_MAP()

  unsigned m_windowKind;

  std::string m_thesaurusTB;  // the thesaurus textbase the page works on; none for previews
  std::string m_thesaurusTBPath;  // its folder

 private:
  CFvarTNGDoc* m_document = nullptr;
  HTMLAPPENTRY* m_entry = nullptr;
  uint16_t m_functionKind = 0;
  std::string m_address;
  QPointer<QWebEnginePage> m_ownPage;  // the maker's page, deleted before the window's objects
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

// The page maker every hosted-browser window asks for its page (scripting
// installs it; an empty maker removes it).
using HOSTEDPAGEMAKER = std::function<QWebEnginePage*(CHTMLAppView& view, QWebEngineView* browser)>;
void outSetHostedPageMaker(HOSTEDPAGEMAKER maker);

// The page an HTML application names, as the window opens it: a bare file
// name found in the current folder, the program's folder or the PATH (its
// full path); an existing file; a file of that name in the textbase's
// folder; else the text as given (an address).
std::string outResolveAppPage(const std::string& page, const std::string& textbaseFolder);
