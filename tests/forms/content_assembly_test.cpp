// Content assembly on a small textbase of its own: the exact text (with its
// formatting sequences) a box assembles from its items for a record:
// separators, numbering, default texts, hidden fields, dates and numbers
// with omitted text, punctuation, fonts, automatic values, sort keys, rich
// text, values holding ESC and FS, the placeholders of blank forms and the
// bands of reports.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>

#include "engine/header.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "engine/util.h"
#include "forms/box.h"
#include "forms/content_assembly.h"
#include "forms/format_sequences.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

const char* const kShelfDefinition = R"([textbase]
format=1
date-order=dmy
decimal-point=.
locale=en_GB
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Weight
type=3
index=0x13
[field 4]
name=Published
type=4
index=0x13
[field 5]
name=Shelf Number
type=10
index=0x13
auto-next=7
[field 6]
name=Secret
type=1
index=0x300
[field 7]
name=Review
type=16
index=0x300
[field 8]
name=Notes
type=1
index=0x300
[field 9]
name=Publisher
type=9
index=0x1b
link-textbase=publishers
link-folder=
link-field=1
[field 10]
name=Distributor
type=9
index=0x1b
link-textbase=nowhere
link-folder=
link-field=1
)";

// The shelf's linked textbase: its Publisher entries are their codes.
const char* const kPublishersDefinition = R"([textbase]
format=1
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Name
type=1
index=0x31b
[field 3]
name=City
type=1
index=0x31b
)";

enum : uint16_t { TITLE = 1, AUTHOR, WEIGHT, PUBLISHED, SHELF_NUMBER, SECRET, REVIEW, NOTES, PUBLISHER, DISTRIBUTOR };
enum : uint16_t { PUB_NAME = 2, PUB_CITY = 3 };

// A helper with what report and edit helpers add: the sort of a report,
// and the value an automatic field of a new record will get.
class TestHelper : public CPersistentViewHelper {
 public:
  explicit TestHelper(uint32_t kind) : CPersistentViewHelper(kind) {}
  int HasEntries() const override { return m_windowKind == KIND_REPORT; }
  const SORTDESC* GetActiveSortSpec() const override { return m_sort.keyCount ? &m_sort : nullptr; }
  std::optional<std::string> ComputedFieldValue(int, uint16_t field) override {
    uint32_t next = 0;
    CDBHeader* header = DbCtx() ? DbCtx()->engPrimaryDBh() : nullptr;
    if (!header || header->NextAutoNumbVal(field, 0, &next) != ST_OK) return std::nullopt;
    return std::to_string(next);
  }
};

std::string Font(uint16_t from, uint16_t to) {
  FRMSEQUENCE seq;
  return std::string(frmSequenceText(seq, frmWriteFontChange(from, to, seq)));
}

std::string Hit(bool start, uint16_t font, uint16_t highlight) {
  FRMSEQUENCE seq;
  return std::string(frmSequenceText(seq, start ? frmWriteHitStart(font, highlight, seq) : frmWriteHitEnd(font, highlight, seq)));
}

FBOXITEM Field(uint16_t field, const char* separator = "\x1F") {
  FBOXITEM item;
  item.field = field;
  item.separator = separator;
  return item;
}

// A field of the linked textbase that link field `link` reaches.
FBOXITEM Linked(uint16_t field, uint16_t link = PUBLISHER, const char* separator = "\x1F") {
  FBOXITEM item = Field(field, separator);
  item.linkField = link;
  return item;
}

FBOXITEM Text(const char* text) {
  FBOXITEM item;
  item.type = ITEM_TEXT;
  item.text = text;
  return item;
}

FBOXITEM Variable(uint8_t kind, uint8_t level = 0) {
  FBOXITEM item;
  item.type = ITEM_VARIABLE;
  item.varKind = kind;
  item.varLevel = level;
  return item;
}

