// The export run: which records it walks and counts, what it leaves when
// nothing qualifies, a file that cannot be written, a format it does not
// know; and the option record's section in the settings file.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/header.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/security.h"
#include "engine/sortdesc.h"
#include "engine/xlist.h"
#include "platform/profile/private_profile.h"
#include "tests/exchange/export_fixture.h"
#include "tests/support/temp_dir.h"

namespace exporttest {
namespace {

using ExportRun = ExportTest;

// A deferred deletion leaves the record's number in place, so the walk still meets it and has to
// pass over it: two exported and one not make up the three records.
TEST_F(ExportRun, DeferredDeletedRecordsAreCountedNotExported) {
  CFVDatabase& database = db.engPrimaryDBh()->Database();
  // The deferred setting is needed only around the deletion and is cleared before the export runs.
  ASSERT_EQ(database.setUpdateSetting(UPD_DEFERRED), ST_OK);
  ASSERT_EQ(database.DeleteRecord(records[1], DEL_DEFERRED), ST_OK);
  database.clearUpdateSetting(UPD_DEFERRED);

  EXPDESC run;
  run.Attach(nullptr, db);
  run.options.allRecords = 1;
  run.options.fileName = OutPath();
  ASSERT_EQ(run.RunInline(), 1);
  EXPECT_EQ(run.Exported(), 2u);
  EXPECT_EQ(run.NotExported(), 1u);
  EXPECT_EQ(run.errorCode, 0);

  // A set of only such records leaves an empty file, XML too.
  auto only = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{records[1]}), nullptr, nullptr);
  // Each format is tried, since each could write something ahead of the first record. A size of 0
  // rules out a byte-order mark and an XML prologue as well.
  for (uint8_t format : {EXPFMT_TAGGED, EXPFMT_DELIMITED, EXPFMT_XML}) {
    EXPDESC deleted;
    deleted.Attach(nullptr, db);
    // The run is given a plain pointer, so the set must outlive it; `allRecords` has to be 0 for
    // the set to be used.
    deleted.currentSet = only.get();
    deleted.options.allRecords = 0;
    deleted.options.format = format;
    deleted.options.fileName = OutPath();
    ASSERT_EQ(deleted.RunInline(), 1);
    EXPECT_EQ(deleted.Exported(), 0u);
    EXPECT_EQ(deleted.NotExported(), 1u);
    EXPECT_EQ(std::filesystem::file_size(OutPath()), 0u) << int(format);
  }
}

TEST_F(ExportRun, TheCurrentSetIsWalkedInItsOrder) {
  // The numbers are put in descending order, so a walk by record number would give the lines the
  // wrong way round.
  auto set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{records[2], records[0]}), nullptr, nullptr);
  const std::string out = Export(EXPFMT_DELIMITED, [&](EXPDESC& run) {
    run.options.allRecords = 0;
    run.currentSet = set.get();
    run.options.fieldSubset = 1;
    run.options.SetFieldList({{1, 0}, {6, 0}, {2, 6}});  // Title, Publisher, Name@Publisher
  });
  // The third record has no Publisher, so both that column and the name looked up through it stay
  // empty, while PEN leads to Penguin.
  EXPECT_EQ(WithoutBom(out), "\"Third\",,\r\n\"Plain\",\"PEN\",\"Penguin\"\r\n");
}

TEST_F(ExportRun, AFailedWriteIsAnErrorNotACompletion) {
  EXPDESC run;
  run.Attach(nullptr, db);
  run.options.allRecords = 1;
  // On Linux this device can be opened, but each write to it fails as on a full disk. RunInline
  // still returns 1, so the failure shows only in `errorCode`, and a caller has to look at both.
  run.options.fileName = "/dev/full";
  ASSERT_EQ(run.RunInline(), 1);
  EXPECT_GT(run.errorCode, 0);
}

TEST_F(ExportRun, AnUnknownFormatMakesNoFile) {
  EXPDESC run;
  run.Attach(nullptr, db);
  run.options.allRecords = 1;
  // No export format has this number. The run must be refused before the output is created, hence
  // the check that no file exists, not just an empty one.
  run.options.format = 3;
  run.options.fileName = OutPath();
  EXPECT_EQ(run.RunInline(), -1);
  EXPECT_FALSE(std::filesystem::exists(OutPath()));
  EXPECT_EQ(run.Exported(), 0u);
}

