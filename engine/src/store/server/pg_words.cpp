// Engine store: the PostgreSQL back end's word index (WordIndex) and word
// list. The engine cuts every text into its tokens itself (the connection's
// word cutter, as the SQLite back end's FTS5 tokenizer does); a record's
// tokens become one tsvector row (rowid = record number) under a GIN index,
// written as a tsvector literal made here with every lexeme quoted, so that
// the server never parses the text with a text search configuration. A word
// sub-tree becomes one tsquery made the same way, answering what FTS5's
// MATCH answers: phrases are tokens side by side (<->), a truncated phrase's
// last token a prefix (:*), NEAR an OR of the places the two phrases may
// stand (FTS5's rule: the later phrase starts at most the earlier one's
// length plus the distance after the earlier one's start), AND, OR and NOT
// as &, | and & !. A sub-tree with the engine's own exact proximities is
// found and then checked in the engine (below, "Exact proximities").
//
// Limits of tsvector that FTS5 does not have: positions past 16,383 count
// as 16,383, a lexeme keeps its first 256 positions in a row, and a token
// is kept to its first 2,046 bytes (in rows and queries alike).
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_express.h"
#include "engine/src/store/server/pg_index_sql.h"
#include "engine/src/store/server/pg_tables.h"
#include "engine/src/store/word_check.h"

namespace engine::store {

using namespace pgindex;

namespace {

constexpr int kMaxPosition = 16383;  // tsvector's highest position
constexpr size_t kMaxLexeme = 2046;  // bytes of a lexeme tsvector takes

// The boundary the cutter files between two entries of a field: it takes
// a place and is never searched for.
constexpr std::string_view kEntryBoundary = "\x1D";

std::string_view lexemeOf(std::string_view token) {
  if (token.size() <= kMaxLexeme) return token;
  size_t n = kMaxLexeme;
  while (n > 0 && (static_cast<unsigned char>(token[n]) & 0xC0) == 0x80) --n;  // not inside a character
  return token.substr(0, n);
}

// A lexeme in quotes as tsvector and tsquery read it.
void quoteLexeme(std::string_view lexeme, std::string& out) {
  out += '\'';
  for (char c : lexeme) {
    if (c == '\'' || c == '\\') out += c == '\'' ? '\'' : '\\';
    out += c;
  }
  out += '\'';
}

// A record's text as the cutter files it: each token's lexeme (kept in one
// buffer) and place (from 1; a colocated token at the place of the one
// before).
struct DocumentTokens {
  struct Token {
    uint32_t at, size;  // the lexeme in `lexemes`
    int place;
  };
  std::string lexemes;
  std::vector<Token> tokens;
  int at = -1;
  std::string_view Lexeme(const Token& t) const { return std::string_view(lexemes).substr(t.at, t.size); }
};

// The lexeme of the entry boundaries at a place: the boundary and the
// place's run of 256 (a lexeme keeps at most 256 places), never a word's
// lexeme (those start with their field's number) nor a query's.
void appendBoundaryLexeme(int place, std::string& out) { appendNumber(place / 256, out += kEntryBoundary); }

int onDocumentToken(void* context, std::string_view token, size_t, size_t, bool colocated) {
  auto* doc = static_cast<DocumentTokens*>(context);
  if (!colocated || doc->at < 0) ++doc->at;
  const int place = std::min(doc->at + 1, kMaxPosition);
  const size_t at = doc->lexemes.size();
  // The boundaries are kept for the exact check of proximities, which
  // must not reach across entries.
  if (token == kEntryBoundary) appendBoundaryLexeme(place, doc->lexemes);
  else doc->lexemes += lexemeOf(token);
  doc->tokens.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(doc->lexemes.size() - at), place});
  return 0;
}

// The tsvector literal of a text ('lexeme':1,2 ...); empty when it has no
// tokens. Lexemes in byte order, each with its places rising, each once.
bool documentVector(PgDb& db, std::string_view text, std::string& out) {
  WordCutter* cutter = db.Cutter();
  if (!cutter) return db.Fail("the word index has no word cutter");
  DocumentTokens doc;
  // A token takes a few bytes of text at least, and its lexeme no more
  // than its text and field mark.
  doc.tokens.reserve(text.size() / 4);
  doc.lexemes.reserve(text.size() * 2);
  if (cutter->Cut(text, true, onDocumentToken, &doc) != 0) return db.Fail("the word cutter failed");
  using Token = DocumentTokens::Token;
  std::sort(doc.tokens.begin(), doc.tokens.end(), [&](const Token& a, const Token& b) {
    const int c = doc.Lexeme(a).compare(doc.Lexeme(b));
    return c != 0 ? c < 0 : a.place < b.place;
  });
  out.clear();
  out.reserve(doc.lexemes.size() + doc.tokens.size() * 8);
  const Token* last = nullptr;
  for (const Token& t : doc.tokens) {
    const std::string_view lexeme = doc.Lexeme(t);
    if (last && doc.Lexeme(*last) == lexeme) {
      if (last->place != t.place) appendNumber(t.place, out += ',');
    } else {
      if (last) out += ' ';
      quoteLexeme(lexeme, out);
      appendNumber(t.place, out += ':');
    }
    last = &t;
  }
  return true;
}

// A phrase of a query: its places, each the tokens the cutter put there.
using Slots = std::vector<std::vector<std::string>>;

int onQueryToken(void* context, std::string_view token, size_t, size_t, bool colocated) {
  auto* slots = static_cast<Slots*>(context);
  if (token == kEntryBoundary) return 0;
  if (!colocated || slots->empty()) slots->emplace_back();
  slots->back().emplace_back(lexemeOf(token));
  return 0;
}

// The places of a query phrase.
bool phraseSlots(WordCutter& cutter, const WordQuery& q, Slots& slots) {
  if (q.op != WordQuery::Op::Phrase) return false;
  const std::string text = wordIndexText(q.fno, q.text);
  return cutter.Cut(text, false, onQueryToken, &slots) == 0;
}

