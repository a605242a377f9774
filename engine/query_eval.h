// Engine queries: running a parsed query (engine/query.h) against the
// indexes of the open textbase, and the search values that mark hits.
//
// quDoQuery runs on a worker thread (or on the caller's) with a CQEvalCtx
// shared with the program's status dialog: the dialog writes the state word
// (WS_STOP asks the run to end), the run writes the progress (the part of
// the query's terms done) and, as its very last access to the context, the
// done flag. The run looks at the state word between terms and, through
// SQLite's progress callback, inside a long lookup, so a stop ends it
// promptly: the result is then null and nothing is pending.
//
// The result is the matching records in ascending order (an empty set when
// none match), with a relevance score per record (how many of the query's
// terms it matched, for relevance-ranked sorts). Records deleted under
// deferred indexing are left out. A query that cannot run (a saved set that
// does not exist, a field of a linked textbase, proximity of anything but
// words) gives a null result with the error pending in the textbase
// context, the character position first among its arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/recset.h"
#include "engine/worker.h"

class CDBCtx;
struct STATEMENT;

class CQEvalCtx {
 public:
  CQEvalCtx(CDBCtx* dbctx, STATEMENT* statement) : dbctx(dbctx), statement(statement) {}
  virtual ~CQEvalCtx() = default;
  CQEvalCtx(const CQEvalCtx&) = delete;
  CQEvalCtx& operator=(const CQEvalCtx&) = delete;

  CDBCtx* dbctx = nullptr;          // the open textbase (the program's)
  STATEMENT* statement = nullptr;   // the parsed query (the program's)
  std::unique_ptr<CRecSet> result;  // written by the run; null when it failed or was stopped
  WORKSTATUS status;                // state word, progress (fraction), done flag
};

void quDoQuery(CQEvalCtx* ctx);

// A value searched in a field, for marking hits in its entries.
enum : uint8_t {
  SVF_EXACT = 0x01,      // a whole entry ("="); otherwise words
  SVF_TRUNCATED = 0x02,  // what starts with the text
};
struct FLDSRCHVAL {
  std::string text;  // as meant (a phrase's words joined by blanks)
  uint8_t flags = 0; // SVF_*
  bool operator==(const FLDSRCHVAL&) const = default;
};
// The values the statement searches in a field (of the linked textbase
// reached through `linkFno` when that is not 0): every term of the clauses
// over the field that a record must match, not those under "not"; each
// once, in the order written. Comparisons and ranges mark no words and are
// left out.
std::vector<FLDSRCHVAL> qGetFldSrchValList(const STATEMENT& statement, uint16_t fno, uint16_t linkFno);
