// Fixture of the textbase document's tests: the application started with
// its real window kinds, a small catalogue textbase with three records
// ("Black cats", "White cats", "Dogs"), and message boxes answered by the
// test.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "platform/framework/message_box.h"
#include "tests/app/app_environment.h"
#include "tests/engine/textbase_fixture.h"
#include "textbase/textbase_doc.h"

namespace doctest {

class DocumentTest : public ::testing::Test {
 public:
  // The window kinds the document shows, in the order they were made.
  static std::vector<UINT> Windows(const CFvarTNGDoc* document);
  static void Pump();
  // Whether the target's own update handler offers a command, the program's
  // rule of unbuilt commands left aside (as the command will be offered once
  // its work is built).
  static bool EnabledByOwnRule(CCmdTarget* target, UINT id);

 protected:
  void SetUp() override;
  void TearDown() override;

  QString Path(const std::string& name = "books") const { return QString::fromStdString(tb.path(name)); }
  // Opens a textbase as File > Open does; null when it failed.
  CFvarTNGDoc* Open(const std::string& name = "books");
  CFvarTNGDoc* Current() { return dynamic_cast<CFvarTNGDoc*>(app.GetCurrentDocument()); }
  // Whether the document still exists.
  bool Alive(const CDocument* document);
  size_t DocumentCount();
  CMainFrame* Main() { return app.GetMainFrame(); }
  CTrlAppOptions& Options() { return *app.Context().appOptions; }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Boxes() const;

  testing_support::AppEnvironment env;
  testing_support::TextbaseFixture tb;
  CFvarTNGApp app;
  platform::MessageBoxResponder boxes;
};

}  // namespace doctest
