// Dates and numbers filed alike for every user: a textbase reads its stored
// values by its own rules, whoever writes, reindexes or reads them; an
// older textbase takes the rules its values were filed with; the sample
// keeps its dates through a reindex in a month-first locale; tbload's
// locale says only how its input is written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/calc.h"
#include "engine/header.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/reindex.h"
#include "engine/sort.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::FieldValues;
using testing_support::TextbaseFixture;
using Recnos = std::vector<int32_t>;

// Every row of the term index, its keys in hex, in a fixed order.
std::string termIndexDump(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "<cannot open>";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT k.fno, k.recno, k.entry, hex(k.sortkey), f.fold, k.display FROM term_keys k "
                     "JOIN term_folds f USING (fno, recno, entry) ORDER BY k.fno, k.recno, k.entry",
                     -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < 6; ++i) {
      const auto* text = sqlite3_column_text(st, i);
      out += text ? reinterpret_cast<const char*>(text) : "";
      out += i < 5 ? "|" : "\n";
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Runs SQL on a closed textbase's file (to make it look older, or to read
// what it recorded).
std::string onFile(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return "<cannot open>";
  sqlite3_exec(
      db, sql.c_str(),
      [](void* text, int n, char** values, char**) {
        for (int i = 0; i < n; ++i) *static_cast<std::string*>(text) += values[i] ? values[i] : "";
        return 0;
      },
      &out, nullptr);
  sqlite3_close(db);
  return out;
}

// A textbase as it was before textbases kept their value rules.
void forgetValueRules(const std::string& path) {
  onFile(path, "DELETE FROM tb_info WHERE key IN ('date-order', 'decimal-point', 'locale')");
}

// The records a query finds; the pending error's text when it cannot run.
struct Found {
  Recnos recnos;
  std::string error;
};
Found runQuery(CDBCtx& db, const std::string& text) {
  Found found;
  std::unique_ptr<STATEMENT> statement = quParseQuery(db, text, QP_EVALUATE);
  if (statement) {
    CQEvalCtx ctx(&db, statement.get());
    quDoQuery(&ctx);
    if (ctx.result) found.recnos = ctx.result->Recnos();
  }
  if (!found.recnos.size()) found.error = TextbaseFixture::ErrorText(*db.Ctx(), &db);
  return found;
}

// The set's records in the order a sort by one field gives.
Recnos sortedBy(CDBCtx& db, const Recnos& records, const std::string& field) {
  auto set = rsNewRSet(db, "", std::make_unique<CRecSet>(records), nullptr, nullptr);
  SORTSETCTX ctx;
  ctx.dbctx = &db;
  ctx.set = set.get();
  ctx.desc.keyCount = 1;
  ctx.desc.keys[0] = SORTFLDID{db.engPrimaryDBh()->FldNameToFldNo(field), 0, 0};
  if (rsSortSet(&ctx) != ST_OK || !set->getSortSet()) return {};
  return set->getSortSet()->Recnos();
}

// A formula's value on a record, as text ("" when empty).
std::string formulaValue(CDBCtx& db, const std::string& formula, int32_t recno) {
  CALCCTX calc;
  CALCEXPRPTR expression = cParseExpression(db, *db.engPrimaryDBh(), CP_FORM, formula, calc);
  CALCVALUE value;
  if (!expression || cEvalExpression(db, nullptr, *expression, calc, value, recno) != ST_OK) return "<fails>";
  if (value.type == CT_DATE) return std::to_string(value.date.year) + "-" + std::to_string(value.date.month) + "-" +
                                    std::to_string(value.date.day);
  return value.Empty() ? "" : std::to_string(value.number);
}

const char* const kValuesDefinition = R"([textbase]
format=1
description=Dates and numbers written day first with a decimal comma
date-order=dmy
decimal-point=,
locale=de_DE
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Price
type=3
index=0x13
[field 3]
name=Acquired
type=4
index=0x13
)";

