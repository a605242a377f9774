// Engine display: the display context and the search hits it finds in an
// entry.
#include "engine/display.h"

#include <algorithm>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/rich_text.h"
#include "engine/src/index/indexer.h"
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

}  // namespace

struct CDispDCtx::Prepared {
  std::string lower;                    // scratch: an ASCII entry in lower case
  const CDBHeader* header = nullptr;
  uint16_t fno = 0;
  bool accents = false;                 // accents must agree (the engine option is off)
  std::vector<FLDSRCHVAL> values;       // what `ready` was made from
  std::vector<ReadyValue> ready;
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

size_t CDispDCtx::doFindHilites() {
  hits.clear();
  CDBHeader* header = fieldHeader_;
  engine::Indexer* indexer = header ? engine::indexerOf(*header) : nullptr;
  if (!field || !indexer || hitValues.empty() || hlBuffer.empty()) return 0;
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
  if (p.ready.empty()) return 0;

  if (isAscii(hlBuffer)) {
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
  const std::vector<engine::Indexer::WordAt> at = indexer->WordsAt(fno, hlBuffer, accents);
  if (at.empty()) return 0;
  engine::EntryWords words;  // by place: the word, then its parts
  words.reserve(at.size());
  for (const auto& w : at) {
    words.push_back({w.word});
    words.back().insert(words.back().end(), w.parts.begin(), w.parts.end());
  }
  std::vector<std::pair<size_t, size_t>> ranges;  // bytes
  for (const ReadyValue& r : p.ready) {
    if (r.whole) continue;
    for (size_t first : engine::query::phraseAt(words, r.words, r.truncated))
      ranges.emplace_back(at[first].start, at[first + r.words.size() - 1].end);
  }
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
