// Documents, views and frames for the tests of templates, MDI frames, bars
// and recent files: a small string table reached through the framework's
// lookup, a main frame with a toolbar and a status bar, child frames, one
// document class shown by two view classes, and an application object that
// keeps its settings under its own registry key.
#pragma once

#include <gtest/gtest.h>

#include <QMenu>
#include <QString>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/status_bar.h"
#include "platform/framework/tool_bar.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace dvtest {

enum : UINT {
  kMainFrameId = 128,
  kDisplayKind = 130,  // window kinds: template ids
  kQueryKind = 133,
  kRecordNext = 59654,  // a command the views handle (with a string: "prompt\ntooltip")
  kQueryRun = 32820,    // a command the query view handles
  kOverIndicator = 59148,  // a status pane sized by its string
};

// Installs the test string table for the life of the object.
class StringTable {
 public:
  StringTable();
  ~StringTable();
};

class TextDoc : public CDocument {
 public:
  TextDoc() { ++alive; }
  ~TextDoc() override;
  bool OnOpenDocument(const QString& path) override;  // fails for paths with "missing"
  static int alive;                                   // TextDoc objects in existence
};

class DisplayView : public CView {
 public:
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) override;
  int initialUpdates = 0;
  std::vector<LPARAM> hints;

 protected:
  void OnRecordNext() {}
  DECLARE_MESSAGE_MAP()
};

class QueryView : public DisplayView {
 protected:
  void OnQueryRun() {}
  DECLARE_MESSAGE_MAP()
};

class ChildFrame : public CMDIChildWnd {};

class MainFrame : public CMDIFrameWnd {
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;

 protected:
  int OnCreate();
  DECLARE_MESSAGE_MAP()
};

class App : public CWinApp {
 public:
  // Settings under Software\Trellic\<profile>.
  explicit App(const QString& profile);
  MainFrame* MakeMainFrame();
};

// A menu bar: one popup per title, each with the commands given.
QMenu* MakeMenu(QObject* owner, const std::vector<std::pair<QString, std::vector<UINT>>>& popups);
// The texts of a menu's items, separators as "-".
std::vector<QString> Texts(const QMenu* menu);

// Runs the event loop until nothing is left to do now. Never waits.
void PumpEvents(int rounds = 8);

// A fresh application with a shown main frame and the templates of the
// display and query kinds on TextDoc.
class DocViewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  CMultiDocTemplate* Template(UINT kind) const;
  // A new frame of the kind on the document, after its initial update.
  CFrameWnd* OpenWindow(UINT kind, CDocument* document);

  StringTable strings;
  std::unique_ptr<App> app;
  MainFrame* main = nullptr;
};

}  // namespace dvtest
