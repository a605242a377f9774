// The registry stand-in: values survive a fresh instance, names match
// without regard to case, and the application's profile calls land under
// its own key.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/registry/app_profile.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_tree.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::AppProfile;
using platform::RegistryStore;
using platform::RegistryValue;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using Bytes = std::vector<std::uint8_t>;

// Each value is written through one store and read back through a second one on the same path, so
// a read succeeds only if the write got beyond the first object.
TEST(RegistryStore, ValuesRoundTripThroughAFreshInstance) {
  TempDir dir;
  std::string path = dir.file("registry.txt");
  // Names and texts with the characters the file format has to escape.
  const std::string awkwardName = "a=b [c]; 100%";
  const std::string awkwardText = "line 1\r\nline 2\t%41 = é";
  // The file keeps one value per line as name, equals sign, type and text. This blob holds a zero
  // byte and the ASCII codes of a line feed (0x0A), a percent sign (0x25) and an equals sign
  // (0x3D), which would upset that layout if written raw.
  const Bytes blob = {0x00, 0xFF, 0x0A, 0x25, 0x3D};
  {
    // The inner scope ends the first store before the second is made, so the reads below cannot
    // lean on an object that is still alive.
    RegistryStore store(path);
    ASSERT_TRUE(store.setValue("Software\\Trellic", "UserFilePath", std::string("/home/ann/trellic/")));
    ASSERT_TRUE(store.setValue("Software\\Trellic\\Trellic Archivon\\ToolBars", "TB_128", blob));
    // The largest 32-bit number: it comes back as 0xFFFFFFFF only if no step on the way squeezes
    // it through a signed or narrower type.
    ASSERT_TRUE(store.setValue("Software\\Trellic\\Trellic Archivon", "Count", std::uint32_t{0xFFFFFFFF}));
    ASSERT_TRUE(store.setValue("Software\\Trellic\\Odd", awkwardName, awkwardText));
    ASSERT_TRUE(store.setValue("Software\\Trellic\\Odd", "", std::string("default value")));
  }
  RegistryStore fresh(path);
  // Beyond the changed case, the key paths vary in their separators: a trailing backslash here, a
  // leading and a doubled one in the readDword call below. They must still reach the key that was
  // written.
  EXPECT_EQ(fresh.readString("SOFTWARE\\TRELLIC\\", "userfilepath"), "/home/ann/trellic/");
  EXPECT_EQ(fresh.readBinary("software\\trellic\\trellic archivon\\toolbars", "tb_128"), blob);
  EXPECT_EQ(fresh.readDword("\\Software\\\\Trellic\\Trellic Archivon", "COUNT"), 0xFFFFFFFFu);
  EXPECT_EQ(fresh.readString("Software\\Trellic\\Odd", "A=B [C]; 100%"), awkwardText);
  EXPECT_EQ(fresh.readString("Software\\Trellic\\Odd", ""), "default value");
  // A value read as another type is not there, as for the original calls.
  EXPECT_EQ(fresh.readDword("Software\\Trellic", "UserFilePath"), std::nullopt);
  EXPECT_EQ(fresh.readString("Software\\Trellic\\Nope", "UserFilePath"), std::nullopt);
}