// The walk reads the records a part of the set at a time: records past
// the first part, numbers of deleted records and a set in an order of its
// own come out as they did one by one.
TEST_F(ExportRun, AWalkOfSeveralPartsLeavesOutDeletedRecordsAndKeepsTheOrder) {
  UseTextbase("many", "[textbase]\nformat=1\ndate-order=ymd\ndecimal-point=.\nlocale=en_US\n"
                      "[field 1]\nname=Title\ntype=1\nindex=0x1b\n");
  constexpr int kRecords = 700;
  // Each title holds its record's number, and the check that Write returns `i` keeps the two
  // equal; the expected text is built from the numbers on that basis.
  for (int i = 1; i <= kRecords; ++i)
    ASSERT_EQ(testing_support::TextbaseFixture::Write(db, {{"Title", "t" + std::to_string(i)}}), i);
  CFVDatabase& database = db.engPrimaryDBh()->Database();
  // The gaps are at the first and last record, in the middle, and next to multiples of 256 (256,
  // 257 and 513), where a walk in parts is most likely to lose or repeat a record.
  for (int32_t gone : {1, 256, 257, 300, 513, 700}) ASSERT_EQ(database.DeleteRecord(gone, DEL_IMMEDIATE), ST_OK);
  // The numbers left out here repeat the list of deletions above; a change to one needs the same
  // change in the other. Of the 700 records 694 remain.
  const auto expected = [](const std::vector<int32_t>& recnos) {
    std::string text;
    for (int32_t r : recnos)
      if (r != 1 && r != 256 && r != 257 && r != 300 && r != 513 && r != 700) text += "\"t" + std::to_string(r) + "\"\r\n";
    return text;
  };
  std::vector<int32_t> every(kRecords);
  for (int i = 0; i < kRecords; ++i) every[static_cast<size_t>(i)] = i + 1;
  EXPECT_EQ(WithoutBom(Export(EXPFMT_DELIMITED)), expected(every));

  // This set still names the deleted records, so the walk itself has to leave them out while going
  // from 699 down to 2.
  std::vector<int32_t> backwards(every.rbegin(), every.rend());
  auto set = rsNewRSet(db, "", std::make_unique<CRecSet>(backwards), nullptr, nullptr);
  const std::string out = Export(EXPFMT_DELIMITED, [&](EXPDESC& run) {
    run.options.allRecords = 0;
    run.currentSet = set.get();
  });
  EXPECT_EQ(WithoutBom(out), expected(backwards));
}

// A password that hides a record class and a field: the export leaves out
// those records and that field's values, as a read of each record does.
TEST_F(ExportRun, RecordsAndFieldsThePasswordHidesAreLeftOut) {
  UseTextbase("docs", "[textbase]\nformat=1\ndate-order=ymd\ndecimal-point=.\nlocale=en_US\n"
                      "[field 1]\nname=Title\ntype=1\nindex=0x1b\n"
                      "[field 2]\nname=Class\ntype=14\nindex=0x1b\nvalid-flags=0x10\n"
                      "[field 3]\nname=Note\ntype=1\nindex=0x1b\n");
  {
    // Everything in this block changes the header in memory; WriteDBh at its end stores it, which
    // the reopening below relies on.
    CDBHeader& h = *db.engPrimaryDBh();
    CXListEdit list;
    ASSERT_EQ(list.RedirectList(&h, XLIST_VALIDATION, h.acFieldNo), ST_OK);
    // Both classes must be in the validation list first, because the group's flag is set by the
    // index that the list gives "Secret".
    for (const char* c : {"Public", "Secret"}) ASSERT_EQ(list.InsertListEntry(c, list.MaxACIndex() + 1), ST_OK);
    const int32_t secret = list.GetACIndex("Secret");
    // The records get the numbers 1 to 3 in this order. The last has no class and must stay
    // visible: only "Secret" is shut out.
    for (const auto& [title, cls] : {std::pair{"open", "Public"}, std::pair{"closed", "Secret"}, std::pair{"plain", ""}})
      testing_support::TextbaseFixture::Write(db, {{"Title", title}, {"Class", cls}, {"Note", std::string(title) + " note"}});
    h.SetMasterPassword("boss");
    const uint16_t alpha = h.AddAccessPassword("alpha", PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS);
    // Fields are numbered from 1, so the settings need one slot more than there are fields; slot 3
    // below is Note.
    h.accessPasswords[alpha].fieldSettings.assign(h.FieldCount() + 1, 0);
    h.accessPasswords[alpha].fieldSettings[3] = PWF_HIDDEN;
    h.acGroups.Group(alpha)->setItemACFlag(secret, RAC_NONE);
    h.setACFldNo();
    ASSERT_EQ(h.WriteDBh(), ST_OK);
  }
  // The textbase is closed and opened again so that the password is applied as it is opened,
  // through the access procedure, and not to a context that already had full access.
  dbCloseTextbase(db);
  db.SetInitialState();
  // A password that does not match gives 0. On a match the level and the index have to be copied
  // into the header, since matchPsWd leaves its answer in `ask`.
  const ACCESSPROC alpha = [](CDBHeader& h, uint16_t, int32_t) {
    ASKPASSWD ask;
    ask.header = &h;
    h.matchPsWd(1, "alpha", ask);
    if (ask.result != 0) return 0;
    h.accessLevel = ask.level;
    h.passwordIndex = ask.index;
    return 1;
  };
  ASSERT_EQ(tb.Open(db, 0, "docs", alpha), ST_OK);
  auto set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{3, 2, 1}), nullptr, nullptr);
  // Record 2 is missing both ways. The whole textbase gives records 1 and 3, the set 3 and 1. The
  // set is handed over in both runs, so the first also shows that `allRecords` wins over it.
  for (const bool wholeTextbase : {true, false}) {
    const std::string out = WithoutBom(Export(EXPFMT_DELIMITED, [&](EXPDESC& run) {
      run.options.allRecords = wholeTextbase ? 1 : 0;
      run.currentSet = set.get();
    }));
    // The hidden field is not among the fields the export offers.
    EXPECT_EQ(out, wholeTextbase ? "\"open\",\"Public\"\r\n\"plain\",\r\n" : "\"plain\",\r\n\"open\",\"Public\"\r\n");
  }
}

