// Fixture of the frame tests: the application started on a real temporary
// textbase, a textbase document that answers the frames' calls and records
// them, and form-window views of a few kinds that tell their child frame
// what their kind shows.
#pragma once

#include <gtest/gtest.h>

#include <QMenu>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/child_frame_view.h"
#include "app/frames/find_replace_handler.h"
#include "app/frames/main_frame.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/view.h"
#include "tests/app/app_environment.h"
#include "tests/engine/textbase_fixture.h"

namespace frametest {

// The textbase document: opens its textbase with the engine, keeps its
// placements per kind (none for 129, 155, 156 and 159), and records every
// call of the frames in `calls`.
class FrameDoc : public CTextbaseDocBase {
 public:
  FrameDoc() { m_bAutoDelete = false; }
  static inline std::vector<std::string> calls;
  static inline bool canCloseAll = true;
  static inline bool confirmLeave = true;
  static inline bool menuScreen = false;
  static inline bool overstrike = false;
  static inline std::map<UINT, WINDOWPLACEMENT> placements;

  bool OnOpenDocument(const QString& path) override;
  void OnCloseDocument() override;
  CDBCtx* GetDBCtx() override { return &dbctx; }
  bool IsMenuScreenDocument() const override { return menuScreen; }
  bool UserFilesNeedUpgrade() const override { return false; }
  void CloseAllWindows() override;
  void OpenInitialWindow(int choice) override { Record("initial window " + std::to_string(choice)); }
  bool DoIdleWork() override { return false; }
  bool CanCloseAll() override;
  void OnFileClose() override;
  bool ConfirmLeaveRecord(UINT kind) override;
  void CloseWindowOfKind(UINT kind) override { Record("close kind " + std::to_string(kind)); }
  void CloseOnRequest() override;
  void RunOpenActions() override { Record("open actions"); }
  void RememberWindowPlacements() override { Record("remember placements"); }
  void CheckNetworkConnection() override { Record("network check"); }
  void RefreshActiveView() override { Record("refresh view"); }
  bool QueryActiveViewIndicator() override { return overstrike; }
  void SynchronizeWindows() override { Record("synchronize"); }
  bool LoadWindowPlacement(WINDOWPLACEMENT& placement, UINT kind) override;
  void SaveWindowPlacement(const WINDOWPLACEMENT& placement, UINT kind) override;
  bool GetBarStateKey(QString& key, UINT kind) override;

  static void Record(const std::string& call) { calls.push_back(call); }
  CDBCtx dbctx;

 protected:
  void OnClosePreview() { Record("close preview"); }
  DECLARE_MESSAGE_MAP()
};

// What a view of a kind tells its frame on its first update.
struct KindSettings {
  UINT kind;       // 0: the frame's resource id stands for it
  UINT menu;
  int statusMode;
  UINT help;
  bool handler;    // a find-and-replace handler
  bool hidden;
};

// A form window: tells its frame its kind's settings, searches (recording
// the requests), and records what the frame tells it.
class FormView : public CView, public CSRHandler, public CChildFrameView {
 public:
  void OnInitialUpdate() override;
  void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& find, const QString& replace) override;
  void OnActivate(bool activating) override { activations.push_back(activating); }
  int FocusCurrentBox() override { return 0; }
  bool QueryCloseForm() override { return mayClose; }
  virtual KindSettings Settings() const = 0;

  struct Request {
    bool fromFindDialog;
    uint32_t flags;
    QString find;
    QString replace;
  };
  std::vector<Request> requests;
  std::vector<bool> activations;
  int reloads = 0;      // 0x536
  int relayouts = 0;    // 0x540
  bool mayClose = true;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  LRESULT OnReloadQuery(WPARAM, LPARAM) { return ++reloads; }
  LRESULT OnSizeChanged(WPARAM, LPARAM) { return ++relayouts; }
  void OnEditCopy() {}
  DECLARE_MESSAGE_MAP()
};

// The window kinds the tests open.
class QueryView : public FormView {  // 133: the query screen
 public:
  KindSettings Settings() const override { return {133, 156, 6, 4460, true, false}; }
};
class DisplayView : public FormView {  // 130, find only
 public:
  KindSettings Settings() const override { return {0, 153, 1, 4471, true, false}; }
};
class EditView : public FormView {  // 131: replaces too
 public:
  KindSettings Settings() const override { return {131, 153, 5, 4472, true, false}; }
};
class DesignerView : public FormView {  // 147: no find and replace
 public:
  KindSettings Settings() const override { return {147, 178, 3, 4476, false, false}; }
};
class PreviewView : public FormView {  // 153
 public:
  KindSettings Settings() const override { return {153, 158, 1, 4480, false, false}; }
};
class PrintingView : public FormView {  // 155 serving 164, never shown
 public:
  KindSettings Settings() const override { return {164, 153, 1, 0, false, true}; }
};

// The application started with a main template on FrameDoc, and templates
// of the test kinds.
class FramesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString Books() const { return QString::fromStdString(tb.path()); }
  CMainFrame* Main() { return app.GetMainFrame(); }
  FrameDoc* OpenBooks();
  // Opens a window of the template on the document; its frame.
  CChildFrame* OpenWindow(UINT templateId, FrameDoc* doc);
  FormView* ViewOf(CChildFrame* frame) { return dynamic_cast<FormView*>(frame->GetActiveView()); }
  static void Pump();

  testing_support::AppEnvironment env;
  testing_support::TextbaseFixture tb;
  CFvarTNGApp app;
  std::map<UINT, std::unique_ptr<CDocTemplate>> templates;
};

}  // namespace frametest
