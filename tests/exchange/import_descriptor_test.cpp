// The import descriptor of scripts: its defaults and constants, the
// bounds of its indexed names, the copy into an import record, a run and
// its counts, and the same through its script object.
#include <gtest/gtest.h>

#include <QJSEngine>
#include <fstream>

#include "automation/import_descriptor_object.h"
#include "engine/import.h"
#include "exchange/import_descriptor.h"
#include "tests/exchange/export_fixture.h"

namespace exporttest {
namespace {

using ImportDescriptor = ExportTest;

// The script first tries to overwrite a constant: FormatFlagXML = 9 has no effect, since the tenth
// joined value still reads 4. Index 3 of the import names was set and reads "Title", index 0 reads
// as an empty string, while 500 and 5 lie just past the last valid indexes, 499 and 4, and give
// null.
TEST_F(ImportDescriptor, DefaultsConstantsAndBoundsThroughTheScriptObject) {
  auto* object = new CImportDescriptorObject(&db);
  QJSEngine engine;
  engine.globalObject().setProperty("d", engine.newQObject(object));
  const QJSValue result = engine.evaluate(
      "d.FormatFlagXML = 9; d.importFieldNames(3, 'Title');"
      "[d.formatFlag, d.methodFlag, d.matchFlag, d.noMatchFlag, d.validationFlag, d.fieldOrderFlag, d.trimFlag,"
      " d.FormatFlagTAGGED, d.FormatFlagDELIMITED, d.FormatFlagXML, d.MethodFlagINTERRUPTIBLE, d.MethodFlagEXPRESS,"
      " d.MatchFlagNONE, d.MatchFlagREJECT, d.MatchFlagAPPENDFIELD, d.MatchFlagREPLACEFIELD, d.MatchFlagREPLACERECORD,"
      " d.MatchFlagDELETERECORD, d.NoMatchFlagADD, d.NoMatchFlagREJECT, d.ValidationFlagREJECT,"
      " d.ValidationFlagACCEPT, d.ValidationFlagACCEPTANDUPDATE, d.TrimFlagSTRIPLEADINGSPACES,"
      " d.FieldOrderFlagFIRSTROW, d.FieldOrderFlagTEXTBASE, d.FieldOrderFlagSPECIFY, d.MaxMATCHFIELDS,"
      " d.MaxIMPORTFIELDS].join(',') + '|' + d.importFieldNames(0) + '|' + d.importFieldNames(3) + '|' +"
      " d.importFieldNames(500) + '|' + d.matchFieldNames(5) + '|' + d.recordSeparator.length + d.commentCharacter");
  ASSERT_FALSE(result.isError()) << result.toString().toStdString();
  EXPECT_EQ(result.toString().toStdString(),
            "1,1,1,1,1,2,0,1,2,4,1,2,1,2,3,4,5,6,1,2,1,2,3,1,1,2,3,5,500||Title|null|null|2!");
  // Setting index 3 alone stretched the list to 4 entries, so the count is the highest index set
  // plus one, not the number of names given.
  EXPECT_EQ(object->Descriptor().importFieldNames.Count(), 4);
  object->matchFieldNames(5, "Title");
  // Index 5 is out of range for the match names, and the refused write does not grow the list.
  EXPECT_EQ(object->Descriptor().matchFieldNames.Count(), 0);
  delete object;
}

TEST_F(ImportDescriptor, CopyRulesAndARun) {
  CImportDescriptor descriptor(&db);
  descriptor.importFileName = tb.folder() + "in.csv";
  descriptor.formatFlag = CImportDescriptor::FormatFlagDELIMITED;
  descriptor.methodFlag = CImportDescriptor::MethodFlagEXPRESS;
  descriptor.fieldOrderFlag = CImportDescriptor::FieldOrderFlagSPECIFY;
  // Names are found without regard to case: "title" becomes field 1 and "Year" field 3. The
  // unknown third name cuts the list there, so the fourth name is not copied either.
  descriptor.importFieldNames.Set(0, "title");
  descriptor.importFieldNames.Set(1, "Year");
  descriptor.importFieldNames.Set(2, "Nothing");
  descriptor.importFieldNames.Set(3, "Notes");
  descriptor.matchFieldNames.Set(0, "Title");
  descriptor.matchFlag = CImportDescriptor::MatchFlagREPLACEFIELD;
  descriptor.fieldSeparator = ";";
  descriptor.quoteCharacter = "\"";  // the same as the token: nothing copied
  descriptor.logFlag = true;
  {
    // This first copy runs before a style sheet or log name is set: the mode is 1 and the
    // exception file is named after the import file, in.csv giving in.x00. The second copy, with
    // both names set, gives mode 2 and the log file's own name.
    IMPDESC d;
    descriptor.CopyToImpDesc(d, db);
    EXPECT_EQ(d.importFields, (std::vector<FLDSPEC>{{1, 0}, {3, 0}}));  // "Nothing" ends the list
    EXPECT_EQ(d.matchFields[0], 1);
    EXPECT_EQ(d.method, IMPMETHOD_SCRIPT_EXPRESS);
    EXPECT_EQ(ieFindImpExpCommaDLToken(d.tokens, IETOK_FIELD_SEP)->text, ";");
    EXPECT_EQ(ieFindImpExpCommaDLToken(d.tokens, IETOK_QUOTE_CLOSE)->text, "\"");
    EXPECT_EQ(d.xslMode, 1);
    EXPECT_EQ(d.exceptionFile, tb.folder() + "in.x00");
  }
  descriptor.xslFileName = "mine.xsl";
  descriptor.logFileName = tb.folder() + "mine.log";
  // The import fields are Title and Year. "Plain" matches a stored record and replaces its year,
  // "New One" matches nothing and is added, and the last line has four values for two fields and
  // is rejected: one of each count.
  std::ofstream(descriptor.importFileName, std::ios::binary) << "Plain;2024\r\nNew One;1\r\nbad;1;2;3\r\n";
  IMPDESC d;
  descriptor.CopyToImpDesc(d, db);
  EXPECT_EQ(d.xslMode, 2);
  EXPECT_EQ(d.exceptionFile, tb.folder() + "mine.log");
  CImportCtx import;
  ASSERT_EQ(import.Initialize(db, d, 1), ST_OK);
  ASSERT_EQ(import.InitializeImport(), 0);
  imxRunImport(import, d, 0);
  // The run counts in the import record, so the descriptor's counts are filled by this copy back.
  descriptor.CopyResults(d);
  EXPECT_EQ(descriptor.RecordCount, 1);
  EXPECT_EQ(descriptor.RejectedCount, 1);
  EXPECT_EQ(descriptor.ReplacedCount, 1);
  EXPECT_EQ(Stored(records[0], "Year"), "2024");
}

}  // namespace
}  // namespace exporttest