TEST(RegistryStore, KeysEnumerateAndDeleteWithEverythingBelow) {
  TempDir dir;
  RegistryStore store(dir.file("registry.txt"));
  ASSERT_TRUE(store.createKey("Software\\Trellic\\Wintertree\\SSCE"));
  // The key was created with other capitals, so this write has to land in the existing key. The
  // spelling of the first creation stays, which is why "Wintertree" and not "WINTERTREE" is listed
  // below.
  ASSERT_TRUE(store.setValue("software\\trellic\\WINTERTREE\\ssce", "MainLexFiles", std::string("a.tlx")));
  ASSERT_TRUE(store.setValue("Software\\Trellic\\Wintertree\\SSCE", "UserLexPath", std::string("/u")));
  ASSERT_TRUE(store.setValue("Software\\Trellic\\Trellic Archivon", "X", std::uint32_t{1}));

  // Names come back in the order they were made, not sorted: "Wintertree" was created before
  // "Trellic Archivon". A change of container that sorts its keys would fail here.
  EXPECT_EQ(store.subkeyNames("software\\trellic"), (std::vector<std::string>{"Wintertree", "Trellic Archivon"}));
  EXPECT_EQ(store.subkeyNames(""), std::vector<std::string>{"Software"});
  EXPECT_EQ(store.valueNames("Software\\Trellic\\Wintertree\\SSCE"),
            (std::vector<std::string>{"MainLexFiles", "UserLexPath"}));

  EXPECT_TRUE(store.deleteValue("Software\\Trellic\\Wintertree\\SSCE", "MAINLEXFILES"));
  // Deleting what is no longer there answers false, so the result tells whether something was
  // removed; deleteKey does the same below.
  EXPECT_FALSE(store.deleteValue("Software\\Trellic\\Wintertree\\SSCE", "MainLexFiles"));
  EXPECT_EQ(store.valueNames("Software\\Trellic\\Wintertree\\SSCE"), std::vector<std::string>{"UserLexPath"});

  // Only the parent is named, yet SSCE below it goes too, while the sibling key "Trellic Archivon"
  // stays.
  EXPECT_TRUE(store.deleteKey("SOFTWARE\\TRELLIC\\WINTERTREE"));
  EXPECT_FALSE(store.keyExists("Software\\Trellic\\Wintertree\\SSCE"));
  EXPECT_FALSE(store.deleteKey("Software\\Trellic\\Wintertree"));
  EXPECT_TRUE(store.keyExists("Software\\Trellic\\Trellic Archivon"));
}

TEST(RegistryStore, MachineTreeIsReadOnlyAndRedirectable) {
  TempDir dir;
  // The variable names the directory in which localMachine() finds machine-registry.txt, so it
  // must be set before that call.
  setenv("QUILLON_MACHINE_CONFIG", dir.path().c_str(), 1);
  // The machine file is filled through an ordinary store on its path, because the store that
  // localMachine() returns refuses writes.
  RegistryStore(dir.file("machine-registry.txt")).setValue("SOFTWARE\\Trellic\\Trellic Archivon", "swVersion",
                                                           std::uint32_t{420});
  RegistryStore machine = RegistryStore::localMachine();
  EXPECT_EQ(machine.readDword("Software\\Trellic\\Trellic Archivon", "swVersion"), 420u);
  EXPECT_FALSE(machine.setValue("Software\\Trellic\\Trellic Archivon", "swVersion", std::uint32_t{1}));
  EXPECT_FALSE(machine.deleteKey("Software"));
  EXPECT_EQ(machine.readDword("Software\\Trellic\\Trellic Archivon", "swVersion"), 420u);
  // The environment belongs to the whole process; left set, it would point later tests at this
  // test's directory.
  unsetenv("QUILLON_MACHINE_CONFIG");
}

// A damaged file loses only its damaged lines.
TEST(RegistryStore, DamagedLinesAreSkipped) {
  TempDir dir;
  std::string path = dir.file("registry.txt");
  // The bad lines fail in different ways: a number with a trailing letter, an odd count of hex
  // digits, an escape cut short, an unknown type, no equals sign, and a key header without its
  // bracket at the end of the file. "12x" is dropped whole, not read as 12, and the header after
  // the bad lines still opens its own key.
  writeFile(path,
            "[Software\\Trellic]\n"
            "Good=sz:yes\n"
            "Bad1=dword:12x\n"
            "Bad2=hex:abc\n"
            "Bad3=sz:%4\n"
            "Bad4=float:1.5\n"
            "no equals sign\n"
            "[Software\\Trellic\\Next]\n"
            "N=dword:7\n"
            "[truncat");
  RegistryStore store(path);
  EXPECT_EQ(store.valueNames("Software\\Trellic"), std::vector<std::string>{"Good"});
  EXPECT_EQ(store.readDword("Software\\Trellic\\Next", "N"), 7u);
}

