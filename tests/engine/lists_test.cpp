// Substitution and validation lists: entries added, changed, deleted and
// cleared, kept in the textbase; an Access Control field's class list with
// its indexes; a file merged into a list; the list limit; the backup of a
// textbase's lists restored or dropped.
#include <gtest/gtest.h>

#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textfile.h"
#include "engine/xlist.h"
#include "tests/engine/orders_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::OrdersFixture;
using Texts = std::vector<std::string>;

// The textbase is made anew for each test, since gtest builds a fresh fixture object every time,
// so entries added in one test do not reach the next.
class EngineLists : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no test runs on a context that was not
  // opened.
  void SetUp() override {
    ASSERT_TRUE(tb.MakeOne("orders"));
    ASSERT_EQ(tb.OpenOrders(db), ST_OK);
  }
  CDBHeader& H() { return *db.engPrimaryDBh(); }
  uint16_t Field(const char* name) { return H().FldNameToFldNo(name); }
  // The list as stored, read afresh.
  Texts Stored(int kind, const char* field) {
    // A separate list object reads what has been written to the textbase. Entries that a
    // CXListEdit still holds under XLF_HOLD do not show up here, which the merge test relies on.
    CXListScroll list;
    EXPECT_EQ(list.RedirectList(&H(), kind, Field(field)), ST_OK);
    EXPECT_EQ(list.LoadFromStart(), ST_OK);
    Texts out;
    for (int32_t i = 0; i < list.LoadedCount(); ++i) out.push_back(list.Entry(i).text);
    return out;
  }

  // Declared before db so that it is destroyed after it: members go in reverse order, and the
  // context is gone before the fixture that made its textbase.
  OrdersFixture tb;
  CDBCtx db;
};

TEST_F(EngineLists, AValidationListIsEditedAndKeptInItsOrder) {
  CXListEdit list;
  ASSERT_EQ(list.RedirectList(&H(), XLIST_VALIDATION, Field("Status")), ST_OK);
  // Entries are trimmed on the way in and filed without regard to case. "  Shipped " is stored as
  // "Shipped", and "open" comes before it, where a plain byte order would put the capital S first.
  for (const char* e : {"  Shipped ", "open", "Back-ordered", "Cancelled"}) ASSERT_EQ(list.InsertListEntry(e), ST_OK);
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status"), (Texts{"Back-ordered", "Cancelled", "open", "Shipped"}));
  EXPECT_TRUE(list.EntryInList("OPEN"));
  EXPECT_FALSE(list.EntryInList("Closed"));
  // Positions count from 0, so "Cancelled", second after "Back-ordered", is at 1.
  EXPECT_EQ(list.FindEntryByStg("Cancelled"), 1);
  EXPECT_EQ(list.FindEntryByStgEx("d", false), 2);  // the first entry filed at or after it

  // Change: the same entry in another spelling replaces it; another entry
  // is the old one removed and the new one added.
  ASSERT_EQ(list.InsertListEntry("Open"), ST_OK);
  // Removal ignores case as well: "cancelled" takes out the stored "Cancelled".
  ASSERT_EQ(list.RemoveListEntry("cancelled"), ST_OK);
  ASSERT_EQ(list.InsertListEntry("Withdrawn"), ST_OK);
  EXPECT_TRUE(list.CheckEntryMatched("Open", "OPEN"));
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status"), (Texts{"Back-ordered", "Open", "Shipped", "Withdrawn"}));
  ASSERT_EQ(list.RemoveListEntry("Back-ordered"), ST_OK);
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status"), (Texts{"Open", "Shipped", "Withdrawn"}));
  // Trimming leaves nothing of this entry, so it is refused with an error left pending. Callers
  // that feed in lines of a file have to skip the blank ones.
  EXPECT_EQ(list.InsertListEntry("   "), ST_FAIL);
  EXPECT_TRUE(db.ErrorDesc().Pending());
  db.ErrorDesc().Clear();

  // Printed whole, one entry a line.
  const std::string dump = tb.dir().file("status.lst");
  tagTFILE* file = tFileOpen(tb.ctx(), dump, TFO_CREATE);
  ASSERT_TRUE(file);
  ASSERT_EQ(txtfInitOutput(file, 3, 0), ST_OK);
  EXPECT_EQ(list.DumpList(file, 0, 0), ST_OK);
  // Closed before the dump is read back, so that no output is still waiting in the file's buffer.
  tclose(file);
  EXPECT_EQ(testing_support::readFile(dump), "Open\r\nShipped\r\nWithdrawn\r\n");

  ASSERT_EQ(list.ClearList(), ST_OK);
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status"), Texts{});
  // This asks about one kind of list over the whole textbase, not about a single field.
  EXPECT_TRUE(H().Database().IsXListEmpty(XLIST_VALIDATION));
}

