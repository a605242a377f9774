// Engine index: cutting texts into words, folding them, and the word
// index's cutter (store::WordCutter).
#include "engine/src/index/words.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/header.h"
#include "engine/src/intl_locale.h"
#include "engine/src/store/index_store.h"

namespace engine {

namespace {

constexpr char kFieldMark = '\x1D';

std::string fold(std::string_view word, bool accents) {
  std::string folded = foldU8(word, accents);
  return folded.find('\xE2') == std::string::npos ? folded : plainApostrophes(folded);  // U+2019 starts with E2
}

// Cuts the word index's texts for the store (store::WordCutter): each
// connection's users get a cutter of their own over the words they share.
class IndexWordCutter final : public store::WordCutter {
 public:
  explicit IndexWordCutter(std::shared_ptr<const IndexWords> words) : words_(std::move(words)) {}
  int Cut(std::string_view text, bool document, store::TokenFn token, void* context) override;
  void FileFieldMarks() override { byField_ = true; }

 private:
  // Files the boundary before an entry of field `fno` at `start`.
  int FileBoundary(uint16_t fno, size_t start, store::TokenFn token, void* context);
  // Files a query for a field's marks (store::wordBoundaryQuery,
  // wordJoinedQuery); false when the text is none.
  bool FileMarkQuery(std::string_view text, store::TokenFn token, void* context, int& rc);

  // Files an entry of a record's text for a listener entry by entry: its
  // tokens taken from an equal entry of the text it replays, else cut.
  int FileEntry(FiledText& filed, uint16_t fno, std::string_view entry, size_t start, store::TokenFn token,
                void* context, size_t& hint);

  // Files the tokens of an entry cut before (CutTokens); false when none are kept.
  bool FileKept(FiledText& filed, uint16_t fno, std::string_view entry, size_t start, store::TokenFn token,
                void* context, int& rc);
  // Keeps the tokens filed from filed.tokens[first] on for the entry FileKept last looked for.
  void Keep(const FiledText& filed, size_t first);

  std::shared_ptr<const IndexWords> words_;
  bool byField_ = false;  // FileFieldMarks
  WordSplitter splitter_;
  std::string tokenText_, prefix_;
  // The tokens of entries that are not plain ASCII, which ICU's word rules
  // cut, by field and text: a record's old text is cut whole to be taken
  // out of the index, and its names, places and publishers recur from
  // record to record. Emptied when it holds kKeptEntries entries or
  // kKeptChars bytes, or the stop words are read again.
  struct CutTokens {
    std::string chars;
    std::vector<FiledText::Token> tokens;  // `at` in chars
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static constexpr size_t kKeptEntries = 4096, kKeptChars = size_t{1} << 20;
  std::unordered_map<std::string, CutTokens, TextHash, std::equal_to<>> kept_;
  size_t keptChars_ = 0;
  uint64_t keptStopWords_ = 0;  // IndexWords::StopWordsRead when kept_ was begun
  std::string keptKey_;         // the field, whether it leaves out stop words, and the entry
};

// Reads a field mark at `at`: the field number and where the entry after
// it starts; false when there is none (a text without a mark is field 0's).
bool readFieldMark(std::string_view text, size_t at, uint16_t& fno, size_t& start) {
  if (at >= text.size() || text[at] != kFieldMark) return false;
  uint32_t n = 0;
  size_t i = at + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 0x10000; ++i) n = n * 10 + (text[i] - '0');
  if (i >= text.size() || text[i] != kFieldMark || n > 0xFFFF) return false;
  fno = static_cast<uint16_t>(n);
  start = i + 1;
  return true;
}

int IndexWordCutter::FileBoundary(uint16_t fno, size_t start, store::TokenFn token, void* context) {
  if (!byField_) return token(context, kEntryBoundary, start, start, false);
  tokenText_ = fieldMarkToken(fno, kEntryBoundary);
  return token(context, tokenText_, start, start, false);
}

bool IndexWordCutter::FileMarkQuery(std::string_view text, store::TokenFn token, void* context, int& rc) {
  const bool boundary = text.starts_with(store::kWordBoundaryQuery);
  if (!boundary && !text.starts_with(store::kWordJoinedQuery)) return false;
  const std::string_view number = text.substr(store::kWordBoundaryQuery.size());
  // The one boundary token of every field.
  if (number.empty() && boundary) {
    rc = token(context, kEntryBoundary, 0, 0, false);
    return true;
  }
  unsigned fno = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), fno);
  if (ec != std::errc() || end != number.data() + number.size() || fno > 0xFFFF) return false;
  // A word index without marks of each field's own: its one boundary
  // token, and no joined-word mark (the phrase finds no row).
  if (boundary) rc = FileBoundary(static_cast<uint16_t>(fno), 0, token, context);
  else if (byField_) rc = token(context, fieldMarkToken(static_cast<uint16_t>(fno), kJoinedWords), 0, 0, false);
  return true;
}