// The same texts, whoever writes them.
const std::vector<FieldValues> kLocaleRecords = {
    {{"Title", "One"}, {"Acquired", "05/03/2024"}, {"Price", "12,50"}},
    {{"Title", "Two"}, {"Acquired", "13/01/1999"}, {"Price", "1.250,75"}},
    {{"Title", "Three"}, {"Acquired", "2000-06-15"}, {"Price", "3"}},
    {{"Title", "Four"}, {"Acquired", "01/02/2000\x1F" "29 February 2000"}, {"Price", "0,5"}},
    {{"Title", "Five"}, {"Acquired", "unknown"}, {"Price", "c. 40"}},
    {{"Title", "Six"}, {"Acquired", "31.12.2000"}, {"Price", "1.500"}},
};

TEST(LocaleFiling, WritersOfEveryLocaleFileSortAndAnswerAlike) {
  // Each user writes the same records and asks in the user's own way.
  struct Writer {
    const char* locale;
    const char* year2000;  // Acquired in the year 2000
    const char* prices;    // Price from 0.5 to 12.5
    const char* day;       // Acquired on 5 March 2024
  };
  const Writer writers[] = {
      {"de_DE", "find (Acquired CT 1.1.2000 : 31.12.2000)", "find (Price CT 0,5 : 12,5)", "find (Acquired =5.3.2024)"},
      {"en_US", "find (Acquired CT 1/1/2000 : 12/31/2000)", "find (Price CT 0.5 : 12.5)", "find (Acquired =3/5/2024)"},
      {"ja_JP", "find (Acquired CT 2000/01/01 : 2000/12/31)", "find (Price CT .5 : 12.5)", "find (Acquired =2024/3/5)"},
  };
  TextbaseFixture tb;
  std::optional<std::string> firstDump;
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.locale);
    const std::string name = std::string("by_") + w.locale;
    ASSERT_TRUE(tb.Create(name, kValuesDefinition));
    std::unique_ptr<CTX> user = tb.NewUser(std::string("user-") + w.locale);
    user->SetLocale(w.locale);
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name, {}, user.get()), ST_OK) << TextbaseFixture::ErrorText(*user, &db);
    for (const FieldValues& r : kLocaleRecords) TextbaseFixture::Write(db, r);

    EXPECT_EQ(runQuery(db, w.year2000).recnos, Recnos({3, 4, 6}));
    EXPECT_EQ(runQuery(db, w.prices).recnos, Recnos({1, 3, 4}));
    EXPECT_EQ(runQuery(db, w.day).recnos, Recnos({1}));
    EXPECT_EQ(sortedBy(db, {1, 2, 3, 4, 5, 6}, "Acquired"), Recnos({2, 4, 3, 6, 1, 5}));
    EXPECT_EQ(sortedBy(db, {1, 2, 3, 4, 5, 6}, "Price"), Recnos({4, 3, 1, 2, 6, 5}));
    EXPECT_EQ(formulaValue(db, "YEAR([Acquired]) * 100 + MONTH([Acquired])", 1), "202403.000000");
    EXPECT_EQ(formulaValue(db, "[Price] * 2", 2), "2501.500000");
    EXPECT_EQ(formulaValue(db, "[Acquired] + 1", 6), "2001-1-1");
    dbCloseTextbase(db);

    const std::string dump = termIndexDump(tb.path(name));
    if (!firstDump) firstDump = dump;
    EXPECT_EQ(dump, *firstDump) << "filed otherwise than by the first writer";

    // A reindex by any user files every entry again byte for byte.
    for (const Writer& other : writers) {
      std::unique_ptr<CTX> reindexer = tb.NewUser(std::string("reindex-") + other.locale);
      reindexer->SetLocale(other.locale);
      CDBCtx again;
      ASSERT_EQ(tb.Open(again, 0, name, {}, reindexer.get()), ST_OK);
      ASSERT_EQ(rdxReindexTextbase(*again.engPrimaryDBh(), 0, RDX_ALL, nullptr), ST_OK);
      dbCloseTextbase(again);
      EXPECT_EQ(termIndexDump(tb.path(name)), dump) << "reindexed by " << other.locale;
    }
  }
}

