// Engine store: the SQLite back end's word tokenizer. FTS5 calls it to cut
// the word index's texts (and the words of a MATCH expression); it hands
// the text to the engine's own word cutter (db.h) and gives FTS5 the tokens
// it makes.
#include <cstring>
#include <new>

#include "engine/src/store/sqlite.h"

namespace engine::store {

namespace {

// What every tokenizer of one connection shares: the maker of cutters.
struct TokenizerShared {
  WordCutterMaker maker;
};

struct TokenizerInstance {
  std::unique_ptr<WordCutter> cutter;
};

// The table's declaration gives the tokenizer its arguments: none for a
// word index with one boundary token for every field, kWordsMarkedByField
// for one with each field's own marks. Any other is a word index this
// program does not know how to write, refused rather than written the
// wrong way.
int tokenizerCreate(void* shared, const char** args, int argCount, Fts5Tokenizer** out) {
  const bool byField = argCount == 1 && std::string_view(args[0]) == kWordsMarkedByField;
  if (argCount > 0 && !byField) return SQLITE_ERROR;
  auto* instance = new (std::nothrow) TokenizerInstance;
  if (!instance) return SQLITE_NOMEM;
  instance->cutter = static_cast<TokenizerShared*>(shared)->maker();
  if (!instance->cutter) {
    delete instance;
    return SQLITE_NOMEM;
  }
  if (byField) instance->cutter->FileFieldMarks();
  *out = reinterpret_cast<Fts5Tokenizer*>(instance);
  return SQLITE_OK;
}

void tokenizerDelete(Fts5Tokenizer* tokenizer) { delete reinterpret_cast<TokenizerInstance*>(tokenizer); }

struct TokenTarget {
  void* context;
  int (*token)(void*, int, const char*, int, int, int);
};

int giveToken(void* target, std::string_view token, size_t start, size_t end, bool colocated) {
  const auto* t = static_cast<const TokenTarget*>(target);
  return t->token(t->context, colocated ? FTS5_TOKEN_COLOCATED : 0, token.data(), static_cast<int>(token.size()),
                  static_cast<int>(start), static_cast<int>(end));
}

int tokenizerTokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* data, int size,
                      int (*token)(void*, int, const char*, int, int, int)) {
  auto* instance = reinterpret_cast<TokenizerInstance*>(tokenizer);
  TokenTarget target{context, token};
  return instance->cutter->Cut(std::string_view(data, static_cast<size_t>(size)), (flags & FTS5_TOKENIZE_DOCUMENT) != 0,
                               giveToken, &target);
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

bool SqliteDb::UseWordCutter(WordCutterMaker maker) {
  wordCutter_ = std::move(maker);
  wordCutterKept_ = true;
  // A connection whose word index FTS5 has met already (the structure
  // changed under it) takes the new cutter at once, as a statement that
  // SQLite prepares again by itself would meet the word index without
  // naming it here.
  return !wordsRegistered_ || WordsReady();
}

bool SqliteDb::WordsReadyFor(const char* sql) {
  return !wordCutterKept_ || std::strstr(sql, "words") == nullptr || WordsReady();
}

bool SqliteDb::WordsReady() {
  if (!wordCutterKept_) return true;
  wordCutterKept_ = false;
  fts5_api* api = fts5Of(db_);
  auto shared = std::make_unique<TokenizerShared>();
  shared->maker = std::move(wordCutter_);
  fts5_tokenizer methods{tokenizerCreate, tokenizerDelete, tokenizerTokenize};
  if (!api || api->xCreateTokenizer(api, "tbwords", shared.get(), &methods, destroyShared) != SQLITE_OK) {
    Fail(SQLITE_ERROR);
    return false;
  }
  shared.release();  // the connection owns it now (destroyShared)
  wordsRegistered_ = true;
  if (!createWordFunction(api)) {
    Fail(SQLITE_ERROR);
    return false;
  }
  return true;
}

}  // namespace engine::store
