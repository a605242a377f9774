// Settings files that cannot be read (a folder where the file should be, a
// file without read permission, a name that loops) or hold NUL bytes: the
// readers give the defaults and never throw, say which file once, and the
// writers never replace a file they could not read. A file that holds a
// secret is the owner's alone before its first byte is written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/atomic_file.h"
#include "platform/profile/private_profile.h"
#include "platform/read_file.h"
#include "platform/registry/registry_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct Damage {
  const char* what;
  std::function<void(const std::string& path)> make;
  bool needsUnprivileged;  // root reads it all the same
};

// The ways a settings file can be there and still not be read.
std::vector<Damage> damages() {
  return {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, false},
      {"a name that loops", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); }, false},
      {"a file without read permission",
       [](const std::string& p) {
         testing_support::writeFile(p, "[Trellic Archivon]\nMaxMRU=7\n");
         fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
       },
       true},
  };
}

// Runs `body` where permissions hold when the damage needs it; answers its code.
int runFor(const Damage& d, const TempDir& dir, const std::function<int()>& body) {
  if (!d.needsUnprivileged) return body();
  testing_support::openToOthers(dir.path().string());
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  return testing_support::runUnprivileged(body);
}

TEST(DamagedFiles, ProfileFilesThatCannotBeReadGiveTheDefaultsAndAreNotReplaced) {
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    const std::string ini = dir.file("trellic.ini");
    d.make(ini);
    const int result = runFor(d, dir, [&] {
      if (GetPrivateProfileInt("Trellic Archivon", "MaxMRU", 4, ini) != 4) return 1;
      if (GetPrivateProfileString("Trellic Archivon", "Path", "dflt", ini) != "dflt") return 2;
      if (!GetPrivateProfileSection("Trellic Archivon", ini).empty()) return 3;
      if (WritePrivateProfileString("Trellic Archivon", "MaxMRU", "9", ini)) return 4;  // would lose the file
      const auto told = platform::takeUnreadableSettingsFiles();
      if (told != std::vector<std::string>{ini}) return 5;  // said once, by its name
      if (!platform::takeUnreadableSettingsFiles().empty()) return 6;
      return 0;
    });
    EXPECT_EQ(result, 0);
    std::error_code ignored;
    fs::permissions(ini, fs::perms::owner_read, fs::perm_options::add, ignored);
    if (fs::is_regular_file(fs::symlink_status(ini))) {
      EXPECT_EQ(testing_support::readFile(ini), "[Trellic Archivon]\nMaxMRU=7\n") << "left as it was";
    }
  }
}

TEST(DamagedFiles, ARegistryFileThatCannotBeReadReadsEmptyAndIsNotReplaced) {
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    const std::string file = dir.file("registry.txt");
    d.make(file);
    const int result = runFor(d, dir, [&] {
      platform::RegistryStore store(file);
      if (store.readString("SOFTWARE\\Trellic", "UserFilePath")) return 1;
      if (store.setValue("SOFTWARE\\Trellic", "UserFilePath", std::string("/x/"))) return 2;
      return platform::takeUnreadableSettingsFiles() == std::vector<std::string>{file} ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
  }
}

TEST(DamagedFiles, NulBytesInAProfileFileAreReadAsText) {
  TempDir dir;
  const std::string ini = dir.file("trellic.ini");
  testing_support::writeFile(ini, std::string("[Trellic Archivon]\nMaxMRU=6\nUserFilePath=/a") + '\0' + "b/\n" +
                                      std::string(3, '\0') + "\n");
  EXPECT_EQ(GetPrivateProfileInt("Trellic Archivon", "MaxMRU", 4, ini), 6);
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "UserFilePath", "", ini), std::string("/a\0b/", 5));
  EXPECT_TRUE(WritePrivateProfileString("Trellic Archivon", "MaxMRU", "8", ini));
  EXPECT_EQ(GetPrivateProfileInt("Trellic Archivon", "MaxMRU", 4, ini), 8);
}

TEST(DamagedFiles, ANameWithANulByteReadsNoOtherFile) {
  TempDir dir;
  testing_support::writeFile(dir.file("a"), "[S]\nK=1\n");
  std::string bytes;
  EXPECT_EQ(platform::readRegularFile(dir.file("a") + std::string("\0.ini", 5), bytes), platform::FileRead::Unreadable);
  EXPECT_TRUE(bytes.empty());
}

TEST(Secrets, AFileHoldingASecretIsTheOwnersAloneBeforeItsFirstByte) {
  TempDir dir;
  const std::string ini = dir.file("trellic.ini");
  const mode_t saved = ::umask(0);  // the most open umask: the bound alone restricts
  unsigned seen = 0;
  platform::setAtomicWriteHookForTesting([&](const std::string& temp) {
    seen = testing_support::fileMode(temp);
    return true;
  });
  // A new file, then a file that was open to others.
  EXPECT_TRUE(ModifyPrivateProfile(ini, [](platform::ProfileFile& p) { return p.writeString("Mail", "SMTPPassword", "x"); },
                                   0600));
  EXPECT_EQ(seen, 0600u);
  EXPECT_EQ(testing_support::fileMode(ini), 0600u);
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(ModifyPrivateProfile(ini, [](platform::ProfileFile& p) { return p.writeString("Mail", "SMTPPassword", "y"); },
                                   0600));
  EXPECT_EQ(seen, 0600u);
  EXPECT_EQ(testing_support::fileMode(ini), 0600u);
  // Without a secret a file keeps what it had.
  fs::permissions(ini, fs::perms::group_read, fs::perm_options::add);
  EXPECT_TRUE(WritePrivateProfileString("Mail", "Server", "smtp", ini));
  EXPECT_EQ(testing_support::fileMode(ini), 0640u);
  platform::setAtomicWriteHookForTesting({});
  ::umask(saved);
}

}  // namespace
