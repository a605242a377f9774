// Test support for structure changes: a textbase of records with every
// kind of indexing, an edit of its structure, the apply step in the order
// the program runs it, and what the tests compare: a dump of the stored
// rows (structure, values, lists and every index table) and the indexes
// checked against a scan of the values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/structure_edit.h"
#include "tests/engine/textbase_fixture.h"

namespace testing_support {

// Fields: 1 Title (term and word index), 2 Author (term and word, two
// entries), 3 Year (number), 4 Notes (word index, stop words), 5 Code
// (term index; numbers written as text), 6 Summary (no index), 7 Twice
// (computed: [Year] * 2). Stop words "the" and "of".
extern const char* const kChangeDefinition;

// Writes `count` records of the change textbase's shape.
void writeChangeRecords(CDBCtx& db, int count);

// A structure edit of the open textbase: the edited copy bound to it and
// the identity update map.
std::unique_ptr<DBEDIT> beginEdit(CDBCtx& db);

// Where the apply step may be cut short (the kill test stops the process
// there; ApplyOptions::at is called with each).
enum class ApplyPoint { AfterRemovals, AfterUpdateDB, AfterRecords, BeforeCommit, AfterCommit };

struct ApplyOptions {
  int stopAfter = -1;      // records passed before the stop is asked (-1: none)
  int failAfter = -1;      // records passed before a step fails (-1: none)
  int pointRecords = 10;   // the records after which ApplyPoint::AfterRecords comes
  std::function<void(ApplyPoint)> at;
};

// Applies the edit as the program does: the indexes that go removed, the
// structure written, every record passed (rich text rewritten or
// reindexed), automatic numbers reset, committed. Answers EndDBUpdate's
// status.
STATUS applyEdit(CDBCtx& db, DBEDIT& edit, const ApplyOptions& options = {});

// Every stored row of the textbase file that a change may touch, as text
// (read through a connection of its own).
std::string storedRows(const std::string& path);

// The indexes against a scan of the values: every entry of a term-indexed
// field found by its term, no term rows for other fields, and each word
// of a word-indexed field found by a word search; the terms of every
// `every`th record looked up, the term rows of all counted. Empty when they agree, else what
// differs.
std::string indexesAgree(CDBCtx& db, const std::string& path, int every = 1);

}  // namespace testing_support
