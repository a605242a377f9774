// Engine import and export: the delimiter tokens of delimited text files
// and the field references of export and import field lists.
//
// A token is kept in its internal form (the characters written or read)
// and shown and stored in its external form, where the characters a user
// cannot type or see are named: "{SPACE}", "{TAB}", "{CR}", "{LF}", and
// "{NONE}" for the empty token (string-table entries 352 to 356, so the
// names follow the context's language). A table holds one entry per token
// id and a last entry of id 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CTX;

// Token ids.
enum : uint16_t {
  IETOK_RECORD_SEP = 16,   // ends a record
  IETOK_FIELD_SEP = 17,    // between the fields of a record
  IETOK_ENTRY_SEP = 18,    // between the entries of a field
  IETOK_QUOTE_OPEN = 19,   // before a value
  IETOK_QUOTE_CLOSE = 20,  // after a value: always a copy of IETOK_QUOTE_OPEN
  IETOK_COMMENT = 21,      // starts a comment line (import only)
};

// The string-table ids of the external names.
enum : uint16_t {
  IDS_TOKEN_SPACE = 352,
  IDS_TOKEN_TAB = 353,
  IDS_TOKEN_CR = 354,
  IDS_TOKEN_LF = 355,
  IDS_TOKEN_NONE = 356,
};

struct IMPEXP_ASC_TOKEN {
  static constexpr size_t kMaxChars = 49;  // characters of the internal form
  uint16_t id = 0;      // IETOK_*; 0 ends a table
  std::string text;     // internal form, at most kMaxChars characters (UTF-8)
  int16_t length = 0;   // bytes of text

  // Sets the text, cut at a whole character after kMaxChars characters.
  void Set(std::string_view internal);
};

constexpr size_t kImpExpTokenCount = 7;  // six tokens and the ending entry
using IMPEXP_TOKEN_TABLE = std::array<IMPEXP_ASC_TOKEN, kImpExpTokenCount>;

// Fills a table with the defaults: record "{CR}{LF}", field ",", entry "|",
// quotes '"', comment "!".
void ieInitCommaDLTokenTable(const CTX& ctx, IMPEXP_TOKEN_TABLE& table);
// The entry of an id; null when the table has none.
IMPEXP_ASC_TOKEN* ieFindImpExpCommaDLToken(IMPEXP_TOKEN_TABLE& table, uint16_t id);
const IMPEXP_ASC_TOKEN* ieFindImpExpCommaDLToken(const IMPEXP_TOKEN_TABLE& table, uint16_t id);

// Internal to external form: space, tab, CR and LF by their names, every
// other character as it is; an empty token is "{NONE}".
void ieIntTokToExtTok(const CTX& ctx, std::string_view internal, std::string& external);
// External to internal form: the names (in any letter case) become their
// characters, "{NONE}" nothing; other text, a brace that starts no name
// included, is taken as it is.
void ieExtTokToIntTok(const CTX& ctx, std::string_view external, std::string& internal);

// A field reference of an export or import field list: a field of the
// textbase itself (link 0), or field `field` of the textbase that the own
// link field `link` points to. A list ends at the first entry whose field
// is 0.
struct FLDSPEC {
  uint16_t field = 0;
  uint16_t link = 0;
  bool operator==(const FLDSPEC&) const = default;
};