class ContentAssembly : public WindowTest {
 protected:
  ContentAssembly() {
    doc.set.reset();
    dbCloseTextbase(db);
    app.SetLocale("en_US");
    using testing_support::TextbaseFixture;
    if (!tb.Create("publishers", kPublishersDefinition)) return;
    CDBCtx publishers;
    EXPECT_EQ(tb.Open(publishers, 0, "publishers", {}, &app), ST_OK);
    TextbaseFixture::Write(publishers, {{"Code", "PEN"}, {"Name", "Penguin"}, {"City", "London"}});
    TextbaseFixture::Write(publishers, {{"Code", "HAR"}, {"Name", "Harper"}, {"City", "New York"}});
    TextbaseFixture::Write(publishers, {{"Code", "OUP"}, {"Name", "Oxford University Press"}, {"City", "Oxford"}});
    dbCloseTextbase(publishers);
    if (!tb.Create("shelf", kShelfDefinition)) return;
    EXPECT_EQ(tb.Open(db, 0, "shelf", {}, &app), ST_OK);
    TextbaseFixture::Write(db, {{"Title", "Dune"},
                                {"Author", "Herbert\x1F" "Anderson\x1F" "Moore"},
                                {"Weight", "12 kg"},
                                {"Published", "2024-03-05"},
                                {"Secret", "hidden words"},
                                {"Review", "{\\rtf1\\ansi Caf\\'e9 society\\par}"},
                                {"Notes", "Why?"},
                                {"Publisher", "PEN\x1F" "har\x1F" "XXX\x1F" "OUP"},  // XXX links nothing
                                {"Distributor", "PEN"}});
    TextbaseFixture::Write(db, {{"Title", "Esc\x1B" "and\x1C" "fs"}, {"Weight", "abc"}});
    doc.set = rsNewRSet(db, "find (Title CT dune)", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2}),
                        quParseQuery(db, "find (Title CT dune)", QP_EVALUATE), nullptr);
    header().Field(SECRET)->flags |= FF_HIDDEN;  // as a password hides it
  }

  std::unique_ptr<TestHelper> MakeHelper(uint32_t kind) {
    auto helper = std::make_unique<TestHelper>(kind);
    helper->SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
    helper->SetDocument(&doc);
    return helper;
  }

  // The text a box of the items assembles for a record in a window.
  std::string Assemble(const std::vector<FBOXITEM>& items, int32_t recno = 1,
                       const std::function<void(CBox&, CFormWindowViewHelper&)>& prepare = {},
                       std::unique_ptr<TestHelper> helper = nullptr, std::string* content = nullptr) {
    if (!helper) helper = MakeHelper(KIND_DISPLAY);
    EXPECT_EQ(helper->OpenForm(nullptr, 0), 0);
    std::unique_ptr<CBox> box = helper->CreateBox(BOXK_FIELD);
    box->m_type = BOXT_FIELD;
    box->m_area = BOXA_RECORD;
    box->m_items = items;
    box->AttachToView(&db, helper.get(), nullptr);
    if (prepare) prepare(*box, *helper);
    helper->SetRecno(recno);
    if (recno == RECNO_BLANK)
      box->LoadBlankContent();
    else
      box->LoadContent((helper->m_displayOptions & DISP_FILL) != 0);
    font0 = helper->AddFontUse(0, 0, kWindowColor);
    if (content) *content = box->content();
    const std::string* value = box->GetValueData();
    return value ? *value : "<no value>";
  }

  uint16_t font0 = 0;
};