// The term index's rows as every earlier engine filed them: textbases
// already filed hold these bytes, and a search or a sort compares what it
// makes now with them, so a key or a fold made otherwise (however it is
// made) loses their entries. Texts plain and accented, numbers, dates with
// and without a time.
TEST(LocaleFiling, EntriesFileTheBytesTextbasesAlreadyHold) {
  const std::vector<FieldValues> records = {
      {{"Title", "One"}, {"Acquired", "05/03/2024"}, {"Price", "12,50"}},
      {{"Title", "\xC3\x89" "cole Num\xC3\xA9ro 10\x1FStra\xC3\x9F" "e"}, {"Acquired", "2000-06-15 13:45:07"},
       {"Price", "-0"}},
      {{"Title", "c. 1900"}, {"Acquired", "unknown"}, {"Price", "1.250,75\x1F" "c. 40"}},
  };
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create("filed", kValuesDefinition));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "filed"), ST_OK);
  for (const FieldValues& r : records) TextbaseFixture::Write(db, r);
  dbCloseTextbase(db);
  EXPECT_EQ(termIndexDump(tb.path("filed")), R"(1|1|0|30464432010701DC06|one|
1|2|0|30322E46403204445242324C46040F0C0145883D880801DCC0DC0C|ecole numero 10|
1|2|1|304E504C2A4E4E320142700601DCC2D305|strasse|
1|3|0|302E08040F533201080108|c. 1900|
2|1|0|10C029000000000000|#12.5|
2|2|0|108000000000000000|#0|
2|3|0|10C0938B0000000000|#1250.75|
2|3|1|302E08040F2A01080108|c. 40|
3|1|0|2007E80305000000|@2024-03-05|
3|2|0|2007D0060F0D2D07|@2000-06-15|
3|3|0|3052443E44465644010B010B|unknown|
)");
}

TEST(LocaleFiling, StoredValuesAreReadByTheTextbasesRules) {
  struct Case {
    VALUERULES rules;
    const char* text;
    const char* date;  // yyyy-m-d, or nullptr: no date starts the text
    double number;     // of a text that is no date; -1: no number starts it
    int consumed;      // characters of the value read (date, else number)
  };
  const VALUERULES dayComma{"dmy", ",", "de_DE"}, monthPoint{"mdy", ".", "en_US"};
  const Case cases[] = {
      {dayComma, "05/03/2024", "2024-3-5", 0, 10},
      {monthPoint, "05/03/2024", "2024-5-3", 0, 10},
      {dayComma, "5. M\xC3\xA4rz 2024", "2024-3-5", 0, 12},  // the textbase's language
      {dayComma, "5 March 2024", "2024-3-5", 0, 12},         // English names in every textbase
      {monthPoint, "2024-03-05 10:30", "2024-3-5", 0, 10},
      {dayComma, "31/12/2000", "2000-12-31", 0, 10},
      {monthPoint, "31/12/2000", nullptr, 31, 2},
      {dayComma, "1.234,5", nullptr, 1234.5, 7},
      {dayComma, "1.500", nullptr, 1500, 5},    // the point groups
      {dayComma, "1.5 kg", nullptr, 1.5, 3},    // read plain: more of the text reads so
      {dayComma, "12,5 kg", nullptr, 12.5, 4},
      {dayComma, "\xE2\x82\xAC" "12,50", nullptr, 12.5, 6},  // a currency sign
      {dayComma, "2e3", nullptr, 2000, 3},
      {monthPoint, "1,234.5", nullptr, 1234.5, 7},
      {monthPoint, "1 234.5", nullptr, 1234.5, 7},
      {monthPoint, "c. 40", nullptr, -1, 0},
  };
  for (const Case& c : cases) {
    CDBHeader header;
    header.valueRules = c.rules;
    VDATE date;
    double number = 0;
    int dateChars = 0, numberChars = 0;
    const bool isDate = intlParseStoredDate(header, c.text, date, &dateChars) == ST_OK;
    const bool isNumber = intlParseStoredNumber(header, c.text, number, &numberChars) == ST_OK;
    EXPECT_EQ(isDate, c.date != nullptr) << c.text;
    if (isDate && c.date) {
      EXPECT_EQ(std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day), c.date)
          << c.text;
    }
    if (!c.date) {  // a date's text is no number to read
      EXPECT_EQ(isNumber, c.number >= 0) << c.text;
      if (isNumber) {
        EXPECT_DOUBLE_EQ(number, c.number) << c.text;
      }
    }
    EXPECT_EQ(c.date ? dateChars : numberChars, c.consumed) << c.text;
  }
}