using ExportParams = ExportTest;

TEST_F(ExportParams, TheSectionRoundTrips) {
  const std::string file = fwTextbaseSettingsFile(db);
  EXPPARAM params;
  params.Bind(db);
  params.SetDefaults();
  EXPECT_EQ(params.capacity, 15u + 3u) << "own fields and the publishers' fields";
  params.format = EXPFMT_DELIMITED;
  params.storeFieldNames = 1;
  params.fieldSubset = 1;
  // In each pair the second number is the link field the first is reached through, 0 for a field
  // of the textbase itself: {3, 6} is field 3 of publishers.
  params.SetFieldList({{1, 0}, {3, 6}, {2, 0}});
  ieFindImpExpCommaDLToken(params.tokens, IETOK_FIELD_SEP)->Set("\t");
  params.lastProfileName = "Monthly";
  // Keys of a longer list saved before go.
  WritePrivateProfileString("Export_Desc", "ExpFldSubsetFld5", "4", file);
  params.Save(db, "Export_Desc");
  // The list now has three entries, 0 to 2, so key 5 is left from before; getting the default back
  // proves that Save removed it.
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "ExpFldSubsetFld5", "gone", file), "gone");
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "ExpFldSubsetLinkFld1", "", file), "6");
  // A link of 0 is not written at all, while entry 1, reached through field 6, has its key.
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "ExpFldSubsetLinkFld0", "none", file), "none");
  // Control characters are stored by name in braces, and Load has to turn them back, as the check
  // of the field separator below shows.
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "AscTokToken17", "", file), "{TAB}");
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "AscTokToken16", "", file), "{CR}{LF}");

  EXPPARAM read;
  read.Bind(db);
  read.Load(db, "Export_Desc");
  EXPECT_EQ(read.format, EXPFMT_DELIMITED);
  EXPECT_EQ(read.storeFieldNames, 1);
  EXPECT_EQ(read.FieldList(), (std::vector<FLDSPEC>{{1, 0}, {3, 6}, {2, 0}}));
  EXPECT_EQ(read.Token(IETOK_FIELD_SEP), "\t");
  EXPECT_EQ(read.lastProfileName, "Monthly");

  // Tokens and the names row belong to the delimited format only.
  read.format = EXPFMT_XML;
  // The same section held these keys from the first save, so Save has to delete them and not
  // merely leave them unwritten.
  read.Save(db, "Export_Desc");
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "AscTokToken17", "none", file), "none");
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "ExpStoreFldName", "none", file), "none");

  // A stored field that is no longer there restores every default.
  WritePrivateProfileString("Export_Desc", "ExpFldSubsetFld1", "99", file);
  EXPPARAM bad;
  bad.Bind(db);
  bad.Load(db, "Export_Desc");
  EXPECT_EQ(bad.format, EXPFMT_TAGGED);
  EXPECT_EQ(bad.fieldSubset, 0);
  EXPECT_TRUE(bad.FieldList().empty());
  // A section without a format keeps the defaults.
  bad.Load(db, "Nothing_Here");
  EXPECT_EQ(bad.format, EXPFMT_TAGGED);
}

}  // namespace
}  // namespace exporttest

namespace exporttest {
namespace {

TEST_F(ExportRun, ASortedSetIsWalkedSortedAndTheSetsSortComesBack) {
  auto set = rsNewRSet(db, "", std::make_unique<CRecSet>(records), nullptr, nullptr);
  // The set gets a sort of its own, holding just one record, so that it cannot be mistaken for the
  // one the export makes.
  set->setSortSet(std::make_unique<CRecSet>(std::vector<int32_t>{records[1]}));
  const CRecSet* before = set->getSortSet();
  SORTDESC byTitle;
  byTitle.keyCount = 1;
  byTitle.keys[0] = SORTFLDID{1, 0, 0};
  const std::string out = Export(EXPFMT_DELIMITED, [&](EXPDESC& run) {
    run.options.allRecords = 0;
    run.options.sort = 1;
    run.currentSet = set.get();
    run.currentSort = &byTitle;
    run.options.fieldSubset = 1;
    run.options.SetFieldList({{1, 0}});
  });
  // The set lists Plain, Ünïcødé, Third; the last two change places only if the run really sorts
  // by title.
  EXPECT_EQ(WithoutBom(out), "\"Plain\"\r\n\"Third\"\r\n\"Ünïcødé ☃ «quotes»\"\r\n");
  // The pointers are compared, so the very same sort object must be back in the set, not an equal
  // copy.
  EXPECT_EQ(set->getSortSet(), before);
}

}  // namespace
}  // namespace exporttest
