// The small text utilities of the settings module: a query box's clause
// and line-end normalisation.
#include <gtest/gtest.h>

#include "app/box_query_text.h"
#include "app/line_ends.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"

namespace {

// Each case appends a clause for the typed text to a query already begun. Text starting with an
// operator goes in without CT, its leading blanks dropped; other text follows CT. Outside quotes
// the whole words and/or are quoted, so candy android stays as typed, and an open quote or
// parenthesis is closed.
TEST(BoxQueryText, Table) {
  CTX ctx;
  CDBCtx dbctx;
  dbctx.Init(ctx);
  const struct {
    const char* query;
    const char* text;
    const char* expected;
  } cases[] = {
      {"x", ">1990", "x >1990"},
      {"x", "  =smith", "x =smith"},
      {"x", "cats", "x CT cats"},
      {"x", "cats and dogs", "x CT cats \"and\" dogs"},
      {"x", "cats AND dogs or", "x CT cats \"AND\" dogs \"or\""},
      {"x", "\"cats and dogs\"", "x CT \"cats and dogs\""},
      {"x", "\"cats and", "x CT \"cats and\""},
      {"x", "candy android", "x CT candy android"},
      {"x", "((a", "x CT ((a))"},
      {"(x", "a)", "(x CT a"},
      {"(x", "a))", "(x CT a"},
      {"x", "\u00A0and", "x CT \u00A0\"and\""},
      {"x", "a \\\"and", "x CT a \\\"\"and\""},
      {"x", "\\(a", "x CT \\(a)"},
      {"x", "", "x CT "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string query = c.query;
    fwAppendBoxQueryText(dbctx, c.text, query);
    EXPECT_EQ(query, c.expected);
  }
  std::string longQuery;
  // The empty query gains 4 characters for CT and its blanks, then the 70,000 letters, then a tail
  // of 7, the word or having gained two quotes.
  fwAppendBoxQueryText(dbctx, std::string(70000, 'a') + " or b", longQuery);
  EXPECT_EQ(longQuery.size(), 4 + 70000 + 7u) << "no length limit";
}

TEST(LineEnds, Table) {
  EXPECT_EQ(fwNormalizeLineEnds("a\rb\nc\r\nd").value_or("<same>"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(fwNormalizeLineEnds("a\r\nb\r\n").value_or("<same>"), "<same>");
  EXPECT_EQ(fwNormalizeLineEnds("").value_or("<same>"), "<same>");
  // LF before CR is two line ends, not one pair.
  EXPECT_EQ(fwNormalizeLineEnds("\n\r").value_or("<same>"), "\r\n\r\n");
}

}  // namespace
