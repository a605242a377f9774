// Test support for searching: a small catalogue textbase (with a linked
// publishers textbase) open in the program's own context, which is the
// program's one context (g_engineCtx) for the length of a test, and a few
// records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "tests/engine/textbase_fixture.h"

namespace testing_support {

// Fields of the catalogue: 1 Title, 2 Author, 3 Year (number), 4 Find Date
// (a name holding a query word), 5 Publisher (link to pubs: 1 Name,
// 2 Not Name), 6 Find Link (link to pubs), 7 Notes.
enum : uint16_t {
  F_TITLE = 1,
  F_AUTHOR = 2,
  F_YEAR = 3,
  F_FIND_DATE = 4,
  F_PUBLISHER = 5,
  F_FIND_LINK = 6,
  F_NOTES = 7,
  PUB_NAME = 1,
  PUB_NOT_NAME = 2,
};

class QueryFixture {
 public:
  // Records: 1 "Black cats" (Smith, 1990), 2 "White cats" (Jones, 1995),
  // 3 "Dogs" (Smith, 2001).
  QueryFixture();
  ~QueryFixture();
  QueryFixture(const QueryFixture&) = delete;
  QueryFixture& operator=(const QueryFixture&) = delete;

  CAppContext& app() { return app_; }
  CDBCtx& db() { return db_; }
  CDBHeader& header() { return *db_.engPrimaryDBh(); }
  TextbaseFixture& tb() { return tb_; }
  int32_t Write(const FieldValues& values) { return TextbaseFixture::Write(db_, values); }

 private:
  TextbaseFixture tb_;
  CAppContext app_;
  CAppContext* savedCtx_ = nullptr;
  CDBCtx db_;
};

}  // namespace testing_support
