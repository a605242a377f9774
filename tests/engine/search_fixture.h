// Test support for the index, set, sort and query tests: a small textbase
// with every kind of indexing (term, word, numbers, dates, letter-by-letter
// filing, leading articles, stop words, rich text) open in a context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "tests/engine/textbase_fixture.h"

namespace testing_support {

// Fields: 1 Title (text, term and word index, leading articles, stop
// words), 2 Author (text, several entries), 3 Year (number), 4 Acquired
// (date), 5 Notes (word index only), 6 Shelf (letter by letter, digits by
// value), 7 Summary (rich text, word index), 8 Code (term index only, no
// word by word). Leading articles "The", "A", "L'"; stop words "the",
// "of", "and".
extern const char* const kSearchDefinition;

class SearchFixture {
 public:
  // Creates the textbase "search" and opens it (dates read day first).
  explicit SearchFixture(uint16_t openFlags = 0);
  ~SearchFixture();

  CDBCtx& db() { return db_; }
  CDBHeader& header() { return *db_.engPrimaryDBh(); }
  CFVDatabase& data() { return header().Database(); }
  TextbaseFixture& tb() { return tb_; }
  uint16_t Field(const std::string& name) { return header().FldNameToFldNo(name); }

  int32_t Write(const FieldValues& values, int32_t recno = 0) { return TextbaseFixture::Write(db_, values, recno); }
  // The records tiQuery finds for an exact term.
  std::vector<int32_t> Exact(const std::string& field, const std::string& text);

 private:
  TextbaseFixture tb_;
  CDBCtx db_;
};

}  // namespace testing_support