namespace {

// A token sink that notes whether a colocated token (a joined word's part)
// went through it, for the joined-word mark.
struct WatchedSink {
  store::TokenFn token;
  void* context;
  bool parts = false;
};
int watchedToken(void* sink, std::string_view text, size_t start, size_t end, bool colocated) {
  auto* watched = static_cast<WatchedSink*>(sink);
  watched->parts = watched->parts || colocated;
  return watched->token(watched->context, text, start, end, colocated);
}

}  // namespace

// Files the words of a text: each entry behind its field mark, a boundary
// between two entries of one field, and (in a record's text, not a query's)
// the parts of joined words at their word's place, with the field's
// joined-word mark after them when the index has marks of each field.
int IndexWordCutter::Cut(std::string_view text, bool document, store::TokenFn token, void* context) {
  // A query may look for a field's marks, as the boundaries between entries
  // to tell where each entry ends: no record's text has them.
  int rc = 0;
  if (!document && FileMarkQuery(text, token, context, rc)) return rc;
  WatchedSink watched{token, context};
  const bool watching = document && byField_;
  if (watching) {
    token = watchedToken;
    context = &watched;
  }
  std::string& tokenText = tokenText_;
  std::string& prefix = prefix_;
  size_t start = 0;
  uint16_t fno = 0;
  bool marked = readFieldMark(text, 0, fno, start);
  int previous = -1;  // the field of the entry before
  size_t hint = 0;    // where the next entry's equal is looked for first in a removed text
  while (rc == 0) {
    size_t end = text.find(kFieldMark, start);
    uint16_t nextFno = 0;
    size_t nextStart = 0;
    while (end != std::string_view::npos && !readFieldMark(text, end, nextFno, nextStart))
      end = text.find(kFieldMark, end + 1);
    if (end == std::string_view::npos) end = text.size();
    if (document && marked && previous == fno) {
      rc = FileBoundary(fno, start, token, context);
      if (rc != 0) break;
    }
    const std::string_view entry = text.substr(start, end - start);
    if (FiledText* filed = document ? words_->FiledListener() : nullptr) {
      rc = FileEntry(*filed, fno, entry, start, token, context, hint);
    } else {
      prefix = std::to_string(fno) + ":";
      std::vector<std::string>* listener = document ? words_->Listener() : nullptr;
      const auto fileWord = [&](std::string folded, std::string_view, size_t from, size_t to, bool part) {
        tokenText.assign(prefix).append(folded);
        rc = token(context, tokenText, start + from, start + to, part);
        if (listener && rc == 0) listener->push_back(tokenText);
        return rc == 0;
      };
      words_->Each(splitter_, fno, entry, document, fileWord);
    }
    if (watching && watched.parts && rc == 0) {
      // At the place of the entry's last token, taking none of its own.
      watched.parts = false;
      rc = watched.token(watched.context, fieldMarkToken(fno, kJoinedWords), end, end, true);
    }
    if (rc != 0 || end == text.size()) break;
    previous = fno;
    fno = nextFno;
    start = nextStart;
    marked = true;
  }
  return rc;
}

