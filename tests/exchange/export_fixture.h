// Fixture of the export tests: a "catalog" textbase holding every field
// type, several entries, rich text, a link field to the "publishers"
// textbase, non-ASCII text, CR LF, quotes and delimiters inside values;
// exports run through EXPDESC without a document, and the tools that read
// the files back (Python, xmllint).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/dbctx.h"
#include "exchange/export_run.h"
#include "tests/engine/orders_fixture.h"

namespace exporttest {

// The catalog's fields, in field order.
extern const std::vector<std::string> kCatalogFields;

// The catalog's structure definition (an empty copy is made from it).
const char* CatalogDefinition();

// Makes "publishers" and the "catalog" with its three records (their
// numbers) in the fixture's folder.
std::vector<int32_t> MakeCatalog(testing_support::TextbaseFixture& tb);

// Runs a program and gives what it wrote on stdout; `status` its exit code.
std::string RunTool(const std::string& command, int* status = nullptr);
// Removes the byte-order mark at the start of a file's text.
std::string WithoutBom(const std::string& text);

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes a textbase of its own from definition text and opens it in `db`
  // in place of the catalog.
  void UseTextbase(const std::string& name, const std::string& definition);
  // Exports (the options as `configure` leaves them, after the defaults)
  // to a file in the temporary folder; the file's bytes.
  std::string Export(uint8_t format, const std::function<void(EXPDESC&)>& configure = {});
  std::string Stored(int32_t recno, const std::string& field) {
    return testing_support::TextbaseFixture::Value(db, recno, field);
  }
  std::string OutPath() const { return tb.folder() + "out.txt"; }

  testing_support::OrdersFixture tb;
  CDBCtx db;
  std::vector<int32_t> records;  // the catalog's records
  int runs = 0;
};

}  // namespace exporttest
