// Engine index: the strip rules of a field (STRIPSPEC, uStripStr) and the
// comparison of two entries by them (idxKeyComp).
#include "engine/strip.h"

#include "engine/header.h"
#include "engine/intl.h"
#include "engine/src/entry_values.h"
#include "engine/src/index/rtf_text.h"
#include "engine/src/index/term_keys.h"
#include "engine/src/index/words.h"
#include "engine/src/utf8.h"
#include "engine/util.h"

namespace {

constexpr char kEsc = '\x1B';
constexpr char kFs = '\x1C';

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

// The text with formatting sequences (ESC ... FS) left out and every run of
// blanks as one blank, none at the ends.
std::string plainBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == kEsc) {
      const size_t end = text.find(kFs, i);
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    const size_t at = i;
    const char32_t c = engine::utf8Next(text, i);
    if (isBlank(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out.append(text.substr(at, i - at));
  }
  return out;
}

bool filesByValue(uint8_t type) { return engine::isNumberType(type) || engine::isDateType(type); }

// Leaves out a leading article: one of the list followed by a blank, or
// one that ends in an apostrophe ("l'") followed by the word.
void dropArticle(std::string& text, const std::vector<std::string>& articles) {
  for (const std::string& article : articles) {
    const size_t chars = engine::utf8Length(article);
    const size_t end = engine::utf8Offset(text, chars);
    if (end >= text.size() || engine::foldWord(std::string_view(text).substr(0, end)) != article) continue;
    const bool elided = article.back() == '\'';
    if (!elided && text[end] != ' ') continue;
    const size_t rest = elided ? end : end + 1;
    if (rest < text.size()) {
      text.erase(0, rest);
      return;
    }
  }
}

}  // namespace

void STRIPSPEC::setStrip(const CDBHeader* header, uint8_t fieldType, uint16_t flags) {
  type = fieldType;
  indexFlags = flags;
  articles.clear();
  if (header && (flags & IF_LEADING_ARTICLES))
    for (const std::string& a : header->leadingArticles) {
      std::string folded = engine::foldWord(plainBlanks(a));
      if (!folded.empty()) articles.push_back(std::move(folded));
    }
}

std::string uStripStr(const STRIPSPEC& strip, std::string_view entry) {
  // Every entry filed comes through here: the entry is read where it
  // stands, and the text made from it is cut to length in place.
  std::string text = strip.type == FT_RICH_TEXT ? plainBlanks(engine::rtfPlainText(entry)) : plainBlanks(entry);
  // Numbers and dates file by their values: only their blanks are tidied.
  if (!filesByValue(strip.type)) {
    dropArticle(text, strip.articles);
    if (!(strip.indexFlags & IF_WORD_BY_WORD)) std::erase(text, ' ');
  }
  text.resize(engine::utf8Offset(text, kLongestTerm));
  return text;
}

int idxKeyComp(const CTX& ctx, std::string_view a, std::string_view b, int mode, uint16_t indexFlags, uint8_t type,
               int options) {
  (void)mode;
  (void)options;
  STRIPSPEC strip;
  strip.setStrip(nullptr, type, indexFlags);
  // Both texts are the caller's, read in the caller's locale.
  const engine::TermKeys keys(strip, engine::ValueReader(&ctx), engine::ValueReader(&ctx));
  engine::TermKey ka, kb;
  const bool hasA = keys.Make(a, ka), hasB = keys.Make(b, kb);
  if (!hasA || !hasB) return hasA == hasB ? 2 : (hasA ? 3 : 1);
  if (ka.fold == kb.fold) return 2;
  return ka.sortkey < kb.sortkey ? 1 : 3;
}
