// Engine index (internal): words. How a text is cut into index words (ICU's
// word rules: letters, digits and ideographs; "O'Hagan" and "3.14" are one
// word each), how a word is folded (case and accents), and the tokenizer
// "tbwords" through which the FTS5 word index and its queries see text.
//
// The word index is one FTS5 table for all fields, a row per record: the
// record's text is its word-indexed entries one after the other, each
// behind a field mark, GS, the field number, GS (wordIndexText). The
// tokenizer files every word of an entry as "<field>:<folded word>", leaves
// out the textbase's stop words when the field uses them, and between two
// entries of one field files a boundary word that no query has, so that a
// phrase never runs from one entry into the next. A word of letters joined
// by "." or "_" ("Boost.Python", "PL_compiling") is filed whole and, at the
// same place, as each of its parts: "python" finds it, and the phrase
// "boost python" (two places) does not. Query strings carry one mark, so a
// phrase or a prefix is always looked for in one field, and are cut into
// whole words only.
#pragma once

#include <sqlite3.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CDBHeader;

namespace engine {

// A word break iterator over UTF-8 text, made on first use; not for use by
// two threads at once.
class WordSplitter {
 public:
  WordSplitter();
  ~WordSplitter();
  WordSplitter(const WordSplitter&) = delete;
  WordSplitter& operator=(const WordSplitter&) = delete;

  // Calls `sink` for every word of the text with its byte range; the sink
  // answers false to stop. Plain ASCII is cut without ICU, by the same
  // rules (letters, digits and "_" joined; "." and "'" inside letters or
  // digits, "," and ";" inside digits), which is several times faster.
  using Sink = std::function<bool(std::string_view word, size_t start, size_t end)>;
  void Split(std::string_view text, const Sink& sink);
  // The same through ICU whatever the text: the rules the ASCII cut keeps.
  void SplitByRules(std::string_view text, const Sink& sink);

 private:
  UBreakIterator* brk_ = nullptr;
  bool failed_ = false;  // ICU could not make one
  UText* text_ = nullptr;
};

// The text with the typographic apostrophe (U+2019) as a plain one.
std::string plainApostrophes(std::string_view text);

// A word as the index keeps it: case-folded, without accents, with the
// typographic apostrophe as a plain one.
std::string foldWord(std::string_view word);
// The same with its accents kept (accent-sensitive matching).
std::string foldWordKeepAccents(std::string_view word);

// The index token of a field's folded word.
std::string wordToken(uint16_t fno, std::string_view folded);
// An entry of a field as the word index's text has it: the field mark and
// the text (a GS in it a blank, so that it marks nothing). A record's text
// is its entries' one after the other; a query's, its phrase's.
std::string wordIndexText(uint16_t fno, std::string_view entry);
// The token filed between two entries of a field.
inline constexpr std::string_view kEntryBoundary = "\x1D";

// The parts of a word of letters joined by "." or "_" ("boost.python"),
// empty for any other word; parts empty of all but digits count too
// ("x86_64": "x86", "64") once the word has a letter.
std::vector<std::string_view> wordParts(std::string_view word);

// The words a field's word index files from a text: cut, folded, and the
// textbase's stop words left out when the field uses them. The stop words
// are folded once, when it is made.
class IndexWords {
 public:
  explicit IndexWords(const CDBHeader& header);

  // Calls `sink` for every filed word: folded, as written, and its byte
  // range; the sink answers false to stop. With `parts` a word's parts
  // follow it (`part` true), with the word's range.
  using Sink = std::function<bool(std::string folded, std::string_view word, size_t start, size_t end, bool part)>;
  void Each(WordSplitter& splitter, uint16_t fno, std::string_view text, bool parts, const Sink& sink) const;
  // Whether a field's word index files a folded word: it is not empty, and
  // not a stop word when the field leaves those out.
  bool Files(uint16_t fno, std::string_view folded) const;

  // While a listener is set, the tokenizer adds to it every word it files
  // from a record's text ("<field>:<word>", a joined word's parts too), so
  // that nobody cuts the text a second time to learn them.
  void Listen(std::vector<std::string>* filed) const { filed_ = filed; }
  std::vector<std::string>* Listener() const { return filed_; }

 private:
  // Looked up by string_view as well.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  const CDBHeader& header_;
  std::unordered_set<std::string, Hash, std::equal_to<>> stopWords_;  // folded
  mutable std::vector<std::string>* filed_ = nullptr;  // the connection's, used by one thread at a time
};

// Registers the tokenizer on a connection of the textbase whose header
// gives the fields' index flags and the stop words. The words it files are
// given back, for the index hook to cut texts the same way; null when FTS5
// is missing.
std::shared_ptr<const IndexWords> registerWordTokenizer(sqlite3* db, const CDBHeader& header);

}  // namespace engine