int IndexWordCutter::FileEntry(FiledText& filed, uint16_t fno, std::string_view entry, size_t start,
                               store::TokenFn token, void* context, size_t& hint) {
  FiledText::Entry e{fno, static_cast<uint32_t>(filed.chars.size()), static_cast<uint32_t>(entry.size()),
                     static_cast<uint32_t>(filed.tokens.size()), 0, -1};
  filed.chars.append(entry);
  int rc = 0;
  const FiledText* replay = filed.replay;
  const int32_t same = replay ? replay->Find(fno, entry, hint) : -1;
  const auto keep = [&](std::string_view tokenText, uint32_t from, uint32_t to, bool part) {
    filed.tokens.push_back({static_cast<uint32_t>(filed.chars.size()), static_cast<uint32_t>(tokenText.size()), from, to, part});
    filed.chars.append(tokenText);
  };
  if (same >= 0) {
    e.replayed = same;
    hint = static_cast<size_t>(same) + 1;
    const FiledText::Entry& was = replay->entries[static_cast<size_t>(same)];
    for (uint32_t i = was.first; i < was.end && rc == 0; ++i) {
      const FiledText::Token& t = replay->tokens[i];
      const std::string_view tokenText = replay->TokenOf(t);
      rc = token(context, tokenText, start + t.from, start + t.to, t.part);
      if (rc == 0) keep(tokenText, t.from, t.to, t.part);
    }
  } else if (isAsciiText(entry)) {
    prefix_ = std::to_string(fno) + ":";
    words_->EachAscii(fno, entry, prefix_, tokenText_, [&](std::string_view tokenText, size_t from, size_t to, bool part) {
      rc = token(context, tokenText, start + from, start + to, part);
      if (rc == 0) keep(tokenText, static_cast<uint32_t>(from), static_cast<uint32_t>(to), part);
      return rc == 0;
    });
  } else if (!FileKept(filed, fno, entry, start, token, context, rc)) {
    const size_t first = filed.tokens.size();
    std::string& tokenText = tokenText_;
    prefix_ = std::to_string(fno) + ":";
    words_->Each(splitter_, fno, entry, true, [&](std::string folded, std::string_view, size_t from, size_t to, bool part) {
      tokenText.assign(prefix_).append(folded);
      rc = token(context, tokenText, start + from, start + to, part);
      if (rc == 0) keep(tokenText, static_cast<uint32_t>(from), static_cast<uint32_t>(to), part);
      return rc == 0;
    });
    if (rc == 0) Keep(filed, first);
  }
  e.end = static_cast<uint32_t>(filed.tokens.size());
  filed.entries.push_back(e);
  return rc;
}

bool IndexWordCutter::FileKept(FiledText& filed, uint16_t fno, std::string_view entry, size_t start,
                               store::TokenFn token, void* context, int& rc) {
  if (words_->StopWordsRead() != keptStopWords_) {
    kept_.clear();
    keptChars_ = 0;
    keptStopWords_ = words_->StopWordsRead();
  }
  keptKey_.assign({static_cast<char>(fno >> 8), static_cast<char>(fno & 0xFF),
                   words_->LeavesOutStopWords(fno) ? '1' : '0'});
  keptKey_.append(entry);
  const auto it = kept_.find(std::string_view(keptKey_));
  if (it == kept_.end()) return false;
  const CutTokens& cut = it->second;
  for (const FiledText::Token& t : cut.tokens) {
    const std::string_view tokenText = std::string_view(cut.chars).substr(t.at, t.size);
    rc = token(context, tokenText, start + t.from, start + t.to, t.part);
    if (rc != 0) break;
    filed.tokens.push_back({static_cast<uint32_t>(filed.chars.size()), t.size, t.from, t.to, t.part});
    filed.chars.append(tokenText);
  }
  return true;
}

