// Two linked textbases for the tests of secondary records: "shelf", whose
// Publisher field (a link field) holds publishers' codes, and
// "publishers", its secondary textbase. Shelf records: 1 "Dune" (PEN),
// 2 "Emma" (XYZ, which names no publisher), 3 "Ulysses" (none); publishers:
// 1 PEN "Penguin", 2 HAR "Harper".
#pragma once

#include "tests/engine/textbase_fixture.h"

namespace doctest {

constexpr uint16_t kShelfPublisher = 2;  // the shelf's link field

// Makes both textbases in the fixture's folder; false (with a test
// failure) when they cannot be made.
bool MakeShelfTextbases(testing_support::TextbaseFixture& tb);

}  // namespace doctest
