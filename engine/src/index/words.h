// Engine index (internal): words. How a text is cut into index words (ICU's
// word rules: letters, digits and ideographs; "O'Hagan" and "3.14" are one
// word each), how a word is folded (case and accents), and the cutter
// through which the store's word index and its queries see text (the
// SQLite back end's FTS5 tokenizer "tbwords" calls it).
//
// The word index is one row per record for all fields: the
// record's text is its word-indexed entries one after the other, each
// behind a field mark, GS, the field number, GS (wordIndexText). The
// tokenizer files every word of an entry as "<field>:<folded word>", leaves
// out the textbase's stop words when the field uses them, and between two
// entries of one field files a boundary word that no query's phrase has,
// so that a phrase never runs from one entry into the next (a query asks
// for that word alone, store::kWordBoundaryQuery, to see where entries
// end). The boundary word is one for every field, or (a word index told
// so, WordCutter::FileFieldMarks) the field's own, "<field>:" and the
// boundary, which only the rows where that field has several entries hold
// (store::wordBoundaryQuery); such an index also marks an entry with a
// joined word (below, whose parts share its place) with the field's
// joined-word mark at its last word's place (store::wordJoinedQuery), so
// that a search knows the rows where two words may stand at one place. A
// word of letters joined
// by "." or "_" ("Boost.Python", "PL_compiling") is filed whole and, at the
// same place, as each of its parts: "python" finds it, and the phrase
// "boost python" (two places) does not. Query strings carry one mark, so a
// phrase or a prefix is always looked for in one field, and are cut into
// whole words only.
#pragma once

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/src/store/db.h"

class CDBHeader;

