// The operation rules of batch modify on one value: insert before, insert
// after, replace, delete and text replace, each on the selected entries,
// with the ranges of what it put in.
#include "editing/batch/batch_operation.h"

#include <algorithm>
#include <vector>

#include "editing/batch/batch_records.h"
#include "editing/batch_mod_data.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/strip.h"
#include "engine/util.h"

namespace {

// It takes one character and one byte, so stepping over it adds 1 to a character position and to a
// byte offset alike.
constexpr char kSeparator = '\x1F';
// The characters of an entry that Matching compares.
constexpr size_t kComparedChars = 500;

// Positions, lengths and change ranges in a value count characters, while std::string counts
// bytes; this is the bridge between them.
int32_t Chars(std::string_view text) { return static_cast<int32_t>(uCharCount(text)); }

// One entry: its characters [start, end) and its bytes [from, to).
struct Entry {
  int32_t start = 0, end = 0;
  size_t from = 0, to = 0;
};

// The entries of a value, read in one pass (an empty value has one empty
// entry).
std::vector<Entry> EntriesOf(const std::string& data) {
  std::vector<Entry> out;
  Entry entry;
  int32_t at = 0;
  // `at` counts characters and `i` bytes. `at` moves on at the end of each turn, for a separator
  // too, which is why the next entry starts at `at + 1`. With | as the separator, "ab|c" gives the
  // entries [0,2) and [3,4).
  for (size_t i = 0; i < data.size(); ++at) {
    if (data[i] == kSeparator) {
      entry.end = at;
      entry.to = i;
      out.push_back(entry);
      ++i;
      entry.start = at + 1;
      entry.from = i;
    } else {
      uNextChar(data, i);
    }
  }
  // The last entry has no separator to close it, so it is added here. The list therefore has at
  // least one entry, and callers use front() and back() without a test; a value ending in a
  // separator gets an empty last entry.
  entry.end = at;
  entry.to = data.size();
  out.push_back(entry);
  return out;
}

int32_t LengthOf(const CBatchModData& value) { return static_cast<int32_t>(value.getRawDataLength()); }

void Insert(CBatchModData& value, int32_t at, std::string_view text) {
  value.insertRawData(static_cast<size_t>(at), text, uCharCount(text));
}

void Replace(CBatchModData& value, int32_t start, int32_t end, std::string_view text) {
  value.replaceRawData(static_cast<size_t>(start), static_cast<size_t>(end - start), text, uCharCount(text));
}

void Remove(CBatchModData& value, int32_t start, int32_t end) { Replace(value, start, end, {}); }

bool HasEntryMark(std::string_view text) { return text.find(kBatchEntryPlaceholder) != std::string_view::npos; }

// The filing rules of a field.
STRIPSPEC StripOf(const CDBHeader* header, uint16_t fno) {
  // Without a header or a field definition the rules are those of a text field with no index
  // flags.
  const FLDDEF* field = header ? header->Field(fno) : nullptr;
  STRIPSPEC strip;
  strip.setStrip(header, field ? field->type : uint8_t{FT_TEXT}, field ? field->indexFlags : uint16_t{0});
  return strip;
}

std::string FirstChars(std::string text, size_t chars) {
  // The cut falls on a character boundary, so a character of several bytes is not split.
  text.resize(uCharOffset(text, chars));
  return text;
}

// --- the operations ---

void Delete(const BATCHMODDESC& desc, CBatchModData& value) {
  const int32_t n = LengthOf(value);
  if (n == 0) return;
  const std::vector<Entry> entries = EntriesOf(value.getData());
  switch (desc.selCode) {
    case BMSEL_ALL:
      Remove(value, 0, n);
      break;
    case BMSEL_FIRST:
      // The separator after the entry goes with it, or the value would begin with an empty entry:
      // "a|b|c" loses [0,2) and leaves "b|c".
      Remove(value, 0, entries.size() > 1 ? entries.front().end + 1 : n);
      break;
    case BMSEL_LAST:
      // Here the separator before the entry goes: in "a|b|c" the last entry starts at 4, so [3,5)
      // is removed and "a|b" stays.
      Remove(value, entries.size() > 1 ? entries.back().start - 1 : 0, n);
      break;
    case BMSEL_MATCHING: {
      int32_t from = 0, start = 0, end = 0;
      // Each removal shifts the rest, so the entries are read anew on each turn. In "a|x|b" with x
      // matching, [2,4) goes and the search resumes at 2, where b now starts. In "a|x" the match
      // ends the value, so [1,3) goes and the search stops.
      while (LengthOf(value) > 0 && edtFindMatchingEntry(desc, value, from, start, end)) {
        const int32_t length = LengthOf(value);
        if (end < length) Remove(value, start, end + 1);
        else Remove(value, start > 0 ? start - 1 : 0, length);
        from = start;
        if (from >= LengthOf(value)) break;
      }
      break;
    }
    default:
      break;
  }
}

// The new entry (with its separator) or the source's entries before the
// selected entry.
void InsertBefore(const BATCHMODDESC& desc, CBatchModData& value, const std::string& source) {
  const int32_t n = LengthOf(value);
  int32_t at = 0;
  if (desc.selCode == BMSEL_LAST) {
    at = EntriesOf(value.getData()).back().start;
  } else if (desc.selCode == BMSEL_MATCHING) {
    int32_t end = 0;
    // With no match the value stays unmodified; if that holds for all values, the record is
    // counted as text not found.
    if (!edtFindMatchingEntry(desc, value, 0, at, end)) return;
  }
  if (desc.opCode == BMOP_INSERT) {
    // replaceWith is the new entry and its separator.
    if (n == 0) {
      // An empty value has no entry to part from the new one, so the separator at the end is
      // dropped.
      const std::string entry = desc.replaceWith.substr(0, desc.replaceWith.size() - 1);
      Insert(value, at, entry);
      value.AddChangeRange(at, desc.replaceLen - 1);
    } else {
      Insert(value, at, desc.replaceWith);
      // replaceLen includes the separator, which is left out of the range to be validated.
      value.AddChangeRange(at, desc.replaceLen - 1);
    }
    return;
  }
  if (source.empty()) return;
  Insert(value, at, n == 0 ? source : source + kSeparator);
  // The source may hold several entries, so its ranges are made entry by entry; the added
  // separator is not counted.
  value.AddEntryRanges(at, Chars(source));
}

// The new entry (with its separator) or the source's entries after the
// selected entry.
void InsertAfter(const BATCHMODDESC& desc, CBatchModData& value, const std::string& source) {
  const int32_t n = LengthOf(value);
  // The end of the value serves Last, and All as well.
  int32_t at = n;
  if (desc.selCode == BMSEL_FIRST || desc.selCode == BMSEL_MATCHING) {
    if (desc.selCode == BMSEL_FIRST) {
      at = n == 0 ? 0 : EntriesOf(value.getData()).front().end;
    } else {
      int32_t start = 0;
      if (!edtFindMatchingEntry(desc, value, 0, start, at)) return;
    }
    // An entry ended by a separator that ends the value counts as the last.
    if (n > 0 && at == n - 1) at = n;
  }
  if (desc.opCode == BMOP_APPEND) {
    // replaceWith is the separator and the new entry.
    if (n == 0) Insert(value, at, std::string_view(desc.replaceWith).substr(1));
    else Insert(value, at, desc.replaceWith);
    // The range begins after the separator. Appending "bc" to "a" gives "a|bc" with replaceLen 3,
    // so the range starts at 2 and is 2 long.
    value.AddChangeRange(n == 0 ? at : at + 1, desc.replaceLen - 1);
    return;
  }
  if (source.empty()) return;
  if (n == 0) {
    Insert(value, at, source);
    value.AddEntryRanges(at, Chars(source));
  } else {
    Insert(value, at, kSeparator + source);
    value.AddEntryRanges(at + 1, Chars(source));
  }
}

// The selected entries replaced by the new entry or the source's entries.
void ReplaceEntries(const BATCHMODDESC& desc, CBatchModData& value, const std::string& source) {
  const bool copy = desc.opCode != BMOP_SUBSTITUTE;
  // A new entry with the placeholder keeps the old text and puts the rest around it. This holds
  // for a typed entry; in a copied source the placeholder is plain text.
  if (!copy && HasEntryMark(desc.replaceWith)) {
    if (LengthOf(value) > 0) edtBatchWrapEntries(desc, value);
    return;
  }
  if (copy && source.empty()) return;
  const std::string& text = copy ? source : desc.replaceWith;
  const int32_t textLength = copy ? Chars(source) : desc.replaceLen;
  const auto put = [&](int32_t start, int32_t end) {
    Replace(value, start, end, text);
    if (copy) value.AddEntryRanges(start, textLength);
    else value.AddChangeRange(start, textLength);
  };
  // An empty value is not refused: it has one empty entry, so All, First and Last put the text
  // into it, while Matching finds nothing.
  const int32_t n = LengthOf(value);
  const std::vector<Entry> entries = EntriesOf(value.getData());
  switch (desc.selCode) {
    case BMSEL_ALL:
      put(0, n);
      break;
    case BMSEL_FIRST:
      // When nothing but a separator follows the first entry, it is replaced too: "a|" becomes the
      // new text alone, without an empty entry after it.
      put(0, entries.front().end == n - 1 ? n : entries.front().end);
      break;
    case BMSEL_LAST:
      put(entries.back().start, n);
      break;
    case BMSEL_MATCHING: {
      int32_t from = 0, start = 0, end = 0;
      while (edtFindMatchingEntry(desc, value, from, start, end)) {
        if (end == LengthOf(value) - 1) end = LengthOf(value);
        put(start, end);
        // Go on only where a separator follows what was put in.
        const int32_t after = start + textLength;
        if (after >= LengthOf(value) || value.getDataChar(static_cast<size_t>(after)) != U'\x1F') break;
        // The search resumes behind the new text, so a new entry that itself matches is not
        // replaced again and the loop ends. With "x|b|x" and "new" for x, the value becomes
        // "new|b|x" and the search goes on at 4.
        from = after + 1;
      }
      break;
    }
    default:
      break;
  }
}

// Every occurrence of the find text replaced by the new text.
void ReplaceText(const BATCHMODDESC& desc, CBatchModData& value) {
  const bool matchCase = (desc.txtFlags & BMTXT_MATCH_CASE) != 0;
  const bool wholeWord = (desc.txtFlags & BMTXT_WHOLE_WORD) != 0;
  const int32_t findLength = Chars(desc.findWhat);
  int32_t from = 0;
  for (;;) {
    const int32_t at = value.FindInValue(from, desc.findWhat, matchCase, wholeWord);
    if (at < 0) break;
    Replace(value, at, at + findLength, desc.replaceWith);
    // Validation skips ranges of length 0, so text replaced by nothing still marks one character,
    // and the entry it was taken from is checked.
    value.AddChangeRange(at, std::max<int32_t>(desc.replaceLen, 1));
    // Going on after the new text keeps a replacement that contains the find text from being found
    // again: a to aa turns "aba" into "aabaa". Working left to right also leaves the earlier
    // ranges in place.
    from = at + desc.replaceLen;
  }
}

}  // namespace