// The tsquery of a word sub-tree, or nothing: a phrase without tokens
// matches no row (FTS5's empty phrase), and so do AND and the left of NOT
// with it, while OR, NEAR and the right of NOT drop it.
class QueryText {
 public:
  explicit QueryText(WordCutter& cutter) : cutter_(cutter) {}
  // False when the cutter failed.
  bool Make(const WordQuery& q, std::optional<std::string>& out) {
    switch (q.op) {
      case WordQuery::Op::Phrase: {
        Slots slots;
        if (!PhraseSlots(q, slots)) return false;
        out = slots.empty() ? std::nullopt : std::optional<std::string>(Phrase(slots, q.truncated));
        return true;
      }
      case WordQuery::Op::Near: {
        Slots a, b;
        if (!PhraseSlots(*q.a, a) || !PhraseSlots(*q.b, b)) return false;
        // FTS5 leaves an empty phrase out of a NEAR group.
        if (a.empty() || b.empty())
          out = a.empty() && b.empty() ? std::nullopt
                                       : std::optional<std::string>(a.empty() ? Phrase(b, q.b->truncated)
                                                                              : Phrase(a, q.a->truncated));
        else
          out = Near(a, q.a->truncated, b, q.b->truncated, q.distance);
        return true;
      }
      case WordQuery::Op::And:
      case WordQuery::Op::Or:
      case WordQuery::Op::Not: {
        std::optional<std::string> a, b;
        if (!Make(*q.a, a) || !Make(*q.b, b)) return false;
        out = Join(q.op, a, b);
        return true;
      }
    }
    return true;
  }

  // The rows that may hold a sub-tree with exact proximities: every row
  // that holds it, and some more. As the SQLite store's MATCH text, a NOT
  // leaves out only rows that surely hold its right (AtMost), and an exact
  // proximity is its two phrases anywhere (one of the next word is said
  // exactly). The rows found are then checked (wordCheckHolds), so the
  // answer is the check's, as on SQLite.
  bool AtLeast(const WordQuery& q, std::optional<std::string>& out) {
    switch (q.op) {
      case WordQuery::Op::Phrase:
        return Make(q, out);
      case WordQuery::Op::Near: {
        if (!q.exact) return Make(q, out);
        if (Adjacent(q)) return AdjacentPhrases(q, out);
        if (Said(q)) return Within(q, false, out);
        // Its two phrases anywhere in the row: the tsquery's own NEAR of
        // a wide distance would find fewer rows, but the server takes
        // longer over that OR of <k> than the check over the rows it
        // leaves out.
        std::optional<std::string> a, b;
        if (!Make(*q.a, a) || !Make(*q.b, b)) return false;
        out = Join(WordQuery::Op::And, a, b);
        return true;
      }
      case WordQuery::Op::And:
      case WordQuery::Op::Or: {
        std::optional<std::string> a, b;
        if (!AtLeast(*q.a, a) || !AtLeast(*q.b, b)) return false;
        out = Join(q.op, a, b);
        return true;
      }
      case WordQuery::Op::Not: {
        std::optional<std::string> a, b;
        bool said = false;
        if (!AtLeast(*q.a, a) || !AtMost(*q.b, said, b)) return false;
        out = said ? Join(WordQuery::Op::Not, a, b) : a;
        return true;
      }
    }
    return true;
  }
  // Rows that all hold the sub-tree (perhaps not every one); `said` false
  // when there is nothing to say (an exact proximity).
  bool AtMost(const WordQuery& q, bool& said, std::optional<std::string>& out) {
    said = false;
    switch (q.op) {
      case WordQuery::Op::Phrase:
        said = true;
        return Make(q, out);
      case WordQuery::Op::Near:
        if (q.exact && !Adjacent(q)) {
          if (!Said(q)) return true;
          said = true;
          return Within(q, true, out);
        }
        said = true;
        return Adjacent(q) ? AdjacentPhrases(q, out) : Make(q, out);
      case WordQuery::Op::And:
      case WordQuery::Op::Or: {
        std::optional<std::string> a, b;
        bool saidA = false, saidB = false;
        if (!AtMost(*q.a, saidA, a) || !AtMost(*q.b, saidB, b)) return false;
        if (q.op == WordQuery::Op::And) {
          said = saidA && saidB;
          if (said) out = Join(q.op, a, b);
        } else {
          said = saidA || saidB;
          out = saidA && saidB ? Join(q.op, a, b) : saidA ? a : b;
        }
        return true;
      }
      case WordQuery::Op::Not: {
        std::optional<std::string> a, b;
        if (!AtMost(*q.a, said, a)) return false;
        if (!said) return true;
        if (!AtLeast(*q.b, b)) return false;
        out = Join(WordQuery::Op::Not, a, b);
        return true;
      }
    }
    return true;
  }

  // An exact proximity of the next word: no entry boundary can stand
  // between two places side by side (a boundary takes a place), so
  // tsquery's <-> says it exactly.
  static bool Adjacent(const WordQuery& q) { return q.op == WordQuery::Op::Near && q.exact && q.distance <= 1; }
  // An exact proximity a few words wide: the tsquery finds the rows where
  // its phrases stand that far apart (AtLeast), and of those the rows
  // with no entry boundary anywhere that near after either phrase surely
  // hold it (AtMost); only the rest are checked.
  static constexpr uint16_t kMostSaid = 3;
  static bool Said(const WordQuery& q) {
    return q.op == WordQuery::Op::Near && q.exact && q.distance > 1 && q.distance <= kMostSaid;
  }
  // Whether a sub-tree needs the check: an exact proximity reaching past
  // the next word, where the boundaries matter.
  static bool NeedsCheck(const WordQuery& q) {
    switch (q.op) {
      case WordQuery::Op::Phrase:
        return false;
      case WordQuery::Op::Near:
        return q.exact && !Adjacent(q);
      default:
        return NeedsCheck(*q.a) || NeedsCheck(*q.b);
    }
  }

 private:
  bool PhraseSlots(const WordQuery& q, Slots& slots) { return phraseSlots(cutter_, q, slots); }

