// Form runtime: appending text to a box's assembled value: the display
// context prepared for a box, the append rules (formats, case, numbering),
// flushing into the value, and search hits marked in an entry.
#include <QChar>
#include <algorithm>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/display.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/util.h"
#include "forms/box.h"
#include "forms/content_assembly.h"
#include "forms/format_sequences.h"
#include "forms/form_view_helper.h"
#include "forms/marked_hits.h"

namespace {

// These bits are tested in an item's itemFlags and in a box's m_lineBreakFlags alike, so they must
// keep the same values in both words.
constexpr uint16_t kNumbering = ITEMS_NUMBERED | ITEMS_ROMAN | ITEMS_LETTERS;
constexpr size_t kFormattedBytes = 50;  // the longest formatted date or number kept

// The display context of boxes without a textbase.
CDispDCtx& DetachedContext() {
  // One static object serves every box without a textbase. The reference therefore outlives the
  // call, and no state kept in it belongs to a single box.
  static CDBCtx none;
  return none.DisplayContext();
}

// The result can still be null when g_engineCtx is, so callers have to check it.
const CTX* ContextOf(const FRMDISPCTX& c) {
  const CDBCtx* dbctx = c.box ? c.box->DbCtx() : nullptr;
  if (dbctx && dbctx->Ctx()) return dbctx->Ctx();
  return g_engineCtx;
}

char32_t LastChar(std::string_view text) {
  if (text.empty()) return 0;
  // Steps back over continuation bytes to the lead byte of the last character, then decodes from
  // there.
  size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return uNextChar(text, at);
}

// The date or number at the start of `body` (after a leading sequence) in
// the item's format; false when the text stays as it is.
bool Reformat(const FRMDISPCTX& c, const FBOXITEM& item, std::string_view body, bool stored, std::string& formatted,
              size_t& parsedBytes) {
  const CTX* ctx = ContextOf(c);
  if (!ctx) return false;
  const CDBCtx* dbctx = c.box ? c.box->DbCtx() : nullptr;
  // Stored text is read by the conventions of the textbase's header, other text by those of the
  // context. Without a header, stored text is read like the rest.
  const CDBHeader* header = stored && dbctx ? dbctx->engPrimaryDBh() : nullptr;
  int consumed = 0;
  STATUS status = ST_FAIL;
  // The date flag wins when an item has number flags too.
  if (item.numberFlags & FMT_DATE) {
    VDATE date;
    status = header ? intlParseStoredDate(*header, body, date, &consumed) : intlParseDate(*ctx, body, date, &consumed);
    if (status != ST_OK || intlFormatDate(*ctx, date, item.numberFlags, formatted) != ST_OK) return false;
  } else {
    double number = 0;
    status = header ? intlParseStoredNumber(*header, body, number, &consumed)
                    : intlParseNumber(*ctx, body, number, &consumed);
    if (status != ST_OK) {
      // Text that is no number counts as 0 when the format omits text.
      if (!(item.numberFlags & FMT_OMIT_TEXT)) return false;
      number = 0;
      // With nothing consumed the whole text becomes the rest, which ApplyFormats then drops:
      // "abc" turns into the formatted 0.
      consumed = 0;
    }
    if (intlFormatNumber(*ctx, number, item.numberFlags, item.decimals, formatted) != ST_OK) return false;
  }
  if (formatted.size() > kFormattedBytes) {
    size_t cut = kFormattedBytes;
    while (cut > 0 && (static_cast<unsigned char>(formatted[cut]) & 0xC0) == 0x80) --cut;
    formatted.resize(cut);
  }
  // What was read, less the characters after it that are neither letters
  // nor digits (they stay with the rest).
  parsedBytes = uCharOffset(body, static_cast<size_t>(std::max(consumed, 0)));
  // Gives back trailing characters the parser took along: if it consumed "12 " of "12 kg",
  // parsedBytes shrinks from 3 to 2 and the blank stays in front of "kg".
  while (parsedBytes > 0) {
    size_t at = parsedBytes - 1;
    while (at > 0 && (static_cast<unsigned char>(body[at]) & 0xC0) == 0x80) --at;
    size_t next = at;
    const char32_t ch = uNextChar(body, next);
    if (QChar::isLetterOrNumber(ch)) break;
    parsedBytes = at;
  }
  return true;
}

void ApplyFormats(FRMDISPCTX& c, const FBOXITEM& item, std::string& added, bool stored) {
  // A sequence at the very start would keep the parser from seeing the value, so it is set aside
  // and put back in front of the result.
  const size_t lead = added.size() >= kSequenceLength && added[0] == kSequenceStart ? kSequenceLength : 0;
  // This view points into added, which must therefore stay unchanged until the last line builds
  // the new text.
  const std::string_view body = std::string_view(added).substr(lead);
  std::string formatted;
  size_t parsed = 0;
  if (!Reformat(c, item, body, stored, formatted, parsed)) return;
  std::string rest(body.substr(parsed));
  if (item.numberFlags & FMT_OMIT_TEXT) {
    // The rest goes; a sequence in it (a hit's end) stays behind the value.
    const size_t seq = rest.find(kSequenceStart);
    rest = seq != std::string::npos && seq + kSequenceLength <= rest.size() ? rest.substr(seq, kSequenceLength)
                                                                            : std::string();
  }
  added = added.substr(0, lead) + formatted + rest;
}

std::string UpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) uAppendChar(out, intlToUpper(uNextChar(text, at)));
  return out;
}

