// The definition text reader on small files read through the engine's
// text layer, field references resolved against a real textbase: what it
// reports, what it keeps and what it cuts.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/files.h"
#include "engine/textfile.h"
#include "forms/definition_text.h"
#include "tests/designer/definition_text_fixture.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

// What one run of the reader gave: the definitions it stored and the texts it reported, both in
// the order they came, and the number Run returned.
struct Read {
  std::vector<DEFTEXTDEF> stored;
  std::vector<std::string> reported;
  int found = 0;
};

class DefinitionTextReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create("forms", deftext_test::kFormsDefinition));
    ASSERT_TRUE(tb.Create("publishers", deftext_test::kPublishersDefinition));
    // The database stays open for the whole test, since ReadText resolves field references against
    // it while the reader runs.
    ASSERT_EQ(tb.Open(db, 0, "forms"), ST_OK);
  }

  // Reads the bytes as a file; the reports are answered OK except the one
  // numbered `cancelAt` (from 1), answered Cancel.
  Read ReadText(const std::string& bytes, bool queryScreen = false, int cancelAt = 0) {
    const std::string path = tb.dir().file("fixture" + std::to_string(++files) + ".txt");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // tFileOpen reads it. Binary mode matters for the cases with bare single-byte characters and
    // CR LF ends.
    std::ofstream(path, std::ios::binary) << bytes;
    Read out;
    tagTFILE* file = tFileOpen(tb.ctx(), path, TFO_READ);
    EXPECT_NE(file, nullptr);
    if (!file) return out;
    txtfInitInput(file);
    DEFTEXTREADOPTS opts;
    opts.queryScreen = queryScreen;
    opts.defaultFonts = {LOGFONT(), LOGFONT()};
    // Resolves a reference to a field number and, for a name behind @, the number of the link
    // field. When it fails, the reader turns the item into text, as the cases on unresolved
    // references show.
    opts.resolve = [this](std::string_view text, uint16_t& field, uint16_t& link) {
      return desParseFieldRef(db, text, field, link);
    };
    opts.unrecognised = [&](const std::string& rest) {
      out.reported.push_back(rest);
      // The report is counted after it was added, so cancelAt 1 cancels the first one, and 0
      // matches none because the size is at least 1 here.
      return static_cast<int>(out.reported.size()) != cancelAt;
    };
    // The definition is copied, so the results outlive the reader.
    opts.store = [&](DEFTEXTDEF& d) { out.stored.push_back(d); };
    // Run pulls its lines through this function until it returns -1 at the end of the file. A read
    // is limited to kDefinitionTextRead, so a longer line arrives in several calls.
    out.found = CDefinitionTextReader(opts).Run([file](std::string& line) {
      if (txtfEOF(file)) return -1;
      return txtfReadS(line, kDefinitionTextRead, file, TXTREAD_KEEP_REST);
    });
    tclose(file);
    return out;
  }

  TextbaseFixture tb;
  CDBCtx db;
  int files = 0;
};

// The least a definition needs before its first box, so cases built on it can begin with [1].
const std::string kHead = "fname=T\r\nreport_boxes:\r\n";