  // `b` starting on the place after `a` ends (or the other way round
  // unless ordered); nothing when either phrase has no tokens.
  bool AdjacentPhrases(const WordQuery& q, std::optional<std::string>& out) {
    std::string pa, pb;
    bool none = false;
    if (!Phrases(q, pa, pb, none)) return false;
    out = none ? std::nullopt : std::optional<std::string>(Adjacent(q, pa, pb));
    return true;
  }

  // Both phrases of `q` as tsquery text; `none` when either has no tokens
  // (the proximity matches no row); false when either cannot be cut.
  bool Phrases(const WordQuery& q, std::string& pa, std::string& pb, bool& none) {
    Slots a, b;
    if (!PhraseSlots(*q.a, a) || !PhraseSlots(*q.b, b)) return false;
    none = a.empty() || b.empty();
    if (!none) {
      pa = Phrase(a, q.a->truncated);
      pb = Phrase(b, q.b->truncated);
    }
    return true;
  }

  static std::string Adjacent(const WordQuery& q, const std::string& pa, const std::string& pb) {
    return q.ordered ? "(" + pa + " <-> " + pb + ")" : "(" + pa + " <-> " + pb + " | " + pb + " <-> " + pa + ")";
  }

  // A few words' proximity (Said): one phrase starting 1 to `distance`
  // places after the other ends (either way round unless ordered). `sure`:
  // only where no entry boundary stands within `distance` places after
  // either phrase, or the phrases stand side by side, so that no boundary
  // can be between them; a boundary clamped onto a phrase's place (past
  // tsvector's last position) counts as near it too.
  bool Within(const WordQuery& q, bool sure, std::optional<std::string>& out) {
    std::string pa, pb;
    bool none = false;
    if (!Phrases(q, pa, pb, none)) return false;
    if (none) {
      out = std::nullopt;
      return true;
    }
    std::string bound;
    quoteLexeme(kEntryBoundary, bound);
    bound += ":*";
    std::string apart, near;
    const auto add = [](std::string& to, const std::string& term) { to += (to.empty() ? "" : " | ") + term; };
    for (int k = 1; k <= q.distance; ++k) {
      const std::string op = k == 1 ? " <-> " : " <" + std::to_string(k) + "> ";
      add(apart, pa + op + pb);
      if (!q.ordered) add(apart, pb + op + pa);
      add(near, pa + op + bound);
      if (!q.ordered) add(near, pb + op + bound);
    }
    if (!sure) {
      out = "(" + apart + ")";
      return true;
    }
    out = "(" + Adjacent(q, pa, pb) + " | ((" + apart + ") & !(" + near + ")))";
    return true;
  }

  // AND, OR and NOT (a & !b) of two sides, either of which may match no
  // row (nullopt).
  static std::optional<std::string> Join(WordQuery::Op op, const std::optional<std::string>& a,
                                         const std::optional<std::string>& b) {
    if (op == WordQuery::Op::And) return a && b ? std::optional<std::string>("(" + *a + " & " + *b + ")") : std::nullopt;
    if (op == WordQuery::Op::Or) return a && b ? std::optional<std::string>("(" + *a + " | " + *b + ")") : a ? a : b;
    return a && b ? std::optional<std::string>("(" + *a + " & !" + *b + ")") : a;
  }

  // One place: its token, or its tokens any of which may stand there.
  static void Slot(const std::vector<std::string>& tokens, bool prefix, std::string& out) {
    if (tokens.size() > 1) out += '(';
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (i) out += " | ";
      quoteLexeme(tokens[i], out);
      if (prefix) out += ":*";
    }
    if (tokens.size() > 1) out += ')';
  }

  static std::string Phrase(const Slots& slots, bool truncated) {
    std::string out = "(";
    for (size_t i = 0; i < slots.size(); ++i) {
      if (i) out += " <-> ";
      Slot(slots[i], truncated && i + 1 == slots.size(), out);
    }
    return out + ")";
  }

  // Phrase `b` starting `d` places after phrase `a` starts, within or
  // right at the end of it: the places they share hold both (<0>: at one
  // place; & would ask for both anywhere in the row).
  static std::string Overlap(const Slots& a, bool aTrunc, const Slots& b, bool bTrunc, size_t d) {
    const size_t length = std::max(a.size(), d + b.size());
    std::string out = "(";
    for (size_t i = 0; i < length; ++i) {
      if (i) out += " <-> ";
      const bool inA = i < a.size(), inB = i >= d && i - d < b.size();
      if (inA && inB) out += '(';
      if (inA) Slot(a[i], aTrunc && i + 1 == a.size(), out);
      if (inA && inB) out += " <0> ";
      if (inB) Slot(b[i - d], bTrunc && i - d + 1 == b.size(), out);
      if (inA && inB) out += ')';
    }
    return out + ")";
  }

  // FTS5's NEAR of two phrases: with `a` starting first (or both at one
  // place), `b` starts at most a's length plus `distance` places after it,
  // and the other way round.
  static std::string Near(const Slots& a, bool aTrunc, const Slots& b, bool bTrunc, uint16_t distance) {
    const std::string pa = Phrase(a, aTrunc), pb = Phrase(b, bTrunc);
    std::string out = "(";
    bool first = true;
    const auto add = [&](const std::string& term) {
      if (!first) out += " | ";
      first = false;
      out += term;
    };
    for (size_t d = 0; d < a.size(); ++d) add(Overlap(a, aTrunc, b, bTrunc, d));
    for (size_t d = 1; d < b.size(); ++d) add(Overlap(b, bTrunc, a, aTrunc, d));
    const int most = std::min<int>(distance + 1, kMaxPosition);
    for (int k = 1; k <= most; ++k) {
      const std::string apart = k == 1 ? " <-> " : " <" + std::to_string(k) + "> ";
      add(pa + apart + pb);
      add(pb + apart + pa);
    }
    return out + ")";
  }

  WordCutter& cutter_;
};

// The tsquery of a word sub-tree (nullopt when it matches nothing); false
// with the error raised.
bool queryText(PgDb& db, const WordQuery& query, std::optional<std::string>& out) {
  WordCutter* cutter = db.Cutter();
  if (!cutter) return db.Fail("the word index has no word cutter");
  if (!QueryText(*cutter).Make(query, out)) return db.Fail("the word cutter failed");
  return true;
}

