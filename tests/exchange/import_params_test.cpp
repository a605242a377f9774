// The import's option record: its section round-trips on the catalog,
// a file import never takes the documents' format, a hand-edited value out
// of range keeps its default, and the run's files are never stored.
#include <gtest/gtest.h>

#include "engine/import.h"
#include "exchange/import_params.h"
#include "platform/profile/private_profile.h"
#include "tests/exchange/export_fixture.h"

namespace exporttest {
namespace {

using ImportParams = ExportTest;

TEST_F(ImportParams, TheLastImportsOptionsRoundTripAndBadValuesKeepTheirDefaults) {
  const std::string file = fwTextbaseSettingsFile(db);
  IMPDESC d;
  d.Init(db, 0, 1);
  IMPPARAM params(d, db);
  d.importFile = tb.folder() + "in.txt";
  d.exceptionFile = tb.folder() + "in.x00";
  d.format = IMPFMT_DELIMITED;
  d.writeExceptions = 1;
  d.match = IMPMATCH_REPLACE_FIELDS;
  d.noMatch = IMPNOMATCH_REJECT;
  d.matchFields = {1, 3};
  d.updateAll = 1;
  d.validation = IMPVALID_ACCEPT_AND_UPDATE;
  d.trim = 1;
  d.fieldOrder = IMPORDER_SPECIFY;
  d.importFields = {{2, 0}, {3, 6}, {1, 0}};
  ieFindImpExpCommaDLToken(d.tokens, IETOK_FIELD_SEP)->Set("\t");
  d.xslMode = 3;
  d.xslSavedFile = tb.folder() + "saved.xsl";
  d.lastProfileName = "Weekly";
  params.WriteParams(db);
  EXPECT_EQ(GetPrivateProfileString("Import_Desc", "AscTokToken17", "", file), "{TAB}");
  EXPECT_EQ(GetPrivateProfileString("Import_Desc", "ImpLinkFld1", "", file), "6");
  EXPECT_EQ(GetPrivateProfileString("Import_Desc", "ImportFile", "none", file), "none");

  IMPDESC r;
  r.Init(db, 0, 1);
  IMPPARAM read(r, db);
  read.ReadParams(db);
  EXPECT_EQ(r.format, IMPFMT_DELIMITED);
  EXPECT_EQ(r.writeExceptions, 1);
  EXPECT_EQ(r.match, IMPMATCH_REPLACE_FIELDS);
  EXPECT_EQ(r.noMatch, IMPNOMATCH_REJECT);
  EXPECT_EQ(r.matchFields, (std::array<uint16_t, IMPDESC::kMaxMatchFields>{1, 3}));
  EXPECT_EQ(r.updateAll, 1);
  EXPECT_EQ(r.validation, IMPVALID_ACCEPT_AND_UPDATE);
  EXPECT_EQ(r.trim, 1);
  EXPECT_EQ(r.fieldOrder, IMPORDER_SPECIFY);
  EXPECT_EQ(r.importFields, (std::vector<FLDSPEC>{{2, 0}, {3, 6}, {1, 0}}));
  EXPECT_EQ(ieFindImpExpCommaDLToken(r.tokens, IETOK_FIELD_SEP)->text, "\t");
  EXPECT_EQ(r.xslMode, 3);
  EXPECT_EQ(r.xslSavedFile, tb.folder() + "saved.xsl");
  EXPECT_EQ(r.lastProfileName, "Weekly");
  EXPECT_TRUE(r.importFile.empty());
  EXPECT_TRUE(r.exceptionFile.empty());

  // A document import keeps its own format; a file import never takes it.
  IMPDESC docs;
  docs.Init(db, 1, 1);
  IMPPARAM(docs, db).ReadParams(db);
  EXPECT_EQ(docs.format, IMPFMT_DOCUMENT);
  WritePrivateProfileString("Import_Desc", "Format", "3", file);
  // Values no road of the engine takes keep their defaults.
  WritePrivateProfileString("Import_Desc", "Match", "9", file);
  WritePrivateProfileString("Import_Desc", "Method", "3", file);
  WritePrivateProfileString("Import_Desc", "Validation", "0", file);
  WritePrivateProfileString("Import_Desc", "XslMode", "-1", file);
  read.ReadParams(db);
  EXPECT_EQ(r.format, IMPFMT_TAGGED);
  EXPECT_EQ(r.match, IMPMATCH_NONE);
  EXPECT_EQ(r.method, IMPMETHOD_INTERRUPTIBLE);
  EXPECT_EQ(r.validation, IMPVALID_REJECT);
  EXPECT_EQ(r.xslMode, 1);
  EXPECT_EQ(r.trim, 1) << "the values in range still load";

  // A section with nothing stored gives the defaults.
  read.ReadParams(db, "Import_Desc_Nothing");
  EXPECT_EQ(r.format, IMPFMT_TAGGED);
  EXPECT_EQ(r.match, IMPMATCH_NONE);
  EXPECT_TRUE(r.importFields.empty());
}

}  // namespace
}  // namespace exporttest
