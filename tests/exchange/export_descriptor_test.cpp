// The export descriptor of scripts: its initial values and constants, the
// indexed field names, the copy into a run and the counts after it; and
// the same through its script object in a script engine.
#include <gtest/gtest.h>

#include <QJSEngine>

#include "automation/export_descriptor_object.h"
#include "engine/recset.h"
#include "exchange/descriptor_names.h"
#include "exchange/export_descriptor.h"
#include "tests/exchange/export_fixture.h"
#include "tests/support/temp_dir.h"

namespace exporttest {
namespace {

using ExportDescriptor = ExportTest;

TEST_F(ExportDescriptor, StartsFromTheTextbase) {
  CExportDescriptor descriptor(&db);
  EXPECT_TRUE(descriptor.exportAllRecs) << "no set was made yet";
  EXPECT_EQ(descriptor.MaxEXPORTFIELDS, 15 + 3);
  EXPECT_EQ(descriptor.exportFieldNames.Capacity(), 18);
  EXPECT_EQ(descriptor.formatFlag, 1);
  EXPECT_EQ(descriptor.recordSeparator, "\r\n");
  EXPECT_EQ(descriptor.fieldSeparator, ",");
  EXPECT_EQ(descriptor.entrySeparator, "|");
  EXPECT_EQ(descriptor.quoteCharacter, "\"");
  db.SetState(STATE_SET_ENGINE | STATE_SET_EMPTY, false);
  EXPECT_FALSE(CExportDescriptor(&db).exportAllRecs);
}

TEST_F(ExportDescriptor, NamesAreBoundedAndAGapEndsTheList) {
  CExportDescriptor descriptor(&db);
  CDescriptorNameList& names = descriptor.exportFieldNames;
  names.Set(3, "Title");
  EXPECT_EQ(names.Count(), 4);
  EXPECT_EQ(names.Get(0), std::optional<std::string>(""));
  EXPECT_EQ(names.Get(18), std::nullopt);
  EXPECT_EQ(names.Get(-1), std::nullopt);
  names.Set(18, "Notes");
  EXPECT_EQ(names.Count(), 4) << "a write outside the bounds is ignored";

  EXPDESC run;
  descriptor.CopyToExportRun(run, nullptr, db);
  EXPECT_EQ(run.options.fieldSubset, 1);
  EXPECT_TRUE(run.options.FieldList().empty());

  names.Set(0, "Notes");
  names.Set(1, "title");
  names.Set(2, "Nothing");
  EXPDESC second;
  descriptor.CopyToExportRun(second, nullptr, db);
  EXPECT_EQ(second.options.FieldList(), (std::vector<FLDSPEC>{{15, 0}, {1, 0}}));
}

TEST_F(ExportDescriptor, SeparatorsAreCopiedWhenTheyDifferIgnoringCase) {
  IMPEXP_TOKEN_TABLE tokens;
  ieInitCommaDLTokenTable(tb.ctx(), tokens);
  ieFindImpExpCommaDLToken(tokens, IETOK_FIELD_SEP)->Set("ab");
  imxCopySeparator(tokens, IETOK_FIELD_SEP, "AB");
  EXPECT_EQ(ieFindImpExpCommaDLToken(tokens, IETOK_FIELD_SEP)->text, "ab");
  imxCopySeparator(tokens, IETOK_FIELD_SEP, ";");
  EXPECT_EQ(ieFindImpExpCommaDLToken(tokens, IETOK_FIELD_SEP)->text, ";");
  imxCopySeparator(tokens, IETOK_QUOTE_OPEN, "'");
  EXPECT_EQ(ieFindImpExpCommaDLToken(tokens, IETOK_QUOTE_OPEN)->text, "'");
  EXPECT_EQ(ieFindImpExpCommaDLToken(tokens, IETOK_QUOTE_CLOSE)->text, "'");
}

TEST_F(ExportDescriptor, RunsAndTakesTheCountsBack) {
  CExportDescriptor descriptor(&db);
  descriptor.exportFileName = OutPath();
  descriptor.formatFlag = CExportDescriptor::FormatFlagDELIMITED;
  descriptor.fieldSeparator = ";";
  descriptor.exportFieldNames.Set(0, "Title");
  descriptor.exportFieldNames.Set(1, "Year");
  EXPDESC run;
  descriptor.CopyToExportRun(run, nullptr, db);
  ASSERT_EQ(run.RunInline(), 1);
  descriptor.CopyResults(run);
  EXPECT_EQ(descriptor.RecordCount, 3);
  EXPECT_EQ(descriptor.RejectedCount, 0);
  EXPECT_EQ(WithoutBom(testing_support::readFile(OutPath())),
            "\"Plain\";\"1999\"\r\n\"Ünïcødé ☃ «quotes»\";\r\n\"Third\";\"2001\"\r\n");
  EXPECT_EQ(run.options.richTextHtml, 0);
}

TEST_F(ExportDescriptor, ScriptsReachItByName) {
  QJSEngine engine;
  auto* object = new CExportDescriptorObject(&db);
  engine.globalObject().setProperty("d", engine.newQObject(object));
  const QJSValue result = engine.evaluate(
      "d.exportFieldNames(3, 'Title');"
      "d.FormatFlagXML = 9;"
      "d.formatFlag = d.FormatFlagDELIMITED;"
      "[d.exportFieldNames(3), d.exportFieldNames(0), d.exportFieldNames(500) === null, d.FormatFlagXML,"
      " d.FormatFlagTAGGED, d.MaxEXPORTFIELDS, d.formatFlag, d.exportAllRecs]");
  ASSERT_FALSE(result.isError()) << result.toString().toStdString();
  EXPECT_EQ(result.toString().toStdString(), "Title,,true,4,1,18,2,true");
  EXPECT_EQ(object->Descriptor().exportFieldNames.Count(), 4);
}

}  // namespace
}  // namespace exporttest
