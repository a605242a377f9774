// The field types' table: list order, capabilities and pages.
#include "admin/field_types.h"

#include <array>

#include "engine/errors.h"
#include "engine/header.h"
#include "engine/xlist.h"

const uint8_t admFieldTypeCodes[] = {FT_TEXT,      FT_NUMBER, FT_DATE,          FT_AUTO_NUMBER, FT_AUTO_DATE,
                                     FT_AUTO_ID,   FT_COMP_NUMBER, FT_COMP_DATE, FT_IMAGE,       FT_LINK,
                                     FT_CODE,      FT_UDC,    FT_ACCESS_CONTROL, FT_CALL_NUMBER, FT_RICH_TEXT,
                                     0};

namespace {

// Five bytes per code 0-16: strict, trailing, substitution, validation
// list, range and mask.
constexpr std::array<std::array<uint8_t, 5>, 17> kCapabilities = {{
    {0, 0, 0, 0, 0},  // 0
    {0, 0, 1, 1, 1},  // 1 Text
    {0, 0, 0, 0, 0},  // 2 unused
    {1, 1, 1, 0, 1},  // 3 Number
    {1, 1, 0, 0, 1},  // 4 Date
    {0, 0, 0, 0, 0},  // 5 Computed Number
    {0, 0, 0, 0, 0},  // 6 Computed Date
    {0, 0, 1, 0, 0},  // 7 Image
    {0, 1, 0, 0, 0},  // 8 UDC
    {1, 0, 1, 0, 0},  // 9 Link
    {0, 0, 0, 0, 0},  // 10 Automatic Number
    {0, 0, 0, 0, 0},  // 11 Automatic Date
    {0, 0, 1, 1, 1},  // 12 Code
    {0, 0, 0, 0, 1},  // 13 Automatic ID
    {0, 0, 0, 1, 0},  // 14 Access Control
    {0, 0, 1, 0, 1},  // 15 Call Number
    {0, 0, 0, 0, 0},  // 16 Rich Text
}};

}  // namespace

bool admTypeAllows(uint8_t code, int capability) {
  if (code >= kCapabilities.size() || capability < 0 || capability > 4) return false;
  return kCapabilities[code][static_cast<size_t>(capability)] != 0;
}

unsigned admTypePageTemplate(uint8_t code) {
  switch (code) {
    case FT_TEXT:
    case FT_NUMBER:
    case FT_IMAGE:
    case FT_CODE:
    case FT_CALL_NUMBER: return 2799;
    case FT_COMP_NUMBER: return 2783;
    case FT_COMP_DATE: return 2782;
    case FT_LINK: return 2784;
    case FT_AUTO_NUMBER: return 2781;
    case FT_AUTO_DATE: return 2780;
    default: return 0;
  }
}

int admFieldTypePosition(uint8_t code) {
  for (int i = 0; admFieldTypeCodes[i] != 0; ++i) {
    if (admFieldTypeCodes[i] == code) return i;
  }
  return -1;
}

bool admTypeHasValidation(uint8_t code) {
  return code != FT_COMP_NUMBER && code != FT_COMP_DATE && code != FT_IMAGE && code != FT_AUTO_NUMBER &&
         code != FT_AUTO_DATE;
}

bool admFieldListEmpty(CDBHeader& header, int kind, uint16_t fno) {
  CXlist list;
  if (list.RedirectList(&header, kind, fno) != ST_OK || list.LoadFromStart() != ST_OK) return true;
  return list.WholeCount() == 0 && list.LoadedCount() == 0;
}

bool admTypeOffersFiling(uint8_t code) {
  switch (code) {
    case FT_TEXT:
    case FT_NUMBER:
    case FT_DATE:
    case FT_IMAGE:
    case FT_UDC:
    case FT_LINK:
    case FT_AUTO_ID:
    case FT_ACCESS_CONTROL:
    case FT_RICH_TEXT: return true;
    default: return false;
  }
}

uint16_t admIndexFlagsForType(uint16_t old, uint8_t code) {
  const uint16_t defaults = dbDefaultIndexFlags(code);
  const bool termFixed = code == FT_LINK || code == FT_AUTO_ID || code == FT_ACCESS_CONTROL;
  uint16_t kept = old & (IF_TERM | IF_WORD);
  if (termFixed) kept = static_cast<uint16_t>((kept & ~IF_TERM) | (defaults & IF_TERM));
  if (kept & IF_TERM) {
    if (!(old & IF_TERM)) {
      // A term index the type makes: filed as the type files it.
      kept |= defaults & (IF_WORD_BY_WORD | IF_LEADING_ARTICLES | IF_NUMERIC);
    } else {
      // Word by word and numeric filing stay as they were (a type that does
      // not offer them decides them itself); leading articles only where
      // the type offers them.
      kept |= old & (IF_WORD_BY_WORD | IF_NUMERIC);
      const bool articles = code == FT_TEXT || code == FT_AUTO_ID || code == FT_ACCESS_CONTROL || code == FT_RICH_TEXT;
      if (articles) kept |= old & IF_LEADING_ARTICLES;
    }
  }
  // Stop words stay with the word index, but for an image's file names.
  if ((kept & IF_WORD) && code != FT_IMAGE) kept |= old & IF_STOP_WORDS;
  return kept;
}

uint16_t admIndexChoicesDropped(uint16_t before, uint16_t after) {
  return before & static_cast<uint16_t>(~after) & (IF_TERM | IF_WORD | IF_LEADING_ARTICLES | IF_STOP_WORDS);
}
