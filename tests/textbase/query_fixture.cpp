/*
 * Builds the small catalogue that the query tests search. The constructor makes its own context
 * the current one, creates the linked textbase ahead of the catalogue that refers to it, then
 * opens the catalogue and fills it. The destructor closes the textbase before it puts the previous
 * context back.
 */
#include "tests/textbase/query_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/textbase.h"

namespace testing_support {
namespace {

const char* const kCatalogue = R"([textbase]
format=1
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
name=Find Date
type=1
index=0x1
[field 5]
name=Publisher
type=9
index=0x1
link-textbase=pubs
link-field=1
[field 6]
name=Find Link
type=9
index=0x1
link-textbase=pubs
link-field=1
[field 7]
name=Notes
type=1
index=0x300
)";

const char* const kPublishers = R"([textbase]
format=1
[field 1]
name=Name
type=1
index=0x31b
[field 2]
name=Not Name
type=1
index=0x31b
)";

}  // namespace

QueryFixture::QueryFixture() : savedCtx_(g_engineCtx) {
  app_.userFilePath = tb_.dir().file("user-app") + "/";
  app_.computerUser = "test:app";
  std::filesystem::create_directories(app_.userFilePath);
  EXPECT_EQ(app_.LoadLangDLL(), ST_OK);
  g_engineCtx = &app_;
  if (!tb_.Create("pubs", kPublishers) || !tb_.Create("cat", kCatalogue)) return;
  EXPECT_EQ(tb_.Open(db_, 0, "cat", {}, &app_), ST_OK) << TextbaseFixture::ErrorText(app_, &db_);
  // The records are numbered 1 to 3 in the order written, and the tests compare against these
  // numbers, so new ones belong at the end.
  Write({{"Title", "Black cats"}, {"Author", "Smith"}, {"Year", "1990"}});
  Write({{"Title", "White cats"}, {"Author", "Jones"}, {"Year", "1995"}});
  Write({{"Title", "Dogs"}, {"Author", "Smith"}, {"Year", "2001"}});
}

QueryFixture::~QueryFixture() {
  dbCloseTextbase(db_);
  g_engineCtx = savedCtx_;
}

}  // namespace testing_support
