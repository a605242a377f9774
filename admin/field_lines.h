// The one-line description of a field that every field list of the
// structure dialogs and the definition dump shows: name, short type name,
// index mark and the marks of what the field carries, in columns:
//
//   "Title\tText\tTW\t\tSubst\tSpc\tThes"
//
// and the small helpers around field numbers and string-table texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CDBHeader;
struct FLDDEF;
class CTX;

// Writes field `fno`'s line into `out` and answers its length in bytes. The
// columns are separated by tabs with `tabs`, else by blanks. A deleted entry
// (or a deleted field whose data is still stored) is "<Deleted>" alone.
// The columns after the type: "TW", "T" or "W" by the indexes; "Valid" for
// a validation record with a flag set; "Subst" for a substitution list;
// "Spc" for an index that files differently from its type's default;
// "Thes" for a bound thesaurus. An empty column stays empty.
size_t admFormatFieldLine(const CTX& ctx, const CDBHeader& header, uint16_t fno, std::string& out, bool tabs);

// The term or word index files otherwise than the field type's default
// (dbDefaultIndexFlags) does: the "Spc" mark and the information text's
// Special Filing line.
bool admHasSpecialFiling(const FLDDEF& field);

// The first live field (neither deleted nor deleted with data) from `start`
// upward, else the last live field below `start`; 0 when there is none.
uint16_t admFirstLiveField(const CDBHeader& header, uint16_t start);

// The most characters admAppendStringId takes of a string-table text.
constexpr size_t kAppendedStringChars = 51;

// Loads string `id` (at most 51 characters of it) and appends it to
// `text`, or with `append` false puts it in place of `text`. Answers the
// text's length in bytes.
size_t admAppendStringId(const CTX& ctx, std::string& text, uint16_t id, bool append);
// String `id` of the table, whole (empty when the table lacks it).
std::string admLoadString(const CTX& ctx, uint16_t id);
