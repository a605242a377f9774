// Word queries: the word index holds a row per record, its entries kept
// apart, joined words whole and by their parts; parts of queries made only
// of word terms are one expression of the word index, and give exactly
// what looking each term up and joining the records gives (a differential
// test on generated records and queries); plain ASCII is cut into words
// exactly as ICU cuts it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unicode/ubrk.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/reindex.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/index/lookup.h"
#include "engine/src/index/words.h"
#include "engine/src/query/evaluator.h"
#include "engine/src/query/word_tree.h"
#include "engine/src/store/sqlite.h"
#include "engine/xlist.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using Recnos = std::vector<int32_t>;

Recnos found(CDBCtx& db, const std::string& query) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(db, query, QP_EVALUATE);
  if (!statement) return {-1};
  CQEvalCtx eval(&db, statement.get());
  quDoQuery(&eval);
  return eval.result ? eval.result->Recnos() : Recnos{-1};
}
Recnos found(SearchFixture& f, const std::string& query) { return found(f.db(), query); }

// Records of titles, notes of several entries, authors and years, made of
// a few words, joined ones among them, the same for the same seed.
void writeRecords(SearchFixture& f, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* words[] = {"river", "winter", "garden", "house", "north", "Boost.Python", "python", "the", "canal",
                         "of", "rivers", "gardening", "Canal"};
  const auto phrase = [&](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? " " : "") + std::string(words[rng() % std::size(words)]);
    return text;
  };
  for (int i = 0; i < 300; ++i) {
    testing_support::FieldValues values;
    if (rng() % 8) values.emplace_back("Title", (rng() % 4 ? "" : "The ") + phrase(1 + static_cast<int>(rng() % 4)));
    std::string notes;
    for (unsigned n = rng() % 4; n > 0; --n) notes += (notes.empty() ? "" : "\x1F") + phrase(1 + static_cast<int>(rng() % 5));
    if (!notes.empty()) values.emplace_back("Notes", notes);
    if (rng() % 3) values.emplace_back("Author", phrase(2));
    if (rng() % 2) values.emplace_back("Year", std::to_string(1880 + rng() % 140));
    if (!values.empty()) f.Write(values);
  }
}

// Generated queries: word terms, phrases, truncated and joined words,
// stop words and proximities (either form, any distance, of words,
// phrases and stems) under AND, OR and NOT, in one field or several, in
// clauses joined by "and", "or" and "not", among parts the word index
// cannot answer alone (exact terms, ranges, "!" alone, "*").
class QueryMaker {
 public:
  explicit QueryMaker(uint32_t seed) : rng_(seed) {}
  std::string Statement() {
    std::string q = "find " + Clause();
    for (unsigned n = rng_() % 3; n > 0; --n) q += std::string(Pick({"\r\n and ", "\r\n or ", "\r\n not "})) + Clause();
    return q;
  }

 private:
  const char* Pick(std::initializer_list<const char*> from) { return from.begin()[rng_() % from.size()]; }
  std::string Word() { return Pick({"river", "winter", "garden", "house", "north", "boost.python", "python", "the", "canal"}); }
  std::string Term() {
    switch (rng_() % 6) {
      case 0: return "\"" + Word() + " " + Word() + "\"";
      case 1: return std::string(Pick({"riv", "gar", "no", "py", "ca"})) + "*";
      default: return Word();
    }
  }
  // Either form, distances from none to past an entry's length, and now
  // and then the same word on both sides (two places, never one) or a
  // joined word beside its own part (one place).
  std::string Near() {
    const std::string op = std::string(Pick({" w", " p"})) + std::to_string(rng_() % 6) + " ";
    switch (rng_() % 5) {
      case 0: {
        const std::string w = Word();
        return w + op + w;
      }
      case 1: return std::string(Pick({"boost", "python", "boost.python"})) + op + Pick({"python", "boost", "py*"});
      default: return Term() + op + Term();
    }
  }
  std::string Terms(int depth) {
    if (depth == 0 || rng_() % 3 == 0) return rng_() % 4 ? Term() : Near();
    const char* op = Pick({" & ", " / ", " ! "});
    std::string t = Terms(depth - 1) + op + Terms(depth - 1);
    if (rng_() % 2) t += std::string(Pick({" & ", " / "})) + Terms(depth - 1);
    return "(" + t + ")";
  }
  std::string Clause() {
    switch (rng_() % 10) {
      case 0: return "(Year >=" + std::to_string(1900 + rng_() % 100) + ")";
      case 1: return "(Title CT !" + Word() + ")";
      case 2: return "(Notes CT " + Word() + " w2 " + Word() + ")";
      case 3: return "(Title =" + Word() + "*)";
      case 4: return "(Notes =" + Word() + " " + Word() + ")";  // a field with a word index only: a phrase
      case 5: return "(Title / Notes =*)";
      default: return std::string("(") + Pick({"Title", "Notes", "Title / Notes", "Author / Notes"}) + " CT " + Terms(3) + ")";
    }
  }
  std::mt19937 rng_;
};

