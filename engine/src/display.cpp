// Engine display: the display context and the search hits it finds in an
// entry.
#include "engine/display.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/rich_text.h"
#include "engine/src/bytes16.h"
#include "engine/src/index/indexer.h"
#include "engine/src/index/words.h"
#include "engine/src/index/rtf_text.h"
#include "engine/src/intl_locale.h"
#include "engine/src/query/word_match.h"
#include "engine/src/utf8.h"
#include "engine/util.h"

namespace {

using engine::blockBits;
using engine::eachBit;
using engine::load16;

// A text folded as the term index folds it, accents kept.
std::string accentFold(const STRIPSPEC& strip, std::string_view text) {
  return engine::toU8(engine::foldU16(engine::toU16(uStripStr(strip, text)), false));
}

// A hit value made ready for the bound field: either a whole-entry fold
// (exact terms) or the words of a phrase.
struct ReadyValue {
  bool whole = false;
  bool truncated = false;
  std::string fold;                 // whole: what the entry's fold must be (or start with)
  std::vector<std::string> words;   // otherwise: the phrase's words
};

// Whether the indexes look a value up as a whole entry: an exact term in a
// field that files entries (or has no index at all), and a word search in
// a field that files only entries.
bool looksUpEntries(const FLDSRCHVAL& value, uint16_t indexFlags) {
  const bool terms = indexFlags & IF_TERM, words = indexFlags & IF_WORD;
  return (value.flags & SVF_EXACT) ? (terms || !words) : (terms && !words);
}

// Whether a value's words may stand in an entry of plain ASCII, whose words
// fold to their lower case: each must be found in it as bytes. A quick
// look that spares word breaking the entries a value cannot match.
bool mayHold(std::string_view lower, const ReadyValue& value) {
  if (value.whole) return true;
  for (const std::string& word : value.words)
    if (!engine::isAsciiText(word) || lower.find(word) == std::string_view::npos) return false;
  return true;
}

char lowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` at `at` reads `word` (ASCII in lower case) once its
// capitals are lowered.
bool readsLowered(std::string_view text, size_t at, std::string_view word) {
  for (size_t j = 0; j < word.size(); ++j)
    if (lowerAsciiChar(text[at + j]) != word[j]) return false;
  return true;
}

// Each place `word` (ASCII in lower case, not empty) stands in `text` once
// the text's capitals are lowered, added to `places`. A place is looked at
// only where the word's first and last bytes (either case) stand at the
// right distance, 64 places compared sixteen at a time; no copy of the
// text is made.
void findLowered(std::string_view text, std::string_view word, std::vector<size_t>& places) {
  const size_t size = text.size(), last = word.size() - 1;
  if (word.size() > size) return;
  const char* data = text.data();
  // A byte with its 0x20 bit set equals the word's byte so only if it is
  // that byte in either case (or another byte, which readsLowered sees).
  const uint8_t first = static_cast<uint8_t>(word.front()) | 0x20, final = static_cast<uint8_t>(word.back()) | 0x20;
  size_t i = 0;
  for (; i + last + 64 <= size; i += 64) {
    const uint64_t maybe = blockBits([&](size_t offset) {
      return ((load16(data + i + offset) | 0x20) == first) & ((load16(data + i + offset + last) | 0x20) == final);
    });
    eachBit(maybe, [&](size_t k) {
      if (readsLowered(text, i + k, word)) places.push_back(i + k);
    });
  }
  for (; i + last < size; ++i)
    if (readsLowered(text, i, word)) places.push_back(i);
}

// Where each run of bytes beyond ASCII starts in `text`, added to
// `places`; 64 bytes are looked at sixteen at a time.
void findBeyondAscii(std::string_view text, std::vector<size_t>& places) {
  const size_t size = text.size();
  const char* data = text.data();
  uint64_t before = 0;  // 1 when the byte before the block is beyond ASCII
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const uint64_t high = blockBits([&](size_t offset) { return load16(data + i + offset) >= 0x80; });
    eachBit(high & ~((high << 1) | before), [&](size_t k) { places.push_back(i + k); });
    before = high >> 63;
  }
  for (bool beyond = before != 0; i < size; ++i) {
    const bool high = static_cast<unsigned char>(data[i]) >= 0x80;
    if (high && !beyond) places.push_back(i);
    beyond = high;
  }
}

// Offsets found a block of 64 bytes at a time, gathered in room of their
// own and added to `into` in batches: a push_back for each (a long value
// has a separator every hundred bytes or so) looked at the vector's room
// each time. Flush before anything else adds to `into`.
class Offsets {
 public:
  explicit Offsets(std::vector<size_t>& into) : into_(into) {}
  // Room for the offsets of one more block.
  void Block() {
    if (count_ > kRoom - 64) Flush();
  }
  void Add(size_t at) { room_[count_++] = at; }
  void Flush() {
    into_.insert(into_.end(), room_.begin(), room_.begin() + static_cast<std::ptrdiff_t>(count_));
    count_ = 0;
  }

 private:
  static constexpr size_t kRoom = 512;
  std::vector<size_t>& into_;
  std::array<size_t, kRoom> room_;
  size_t count_ = 0;
};

// findPlacesAndControls' bytes from `i` on, one by one, after the blocks
// of 64 bytes: `beyond`, the byte before `i` is beyond ASCII; `seen`, a
// byte before it was. Answers whether the text is plain ASCII.
template <bool kWord>
bool placesAndControlsAfter(std::string_view text, std::string_view word, size_t i, bool beyond, bool seen,
                            std::vector<size_t>& places, std::vector<size_t>& controls) {
  const size_t size = text.size(), last = kWord ? word.size() - 1 : 0;
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20) controls.push_back(i);
    const bool high = c >= 0x80;
    seen = seen || high;
    if (high && !beyond)
      places.push_back(i);
    else if (kWord && i + last < size && readsLowered(text, i, word))
      places.push_back(i);
    beyond = high;
  }
  return !seen;
}

// FindHitCandidates' places for at most one word (ASCII in lower case, not
// empty; none when `word` is empty) and the starts of runs beyond ASCII,
// and with them, in the same pass, the bytes below 0x20 (`controls`, as
// uFindBytesBelow finds them); answers whether the text is plain ASCII.
// Each block of 64 bytes is loaded once for all three, the places of a
// block taken in order.
template <bool kWord>
bool findPlacesAndControls(std::string_view text, std::string_view word, std::vector<size_t>& places,
                           std::vector<size_t>& controls) {
  const size_t size = text.size(), last = kWord ? word.size() - 1 : 0;
  const char* data = text.data();
  const uint8_t first = kWord ? static_cast<uint8_t>(word.front()) | 0x20 : 0;
  const uint8_t final = kWord ? static_cast<uint8_t>(word.back()) | 0x20 : 0;
  uint64_t before = 0, seen = 0;  // the byte before the block beyond ASCII; every block's
  engine::Bytes16 firsts, finals;
  for (size_t k = 0; k < sizeof firsts; ++k) {
    firsts[k] = first;
    finals[k] = final;
  }
  Offsets found(controls);
  size_t i = 0;
  for (; i + last + 64 <= size; i += 64) {
    found.Block();
    // Bytes taken as signed: below 0x20 or beyond ASCII in one comparison,
    // told apart byte by byte up to the first beyond ASCII (a long value
    // has a separator every hundred bytes or so, and is mostly plain
    // ASCII), then all at once. The masks are made before any is walked,
    // the word's bytes kept at hand.
    const uint64_t either =
        blockBits([&](size_t offset) { return std::bit_cast<engine::Mask16>(load16(data + i + offset)) < 0x20; });
    uint64_t maybe = 0;
    if constexpr (kWord)
      maybe = blockBits([&](size_t offset) {
        return ((load16(data + i + offset) | 0x20) == firsts) & ((load16(data + i + offset + last) | 0x20) == finals);
      });
    uint64_t high = 0;
    for (uint64_t bits = either; bits != 0; bits &= bits - 1) {
      const auto k = static_cast<size_t>(std::countr_zero(bits));
      if (static_cast<unsigned char>(data[i + k]) < 0x20) {
        found.Add(i + k);
        continue;
      }
      // The first byte beyond ASCII: the block's are found all at once.
      high = blockBits([&](size_t offset) { return std::bit_cast<engine::Mask16>(load16(data + i + offset)) < 0; });
      eachBit(bits & ~high, [&](size_t c) { found.Add(i + c); });
      break;
    }
    const uint64_t starts = high & ~((high << 1) | before);
    before = high >> 63;
    seen |= high;
    eachBit(starts | maybe, [&](size_t k) {
      if ((starts >> k) & 1) {
        places.push_back(i + k);
      } else if constexpr (kWord) {
        if (readsLowered(text, i + k, word)) places.push_back(i + k);
      }
    });
  }
  found.Flush();
  return placesAndControlsAfter<kWord>(text, word, i, before != 0, seen != 0, places, controls);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same 32 bytes at a time where the processor has AVX2 (which the
// build does not assume): half the instructions for the pass. Those beyond
// ASCII are the bytes' top bits, found with the rest.
// The top bits of 32 bytes.
[[gnu::target("avx2")]] inline uint64_t bits(__m256i bytes) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(bytes));
}

template <bool kWord>
[[gnu::target("avx2")]] bool findPlacesAndControlsWide(std::string_view text, std::string_view word,
                                                      std::vector<size_t>& places, std::vector<size_t>& controls) {
  const size_t size = text.size(), last = kWord ? word.size() - 1 : 0;
  const char* data = text.data();
  const __m256i below20 = _mm256_set1_epi8(0x20);
  const __m256i firsts = _mm256_set1_epi8(kWord ? static_cast<char>(word.front() | 0x20) : 0);
  const __m256i finals = _mm256_set1_epi8(kWord ? static_cast<char>(word.back() | 0x20) : 0);
  uint64_t before = 0, seen = 0;
  Offsets found(controls);
  size_t i = 0;
  for (; i + last + 64 <= size; i += 64) {
    found.Block();
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    const uint64_t either = bits(_mm256_cmpgt_epi8(below20, a)) | bits(_mm256_cmpgt_epi8(below20, b)) << 32;
    const uint64_t high = bits(a) | bits(b) << 32;
    uint64_t maybe = 0;
    if constexpr (kWord) {
      const __m256i a2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + last));
      const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32 + last));
      maybe = bits(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, below20), firsts),
                                    _mm256_cmpeq_epi8(_mm256_or_si256(a2, below20), finals))) |
              bits(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(b, below20), firsts),
                                    _mm256_cmpeq_epi8(_mm256_or_si256(b2, below20), finals)))
                  << 32;
    }
    for (uint64_t c = either & ~high; c != 0; c &= c - 1) found.Add(i + static_cast<size_t>(std::countr_zero(c)));
    const uint64_t starts = high & ~((high << 1) | before);
    before = high >> 63;
    seen |= high;
    for (uint64_t m = starts | maybe; m != 0; m &= m - 1) {
      const auto k = static_cast<size_t>(std::countr_zero(m));
      if ((starts >> k) & 1)
        places.push_back(i + k);
      else if (kWord && readsLowered(text, i + k, word))
        places.push_back(i + k);
    }
  }
  found.Flush();
  return placesAndControlsAfter<kWord>(text, word, i, before != 0, seen != 0, places, controls);
}
#endif

// findPlacesAndControls, 32 bytes at a time where the processor allows.
template <bool kWord>
bool findPlacesAndControlsFastest(std::string_view text, std::string_view word, std::vector<size_t>& places,
                                  std::vector<size_t>& controls) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide && engine::wideScans()) return findPlacesAndControlsWide<kWord>(text, word, places, controls);
#endif
  return findPlacesAndControls<kWord>(text, word, places, controls);
}

}  // namespace

struct CDispDCtx::Prepared {
  std::string lower;                    // scratch: an ASCII entry (or one of its words) in lower case
  engine::Indexer* indexer = nullptr;   // the bound field's textbase's
  const engine::TermKeys* keys = nullptr;
  const CDBHeader* header = nullptr;
  uint16_t fno = 0;
  bool accents = false;                 // accents must agree (the engine option is off)
  std::vector<FLDSRCHVAL> values;       // what `ready` was made from
  std::vector<ReadyValue> ready;
  bool singleWords = false;             // every value of `ready` is one word
  std::vector<std::pair<size_t, size_t>> places;  // scratch: an ASCII entry's words (bytes)
  std::vector<std::pair<size_t, size_t>> ranges;  // scratch: an entry's hits (bytes)
};

CDispDCtx::CDispDCtx(CDBCtx& dbctx) : dbctx_(dbctx), prepared_(std::make_unique<Prepared>()) {
  fieldValue.Initialize(dbctx);
}

CDispDCtx::~CDispDCtx() = default;

STATUS CDispDCtx::BindField(uint16_t fieldNo, uint16_t link) {
  fno = fieldNo;
  linkFno = link;
  field = nullptr;
  fieldHeader_ = nullptr;
  hits.clear();
  candidatesReady_ = false;
  // A field of a linked textbase is found in that textbase, opened on first
  // use; one that cannot be reached binds nothing and leaves no error.
  CDBHeader* header = dbctx_.engPrimaryDBh();
  if (link != 0) {
    const ERRORDESC before = dbctx_.ErrorDesc();
    header = lnkGetLinkedTB(dbctx_, link);
    dbctx_.ErrorDesc() = before;
  }
  const FLDDEF* def = header ? header->Field(fieldNo) : nullptr;
  if (!def || def->Gone()) return ST_FAIL;
  field = def;
  fieldHeader_ = header;
  return ST_OK;
}

CDispDCtx::Prepared* CDispDCtx::Prepare() {
  CDBHeader* header = fieldHeader_;
  engine::Indexer* indexer = header ? engine::indexerOf(*header) : nullptr;
  if (!field || !indexer || hitValues.empty()) return nullptr;
  const engine::TermKeys& keys = indexer->KeysOf(fno);
  const CTX* ctx = dbctx_.Ctx();
  const bool accents = ctx && !ctx->engineOptions.getAccentInsensitive() && !keys.ByValue();

  // The values are made ready once for the field and the values searched.
  Prepared& p = *prepared_;
  if (p.header != header || p.fno != fno || p.accents != accents || p.values != hitValues) {
    p.header = header;
    p.fno = fno;
    p.accents = accents;
    p.values = hitValues;
    p.ready.clear();
    for (const FLDSRCHVAL& v : hitValues) {
      ReadyValue r;
      r.truncated = (v.flags & SVF_TRUNCATED) != 0;
      r.whole = looksUpEntries(v, field->indexFlags);
      if (r.whole) {
        r.fold = accents ? accentFold(keys.Strip(), v.text) : (r.truncated ? keys.StemFold(v.text) : keys.Fold(v.text));
        if (r.fold.empty()) continue;
      } else {
        r.words = indexer->TokensOf(fno, v.text, accents);
        if (r.words.empty()) continue;  // only stop words: nothing to mark
      }
      p.ready.push_back(std::move(r));
    }
    p.singleWords = std::all_of(p.ready.begin(), p.ready.end(),
                                [](const ReadyValue& r) { return !r.whole && r.words.size() == 1; });
  }
  p.indexer = indexer;
  p.keys = &keys;
  return p.ready.empty() ? nullptr : &p;
}

bool CDispDCtx::FindHitCandidates(std::string_view text, std::vector<size_t>& places, bool ascii) {
  places.clear();
  Prepared* ready = Prepare();
  candidatesReady_ = ready != nullptr;
  if (!ready) return true;  // nothing can be found
  Prepared& p = *ready;
  if (std::any_of(p.ready.begin(), p.ready.end(), [](const ReadyValue& r) { return r.whole; })) return false;
  // Where each run beyond ASCII starts (its words fold in ways bytes do not
  // show), and where each value's first word stands, case aside.
  if (!ascii) findBeyondAscii(text, places);
  for (const ReadyValue& r : p.ready) {
    // A value with a word beyond ASCII is found only beyond ASCII.
    if (!std::all_of(r.words.begin(), r.words.end(), [](std::string_view w) { return engine::isAsciiText(w); })) continue;
    if (r.words.front().empty()) return false;
    findLowered(text, r.words.front(), places);
  }
  std::sort(places.begin(), places.end());
  return true;
}

bool CDispDCtx::FindHitCandidates(std::string_view text, std::vector<size_t>& places, std::vector<size_t>& controls,
                                  bool& ascii) {
  places.clear();
  Prepared* ready = Prepare();
  candidatesReady_ = ready != nullptr;
  const auto wordsOf = [](const ReadyValue& r) {
    return std::all_of(r.words.begin(), r.words.end(), [](std::string_view w) { return engine::isAsciiText(w); });
  };
  // Whole values, a first word that is empty, or more than one word to
  // look for: the passes one by one.
  const bool fold =
      ready && std::none_of(ready->ready.begin(), ready->ready.end(), [&](const ReadyValue& r) {
        return r.whole || (wordsOf(r) && r.words.front().empty());
      }) &&
      std::count_if(ready->ready.begin(), ready->ready.end(), wordsOf) <= 1;
  if (!fold) {
    ascii = uFindBytesBelow(text, 0x20, controls);
    return FindHitCandidates(text, places, ascii);
  }
  const auto value = std::find_if(ready->ready.begin(), ready->ready.end(), wordsOf);
  if (value == ready->ready.end())
    ascii = findPlacesAndControlsFastest<false>(text, {}, places, controls);
  else
    ascii = findPlacesAndControlsFastest<true>(text, value->words.front(), places, controls);
  return true;
}

void CDispDCtx::WordHits(Prepared& p, std::string_view text, std::vector<std::pair<size_t, size_t>>& ranges) {
  const std::vector<engine::Indexer::WordAt> at = p.indexer->WordsAt(fno, text, p.accents);
  // A place matches a word when its word or one of its parts does.
  const auto matches = [&](size_t place, const std::string& wanted, bool stem) {
    const engine::Indexer::WordAt& w = at[place];
    return engine::query::wordMatches(w.word, wanted, stem) ||
           std::any_of(w.parts.begin(), w.parts.end(),
                       [&](const std::string& part) { return engine::query::wordMatches(part, wanted, stem); });
  };
  for (const ReadyValue& r : p.ready) {
    if (r.whole) continue;
    for (size_t first : engine::query::phraseAtBy(at.size(), r.words, r.truncated, matches))
      ranges.emplace_back(at[first].start, at[first + r.words.size() - 1].end);
  }
}

bool CDispDCtx::AsciiWordMatches(const Prepared& p, std::string_view word, const std::string& wanted, bool stem,
                                 bool phrases) const {
  // Among phrases every place is a word the index files (AsciiWordHits
  // keeps no other); alone, only a word that matches is asked.
  if (engine::query::wordMatches(word, wanted, stem)) return phrases || p.indexer->FilesWord(fno, word);
  if (std::none_of(word.begin(), word.end(), [](char c) { return c == '.' || c == '_'; })) return false;
  for (std::string_view part : engine::wordParts(word))
    if (engine::query::wordMatches(part, wanted, stem) && p.indexer->FilesWord(fno, part) &&
        (phrases || p.indexer->FilesWord(fno, word)))
      return true;
  return false;
}

void CDispDCtx::AsciiWordHits(Prepared& p, std::string_view text, std::vector<std::pair<size_t, size_t>>& ranges) {
  // Plain ASCII folds to its lower case (p.lower), with accents kept or
  // not: each word is looked at where it stands, none copied. Where only
  // single words are searched for, places need not count, so only a word
  // that matches is asked whether the index files it.
  const std::string_view lower = p.lower;
  const bool phrases =
      std::any_of(p.ready.begin(), p.ready.end(), [](const ReadyValue& r) { return !r.whole && r.words.size() > 1; });
  p.places.clear();
  engine::splitAsciiWords(text, [&](std::string_view, size_t from, size_t to) {
    if (!phrases || p.indexer->FilesWord(fno, lower.substr(from, to - from))) p.places.emplace_back(from, to);
    return true;
  });
  const auto matches = [&](size_t place, const std::string& wanted, bool stem) {
    const auto [from, to] = p.places[place];
    return AsciiWordMatches(p, lower.substr(from, to - from), wanted, stem, phrases);
  };
  for (const ReadyValue& r : p.ready) {
    if (r.whole) continue;
    for (size_t first : engine::query::phraseAtBy(p.places.size(), r.words, r.truncated, matches))
      ranges.emplace_back(p.places[first].first, p.places[first + r.words.size() - 1].second);
  }
}

void CDispDCtx::AsciiWordHitsAt(Prepared& p, std::string_view text, std::span<const size_t> places,
                                std::vector<std::pair<size_t, size_t>>& ranges) {
  // Every value is one word, so a word matches or not by itself (as in
  // AsciiWordHits without phrases), and one that matches, or one of whose
  // parts does, holds a place where the value's word starts. So only a
  // word holding a place is lowered and looked at, and the text is cut
  // only from before the first place to the last: from the byte after the
  // last blank or other character that no word holds (not a letter, digit,
  // "_" or a character that may stand inside a word), where the word
  // index's cut starts a token too.
  if (places.empty()) return;
  size_t from = std::min(places.front(), text.size());
  while (from > 0) {
    const engine::AsciiClass c = engine::kAsciiClasses[static_cast<unsigned char>(text[from - 1])];
    if (c == engine::A_OTHER || c == engine::A_SPACE || c == engine::A_CR) break;
    --from;
  }
  size_t next = 0;  // the first place not yet passed
  engine::splitAsciiWords(text.substr(from), [&](std::string_view word, size_t start, size_t end) {
    start += from;
    end += from;
    while (next < places.size() && places[next] < start) ++next;  // a place in no word
    if (next == places.size()) return false;
    if (places[next] >= end) return true;
    while (next < places.size() && places[next] < end) ++next;
    p.lower.resize(word.size());
    std::transform(word.begin(), word.end(), p.lower.begin(), lowerAsciiChar);
    for (const ReadyValue& r : p.ready)
      if (AsciiWordMatches(p, p.lower, r.words.front(), r.truncated, false)) ranges.emplace_back(start, end);
    return next < places.size();
  });
}

size_t CDispDCtx::doFindHilites() {
  return FindHilites(hlBuffer, nullptr, hlBuffer.empty() ? nullptr : Prepare(), 0);
}

size_t CDispDCtx::FindHilitesAt(std::string_view entry, std::span<const size_t> places, unsigned known) {
  // The values were made ready when the places were found: a long value's
  // thousand entries with a place are not each a new look at the search.
  Prepared* ready = entry.empty() ? nullptr : candidatesReady_ ? prepared_.get() : Prepare();
  return FindHilites(entry, &places, ready, known);
}

size_t CDispDCtx::FindHilites(std::string_view entry, const std::span<const size_t>* places, Prepared* ready,
                              unsigned known) {
  hits.clear();
  if (!ready) return 0;
  Prepared& p = *ready;
  const engine::TermKeys& keys = *p.keys;
  const bool accents = p.accents;

  const bool ascii = (known & kEntryAscii) || engine::isAsciiText(entry);
  // Sequences and rich text change where words stand (entryText): only an
  // entry that is its own text is marked word by word.
  const bool ownText = field->type != FT_RICH_TEXT &&
                       ((known & kEntryWithoutEsc) || entry.find('\x1B') == std::string_view::npos);
  std::vector<std::pair<size_t, size_t>>& ranges = p.ranges;  // bytes
  ranges.clear();
  if (places && ascii && ownText && p.singleWords) {
    AsciiWordHitsAt(p, entry, *places, ranges);
  } else {
    if (ascii) {
      p.lower.resize(entry.size());
      std::transform(entry.begin(), entry.end(), p.lower.begin(), lowerAsciiChar);
      if (std::none_of(p.ready.begin(), p.ready.end(), [&](const ReadyValue& r) { return mayHold(p.lower, r); }))
        return 0;
    }
    std::string stripped;
    if (!ownText) stripped = engine::entryText(field->type, entry);
    const std::string_view text = ownText ? entry : std::string_view(stripped);
    // Exact values: the whole entry is the hit.
    std::string entryFold;
    bool folded = false;
    for (const ReadyValue& r : p.ready) {
      if (!r.whole) continue;
      if (!folded) {
        entryFold.clear();
        if (accents)
          entryFold = accentFold(keys.Strip(), text);
        else
          keys.FoldOf(text, entryFold);
        folded = true;
      }
      if (entryFold.empty()) break;
      if (r.truncated ? entryFold.starts_with(r.fold) : entryFold == r.fold) {
        hits.push_back({0, kWholeEntryHit});
        return hits.size();
      }
    }
    // Words and phrases: from the first word's start to the last word's end.
    if (text != entry) return 0;
    if (ascii)
      AsciiWordHits(p, entry, ranges);
    else
      WordHits(p, entry, ranges);
  }
  std::sort(ranges.begin(), ranges.end());
  // Joined where they overlap or touch, then counted in characters.
  size_t chars = 0, counted = 0;
  const auto charsTo = [&](size_t byte) {
    chars += ascii ? byte - counted : engine::utf8Length(entry.substr(counted, byte - counted));
    counted = byte;
    return chars;
  };
  for (size_t i = 0; i < ranges.size();) {
    size_t start = ranges[i].first, end = ranges[i].second;
    for (++i; i < ranges.size() && ranges[i].first <= end; ++i) end = std::max(end, ranges[i].second);
    const size_t from = charsTo(start), to = charsTo(end);
    // A hit of more than 65534 characters is not a word or a phrase anyone
    // searched for; it is left unmarked rather than taken for the whole entry.
    if (to - from < kWholeEntryHit) hits.push_back({static_cast<uint32_t>(from), static_cast<uint16_t>(to - from)});
  }
  return hits.size();
}

std::string CRichTextHelper::StripRTF(std::string_view rtf) { return engine::rtfPlainText(rtf); }