TEST_F(EngineLists, SubstitutionEntriesAreKnownByTheirCode) {
  CXListEdit list;
  ASSERT_EQ(list.RedirectList(&H(), XLIST_SUBSTITUTION, Field("Region")), ST_OK);
  ASSERT_EQ(list.InsertListEntry("TX:Texas"), ST_OK);
  ASSERT_EQ(list.InsertListEntry("CA:California"), ST_OK);
  EXPECT_TRUE(list.EntryInList("tx:Tejas"));  // the code is taken
  // Matching follows the kind of list: here the part before the colon decides, ignoring case,
  // while a validation entry is compared by its whole text.
  EXPECT_TRUE(list.CheckEntryMatched("TX:Texas", "tx:Tejas"));
  ASSERT_EQ(list.InsertListEntry("tx:Tejas"), ST_OK);  // and replaced
  EXPECT_EQ(Stored(XLIST_SUBSTITUTION, "Region"), (Texts{"CA:California", "tx:Tejas"}));
  // The two kinds are counted apart, so substitution entries leave the validation side empty.
  EXPECT_TRUE(H().Database().IsXListEmpty(XLIST_VALIDATION));
  EXPECT_FALSE(H().Database().IsXListEmpty(XLIST_SUBSTITUTION));
}

TEST_F(EngineLists, AClassListKeepsEachClassIndexThroughAChange) {
  CXListEdit list;
  ASSERT_EQ(list.RedirectList(&H(), XLIST_VALIDATION, Field("Class")), ST_OK);
  EXPECT_TRUE(list.Flags() & XLF_ACCESS_CONTROL);
  EXPECT_EQ(H().acFlags, AC_CLASSES_REMOVABLE);
  // The highest index is read before each insert and starts at 0, so Public gets 1, Internal 2 and
  // Secret 3.
  for (const char* c : {"Public", "Internal", "Secret"}) ASSERT_EQ(list.InsertListEntry(c, list.MaxACIndex() + 1), ST_OK);
  EXPECT_EQ(list.MaxACIndex(), 3);
  // Change "Internal" into "Staff": remove it and add the new text at its index.
  const int32_t index = list.GetACIndex("internal");
  ASSERT_EQ(index, 2);
  // Holding keeps the removal and the insert in memory until FlushList, so the stored list does
  // not pass through a state without the class. The index is fetched beforehand, because it leaves
  // with the entry; taking MaxACIndex() + 1 instead would give Staff 4, not 2.
  list.SetFlags(XLF_HOLD, true);
  ASSERT_EQ(list.RemoveListEntry("Internal"), ST_OK);
  ASSERT_EQ(list.InsertListEntry("Staff", index), ST_OK);
  list.SetFlags(XLF_HOLD, false);
  ASSERT_EQ(list.FlushList(), ST_OK);

  CXListEdit reread;
  ASSERT_EQ(reread.RedirectList(&H(), XLIST_VALIDATION, Field("Class")), ST_OK);
  std::vector<std::pair<std::string, int32_t>> classes;
  int32_t position = 0;
  std::string text;
  int32_t id = 0;
  ASSERT_TRUE(reread.GetFirstACEntryPosition(position));
  while (reread.GetNextACEntry(position, text, id)) classes.emplace_back(text, id);
  // The walk goes in the order of the texts, not of the indexes, hence 1, 3, 2.
  EXPECT_EQ(classes, (std::vector<std::pair<std::string, int32_t>>{{"Public", 1}, {"Secret", 3}, {"Staff", 2}}));
  EXPECT_EQ(reread.GetACIndex("nobody"), -1);

  // Printed, each class after its index; a class may not begin with one.
  const std::string dump = tb.dir().file("classes.lst");
  tagTFILE* file = tFileOpen(tb.ctx(), dump, TFO_CREATE);
  ASSERT_TRUE(file);
  EXPECT_EQ(reread.DumpList(file, 0, 0), ST_OK);
  tclose(file);
  EXPECT_EQ(testing_support::readFile(dump), "{1} Public\r\n{3} Secret\r\n{2} Staff\r\n");
  int32_t scanned = 0;
  EXPECT_TRUE(xlScanACIndexStr("{12} Staff", &scanned));
  EXPECT_EQ(scanned, 12);
  EXPECT_FALSE(xlScanACIndexStr("Staff {12}"));
  EXPECT_FALSE(xlScanACIndexStr("{} Staff"));
  // The number must fit an int32_t, whose largest value is 2147483647; a longer one is rejected
  // rather than cut down.
  EXPECT_FALSE(xlScanACIndexStr("{99999999999} Staff"));
}

