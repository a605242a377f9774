// The profile-string functions on real files: where files are, what a write
// creates, and the program's own copy of its legacy settings section.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/profile/private_profile.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

class PrivateProfile : public testing::Test {
 protected:
  void SetUp() override { setenv("QUILLON_CONFIG_HOME", dir.file("config").c_str(), 1); }
  TempDir dir;
};

TEST_F(PrivateProfile, MissingFileReadsAsDefaultsAndWritesCreateIt) {
  std::string path = dir.file("trellic.ini");
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "UserFilePath", "none", path), "none");
  EXPECT_EQ(GetPrivateProfileInt("Trellic Archivon", "MaxMRU", 4, path), 4);
  EXPECT_TRUE(GetPrivateProfileSection("Trellic Archivon", path).empty());

  // Deleting from a missing file succeeds and leaves no file behind.
  EXPECT_TRUE(WritePrivateProfileString("Trellic Archivon", "MaxMRU", nullptr, path));
  EXPECT_TRUE(WritePrivateProfileString("Trellic Archivon", nullptr, nullptr, path));
  EXPECT_FALSE(std::filesystem::exists(path));

  ASSERT_TRUE(WritePrivateProfileString("Trellic Archivon", "MaxMRU", "6", path));
  EXPECT_EQ(readFile(path), "[Trellic Archivon]\nMaxMRU=6\n");
  EXPECT_EQ(GetPrivateProfileInt("TRELLIC ARCHIVON", "maxmru", 4, path), 6);

  ASSERT_TRUE(WritePrivateProfileString("trellic archivon", "MAXMRU", nullptr, path));
  EXPECT_EQ(GetPrivateProfileInt("Trellic Archivon", "MaxMRU", 4, path), 4);
  ASSERT_TRUE(WritePrivateProfileString("Box Font", "FontFace", "Arial", path));
  ASSERT_TRUE(WritePrivateProfileString("BOX FONT", nullptr, nullptr, path));
  EXPECT_EQ(readFile(path), "[Trellic Archivon]\n\n");
}

TEST_F(PrivateProfile, BareNamesLieInTheConfigurationRoot) {
  // The root is made by the first write into it, never by a read.
  EXPECT_EQ(GetPrivateProfileString("Test_Write", "Writeable", "no", "testonly.ini"), "no");
  EXPECT_FALSE(std::filesystem::exists(dir.file("config")));
  ASSERT_TRUE(WritePrivateProfileString("Test_Write", "Writeable", "yes", "testonly.ini"));
  EXPECT_EQ(PrivateProfilePath("testonly.ini"), dir.file("config") + "/testonly.ini");
  EXPECT_EQ(readFile(dir.file("config/testonly.ini")), "[Test_Write]\nWriteable=yes\n");
  EXPECT_EQ(GetPrivateProfileString("test_write", "writeable", "", "testonly.ini"), "yes");
}

// The program probes whether it may write a folder or a file by writing to
// it; a write that cannot happen must say so and change nothing.
TEST_F(PrivateProfile, WritesFailWithoutFolderOrOnReadOnlyFile) {
  std::string missing = dir.file("no-such-folder/chkwrt.ini");
  EXPECT_FALSE(WritePrivateProfileString("Test_Write", "Writeable", "yes", missing));
  EXPECT_FALSE(std::filesystem::exists(dir.file("no-such-folder")));

  std::string locked = dir.file("locked.ini");
  writeFile(locked, "[Trellic Folivar]\nUserFilePath=/old/\n");
  chmod(locked.c_str(), 0444);
  EXPECT_FALSE(WritePrivateProfileString("Trellic Archivon", "UserFilePath", "/old/", locked));
  EXPECT_FALSE(WritePrivateProfileSection("Trellic Archivon", {"UserFilePath=/old/"}, locked));
  EXPECT_EQ(readFile(locked), "[Trellic Folivar]\nUserFilePath=/old/\n");
}

// At start the program copies its legacy section under the current name,
// without the start-up menu keys, and then reads the copy.
TEST_F(PrivateProfile, CopiesALegacySection) {
  std::string path = dir.file("trellic.ini");
  writeFile(path,
            "[Trellic Folivar]\r\nUserFilePath=C:\\Trellic\\\r\nTBMenu_Path=/menus/\r\n"
            "TBMenu_File=start.cbm\r\nMaxMRU=8\r\n");
  std::vector<std::string> legacy = GetPrivateProfileSection("trellic folivar", path);
  ASSERT_TRUE(WritePrivateProfileSection("Trellic Archivon", legacy, path));
  ASSERT_TRUE(WritePrivateProfileString("Trellic Archivon", "TBMenu_Path", nullptr, path));
  ASSERT_TRUE(WritePrivateProfileString("Trellic Archivon", "TBMenu_File", nullptr, path));
  EXPECT_EQ(GetPrivateProfileSection("Trellic Archivon", path),
            (std::vector<std::string>{"UserFilePath=C:\\Trellic\\", "MaxMRU=8"}));
  EXPECT_EQ(GetPrivateProfileString("Trellic Folivar", "TBMenu_File", "", path), "start.cbm");
  EXPECT_NE(readFile(path).find("\r\n\r\n[Trellic Archivon]\r\n"), std::string::npos);
}

}  // namespace
