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
#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>
#include <memory>

#include "automation/script_bridge.h"

#include <QDialog>

// The pages' user-data store: a request {"op": "load" | "save", "name":
// store name, "v": attributes} on the file "pagedata.ini" in the user file
// directory (a section per store name); load answers the attributes.
QJsonValue scrPageStore(const QJsonObject& request);
std::string scrPageStoreFile();

class CBridgePage : public QWebEnginePage {
 public:
  // `external` is window.external of every document the page loads.
  CBridgePage(QObject* external, QObject* parent = nullptr);
  ~CBridgePage() override;

  CScriptBridge& Bridge() { return *m_bridge; }
  // Makes the page a modal dialog's: its arguments and its window.
  void SetDialog(const QVariant& arguments, QDialog* dialog);
  const QJsonValue& ReturnValue() const { return m_returnValue; }
  // The open dialog of this page, while one is up (for tests).
  QDialog* OpenDialog() const { return m_openDialog; }


 protected:
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;

 private:
  QJsonValue Serve(const QString& kind, const QJsonObject& request);
  void RunDialog(const QUrl& url, const QVariant& arguments, const QString& features, int token);

  std::unique_ptr<CScriptBridge> m_bridge;
  QVariant m_dialogArguments;
  QPointer<QDialog> m_dialog;       // the dialog this page is the page of
  QPointer<QDialog> m_openDialog;   // a dialog this page opened
  QJsonValue m_returnValue;
};