TEST_F(EngineLists, AFileMergedIntoAListLosesTheRestOfAnOverLongLine) {
  const std::string longLine = "Reviewed " + std::string(291, 'x');  // 300 characters
  const std::string path = tb.dir().file("merge.txt");
  // Besides the long line, the file has an empty line to be skipped and a second "open", whose
  // spelling replaces the earlier "Open".
  testing_support::writeFile(path, "Open\r\n" + longLine + "\r\nShipped\r\n\r\nopen\r\n");
  tagTFILE* file = tFileOpen(tb.ctx(), path, TFO_READ);
  ASSERT_TRUE(file);
  ASSERT_EQ(txtfInitInput(file), ST_OK);
  CXListEdit list;
  ASSERT_EQ(list.RedirectList(&H(), XLIST_VALIDATION, Field("Status")), ST_OK);
  H().Database().ResetXLists();
  list.SetFlags(XLF_HOLD | XLF_FROM_FILE, true);
  std::string line;
  int cut = 0;
  // The read returns a negative value at the end of the file and 1 for a line it had to cut. Of
  // the 300 characters 250 are kept and, with TXTREAD_DISCARD_REST, the other 50 are dropped;
  // otherwise they would come back as a line of their own and become a false entry.
  for (int r; (r = txtfReadS(line, kMaxListEntryChars, file, TXTREAD_DISCARD_REST)) >= 0;) {
    cut += r == 1;
    if (!line.empty() && !list.CheckNoSpace()) { ASSERT_EQ(list.InsertListEntry(line), ST_OK); }
  }
  tclose(file);
  // Clearing the hold flag does not write anything by itself; the FlushList below does.
  list.SetFlags(XLF_HOLD | XLF_FROM_FILE, false);
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status"), Texts{});  // held until flushed
  ASSERT_EQ(list.FlushList(), ST_OK);
  EXPECT_EQ(cut, 1);
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status"), (Texts{"open", longLine.substr(0, 250), "Shipped"}));
}

