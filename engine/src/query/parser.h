// Engine queries (internal): the parser from query text to a STATEMENT.
//
// The grammar is in engine/README.md ("The query language"). The parser
// knows the textbase only through a FieldResolver, so that it can be run
// (and fuzzed) without one.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/query.h"
#include "engine/src/query/lexer.h"
#include "engine/src/query/words.h"

namespace engine::query {

// Field names of the textbase a query is parsed for.
class FieldResolver {
 public:
  virtual ~FieldResolver() = default;
  // The number of the field of that name (without regard to case) that the
  // query may search; 0 when there is none.
  virtual uint16_t Field(std::string_view name) = 0;
  // The field is a link field.
  virtual bool IsLinkField(uint16_t fieldNo) = 0;
  // The number of the field of that name in the textbase the link field
  // leads to; 0 when there is none (or that textbase cannot be read).
  virtual uint16_t LinkedField(uint16_t linkFieldNo, std::string_view name) = 0;
};

// Parses `text` in `mode` (QP_*). Null on failure, with `error` filled.
std::unique_ptr<STATEMENT> parseQuery(std::string_view text, const KeywordTable& keywords, FieldResolver& fields,
                                      int mode, ParseError& error);

}  // namespace engine::query