// Runs once before the first record and changes the texts in place. A second call on the same
// texts would add another separator and count it, so each run needs them set anew.
void edtPrepareBatchTexts(BATCHMODDESC& desc) {
  if (desc.opCode != BMOP_DELETE) {
    if (desc.opCode == BMOP_TEXT) desc.findWhat = edtExpandBatchPlaceholders(desc.findWhat);
    desc.replaceWith = edtExpandBatchPlaceholders(desc.replaceWith);
  }
  desc.rawFind = 0;
  // Several target fields strip the Old Entry by each field's rules as they
  // come; one field's rules would change it for the others.
  if (desc.selCode == BMSEL_MATCHING && desc.opCode != BMOP_TEXT && !desc.SeveralTargets()) {
    const CDBHeader* header = desc.context ? desc.context->engPrimaryDBh() : nullptr;
    const std::string stripped = uStripStr(StripOf(header, desc.fieldNo), desc.findWhat);
    // An Old Entry that the filing rules strip to nothing is kept as it is and compared with
    // unstripped entries.
    if (stripped.empty()) desc.rawFind = 1;
    else desc.findWhat = stripped;
  }
  // Counted after the placeholders are expanded, since they change the length; the separator is
  // added to the count below.
  desc.replaceLen = Chars(desc.replaceWith);
  if (desc.opCode == BMOP_INSERT) {
    desc.replaceWith += kSeparator;
    ++desc.replaceLen;
  } else if (desc.opCode == BMOP_APPEND) {
    desc.replaceWith.insert(desc.replaceWith.begin(), kSeparator);
    ++desc.replaceLen;
  }
}