// A search the server refuses (a tsquery it cannot take) is a search that
// cannot be run, never damage of the textbase.
bool matchFailed(PgDb& db, const std::string& why) {
  const std::string& state = db.Conn().sqlState();
  if (state.rfind("22", 0) == 0 || state.rfind("42", 0) == 0 || state.rfind("54", 0) == 0) {
    ERRORDESC& err = db.ErrorSink();
    if (!err.Pending() || err.reported) err.SetError(kSearchRefused, 0, ERRSEV_INPUT);
    return false;
  }
  return db.Fail(why);
}

// --- Exact proximities ---
//
// A tsquery's <k> is not the engine's proximity (either order, overlaps,
// entry boundaries), so a sub-tree with an exact proximity is found as on
// SQLite, in two steps: the server finds the rows that may hold it
// (QueryText::AtLeast) and returns, with each, the places of the lexemes
// of the sub-tree's phrases and of the entry boundaries (its tsvector's
// lexemes filtered to those, in one statement); the engine keeps the rows
// where the shared check holds (word_check.h), with each phrase's places
// found from its lexemes' places here. Rows a second tsquery says surely
// hold it (QueryText::AtMost) come without places and are kept as they are.

// A phrase of the check: its places' lexemes (the last perhaps a stem).
struct CheckPhrase {
  Slots slots;
  bool truncated = false;
};

// One row's lexemes and places, and the places of the check's phrases
// found from them when asked.
class RowPlaces final : public WordPlaces {
 public:
  explicit RowPlaces(const std::vector<CheckPhrase>& phrases) : phrases_(phrases) {}
  void Start() {
    lexemes_.clear();
    found_.assign(phrases_.size() + 1, std::nullopt);
  }
  // A lexeme of the row and its places ("{1,5,9}").
  void Add(std::string lexeme, std::string_view places) {
    std::vector<int>& out = lexemes_.emplace_back(std::move(lexeme), std::vector<int>()).second;
    for (size_t at = 0; at < places.size();) {
      while (at < places.size() && (places[at] < '0' || places[at] > '9')) ++at;
      if (at == places.size()) break;
      int n = 0;
      for (; at < places.size() && places[at] >= '0' && places[at] <= '9'; ++at) n = n * 10 + (places[at] - '0');
      out.push_back(n);
    }
  }
  const std::vector<int>& Places(int phrase) override {
    std::optional<std::vector<int>>& found = found_[phrase < 0 ? phrases_.size() : static_cast<size_t>(phrase)];
    if (!found) found = phrase < 0 ? Boundaries() : Starts(phrases_[static_cast<size_t>(phrase)]);
    return *found;
  }
  int Size(int phrase) override { return static_cast<int>(phrases_[static_cast<size_t>(phrase)].slots.size()); }