namespace engine {

// Whether the text is plain ASCII (cut without ICU), looked at eight bytes
// at a time: entries are asked before their words are cut.
inline bool isAsciiText(std::string_view text) {
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  size_t i = 0;
  for (uint64_t w; i + 8 <= text.size(); i += 8) {
    std::memcpy(&w, text.data() + i, 8);
    if (w & kHigh) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

// Longer runs of letters and digits (encoded data) are not words.
inline constexpr size_t kLongestWord = 200;  // bytes

// The word-break classes of ASCII characters (Unicode's word boundaries as
// ICU's root rules have them: "@" is a letter, so that a mail address is
// one word, and the colon joins nothing).
enum AsciiClass : uint8_t { A_OTHER, A_LETTER, A_DIGIT, A_JOINER, A_MID_LETTER_OR_NUM, A_MID_NUM, A_SPACE, A_CR };

inline constexpr std::array<AsciiClass, 128> kAsciiClasses = [] {
  std::array<AsciiClass, 128> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = classes[c - 'a' + 'A'] = A_LETTER;
  classes['@'] = A_LETTER;
  for (int c = '0'; c <= '9'; ++c) classes[c] = A_DIGIT;
  classes['_'] = A_JOINER;
  classes['.'] = classes['\''] = A_MID_LETTER_OR_NUM;
  classes[','] = classes[';'] = A_MID_NUM;
  classes[' '] = A_SPACE;
  classes['\r'] = A_CR;
  return classes;
}();

// Cuts plain ASCII (no byte above 0x7F: the caller checks) as ICU's word
// rules do: a run of letters, digits and "_" (a letter or digit followed
// by "_", "_" followed by one), with "." or "'" between two letters or two
// digits and "," or ";" between two digits inside it, is a word, except a
// lone "_"; blanks go together, CR LF goes together, anything else stands
// alone, and none of those is a word. Calls `sink(word, start, end)` for
// each word of at most kLongestWord bytes; the sink answers false to stop.
// A template, so that a sink called for every word of a long text is not
// called through a pointer.
template <class Sink>
void splitAsciiWords(std::string_view text, Sink&& sink) {
  const size_t n = text.size();
  const auto at = [&](size_t i) { return i < n ? kAsciiClasses[static_cast<unsigned char>(text[i])] : A_OTHER; };
  for (size_t i = 0; i < n;) {
    const size_t start = i;
    AsciiClass previous = at(i);
    ++i;
    if (previous == A_LETTER || previous == A_DIGIT || previous == A_JOINER) {
      for (; i < n; ++i) {
        const AsciiClass c = at(i);
        if (c == A_LETTER || c == A_DIGIT || c == A_JOINER) {
          previous = c;
        } else if ((c == A_MID_LETTER_OR_NUM || (c == A_MID_NUM && previous == A_DIGIT)) &&
                   (previous == A_LETTER || previous == A_DIGIT) && at(i + 1) == previous) {
          ++i;  // the middle character, the letter or digit after it follows
        } else {
          break;
        }
      }
      if (i - start == 1 && previous == A_JOINER) continue;
      if (i - start <= kLongestWord && !sink(text.substr(start, i - start), start, i)) return;
    } else if (previous == A_SPACE) {
      while (at(i) == A_SPACE) ++i;
    } else if (previous == A_CR && i < n && text[i] == '\n') {
      ++i;
    }
  }
}

// A word break iterator over UTF-8 text, made on first use; not for use by
// two threads at once.
class WordSplitter {
 public:
  WordSplitter();
  ~WordSplitter();
  WordSplitter(const WordSplitter&) = delete;
  WordSplitter& operator=(const WordSplitter&) = delete;

  // Calls `sink(word, start, end)` for every word of the text with its
  // byte range; the sink answers false to stop. Plain ASCII is cut without
  // ICU, by the same rules (letters, digits and "_" joined; "." and "'"
  // inside letters or digits, "," and ";" inside digits), which is several
  // times faster.
  template <typename Sink>
  void Split(std::string_view text, Sink&& sink) {
    if (isAsciiText(text)) {
      splitAsciiWords(text, sink);
      return;
    }
    SplitByRules(text, sink);
  }
  // The same through ICU whatever the text: the rules the ASCII cut keeps.
  template <typename Sink>
  void SplitByRules(std::string_view text, Sink&& sink) {
    if (!Start(text)) return;
    int32_t start = ubrk_first(brk_);
    for (int32_t end = ubrk_next(brk_); end != UBRK_DONE; start = end, end = ubrk_next(brk_)) {
      if (ubrk_getRuleStatus(brk_) == UBRK_WORD_NONE) continue;
      const auto from = static_cast<size_t>(start), to = static_cast<size_t>(end);
      if (to - from > kLongestWord) continue;
      if (!sink(text.substr(from, to - from), from, to)) return;
    }
  }


 private:
  // Sets the iterator on the text (made on first use); false when there is
  // nothing to split or ICU cannot.
  bool Start(std::string_view text);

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
// The token filed between two entries of a field: one for every field,
// or the field's own (fieldMarkToken).
inline constexpr std::string_view kEntryBoundary = "\x1D";
// The mark of an entry with a joined word (the field's own only).
inline constexpr std::string_view kJoinedWords = "\x1E";
// A field's own mark, kEntryBoundary or kJoinedWords: "<field>:" and it.
std::string fieldMarkToken(uint16_t fno, std::string_view mark);
// Whether a token of the word index is a mark, of any kind: no word.
bool isIndexMark(std::string_view token);

// The parts of a word of letters joined by "." or "_" ("boost.python"),
// empty for any other word; parts empty of all but digits count too
// ("x86_64": "x86", "64") once the word has a letter.
std::vector<std::string_view> wordParts(std::string_view word);

// What the cutter filed from one text of the word index, entry by entry,
// for the index hook that listens (IndexWords::ListenFiled): each entry's
// field, text and tokens ("<field>:<word>", with their byte ranges in the
// entry), kept in one buffer. A removed record text kept so is the
// `replay` of the text written after it: an entry of the new text equal to
// one of the removed text (same field, same bytes) takes its tokens from
// there instead of being cut again, as the tokens are the cut's alone.
struct FiledText {
  struct Token {
    uint32_t at, size;  // in `chars`
    uint32_t from, to;  // in the entry
    bool part;
  };
  struct Entry {
    uint16_t fno;
    uint32_t at, size;    // its text in `chars`
    uint32_t first, end;  // its tokens in `tokens`
    int32_t replayed;     // the entry of `replay` it took its tokens from, or -1
  };
  std::string chars;
  std::vector<Entry> entries;
  std::vector<Token> tokens;
  const FiledText* replay = nullptr;

  void Clear() {
    chars.clear();
    entries.clear();
    tokens.clear();
    replay = nullptr;
  }
  std::string_view TextOf(const Entry& e) const { return std::string_view(chars).substr(e.at, e.size); }
  std::string_view TokenOf(const Token& t) const { return std::string_view(chars).substr(t.at, t.size); }
  // The entry equal to (fno, text), looked for at `hint` first (the entry
  // after the one matched before), then among at most kScanned entries
  // around it, so that a record of many entries changed costs no more
  // than cutting it; -1 if none.
  static constexpr size_t kScanned = 256;
  int32_t Find(uint16_t fno, std::string_view text, size_t hint) const {
    const auto same = [&](const Entry& e) { return e.fno == fno && e.size == text.size() && TextOf(e) == text; };
    if (hint < entries.size() && same(entries[hint])) return static_cast<int32_t>(hint);
    const size_t from = hint > kScanned / 2 ? hint - kScanned / 2 : 0;
    for (size_t i = from; i < entries.size() && i < from + kScanned; ++i)
      if (same(entries[i])) return static_cast<int32_t>(i);
    return -1;
  }
  // Appends another text's entries (a record's text removed twice before
  // its next is written).
  void Append(const FiledText& other) {
    const auto chars0 = static_cast<uint32_t>(chars.size()), tokens0 = static_cast<uint32_t>(tokens.size());
    chars += other.chars;
    for (Token t : other.tokens) {
      t.at += chars0;
      tokens.push_back(t);
    }
    for (Entry e : other.entries) {
      e.at += chars0;
      e.first += tokens0;
      e.end += tokens0;
      e.replayed = -1;
      entries.push_back(e);
    }
  }
};

// The words a field's word index files from a text: cut, folded, and the
// textbase's stop words left out when the field uses them. The stop words
// are folded once, when it is made.
class IndexWords {
 public:
  explicit IndexWords(const CDBHeader& header);
  // Takes the header's stop words again (a structure change made them
  // others).
  void ReadStopWords();
  // Besides the words themselves, what decides which of a field's words
  // are filed: the stop words (counted by their reads) and whether the
  // field leaves them out. A cutter that keeps what it cut checks both.
  uint64_t StopWordsRead() const { return stopWordsRead_; }
  bool LeavesOutStopWords(uint16_t fno) const { return !stopWords_.empty() && UsesStopWords(fno); }

  // Calls `sink(folded, word, start, end, part)` for every filed word:
  // folded, as written, and its byte range; the sink answers false to stop.
  // With `parts` a word's parts follow it (`part` true), with the word's
  // range.
  template <typename Sink>
  void Each(WordSplitter& splitter, uint16_t fno, std::string_view text, bool parts, Sink&& sink) const {
    const bool useStopWords = UsesStopWords(fno);
    const auto filed = [&](const std::string& folded) {
      return !folded.empty() && !(useStopWords && stopWords_.count(folded));
    };
    splitter.Split(text, [&](std::string_view word, size_t from, size_t to) {
      std::string folded = foldWord(word);
      if (!filed(folded)) return true;
      const std::vector<std::string_view> pieces = parts ? wordParts(word) : std::vector<std::string_view>();
      if (!sink(std::move(folded), word, from, to, false)) return false;
      for (std::string_view piece : pieces) {
        std::string part = foldWord(piece);
        if (filed(part) && !sink(std::move(part), piece, from, to, true)) return false;
      }
      return true;
    });
  }
  // What Each files with `parts` from plain ASCII (the caller checks), each
  // word's token made in place: `token` gets `prefix` and the folded word,
  // and `sink(token, start, end, part)` is called with it. A record's old
  // text is cut whole to be taken out of the word index, and a folded
  // string of every word was most of that cost. ASCII folds to its lower
  // case (foldU8) and has no typographic apostrophe to make plain.
  template <typename Sink>
  void EachAscii(uint16_t fno, std::string_view text, std::string_view prefix, std::string& token, Sink&& sink) const {
    const bool useStopWords = LeavesOutStopWords(fno);
    bool joined = false;  // the word made last holds "." or "_", and may have parts
    // Makes the token of a word or part; false when the field files no such word.
    const auto make = [&](std::string_view word) {
      token.assign(prefix).append(word);
      for (size_t i = prefix.size(); i < token.size(); ++i) {
        const char c = token[i];
        if (c >= 'A' && c <= 'Z') token[i] = static_cast<char>(c - 'A' + 'a');
        else if (c == '.' || c == '_') joined = true;
      }
      const std::string_view folded = std::string_view(token).substr(prefix.size());
      return !folded.empty() && !(useStopWords && stopWords_.count(folded));
    };
    splitAsciiWords(text, [&](std::string_view word, size_t from, size_t to) {
      joined = false;
      // A word not filed (a stop word) files none of its parts either.
      if (!make(word)) return true;
      if (!sink(std::string_view(token), from, to, false)) return false;
      if (!joined) return true;
      for (std::string_view piece : wordParts(word))
        if (make(piece) && !sink(std::string_view(token), from, to, true)) return false;
      return true;
    });
  }
  // Whether a field's word index files a folded word: it is not empty, and
  // not a stop word when the field leaves those out.
  bool Files(uint16_t fno, std::string_view folded) const;

  // While a listener is set, the tokenizer adds to it every word it files
  // from a record's text ("<field>:<word>", a joined word's parts too), so
  // that nobody cuts the text a second time to learn them.
  void Listen(std::vector<std::string>* filed) const { filed_ = filed; }
  std::vector<std::string>* Listener() const { return filed_; }
  // The same entry by entry (FiledText), taking the tokens of entries
  // unchanged since a removed text from that text; it comes before Listen.
  void ListenFiled(FiledText* filed) const { filedText_ = filed; }
  FiledText* FiledListener() const { return filedText_; }

 private:
  // Looked up by string_view as well.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  bool UsesStopWords(uint16_t fno) const;

  const CDBHeader& header_;
  std::unordered_set<std::string, Hash, std::equal_to<>> stopWords_;  // folded
  uint64_t stopWordsRead_ = 0;
  mutable std::vector<std::string>* filed_ = nullptr;  // the connection's, used by one thread at a time
  mutable FiledText* filedText_ = nullptr;              // likewise
};

// Gives a connection of the textbase whose header gives the fields' index
// flags and the stop words its word cutter (store::Db::UseWordCutter). The
// words it files are given back, for the index hook to cut texts the same
// way; null (the error raised) when the back end refuses it.
std::shared_ptr<const IndexWords> useWordCutter(store::Db& db, const CDBHeader& header);

}  // namespace engine