TEST_F(DefinitionTextReader, WhatItReportsAndWhatItKeeps) {
  const std::string longText(5000, 't');
  const struct {
    const char* what;
    std::string text;
    bool queryScreen;
    int cancelAt;
    // Each report is the rest of the line from the unread word on, after which reading goes on
    // with the next word: "hello world" is reported whole and then as "world". Order matters in
    // the comparison.
    std::vector<std::string> reported;
    size_t stored;
    std::function<void(const std::vector<DEFTEXTDEF>&)> check;
  } cases[] = {
      {"words before the first name, each", "hello world\r\n[1] left=5\r\nfname=A\r\n", false, 0,
       {"hello world", "world", "[1] left=5", "left=5", "5"}, 1,
       [](auto& d) { EXPECT_EQ(d[0].element.name, "A"); }},
      {"Cancel still stores the definition under way",
       "fname=A\r\nreport_boxes:\r\n[1]\r\n  (1) item_field=Title\r\nbogus=1 left=2\r\nfname=B\r\n", false, 1,
       {"bogus=1 left=2"}, 1,
       [](auto& d) {
         // Cancel at bogus=1 ends the run there: left=2 isn't reported on its own and B is never
         // begun, yet A is stored with the box it had so far.
         EXPECT_EQ(d[0].element.name, "A");
         EXPECT_EQ(d[0].def.recordBoxes.size(), 1u);
       }},
      {"a word the table leaves unread", kHead + "[1]\r\n  (1) item_tbmenu=x\r\n", false, 0, {"item_tbmenu=x", "x"}, 1, nullptr},
      {"abox naming a later box", kHead + "[1] anchor=B abox=2\r\n[2] anchor=B abox=1\r\n", false, 0, {}, 1,
       [](auto& d) {
         // The text numbers boxes from 1 and anchors count from 0. Box 1 names box 2, which hasn't
         // been read yet, so it is left floating without anchors; box 2 names box 1 and gets index
         // 0.
         const auto& boxes = d[0].def.recordBoxes;
         ASSERT_EQ(boxes.size(), 2u);
         EXPECT_EQ(boxes[0].m_anchorMode, ANCHOR_FLOAT);
         EXPECT_TRUE(boxes[0].anchors.empty());
         EXPECT_EQ(boxes[1].m_anchorMode, ANCHOR_BOXES);
         EXPECT_EQ(boxes[1].anchors, std::vector<uint16_t>{0});
       }},
      {"the six lines after seam_includes:",
       "fname=T\r\nseam_includes:\r\n  OVR:Seam1Include=one\xC2\xB6two\r\nfname=not a name at all\r\nshort\r\n"
       "  DFT:Seam4Include=\r\n  OVR:\r\n  DFT:Seam6Include=six\r\nreport_boxes:\r\n[1]\r\n",
       false, 0, {}, 1,
       [](auto& d) {
         const FORMFIELDS& f = d[0].def.form;
         // The text starts after a prefix of 19 characters, the length of "  OVR:Seam1Include=",
         // and the mark in it becomes CR LF.
         EXPECT_EQ(f.includeTexts[1], "one\r\ntwo");
         EXPECT_EQ(f.includeNumbers[1], 1);
         EXPECT_EQ(f.includeTexts[2], " all");  // whatever stands after the 19th character
         EXPECT_EQ(f.includeTexts[3], "");
         // The fifth line is too short to hold a text, but its OVR still sets the number.
         EXPECT_EQ(f.includeNumbers[5], 1);
         EXPECT_EQ(f.includeTexts[6], "six");
         // Exactly six lines are taken whatever they say, even one that looks like fname=, so
         // report_boxes: on the seventh is a keyword again.
         EXPECT_EQ(d[0].def.recordBoxes.size(), 1u);
       }},
      {"item texts cut at 4096", kHead + "[1]\r\n  (1) item_text=" + longText + "\r\n", false, 0, {}, 1,
       [](auto& d) { EXPECT_EQ(d[0].def.recordBoxes[0].m_items[0].text.size(), 4096u); }},
      {"query screens keep them", kHead + "[1]\r\n  (1) item_text=" + longText + "\r\n", true, 0, {}, 1,
       [](auto& d) { EXPECT_EQ(d[0].def.recordBoxes[0].m_items[0].text.size(), 5000u); }},
      {"a calculation longer than one read is read whole",
       kHead + "[1]\r\n  (1) item_calc=" + std::string(9000, 'c') + "\r\n  (2) item_var=<NEWPAGE>\r\n", false, 0, {}, 1,
       [](auto& d) {
         ASSERT_EQ(d[0].def.recordBoxes[0].m_items.size(), 2u);
         // All 9000 characters stay in one item, and the item on the next line is still found, so
         // the pieces of a long line aren't taken for new lines.
         EXPECT_EQ(d[0].def.recordBoxes[0].m_items[0].text.size(), 9000u);
         EXPECT_EQ(d[0].def.recordBoxes[0].m_items[1].varKind, VAR_NEW_PAGE);
       }},
      {"prompts up to 100 characters", kHead + "[1]\r\n  (1) item_pr_text=" + std::string(120, 'p') + "\r\n", false, 0,
       {}, 1, [](auto& d) { EXPECT_EQ(d[0].def.recordBoxes[0].m_items[0].text, std::string(100, 'p')); }},
      {"the narrowest width", "fname=T\r\n  h_units=M\r\nreport_boxes:\r\n[1] width=10\r\n[2] width=-4\r\n", false, 0, {},
       1,
       [](auto& d) {
         // 0.40 inch is 10.16 mm, or 101.6 tenths, rounded to 102. Both 10 and -4 lie below that
         // and are raised to it.
         EXPECT_EQ(d[0].def.recordBoxes[0].m_width, 102);  // 0.40 inch in tenths of a millimetre
         EXPECT_EQ(d[0].def.recordBoxes[1].m_width, 102);
       }},
      {"references that do not resolve",
       kHead + "[1]\r\n  (1) item_field=Nope\r\n  (2) item_field=Name@Title\r\n  (3) item_field= Name @ Publisher \r\n"
               "  (4) linktb_displayfield=#2@Publisher\r\n  (5) item_field=#9@Publisher\r\n",
       false, 0, {}, 1,
       [](auto& d) {
         const auto& items = d[0].def.recordBoxes[0].m_items;
         ASSERT_EQ(items.size(), 5u);
         // An unresolved reference keeps its place in the list as a text that quotes it, so the
         // items after it don't move up.
         EXPECT_EQ(items[0].type, ITEM_TEXT);
         EXPECT_EQ(items[0].text, "UNDEFINED: Nope");
         EXPECT_EQ(items[1].text, "UNDEFINED: Name@Title");  // Title leads nowhere
         EXPECT_EQ(items[2].type, ITEM_FIELD);
         // Name is field 2 of publishers, reached through Publisher, field 6 of forms. The blanks
         // around the names and the @ don't count.
         EXPECT_EQ(items[2].field, 2);
         EXPECT_EQ(items[2].linkField, 6);
         EXPECT_EQ(items[3].type, ITEM_LINK_DISPLAY);
         EXPECT_EQ(items[3].field, 2);
         // A number is checked too: publishers has two fields, so #2 resolves and #9 doesn't.
         EXPECT_EQ(items[4].text, "UNDEFINED: #9@Publisher");
       }},
      {"unknown letters are passed over, the last code counts",
       "fname=T\r\n  usage=DQZE type=QLZ\r\nreport_boxes:\r\n[1] box_type=ZR9 obj_type=Q class_type=\r\n"
       "  (1) item_field=Title\r\n   fFlags=NqA mFlags=N?T\r\n",
       false, 0, {"?T"}, 1,
       [](auto& d) {
         // D and E each add a flag, while Q and Z add nothing and aren't reported.
         EXPECT_EQ(d[0].element.flags, OBJF_DISPLAY | OBJF_EDIT);
         // A form has one layout, so the letters don't add up here; L counts, and the unknown Z
         // after it doesn't undo it.
         EXPECT_EQ(d[0].def.form.layoutKind, LAYOUT_LABELS);
         const BOXDEF& box = d[0].def.recordBoxes[0];
         EXPECT_EQ(box.m_area, 16384);
         EXPECT_EQ(box.m_kind, BOXK_FIELD);
         EXPECT_EQ(box.m_type, BOXT_FIELD);
         EXPECT_EQ(box.m_items[0].itemFlags, 0x1 | 0x400);
         // Only N is taken. The letters end at "?", so "?T" is reported as a word of its own and T
         // sets no bit.
         EXPECT_EQ(box.m_items[0].numberFlags, 0x2);  // "?" ends the letters
       }},
      {"numbers keep their low bits", kHead + "[1] left=-20 top=65535 min=300 max=2-5 tab_order=70000 label_color=-1\r\n",
       false, 0, {}, 1,
       [](auto& d) {
         const BOXDEF& box = d[0].def.recordBoxes[0];
         // Each number is cut to the width of its member. In 16 signed bits 65535 becomes -1, in 8
         // bits 300 becomes 300 - 256 = 44, and 70000 becomes 4464. Reading stops at the first
         // character that can't continue the number, so 2-5 gives 2.
         EXPECT_EQ(box.m_left, -20);
         EXPECT_EQ(box.m_top, -1);
         EXPECT_EQ(box.m_minLines, 44);
         EXPECT_EQ(box.m_maxLines, 2);
         EXPECT_EQ(box.m_tabOrder, 70000 & 0xFFFF);
         EXPECT_EQ(box.m_labelColor, 0xFFFFFFFFu);
       }},
      {"an older single-byte file", std::string("fname=Old\xB6name\r\nreport_boxes:\r\n[1]\r\n  (1) item_text=a\xB6") + "b\r\n",
       false, 0, {}, 1,
       [](auto& d) {
         // A lone 0xB6 byte isn't valid UTF-8; it is the pilcrow of the single-byte code page and
         // is decoded as a line break like its two-byte form.
         EXPECT_EQ(d[0].element.name, "Old\r\nname");
         EXPECT_EQ(d[0].def.recordBoxes[0].m_items[0].text, "a\r\nb");
       }},
      {"openers without closers, keywords in any case, boxes before a list",
       "FNAME=T\r\n[1] left=5\r\nREPORT_BOXES:\r\n[2 left=7\r\n  (1 item_text=gone\r\n  (2) ITEM_TEXT=kept\r\n", false, 0,
       {}, 1,
       [](auto& d) {
         const auto& boxes = d[0].def.recordBoxes;
         // The box before REPORT_BOXES: belongs to no list and is dropped. An opener without its
         // closing bracket takes the rest of its line, so the second box exists but left=7 is
         // lost.
         ASSERT_EQ(boxes.size(), 1u);
         EXPECT_EQ(boxes[0].m_left, 0);
         // The item whose opener took its line says nothing it could show.
         ASSERT_EQ(boxes[0].m_items.size(), 1u);
         EXPECT_EQ(boxes[0].m_items[0].text, "kept");
         EXPECT_EQ(boxes[0].m_width, 40);  // as narrow as a box may be
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadText(c.text, c.queryScreen, c.cancelAt);
    EXPECT_EQ(read.reported, c.reported);
    // An ASSERT, because the checks index stored[0] and would read past an empty list.
    ASSERT_EQ(read.stored.size(), c.stored);
    if (c.check) c.check(read.stored);
  }
}

TEST_F(DefinitionTextReader, EncodingOfLineBreaksAndSeparators) {
  // CR LF makes one mark, and so does a lone CR or LF, but LF CR makes two. Decoding writes CR LF
  // for each mark, so lone breaks don't come back as they were.
  EXPECT_EQ(desEncodeLineBreaks("a\r\nb\rc\nd\n\re"), "a\xC2\xB6" "b\xC2\xB6" "c\xC2\xB6" "d\xC2\xB6\xC2\xB6" "e");
  EXPECT_EQ(desDecodeLineBreaks("a\xC2\xB6" "b"), "a\r\nb");
  // A separator that begins with the entry separator is not written and
  // reads back empty.
  DEFTEXTDEF d;
  d.element.name = "S";
  BOXDEF box;
  box.m_area = BOXA_RECORD;
  FBOXITEM item;
  item.type = ITEM_TEXT;
  item.text = "x";
  // This is the entry separator itself, so the writer has to leave it out; the second item, with
  // "; ", shows that ordinary separators still go through.
  item.separator = "\x1F";
  box.m_items.push_back(item);
  item.separator = "; ";
  box.m_items.push_back(item);
  d.def.recordBoxes.push_back(box);
  const std::string text = desWriteDefinitionText(d, DEFTEXTWRITEOPTS());
  EXPECT_EQ(text.find("sep=\x1F"), std::string::npos);
  const Read read = ReadText(text);
  ASSERT_EQ(read.stored.size(), 1u);
  EXPECT_EQ(read.stored[0].def.recordBoxes[0].m_items[0].separator, "");
  EXPECT_EQ(read.stored[0].def.recordBoxes[0].m_items[1].separator, "; ");
}

// The tokenizer knows no values: whatever follows "=" is looked up like any other word. An opener
// without a closer swallows the line, so "[open left" gives one token, and a line of separators
// gives none.
TEST_F(DefinitionTextReader, TheTokenizer) {
  const struct {
    const char* line;
    std::vector<int> tokens;
  } cases[] = {
      {"fname=x", {DTK_FNAME, DTK_UNRECOGNISED}},  // a value is a word to the tokenizer
      {"  [12] box_type=R", {DTK_BOX_OPENER, DTK_BOX_TYPE, DTK_UNRECOGNISED}},
      {"(3) item_sets", {DTK_ITEM_OPENER, DTK_ITEM_SETS}},
      {"[open left", {DTK_BOX_OPENER}},
      {"Width=3 nothing", {DTK_WIDTH, DTK_UNRECOGNISED, DTK_UNRECOGNISED}},
      {"=", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<int> tokens;
    size_t pos = 0;
    // Each call moves pos past the word it read, so the loop walks the line until DTK_LINE_END,
    // which isn't kept in the list.
    for (int t; (t = desNextDefinitionKeyword(c.line, pos)) != DTK_LINE_END;) tokens.push_back(t);
    EXPECT_EQ(tokens, c.tokens) << c.line;
  }
  // Keywords are looked up by token number, so an empty entry has to keep its place; removing it
  // would shift the entries after it.
  EXPECT_EQ(desDefinitionKeywords[106], "");
  EXPECT_EQ(desDefinitionKeywords[DTK_LINKTB_DISPLAYFIELD], "linktb_displayfield");
}

}  // namespace
