// The store file: byte for byte as the stores have always been written,
// older schemas, the string length prefixes, damaged and foreign files set
// aside, a failed save that keeps the old file, and the store log.
#include <gtest/gtest.h>

#include <QByteArray>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "automation/script_stores.h"
#include "automation/store_archive.h"
#include "automation/store_objects.h"
#include "engine/ctx.h"
#include "engine/strings.h"
#include "platform/framework/message_box.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::readFile;
using testing_support::writeFile;

std::string Data(const std::string& name) { return readFile(std::string(QUILLON_TEST_DATA) + "/" + name); }

class ScriptStoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tb.dir().file("user"));
    ctx().userFilePath = tb.dir().file("user") + "/";
    ctx().programIniDir = tb.dir().file("");
    wuSetMsgOut(ctx(), MSGOUT_BOX, nullptr);
  }
  CTX& ctx() { return tb.ctx(); }
  std::string UserFile() const { return tb.dir().file("user/trellic.idi"); }

  // The user store of the golden file.
  static void Fill(CUserStore& store) {
    (*store.DictUser())["Size"] = "10";
    (*store.DictUser())["Colour"] = "green";
    auto first = std::make_shared<FunctionDescriptorData>();
    first->functionCode = 2;
    first->menuText = "Catalogue";
    first->action = "catalogue.htm";
    first->windowTitle = "The catalogue";
    first->groupID = "shop";
    first->commandId = 33140;  // not stored
    auto second = std::make_shared<FunctionDescriptorData>();
    second->functionCode = 1;
    second->menuID = MENUID_TOOLS;
    second->disabled = true;
    second->groupID = "shop";
    store.MenuArray()->Items() = {first, second};
  }

  testing_support::TextbaseFixture tb;
  platform::MessageBoxResponder boxes;
};