TEST_F(ContentAssembly, ItemsAssembleToTheirText) {
  struct Case {
    const char* name;
    std::vector<FBOXITEM> items;
    std::string expected;  // after the first item's font change
    int32_t recno = 1;
    std::function<void(CBox&, CFormWindowViewHelper&)> prepare = {};
  };
  FBOXITEM withDefault = Field(NOTES);
  withDefault.beginText = "(";
  withDefault.endText = ")";
  withDefault.defaultText = "none";
  FBOXITEM withoutDefault = withDefault;
  withoutDefault.defaultText.clear();
  FBOXITEM hidden = Field(SECRET);
  hidden.beginText = "Secret: ";
  FBOXITEM weight = Field(WEIGHT);
  weight.numberFlags = FMT_NUMBER | FMT_OMIT_TEXT | FMT_LEADING_ZERO;
  weight.decimals = 2;
  FBOXITEM published = Field(PUBLISHED);
  published.numberFlags = uint16_t{FMT_DATE} | DATEFMT_LONG_NO_DAY;
  FBOXITEM letters = Field(AUTHOR);
  letters.itemFlags = ITEMS_LETTERS;
  FBOXITEM roman = Field(AUTHOR);
  roman.itemFlags = ITEMS_ROMAN | ITEMS_LOWER_CASE;
  FBOXITEM upper = Field(AUTHOR, "; ");
  upper.itemFlags = ITEMS_UPPER_CASE;
  FBOXITEM asked = Field(NOTES);
  asked.punctuation = ".";
  FBOXITEM title = Field(TITLE);
  title.punctuation = ".";
  FBOXITEM bold = Field(TITLE);
  bold.font = 1;
  FBOXITEM sortKey = Variable(VAR_SORT_KEY, 1);
  sortKey.beginText = "[";
  sortKey.endText = "]";
  const auto sortedBy = [](const char* key, const char* from) {
    return [=](CBox&, CFormWindowViewHelper& h) {
      h.m_sort.keyCount = 1;
      h.m_sortBreakStrings = {key, from};
    };
  };
  const auto lineBreaks = [](CBox& box, CFormWindowViewHelper&) { box.m_lineBreakFlags = LBRK_NEWLINES_I; };
  const Case cases[] = {
      // Entries: after a line feed and the mark, a blank unless the entry
      // ended in one; with line breaks the mark has its own line; a text
      // of its own joins them exactly.
      {"separator", {Field(AUTHOR)}, "Herbert\n\u2022 Anderson\n\u2022 Moore"},
      {"separator with line breaks", {Field(AUTHOR)}, "Herbert\n\u2022\nAnderson\n\u2022\nMoore", 1, lineBreaks},
      {"\"; \"", {Field(AUTHOR, "; ")}, "Herbert; Anderson; Moore"},
      // Without a separator the display window gives each entry a line
      // (a report joins them as the box says: below).
      {"no separator", {Field(AUTHOR, "")}, "Herbert\nAnderson\nMoore"},
      {"no separator, no spaces", {Field(AUTHOR, "")}, "Herbert\nAnderson\nMoore", 1,
       [](CBox& box, CFormWindowViewHelper&) { box.m_flags |= BOXF_NOSPACE; }},
      // An empty field shows its default text, or nothing at all.
      {"default text", {withDefault}, "(none)", 2},
      {"empty without default", {withoutDefault, Text("x")}, "x", 2},
      {"hidden field", {hidden, Text("x")}, "x"},
      // Numbers and dates in their formats; omitted text goes.
      {"omit text", {weight}, "12.00"},
      {"omit text of no number", {weight}, "0.00", 2},
      {"date", {published}, "March 5, 2024"},
      // Numbering afresh for each item.
      {"letters", {letters}, "A.\u00A0Herbert\n\u2022 B.\u00A0Anderson\n\u2022 C.\u00A0Moore"},
      {"roman lower case", {roman}, "i.\u00A0Herbert\n\u2022 ii.\u00A0Anderson\n\u2022 iii.\u00A0Moore"},
      {"upper case", {upper}, "HERBERT; ANDERSON; MOORE"},
      // Punctuation only where the text does not already end in some.
      {"punctuation", {title}, "Dune."},
      {"punctuation after \"?\"", {asked}, "Why?"},
      // Items follow each other with a blank; a new font brings a change.
      {"two items of one font", {Field(TITLE), Text("by")}, "Dune by"},
      {"a second font", {Field(TITLE), bold}, "Dune" + Font(0, 1) + " Dune"},
      // Variables.
      {"record number and count", {Variable(VAR_RECORD_NUMBER), Text("of"), Variable(VAR_RECORD_COUNT)}, "1 of 2", 1,
       [](CBox&, CFormWindowViewHelper& h) { h.SetSetPosition(0); }},
      {"textbase name and search", {Variable(VAR_TEXTBASE), Variable(VAR_SEARCH)}, "shelf find (Title CT dune)"},
      {"page break", {Variable(VAR_NEW_PAGE)}, "<page break>"},
      {"sort key without keys", {sortKey, Text("x")}, "x"},
      {"sort key without a key at its level", {sortKey, Text("x")}, "x", 1, sortedBy("", "1")},
      {"sort key from the record", {sortKey}, "[Dune]", 1, sortedBy("DUNE", "1")},
      {"sort key beyond the entries", {sortKey}, "[MOORE]", 1, sortedBy("MOORE", "2,4")},
      {"sort key of a linked field", {sortKey}, "[Penguin]", 1, sortedBy("PENGUIN", "2,1,9")},
      // A value's own ESC and FS are shown, never taken for sequences.
      {"ESC and FS", {Field(TITLE)}, "Esc\uFFFDand\uFFFDfs", 2},
      // Rich text: its plain text when the box shows it so.
      {"rich text as text", {Field(REVIEW)}, "Caf\u00E9 society ", 1,
       [](CBox& box, CFormWindowViewHelper&) { box.m_viewFlags |= BOXV_RICH_AS_TEXT; }},
  };
  for (const Case& c : cases) {
    const std::string text = Assemble(c.items, c.recno, c.prepare);
    EXPECT_EQ(text, Font(kFirstFontChange, font0) + c.expected) << c.name;
  }
  // A report joins entries without a separator with a blank, or with
  // nothing when the box adds no spaces.
  const auto noSpaces = [](CBox& box, CFormWindowViewHelper&) { box.m_flags |= BOXF_NOSPACE; };
  std::string text = Assemble({Field(AUTHOR, "")}, 1, {}, MakeHelper(KIND_REPORT));
  EXPECT_EQ(text, Font(kFirstFontChange, font0) + "Herbert Anderson Moore");
  text = Assemble({Field(AUTHOR, "")}, 1, noSpaces, MakeHelper(KIND_REPORT));
  EXPECT_EQ(text, Font(kFirstFontChange, font0) + "HerbertAndersonMoore");
}

