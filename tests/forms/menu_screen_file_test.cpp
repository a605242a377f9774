// Menu-screen files read and written around their definition: the current
// and the older header, the version check, and files whose header does not
// hold.
#include <gtest/gtest.h>

#include "app/menu_screen_files.h"
#include "engine/files.h"
#include "tests/forms/menu_fixture.h"

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Low byte first, as U32 puts the low word first: 0x8000 becomes the bytes 00 80.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// Reads what U32 writes; at + 3 must lie within the string. Each char goes through uint8_t first,
// since a signed one such as 0xFF would spread its sign over the other bytes. The top byte is
// widened to uint32_t so that the shift by 24 stays out of int's sign bit.
uint32_t ReadU32(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8) |
         (static_cast<uint8_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

class MenuScreenFile : public menutest::MenuTest {
 protected:
  // The parts of a file written now: its tag and its definition.
  void Parts(const std::string& name, std::string& tag, std::string& definition) {
    // A current file is a 16-byte tag, 0xFFFFFFFF at 16, the 32-bit length of the definition at 20
    // and the definition from 24 on. The tag holds the version at 6, which OlderTag overwrites.
    const std::string bytes = readFile(Folder() + name + ".cbm");
    ASSERT_GT(bytes.size(), 24u);
    tag = bytes.substr(0, 16);
    definition = bytes.substr(24);
  }
  // A tag of an older version.
  static std::string OlderTag(std::string tag, uint16_t version) { return tag.replace(6, 2, U16(version)); }
  // Loads <name> (with the extension) into a windowless menu helper: its
  // answer, and the boxes read.
  int Load(const std::string& name, const std::string& extension, bool check, size_t* boxes = nullptr) {
    // The helper lives only for this call, so the boxes are counted before it goes. After a
    // failure the error stays pending in app.errorDesc for the caller to check and clear.
    CSearchMenuDesignViewHelper helper(KIND_RUNTIME_MENU_SCREEN);
    helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
    helper.SetDocument(&doc);
    const int result = helper.LoadMenuScreenFile(Folder(), name, extension, check);
    if (boxes) *boxes = Boxes(helper).size();
    return result;
  }
};

TEST_F(MenuScreenFile, AFileReadAndWrittenAgainKeepsEveryByte) {
  WriteMenuFile("main", menutest::MenuScreen(true));
  const std::string first = readFile(Folder() + "main.cbm");
  ASSERT_GT(first.size(), 24u);
  EXPECT_EQ(first.substr(4, 4), U16(FK_MENU_SCREEN) + U16(2));  // the kind and the version
  EXPECT_EQ(ReadU32(first, 16), 0xFFFFFFFFu);
  // The length counts the definition alone, without the 24 bytes before it.
  EXPECT_EQ(ReadU32(first, 20), first.size() - 24);

  // Not through Load, as the helper has to live on to save what it read.
  CSearchMenuDesignViewHelper helper(KIND_RUNTIME_MENU_SCREEN);
  helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  helper.SetDocument(&doc);
  ASSERT_EQ(helper.LoadMenuScreenFile(Folder(), "main", "cbm", true), 0);
  EXPECT_EQ(helper.m_objectKind, FORMOBJ_MENU_SCREEN);
  ASSERT_EQ(Boxes(helper).size(), 2u);
  EXPECT_EQ(Boxes(helper)[1]->m_menuLine->targetFile, "more");
  ASSERT_EQ(helper.SaveMenuScreenFile(Folder(), "copy"), 0);
  EXPECT_EQ(readFile(Folder() + "copy.cbm"), first);
}

TEST_F(MenuScreenFile, OlderFilesReadWithTheHeaderTheirWordAtEighteenSays) {
  WriteMenuFile("main", menutest::MenuScreen(false));
  std::string tag;
  std::string definition;
  Parts("main", tag, definition);
  // Version 1: a 16-bit length at 16 and the definition at 18.
  writeFile(Folder() + "short.cbm", OlderTag(tag, 1) + U16(static_cast<uint16_t>(definition.size())) + definition);
  // Version 1 with 0xFFFF at 18: the current header after all.
  writeFile(Folder() + "marked.cbm", OlderTag(tag, 1) + U32(0xFFFFFFFF) + U32(static_cast<uint32_t>(definition.size())) +
                                         definition);
  // The word at 18 decides: in short.cbm it is the definition's first, in marked.cbm the upper
  // half of 0xFFFFFFFF. The version check is off, as it refuses older files.
  for (const char* name : {"short", "marked"}) {
    size_t boxes = 0;
    EXPECT_EQ(Load(name, "", false, &boxes), 0) << name << ": " << testing_support::TextbaseFixture::ErrorText(app, nullptr);
    EXPECT_EQ(boxes, 2u) << name;
  }
}

TEST_F(MenuScreenFile, TheVersionCheckRefusesAnOlderFileWith17708) {
  WriteMenuFile("main", menutest::MenuScreen(false));
  std::string tag;
  std::string definition;
  Parts("main", tag, definition);
  writeFile(Folder() + "old.cbm", OlderTag(tag, 1) + U16(static_cast<uint16_t>(definition.size())) + definition);
  // The same bytes load as short.cbm above; only the check turns them away.
  EXPECT_EQ(Load("old", "", true), -1);
  EXPECT_EQ(app.errorDesc.stringId, 17708);
  EXPECT_NE(testing_support::TextbaseFixture::ErrorText(app, nullptr).find("old.cbm"), std::string::npos);
  app.errorDesc.Clear();
  EXPECT_EQ(Load("main", "", true), 0);
}

TEST_F(MenuScreenFile, AHeaderThatDoesNotHoldIsRefusedBeforeAnythingIsRead) {
  WriteMenuFile("main", menutest::MenuScreen(false));
  std::string tag;
  std::string definition;
  Parts("main", tag, definition);
  const uint32_t n = static_cast<uint32_t>(definition.size());
  // The first 20 bytes of a good file, up to where the length goes.
  const std::string head = tag + U32(0xFFFFFFFF);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // 0xFFFFFFF0 plus the header's 24 wraps to 8 in 32 bits, so a bounds check that adds them would
  // let it through. In the older header 0x8000 promises 32768 bytes where 100 follow.
  const Case cases[] = {
      {"cut short in the definition", head + U32(n) + definition.substr(0, n - 10)},
      {"a length of nearly 4 GB", head + U32(0xFFFFFFF0) + definition},
      {"a length one past the end", head + U32(n + 1) + definition},
      {"a zero length", head + U32(0) + definition},
      {"cut short in the header", head.substr(0, 19)},
      {"an older header cut short", OlderTag(tag, 1) + "\x01"},
      {"an older length past the end", OlderTag(tag, 1) + U16(0x8000) + definition.substr(0, 100)},
      {"no tag", std::string(40, 'x')},
      {"a definition of junk", head + U32(64) + std::string(64, '\x07')},
  };
  for (const Case& c : cases) {
    writeFile(Folder() + "bad.cbm", c.bytes);
    EXPECT_EQ(Load("bad", "", false), -1) << c.what;
    EXPECT_TRUE(app.errorDesc.Pending()) << c.what;
    // The junk's header holds, with 64 bytes announced and 64 there, so a definition is found
    // though it cannot be read. c.what is a char pointer, hence the std::string: comparing two
    // pointers would compare addresses.
    EXPECT_EQ(docMenuScreenFileHasDefinition(app, Folder(), "bad"), c.what == std::string("a definition of junk"))
        << c.what;
    // Otherwise the next round's Pending() could be answered by this one's error.
    app.errorDesc.Clear();
  }
}

TEST_F(MenuScreenFile, TheExtensionTbmChoosesTheOlderFileKind) {
  const std::pair<const char*, int> kinds[] = {{"tbm", FK_OLD_MENU_SCREEN}, {"TBM", FK_OLD_MENU_SCREEN},
                                               {"Tbm", FK_OLD_MENU_SCREEN}, {"cbm", FK_MENU_SCREEN},
                                               {"", FK_MENU_SCREEN},        {"tb", FK_MENU_SCREEN}};
  // The three spellings of tbm agree, while "tb" and the empty extension give the current kind.
  for (const auto& [extension, kind] : kinds) EXPECT_EQ(docMenuScreenFileKind(extension), kind) << extension;
  WriteMenuFile("main", menutest::MenuScreen(false));
  // The bytes are a current file's, tag included, and still load under the older name with the
  // check off.
  writeFile(Folder() + "older.tbm", readFile(Folder() + "main.cbm"));
  EXPECT_EQ(Load("older", "TBM", false), 0) << testing_support::TextbaseFixture::ErrorText(app, nullptr);
  EXPECT_EQ(Load("older", "cbm", false), -1);  // there is no older.cbm
  app.errorDesc.Clear();
}

TEST_F(MenuScreenFile, AFileThatCannotBeWrittenSaysSo) {
  CSearchMenuDesignViewHelper helper(KIND_RUNTIME_MENU_SCREEN);
  helper.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  helper.SetDocument(&doc);
  WriteMenuFile("main", menutest::MenuScreen(false));
  // Loading first gives the helper something to save, so the failure below comes from the folder
  // alone.
  ASSERT_EQ(helper.LoadMenuScreenFile(Folder(), "main", "", false), 0);
  EXPECT_EQ(helper.SaveMenuScreenFile(Folder() + "no such folder/", "copy"), -1);
  EXPECT_TRUE(app.errorDesc.Pending());
  app.errorDesc.Clear();
}

}  // namespace