// Finds the first matching entry that starts at or after `from` and gives its character positions,
// without separators. When it returns false, `start` and `end` are untouched.
bool edtFindMatchingEntry(const BATCHMODDESC& desc, const CBatchModData& value, int32_t from, int32_t& start,
                          int32_t& end) {
  const CDBCtx* dbctx = desc.context;
  const CTX* ctx = dbctx ? dbctx->Ctx() : nullptr;
  const CDBHeader* header = dbctx ? dbctx->engPrimaryDBh() : nullptr;
  if (!ctx || LengthOf(value) == 0) return false;
  const FLDDEF* field = header ? header->Field(value.FieldNo()) : nullptr;
  const uint8_t type = field ? field->type : uint8_t{FT_TEXT};
  const uint16_t indexFlags = field ? field->indexFlags : uint16_t{0};
  const STRIPSPEC strip = StripOf(header, value.FieldNo());
  std::string find = desc.findWhat;
  bool raw = desc.rawFind != 0;
  // The stripped text is worked out per value here, because edtPrepareBatchTexts leaves the Old
  // Entry alone when there are several targets.
  if (desc.SeveralTargets()) {
    const std::string stripped = FirstChars(uStripStr(strip, desc.findWhat), kBatchFindChars);
    raw = stripped.empty();
    if (!raw) find = stripped;
  }
  const std::string& data = value.getData();
  const int32_t n = LengthOf(value);
  for (const Entry& entry : EntriesOf(data)) {
    if (entry.start < from) continue;
    const std::string text = FirstChars(data.substr(entry.from, entry.to - entry.from), kComparedChars);
    // Both sides must be in the same form: the entry is stripped just when the find text was.
    if (idxKeyComp(*ctx, raw ? text : uStripStr(strip, text), find, 1, indexFlags, type, 0) == 2) {
      start = entry.start;
      end = entry.end;
      return true;
    }
    // Stops before the empty entry that a separator at the end of the value leaves, so that one is
    // not compared.
    if (entry.end + 1 >= n) break;
  }
  return false;
}