// The first blank after each run of other characters becomes a line feed.
void LinePerWord(std::string& text) {
  bool inWord = false;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const char32_t ch = uNextChar(text, at);
    // Only the blank that ends a word is replaced, so "a  b" becomes "a", a line feed, " b". A
    // blank is one byte, as is the line feed, so the offsets stay valid.
    if (ch == ' ' || ch == '\t') {
      if (inWord) text[start] = '\n';
      inWord = false;
    } else {
      inWord = ch != '\n';  // the no-break space belongs to its word
    }
  }
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty `from` would never end the loop.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string NumberText(const FRMDISPCTX& c, const FBOXITEM& item) {
  // The item's and the box's styles add up. Roman wins over letters, and letters over plain
  // numbers. The box must not be null here.
  const uint16_t styles = item.itemFlags | c.box->m_lineBreakFlags;
  std::string text;
  if (styles & ITEMS_ROMAN)
    text = frmFormatRoman(c.d.itemCounter);
  else if (styles & ITEMS_LETTERS)
    text = frmFormatLetters(c.d.itemCounter);
  else
    text = std::to_string(c.d.itemCounter) + ".\u00A0";
  if (styles & ITEMS_LOWER_CASE) text = intlLowerCase(text);
  return text;
}

// Where the entry's number goes in the item buffer: in front of the open
// treatment's sequence (and its alternate text) when one precedes the text.
size_t NumberPlace(const FRMDISPCTX& c) {
  // Searches backward for the last treatment sequence, so that the number stays outside the
  // treatment. With none open or found, the number goes at the end.
  const std::string& buffer = c.d.itemBuffer;
  if (c.d.treatmentOpen)
    for (size_t at = buffer.size(); at-- > 0;)
      if (buffer[at] == kSequenceStart && at + 1 < buffer.size() && buffer[at + 1] == SEQ_TREATMENT) return at;
  return buffer.size();
}

}  // namespace

// Call this before the first append for a box: it clears the buffers, the hits and the position
// state, and restarts numbering at 1. Only the two newline bits are taken over from the box's line
// break flags.
FRMDISPCTX frmPrepareDisplayContext(CFormWindowViewHelper* helper, CBox* box, bool blank) {
  CDBCtx* dbctx = box ? box->DbCtx() : nullptr;
  FRMDISPCTX c{dbctx ? dbctx->DisplayContext() : DetachedContext(), helper, box, nullptr};
  CDispDCtx& d = c.d;
  d.blankMode = blank ? 1 : 0;
  d.entryFlags = 0;
  d.hitFont = d.highlightFont = 0;
  d.hitValues.clear();
  d.hits.clear();
  d.lineBreakFlags = box ? (box->m_lineBreakFlags & (LBRK_NEWLINES_I | LBRK_NEWLINES_W)) : 0;
  d.lastChar = 0;
  d.itemCounter = 1;
  d.ResetItemBuffer();
  d.hlBuffer.clear();
  d.valueStart = false;
  d.atLineStart = true;
  d.afterPunctuation = false;
  d.treatmentOpen = false;
  d.valueOffset = d.nextReadPosition = 0;
  d.valueContinues = false;
  return c;
}

// This must cover every rule the value branch of frmAppendDisplayText applies. A rule added there
// but not here would be skipped for text without a carriage return, which takes the short path.
bool frmIsPlainValue(const FRMDISPCTX& c) {
  const FBOXITEM* item = c.item;
  if (!item || !c.box) return true;
  return !((item->numberFlags & (FMT_DATE | FMT_NUMBER | FMT_CURRENCY)) || (item->itemFlags & ITEMS_UPPER_CASE) ||
           ((c.box->m_lineBreakFlags | item->itemFlags) & kNumbering) || (c.box->m_lineBreakFlags & LBRK_NEWLINES_W) ||
           (c.helper && (c.helper->m_formOptions & FORMO_XLATE_UNDERBAR)));
}