TEST_F(ScriptStoreFile, StoresAreWrittenByteForByteAndReadBack) {
  CUserStore user;
  Fill(user);
  ASSERT_TRUE(autSaveStore(ctx(), "", user));
  EXPECT_EQ(readFile(UserFile()), Data("user-store.idi"));

  const std::unique_ptr<CStoreBase> loaded = autLoadStore(ctx(), "");
  auto* back = dynamic_cast<CUserStore*>(loaded.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back->DictUser(), *user.DictUser());
  EXPECT_TRUE(back->TrlDictUser()->empty());
  EXPECT_TRUE(back->DictTrellicNET()->empty());
  ASSERT_EQ(back->MenuArray()->Items().size(), 2u);
  const FunctionDescriptorData& first = *back->MenuArray()->Items()[0];
  EXPECT_EQ(first.functionCode, 2);
  EXPECT_EQ(first.menuID, MENUID_TRELLICNET);
  EXPECT_EQ(first.windowTitle, "The catalogue");
  EXPECT_EQ(first.commandId, 0);
  EXPECT_TRUE(back->MenuArray()->Items()[1]->disabled);
  EXPECT_EQ(back->MenuArray()->Items()[1]->menuID, MENUID_TOOLS);
  EXPECT_EQ(autStoreBytes(ctx(), *back, UserFile()), QByteArray::fromStdString(Data("user-store.idi")));

  // A textbase store with empty maps: two map objects of count 0.
  CTextbaseStore textbase;
  ASSERT_TRUE(autSaveStore(ctx(), "books", textbase));
  EXPECT_EQ(readFile(tb.dir().file("user/books.idi")),
            std::string("\xFF\xFF\x02\x00\x0E\x00" "CTextbaseStore" "\xFF\xFF\x00\x00\x12\x00" "CMapStringToString"
                        "\x00\x00\x03\x80\x00\x00", 50));
  EXPECT_NE(dynamic_cast<CTextbaseStore*>(autLoadStore(ctx(), "books").get()), nullptr);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ScriptStoreFile, OlderSchemasLoadAndAreSavedBackCurrent) {
  writeFile(UserFile(), Data("user-store-schema1.idi"));
  const std::unique_ptr<CStoreBase> loaded = autLoadStore(ctx(), "");
  auto* user = dynamic_cast<CUserStore*>(loaded.get());
  ASSERT_NE(user, nullptr);
  // A value of the old single-byte code page reads as Windows-1252.
  EXPECT_EQ(user->DictUser()->at("Last"), "caf\xC3\xA9");
  ASSERT_EQ(user->MenuArray()->Items().size(), 1u);
  EXPECT_EQ(user->MenuArray()->Items()[0]->parameterString, "id=1");
  EXPECT_EQ(user->MenuArray()->Items()[0]->groupID, "");
  EXPECT_EQ(user->MenuArray()->Items()[0]->menuID, MENUID_APPLICATION);

  ASSERT_TRUE(autSaveStore(ctx(), "", *user));
  const std::string saved = readFile(UserFile());
  EXPECT_EQ(saved.substr(0, 4), std::string("\xFF\xFF\x03\x00", 4));
  const size_t function = saved.find("CFunctionDescriptorObject");
  ASSERT_NE(function, std::string::npos);
  EXPECT_EQ(saved.substr(function - 4, 2), std::string("\x02\x00", 2));
  // Both maps the old schema lacked follow, empty.
  EXPECT_EQ(saved.substr(saved.size() - 8), std::string("\x03\x80\x00\x00\x03\x80\x00\x00", 8));

  // A textbase store of schema 1 holds its first map only.
  writeFile(tb.dir().file("user/books.idi"), std::string("\xFF\xFF\x01\x00\x0E\x00" "CTextbaseStore"
                                                         "\xFF\xFF\x00\x00\x12\x00" "CMapStringToString"
                                                         "\x01\x00\x01k\x01v", 50));
  const std::unique_ptr<CStoreBase> textbase = autLoadStore(ctx(), "books");
  auto* store = dynamic_cast<CTextbaseStore*>(textbase.get());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->DictTextbase()->at("k"), "v");
  EXPECT_TRUE(store->TrlDictTextbase()->empty());
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ScriptStoreFile, StringLengthsTakeTheirPrefixes) {
  const struct {
    size_t length;
    std::string prefix;
  } cases[] = {
      {254, std::string("\xFE", 1)},
      {255, std::string("\xFF\xFF\x00", 3)},
      {300, std::string("\xFF\x2C\x01", 3)},
      {65533, std::string("\xFF\xFD\xFF", 3)},
      {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
      {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
  };
  for (const auto& c : cases) {
    CTextbaseStore store;
    const std::string value(c.length, 'x');
    (*store.DictTextbase())["k"] = value;
    const QByteArray bytes = autStoreBytes(ctx(), store, "");
    const std::string expected = std::string("\x01\x00\x01k", 4) + c.prefix + value;
    EXPECT_NE(bytes.toStdString().find(expected), std::string::npos) << c.length;
    const std::unique_ptr<CStoreBase> back = autStoreFromBytes(ctx(), bytes, false, "");
    ASSERT_NE(back, nullptr) << c.length;
    EXPECT_EQ(dynamic_cast<CTextbaseStore&>(*back).DictTextbase()->at("k"), value) << c.length;
  }
}

TEST_F(ScriptStoreFile, UnreadableFilesAreSetAsideAndTheRunGoesOn) {
  const std::string golden = Data("user-store.idi");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut in the class name", golden.substr(0, 9)},
      {"cut in a string", golden.substr(0, 0x35)},
      {"cut before the last map", golden.substr(0, golden.size() - 4)},
      {"a text file", "[Advanced]\nEnableStoreLog=1\n"},
      {"a textbase store", std::string("\xFF\xFF\x02\x00\x0E\x00" "CTextbaseStore", 20)},
      {"a reference to an object", golden.substr(0, golden.size() - 8) + std::string("\x02\x00", 2)},
      {"a huge count", golden.substr(0, 0x28) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6)},
  };
  for (const auto& c : cases) {
    boxes.answer(IDOK);
    writeFile(UserFile(), c.bytes);
    EXPECT_EQ(autLoadStore(ctx(), ""), nullptr) << c.what;
    EXPECT_FALSE(std::filesystem::exists(UserFile())) << c.what;
    EXPECT_EQ(readFile(UserFile() + ".damaged"), c.bytes) << c.what;
  }
  ASSERT_EQ(boxes.boxes().size(), std::size(cases));
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(),
            "The script store \"" + UserFile() + "\" cannot be read. It has been set aside as \"" + UserFile() +
                ".damaged\" and an empty store is used.");
  // Missing and empty files are no store, and said to nobody.
  EXPECT_EQ(autLoadStore(ctx(), ""), nullptr);
  writeFile(UserFile(), "");
  EXPECT_EQ(autLoadStore(ctx(), ""), nullptr);
  EXPECT_EQ(boxes.boxes().size(), std::size(cases));
}

