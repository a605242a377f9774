#include <gtest/gtest.h>

#include <QDir>

#include "platform/paths.h"

// Tests must never touch the real user's configuration.
TEST(Paths, ConfigRootIsRedirectedByTheEnvironment) {
  QString root = platform::configRoot();
  EXPECT_EQ(root, qEnvironmentVariable("QUILLON_CONFIG_HOME"));
  EXPECT_TRUE(QDir(root).exists());
}
