// The export run: which records it walks and counts, what it leaves when
// nothing qualifies, a file that cannot be written, a format it does not
// know; and the option record's section in the settings file.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/header.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/sortdesc.h"
#include "platform/profile/private_profile.h"
#include "tests/exchange/export_fixture.h"
#include "tests/support/temp_dir.h"

namespace exporttest {
namespace {

using ExportRun = ExportTest;

TEST_F(ExportRun, DeferredDeletedRecordsAreCountedNotExported) {
  CFVDatabase& database = db.engPrimaryDBh()->Database();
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
  for (uint8_t format : {EXPFMT_TAGGED, EXPFMT_DELIMITED, EXPFMT_XML}) {
    EXPDESC deleted;
    deleted.Attach(nullptr, db);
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
  auto set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{records[2], records[0]}), nullptr, nullptr);
  const std::string out = Export(EXPFMT_DELIMITED, [&](EXPDESC& run) {
    run.options.allRecords = 0;
    run.currentSet = set.get();
    run.options.fieldSubset = 1;
    run.options.SetFieldList({{1, 0}, {6, 0}, {2, 6}});  // Title, Publisher, Name@Publisher
  });
  EXPECT_EQ(WithoutBom(out), "\"Third\",,\r\n\"Plain\",\"PEN\",\"Penguin\"\r\n");
}

TEST_F(ExportRun, AFailedWriteIsAnErrorNotACompletion) {
  EXPDESC run;
  run.Attach(nullptr, db);
  run.options.allRecords = 1;
  run.options.fileName = "/dev/full";
  ASSERT_EQ(run.RunInline(), 1);
  EXPECT_GT(run.errorCode, 0);
}

TEST_F(ExportRun, AnUnknownFormatMakesNoFile) {
  EXPDESC run;
  run.Attach(nullptr, db);
  run.options.allRecords = 1;
  run.options.format = 3;
  run.options.fileName = OutPath();
  EXPECT_EQ(run.RunInline(), -1);
  EXPECT_FALSE(std::filesystem::exists(OutPath()));
  EXPECT_EQ(run.Exported(), 0u);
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
  params.SetFieldList({{1, 0}, {3, 6}, {2, 0}});
  ieFindImpExpCommaDLToken(params.tokens, IETOK_FIELD_SEP)->Set("\t");
  params.lastProfileName = "Monthly";
  // Keys of a longer list saved before go.
  WritePrivateProfileString("Export_Desc", "ExpFldSubsetFld5", "4", file);
  params.Save(db, "Export_Desc");
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "ExpFldSubsetFld5", "gone", file), "gone");
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "ExpFldSubsetLinkFld1", "", file), "6");
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "ExpFldSubsetLinkFld0", "none", file), "none");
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
  EXPECT_EQ(WithoutBom(out), "\"Plain\"\r\n\"Third\"\r\n\"Ünïcødé ☃ «quotes»\"\r\n");
  EXPECT_EQ(set->getSortSet(), before);
}

}  // namespace
}  // namespace exporttest
