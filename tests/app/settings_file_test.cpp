// The one settings file: an earlier version's second trellic.ini in the
// user file directory is carried into the configuration folder's on the
// first start, once, and from then on every reader and writer (the option
// records, the engine options, the consent gate's kept answers) uses the
// configuration folder's file alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_context.h"
#include "app/consent_gate.h"
#include "platform/framework/message_box.h"
#include "platform/profile/private_profile.h"
#include "platform/registry/registry_store.h"
#include "tests/app/app_environment.h"

namespace {

using testing_support::AppEnvironment;
using testing_support::readFile;
using testing_support::writeFile;

using Started = testing_support::StartedContext;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(userDir);
    ASSERT_TRUE(platform::RegistryStore::currentUser().setValue("Software\\Trellic", "UserFilePath", userDir));
    std::filesystem::create_directories(env.file("config"));
    writeFile(env.settingsFile(), "[Trellic Archivon]\nSQLInstance=host=db1 port=5433\nSynchWin=1\n");
    writeFile(oldFile, oldText);
  }
  std::string Read(const char* section, const std::string& key) {
    return GetPrivateProfileString(section, key, "<none>", env.settingsFile());
  }
  bool Kept(const std::string& textbase, ConsentAct act) {
    for (const CConsentGate::Kept& kept : CConsentGate::KeptAnswers())
      if (kept.textbase == textbase && kept.act == act) return kept.allowed;
    ADD_FAILURE() << "no kept answer for " << textbase;
    return false;
  }

  AppEnvironment env;
  const std::string userDir = env.file("data/Trellic") + "/";
  const std::string oldFile = userDir + "trellic.ini";
  const std::string books = "/srv/textbases/books";
  const std::string oldText =
      "[Trellic Archivon]\nSMTPServerName=smtp.example.org\nSMTPPort=587\nSMTPPassword=s3cret\nSynchWin=0\n"
      "[ScriptPrograms]\n" + books + "=1\n[ScriptMail]\n" + books + "=0\n";
};

TEST_F(SettingsFile, TheUserFoldersFileIsCarriedOverOnceAndEveryReadAndWriteUsesTheConfigurationFolder) {
  {
    Started start(env);
    CAppContext& ctx = start.ctx;
    std::string file;
    ctx.GetSettingsFilePath(0, file);
    EXPECT_EQ(PrivateProfilePath(file), env.settingsFile());
    ctx.GetSettingsFilePath(1, file);
    EXPECT_EQ(PrivateProfilePath(file), env.settingsFile()) << "written where it is read";

    // Each from its own old file.
    EXPECT_EQ(ctx.engineOptions.sqlInstance, "host=db1 port=5433");
    EXPECT_EQ(ctx.appOptions->SMTPServerName, "smtp.example.org");
    EXPECT_EQ(ctx.appOptions->SMTPPort, 587);
    EXPECT_EQ(ctx.appOptions->SMTPPassword, "s3cret");
    EXPECT_EQ(ctx.appOptions->SynchWin, 0) << "the user folder's file was the one read: its value wins";
    EXPECT_TRUE(Kept(books, ConsentAct::StartProgram));
    EXPECT_FALSE(Kept(books, ConsentAct::SendMail));
    platform::MessageBoxResponder boxes;  // a kept answer asks nothing
    EXPECT_TRUE(CConsentGate::Allow(CConsentAsker::Script("/srv/textbases", "books"), ConsentAct::StartProgram, "ls"));
    EXPECT_TRUE(boxes.boxes().empty());
    // Only the user may read a file that holds the mail password.
    EXPECT_EQ(testing_support::fileMode(env.settingsFile()) & 077, 0u);

    // Writes go to the one file; the old one is left as it was.
    ctx.engineOptions.sqlInstance = "host=db2";
    ctx.appOptions->SMTPServerName = "mail.example.org";
    ctx.SaveSettings();
    EXPECT_TRUE(CConsentGate::Forget(ConsentAct::StartProgram, books));
    boxes.answer(IDYES);
    EXPECT_TRUE(CConsentGate::Allow(CConsentAsker::Script("/srv/textbases", "maps"), ConsentAct::OpenTextbase,
                                    "/srv/textbases/books.cba"));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(Read("Trellic Archivon", "SQLInstance"), "host=db2");
    EXPECT_EQ(Read("Trellic Archivon", "SMTPServerName"), "mail.example.org");
    EXPECT_EQ(Read("ScriptPrograms", books), "<none>");
    EXPECT_EQ(Read("ScriptTextbases", "/srv/textbases/maps"), "1");
    EXPECT_EQ(readFile(oldFile), oldText);
  }

  // The next start reads the one file only: what the old file says now is
  // not carried again.
  writeFile(oldFile, "[Trellic Archivon]\nSMTPServerName=stale.example.org\n[ScriptPrograms]\n" + books + "=1\n");
  Started next(env);
  EXPECT_EQ(next.ctx.engineOptions.sqlInstance, "host=db2");
  EXPECT_EQ(next.ctx.appOptions->SMTPServerName, "mail.example.org");
  EXPECT_EQ(next.ctx.appOptions->SMTPPort, 587);
  EXPECT_FALSE(Kept(books, ConsentAct::SendMail));
  for (const CConsentGate::Kept& kept : CConsentGate::KeptAnswers())
    EXPECT_FALSE(kept.textbase == books && kept.act == ConsentAct::StartProgram) << "taken back, stays taken back";
}

}  // namespace
