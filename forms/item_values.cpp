// Form runtime: the values of content items other than a field's entries
// (a field's default or automatic value, variables, texts, calculations,
// prompted answers), their placeholders on blank forms, and sort keys.
#include <algorithm>
#include <charconv>

#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/display.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "engine/values.h"
#include "forms/box.h"
#include "forms/content_assembly.h"
#include "forms/form_view_helper.h"

namespace {

enum : uint16_t {
  IDS_AREA_LEVEL = 20694,     // "Level %d"
  IDS_SETS_BOX = 20701,       // "Sets Box"
  IDS_SORT_KEY = 20706,       // "Sort Key"
  IDS_CALCULATED = 20707,     // "Calculated Value"
  IDS_PROMPTED = 20708,       // "Prompted Text"
  // Start of a run indexed by variable kind: frmAppendItemPlaceholder adds varKind - 1, so kind 1
  // gives 21191. The strings must keep the order of the VAR_ constants, without gaps.
  IDS_FIRST_VARIABLE = 21191, // "DATE", then "TIME" ... "SEARCH"
  IDS_VARIABLE = 21199,       // "Variable"
};

// Prefers the textbase's own context to the engine-wide one. The result can still be null, and
// each caller tests it.
const CTX* ContextOf(const CDBCtx* dbctx) { return dbctx && dbctx->Ctx() ? dbctx->Ctx() : g_engineCtx; }

// Without a context the text is empty, so a placeholder keeps its brackets but loses its label.
template <typename... A>
std::string Text(const CDBCtx* dbctx, uint16_t id, const A&... args) {
  std::string out;
  if (const CTX* ctx = ContextOf(dbctx)) wuLoadString(*ctx, out, id, args...);
  return out;
}

// Output windows show the moment their output started; others now.
bool FromOutputStart(const CFormWindowViewHelper* helper) { return helper && frmIsOutputWindow(helper->WindowKind()); }

// Answers nullopt when the source of the value is missing (no helper, set or context), which makes
// frmAppendItemValue append nothing. An empty string, such as an empty query, still counts as a
// value.
std::optional<std::string> VariableText(CDBCtx* dbctx, const FRMDISPCTX& c, const FBOXITEM& item) {
  const CFormWindowViewHelper* helper = c.helper;
  const CTX* ctx = ContextOf(dbctx);
  CTBRSet* set = helper ? helper->CurrentSet() : nullptr;
  std::string text;
  switch (item.varKind) {
    case VAR_DATE:
      if (!ctx) return std::nullopt;
      intlFormatDate(*ctx, FromOutputStart(helper) ? helper->m_date : intlCurrentDate(), item.numberFlags, text);
      return text;
    case VAR_TIME:
      if (!ctx) return std::nullopt;
      intlFormatTime(*ctx, FromOutputStart(helper) ? helper->m_time : intlCurrentTime(), item.numberFlags, text);
      return text;
    case VAR_PAGE:
      return helper ? std::optional(std::to_string(helper->m_pageNumber)) : std::nullopt;
    case VAR_RECORD_NUMBER:
      // The position counts from 0, so the first record shows as 1.
      return helper ? std::optional(std::to_string(static_cast<long>(helper->GetSetPosition()) + 1)) : std::nullopt;
    case VAR_RECORD_COUNT:
      if (!set || !set->getRecSet()) return std::nullopt;
      return std::to_string(static_cast<long>(set->getRecSet()->getOrigSetCount()));
    case VAR_TEXTBASE:
      return dbctx ? std::optional(dbctx->TextbaseName()) : std::nullopt;
    case VAR_SEARCH:
      if (!set) return std::nullopt;
      text = set->getQueryStg();
      // Drops the CR of each CR LF in the query, so that a line break is a single LF.
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
      return text;
    case VAR_NEW_PAGE:
      return std::string("<page break>");
    case VAR_SORT_KEY:
      return helper ? frmSortKeyText(*helper, dbctx, item.varLevel) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// A calculation's value for the record shown: a date in the item's date
// format, a number in its number format and decimals; nothing when it could
// not be computed or its formula did not parse.
std::optional<std::string> CalculationText(const CFormWindowViewHelper& helper, const FBOXITEM& item) {
  const auto& table = helper.Context().calculations;
  // Run numbers count from 1 and 0 means none, hence the - 1 when the table is read.
  if (item.runNumber == 0 || item.runNumber > table.size()) return std::nullopt;
  const CALCENTRY& entry = table[item.runNumber - 1];
  const CTX* ctx = ContextOf(helper.DbCtx());
  // The entry must belong to this very item. Addresses are compared, so a copy of the item would
  // find no value.
  if (entry.item != &item || !ctx || entry.result.Empty()) return std::nullopt;
  std::string text;
  if (entry.result.type == CT_DATE)
    intlFormatDate(*ctx, entry.result.date, item.numberFlags, text);
  else
    intlFormatNumber(*ctx, entry.result.number, item.numberFlags, item.decimals, text);
  return text;
}

// The prompted answer of an item; none when there is none or it is empty.
std::optional<std::string> PromptAnswer(const CFormWindowViewHelper* helper, const FBOXITEM& item) {
  // Uses the same numbering from 1 as the calculations, in a list of its own.
  if (!helper || item.runNumber == 0) return std::nullopt;
  const auto& answers = helper->Context().promptAnswers;
  if (item.runNumber > answers.size() || answers[item.runNumber - 1].empty()) return std::nullopt;
  return answers[item.runNumber - 1];
}

// Reads "field[,entry[,link]]"; false when it does not start with a number.
bool ParseKeyReference(std::string_view text, uint32_t& field, uint32_t& entry, std::optional<uint32_t>& link) {
  // The defaults for parts that are left out: "12" gives field 12 and entry 1, with no link;
  // "12,3,5" gives field 12, entry 3 and link 5.
  uint32_t values[3] = {0, 1, 0};
  size_t count = 0;
  while (count < 3) {
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, values[count]);
    // On failure std::from_chars leaves the value untouched, so "12," keeps entry 1. A number too
    // large for 32 bits ends the reading in the same way.
    if (error != std::errc()) break;
    ++count;
    text.remove_prefix(static_cast<size_t>(next - text.data()));
    // Anything but a comma after a number ends the reading without an error: "12abc" is field 12.
    if (text.empty() || text.front() != ',') break;
    text.remove_prefix(1);
  }
  if (count == 0) return false;
  field = values[0];
  // Entry 0 is read as 1, because frmSortKeyText subtracts 1 to index the entries.
  entry = std::max<uint32_t>(values[1], 1);
  // Set only when the text names a link, so that an explicit 0 differs from none; the caller fills
  // in the sort's own link for none.
  if (count == 3) link = values[2];
  return true;
}

}  // namespace

// Finds the text for c.item by its type, appends it, then updates the spacing state. c.item must
// be set; a missing helper merely leaves the values that need one out.
void frmAppendItemValue(CDBCtx* dbctx, FRMDISPCTX& c, bool empty, bool automatic) {
  const FBOXITEM& item = *c.item;
  int flags = APPEND_VALUE | APPEND_ENTRY_START;
  std::optional<std::string> text;
  switch (item.type) {
    case ITEM_FIELD:
      // `empty` wins over `automatic`; with neither set a field adds nothing here.
      if (empty)
        text = item.defaultText;
      else if (automatic && c.helper)
        text = c.helper->ComputedFieldValue(0, item.field);
      break;
    case ITEM_VARIABLE:
      text = VariableText(dbctx, c, item);
      if (item.varKind == VAR_DATE || item.varKind == VAR_TIME) flags |= APPEND_FORMATTED;
      break;
    case ITEM_TEXT:
      text = item.text;
      break;
    case ITEM_CALC:
      if (c.helper) text = CalculationText(*c.helper, item);
      flags |= APPEND_FORMATTED;
      break;
    case ITEM_PROMPT:
      text = PromptAnswer(c.helper, item);
      break;
    default:
      break;  // a linked display field shows nothing of its own
  }
  // Tests whether there is a value, not whether it has characters: an empty default text is still
  // handed on.
  if (text) frmAppendDisplayText(c, *text, flags);
  // Both flags are recomputed even when nothing was appended, so they match the last character for
  // whatever item follows. A lastChar of 0 counts as a line start.
  c.d.atLineStart = c.d.lastChar == 0 || frmIsEntrySpace(c.d.lastChar);
  c.d.afterPunctuation = frmIsEntryPunct(c.d.lastChar);
}

// A fixed text is shown as itself, as a value; the other kinds show a label, for example
// [Variable: DATE]. Types not listed, and variables such as the page break, show nothing.
void frmAppendItemPlaceholder(const FBOXITEM& item, FRMDISPCTX& c, CDBCtx* dbctx) {
  switch (item.type) {
    case ITEM_VARIABLE:
      // The range test keeps the string number inside the run that starts at IDS_FIRST_VARIABLE,
      // so VAR_DATE to VAR_SEARCH have to stay consecutive.
      if (item.varKind >= VAR_DATE && item.varKind <= VAR_SEARCH)
        frmAppendDisplayText(c, "[" + Text(dbctx, IDS_VARIABLE) + ": " +
                                    Text(dbctx, static_cast<uint16_t>(IDS_FIRST_VARIABLE + item.varKind - 1)) + "]", 0);
      else if (item.varKind == VAR_SORT_KEY)
        frmAppendDisplayText(c, "[" + Text(dbctx, IDS_SORT_KEY) + ": " +
                                    Text(dbctx, IDS_AREA_LEVEL, static_cast<int>(item.varLevel)) + "]", 0);
      break;
    case ITEM_TEXT:
      frmAppendDisplayText(c, item.text, APPEND_VALUE);
      break;
    case ITEM_CALC:
      frmAppendDisplayText(c, "[" + Text(dbctx, IDS_CALCULATED) + ": " + item.text + "]", 0);
      break;
    case ITEM_PROMPT:
      frmAppendDisplayText(c, "[" + Text(dbctx, IDS_PROMPTED) + ": \"" + item.text + "\"]", 0);
      break;
    case ITEM_SETS:
      frmAppendDisplayText(c, "<" + Text(dbctx, IDS_SETS_BOX) + ">", 0);
      break;
    default:
      break;
  }
}

// Levels count from 1. Without an active sort `levels` is 0 and every level answers 0, as does one
// whose string is missing or empty.
int frmSortLevelHasKey(int level, const CFormWindowViewHelper& helper) {
  const std::vector<std::string>& strings = helper.m_sortBreakStrings;
  const SORTDESC* sort = helper.GetActiveSortSpec();
  const int levels = sort ? sort->keyCount : 0;
  if (strings.empty() || level < 1 || level > levels || static_cast<size_t>(level) > strings.size()) return 0;
  return strings[static_cast<size_t>(level) - 1].empty() ? 0 : 1;
}

// The break strings hold one key per level, followed by one field reference per level. The
// reference is used to read the full entry from the record; whenever that fails, the key itself is
// the answer. A level outside the sort gives nullopt.
std::optional<std::string> frmSortKeyText(const CFormWindowViewHelper& helper, CDBCtx* dbctx, int level) {
  const std::vector<std::string>& strings = helper.m_sortBreakStrings;
  const SORTDESC* sort = helper.GetActiveSortSpec();
  const size_t levels = sort ? sort->keyCount : 0;
  if (strings.empty() || level < 1 || static_cast<size_t>(level) > levels) return std::nullopt;
  // A list shorter than the level falls back on its last string.
  const std::string& key = static_cast<size_t>(level) <= strings.size() ? strings[static_cast<size_t>(level) - 1]
                                                                         : strings.back();
  // With two levels, level 2 has its key at index 1 and its reference at index 3.
  const size_t at = levels + static_cast<size_t>(level) - 1;
  if (at >= strings.size()) return key;
  uint32_t field = 0, entry = 1;
  std::optional<uint32_t> link;
  if (!ParseKeyReference(strings[at], field, entry, link)) return key;
  // A reference to field 0 gives an empty text rather than the key.
  if (field == 0) return std::string();
  // The sort is not null here: without one `levels` would be 0 and the level test above would have
  // returned.
  if (!link) link = sort->keys[static_cast<size_t>(level) - 1].linkField;
  // Both numbers were read as 32 bits and are narrowed to 16 below; a larger one would turn into
  // another field.
  if (!dbctx || *link > 0xFFFF || field > 0xFFFF) return key;
  // A field of a linked textbase is read in the first linked record.
  CFldVal value;
  value.Initialize(*dbctx);
  // A failed read is answered with the key, so the error it leaves in the context is put back to
  // what it was.
  const ERRORDESC before = dbctx->ErrorDesc();
  if (value.InitField(helper.GetRecno(), static_cast<uint16_t>(field), static_cast<uint16_t>(*link), 0, nullptr) !=
      ST_OK) {
    dbctx->ErrorDesc() = before;
    return key;
  }
  const std::vector<std::string_view> entries = entriesOf(value.LoadField());
  // Entries count from 1, and one past the last gives the key. The entry is a view, so it is
  // copied into a string before `value` goes away.
  return entry <= entries.size() ? std::string(entries[entry - 1]) : key;
}
