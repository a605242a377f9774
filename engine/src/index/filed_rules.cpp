// Engine index: the value rules of an older textbase, read back from how
// its term index filed its dates and numbers (see filed_rules.h).
#include "engine/src/index/filed_rules.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/strip.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/entry_values.h"
#include "engine/src/header_props.h"
#include "engine/src/index/term_keys.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/index_store.h"
#include "engine/src/value_reader.h"

namespace engine {

namespace {

constexpr size_t kEnoughEntries = 1000;  // telling entries looked at, at most

// One way of writing (a date order or a decimal point) and how many
// telling entries it reads as they were filed.
struct Candidate {
  VALUERULES rules;
  size_t agrees = 0;
};

// The value an entry reads as, in a form comparable across readers: the
// date's fold or the number's, or nothing when it reads as neither.
using Reading = std::optional<std::string>;

Reading readingOf(const ValueReader& reader, bool dates, std::string_view filing) {
  if (dates) {
    VDATE d;
    VTIME t;
    if (!reader.Date(filing, d, t)) return std::nullopt;
    return storedDateText(d);
  }
  double v = 0;
  if (!reader.Number(filing, v)) return std::nullopt;
  return storedNumberText(VALUERULES{}, v == 0 ? 0 : v);
}

// How the term index filed an entry: the same comparable form.
Reading filedAs(std::string_view sortkey, std::string_view fold) {
  if (sortkey.empty() || fold.size() < 2) return std::nullopt;
  const auto cls = static_cast<uint8_t>(sortkey[0]);
  if (cls == KEY_DATE && fold[0] == '@') return std::string(fold.substr(1));
  double v = 0;
  if (cls == KEY_NUMBER && fold[0] == '#' && readPlainNumber(fold.substr(1), v))
    return storedNumberText(VALUERULES{}, v);
  return std::nullopt;
}

// The candidate that reads strictly more of the telling entries as they
// were filed than every other; empty when none does (no telling entry).
std::optional<VALUERULES> bestOf(const std::vector<Candidate>& candidates) {
  const auto best = std::max_element(candidates.begin(), candidates.end(),
                                     [](const Candidate& a, const Candidate& b) { return a.agrees < b.agrees; });
  for (const Candidate& c : candidates)
    if (&c != &*best && c.agrees == best->agrees) return std::nullopt;
  return best->rules;
}

// Compares the candidates' readings of the entries of the term-indexed
// fields (dates or numbers) with what the term index filed. An entry tells
// only when the candidates read it differently.
bool weighFiledEntries(CDBHeader& header, store::Db& db, bool dates, std::vector<Candidate>& candidates) {
  std::vector<ValueReader> readers;
  for (const Candidate& c : candidates) readers.emplace_back(c.rules);
  size_t telling = 0;
  for (uint16_t fno = 1; fno <= header.FieldCount() && telling < kEnoughEntries; ++fno) {
    const FLDDEF& f = *header.Field(fno);
    if (f.Gone() || !(f.indexFlags & IF_TERM) || !(dates ? isDateType(f.type) : isNumberType(f.type))) continue;
    STRIPSPEC strip;
    strip.setStrip(&header, f.type, f.indexFlags);
    // The telling entries, by record and entry number, with each reading.
    std::map<std::pair<int32_t, uint32_t>, std::vector<Reading>> entries;
    const bool read = store::fieldValues(db, fno, [&](int32_t recno, std::string_view data) {
      uint32_t entry = 0;
      for (std::string_view e : entriesOf(data)) {
        if (telling + entries.size() >= kEnoughEntries) return;
        const std::string filing = uStripStr(strip, e);
        std::vector<Reading> readings;
        for (const ValueReader& r : readers) readings.push_back(readingOf(r, dates, filing));
        if (std::adjacent_find(readings.begin(), readings.end(), std::not_equal_to<>()) != readings.end())
          entries.emplace(std::make_pair(recno, entry), std::move(readings));
        ++entry;
      }
    });
    if (!read) return false;
    if (entries.empty()) continue;
    // Entries the index holds no key for were filed as nothing.
    std::map<std::pair<int32_t, uint32_t>, Reading> filed;
    const bool keys = store::termEntries(db, fno, [&](int32_t recno, uint32_t entry, std::string_view sortkey,
                                                      std::string_view fold) {
      if (entries.count({recno, entry})) filed[{recno, entry}] = filedAs(sortkey, fold);
    });
    if (!keys) return false;
    for (const auto& [at, readings] : entries) {
      const auto it = filed.find(at);
      const Reading was = it == filed.end() ? std::nullopt : it->second;
      for (size_t i = 0; i < candidates.size(); ++i)
        if (readings[i] == was) ++candidates[i].agrees;
    }
    telling += entries.size();
  }
  return true;
}

// The date order the creation date was written in, when it says: the
// creator's short date ("25/03/2024", "3/25/2024", "2024/03/25").
std::string createdDateOrder(const CDBHeader& header) {
  std::vector<std::string> numbers;
  std::string digits;
  for (char c : header.createdDate + ' ') {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (!digits.empty()) {
      numbers.push_back(digits);
      digits.clear();
    }
  }
  if (numbers.size() != 3 || numbers[0].size() > 4 || numbers[1].size() > 4) return {};
  if (numbers[0].size() == 4) return "ymd";
  const int a = std::stoi(numbers[0]), b = std::stoi(numbers[1]);
  if (a > 12 && a <= 31 && b <= 12) return "dmy";
  if (b > 12 && b <= 31 && a <= 12) return "mdy";
  return {};
}

}  // namespace

bool settleValueRules(CDBHeader& header) {
  VALUERULES& rules = header.valueRules;
  if (rules.Decided()) return true;
  DatabaseState& st = header.Database().State();
  if (!st.db) return false;
  const VALUERULES opener = st.ctx ? intlRulesOf(*st.ctx) : VALUERULES{"mdy", ".", "en"};

  if (rules.dateOrder.empty()) {
    std::vector<Candidate> orders;
    for (const char* order : {"dmy", "mdy", "ymd"}) orders.push_back({VALUERULES{order, ".", ""}});
    if (!weighFiledEntries(header, *st.db, true, orders)) return false;
    const std::optional<VALUERULES> filed = bestOf(orders);
    const std::string created = createdDateOrder(header);
    rules.dateOrder = filed ? filed->dateOrder : !created.empty() ? created : opener.dateOrder;
  }
  if (rules.decimalPoint.empty()) {
    std::vector<Candidate> points;
    for (const char* point : {".", ","}) points.push_back({VALUERULES{"", point, ""}});
    if (!weighFiledEntries(header, *st.db, false, points)) return false;
    const std::optional<VALUERULES> filed = bestOf(points);
    rules.decimalPoint = filed ? filed->decimalPoint : opener.decimalPoint;
  }
  if (rules.locale.empty()) rules.locale = opener.locale;

  if (st.db->ReadOnly()) return true;  // decided for this open; a later one records them
  Props kept{{"date-order", rules.dateOrder}, {"decimal-point", rules.decimalPoint}, {"locale", rules.locale}};
  if (!store::keepProperties(*st.db, kept)) return false;
  for (const auto& [key, value] : kept) setTextbaseProperty(header, key, value);
  return true;
}

}  // namespace engine