 private:
  // The places of the lexemes that may stand at a place of a phrase.
  std::vector<int> SlotPlaces(const std::vector<std::string>& tokens, bool prefix) const {
    std::vector<int> out;
    for (const auto& [lexeme, places] : lexemes_)
      for (const std::string& token : tokens)
        if (prefix ? lexeme.compare(0, token.size(), token) == 0 : lexeme == token) {
          out.insert(out.end(), places.begin(), places.end());
          break;
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  // Where the phrase starts: each of its places' lexemes side by side.
  std::vector<int> Starts(const CheckPhrase& phrase) const {
    if (phrase.slots.empty()) return {};
    std::vector<int> starts = SlotPlaces(phrase.slots[0], phrase.truncated && phrase.slots.size() == 1);
    for (size_t i = 1; i < phrase.slots.size() && !starts.empty(); ++i) {
      const std::vector<int> next = SlotPlaces(phrase.slots[i], phrase.truncated && i + 1 == phrase.slots.size());
      std::vector<int> kept;
      for (int start : starts)
        if (std::binary_search(next.begin(), next.end(), start + static_cast<int>(i))) kept.push_back(start);
      starts = std::move(kept);
    }
    return starts;
  }
  std::vector<int> Boundaries() const { return SlotPlaces({std::string(kEntryBoundary)}, true); }

  const std::vector<CheckPhrase>& phrases_;
  std::vector<std::pair<std::string, std::vector<int>>> lexemes_;
  std::vector<std::optional<std::vector<int>>> found_;
};

// The rows holding a sub-tree with an exact proximity, ascending, each to
// `sink` until it answers false.
bool exactMatch(PgDb& db, const WordQuery& query, const std::function<bool(int64_t)>& sink) {
  WordCutter* cutter = db.Cutter();
  if (!cutter) return db.Fail("the word index has no word cutter");
  std::optional<std::string> expression, sure;
  bool said = false;
  if (!QueryText(*cutter).AtLeast(query, expression) || !QueryText(*cutter).AtMost(query, said, sure))
    return db.Fail("the word cutter failed");
  if (!expression) return true;
  pg::Result r;
  std::string why;
  // Proximities of the next word only: the tsquery says them exactly.
  if (!QueryText::NeedsCheck(query)) {
    if (!db.Try("SELECT rowid FROM words WHERE vec @@ $1::tsquery ORDER BY rowid", {expression}, &r, why))
      return matchFailed(db, why);
    for (int i = 0, n = r.Rows(); i < n; ++i)
      if (!sink(r.Int(i, 0))) break;
    return true;
  }
  const WordCheck check = wordCheckOf(query);
  std::vector<CheckPhrase> phrases(check.phrases.size());
  std::vector<std::string> exact, prefixes;
  for (size_t p = 0; p < phrases.size(); ++p) {
    CheckPhrase& phrase = phrases[p];
    phrase.truncated = check.phrases[p]->truncated;
    if (!phraseSlots(*cutter, *check.phrases[p], phrase.slots)) return db.Fail("the word cutter failed");
    for (size_t i = 0; i < phrase.slots.size(); ++i)
      for (const std::string& token : phrase.slots[i])
        (phrase.truncated && i + 1 == phrase.slots.size() ? prefixes : exact).push_back(token);
  }
  if (check.boundaries) prefixes.emplace_back(kEntryBoundary);
  // Rows the tsquery says surely hold the sub-tree (`sure`, when it can
  // say any) come without their places and are not checked; the others
  // come with their places (no row holds the sub-tree without a lexeme
  // of its phrases). The subquery keeps its answer to `sure` as a column,
  // asked once a row, and a sure row's vector is not unnested at all (a
  // filter on the unnested rows would unnest every row's).
  const bool withSure = said && sure;
  const pg::Params params =
      withSure ? pg::Params{expression, PgDb::TextArray(exact), PgDb::TextArray(prefixes), sure}
               : pg::Params{expression, PgDb::TextArray(exact), PgDb::TextArray(prefixes)};
  if (!db.Try(withSure ? "SELECT w.rowid, w.sure, u.lexeme, u.positions FROM (SELECT rowid, vec, "
                         "vec @@ $4::tsquery AS sure FROM words WHERE vec @@ $1::tsquery OFFSET 0) w "
                         "LEFT JOIN LATERAL unnest(CASE WHEN w.sure THEN NULL ELSE w.vec END) u "
                         "ON u.lexeme = ANY ($2::text[]) OR u.lexeme ^@ ANY ($3::text[]) ORDER BY w.rowid"
                       : "SELECT w.rowid, false, u.lexeme, u.positions FROM words w LEFT JOIN LATERAL unnest(w.vec) u "
                         "ON u.lexeme = ANY ($2::text[]) OR u.lexeme ^@ ANY ($3::text[]) "
                         "WHERE w.vec @@ $1::tsquery ORDER BY w.rowid",
              params, &r, why))
    return matchFailed(db, why);
  RowPlaces row(phrases);
  for (int i = 0, n = r.Rows(); i < n;) {
    const int64_t rowid = r.Int(i, 0);
    const bool holds = r.Bool(i, 1);
    row.Start();
    for (; i < n && r.Int(i, 0) == rowid; ++i)
      if (!r.Null(i, 2)) row.Add(r.Text(i, 2), r.Text(i, 3));
    if ((holds || wordCheckHolds(check, row)) && !sink(rowid)) break;
  }
  return true;
}

// Rows' lexemes and places, less those of a text (`remove`) or with them
// added: each row rebuilt, or deleted when nothing is left. $1 the rowids,
// $2 the texts' tsvectors (one statement for many rows, each row once).
#define LEXEME_PLACES                                                                                 \
  "'''' || replace(replace(lexeme, chr(92), chr(92) || chr(92)), '''', '''''') || ''':' || "         \
  "string_agg(p::text, ',' ORDER BY p) AS l"
constexpr const char* kRemoveSql =
    "WITH x AS (SELECT r AS rowid, v::tsvector AS vec FROM unnest($1::bigint[], $2::text[]) AS x(r, v)), "
    "rest AS (SELECT w.rowid, u.lexeme, p FROM words w JOIN x ON x.rowid = w.rowid, unnest(w.vec) u, "
    "unnest(u.positions) p EXCEPT SELECT x.rowid, u.lexeme, p FROM x, unnest(x.vec) u, unnest(u.positions) p), "
    "built AS (SELECT x.rowid, (SELECT string_agg(l, ' ') FROM (SELECT " LEXEME_PLACES " FROM rest "
    "WHERE rest.rowid = x.rowid GROUP BY lexeme) y) AS t FROM x), "
    "gone AS (DELETE FROM words w USING built b WHERE w.rowid = b.rowid AND b.t IS NULL) "
    "UPDATE words w SET vec = b.t::tsvector FROM built b WHERE w.rowid = b.rowid AND b.t IS NOT NULL";
constexpr const char* kAddSql =
    "INSERT INTO words AS w (rowid, vec) SELECT r, v::tsvector FROM unnest($1::bigint[], $2::text[]) AS x(r, v) "
    "ON CONFLICT (rowid) DO UPDATE SET vec = (SELECT string_agg(l, ' ') FROM (SELECT " LEXEME_PLACES " FROM ("
    "SELECT u.lexeme, p FROM unnest(w.vec) u, unnest(u.positions) p UNION "
    "SELECT u.lexeme, p FROM unnest(EXCLUDED.vec) u, unnest(u.positions) p) z GROUP BY lexeme) y)::tsvector";
#undef LEXEME_PLACES
// The first row of a record whose number was just drawn (PgDb::Fresh):
// none is there to merge with.
constexpr const char* kAddNewSql =
    "INSERT INTO words (rowid, vec) SELECT r, v::tsvector FROM unnest($1::bigint[], $2::text[]) AS x(r, v)";

// Word rows to write, in order: rows of different records go in one
// statement, and a record's rows in the order they were given.
class WordRowWriter {
 public:
  // The statements are run, or queued on the connection (`queue`: a Txn's
  // held rows, PgDb::QueuesHeldRows), or made parts to send (`parts`: a
  // group's, PgDb::SendEarly).
  explicit WordRowWriter(PgDb& db, bool queue = false) : db_(db), queue_(queue) {}
  WordRowWriter(PgDb& db, std::deque<PgPart>* parts) : db_(db), parts_(parts) {}
  // Cuts a row's text, telling the watcher as FTS5's tokenizer does on
  // SQLite (the index module learns which words the cutter filed), into
  // its tsvector text (empty: no words).
  static bool Cut(PgDb& db, int64_t rowid, std::string_view text, bool remove, std::string& vector) {
    Db::WordRowWatcher* watcher = db.Watcher();
    if (watcher) watcher->RowBegins();
    bool ok = documentVector(db, text, vector);
    if (watcher) ok = watcher->RowWritten(db, rowid, remove) && ok;
    return ok;
  }
  // Cuts a row's text and takes it for the next statements.
  bool Add(int64_t rowid, std::string_view text, bool remove) {
    std::string vector;
    return Cut(db_, rowid, text, remove, vector) && Take(rowid, vector, remove);
  }
  bool Take(int64_t rowid, std::string_view vector, bool remove) {
    if (vector.empty()) return true;
    // A record's second row of a kind, or a removal after its addition,
    // waits for the statements before it.
    if ((added_.count(rowid) || (remove && removed_.count(rowid))) && !Send()) return false;
    Batch& batch = remove ? removes_ : adds_;
    (remove ? removed_ : added_).insert(rowid);
    batch.rowids.push_back(rowid);
    // The text[] literal grows as the rows come (its brace closed when sent).
    batch.vectors += batch.vectors.empty() ? '{' : ',';
    PgDb::AppendArrayElement(vector, batch.vectors);
    return true;
  }
  // Removals first: a record's new text follows its old one out.
  bool Send() {
    const bool ok = Send(removes_, kRemoveSql) && Send(adds_, kAddSql);
    removed_.clear();
    added_.clear();
    return ok;
  }

 private:
  struct Batch {
    std::vector<int64_t> rowids;
    std::string vectors;  // their tsvector texts, a text[] literal without its closing brace
  };
  bool Send(Batch& batch, const char* sql) {
    if (batch.rowids.empty()) return true;
    if (sql == kAddSql && batch.rowids.size() == 1 && batch.rowids[0] == db_.Fresh().words) sql = kAddNewSql;
    for (const int64_t rowid : batch.rowids)
      if (rowid == db_.Fresh().words) db_.Fresh().words = 0;
    pg::Params params{intArray(batch.rowids), std::move(batch.vectors += '}')};
    batch = Batch();
    if (parts_) parts_->push_back({sql, std::move(params), {}, false});
    else if (queue_) db_.Conn().Queue(sql, std::move(params));
    else return db_.Run(sql, params);
    return true;
  }

  PgDb& db_;
  bool queue_ = false;
  std::deque<PgPart>* parts_ = nullptr;
  Batch removes_, adds_;
  std::set<int64_t> removed_, added_;
};

// While a write batch's group is open the word rows are held in the
// connection's word slot ("A" or "R", the rowid, a blank, the text's
// length, a tab, the text) and written when the group commits or before
// the word index is read. Rows written while a savepoint is open stay in
// the slot behind a mark "W" (written up to here), as the term rows do
// (pg_terms.cpp): a rollback of the savepoint cuts the mark off with it.
constexpr char kWrittenMark = 'W';

struct HeldWordRow {
  bool mark = false;
  bool remove = false;
  int64_t rowid = 0;
  std::string_view text;
  size_t end = 0;  // where the next starts
};

HeldWordRow heldWordRow(const std::string& slot, size_t at) {
  HeldWordRow row;
  if (slot[at] == kWrittenMark) {
    row.mark = true;
    row.end = at + 1;
    return row;
  }
  row.remove = slot[at] == 'R';
  const size_t space = slot.find(' ', at), tab = slot.find('\t', space);
  row.rowid = std::strtoll(slot.c_str() + at + 1, nullptr, 10);
  const size_t length = std::strtoull(slot.c_str() + space + 1, nullptr, 10);
  row.text = std::string_view(slot).substr(tab + 1, length);
  row.end = tab + 1 + length;
  return row;
}

// A row held in a slot: "A" or "R", the rowid, a blank, the text's length,
// a tab, the text.
void holdWordRow(std::string& slot, int64_t rowid, std::string_view text, bool remove) {
  slot += remove ? 'R' : 'A';
  appendNumber(rowid, slot) += ' ';
  appendNumber(static_cast<int64_t>(text.size()), slot) += '\t';
  slot += text;
}

// A Txn holds its word rows cut (its watcher told in order, as each row
// comes) in the row slot, in the word slot's form with the tsvector text
// for the text, and they go in ahead of its next statement
// (pgindex::queueHeldWords).
constexpr PgDb::HeldSlot kRowSlot = PgDb::kHeldSlot3;

bool writeWordRow(PgDb& db, int64_t rowid, std::string_view text, bool remove) {
  // A row held for a group goes in by its own means, and a removal means
  // the row may have been written.
  if (rowid == db.Fresh().words && (remove || db.HoldingIndexRows())) db.Fresh().words = 0;
  if (db.HoldingIndexRows()) {
    holdWordRow(db.Held(PgDb::kHeldWords), rowid, text, remove);
    return true;
  }
  if (db.QueuesHeldRows()) {
    std::string vector;
    if (!WordRowWriter::Cut(db, rowid, text, remove, vector)) return false;
    if (!vector.empty()) holdWordRow(db.Held(kRowSlot), rowid, vector, remove);
    return true;
  }
  WordRowWriter writer(db);
  return writer.Add(rowid, text, remove) && writer.Send();
}

// While a write transaction is open the word list's new words are held
// too, in the connection's list slot (a line each: field, word and sort key
// in hex). A group's go in with the word rows, a Txn's ahead of its next
// statement (pgindex::queueHeldWords), in one statement in the list's
// key order, so that writers of one word take its row in one order and no
// statement is sent per word. Marked as the other slots when written in a
// savepoint.
constexpr PgDb::HeldSlot kListSlot = PgDb::kHeldSlot2;
constexpr std::string_view kWrittenLine = "W\n";

constexpr const char* kListInsertSql =
    "INSERT INTO word_list (fno, word, sortkey) SELECT f, w, k FROM unnest($1::int[], $2::bytea[], "
    "$3::bytea[]) AS x(f, w, k) ORDER BY f, w ON CONFLICT DO NOTHING";

// The list slot's words not yet sent, as the values of kListInsertSql;
// false when there are none.
bool heldListParams(PgDb& db, pg::Params& params) {
  std::string& slot = db.Held(kListSlot);
  // "W" is no hex digit: the last such line is the last mark.
  const size_t mark = slot.rfind(kWrittenLine);
  const size_t from = mark == std::string::npos ? 0 : mark + kWrittenLine.size();
  if (from == slot.size()) return false;
  // Each line's field read once, then sorted by field, word and key.
  struct Line {
    uint64_t fno;
    std::string_view fnoText, word, key;
  };
  std::vector<Line> lines;
  for (size_t at = from; at < slot.size();) {
    const size_t end = slot.find('\n', at);
    const std::string_view line = std::string_view(slot).substr(at, end - at);
    at = end + 1;
    const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    lines.push_back({std::strtoull(line.data(), nullptr, 10), line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1),
                     line.substr(t2 + 1)});
  }
  const auto order = [](const Line& a, const Line& b) {
    if (a.fno != b.fno) return a.fno < b.fno;
    return a.word != b.word ? a.word < b.word : a.key < b.key;
  };
  std::sort(lines.begin(), lines.end(), order);
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [](const Line& a, const Line& b) {
                            return a.fno == b.fno && a.word == b.word && a.key == b.key;
                          }),
              lines.end());
  // The literals made straight from the lines: the texts' hex behind an
  // escaped "\x", a bytea[] element in quotes.
  std::string fnos = "{", words = "{", keys = "{";
  words.reserve(slot.size() - from + 6 * lines.size());
  keys.reserve(slot.size() - from + 6 * lines.size());
  for (const Line& line : lines) {
    if (fnos.size() > 1) fnos += ',', words += ',', keys += ',';
    fnos += line.fnoText;
    (words += "\"\\\\x").append(line.word) += '"';
    (keys += "\"\\\\x").append(line.key) += '"';
  }
  params = {std::move(fnos += '}'), std::move(words += '}'), std::move(keys += '}')};
  return true;
}