TEST_F(ContentAssembly, BytesThatAreNotTextShowAsReplacementCharacters) {
  // A value an older engine stored with bytes that are not UTF-8 (an import
  // gone wrong): the engine's write takes no such value now, so it is put
  // into the file as that engine left it. Its entries all show, the stray
  // bytes as U+FFFD, and so do the items after it.
  const auto storeOlder = [&](const std::string& value) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(tb.path("shelf").c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "UPDATE field_values SET data = ? WHERE recno = 2 AND fno = ?", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, db.engPrimaryDBh()->FldNameToFldNo("Notes"));
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    EXPECT_EQ(sqlite3_changes(raw), 1);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
  };
  testing_support::TextbaseFixture::Write(db, {{"Notes", "placeholder"}}, 2);
  storeOlder("ok\x1F" "bad\xFF\x1F" "never");
  ASSERT_EQ(testing_support::TextbaseFixture::Value(db, 2, "Notes"), "ok\x1F" "bad\xFF\x1F" "never");
  const std::string text = Assemble({Field(NOTES), Text("end")}, 2);
  EXPECT_NE(text.find("ok\n\u2022 bad\uFFFD\n\u2022 never"), std::string::npos) << text;
  EXPECT_NE(text.find("end"), std::string::npos) << text;
  // So in a long value, read in pieces, whose second piece holds the bad
  // entry: every entry shows.
  std::string value;
  for (int i = 0; i < 3000; ++i) value += (i ? "\x1F" : "") + (i == 2500 ? std::string("bad\xFF") : "the entry " + std::to_string(i));
  ASSERT_GT(value.size(), CFldVal::kPieceBytes);
  storeOlder(value);
  const std::string long_ = Assemble({Field(NOTES), Text("end")}, 2);
  EXPECT_NE(long_.find("the entry 2499\n\u2022 bad\uFFFD\n\u2022 the entry 2501"), std::string::npos);
  EXPECT_NE(long_.find("the entry 2999"), std::string::npos);
}

TEST_F(ContentAssembly, PunctuationFollowsTheLastEntry) {
  // Whether punctuation goes after a value, and whether a blank goes before
  // the next item, is decided by the value's last entry, never by the
  // separator before it, however the entries went into the box's value.
  FBOXITEM asked = Field(NOTES);
  asked.punctuation = ".";
  testing_support::TextbaseFixture::Write(db, {{"Notes", "Who\x1F" "Why?"}}, 2);
  EXPECT_EQ(Assemble({asked, Text("x")}, 2), Font(kFirstFontChange, font0) + "Who\n\u2022 Why? x");
  testing_support::TextbaseFixture::Write(db, {{"Notes", "Who?\x1F" "Why"}}, 2);
  EXPECT_EQ(Assemble({asked}, 2), Font(kFirstFontChange, font0) + "Who?\n\u2022 Why.");
  // So in a value read in pieces.
  std::string value;
  for (int i = 0; i < 3000; ++i) value += "the entry " + std::to_string(i) + "\x1F";
  testing_support::TextbaseFixture::Write(db, {{"Notes", value + "Why?"}}, 2);
  const std::string text = Assemble({asked, Text("x")}, 2);
  EXPECT_TRUE(text.ends_with("2999\n\u2022 Why? x")) << text.substr(text.size() - 40);
}

