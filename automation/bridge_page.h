// A hosted page whose scripts reach the program: a QWebEnginePage that
// gives every document it loads the page side of the script bridge
// (":/pages/bridge.js") and answers its requests, synchronously, in the
// page's prompt hook. Besides the members of window.external it serves:
//
// - modal dialogs (showModalDialog): a dialog with its own page, modal
//   over the window, at the place and size the features name
//   ("dialogLeft:..px;dialogTop:..px;dialogWidth:..px;dialogHeight:..px"),
//   resizable. Its page gets the arguments (window.dialogArguments) and
//   answers through window.returnValue, which reaches the opener's
//   callback when the dialog closes. A nested page cannot load while its
//   opener waits in the prompt hook, so the opener's script goes on and is
//   called back; and the dialog runs no event loop of its own.
// - the page's user-data store (oXMLStore): attributes per store name kept
//   in the user's settings file "pagedata.ini" in the user file directory.
//
// Only the program's own pages and the local pages of the window's
// textbase reach the program (CConsentGate::PageAsker): any other page
// (from the network, another folder, about:, data:) gets no window.external,
// and a request from one is not answered, whatever frame makes it.
//
// Every navigation the page makes itself (a link, a script, a form, a
// redirect, a frame, a modal dialog's page) to another page passes the
// consent gate as an open of that page would, as the navigator of
// CPageAskers: a load the program or the user asks for (an address typed,
// a window's page) is the only one let through unasked. Redirects do not
// all pass acceptNavigationRequest, so a request interceptor on the page
// blocks every frame's request to a network origin not yet allowed for the
// page, and the page asks from its own thread afterwards (loading the
// address when allowed): the interceptor never waits for the user.
#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

#include "app/consent_gate.h"
#include "automation/script_bridge.h"

#include <QDialog>

// The pages' user-data store: a request {"op": "load" | "save", "name":
// store name, "v": attributes} on the file "pagedata.ini" in the user file
// directory (a section per store name); load answers the attributes.
QJsonValue scrPageStore(const QJsonObject& request);
std::string scrPageStoreFile();

// Who the pages of a window (and of the dialogs it opens) are to the
// consent gate.
struct CPageAskers {
  std::function<CConsentAsker(const QUrl&)> of;  // the page at an address
  CConsentAsker current;                         // the page whose request is being answered; nobody between requests
  // Who a navigation away from the page at an address asks as: the
  // window's textbase, naming the page (a page from the network has no
  // asker of its own, yet its window opened it for a textbase). None: the
  // page's own asker.
  std::function<CConsentAsker(const QUrl&)> navigator;
};

class CNavigationGuard;

class CBridgePage : public QWebEnginePage {
 public:
  // `external` is window.external of the documents the page loads that
  // `askers` names (see above); its objects ask the gate as `current`.
  CBridgePage(QObject* external, std::shared_ptr<CPageAskers> askers, QObject* parent = nullptr);
  ~CBridgePage() override;

  CScriptBridge& Bridge() { return *m_bridge; }
  // Makes the page a modal dialog's: its arguments and its window.
  void SetDialog(const QVariant& arguments, QDialog* dialog);
  const QJsonValue& ReturnValue() const { return m_returnValue; }
  // The open dialog of this page, while one is up (for tests).
  QDialog* OpenDialog() const { return m_openDialog; }
  // A frame's request the interceptor blocked: asked for now; allowed, a
  // main frame's address loads in the page.
  void AskBlocked(const QUrl& address, bool mainFrame);

 protected:
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;
  // A page the program answers (its own pages, the textbase's) speaks in
  // the program's message boxes, under its name; another page keeps the
  // browser's boxes, which name the page's address.
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;
  // Passes the page's own navigations through the consent gate, and gives
  // the next document the bridge only where the program answers it.
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  QJsonValue Serve(const QString& kind, const QJsonObject& request);
  void RunDialog(const QUrl& url, const QVariant& arguments, const QString& features, int token);

  // Whether a page at the address is one the program answers.
  bool Answers(const QUrl& address) const;
  // Whether the page may go to the address (asking the gate), noting an
  // allowed network origin for the interceptor.
  bool MayGo(const QUrl& address);
  // Who the page's navigations ask as.
  CConsentAsker NavigationAsker() const;

  std::unique_ptr<CScriptBridge> m_bridge;
  std::shared_ptr<CPageAskers> m_askers;
  CNavigationGuard* m_guard = nullptr;  // the page's request interceptor, its child
  QWebEngineScript m_bridgeScript;
  QVariant m_dialogArguments;
  QPointer<QDialog> m_dialog;       // the dialog this page is the page of
  QPointer<QDialog> m_openDialog;   // a dialog this page opened
  QJsonValue m_returnValue;
};