void markListWritten(PgDb& db) {
  std::string& slot = db.Held(kListSlot);
  if (db.InSavepoint()) slot += kWrittenLine;
  else slot.clear();
}

// Writes the list's words held and not written yet (`parts`: makes them a
// part to send instead).
bool writeHeldList(PgDb& db, std::deque<PgPart>* parts) {
  pg::Params params;
  if (!heldListParams(db, params)) return true;
  if (parts) parts->push_back({kListInsertSql, std::move(params), {}, false});
  else if (!db.Run(kListInsertSql, params)) return false;
  markListWritten(db);
  return true;
}

// Calls `take` with each row of a word row slot not written yet (after its
// last mark), in the order they were held: a record's text goes before its
// next. False as soon as `take` is.
template <typename Take>
bool eachUnwrittenRow(const std::string& slot, Take take) {
  size_t from = 0;
  for (size_t at = 0; at < slot.size();) {
    const HeldWordRow row = heldWordRow(slot, at);
    at = row.end;
    if (row.mark) from = at;
  }
  for (size_t at = from; at < slot.size();) {
    const HeldWordRow row = heldWordRow(slot, at);
    at = row.end;
    if (!take(row)) return false;
  }
  return true;
}

// A word row slot's rows sent: inside a savepoint they stay behind a mark,
// so that its rollback holds them again; else the slot empties.
void markRowsWritten(PgDb& db, std::string& slot) {
  if (db.InSavepoint()) slot += kWrittenMark;
  else slot.clear();
}