TEST_F(ContentAssembly, ALongValueShowsEachEntryByTheRules) {
  // Thousands of entries of every kind (blanks and punctuation at their
  // ends, empty ones, beyond ASCII, CR LF, a lone CR, ESC, a tab, a
  // no-break space, one longer than a piece) read in pieces: each shows as
  // it would alone, CR LF as LF and ESC as U+FFFD, and what follows it is
  // decided by the text before: after the stored separator the mark, and a
  // blank unless that text ended in one; a separate text as it is; without
  // separator a line feed in the display window, and in a report a blank
  // unless the text ended in one or the box says none.
  const std::string kinds[] = {"plain words", "a blank at the end ", "a dot.", "", "caf\xC3\xA9 \xF0\x9D\x84\x9E",
                               "two\r\nlines", "a lone\rCR", "esc\x1B" "and\x1C" "fs", "a tab\t", "nbsp\xC2\xA0",
                               std::string(40000, 'x')};
  std::mt19937 random(2525);
  std::vector<std::string> entries;
  for (int i = 0; i < 4000; ++i) entries.push_back(kinds[i == 2000 ? 10 : random() % 10]);
  std::string value;
  for (const std::string& entry : entries) value += (value.empty() ? "" : "\x1F") + entry;
  testing_support::TextbaseFixture::Write(db, {{"Notes", value}}, 2);
  const auto endsInBlank = [](const std::string& text) {
    size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return frmIsEntrySpace(uNextChar(text, at));
  };
  struct Case {
    const char* separator;
    bool noSpace;
    uint32_t kind = KIND_DISPLAY;
  };
  for (const Case c : {Case{"\x1F", false}, Case{"; ", false}, Case{"", false}, Case{"", false, KIND_REPORT},
                       Case{"", true, KIND_REPORT}}) {
    std::string expected = Font(kFirstFontChange, font0);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) {
        const bool blank = endsInBlank(expected);
        if (c.separator[0] == '\x1F')
          expected += blank ? "\n\u2022" : "\n\u2022 ";
        else if (c.separator[0])
          expected += c.separator;
        else if (c.kind == KIND_DISPLAY)
          expected += "\n";
        else if (!blank && !c.noSpace)
          expected += " ";
      }
      std::string shown = entries[i];
      for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
      for (size_t at; (at = shown.find_first_of("\x1B\x1C")) != std::string::npos;) shown.replace(at, 1, "\uFFFD");
      expected += shown;
    }
    const std::string text = Assemble(
        {Field(NOTES, c.separator)}, 2,
        [&](CBox& box, CFormWindowViewHelper&) {
          if (c.noSpace) box.m_flags |= BOXF_NOSPACE;
        },
        MakeHelper(c.kind));
    ASSERT_EQ(text.size(), expected.size()) << "separator \"" << c.separator << "\" in window kind " << c.kind;
    EXPECT_TRUE(text == expected) << "separator \"" << c.separator << "\" in window kind " << c.kind << " differs at byte "
                                  << std::mismatch(text.begin(), text.end(), expected.begin()).first - text.begin();
    if (c.separator[0] != '\x1F') continue;
    // Searched for, the same text holds a hit around each word found, in
    // plain pieces and pieces beyond ASCII, in entries with CR LF and
    // without: nothing else changes. One word alone is looked for in the
    // same pass as the control characters, three in passes of their own.
    for (const bool oneWord : {false, true}) {
      const char* const query =
          oneWord ? "find (Notes CT words)" : "find (Notes CT words) or (Notes CT cafe) or (Notes CT lines)";
      doc.set = rsNewRSet(db, query, std::make_unique<CRecSet>(std::vector<int32_t>{1, 2}),
                          quParseQuery(db, query, QP_EVALUATE), nullptr);
      std::string marked = Assemble({Field(NOTES, c.separator)}, 2, [](CBox&, CFormWindowViewHelper& h) {
        h.m_formOptions |= FORMO_HIGHLIGHT;
      });
      size_t hits = 0;
      for (size_t at = marked.find("\x1B@"); at != std::string::npos; at = marked.find("\x1B@", at + 1)) {
        ++hits;
        const std::string_view word = std::string_view(marked).substr(at + kSequenceLength, 5);
        EXPECT_TRUE(word == "words" || (!oneWord && (word == "caf\xC3\xA9" || word == "lines"))) << word;
      }
      EXPECT_EQ(hits, static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const std::string& e) {
                  return e == kinds[0] || (!oneWord && (e == kinds[4] || e == kinds[5]));
                })))
          << query;
      frmStripSequences(marked);
      std::string plain = expected;
      frmStripSequences(plain);
      EXPECT_TRUE(marked == plain) << query << " differs at byte "
                                   << std::mismatch(marked.begin(), marked.end(), plain.begin()).first - marked.begin();
    }
  }
}

TEST_F(ContentAssembly, AValueReadInPiecesLosesNoEntry) {
  // The value comes in pieces of 32 KB: an entry longer than a piece, and
  // entries across a piece's end, come whole, hits and all.
  const std::string longEntry = std::string(40000, 'a') + " dune";
  std::string value = longEntry;
  for (int i = 0; i < 400; ++i) value += "\x1F" "entry " + std::to_string(i) + " of the dune sea";
  testing_support::TextbaseFixture::Write(db, {{"Notes", value}}, 2);
  doc.set = rsNewRSet(db, "find (Notes CT dune)", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2}),
                      quParseQuery(db, "find (Notes CT dune)", QP_EVALUATE), nullptr);
  const std::string text = Assemble({Field(NOTES, "|")}, 2, [](CBox&, CFormWindowViewHelper& h) {
    h.m_formOptions |= FORMO_HIGHLIGHT;
  });
  std::string plain = text;
  frmStripSequences(plain);
  std::string expected = value;
  std::replace(expected.begin(), expected.end(), '\x1F', '|');
  EXPECT_EQ(plain, expected);
  size_t hits = 0;
  for (size_t at = text.find("\x1B@"); at != std::string::npos; at = text.find("\x1B@", at + 1)) ++hits;
  EXPECT_EQ(hits, 401u);
}