TEST_F(ScriptStoreFile, AFailedSaveLeavesTheOldFileWhole) {
  CUserStore user;
  Fill(user);
  ASSERT_TRUE(autSaveStore(ctx(), "", user));
  (*user.DictUser())["Notes"] = std::string(100000, 'n');
  // A writer whose files may not grow past 4096 bytes fails half way, as on
  // a full disk.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(autSaveStore(ctx(), "", user) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(UserFile()), Data("user-store.idi"));
  // A folder that is not there: nothing written, nothing said.
  ctx().userFilePath = tb.dir().file("missing") + "/";
  EXPECT_FALSE(autSaveStore(ctx(), "", user));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ScriptStoreFile, TheStoreLogWritesOnlyWhenEnabled) {
  const std::string temp = tb.dir().file("temp");
  std::filesystem::create_directories(temp);
  // Put back as it was even when an assertion ends the test early: a
  // TMPDIR left naming a removed folder breaks every later test's temp path.
  struct TempDirBack {
    bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    QByteArray value = qgetenv("TMPDIR");
    ~TempDirBack() { wasSet ? qputenv("TMPDIR", value) : qunsetenv("TMPDIR"); }
  } tempDirBack;
  qputenv("TMPDIR", QByteArray::fromStdString(temp));
  CUserStore user;
  ASSERT_TRUE(autSaveStore(ctx(), "", user));
  EXPECT_NE(autLoadStore(ctx(), ""), nullptr);
  EXPECT_FALSE(std::filesystem::exists(temp + "/Store.dmp"));

  writeFile(tb.dir().file("quillon.ini"), "[Advanced]\nEnableStoreLog=1\n");
  CTextbaseStore textbase;
  ASSERT_TRUE(autSaveStore(ctx(), "books", textbase));
  EXPECT_NE(autLoadStore(ctx(), "books"), nullptr);
  const std::string log = readFile(temp + "/Store.dmp");
  const std::string file = tb.dir().file("user/books.idi");
  const std::string storing = "TextbaseStore '" + file + "' ";
  const std::vector<std::string> texts = {"(storing):  DictTextbase 0 elements", "(storing):  TrlDictTextbase 0 elements",
                                          "(loading): Version 2", "(loading): DictTextbase 0 elements",
                                          "(loading): TrlDictTextbase 0 elements"};
  size_t at = 0;
  for (const std::string& text : texts) {
    const size_t line = log.find(storing, at);
    ASSERT_NE(line, std::string::npos) << text;
    const size_t end = log.find("\r\n", line);
    EXPECT_NE(log.substr(line, end - line).find(text), std::string::npos) << log.substr(line, end - line);
    at = end;
  }
  EXPECT_EQ(log.find("UserStore"), std::string::npos);
}

}  // namespace
