// Engine index: the strip rules of a field, by which its entries are filed
// in the term index, matched by exact-term searches, compared by the
// editing and batch tools, and ordered by sorts.
//
// Stripping gives an entry's filing text: formatting sequences left out
// and a rich-text value reduced to its text; blanks, tabs, line breaks and
// no-break spaces read as one blank, none at either end; a leading article
// of the textbase's list left out (index flag IF_LEADING_ARTICLES); and,
// without IF_WORD_BY_WORD, no blanks at all (letter-by-letter filing:
// "New York" files as "NewYork", beside "Newark"). At most 250 characters
// are kept. Case and accents stay: they are folded by the comparisons.
//
// Numbers (Number, Computed Number, Automatic Number) and dates (Date,
// Computed Date, Automatic Date) are compared by their values; text fields
// with IF_NUMERIC compare runs of digits by their values ("Part 9" before
// "Part 10").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDBHeader;
class CTX;

// The longest filing text of an entry, in characters.
constexpr size_t kLongestTerm = 250;

struct STRIPSPEC {
  uint8_t type = 1;              // field type (FT_*)
  uint16_t indexFlags = 0;       // IF_* of the field
  std::vector<std::string> articles;  // the leading articles, folded (with IF_LEADING_ARTICLES)

  // Takes the rules of a field of `type` with `indexFlags`; the header
  // gives the leading articles (none without a header).
  void setStrip(const CDBHeader* header, uint8_t type, uint16_t indexFlags);
};

// The filing text of an entry under the rules; empty when nothing is left.
std::string uStripStr(const STRIPSPEC& strip, std::string_view entry);

// Compares two texts as a field with these index flags and type files
// them (both are stripped by its rules; the leading articles are not
// known here): 1 `a` files before `b`, 2 they file as the same term (case
// and accents aside), 3 after. `mode` and `options` are accepted for the
// callers and change nothing.
int idxKeyComp(const CTX& ctx, std::string_view a, std::string_view b, int mode, uint16_t indexFlags, uint8_t type,
               int options);