TEST_F(ContentAssembly, APiecesEndChangesNothingOfTheText) {
  // Wherever the end of a piece falls, on each byte of entries with hits,
  // on a separator, ESC, an empty entry or a character beyond ASCII, the
  // value shows exactly as the same entries in a value of one piece.
  const std::string middle = "dune\x1F" "x dune \x1B y\x1F" "caf\xC3\xA9 dune\x1F" "dune, DUNE\x1F\x1F" "dunes dune";
  doc.set = rsNewRSet(db, "find (Notes CT dune)", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2}),
                      quParseQuery(db, "find (Notes CT dune)", QP_EVALUATE), nullptr);
  for (const char* separator : {"\x1F", "|"}) {
    const auto assemble = [&](size_t pad) {
      testing_support::TextbaseFixture::Write(db, {{"Notes", std::string(pad, 'a') + "\x1F" + middle + "\x1F" "end"}},
                                              2);
      return Assemble({Field(NOTES, separator)}, 2, [](CBox&, CFormWindowViewHelper& h) {
        h.m_formOptions |= FORMO_HIGHLIGHT;
      });
    };
    const std::string whole = assemble(10);
    size_t hits = 0;
    for (size_t at = whole.find("\x1B@"); at != std::string::npos; at = whole.find("\x1B@", at + 1)) ++hits;
    ASSERT_GE(hits, 5u) << "the middle holds hits";
    for (size_t at = 0; at <= middle.size() + 1; ++at) {
      const size_t pad = CFldVal::kPieceBytes - at;  // the first piece ends `at` bytes after the a's
      std::string expected = whole;
      expected.replace(expected.find(std::string(10, 'a')), 10, std::string(pad, 'a'));
      const std::string text = assemble(pad);
      ASSERT_EQ(text.size(), expected.size()) << "separator \"" << separator << "\", piece ends at " << at;
      EXPECT_TRUE(text == expected) << "separator \"" << separator << "\", piece ends at " << at << ", differs at byte "
                                    << std::mismatch(text.begin(), text.end(), expected.begin()).first - text.begin();
    }
  }
}

TEST_F(ContentAssembly, AWordBeyondAsciiIsMarkedInEverySpellingInARunOfEntries) {
  // A word beyond ASCII searched for with accents ignored: its spellings
  // in plain ASCII and with the accent are marked alike, in an entry
  // beyond ASCII (its hits counted in characters) that goes into the value
  // in a run of plain entries, first in the run or after others.
  doc.set = rsNewRSet(db, "find (Notes CT h\u00E9ron)", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2}),
                      quParseQuery(db, "find (Notes CT h\u00E9ron)", QP_EVALUATE), nullptr);
  const std::string herons = "heron Heron HERON h\u00E9ron caf\u00E9";
  uint16_t highlightFont = 0;
  for (const std::string& before : {std::string(), std::string("grey\x1F" "white\x1F")}) {
    testing_support::TextbaseFixture::Write(db, {{"Notes", before + herons + "\x1F" "end"}}, 2);
    const std::string text = Assemble({Field(NOTES, "|")}, 2, [&](CBox&, CFormWindowViewHelper& h) {
      h.m_formOptions |= FORMO_HIGHLIGHT;
      highlightFont = h.GetHighlightFontUse(h.AddFontUse(0, 0, kWindowColor));
    });
    const auto hit = [&](const std::string& word) {
      return Hit(true, font0, highlightFont) + word + Hit(false, font0, highlightFont);
    };
    std::string expected = before;
    std::replace(expected.begin(), expected.end(), '\x1F', '|');
    expected = Font(kFirstFontChange, font0) + expected + hit("heron") + " " + hit("Heron") + " " + hit("HERON") +
               " " + hit("h\u00E9ron") + " caf\u00E9|end";
    EXPECT_EQ(text, expected) << "after \"" << before << "\"";
  }
}

TEST_F(ContentAssembly, ARichTextBoxHoldsTheValueItself) {
  const std::string text = Assemble({Field(REVIEW)}, 1, [](CBox& box, CFormWindowViewHelper&) {
    box.m_viewFlags |= BOXV_FORCED_VALUE;
  });
  EXPECT_EQ(text, "{\\rtf1\\ansi Caf\\'e9 society\\par}");
}

TEST_F(ContentAssembly, LettersAndRomanNumerals) {
  EXPECT_EQ(frmFormatLetters(1), "A.\u00A0");
  EXPECT_EQ(frmFormatLetters(26), "Z.\u00A0");
  EXPECT_EQ(frmFormatLetters(27), "AA.\u00A0");
  EXPECT_EQ(frmFormatLetters(28), "AB.\u00A0");
  EXPECT_EQ(frmFormatLetters(52), "AZ.\u00A0");
  EXPECT_EQ(frmFormatLetters(53), "BA.\u00A0");
  EXPECT_EQ(frmFormatRoman(4), "IV.\u00A0");
  EXPECT_EQ(frmFormatRoman(90), "XC.\u00A0");
  EXPECT_EQ(frmFormatRoman(1994), "MCMXCIV.\u00A0");
}

TEST_F(ContentAssembly, ANewRecordShowsTheNumberItWillGet) {
  auto edit = MakeHelper(KIND_EDIT);
  edit->m_displayOptions = DISP_FILL;
  FBOXITEM number = Field(SHELF_NUMBER);
  number.beginText = "No. ";
  const std::string text = Assemble({number, Field(TITLE)}, RECNO_NEW, {}, std::move(edit));
  EXPECT_EQ(text, Font(kFirstFontChange, font0) + "No. 7");
  // Outside an edit window an empty automatic field is just empty.
  const std::string plain = Assemble({number, Text("x")}, RECNO_NEW);
  EXPECT_EQ(plain, Font(kFirstFontChange, font0) + "x");
}