// Writes the word rows and the list's words held and not written yet
// (`parts`: makes them parts to send instead).
bool writeHeldWords(PgDb& db, std::deque<PgPart>* parts) {
  std::string& slot = db.Held(PgDb::kHeldWords);
  WordRowWriter writer(db, parts);
  bool any = false;
  if (!eachUnwrittenRow(slot, [&](const HeldWordRow& row) {
        any = true;
        return writer.Add(row.rowid, row.text, row.remove);
      }))
    return false;
  if (any) {
    if (!writer.Send()) return false;
    markRowsWritten(db, slot);
  }
  // The words the rows' watcher listed meanwhile.
  return writeHeldList(db, parts);
}

}  // namespace

void pgindex::queueHeldWords(PgDb& db) {
  std::string& slot = db.Held(kRowSlot);
  WordRowWriter writer(db, true);
  bool any = false;
  eachUnwrittenRow(slot, [&](const HeldWordRow& row) {
    any = true;
    return writer.Take(row.rowid, row.text, row.remove);
  });
  if (any) {
    writer.Send();
    markRowsWritten(db, slot);
  }
  pg::Params params;
  if (!heldListParams(db, params)) return;
  db.Conn().Queue(kListInsertSql, std::move(params));
  markListWritten(db);
}

bool PgWordIndex::wordWriteHeld(Db& dbAny) {
  PgDb& db = PgDb::Of(dbAny);
  // A Txn's list words go ahead of its next statement, whoever sends it.
  if (db.QueuesHeldRows() && db.Held(PgDb::kHeldWords).empty()) return true;
  return writeHeldWords(db, nullptr);
}

bool takeHeldWordParts(PgDb& db, std::deque<PgPart>& parts) { return writeHeldWords(db, &parts); }

bool PgWordIndex::wordTablesEnsure(Db&) {
  // A server textbase's word tables are made with it (kPgIndexTables).
  return true;
}

bool PgWordIndex::wordTablesStandIn(Db& dbAny) {
  PgDb& db = PgDb::Of(dbAny);
  // Temporary tables come first in every name's search.
  return db.Run("CREATE TEMP TABLE IF NOT EXISTS words (rowid bigint PRIMARY KEY, vec tsvector NOT NULL)");
}

bool PgWordIndex::wordAdd(Db& dbAny, int64_t rowid, std::string_view text) {
  return writeWordRow(PgDb::Of(dbAny), rowid, text, false);
}

bool PgWordIndex::wordRemove(Db& dbAny, int64_t rowid, std::string_view text) {
  return writeWordRow(PgDb::Of(dbAny), rowid, text, true);
}

bool PgWordIndex::wordMatch(Db& dbAny, const WordQuery& query, const RowidSink& sink) {
  PgDb& db = PgDb::Of(dbAny);
  if (!wordWriteHeld(db) || !bulkIndexesBack(db)) return false;
  if (hasExactNear(query))
    return exactMatch(db, query, [&](int64_t rowid) {
      sink(rowid);
      return true;
    });
  std::optional<std::string> expression;
  if (!queryText(db, query, expression)) return false;
  if (!expression) return true;
  pg::Result r;
  std::string why;
  if (!db.Try("SELECT rowid FROM words WHERE vec @@ $1::tsquery ORDER BY rowid", {expression}, &r, why))
    return matchFailed(db, why);
  for (int i = 0, n = r.Rows(); i < n; ++i) sink(r.Int(i, 0));
  return true;
}