class WordQueryPaths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    f = new SearchFixture;
    writeRecords(*f, 2301);
  }
  static void TearDownTestSuite() {
    delete f;
    f = nullptr;
  }
  void TearDown() override { f->tb().ctx().engineOptions = CTrlEngineOptions(); }

  // The records a statement finds: its word parts as expressions, or every
  // term looked up on its own.
  static std::optional<Recnos> Run(const STATEMENT& statement, engine::query::WordParts parts) {
    WORKSTATUS status;
    engine::query::Evaluator evaluator(f->header(), status, parts);
    Recnos found;
    if (!evaluator.Run(statement, found)) return std::nullopt;
    return found;
  }

  static SearchFixture* f;
};
SearchFixture* WordQueryPaths::f = nullptr;

// Whether a word-index query has a proximity (all of them exact), and one
// under OR or on the right of NOT, where only an exact one may stand.
void proximitiesIn(const engine::store::WordQuery& q, bool widened, bool& any, bool& widenedToo, bool& allExact) {
  using Op = engine::store::WordQuery::Op;
  switch (q.op) {
    case Op::Phrase:
      return;
    case Op::Near:
      any = true;
      widenedToo = widenedToo || widened;
      allExact = allExact && q.exact;
      return;
    default:
      proximitiesIn(*q.a, widened || q.op == Op::Or, any, widenedToo, allExact);
      proximitiesIn(*q.b, widened || q.op != Op::And, any, widenedToo, allExact);
  }
}

TEST_F(WordQueryPaths, WholeExpressionsFindWhatTermByTermFinds) {
  QueryMaker make(23);
  int found = 0, wholeStatements = 0, wholeWithNear = 0, nearUnderOrNot = 0;
  for (int inclusive : {1, 0}) {
    f->tb().ctx().engineOptions.inclusiveSearch = static_cast<uint8_t>(inclusive);
    for (int i = 0; i < 400; ++i) {
      const std::string query = make.Statement();
      std::unique_ptr<STATEMENT> statement = quParseQuery(f->db(), query, QP_EVALUATE);
      ASSERT_TRUE(statement) << query;
      const auto whole = Run(*statement, engine::query::WordParts::Whole);
      const auto byTerm = Run(*statement, engine::query::WordParts::TermByTerm);
      ASSERT_TRUE(whole && byTerm) << query << ": " << testing_support::TextbaseFixture::ErrorText(f->tb().ctx(), &f->db());
      EXPECT_EQ(*whole, *byTerm) << query << (inclusive ? "" : " (one field at a time)");
      found += whole->empty() ? 0 : 1;
      engine::query::WordTrees trees(f->header(), *engine::indexerOf(f->header()), inclusive != 0);
      const auto tree = trees.OfStatement(*statement);
      wholeStatements += tree ? 1 : 0;
      if (!tree || tree->Nothing()) continue;
      // The word index answers the statement itself, nothing left to check
      // in the entries and no fall back to the terms one by one.
      EXPECT_TRUE(tree->checks.empty()) << query;
      Recnos direct;
      EXPECT_TRUE(engine::lookupWords(f->header(), *tree->query, direct)) << query;
      bool any = false, widened = false, exact = true;
      proximitiesIn(*tree->query, false, any, widened, exact);
      EXPECT_TRUE(exact) << query;
      wholeWithNear += any ? 1 : 0;
      nearUnderOrNot += widened ? 1 : 0;
    }
  }
  EXPECT_GT(found, 200) << "most queries find something";
  EXPECT_GT(wholeStatements, 120) << "many are word trees from the top";
  EXPECT_GT(wholeWithNear, 40) << "proximities are taken into the expressions";
  EXPECT_GT(nearUnderOrNot, 20) << "under OR and on the right of NOT too";
}