TEST_F(ContentAssembly, HitsOfTheSearchAreMarked) {
  FBOXITEM title = Field(TITLE);
  title.beginText = "<";
  const auto highlight = [](CBox&, CFormWindowViewHelper& h) { h.m_formOptions |= FORMO_HIGHLIGHT; };
  uint16_t highlightFont = 0;
  const std::string text = Assemble({title}, 1, [&](CBox& box, CFormWindowViewHelper& h) {
    highlight(box, h);
    highlightFont = h.GetHighlightFontUse(h.AddFontUse(0, 0, kWindowColor));
  });
  EXPECT_EQ(text, Font(kFirstFontChange, font0) + "<" + Hit(true, font0, highlightFont) + "Dune" +
                      Hit(false, font0, highlightFont));
  EXPECT_NE(highlightFont, font0);
  // Without the form's highlight option nothing is marked.
  const std::string unmarked = Assemble({title});
  EXPECT_EQ(unmarked, Font(kFirstFontChange, font0) + "<Dune");
}

TEST_F(ContentAssembly, ALinkedFieldShowsTheItemsOncePerLinkedRecord) {
  // Three of the four keys find a publisher: the items come three times,
  // each pass reading the linked field of its own linked record and the
  // record's own fields again, and each starting afresh (its font change).
  const std::string text = Assemble({Linked(PUB_NAME), Field(TITLE)});
  const std::string first = Font(kFirstFontChange, font0);
  EXPECT_EQ(text, first + "Penguin Dune" + first + "Harper Dune" + first + "Oxford University Press Dune");
  // Linked fields further on follow the same linked record; the begin and
  // end texts of an empty one go with it.
  FBOXITEM city = Linked(PUB_CITY);
  city.beginText = "(";
  city.endText = ")";
  EXPECT_EQ(Assemble({Linked(PUB_NAME, PUBLISHER, ""), city}),
            first + "Penguin (London)" + first + "Harper (New York)" + first + "Oxford University Press (Oxford)");
  // A record without linked records shows the box once, without them.
  EXPECT_EQ(Assemble({Linked(PUB_NAME), Text("alone")}, 2), first + "alone");
  // A blank form names the linked field.
  EXPECT_EQ(Assemble({Linked(PUB_NAME)}, RECNO_BLANK), first + "Name");
  EXPECT_FALSE(db.ErrorDesc().Pending());
}

TEST_F(ContentAssembly, ALinkedFieldOutOfSightShowsNothing) {
  // A linked textbase that cannot be reached, and a link whose linked
  // information is hidden: the linked items show nothing, the others show
  // once, and nothing is left pending.
  EXPECT_EQ(Assemble({Linked(PUB_NAME, DISTRIBUTOR), Field(TITLE)}), Font(kFirstFontChange, font0) + "Dune");
  EXPECT_FALSE(db.ErrorDesc().Pending());
  header().Field(PUBLISHER)->flags |= FF_LINK_HIDDEN;
  FBOXITEM name = Linked(PUB_NAME);
  name.beginText = "by ";
  EXPECT_EQ(Assemble({name, Field(TITLE)}), Font(kFirstFontChange, font0) + "Dune");
  EXPECT_FALSE(db.ErrorDesc().Pending());
}

TEST_F(ContentAssembly, HitsInALinkedFieldAreMarkedInItsLinkedRecord) {
  // A search of the linked textbase's field marks its words where the
  // linked record shows them, by that textbase's indexes.
  const char* query = "find (City@Publisher CT york)";
  doc.set = rsNewRSet(db, query, std::make_unique<CRecSet>(std::vector<int32_t>{1}), quParseQuery(db, query, QP_EVALUATE),
                      nullptr);
  ASSERT_TRUE(doc.set && doc.set->getStatement());
  uint16_t highlightFont = 0;
  const std::string text = Assemble({Linked(PUB_CITY, PUBLISHER, "")}, 1, [&](CBox&, CFormWindowViewHelper& h) {
    h.m_formOptions |= FORMO_HIGHLIGHT;
    highlightFont = h.GetHighlightFontUse(h.AddFontUse(0, 0, kWindowColor));
  });
  const std::string first = Font(kFirstFontChange, font0);
  EXPECT_EQ(text, first + "London" + first + "New " + Hit(true, font0, highlightFont) + "York" +
                      Hit(false, font0, highlightFont) + first + "Oxford");
}

