// What dialog and property-sheet tests share: an application object that
// records the help topics asked for, and a way to let deferred deletions
// happen between steps.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "platform/framework/win_app.h"

namespace dlgtest {

class HelpApp : public CWinApp {
 public:
  void WinHelp(UINT helpId) override { topics.push_back(helpId); }
  std::vector<UINT> topics;
};

class DialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  HelpApp app;
};

}  // namespace dlgtest