void IndexWordCutter::Keep(const FiledText& filed, size_t first) {
  if (kept_.size() >= kKeptEntries || keptChars_ >= kKeptChars) {
    kept_.clear();
    keptChars_ = 0;
  }
  CutTokens cut;
  for (size_t i = first; i < filed.tokens.size(); ++i) {
    FiledText::Token t = filed.tokens[i];
    const std::string_view text = filed.TokenOf(t);
    t.at = static_cast<uint32_t>(cut.chars.size());
    cut.chars.append(text);
    cut.tokens.push_back(t);
  }
  keptChars_ += keptKey_.size() + cut.chars.size();
  kept_.emplace(keptKey_, std::move(cut));
}

}  // namespace

std::string plainApostrophes(std::string_view s) {
  static constexpr std::string_view kRightQuote = "\xE2\x80\x99";  // U+2019
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s.substr(i, kRightQuote.size()) == kRightQuote) {
      out += '\'';
      i += kRightQuote.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

WordSplitter::WordSplitter() = default;

WordSplitter::~WordSplitter() {
  if (brk_) ubrk_close(brk_);
  if (text_) utext_close(text_);
}

bool WordSplitter::Start(std::string_view text) {
  if (text.empty()) return false;
  UErrorCode err = U_ZERO_ERROR;
  // Made on first use: opening a textbase makes none.
  if (!brk_ && !failed_) {
    brk_ = ubrk_open(UBRK_WORD, "", nullptr, 0, &err);
    if (U_FAILURE(err)) brk_ = nullptr;
    failed_ = brk_ == nullptr;
    err = U_ZERO_ERROR;
  }
  if (!brk_) return false;
  text_ = utext_openUTF8(text_, text.data(), static_cast<int64_t>(text.size()), &err);
  ubrk_setUText(brk_, text_, &err);
  return U_SUCCESS(err);
}

std::string foldWord(std::string_view word) { return fold(word, true); }
std::string foldWordKeepAccents(std::string_view word) { return fold(word, false); }

std::string wordToken(uint16_t fno, std::string_view folded) { return std::to_string(fno) + ":" + std::string(folded); }

std::string wordIndexText(uint16_t fno, std::string_view entry) { return store::wordIndexText(fno, entry); }

std::string fieldMarkToken(uint16_t fno, std::string_view mark) { return wordToken(fno, mark); }

bool isIndexMark(std::string_view token) {
  if (token == kEntryBoundary) return true;
  // "<field>:" and a mark: no word is empty of all but a control character.
  const size_t colon = token.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view mark = token.substr(colon + 1);
  return (mark == kEntryBoundary || mark == kJoinedWords) &&
         std::all_of(token.begin(), token.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> wordParts(std::string_view word) {
  std::vector<std::string_view> parts;
  if (std::none_of(word.begin(), word.end(), [](char c) { return c == '.' || c == '_'; })) return parts;
  bool letter = false;
  for (unsigned char c : word) letter = letter || c >= 0x80 || std::isalpha(c);
  if (!letter) return parts;  // "3.14" is a number, not joined words
  for (size_t from = 0; from <= word.size();) {
    const size_t to = std::min(word.find_first_of("._", from), word.size());
    if (to > from) parts.push_back(word.substr(from, to - from));
    from = to + 1;
  }
  if (parts.size() < 2) parts.clear();
  return parts;
}

IndexWords::IndexWords(const CDBHeader& header) : header_(header) { ReadStopWords(); }

void IndexWords::ReadStopWords() {
  ++stopWordsRead_;
  stopWords_.clear();
  for (const std::string& w : header_.stopWords) stopWords_.insert(foldWord(w));
}

bool IndexWords::Files(uint16_t fno, std::string_view folded) const {
  if (folded.empty()) return false;
  if (stopWords_.empty()) return true;
  return !(UsesStopWords(fno) && stopWords_.find(folded) != stopWords_.end());
}

bool IndexWords::UsesStopWords(uint16_t fno) const {
  const FLDDEF* field = header_.Field(fno);
  return field && (field->indexFlags & IF_STOP_WORDS);
}

std::shared_ptr<const IndexWords> useWordCutter(store::Db& db, const CDBHeader& header) {
  auto words = std::make_shared<const IndexWords>(header);
  if (!db.UseWordCutter([words] { return std::make_unique<IndexWordCutter>(words); })) return nullptr;
  return words;
}

}  // namespace engine
