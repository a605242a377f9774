/*
 * Builds a pair of linked textbases from the definition texts below, then opens each in its own
 * context and fills it. Records are written in a fixed order, because tests refer to them by
 * number. A failed creation or opening returns false before any record is written.
 */
#include "tests/textbase/shelf_textbases.h"

namespace doctest {

namespace {

const char* const kShelf = R"(# shelf: the primary textbase of the secondary-record tests
[textbase]
format=1
description=Books and their publishers
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Publisher
type=9
index=0x1b
link-textbase=publishers
link-folder=
link-field=1
)";

const char* const kPublishers = R"(# publishers: the shelf's secondary textbase
[textbase]
format=1
description=Publishers
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Name
type=1
index=0x31b
)";

}  // namespace

bool MakeShelfTextbases(testing_support::TextbaseFixture& tb) {
  if (!tb.Create("shelf", kShelf) || !tb.Create("publishers", kPublishers)) return false;
  CDBCtx shelf;
  CDBCtx publishers;
  if (tb.Open(shelf, 0, "shelf") != ST_OK || tb.Open(publishers, 0, "publishers") != ST_OK) return false;
  using testing_support::TextbaseFixture;
  TextbaseFixture::Write(shelf, {{"Title", "Dune"}, {"Publisher", "PEN"}});
  // XYZ matches no Code written below, which gives tests a link that leads nowhere.
  TextbaseFixture::Write(shelf, {{"Title", "Emma"}, {"Publisher", "XYZ"}});
  TextbaseFixture::Write(shelf, {{"Title", "Ulysses"}});
  TextbaseFixture::Write(publishers, {{"Code", "PEN"}, {"Name", "Penguin"}});
  TextbaseFixture::Write(publishers, {{"Code", "HAR"}, {"Name", "Harper"}});
  return true;
}

}  // namespace doctest
