/*
 * Supplies the textbase that the index and query tests run on. The constructor creates it from the
 * definition below and opens it in the fixture's context, which the destructor closes.
 */
#include "tests/engine/search_fixture.h"

#include <gtest/gtest.h>

#include "engine/recset.h"
#include "engine/textbase.h"

namespace testing_support {

const char* const kSearchDefinition = R"([textbase]
format=1
description=Index and query tests
leading-articles=The A L'
stop-words=the of and
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Year
type=3
index=0x13
[field 4]
name=Acquired
type=4
index=0x13
[field 5]
name=Notes
type=1
index=0x300
[field 6]
name=Shelf
type=1
index=0x11
[field 7]
name=Summary
type=16
index=0x31b
[field 8]
name=Code
type=12
index=0x1
)";

SearchFixture::SearchFixture(uint16_t openFlags) {
  // Set before the textbase is created and opened, so that dates are read day first.
  tb_.ctx().SetLocale("en_GB");
  if (!tb_.Create("search", kSearchDefinition)) return;
  EXPECT_EQ(tb_.Open(db_, openFlags, "search"), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);
}

SearchFixture::~SearchFixture() { dbCloseTextbase(db_); }

std::vector<int32_t> SearchFixture::Exact(const std::string& field, const std::string& text) {
  std::unique_ptr<CRecSet> set = data().tiQuery(Field(field), text);
  EXPECT_TRUE(set) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);
  // A failed query is reported as a test failure and then gives an empty list, so the caller can
  // go on.
  return set ? set->Recnos() : std::vector<int32_t>{};
}

}  // namespace testing_support
