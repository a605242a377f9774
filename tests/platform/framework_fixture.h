// A window tree for framework tests: the application, an MDI main frame, one
// child frame with a view on a document, and a second document that the
// application routes to last (the program's current document). Each object
// handles its own commands and writes who handled what into Log().
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/document.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

namespace fwtest {

enum : UINT {
  kViewCmd = 32001,    // handled by the view only
  kDocCmd,             // by the view's document only
  kChildCmd,           // by the child frame only
  kMainCmd,            // by the main frame only
  kAppCmd,             // by the application only
  kCurrentCmd,         // by the current document only
  kViewAndDocCmd,      // by the view and its document
  kAppAndCurrentCmd,   // by the application and the current document
  kNobodyCmd,          // by nobody
  kDisabledCmd,        // view: handled, but its update handler disables and checks it
  kRenamedCmd,         // document: update handler renames it and shows a bullet
  kPaneCmd,            // main frame: update handler writes and disables a status pane
  kUpdateOnlyCmd,      // main frame: update handler enables it, but nobody carries it out
  kScriptFirst = 33139,  // current document: a command range
  kScriptLast = 33158,
};

std::vector<std::string>& Log();

class TestApp : public CWinApp {
 public:
  bool OnIdle(long count) override;
  bool PreTranslateMessage(MSG* msg) override;

  std::vector<long> idleCounts;
  long idleWanted = 0;                // OnIdle asks for more while count < idleWanted
  std::vector<UINT> seen;             // messages PreTranslateMessage saw
  std::function<bool(const MSG&)> swallow;

 protected:
  void OnApp() { Log().push_back("application"); }
  DECLARE_MESSAGE_MAP()
};

class MainFrame : public CMDIFrameWnd {
 public:
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
  };
  std::vector<Received> received;
  std::vector<UINT_PTR> timers;
  std::vector<std::pair<UINT, bool>> commands;  // (id, handled) seen after routing

 protected:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnMain() { Log().push_back("main frame"); }
  void OnUpdatePane(CCmdUI* pCmdUI);
  void OnUpdateEnable(CCmdUI* pCmdUI);
  LRESULT OnCloseWindowKind(WPARAM wParam, LPARAM lParam);
  LRESULT OnCloseDocument(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()
};

class ChildFrame : public CMDIChildWnd {
 protected:
  void OnChild() { Log().push_back("child frame"); }
  DECLARE_MESSAGE_MAP()
};

class TestView : public CView {
 public:
  std::vector<int> keys;

 protected:
  bool OnWidgetEvent(QEvent* event) override;
  void OnView() { Log().push_back("view"); }
  void OnDisabled() { Log().push_back("disabled command ran"); }
  void OnUpdateDisabled(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

class TestDoc : public CDocument {
 protected:
  void OnDoc() { Log().push_back("document"); }
  void OnUpdateRenamed(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

class CurrentDoc : public CDocument {
 protected:
  void OnCurrent() { Log().push_back("current document"); }
  void OnScript(UINT id) { Log().push_back("script " + std::to_string(id)); }
  DECLARE_MESSAGE_MAP()
};

// Runs Qt's event loop until nothing is left to do now: posted events,
// deferred deletions and due zero-interval timers. Never waits.
void PumpEvents(int rounds = 8);

class WindowTree : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TestApp app;
  TestDoc doc;
  CurrentDoc current;
  MainFrame* main = nullptr;
  ChildFrame* child = nullptr;
  TestView* view = nullptr;
};

}  // namespace fwtest
