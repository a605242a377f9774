// The hosted-browser windows of scripting: the HTML application window
// (kind 152), the web-service window (170, also its set-up page 173) and
// the catalog web-page window (171) with its address bar; and the page
// every hosted-browser window gets, whose window.external is that window's
// (the Application, a Form bound to no form window, a Command that closes
// the window, and the Window).
//
// The web-service windows have the browser's own commands: Back, Forward,
// Stop, Reload, Print and Find, always offered. Their calls into a page
// (context-menu items, Help on This Window, Catalog Current Web Page) go
// first to the window's script control and then to the page; nothing
// loads a script into that control, so that step ends quietly.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>

#include "app/frames/child_frame.h"
#include "output/html_preview_view.h"

class QPrinter;

// The HTML application window (kind 152).
class CHTMLApplicationView : public CHTMLAppView {
 public:
  CHTMLApplicationView();
};

// What the web-service and catalog windows share.
class CWebPageView : public CHTMLAppView {
 public:
  // Runs a procedure of the window's script control with the arguments;
  // without a script control (there never is one) nothing happens.
  void RunScriptProcedure(const QString& name, const QJsonArray& arguments = QJsonArray());
  const QString& ProcedureName() const { return m_procedureName; }
  // The control first, then the page.
  void CallPageFunction(const QString& name, const QJsonArray& arguments) override;
  // Prints the page on the printer, which must live until the browser
  // reports the end (QWebEngineView::printFinished).
  void Print(QPrinter* printer);

  void OnInitialUpdate() override;

 protected:
  explicit CWebPageView(unsigned kind) : CHTMLAppView(kind) {}

  void OnFilePrint();
  void OnBack();
  void OnForward();
  void OnStop();
  void OnReload();
  void OnUpdateAlways(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  QString m_procedureName;  // the last procedure asked of the script control
  std::unique_ptr<QPrinter> m_printer;  // the printer of the print under way
};

// The web-service window (170; its set-up page 173).
class CTrellicNETView : public CWebPageView {
 public:
  CTrellicNETView();
};

// The catalog web-page window (171): its page is chosen in the frame's
// address bar.
class CCatalogURLView : public CWebPageView {
 public:
  CCatalogURLView();
  // The page comes from the address bar: the document and the entry are
  // only remembered.
  void OpenApplication(CFvarTNGDoc& document, HTMLAPPENTRY& entry, const APPWINDOWPARAM& source) override;
  void NavigateTo(const QString& address);

 protected:
  void OnCatalogCurrentWebPage();
  DECLARE_MESSAGE_MAP()
};

// The catalog window's frame: the toolbar and, on a row of its own, the
// address box (3089) labelled "Address" (21380). Choosing an address of
// the list shows it; Enter shows the typed one and adds it to the list.
class CCatalogURLChildFrame : public CChildFrame {
 public:
  static constexpr int IDC_ADDRESS = 3089;
  QComboBox* AddressBox() const { return m_address; }

 protected:
  int OnCreate();
  DECLARE_MESSAGE_MAP()

 private:
  CCatalogURLView* CatalogView() const;
  void Go(const QString& address, bool append);
  QPointer<QComboBox> m_address;
};

// Installs the page of the hosted-browser windows.
void autInstallHostedPages();
