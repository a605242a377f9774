// Engine queries (internal): query text from a parsed tree.
#pragma once

#include <cstdint>
#include <string>

#include "engine/query.h"
#include "engine/src/query/words.h"

namespace engine::query {

// The query text of a statement (see qPrintStatement in engine/query.h).
std::string printStatement(const KeywordTable& keywords, const STATEMENT& statement);
// The text of a term tree after the preceding token's text, as the query
// screen writes it into a box (set references in braces unless `setsBox`).
std::string printTerms(const QueryWords& words, const QTERM& node, uint16_t precedingToken, bool setsBox);
// The text of an operator or connector token inside a term tree.
std::string tokenText(const QueryWords& words, uint16_t token);

}  // namespace engine::query