TEST(LocaleFiling, WhatAUserTypesIsStoredSoTheTextbaseReadsItAsMeant) {
  TextbaseFixture tb;
  CDBHeader header;
  header.valueRules = {"dmy", ",", "de_DE"};
  tb.ctx().SetLocale("en_US");
  struct Case {
    uint8_t type;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {FT_DATE, "3/5/2024", "2024-03-05"},       // the textbase would read 3 May
      {FT_DATE, "2024-03-05", "2024-03-05"},
      {FT_DATE, "3/5/2024\x1F" "13/5/2024\x1F" "March 5, 2024", "2024-03-05\x1F" "13/5/2024\x1F" "March 5, 2024"},
      {FT_DATE, "5/5/2024", "5/5/2024"},         // read alike: kept as typed
      {FT_NUMBER, "1,250.75", "1250,75"},
      {FT_NUMBER, "12", "12"},
      {FT_NUMBER, "c. 40", "c. 40"},
      {FT_TEXT, "3/5/2024", "3/5/2024"},
  };
  for (const Case& c : cases) EXPECT_EQ(intlStoredValue(tb.ctx(), header, c.type, c.typed), c.stored) << c.typed;
}

TEST(LocaleFiling, AnOlderTextbaseTakesTheRulesItsValuesWereFiledWith) {
  struct Case {
    const char* writer;                  // who made and wrote it
    std::vector<FieldValues> records;
    const char* createdDate;             // put in its properties (nullptr: as made)
    const char* opener;                  // who opens it first
    const char* order;
    const char* point;
  };
  const Case cases[] = {
      {"de_DE", {{{"Acquired", "05/03/2024"}, {"Price", "12,5"}}, {{"Acquired", "13/01/1999"}, {"Price", "1.250,75"}}},
       nullptr, "en_US", "dmy", ","},
      {"en_US", {{{"Acquired", "03/05/2024"}, {"Price", "1,250.75"}}, {{"Acquired", "01/13/1999"}}}, nullptr, "de_DE",
       "mdy", "."},
      // Nothing telling filed: the creation date says the order, the
      // opener's locale the decimal point.
      {"en_GB", {{{"Acquired", "2024-03-05"}, {"Price", "3"}}}, "25/03/2024", "de_DE", "dmy", ","},
      // Nor there: the opener's locale says both.
      {"en_GB", {{{"Acquired", "2024-03-05"}}}, "3/4/2024", "ja_JP", "ymd", "."},
  };
  const char* const definition = R"([textbase]
format=1
[field 1]
name=Price
type=3
index=0x13
[field 2]
name=Acquired
type=4
index=0x13
)";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.writer) + " opened by " + c.opener);
    TextbaseFixture tb;
    const std::string name = "older" + std::to_string(++n);
    tb.ctx().SetLocale(c.writer);
    ASSERT_TRUE(tb.Create(name, definition));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name), ST_OK);
    for (const FieldValues& r : c.records) TextbaseFixture::Write(db, r);
    dbCloseTextbase(db);
    const std::string filed = termIndexDump(tb.path(name));
    forgetValueRules(tb.path(name));
    if (c.createdDate) onFile(tb.path(name), std::string("UPDATE tb_info SET value = '") + c.createdDate +
                                                 "' WHERE key = 'created-date'");

    std::unique_ptr<CTX> opener = tb.NewUser("opener");
    opener->SetLocale(c.opener);
    CDBCtx again;
    ASSERT_EQ(tb.Open(again, 0, name, {}, opener.get()), ST_OK) << TextbaseFixture::ErrorText(*opener, &again);
    const VALUERULES& rules = again.engPrimaryDBh()->valueRules;
    EXPECT_EQ(rules.dateOrder, c.order);
    EXPECT_EQ(rules.decimalPoint, c.point);
    EXPECT_EQ(rules.locale, intlRulesOf(*opener).locale);
    ASSERT_EQ(rdxReindexTextbase(*again.engPrimaryDBh(), 0, RDX_ALL, nullptr), ST_OK);
    dbCloseTextbase(again);
    EXPECT_EQ(termIndexDump(tb.path(name)), filed) << "re-filed under another reading";
    EXPECT_EQ(onFile(tb.path(name), "SELECT value FROM tb_info WHERE key = 'date-order'"), c.order) << "not recorded";
  }
}