TEST(AppProfile, SectionsAreKeysBelowTheApplicationKey) {
  TempDir dir;
  RegistryStore store(dir.file("registry.txt"));
  AppProfile profile(store, "Trellic", "Trellic Archivon");
  const std::string mru = "Software\\Trellic\\Trellic Archivon\\Recent File List";

  EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", "none"), "none");
  EXPECT_EQ(profile.GetProfileInt("Settings", "Count", 4), 4);
  EXPECT_EQ(profile.GetProfileBinary("BarState\\BarIDMain", "Data"), std::nullopt);

  ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File1", "/tb/cars.cba"));
  ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File2", "/tb/boats.cba"));
  // The store's numbers are unsigned 32-bit values, in which -3 has the bits 0xFFFFFFFD; the read
  // through the second profile must give the sign back.
  ASSERT_TRUE(profile.WriteProfileInt("Settings", "Count", -3));
  ASSERT_TRUE(profile.WriteProfileBinary("BarState\\BarIDMain", "Data", Bytes{1, 2, 3}));
  EXPECT_EQ(store.readString(mru, "file1"), "/tb/cars.cba");

  AppProfile again(RegistryStore(dir.file("registry.txt")), "TRELLIC", "trellic archivon");
  EXPECT_EQ(again.GetProfileString("recent file list", "FILE2"), "/tb/boats.cba");
  EXPECT_EQ(again.GetProfileInt("SETTINGS", "count", 4), -3);
  EXPECT_EQ(again.GetProfileBinary("barstate\\baridmain", "data"), (Bytes{1, 2, 3}));
  EXPECT_EQ(again.GetProfileInt("Recent File List", "File1", 9), 9);  // a string is no number

  // A null value removes the entry, and a null entry name further down removes the whole section.
  // This profile has a store of its own, yet the first store sees the change at once, so a store
  // must not go on answering from what it read earlier.
  ASSERT_TRUE(again.WriteProfileString("Recent File List", "File1", nullptr));
  EXPECT_EQ(store.valueNames(mru), std::vector<std::string>{"File2"});
  ASSERT_TRUE(again.WriteProfileString("Recent File List", nullptr, nullptr));
  EXPECT_FALSE(store.keyExists(mru));
  // Clearing a section that is absent counts as success, unlike deleteKey and deleteValue, which
  // answer false.
  EXPECT_TRUE(again.WriteProfileString("Recent File List", nullptr, nullptr));  // already gone
}

TEST(AppProfile, ASectionIsReadAndReplacedWhole) {
  TempDir dir;
  RegistryStore store(dir.file("registry.txt"));
  AppProfile profile(store, "Trellic", "Trellic Archivon");
  const std::string bars = "Software\\Trellic\\Trellic Archivon\\BarState\\BarID130";
  // Leftovers for WriteSection to clear: a value directly in the section and a key below it.
  // Merging the new values into the old section would leave "Old" behind.
  ASSERT_TRUE(profile.WriteProfileInt("BarState\\BarID130", "Old", 1));
  ASSERT_TRUE(profile.WriteProfileInt("BarState\\BarID130\\Below", "Deeper", 1));

  platform::ProfileSection state;
  state.set("Layout", Bytes{9, 8});
  state.set("Bar59392Visible", 0u);
  state.set("Title", std::string("shelf"));
  ASSERT_TRUE(profile.WriteSection("BarState\\BarID130", state));
  EXPECT_EQ(store.valueNames(bars), (std::vector<std::string>{"Layout", "Bar59392Visible", "Title"}));
  EXPECT_FALSE(store.keyExists(bars + "\\Below")) << "what was below goes with the section";

  const platform::ProfileSection back = profile.ReadSection("barstate\\barid130");
  EXPECT_EQ(back.names(), state.names());
  ASSERT_NE(back.find("LAYOUT"), nullptr);
  EXPECT_EQ(*back.find("LAYOUT"), RegistryValue(Bytes{9, 8}));
  EXPECT_EQ(*back.find("bar59392visible"), RegistryValue(0u));
  EXPECT_EQ(back.find("Old"), nullptr);
  EXPECT_TRUE(profile.ReadSection("Never Written").names().empty());

  // Many reads or many changes in one pass over the file.
  ASSERT_TRUE(store.change([](platform::RegistryTree& tree) {
    tree.setValue("Software\\A", "x", 1u);
    tree.setValue("Software\\B", "y", 2u);
    return true;
  }));
  // The callback's answer becomes the result of change(), so a callback can report failure to the
  // caller.
  EXPECT_FALSE(store.change([](platform::RegistryTree&) { return false; }));
  std::vector<std::string> keys;
  store.read([&](const platform::RegistryTree& tree) { keys = tree.subkeyNames("Software"); });
  EXPECT_EQ(keys, (std::vector<std::string>{"Trellic", "A", "B"}));
}

}  // namespace
