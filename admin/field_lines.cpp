// Field lines and the helpers around them.
#include "admin/field_lines.h"

#include <algorithm>

#include "engine/header.h"
#include "engine/strings.h"
#include "engine/util.h"

namespace {

// Builds the one-line text that describes a field, and finds a field that is not deleted. A line
// is the field's name followed by six marks, each derived from the field's definition and loaded
// as a string resource through one append helper. Functions keep no state between calls; results
// go into the caller's string or the return value.
constexpr uint16_t IDS_WORD_MARK = 20512;       // "W"
constexpr uint16_t IDS_TERM_MARK = 20513;       // "T"
constexpr uint16_t IDS_TERM_WORD_MARK = 20514;  // "TW"
constexpr uint16_t IDS_VALID_MARK = 20515;      // "Valid"
constexpr uint16_t IDS_SUBST_MARK = 20516;      // "Subst"
constexpr uint16_t IDS_SPECIAL_MARK = 20517;    // "Spc"
constexpr uint16_t IDS_DELETED = 20518;         // "<Deleted>"
constexpr uint16_t IDS_THES_MARK = 20519;       // "Thes"
constexpr uint16_t IDS_SHORT_TYPE_BASE = 21248; // + type code: "Text", "Number", ...

// The default index flags of a type hold the word index's filing in the
// high byte and the term index's in the low byte.
constexpr uint16_t kTermPart = 0x00FF;
constexpr uint16_t kWordPart = 0xFF00;

// True when even one wanted bit is missing: flags 0x01 against wanted 0x03 gives true. Extra bits
// don't matter, and wanted 0 gives false.
bool Lacks(uint16_t flags, uint16_t wanted) { return (flags & wanted) != wanted; }

}  // namespace

// Each half of the type's defaults counts only while its index is on, so a field without indexes
// is never special.
bool admHasSpecialFiling(const FLDDEF& field) {
  const uint16_t defaults = dbDefaultIndexFlags(field.type);
  const bool term = (field.indexFlags & IF_TERM) != 0;
  const bool word = (field.indexFlags & IF_WORD) != 0;
  return (term && Lacks(field.indexFlags, defaults & kTermPart)) ||
         (word && Lacks(field.indexFlags, defaults & kWordPart));
}

namespace {

uint16_t IndexMark(const FLDDEF& field) {
  const bool term = (field.indexFlags & IF_TERM) != 0;
  const bool word = (field.indexFlags & IF_WORD) != 0;
  if (term && word) return IDS_TERM_WORD_MARK;
  if (term) return IDS_TERM_MARK;
  if (word) return IDS_WORD_MARK;
  return 0;
}

// The separator goes in even for id 0, so an absent mark leaves an empty column and later marks
// keep their position.
void AppendColumn(const CTX& ctx, std::string& out, char separator, uint16_t id) {
  out += separator;
  if (id != 0) admAppendStringId(ctx, out, id, true);
}

}  // namespace

size_t admFormatFieldLine(const CTX& ctx, const CDBHeader& header, uint16_t fno, std::string& out, bool tabs) {
  out.clear();
  const FLDDEF* field = header.Field(fno);
  if (!field) return 0;
  // A deleted field's line is this text alone, without separators or columns.
  if (field->Gone()) return admAppendStringId(ctx, out, IDS_DELETED, false);
  const char separator = tabs ? '\t' : ' ';
  out = field->name;
  AppendColumn(ctx, out, separator, static_cast<uint16_t>(IDS_SHORT_TYPE_BASE + field->type));
  AppendColumn(ctx, out, separator, IndexMark(*field));
  // A validation record whose flags are 0 shows no mark, just like a null one.
  AppendColumn(ctx, out, separator, field->valid && field->valid->flags != 0 ? IDS_VALID_MARK : 0);
  AppendColumn(ctx, out, separator, (field->flags & FF_SUBSTITUTION) ? IDS_SUBST_MARK : 0);
  AppendColumn(ctx, out, separator, admHasSpecialFiling(*field) ? IDS_SPECIAL_MARK : 0);
  AppendColumn(ctx, out, separator, field->getFldThesaurus() ? IDS_THES_MARK : 0);
  return out.size();
}

// Searches upward from start, then downward below it: start 5 of 8 tries 5 to 8, then 4 to 1.
// Returns 0 when all are deleted.
uint16_t admFirstLiveField(const CDBHeader& header, uint16_t start) {
  const int count = header.FieldCount();
  for (int fno = std::max<int>(start, 1); fno <= count; ++fno)
    if (!header.Field(static_cast<uint16_t>(fno))->Gone()) return static_cast<uint16_t>(fno);
  for (int fno = std::min<int>(start - 1, count); fno >= 1; --fno)
    if (!header.Field(static_cast<uint16_t>(fno))->Gone()) return static_cast<uint16_t>(fno);
  return 0;
}

// Returns the length of the whole text, not of the part added.
size_t admAppendStringId(const CTX& ctx, std::string& text, uint16_t id, bool append) {
  std::string loaded;
  wuLoadString(ctx, loaded, id);
  if (!append) text.clear();
  text += uCopyChars(loaded, kAppendedStringChars);
  return text.size();
}

std::string admLoadString(const CTX& ctx, uint16_t id) {
  std::string text;
  wuLoadString(ctx, text, id);
  return text;
}
