// Engine import and export: delimiter tokens (impexp.h).
#include "engine/impexp.h"

#include "engine/strings.h"
#include <cctype>

namespace {

struct TokenName {
  uint16_t stringId;
  const char* fallback;  // when the string table lacks the entry
  const char* character;
};
constexpr TokenName kNames[] = {
    {IDS_TOKEN_SPACE, "{SPACE}", " "},
    {IDS_TOKEN_TAB, "{TAB}", "\t"},
    {IDS_TOKEN_CR, "{CR}", "\r"},
    {IDS_TOKEN_LF, "{LF}", "\n"},
};

// The result must not be empty: an empty name would match at every position in ieExtTokToIntTok
// without moving it forward.
std::string NameOf(const CTX& ctx, uint16_t id, const char* fallback) {
  std::string name;
  if (wuLoadString(ctx, name, id) != ST_OK || name.empty()) name = fallback;
  return name;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // std::tolower is undefined for negative values, which a plain char can give for UTF-8 bytes.
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

}  // namespace

// Cuts at kMaxChars characters, never inside a UTF-8 sequence, while length counts bytes: "é" is
// one character but gives length 2.
void IMPEXP_ASC_TOKEN::Set(std::string_view internal) {
  size_t bytes = 0;
  size_t chars = 0;
  while (bytes < internal.size() && chars < kMaxChars) {
    ++bytes;
    while (bytes < internal.size() && (static_cast<unsigned char>(internal[bytes]) & 0xC0) == 0x80) ++bytes;
    ++chars;
  }
  text.assign(internal.substr(0, bytes));
  length = static_cast<int16_t>(text.size());
}

void ieInitCommaDLTokenTable(const CTX&, IMPEXP_TOKEN_TABLE& table) {
  const std::pair<uint16_t, const char*> defaults[] = {
      {IETOK_RECORD_SEP, "\r\n"}, {IETOK_FIELD_SEP, ","},     {IETOK_ENTRY_SEP, "|"}, {IETOK_QUOTE_OPEN, "\""},
      {IETOK_QUOTE_CLOSE, "\""}, {IETOK_COMMENT, "!"},       {0, ""}};
  // The defaults are indexed by table position, so the table may hold at most seven entries.
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].id = defaults[i].first;
    table[i].Set(defaults[i].second);
  }
}

IMPEXP_ASC_TOKEN* ieFindImpExpCommaDLToken(IMPEXP_TOKEN_TABLE& table, uint16_t id) {
  // Id 0 marks the unused last slot, so a search for 0 finds nothing.
  for (IMPEXP_ASC_TOKEN& token : table)
    if (token.id == id && id != 0) return &token;
  return nullptr;
}

const IMPEXP_ASC_TOKEN* ieFindImpExpCommaDLToken(const IMPEXP_TOKEN_TABLE& table, uint16_t id) {
  return ieFindImpExpCommaDLToken(const_cast<IMPEXP_TOKEN_TABLE&>(table), id);
}

// Spells out blanks and control characters so that they can be seen: "\r\n" becomes "{CR}{LF}"
// when the fallback names apply. An empty token becomes the none name.
void ieIntTokToExtTok(const CTX& ctx, std::string_view internal, std::string& external) {
  external.clear();
  if (internal.empty()) {
    external = NameOf(ctx, IDS_TOKEN_NONE, "{NONE}");
    return;
  }
  for (char c : internal) {
    const TokenName* named = nullptr;
    for (const TokenName& name : kNames)
      if (c == name.character[0]) named = &name;
    if (named)
      external += NameOf(ctx, named->stringId, named->fallback);
    else
      external += c;
  }
}

// Reverses ieIntTokToExtTok, ignoring the case of names: with the fallbacks, "{tab}|" gives a tab
// and a bar. Text that matches no name is copied byte by byte.
void ieExtTokToIntTok(const CTX& ctx, std::string_view external, std::string& internal) {
  internal.clear();
  const std::string none = NameOf(ctx, IDS_TOKEN_NONE, "{NONE}");
  size_t i = 0;
  while (i < external.size()) {
    bool matched = false;
    for (const TokenName& name : kNames) {
      const std::string text = NameOf(ctx, name.stringId, name.fallback);
      if (StartsWithNoCase(external.substr(i), text)) {
        internal += name.character;
        i += text.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // The none name adds nothing, so on its own it yields an empty token.
    if (StartsWithNoCase(external.substr(i), none)) {
      i += none.size();
      continue;
    }
    internal += external[i++];
  }
}