TEST(LocaleFiling, TheSampleReindexedMonthFirstStillFindsTheYear2000) {
  // As the build makes it, and as an earlier build made it (no rules of
  // its own; its dates filed day first by the loader).
  for (bool older : {false, true}) {
    SCOPED_TRACE(older ? "older sample" : "sample");
    TextbaseFixture tb;
    std::filesystem::copy_file(std::string(QUILLON_BINARY_DIR) + "/samples/catalogue.cba", tb.path("catalogue"));
    if (older) forgetValueRules(tb.path("catalogue"));
    std::unique_ptr<CTX> user = tb.NewUser("us");
    user->SetLocale("en_US");
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "catalogue", {}, user.get()), ST_OK) << TextbaseFixture::ErrorText(*user, &db);
    EXPECT_EQ(db.engPrimaryDBh()->valueRules.dateOrder, "dmy");
    ASSERT_EQ(rdxReindexTextbase(*db.engPrimaryDBh(), 0, RDX_ALL, nullptr), ST_OK);
    EXPECT_EQ(runQuery(db, "find (Acquired CT 1/1/2000 : 12/31/2000)").recnos.size(), 6u);
    EXPECT_EQ(runQuery(db, "find (Acquired CT 2000-01-01 : 2000-12-31)").recnos.size(), 6u);
    EXPECT_EQ(runQuery(db, "find (Acquired CT 1/1/2000 : 31/12/2000)").error,
              "Query error at character 30: '31/12/2000' is not a date.");
    dbCloseTextbase(db);
  }
}

TEST(LocaleFiling, TbloadReadsItsRecordsInTheGivenLocale) {
  TextbaseFixture tb;
  const std::string cbb = tb.dir().file("values.cbb"), dmp = tb.dir().file("values.dmp");
  testing_support::writeFile(cbb, kValuesDefinition);
  testing_support::writeFile(dmp, "Title=Written in the U.S.\r\nAcquired=3/5/2024\r\nPrice=1,250.75\r\n$\r\n");
  const std::string tbload = QUILLON_TBLOAD;
  struct Case {
    const char* option;
    const char* acquired;  // as stored
    const char* price;
    const char* filedDay;  // the day "Acquired" is found under
  };
  const Case cases[] = {
      {"--locale=en_US", "2024-03-05", "1250,75", "2024-03-05"},
      {"", "3/5/2024", "1,250.75", "2024-05-03"},  // as written: the textbase reads its own way
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string name = "loaded" + std::to_string(++n);
    const std::string command = "'" + tbload + "' " + c.option + " '" + cbb + "' '" + dmp + "' '" + tb.path(name) +
                                "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name), ST_OK);
    EXPECT_EQ(TextbaseFixture::Value(db, 1, "Acquired"), c.acquired);
    EXPECT_EQ(TextbaseFixture::Value(db, 1, "Price"), c.price);
    EXPECT_EQ(runQuery(db, std::string("find (Acquired =") + c.filedDay + ")").recnos, Recnos({1}));
    dbCloseTextbase(db);
  }
}

}  // namespace
