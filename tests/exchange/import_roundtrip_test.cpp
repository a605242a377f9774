// Round trips through the export: the catalog (every field type, several
// entries, rich text, a link field, non-ASCII text, CR LF, quotes and
// delimiters inside values) exported in each format and imported into an
// empty copy gives the same records.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/import.h"
#include "engine/xml_convert.h"
#include "tests/exchange/export_fixture.h"

namespace exporttest {
namespace {

using ImportReaders = ExportTest;

TEST_F(ImportReaders, EachExportedFormatImportsIntoAnEmptyCopyAsTheSameRecords) {
  struct Case {
    const char* what;
    uint8_t format;
    uint8_t names;  // delimited: a first row of names
    uint8_t validation;
  };
  const Case cases[] = {
      {"tagged", IMPFMT_TAGGED, 0, IMPVALID_REJECT},
      {"delimited, structure order", IMPFMT_DELIMITED, 0, IMPVALID_REJECT},
      {"delimited, first row", IMPFMT_DELIMITED, 1, IMPVALID_ACCEPT},
      {"xml", IMPFMT_XML, 0, IMPVALID_REJECT},
  };
  // The identifier is new in every record written; the rest reads back.
  std::vector<std::string> compared;
  for (const auto& f : kCatalogFields)
    if (f != "Ident") compared.push_back(f);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Export(c.format, [&](EXPDESC& run) { run.options.storeFieldNames = c.names; });
    const std::string name = "copy" + std::to_string(n++);
    ASSERT_TRUE(tb.Create(name, CatalogDefinition()));
    CDBCtx copy;
    ASSERT_EQ(tb.Open(copy, 0, name), ST_OK);
    IMPDESC d;
    d.Init(copy, 0, 1);
    d.importFile = OutPath();
    d.format = c.format;
    d.fieldOrder = c.names ? IMPORDER_FIRST_ROW : IMPORDER_TEXTBASE;
    d.validation = c.validation;
    if (c.format == IMPFMT_XML) {
      XMLTransCtx conv;
      conv.Initialize(copy, d);
      ASSERT_EQ(conv.Convert(), ST_OK) << testing_support::TextbaseFixture::ErrorText(*copy.Ctx(), &copy);
    }
    CImportCtx import;
    ASSERT_EQ(import.Initialize(copy, d, 1), ST_OK);
    ASSERT_EQ(import.InitializeImport(), 0);
    imxRunImport(import, d, 0);
    // The converted file is the import's to remove, as the program does.
    if (c.format == IMPFMT_XML) std::filesystem::remove(d.importFile);
    EXPECT_EQ(d.added.load(), records.size());
    EXPECT_EQ(d.rejected.load(), 0u);
    for (size_t i = 0; i < records.size(); ++i)
      for (const auto& f : compared)
        EXPECT_EQ(testing_support::TextbaseFixture::Value(copy, static_cast<int32_t>(i + 1), f), Stored(records[i], f))
            << f << " of record " << i + 1;
  }
}

}  // namespace
}  // namespace exporttest
