// Word queries: the word index holds a row per record, its entries kept
// apart, joined words whole and by their parts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/xlist.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using Recnos = std::vector<int32_t>;

Recnos found(SearchFixture& f, const std::string& query) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(f.db(), query, QP_EVALUATE);
  if (!statement) return {-1};
  CQEvalCtx eval(&f.db(), statement.get());
  quDoQuery(&eval);
  return eval.result ? eval.result->Recnos() : Recnos{-1};
}

TEST(WordQueryPaths, EntriesStayApartAndJoinedWordsAreFoundWholeAndByTheirParts) {
  SearchFixture f;
  const int32_t bindings = f.Write({{"Title", "Boost.Python bindings"}, {"Notes", "see PL_compiling"}});
  const int32_t apart = f.Write({{"Title", "black\x1F" "cats and dogs"}, {"Notes", "black cats"}});
  struct Case {
    const char* query;
    Recnos found;
  };
  const Case cases[] = {
      {"find (Title CT python)", {bindings}},
      {"find (Title CT boost.python)", {bindings}},
      {"find (Title CT Boost.Python bindings)", {bindings}},   // a phrase matches the whole
      {"find (Title CT \"boost python\")", {}},                // the parts are one place, not two
      {"find (Title CT pyth*)", {bindings}},
      {"find (Notes CT compiling)", {bindings}},
      {"find (Notes CT pl_compiling)", {bindings}},
      {"find (Title CT \"black cats\")", {}},                  // two entries: no phrase runs across
      {"find (Title CT black & cats)", {apart}},               // but the record has both words
      {"find (Title CT black w1 cats)", {}},
      {"find (Title / Notes CT \"black cats\")", {apart}},
  };
  for (const Case& c : cases) EXPECT_EQ(found(f, c.query), c.found) << c.query;

  CXlist words;
  ASSERT_EQ(words.RedirectList(&f.header(), XLIST_WORDS, f.Field("Notes")), ST_OK);
  ASSERT_EQ(words.LoadFromStart(), ST_OK);
  std::vector<std::string> listed;
  for (int32_t i = 0; i < words.LoadedCount(); ++i) listed.push_back(words.Entry(i).text);
  EXPECT_EQ(listed, std::vector<std::string>({"black", "cats", "compiling", "pl", "pl_compiling", "see"}));
}

}  // namespace
