// Engine display: the display context and the search hits it finds in an
// entry.
#include "engine/display.h"

#include <algorithm>
#include <cstring>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/rich_text.h"
#include "engine/src/index/indexer.h"
#include "engine/src/index/words.h"
#include "engine/src/index/rtf_text.h"
#include "engine/src/intl_locale.h"
#include "engine/src/query/word_match.h"
#include "engine/src/utf8.h"

namespace {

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

bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Whether a value's words may stand in an entry of plain ASCII, whose words
// fold to their lower case: each must be found in it as bytes. A quick
// look that spares word breaking the entries a value cannot match.
bool mayHold(std::string_view lower, const ReadyValue& value) {
  if (value.whole) return true;
  for (const std::string& word : value.words)
    if (!isAscii(word) || lower.find(word) == std::string_view::npos) return false;
  return true;
}

// ASCII capitals of eight bytes in lower case (bytes beyond ASCII as they
// are not looked at: the caller passes only words of ASCII).
inline uint64_t lowerWord(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  // Each byte from 'A' to 'Z' gets its 0x20 bit.
  const uint64_t upper = (w + kOnes * (0x80 - 'A')) & ~(w + kOnes * (0x80 - 'Z' - 1)) & kHigh;
  return w | (upper >> 2);
}

// `text` in lower case as far as ASCII goes, eight bytes at a time where
// all eight are ASCII; where each run of bytes beyond ASCII starts is added
// to `runs`.
void lowerAscii(std::string_view text, std::string& out, std::vector<size_t>& runs) {
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  out.resize(text.size());
  const char* from = text.data();
  char* to = out.data();
  const size_t size = text.size();
  bool beyond = false;  // the byte before is beyond ASCII
  size_t i = 0;
  while (i < size) {
    // Plain ASCII, 32 bytes at a time.
    for (; i + 32 <= size; i += 32) {
      uint64_t w[4];
      std::memcpy(w, from + i, 32);
      if ((w[0] | w[1] | w[2] | w[3]) & kHigh) break;
      for (uint64_t& x : w) x = lowerWord(x);
      std::memcpy(to + i, w, 32);
      beyond = false;
    }
    // Then byte by byte up to the next 32.
    const size_t stop = std::min(size, i + 32);
    for (; i < stop; ++i) {
      const auto c = static_cast<unsigned char>(from[i]);
      if (c >= 0x80 && !beyond) runs.push_back(i);
      beyond = c >= 0x80;
      to[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
}

}  // namespace

struct CDispDCtx::Prepared {
  std::string lower;                    // scratch: an ASCII entry in lower case
  engine::Indexer* indexer = nullptr;   // the bound field's textbase's
  const engine::TermKeys* keys = nullptr;
  const CDBHeader* header = nullptr;
  uint16_t fno = 0;
  bool accents = false;                 // accents must agree (the engine option is off)
  std::vector<FLDSRCHVAL> values;       // what `ready` was made from
  std::vector<ReadyValue> ready;
  std::vector<std::pair<size_t, size_t>> places;  // scratch: an ASCII entry's words (bytes)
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
  }
  p.indexer = indexer;
  p.keys = &keys;
  return p.ready.empty() ? nullptr : &p;
}

bool CDispDCtx::FindHitCandidates(std::string_view text, std::vector<size_t>& places) {
  places.clear();
  Prepared* ready = Prepare();
  if (!ready) return true;  // nothing can be found
  Prepared& p = *ready;
  if (std::any_of(p.ready.begin(), p.ready.end(), [](const ReadyValue& r) { return r.whole; })) return false;
  // The text in lower case, and where each run beyond ASCII starts (its
  // words fold in ways bytes do not show).
  lowerAscii(text, p.lower, places);
  const std::string_view lower = p.lower;
  for (const ReadyValue& r : p.ready) {
    // A value with a word beyond ASCII is found only beyond ASCII.
    if (!std::all_of(r.words.begin(), r.words.end(), isAscii)) continue;
    const std::string& word = r.words.front();
    for (const char* at = lower.data(); (at = static_cast<const char*>(
                                             memmem(at, lower.data() + lower.size() - at, word.data(), word.size())));
         ++at)
      places.push_back(static_cast<size_t>(at - lower.data()));
  }
  std::sort(places.begin(), places.end());
  return true;
}

void CDispDCtx::WordHits(Prepared& p, std::vector<std::pair<size_t, size_t>>& ranges) {
  const std::vector<engine::Indexer::WordAt> at = p.indexer->WordsAt(fno, hlBuffer, p.accents);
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

void CDispDCtx::AsciiWordHits(Prepared& p, std::vector<std::pair<size_t, size_t>>& ranges) {
  // Plain ASCII folds to its lower case (p.lower), with accents kept or
  // not: each word is looked at where it stands, none copied. Where only
  // single words are searched for, places need not count, so only a word
  // that matches is asked whether the index files it.
  const std::string_view lower = p.lower;
  const bool phrases =
      std::any_of(p.ready.begin(), p.ready.end(), [](const ReadyValue& r) { return !r.whole && r.words.size() > 1; });
  p.places.clear();
  p.indexer->SplitWords(hlBuffer, [&](std::string_view, size_t from, size_t to) {
    if (!phrases || p.indexer->FilesWord(fno, lower.substr(from, to - from))) p.places.emplace_back(from, to);
    return true;
  });
  const auto matches = [&](size_t place, const std::string& wanted, bool stem) {
    const std::string_view word = lower.substr(p.places[place].first, p.places[place].second - p.places[place].first);
    if (engine::query::wordMatches(word, wanted, stem)) return phrases || p.indexer->FilesWord(fno, word);
    if (std::none_of(word.begin(), word.end(), [](char c) { return c == '.' || c == '_'; })) return false;
    for (std::string_view part : engine::wordParts(word))
      if (engine::query::wordMatches(part, wanted, stem) && p.indexer->FilesWord(fno, part) &&
          (phrases || p.indexer->FilesWord(fno, word)))
        return true;
    return false;
  };
  for (const ReadyValue& r : p.ready) {
    if (r.whole) continue;
    for (size_t first : engine::query::phraseAtBy(p.places.size(), r.words, r.truncated, matches))
      ranges.emplace_back(p.places[first].first, p.places[first + r.words.size() - 1].second);
  }
}

size_t CDispDCtx::doFindHilites() {
  hits.clear();
  Prepared* ready = hlBuffer.empty() ? nullptr : Prepare();
  if (!ready) return 0;
  Prepared& p = *ready;
  engine::Indexer* indexer = p.indexer;
  const engine::TermKeys& keys = *p.keys;
  const bool accents = p.accents;

  const bool ascii = isAscii(hlBuffer);
  if (ascii) {
    p.lower.assign(hlBuffer);
    for (char& c : p.lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (std::none_of(p.ready.begin(), p.ready.end(), [&](const ReadyValue& r) { return mayHold(p.lower, r); }))
      return 0;
  }
  const std::string text = engine::entryText(field->type, hlBuffer);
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
  // Sequences and rich text change where words stand, so only a buffer that
  // is its own text is marked word by word.
  if (text != hlBuffer) return 0;
  std::vector<std::pair<size_t, size_t>> ranges;  // bytes
  if (ascii)
    AsciiWordHits(p, ranges);
  else
    WordHits(p, ranges);
  std::sort(ranges.begin(), ranges.end());
  // Joined where they overlap or touch, then counted in characters.
  size_t chars = 0, counted = 0;
  const auto charsTo = [&](size_t byte) {
    chars += engine::utf8Length(std::string_view(hlBuffer).substr(counted, byte - counted));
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
