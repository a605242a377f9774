// Engine validation: masks (mask.h). A mask is read character by
// character: '#' a digit, '@' a letter, '&' a letter or digit, '?' any one
// character, '*' any run of characters (none too), '\' takes the next
// character as itself; any other character stands for itself, a letter
// without regard to case.
#include "engine/src/valid/mask.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/intl.h"
#include "engine/valid.h"
#include "engine/src/utf8.h"

namespace engine {

namespace {

std::u32string decode(std::string_view text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();) out += utf8Next(text, pos);
  return out;
}

bool fits(char32_t m, bool literal, char32_t c) {
  if (!literal) {
    switch (m) {
      case '#': return u_isdigit(static_cast<UChar32>(c));
      case '@': return u_isalpha(static_cast<UChar32>(c));
      case '&': return u_isalnum(static_cast<UChar32>(c));
      case '?': return true;
      default: break;
    }
  }
  return m == c || intlToLower(m) == intlToLower(c);
}

// One piece of a mask: a character to fit, literal or not, or a run.
struct Piece {
  char32_t c;
  bool literal;
  bool run;
};

std::vector<Piece> piecesOf(const std::u32string& mask) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '\\' && i + 1 < mask.size()) pieces.push_back({mask[++i], true, false});
    else pieces.push_back({mask[i], false, mask[i] == '*'});
  }
  return pieces;
}

// Dynamic programming over (piece, character): time in proportion to the
// mask's length times the entry's, however many runs the mask has.
bool matches(const std::vector<Piece>& pieces, const std::u32string& entry) {
  // fit[j]: the pieces so far fit the first j characters.
  std::vector<char> fit(entry.size() + 1, 0), next(entry.size() + 1, 0);
  fit[0] = 1;
  for (const Piece& p : pieces) {
    std::fill(next.begin(), next.end(), 0);
    for (size_t j = 0; j <= entry.size(); ++j) {
      if (p.run) next[j] = fit[j] || (j > 0 && next[j - 1]);
      else if (j > 0) next[j] = fit[j - 1] && fits(p.c, p.literal, entry[j - 1]);
    }
    fit.swap(next);
  }
  return fit[entry.size()] != 0;
}

}  // namespace

bool maskMatches(std::string_view mask, std::string_view entry) { return matches(piecesOf(decode(mask)), decode(entry)); }

}  // namespace engine

std::string_view vMaskCharacters() { return "#@&?*"; }
