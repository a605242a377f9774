// Engine index: cutting texts into words, folding them, and the FTS5
// tokenizer of the word index.
#include "engine/src/index/words.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <vector>

#include "engine/header.h"
#include "engine/src/intl_locale.h"

namespace engine {

namespace {

constexpr char kFieldMark = '\x1D';

std::string fold(std::string_view word, bool accents) {
  std::string folded = foldU8(word, accents);
  return folded.find('\xE2') == std::string::npos ? folded : plainApostrophes(folded);  // U+2019 starts with E2
}

// What every tokenizer of one connection shares: the words it files.
struct TokenizerShared {
  std::shared_ptr<const IndexWords> words;
};

struct TokenizerInstance {
  TokenizerShared* shared = nullptr;
  WordSplitter splitter;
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

int tokenizerCreate(void* shared, const char** args, int argCount, Fts5Tokenizer** out) {
  (void)args;
  (void)argCount;
  auto* instance = new (std::nothrow) TokenizerInstance;
  if (!instance) return SQLITE_NOMEM;
  instance->shared = static_cast<TokenizerShared*>(shared);
  *out = reinterpret_cast<Fts5Tokenizer*>(instance);
  return SQLITE_OK;
}

void tokenizerDelete(Fts5Tokenizer* tokenizer) { delete reinterpret_cast<TokenizerInstance*>(tokenizer); }

// Files the words of a text: each entry behind its field mark, a boundary
// between two entries of one field, and (in a record's text, not a query's)
// the parts of joined words at their word's place.
int tokenizerTokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* data, int size,
                      int (*token)(void*, int, const char*, int, int, int)) {
  auto* instance = reinterpret_cast<TokenizerInstance*>(tokenizer);
  const bool document = (flags & FTS5_TOKENIZE_DOCUMENT) != 0;
  const std::string_view text(data, static_cast<size_t>(size));
  int rc = SQLITE_OK;
  std::string tokenText, prefix;
  size_t start = 0;
  uint16_t fno = 0;
  bool marked = readFieldMark(text, 0, fno, start);
  int previous = -1;  // the field of the entry before
  while (rc == SQLITE_OK) {
    size_t end = text.find(kFieldMark, start);
    uint16_t nextFno = 0;
    size_t nextStart = 0;
    while (end != std::string_view::npos && !readFieldMark(text, end, nextFno, nextStart))
      end = text.find(kFieldMark, end + 1);
    if (end == std::string_view::npos) end = text.size();
    if (document && marked && previous == fno) {
      rc = token(context, 0, kEntryBoundary.data(), static_cast<int>(kEntryBoundary.size()),
                 static_cast<int>(start), static_cast<int>(start));
      if (rc != SQLITE_OK) break;
    }
    prefix = std::to_string(fno) + ":";
    std::vector<std::string>* listener = document ? instance->shared->words->Listener() : nullptr;
    const auto fileWord = [&](std::string folded, std::string_view, size_t from, size_t to, bool part) {
      tokenText.assign(prefix).append(folded);
      rc = token(context, part ? FTS5_TOKEN_COLOCATED : 0, tokenText.data(), static_cast<int>(tokenText.size()),
                 static_cast<int>(start + from), static_cast<int>(start + to));
      if (listener && rc == SQLITE_OK) listener->push_back(tokenText);
      return rc == SQLITE_OK;
    };
    instance->shared->words->Each(instance->splitter, fno, text.substr(start, end - start), document, fileWord);
    if (end == text.size()) break;
    previous = fno;
    fno = nextFno;
    start = nextStart;
    marked = true;
  }
  return rc;
}

void destroyShared(void* shared) { delete static_cast<TokenizerShared*>(shared); }

fts5_api* fts5Of(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK) return nullptr;
  sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  return api;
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

std::string wordIndexText(uint16_t fno, std::string_view entry) {
  std::string out;
  out.reserve(entry.size() + 8);
  out += kFieldMark;
  out += std::to_string(fno);
  out += kFieldMark;
  const size_t at = out.size();
  out += entry;
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), kFieldMark, ' ');
  return out;
}

std::vector<std::string_view> wordParts(std::string_view word) {
  std::vector<std::string_view> parts;
  if (word.find_first_of("._") == std::string_view::npos) return parts;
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

std::shared_ptr<const IndexWords> registerWordTokenizer(sqlite3* db, const CDBHeader& header) {
  fts5_api* api = fts5Of(db);
  if (!api) return nullptr;
  auto shared = std::make_unique<TokenizerShared>();
  shared->words = std::make_shared<const IndexWords>(header);
  std::shared_ptr<const IndexWords> words = shared->words;
  fts5_tokenizer methods{tokenizerCreate, tokenizerDelete, tokenizerTokenize};
  if (api->xCreateTokenizer(api, "tbwords", shared.get(), &methods, destroyShared) != SQLITE_OK) return nullptr;
  shared.release();  // the connection owns it now (destroyShared)
  return words;
}

}  // namespace engine