void edtBatchWrapEntries(const BATCHMODDESC& desc, CBatchModData& value) {
  const std::string_view text = desc.replaceWith;
  const size_t mark = text.find(kBatchEntryPlaceholder);
  if (mark == std::string_view::npos) return;
  const std::string_view left = text.substr(0, mark);
  // The first placeholder divides the text; a later one stays in the right part as ordinary
  // characters.
  const std::string_view right = text.substr(mark + kBatchEntryPlaceholder.size());
  const CDBHeader* header = desc.context ? desc.context->engPrimaryDBh() : nullptr;
  value.WrapEntries(desc.selCode, desc.opCode, left, right, desc.findWhat, header, value.FieldNo());
}

// Needs the texts as edtPrepareBatchTexts leaves them. A move is handled like the copy of the same
// kind; edtBatchModifyRecord empties its source afterwards, once all targets have been changed.
void edtApplyBatchOperation(const BATCHMODDESC& desc, CBatchModData& value, const std::string& source) {
  switch (desc.opCode) {
    case BMOP_INSERT:
    case BMOP_COPY_BEFORE:
    case BMOP_MOVE_BEFORE:
      InsertBefore(desc, value, source);
      break;
    case BMOP_APPEND:
    case BMOP_COPY_AFTER:
    case BMOP_MOVE_AFTER:
      InsertAfter(desc, value, source);
      break;
    case BMOP_SUBSTITUTE:
    case BMOP_COPY_REPLACE:
    case BMOP_MOVE_REPLACE:
      ReplaceEntries(desc, value, source);
      break;
    case BMOP_DELETE:
      Delete(desc, value);
      break;
    case BMOP_TEXT:
      ReplaceText(desc, value);
      break;
    default:
      break;
  }
}
