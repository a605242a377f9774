// The textbase's HTML application list read from its INI file: items
// skipped without using a slot, the count bound, names cut to 40
// characters, and the fixed entries with their pages.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "textbase/html_apps.h"

namespace {

using testing_support::writeFile;

class HtmlAppList : public ::testing::Test {
 protected:
  CHTMLAppList Load(const std::string& ini) {
    if (!ini.empty()) writeFile(dir.file("books.ini"), ini);
    CHTMLAppList list;
    list.Load(dir.path().string() + "/", "books");
    return list;
  }
  testing_support::TempDir dir;
};

TEST_F(HtmlAppList, ItemsComeFromTheIniFile) {
  // An empty name passes its key over without using a slot.
  CHTMLAppList list = Load("[FLVR_Apps]\nAppCnt=3\nappName0=Orders\nappFSpec0=orders.htm\n"
                           "appName1=\nappFSpec1=none.htm\nappName2=Loans\nappFSpec2=http://host/loans\n");
  ASSERT_EQ(list.UserCount(), 2u);
  EXPECT_EQ(list.Names(), (QStringList{"Orders", "Loans"}));
  EXPECT_EQ(list.Entry(1).address, "http://host/loans");
  EXPECT_EQ(list.Entry(1).index, 1);
  EXPECT_TRUE(list.Entry(1).several);

  // A missing section gives no items.
  list = Load("[Other]\nAppCnt=3\n");
  EXPECT_EQ(list.UserCount(), 0u);
  EXPECT_TRUE(list.Names().isEmpty());

  // A name of 60 characters keeps 40, never half a character.
  const std::string name = std::string(39, 'a') + "\xC3\xA9" + std::string(20, 'b');
  list = Load("[FLVR_Apps]\nAppCnt=1\nappName0=" + name + "\nappFSpec0=a.htm\n");
  EXPECT_EQ(list.Entry(0).name, std::string(39, 'a') + "\xC3\xA9");
}

TEST_F(HtmlAppList, NineItemsAtMostAndTheFixedEntriesStayAsBuilt) {
  std::string ini = "[FLVR_Apps]\nAppCnt=25\n";
  for (int i = 0; i < 25; ++i)
    ini += "appName" + std::to_string(i) + "=App " + std::to_string(i) + "\nappFSpec" + std::to_string(i) + "=a" +
           std::to_string(i) + ".htm\n";
  const CHTMLAppList built;
  const CHTMLAppList list = Load(ini);
  EXPECT_EQ(list.UserCount(), 9u);
  EXPECT_EQ(list.Entry(8).name, "App 8");
  for (size_t i = CHTMLAppList::kUserEntries; i < CHTMLAppList::kEntries; ++i) {
    EXPECT_EQ(list.Entry(i).name, built.Entry(i).name) << i;
    EXPECT_EQ(list.Entry(i).address, built.Entry(i).address) << i;
    EXPECT_EQ(list.Entry(i).kind, built.Entry(i).kind) << i;
  }
  // The fixed entries: their indexes, pages and whether they take several
  // windows.
  const struct {
    size_t entry;
    uint8_t index;
    UINT kind;
    bool several;
    const char* address;
  } fixed[] = {
      {9, 9, 152, true, ""},
      {10, 10, 166, false, "qrc:/pages/thesaurus/browse.htm"},
      {11, 11, 167, false, "qrc:/pages/thesaurus/browse.htm"},
      {12, 12, 168, false, "qrc:/pages/thesaurus/mbrowse.htm"},
      {13, 13, 169, true, ""},
      {14, 0, 170, false, ""},
      {15, 0, 171, false, ""},
      {16, 0, 173, false, ""},
      {17, 17, 175, false, ""},
  };
  for (const auto& f : fixed) {
    const HTMLAPPENTRY& entry = built.Entry(f.entry);
    EXPECT_EQ(entry.index, f.index) << f.entry;
    EXPECT_EQ(entry.kind, f.kind) << f.entry;
    EXPECT_EQ(entry.several, f.several) << f.entry;
    EXPECT_EQ(entry.address, f.address) << f.entry;
  }
}

}  // namespace