TEST_F(WordQueryPaths, EntriesStayApartAndJoinedWordsAreFoundWholeAndByTheirParts) {
  SearchFixture f;
  const int32_t bindings = f.Write({{"Title", "Boost.Python bindings"}, {"Notes", "see PL_compiling"}});
  const int32_t apart = f.Write({{"Title", "black\x1F" "cats and dogs"}, {"Notes", "black cats"}});
  // Many entries: the boundaries far into the record still keep them apart.
  std::string many;
  for (int i = 0; i < 300; ++i) many += (i ? "\x1F" : "") + std::string(i == 280 ? "canal" : i == 281 ? "locks" : "pear");
  const int32_t longOne = f.Write({{"Title", many}});
  // A proximity's phrases are read where the expression finds them: an OR
  // under an AND under an OR has moved on to the second record by the time
  // the first is found through its other side (the AND not holding there).
  const int32_t ferry = f.Write({{"Title", "ferry mill oak a b c elm"}});
  const int32_t mill = f.Write({{"Title", "mill moss fern"}});
  // A joined word's parts stand at its place, a word beside it at the next.
  const int32_t elder = f.Write({{"Title", "Elder.Moor moor"}});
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
      // Proximity: within one entry, in order for w, never one place twice.
      {"find (Title CT black p2 cats)", {}},                   // a word away, but across the entries
      {"find (Title CT cats w2 dogs)", {apart}},
      {"find (Title CT dogs w2 cats)", {}},
      {"find (Title CT dogs p2 cats / boost p1 python)", {apart}},  // a joined word's parts are one place
      {"find (Title CT python p1 bindings)", {bindings}},
      {"find (Title CT cats ! dogs w2 cats)", {apart}},
      {"find (Title / Notes CT \"black cats\")", {apart}},
      {"find (Title CT canal p2 locks)", {}},
      {"find (Title CT canal & locks)", {longOne}},
      {"find (Title CT pear p2 pear)", {}},  // one to an entry
      {"find (Title CT ferry / (mill & (oak p2 elm / moss p2 fern)))", {ferry, mill}},
      {"find (Title CT ferry / (mill & (oak p1 elm / moss p1 fern)))", {ferry, mill}},
      {"find (Title CT elder p1 moor)", {elder}},
      {"find (Title CT elder w1 moor)", {elder}},
      {"find (Title CT moor w1 elder)", {}},
      {"find (Title CT moor p1 moor)", {elder}},   // two places side by side
      {"find (Title CT elder p1 elder)", {}},      // one place
      {"find (Title CT eld* w1 moor / ferry p1 mill)", {ferry, elder}},
      {"find (Title CT \"elder.moor moor\" p2 moor)", {}},
      {"find (Title CT elder.moor w1 moo*)", {elder}},
      {"find (Title CT eld* w1 moor)", {elder}},
      {"find (Title CT \"ferry mill\" w1 oak)", {ferry}},
      {"find (Title CT mill ! ferry w1 mill)", {mill}},
      {"find (Title CT oak w1 mill)", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(found(f, c.query), c.found) << c.query;

  CXlist words;
  ASSERT_EQ(words.RedirectList(&f.header(), XLIST_WORDS, f.Field("Notes")), ST_OK);
  ASSERT_EQ(words.LoadFromStart(), ST_OK);
  std::vector<std::string> listed;
  for (int32_t i = 0; i < words.LoadedCount(); ++i) listed.push_back(words.Entry(i).text);
  EXPECT_EQ(listed, std::vector<std::string>({"black", "cats", "compiling", "pl", "pl_compiling", "see"}));
}

// Whether the textbase's word index marks each field's own entry
// boundaries and joined words (its tokenizer's argument says so).
bool marksEachField(SearchFixture& f) {
  sqlite3* raw = engine::store::SqliteDb::Of(*f.data().State().db).Handle();
  sqlite3_stmt* s = nullptr;
  std::string sql;
  if (sqlite3_prepare_v2(raw, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'words'", -1, &s,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  return sql.find(engine::store::kWordsMarkedByField) != std::string::npos;
}

// How many records hold a token of the word index.
int32_t rowsWith(SearchFixture& f, const std::string& token) {
  int32_t docs = -1;
  EXPECT_TRUE(engine::store::wordDocs(*f.data().State().db, token, docs));
  return docs;
}

// A word index as the program wrote it before it marked each field's own
// (one boundary token for every field, no joined-word mark) is written and
// searched that way, the open making nothing again; made again whole, it
// marks each field's own, and both find what a textbase made with the
// later kind finds.
TEST(WordIndexKinds, AnEarlierWordIndexIsKeptUntilMadeAgainAndFindsTheSame) {
  SearchFixture earlier, later;
  EXPECT_TRUE(marksEachField(earlier)) << "a new textbase's";
  engine::store::SqliteDb& conn = engine::store::SqliteDb::Of(*earlier.data().State().db);
  ASSERT_TRUE(conn.WordsReady()) << "the tokenizer the raw statements below name";
  sqlite3* raw = conn.Handle();
  ASSERT_EQ(sqlite3_exec(raw,
                         "DROP TABLE words;"
                         "CREATE VIRTUAL TABLE words USING fts5 (entry, content = '', tokenize = 'tbwords');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_FALSE(marksEachField(earlier));
  // The records written one by one, then some in a write batch, and one
  // written again.
  for (SearchFixture* f : {&earlier, &later}) {
    writeRecords(*f, 977);
    const int32_t heron = f->Write({{"Notes", "heron\x1F" "egret and stork"}, {"Title", "Heron.Egret stork"}});
    ASSERT_EQ(f->data().BeginWriteBatch(), ST_OK);
    f->Write({{"Notes", "crane\x1F" "ibis"}});
    f->Write({{"Notes", "ibis crane\x1F" "ibis"}, {"Title", "Crane_Ibis ibis"}});
    ASSERT_EQ(f->data().EndWriteBatch(), ST_OK);
    f->Write({{"Notes", "heron\x1F" "stork egret\x1F" "egret"}, {"Title", "Heron.Egret stork"}}, heron);
  }
  const uint16_t notes = earlier.Field("Notes"), title = earlier.Field("Title");
  EXPECT_GT(rowsWith(earlier, std::string(engine::kEntryBoundary)), 0);
  EXPECT_EQ(rowsWith(earlier, engine::fieldMarkToken(notes, engine::kEntryBoundary)), 0);
  EXPECT_EQ(rowsWith(earlier, engine::fieldMarkToken(title, engine::kJoinedWords)), 0);
  EXPECT_EQ(rowsWith(later, std::string(engine::kEntryBoundary)), 0);
  EXPECT_GT(rowsWith(later, engine::fieldMarkToken(notes, engine::kEntryBoundary)), 0);
  EXPECT_GT(rowsWith(later, engine::fieldMarkToken(title, engine::kJoinedWords)), 0);

  // Generated queries, and proximities within and across entries, of
  // joined words and their parts.
  std::vector<std::string> queries = {
      "find (Notes CT heron p2 egret)", "find (Notes CT stork p1 egret)",   "find (Notes CT egret w2 egret)",
      "find (Notes CT ibis p2 crane)",  "find (Notes CT crane w1 ibis)",    "find (Title CT heron p1 egret)",
      "find (Title CT crane p2 ibis)",  "find (Title CT ibis p1 crane / heron w2 stork)",
  };
  QueryMaker make(41);
  for (int i = 0; i < 200; ++i) queries.push_back(make.Statement());
  std::vector<Recnos> answers;
  for (const std::string& q : queries) answers.push_back(found(later, q));
  EXPECT_EQ(answers[0], Recnos{});
  EXPECT_EQ(answers[1].size(), 1u);
  EXPECT_EQ(answers[3].size(), 1u) << "the entry \"ibis crane\" only";
  for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(found(earlier, queries[i]), answers[i]) << queries[i];

  // Another open reads the kind and makes nothing again.
  CDBCtx again;
  ASSERT_EQ(earlier.tb().Open(again, 0, "search"), ST_OK);
  EXPECT_FALSE(marksEachField(earlier));
  for (size_t i = 0; i < queries.size(); i += 7) EXPECT_EQ(found(again, queries[i]), answers[i]) << queries[i];

  ASSERT_EQ(rdxReindexTextbase(earlier.header(), 0, RDX_WORDS, nullptr), ST_OK);
  EXPECT_TRUE(marksEachField(earlier));
  EXPECT_EQ(rowsWith(earlier, std::string(engine::kEntryBoundary)), 0);
  EXPECT_GT(rowsWith(earlier, engine::fieldMarkToken(title, engine::kJoinedWords)), 0);
  for (size_t i = 0; i < queries.size(); ++i) {
    EXPECT_EQ(found(earlier, queries[i]), answers[i]) << queries[i];
    EXPECT_EQ(found(again, queries[i]), answers[i]) << queries[i] << " (the other session)";
  }
  dbCloseTextbase(again);
}

TEST(WordSplitting, PlainAsciiIsCutAsTheRulesCutIt) {
  // Every text of up to three ASCII characters, and of five characters of
  // one of each kind the rules tell apart, in every order: the words and
  // their places are those ICU gives.
  engine::WordSplitter splitter;
  using Words = std::vector<std::pair<size_t, size_t>>;
  Words fast, rules;
  const auto into = [](Words& out) {
    return [&out](std::string_view, size_t start, size_t end) {
      out.emplace_back(start, end);
      return true;
    };
  };
  const auto compare = [&](const std::string& text) {
    fast.clear();
    rules.clear();
    splitter.Split(text, into(fast));
    splitter.SplitByRules(text, into(rules));
    return fast == rules;
  };
  const auto shown = [&](const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
    out += " ICU:";
    for (auto [a, b] : rules) out += " " + std::to_string(a) + "-" + std::to_string(b);
    out += " ASCII:";
    for (auto [a, b] : fast) out += " " + std::to_string(a) + "-" + std::to_string(b);
    return out;
  };
  size_t differing = 0;
  std::string text;
  for (int length = 1; length <= 3; ++length) {
    const int count = 1 << (7 * length);
    for (int n = 0; n < count; ++n) {
      text.clear();
      for (int i = 0, v = n; i < length; ++i, v >>= 7) text += static_cast<char>(v & 0x7F);
      if (!compare(text) && ++differing < 10) ADD_FAILURE() << shown(text);
    }
  }
  const std::string kinds = "aZ5@_.',;: \r\n-\"\t\x1F";
  const size_t k = kinds.size();
  for (size_t n = 0; n < k * k * k * k * k; ++n) {
    text.clear();
    for (size_t i = 0, v = n; i < 5; ++i, v /= k) text += kinds[v % k];
    if (!compare(text) && ++differing < 10) ADD_FAILURE() << shown(text);
  }
  EXPECT_EQ(differing, 0u);
  // And a long word is passed over alike.
  EXPECT_TRUE(compare("short " + std::string(300, 'x') + " words"));
}

// The words ICU's word rules give a text, with their byte ranges, as the
// splitter keeps them (no run of spaces or marks; at most 200 bytes).
std::vector<std::string> icuWords(std::string_view text) {
  std::vector<std::string> out;
  UErrorCode err = U_ZERO_ERROR;
  UBreakIterator* brk = ubrk_open(UBRK_WORD, "", nullptr, 0, &err);
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &err);
  ubrk_setUText(brk, ut, &err);
  int32_t start = ubrk_first(brk);
  for (int32_t end = ubrk_next(brk); end != UBRK_DONE; start = end, end = ubrk_next(brk))
    if (ubrk_getRuleStatus(brk) != UBRK_WORD_NONE && end - start <= 200)
      out.push_back(std::to_string(start) + ":" + std::string(text.substr(start, end - start)));
  utext_close(ut);
  ubrk_close(brk);
  return out;
}

TEST(WordCutting, PlainTextIsCutAsICUCutsIt) {
  // Letters, digits, blanks and every ASCII mark, the marks that may join
  // words among letters and digits often.
  const std::string alphabet = "aBz09 .,;:'_-!\"#$%&()*+/<=>?@[\\]^`{|}~\t";
  std::mt19937 rng(29);
  engine::WordSplitter splitter;
  int plain = 0;
  for (int n = 0; n < 40000; ++n) {
    std::string text;
    for (unsigned length = rng() % 14; length > 0; --length)
      text += rng() % 3 ? alphabet[rng() % 5] : alphabet[rng() % alphabet.size()];
    plain += engine::isAsciiText(text);
    std::vector<std::string> words;
    splitter.Split(text, [&](std::string_view word, size_t start, size_t) {
      words.push_back(std::to_string(start) + ":" + std::string(word));
      return true;
    });
    ASSERT_EQ(words, icuWords(text)) << "\"" << text << "\"";
  }
  EXPECT_GT(plain, 10000) << "most generated texts are plain";
}

TEST(WordCutting, PlainAsciiIsFiledInPlaceAsEachFilesIt) {
  // A record's plain text is filed through EachAscii: the same words and
  // parts at the same places as Each gives, stop words (whole words and
  // parts) left out only in the field that uses them.
  CDBHeader header;
  header.fields.resize(2);
  header.fields[0].indexFlags = IF_WORD;
  header.fields[1].indexFlags = IF_WORD | IF_STOP_WORDS;
  header.stopWords = {"The", "of", "py", "a.b"};
  const engine::IndexWords words(header);
  engine::WordSplitter splitter;
  const std::string pieces[] = {"The",    "of",  "RIVER", "Boost.Python", "the_End", "x86_64", "3.14",
                                "PY.of",  "o'Hara", "a.b", "_",          "__init__", "e.g.",   ",",
                                "  ",     "Q&A", "py_THE", "\r\n",       std::string(201, 'z'), "9,5"};
  std::mt19937 rng(46);
  std::string token;
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    for (unsigned length = rng() % 8; length > 0; --length)
      text += pieces[rng() % std::size(pieces)] + (rng() % 3 ? " " : "");
    for (uint16_t fno : {uint16_t{1}, uint16_t{2}}) {
      std::vector<std::string> each, inPlace;
      words.Each(splitter, fno, text, true, [&](std::string folded, std::string_view, size_t from, size_t to, bool part) {
        each.push_back(std::to_string(fno) + ":" + folded + "@" + std::to_string(from) + "-" + std::to_string(to) +
                       (part ? "p" : ""));
        return true;
      });
      const std::string prefix = std::to_string(fno) + ":";
      words.EachAscii(fno, text, prefix, token, [&](std::string_view t, size_t from, size_t to, bool part) {
        inPlace.push_back(std::string(t) + "@" + std::to_string(from) + "-" + std::to_string(to) + (part ? "p" : ""));
        return true;
      });
      ASSERT_EQ(inPlace, each) << "field " << fno << " \"" << text << "\"";
    }
  }
}

}  // namespace
