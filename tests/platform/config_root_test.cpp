#include <gtest/gtest.h>

#include <QDir>

#include "platform/config_root.h"

// Tests must never touch the real user's configuration.
TEST(ConfigRoot, ConfigRootIsRedirectedByTheEnvironment) {
  QString root = QString::fromStdString(platform::configRootDir());
  EXPECT_EQ(root, qEnvironmentVariable("QUILLON_CONFIG_HOME"));
  EXPECT_TRUE(QDir(root).exists());
}