TEST_F(EngineLists, AFullListRefusesTheNextEntryAndSaysSo) {
  CXListEdit list;
  ASSERT_EQ(list.RedirectList(&H(), XLIST_VALIDATION, Field("Status")), ST_OK);
  H().Database().ResetXLists();
  list.SetFlags(XLF_HOLD, true);
  // Each text is different, so every insert takes up one place and the last one fills the list
  // exactly.
  for (int i = 0; i < kMaxListEntries; ++i) ASSERT_EQ(list.InsertListEntry("Status " + std::to_string(i)), ST_OK);
  EXPECT_TRUE(list.CheckNoSpace());
  ASSERT_EQ(list.InsertListEntry("Status 0"), ST_OK);  // an entry listed already takes no room
  EXPECT_EQ(list.InsertListEntry("One too many"), ST_FAIL);
  EXPECT_EQ(db.ErrorDesc().stringId, 16664);
  db.ErrorDesc().Clear();
  // The entries that fitted are written; the refusal is reported once more.
  EXPECT_EQ(list.FlushList(), ST_FAIL);
  EXPECT_EQ(db.ErrorDesc().stringId, 16664);
  db.ErrorDesc().Clear();
  // The flush wrote the full list even though it returned ST_FAIL and XLF_HOLD was still set.
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status").size(), static_cast<size_t>(kMaxListEntries));
  H().Database().ResetXLists();
  // After the reset the same flush succeeds: the refusal is not reported again.
  EXPECT_EQ(list.FlushList(), ST_OK);
}

TEST_F(EngineLists, ABackupRestoresTheListsOrLetsTheEditsStand) {
  CXListEdit status, region;
  ASSERT_EQ(status.RedirectList(&H(), XLIST_VALIDATION, Field("Status")), ST_OK);
  ASSERT_EQ(region.RedirectList(&H(), XLIST_SUBSTITUTION, Field("Region")), ST_OK);
  ASSERT_EQ(status.InsertListEntry("Open"), ST_OK);
  ASSERT_EQ(region.InsertListEntry("TX:Texas"), ST_OK);

  CBackupXList backup;
  // One backup covers the lists of both kinds and of all the fields edited below.
  ASSERT_EQ(H().Database().BackupXLists(backup), ST_OK);
  ASSERT_EQ(status.InsertListEntry("Shipped"), ST_OK);
  ASSERT_EQ(region.ClearList(), ST_OK);
  // With 1 the saved lists come back: "Shipped" disappears and the cleared Region list regains its
  // entry. The backup is used up by this and can be taken again.
  ASSERT_EQ(H().Database().RestoreXLists(backup, 1), ST_OK);
  EXPECT_FALSE(backup.Taken());
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status"), Texts{"Open"});
  EXPECT_EQ(Stored(XLIST_SUBSTITUTION, "Region"), Texts{"TX:Texas"});

  ASSERT_EQ(H().Database().BackupXLists(backup), ST_OK);
  ASSERT_EQ(status.InsertListEntry("Shipped"), ST_OK);
  // With 0 the backup is dropped and the edits made since it was taken stay.
  ASSERT_EQ(H().Database().RestoreXLists(backup, 0), ST_OK);
  EXPECT_EQ(Stored(XLIST_VALIDATION, "Status"), (Texts{"Open", "Shipped"}));
}

TEST_F(EngineLists, TheListConditionsAnswerFromTheFieldsThatHaveLists) {
  EXPECT_TRUE(db.TestState(COND_EDIT_SUBST_LISTS));
  // True although no validation entry exists yet: having a field with such a list is enough.
  EXPECT_TRUE(db.TestState(COND_EDIT_VALID_LISTS));
  ASSERT_TRUE(tb.MakeOne("publishers"));
  // A second context keeps db on the orders textbase; each condition is answered for the textbase
  // of the context asked.
  CDBCtx publishers;
  ASSERT_EQ(tb.Open(publishers, 0, "publishers"), ST_OK);
  EXPECT_FALSE(publishers.TestState(COND_EDIT_SUBST_LISTS));
  EXPECT_FALSE(publishers.TestState(COND_EDIT_VALID_LISTS));
}

}  // namespace