bool PgWordIndex::wordMatchAny(Db& dbAny, const WordQuery& query, bool& any) {
  PgDb& db = PgDb::Of(dbAny);
  any = false;
  if (!wordWriteHeld(db) || !bulkIndexesBack(db)) return false;
  if (hasExactNear(query))
    return exactMatch(db, query, [&](int64_t) {
      any = true;
      return false;
    });
  std::optional<std::string> expression;
  if (!queryText(db, query, expression)) return false;
  if (!expression) return true;
  pg::Result r;
  std::string why;
  if (!db.Try("SELECT 1 FROM words WHERE vec @@ $1::tsquery LIMIT 1", {expression}, &r, why))
    return matchFailed(db, why);
  any = r.Rows() > 0;
  return true;
}

bool PgWordIndex::wordNearIsExact(Db&) { return true; }

bool PgWordIndex::wordRemoveAll(Db& dbAny) {
  PgDb& db = PgDb::Of(dbAny);
  return wordWriteHeld(db) && db.Run("WITH w AS (DELETE FROM words) DELETE FROM word_list");
}

bool PgWordIndex::wordListAdd(Db& dbAny, uint16_t fno, std::string_view word, std::string_view sortkey) {
  PgDb& db = PgDb::Of(dbAny);
  if (db.HoldsIndexRows()) {
    std::string& slot = db.Held(kListSlot);
    appendNumber(fno, slot) += '\t';
    appendHex(word, slot);
    slot += '\t';
    appendHex(sortkey, slot);
    slot += '\n';
    return true;
  }
  return db.Run("INSERT INTO word_list (fno, word, sortkey) VALUES ($1, $2::bytea, $3::bytea) ON CONFLICT DO NOTHING",
                {num(fno), bytes(word), bytes(sortkey)});
}

bool PgWordIndex::wordListRemove(Db& dbAny, uint16_t fno, std::string_view word) {
  PgDb& db = PgDb::Of(dbAny);
  return wordWriteHeld(db) && db.Run("DELETE FROM word_list WHERE fno = $1 AND word = $2::bytea", {num(fno), bytes(word)});
}

bool PgWordIndex::wordListRemoveField(Db& dbAny, uint16_t fno) {
  PgDb& db = PgDb::Of(dbAny);
  return wordWriteHeld(db) && db.Run("DELETE FROM word_list WHERE fno = $1", {num(fno)});
}

bool PgWordIndex::wordRows(Db& dbAny, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                           std::vector<WordRow>& out) {
  PgDb& db = PgDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;  // the words they list
  static constexpr const char* kAfter =
      "SELECT sortkey, word FROM word_list WHERE fno = $1 AND sortkey > $2::bytea ORDER BY sortkey LIMIT $3";
  static constexpr const char* kFrom =
      "SELECT sortkey, word FROM word_list WHERE fno = $1 AND sortkey >= $2::bytea ORDER BY sortkey LIMIT $3";
  static constexpr const char* kBefore =
      "SELECT sortkey, word FROM word_list WHERE fno = $1 AND sortkey < $2::bytea ORDER BY sortkey DESC LIMIT $3";
  static constexpr const char* kUpTo =
      "SELECT sortkey, word FROM word_list WHERE fno = $1 AND sortkey <= $2::bytea ORDER BY sortkey DESC LIMIT $3";
  pg::Result r;
  if (!db.Run(backward ? (inclusive ? kUpTo : kBefore) : (inclusive ? kFrom : kAfter),
              {num(fno), bytes(key), pgindex::limit(limit)}, &r))
    return false;
  for (int i = 0, n = r.Rows(); i < n; ++i) out.push_back(WordRow{PgDb::FromBytea(r.Text(i, 0)), PgDb::FromBytea(r.Text(i, 1))});
  return true;
}

bool PgWordIndex::wordCount(Db& dbAny, uint16_t fno, int64_t& count) {
  PgDb& db = PgDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;  // the words they list
  pg::Result r;
  if (!db.Run("SELECT count(*) FROM word_list WHERE fno = $1", {num(fno)}, &r)) return false;
  count = r.Rows() ? r.Int(0, 0) : 0;
  return true;
}

bool PgWordIndex::wordsBefore(Db& dbAny, uint16_t fno, std::string_view key, int64_t& count) {
  PgDb& db = PgDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;  // the words they list
  pg::Result r;
  if (!db.Run("SELECT count(*) FROM word_list WHERE fno = $1 AND sortkey < $2::bytea", {num(fno), bytes(key)}, &r))
    return false;
  count = r.Rows() ? r.Int(0, 0) : 0;
  return true;
}

bool PgWordIndex::wordKeyAt(Db& dbAny, uint16_t fno, int64_t position, std::string& key) {
  PgDb& db = PgDb::Of(dbAny);
  if (!wordWriteHeld(db)) return false;  // the words they list
  pg::Result r;
  if (!db.Run("SELECT sortkey FROM word_list WHERE fno = $1 ORDER BY sortkey LIMIT 1 OFFSET $2",
              {num(fno), num(std::max<int64_t>(position, 0))}, &r))
    return false;
  key = r.Rows() ? PgDb::FromBytea(r.Text(0, 0)) : std::string();
  return true;
}

bool PgWordIndex::wordDocs(Db& dbAny, std::string_view token, int32_t& docs) {
  PgDb& db = PgDb::Of(dbAny);
  docs = 0;
  if (!wordWriteHeld(db) || !bulkIndexesBack(db)) return false;
  if (token.empty()) return true;
  std::string query;
  quoteLexeme(lexemeOf(token), query);
  pg::Result r;
  if (!db.Run("SELECT count(*) FROM words WHERE vec @@ $1::tsquery", {query}, &r)) return false;
  docs = r.Rows() ? static_cast<int32_t>(r.Int(0, 0)) : 0;
  return true;
}

}  // namespace engine::store
