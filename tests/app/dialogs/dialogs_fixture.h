// The application a shared dialog runs in: a private machine, the
// application object (its context, string table and option records), and
// responders for every kind of window a test may meet.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "app/application.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "tests/app/app_environment.h"

namespace testing_support {

class DialogsTest : public ::testing::Test {
 protected:
  CAppContext& ctx() { return app.Context(); }
  // The text of the last message box.
  QString LastBox() const { return boxes.boxes().empty() ? QString() : boxes.boxes().back().text; }

  AppEnvironment env;
  CFvarTNGApp app;
  platform::MessageBoxResponder boxes;
};

}  // namespace testing_support