TEST_F(ContentAssembly, ABlankFormNamesWhatEachItemWouldShow) {
  FBOXITEM calc;
  calc.type = ITEM_CALC;
  calc.text = "[Weight] * 2";
  FBOXITEM prompt;
  prompt.type = ITEM_PROMPT;
  prompt.text = "Which shelf?";
  FBOXITEM sets;
  sets.type = ITEM_SETS;
  FBOXITEM linked;
  linked.type = ITEM_LINK_DISPLAY;
  linked.field = TITLE;
  FBOXITEM title = Field(TITLE);
  title.beginText = "Title: ";
  title.punctuation = ";";
  const std::string text =
      Assemble({title, Variable(VAR_DATE), Variable(VAR_SEARCH), Variable(VAR_SORT_KEY, 2), Variable(VAR_NEW_PAGE),
                Text("plain"), calc, prompt, sets, linked},
               RECNO_BLANK);
  EXPECT_EQ(text, Font(kFirstFontChange, font0) +
                      "Title: Title; [Variable: DATE] [Variable: SEARCH] [Sort Key: Level 2] plain "
                      "[Calculated Value: [Weight] * 2] [Prompted Text: \"Which shelf?\"] <Sets Box> [Title]");
  // A rich-text field in a field box is named in rich text.
  const std::string review = Assemble({Field(REVIEW)}, RECNO_BLANK);
  EXPECT_TRUE(review.starts_with(Font(kFirstFontChange, font0) + "{\\rtf1")) << review;
  EXPECT_TRUE(review.ends_with(" Review\\par}")) << review;
}

TEST_F(ContentAssembly, ReportBandsNameTheirAreaOnBlankForms) {
  const struct {
    uint16_t area;
    const char* expected;
  } cases[] = {
      {BOXA_HEADER, "<Report Header box>"},
      {BOXA_FOOTER, "<Report Footer box>"},
      {BOXA_SORT_1, "<Sort Header: Level 1 box>"},
      {BOXA_SORT_1 << 3, "<Sort Footer: Level 2 box>"},
      {BOXA_RECORD, ""},
  };
  for (const auto& c : cases) {
    const std::string text = Assemble({Text("x")}, RECNO_BLANK, [&](CBox& box, CFormWindowViewHelper&) {
      box.m_area = c.area;
    });
    EXPECT_EQ(text, Font(kFirstFontChange, font0) + c.expected + "x") << c.area;
  }
}

TEST_F(ContentAssembly, BoxesAreSuppressedByWindowAndArea) {
  struct Case {
    uint32_t kind;
    uint16_t area;
    uint8_t sortLevels;
    uint16_t bandsNow;
    int suppressed;
  };
  const Case cases[] = {
      {KIND_DISPLAY, BOXA_RECORD, 0, 0, 0},
      {KIND_DISPLAY, BOXA_MARGIN, 0, 0, 1},
      {KIND_PRINTING, BOXA_MARGIN, 0, 0, 0},
      {KIND_FORM_DESIGNER, BOXA_MARGIN, 0, 0, 0},
      {KIND_DISPLAY, BOXA_HEADER, 0, BOXA_HEADER, 1},
      {KIND_REPORT, BOXA_HEADER, 0, BOXA_HEADER, 0},
      {KIND_REPORT, BOXA_HEADER, 0, 0, 1},
      {KIND_REPORT, BOXA_SORT_1 << 2, 1, BOXA_SORT_1 << 2, 1},  // a level-2 band of a one-level sort
      {KIND_REPORT, BOXA_SORT_1 << 2, 2, BOXA_SORT_1 << 2, 0},
  };
  for (const Case& c : cases) {
    auto helper = MakeHelper(c.kind);
    ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
    helper->m_sort.keyCount = c.sortLevels;
    helper->m_bandsNow = c.bandsNow;
    std::unique_ptr<CBox> box = helper->CreateBox(BOXK_FIELD);
    box->m_area = c.area;
    box->AttachToView(&db, helper.get(), nullptr);
    EXPECT_EQ(box->IsSuppressed(false), c.suppressed) << c.kind << " " << c.area;
  }
}

TEST_F(ContentAssembly, AScriptReadsAReportBoxWithoutItsSequences) {
  FBOXITEM title = Field(TITLE);
  title.punctuation = ":";
  std::string content;
  const std::string text = Assemble(
      {title, Field(AUTHOR, "; ")}, 1, [](CBox&, CFormWindowViewHelper& h) { h.m_formOptions |= FORMO_HIGHLIGHT; },
      MakeHelper(KIND_REPORT), &content);
  ASSERT_NE(text.find(SEQ_HIT_START), std::string::npos) << "the hit is marked";
  EXPECT_EQ(content, "Dune: Herbert; Anderson; Moore");
}

TEST_F(ContentAssembly, OnlyBoxesOutsideTheRecordAreaAreClearedForAReport) {
  auto helper = Helper(KIND_REPORT);
  ASSERT_EQ(helper->OpenForm(nullptr, 0), 0);
  for (uint16_t area : {BOXA_RECORD, BOXA_HEADER}) {
    std::unique_ptr<CBox> box = helper->CreateBox(BOXK_FIELD);
    box->m_area = area;
    box->AttachToView(&db, helper.get(), nullptr);
    box->AppendValueText("kept?");
    box->ClearIfNotRecordBox();
    EXPECT_EQ(*box->GetValueData(), area == BOXA_RECORD ? "kept?" : "") << area;
    EXPECT_EQ(box->Value()->IsModified(), area == BOXA_RECORD) << area;
  }
}

}  // namespace
}  // namespace formtest