void frmAppendDisplayText(FRMDISPCTX& c, std::string_view text, int flags) {
  // An empty value goes on, because it may still need its number or, with FMT_OMIT_TEXT, a
  // formatted 0.
  if (text.empty() && !(flags & APPEND_VALUE)) return;
  const FBOXITEM* item = c.item;
  const bool value = (flags & APPEND_VALUE) && item && c.box;
  const bool reshaped = value && !frmIsPlainValue(c);
  if (!reshaped && text.find('\r') == std::string_view::npos) {
    // Most text goes in as it is.
    c.d.itemBuffer.append(text);
    if (!c.d.itemBuffer.empty()) c.d.lastChar = LastChar(c.d.itemBuffer);
    return;
  }
  std::string added(text);
  ReplaceAll(added, "\r\n", "\n");
  if (value) {
    // Formatting comes before the other changes, while the text is still as the parser expects it.
    // It applies only to the start of an entry, since a later piece is not a value of its own.
    if ((item->numberFlags & (FMT_DATE | FMT_NUMBER | FMT_CURRENCY)) && (flags & APPEND_ENTRY_START) &&
        !(flags & APPEND_FORMATTED) && !c.d.blankMode)
      ApplyFormats(c, *item, added, (flags & APPEND_STORED) != 0);
    if (item->itemFlags & ITEMS_UPPER_CASE) added = UpperCase(added);
    if (c.box->m_lineBreakFlags & LBRK_NEWLINES_W) LinePerWord(added);
    if (c.helper && (c.helper->m_formOptions & FORMO_XLATE_UNDERBAR)) ReplaceAll(added, "_", "\u00A0");
    // The number goes into the buffer ahead of the text, so the case, line and underscore rules
    // above do not touch it. Later pieces of the same entry neither get a number nor advance the
    // counter.
    if ((flags & APPEND_ENTRY_START) && ((c.box->m_lineBreakFlags | item->itemFlags) & kNumbering)) {
      c.d.itemBuffer.insert(NumberPlace(c), NumberText(c, *item));
      ++c.d.itemCounter;
    }
  }
  c.d.itemBuffer += added;
  if (!c.d.itemBuffer.empty()) c.d.lastChar = LastChar(c.d.itemBuffer);
}

// Returns 0 when the text was appended, or when there was none but the box already has a value,
// and -1 otherwise. The buffer is emptied even after a failure, so the text cannot be flushed
// again.
int frmFlushItemBuffer(FRMDISPCTX& c) {
  CDispDCtx& d = c.d;
  int answer = 0;
  if (!d.itemBuffer.empty()) answer = c.box && c.box->AppendValueText(d.itemBuffer) == 0 ? 0 : -1;
  else if (!c.box || !c.box->Value()) answer = -1;
  d.ResetItemBuffer();
  return answer;
}

void frmMarkSearchHits(FRMDISPCTX& c) {
  CDispDCtx& d = c.d;
  if (d.hits.empty()) return;
  FRMSEQUENCE start, end;
  const std::string_view startText = frmSequenceText(start, frmWriteHitStart(d.hitFont, d.highlightFont, start));
  const std::string_view endText = frmSequenceText(end, frmWriteHitEnd(d.hitFont, d.highlightFont, end));
  // A hit on the whole entry replaces all the others with a single pair of sequences around the
  // buffer. It counts only at the start of the value.
  const bool whole = d.valueStart && std::any_of(d.hits.begin(), d.hits.end(),
                                                  [](const DISPHIT& h) { return h.length == kWholeEntryHit; });
  if (whole) {
    d.hlBuffer = std::string(startText) + d.hlBuffer + std::string(endText);
    return;
  }
  // Built in a separate string because the marking reads d.hlBuffer while it appends.
  std::string marked;
  marked.reserve(d.hlBuffer.size() + d.hits.size() * 2 * kSequenceLength);
  frmAppendMarkedHits(marked, d.hlBuffer, d.hits, startText, endText, false);
  d.hlBuffer = std::move(marked);
}

// `out` must not be the string that `text` views, since appending may move its storage.
void frmAppendMarkedHits(std::string& out, std::string_view text, const std::vector<DISPHIT>& hits,
                         std::string_view start, std::string_view end, bool ascii) {
  frmEachMarkedPart(text, hits, start, end, ascii, [&](std::string_view part) { out.append(part); });
}

// The subtractive pairs stand in the table between the plain numerals, so taking the largest value
// that fits is enough: 1994 gives M, CM, XC, IV. Zero gives only the period and the no-break
// space.
std::string frmFormatRoman(uint32_t number) {
  static constexpr std::pair<uint32_t, const char*> kNumerals[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string text;
  for (const auto& [value, numeral] : kNumerals)
    for (; number >= value; number -= value) text += numeral;
  return text + ".\u00A0";
}

// There is no letter for zero, hence the minus one in both places: 26 is "Z", 27 is "AA", and 28
// gives "B" first, then "A" in front of it, so "AB".
std::string frmFormatLetters(uint32_t number) {
  std::string letters;
  for (; number > 0; number = (number - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (number - 1) % 26));
  return letters + ".\u00A0";
}

// ApplyFormats and NumberPlace look for sequences by their start character, so one that is plain
// data in a value would be taken for a sequence. Each is replaced by U+FFFD, which is longer in
// UTF-8, so byte offsets taken before the call may no longer fit.
void frmSanitizeValue(std::string& text) {
  if (text.find(kSequenceStart) == std::string::npos && text.find(kSequenceEnd) == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    if (ch == kSequenceStart || ch == kSequenceEnd)
      out += "\uFFFD";
    else
      out += ch;
  }
  text = std::move(out);
}
