// Sort orders: key names and the describing sentence.
#include "textbase/sort/sort_order_text.h"

#include <algorithm>
#include <span>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/strings.h"

namespace {

// The pieces bring their own blanks and commas, because the sentence is built by joining them with
// nothing in between.
constexpr uint16_t IDS_HIDDEN = 20739;         // "<hidden>"
constexpr uint16_t IDS_REVERSE = 20740;        // " (Rev)"
constexpr uint16_t IDS_EXPLODED = 20741;       // " (Exp)"
constexpr uint16_t IDS_EMPTIES_LAST = 20749;   // " (MT Last)"
constexpr uint16_t IDS_TEXTBASE_ORDER = 20928;   // "Use textbase sort order."
constexpr uint16_t IDS_RELEVANCE_ORDER = 33213;  // "Use relevance-ranked sort order."
constexpr uint16_t IDS_UNSORTED = 20929;         // "Do not sort records."
constexpr uint16_t IDS_SORT_BY = 20930;          // "Sort by "
constexpr uint16_t IDS_OR = 20931;               // ", or "
constexpr uint16_t IDS_MERGED_WITH = 20932;      // ", merged with "
constexpr uint16_t IDS_AND = 20933;              // ", and "
constexpr uint16_t IDS_OMITTING_EMPTIES = 20935; // ", omitting empties"
constexpr uint16_t IDS_SUBSORTING_BY = 20936;    // ", subsorting by "
constexpr uint16_t IDS_THEN = 20937;             // ", then "
constexpr uint16_t IDS_NO_SORT = 20938;          // "No sort specified."
constexpr uint16_t IDS_WILL_USE_TEXTBASE = 20939;  // " Will use textbase sort order."

// Fields a sort key never shows the name of: hidden for the password, or
// deleted.
constexpr uint16_t kUnseenField = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;

const CTX* ContextOf(const CDBHeader& header) { return header.DBCtx() ? header.DBCtx()->Ctx() : nullptr; }

// Without a context no string can be loaded and the text stays as it is, so a header without one
// yields field names alone, with no connecting words or flag marks.
void Append(const CTX* ctx, std::string& text, uint16_t id) {
  if (!ctx) return;
  std::string piece;
  wuLoadString(*ctx, piece, id);
  text += piece;
}

void AppendKey(CDBHeader& header, std::string& text, const SORTFLDID& key) {
  // A separate string is needed because admFormatSortKeyName clears its output, which would wipe
  // out the sentence so far.
  std::string name;
  admFormatSortKeyName(header, key, name);
  text += name;
}

}  // namespace

size_t admFormatSortKeyName(CDBHeader& header, const SORTFLDID& key, std::string& out) {
  out.clear();
  const CTX* ctx = ContextOf(header);
  CDBCtx* db = header.DBCtx();
  bool seen = false;
  if (key.linkField != 0) {
    seen = db && lnkTestFieldAccess(*db, key.field, key.linkField) && lnkGetLinkFieldName(*db, key.field, key.linkField, out);
    // An unreachable linked field is an expected case answered with the hidden text, so its error
    // must not linger in the context.
    if (!seen && db) db->ErrorDesc().Clear();
  } else if (const FLDDEF* field = header.Field(key.field); field && !(field->flags & kUnseenField)) {
    out = field->name;
    seen = true;
  }
  if (!seen) {
    // The failed link lookup may have left something in `out`.
    out.clear();
    Append(ctx, out, IDS_HIDDEN);
  }
  // The flag marks follow a hidden name as well. Flags 5 on Author give "Author (Rev) (MT Last)".
  if (key.flags & SORTF_REVERSE) Append(ctx, out, IDS_REVERSE);
  if (key.flags & SORTF_EXPLODED) Append(ctx, out, IDS_EXPLODED);
  if (key.flags & SORTF_EMPTIES_LAST) Append(ctx, out, IDS_EMPTIES_LAST);
  return out.size();
}

std::string admDescribeSortSpec(CDBHeader& header, const SORTDESC& sortOrder) {
  const CTX* ctx = ContextOf(header);
  std::string text;
  // These three kinds return at once, so any keys still stored in the sort order are not
  // mentioned. The remaining kinds are described by their keys.
  switch (sortOrder.kind) {
    case SORTK_TEXTBASE: Append(ctx, text, IDS_TEXTBASE_ORDER); return text;
    case SORTK_RELEVANCE: Append(ctx, text, IDS_RELEVANCE_ORDER); return text;
    case SORTK_UNSORTED: Append(ctx, text, IDS_UNSORTED); return text;
    default: break;
  }
  // The stored counts are capped at the array sizes here and below, so an oversized count cannot
  // lead past the end.
  const size_t keys = std::min<size_t>(sortOrder.keyCount, SORTDESC::kMaxKeys);
  if (keys == 0) {
    Append(ctx, text, IDS_NO_SORT);
    SORTDESC textbaseOrder;
    // The addition appears only if the textbase's packed order unpacks and has at least one key.
    if (textbaseOrder.Unpack(header.defaultSort) && textbaseOrder.keyCount > 0)
      Append(ctx, text, IDS_WILL_USE_TEXTBASE);
    return text;
  }
  Append(ctx, text, IDS_SORT_BY);
  AppendKey(header, text, sortOrder.keys[0]);
  const size_t alternates = std::min<size_t>(sortOrder.alternateCount, SORTDESC::kMaxAlternates);
  // Alternates and interfile keys belong to the first key and so come before the subsorts: "Sort
  // by Title, or Author, merged with Editor, and Translator, subsorting by Date, then Place".
  for (const SORTFLDID& key : std::span(sortOrder.alternates).first(alternates)) {
    Append(ctx, text, IDS_OR);
    AppendKey(header, text, key);
  }
  const size_t interfile = std::min<size_t>(sortOrder.interfileCount, SORTDESC::kMaxInterfile);
  for (size_t i = 0; i < interfile; ++i) {
    Append(ctx, text, i == 0 ? IDS_MERGED_WITH : IDS_AND);
    AppendKey(header, text, sortOrder.interfile[i]);
  }
  if (sortOrder.kind == SORTK_FIELDS_OMIT) Append(ctx, text, IDS_OMITTING_EMPTIES);
  // Starts at 1 because key 0 opened the sentence; the first subsort gets its own lead-in and
  // later ones are joined by "then".
  for (size_t i = 1; i < keys; ++i) {
    Append(ctx, text, i == 1 ? IDS_SUBSORTING_BY : IDS_THEN);
    AppendKey(header, text, sortOrder.keys[i]);
  }
  return text;
}
