// Batch modify's rules on one value (each operation on each selection, with
// the ranges it records), the description of a run in words, and the
// settings kept in the textbase settings file.
#include <gtest/gtest.h>

#include "app/dialogs/profile_store.h"
#include "editing/batch/batch_description.h"
#include "editing/batch/batch_operation.h"
#include "editing/batch/batch_records.h"
#include "editing/batch_mod_data.h"
#include "platform/profile/private_profile.h"
#include "tests/editing/batch_fixture.h"
#include "tests/support/temp_dir.h"
#include "textbase/textbase_doc.h"

namespace batchtest {
namespace {

using Ranges = std::vector<CHANGERANGE>;

class BatchOperation : public BatchTest {};

// Each case runs one operation on one value, with no record or dialog involved. The ranges are
// positions in the changed value and cover what was put in, so deleting entries leaves none. The
// source column matters only to the copy and move codes '1' to '6', whose replace text names a
// field instead of giving an entry.
TEST_F(BatchOperation, ChangesTheSelectedEntriesAndRecordsWhatItPutIn) {
  const struct {
    const char* what;
    char op, sel;
    std::string value, find, replace, source;
    uint8_t txtFlags;
    std::string changed;
    Ranges ranges;
  } cases[] = {
      // Insert Entry Before.
      {"before the first of none", 'I', 'F', "", "", "New", "", 0, "New", {{0, 3}}},
      {"before the first of one", 'I', 'F', "Old", "", "New", "", 0, "New\x1FOld", {{0, 3}}},
      {"before the last", 'I', 'L', "a\x1F" "b", "", "New", "", 0, "a\x1FNew\x1F" "b", {{2, 3}}},
      {"before the matching", 'I', 'M', "a\x1FNew York", "new  york", "X", "", 0, "a\x1FX\x1FNew York", {{2, 1}}},
      {"before nothing matching", 'I', 'M', "a\x1F" "b", "c", "X", "", 0, "a\x1F" "b", {}},
      {"separators typed as {SF}", 'I', 'F', "a", "", "x{SF}y", "", 0, "x\x1Fy\x1F" "a", {{0, 3}}},
      // Append Entry After.
      {"after the last of two", 'A', 'L', "a\x1F" "b", "", "New", "", 0, "a\x1F" "b\x1FNew", {{4, 3}}},
      {"after the last of none", 'A', 'L', "", "", "New", "", 0, "New", {{0, 3}}},
      {"after the first", 'A', 'F', "a\x1F" "b", "", "New", "", 0, "a\x1FNew\x1F" "b", {{2, 3}}},
      {"after the matching", 'A', 'M', "a\x1F" "b\x1F" "c", "B", "X", "", 0, "a\x1F" "b\x1FX\x1F" "c", {{4, 1}}},
      // Delete Entry.
      {"the first", 'D', 'F', "a\x1F" "b", "", "", "", 0, "b", {}},
      {"the last", 'D', 'L', "a\x1F" "b", "", "", "", 0, "a", {}},
      {"the only one", 'D', 'L', "a", "", "", "", 0, "", {}},
      {"all", 'D', 'A', "a\x1F" "b", "", "", "", 0, "", {}},
      {"every stripped match and its separator", 'D', 'M', "New York\x1F" "dog\x1Fnew  york\x1F" "cow\x1FNEW YORK",
       "New York", "", "", 0, "dog\x1F" "cow", {}},
      {"nothing in an empty value", 'D', 'F', "", "", "", "", 0, "", {}},
      // Substitute Entry.
      {"the matching, wrapped", 'E', 'M', "Paris\x1FRome", "paris", "see {*}", "", 0, "see Paris\x1FRome", {{0, 9}}},
      {"every match", 'E', 'M', "a\x1F" "b\x1F" "a", "A", "Zz", "", 0, "Zz\x1F" "b\x1FZz", {{0, 2}, {5, 2}}},
      {"the first", 'E', 'F', "a\x1F" "b", "", "Z", "", 0, "Z\x1F" "b", {{0, 1}}},
      {"the last", 'E', 'L', "a\x1F" "b", "", "Z", "", 0, "a\x1FZ", {{2, 1}}},
      {"all as one", 'E', 'A', "a\x1F" "b", "", "Z", "", 0, "Z", {{0, 1}}},
      {"no wrap of nothing", 'E', 'A', "", "", "[{*}]", "", 0, "", {}},
      // Substitute Text.
      {"whole words only", 'T', 'M', "category cat", "cat", "dog", "", BMTXT_WHOLE_WORD, "category dog", {{9, 3}}},
      {"case matched", 'T', 'M', "Cat cat", "cat", "dog", "", BMTXT_MATCH_CASE, "Cat dog", {{4, 3}}},
      {"every occurrence removed", 'T', 'M', "cat category", "cat", "", "", 0, " egory", {{0, 1}, {1, 1}}},
      // Copy and move.
      {"an empty source copies nothing", '1', 'F', "a", "", "Source", "", 0, "a", {}},
      {"the source's entries before", '1', 'F', "a", "", "Source", "s1\x1Fs2", 0, "s1\x1Fs2\x1F" "a", {{0, 2}, {3, 2}}},
      {"into an empty value", '4', 'F', "", "", "Source", "s1\x1Fs2", 0, "s1\x1Fs2", {{0, 2}, {3, 2}}},
      {"after the last", '2', 'L', "a", "", "Source", "s", 0, "a\x1Fs", {{2, 1}}},
      {"in place of all", '6', 'A', "a\x1F" "b", "", "Source", "s", 0, "s", {{0, 1}}},
  };
  for (const auto& c : cases) {
    BATCHMODDESC desc;
    desc.context = doc->GetDBCtx();
    desc.fieldNo = F_AUTHOR;
    desc.opCode = c.op;
    desc.selCode = c.sel;
    desc.findWhat = c.find;
    desc.replaceWith = c.replace;
    desc.txtFlags = c.txtFlags;
    // Has to follow the lines that fill desc, since it works on the texts found there. It is what
    // turns a typed "x{SF}y" into two entries.
    edtPrepareBatchTexts(desc);
    CBatchModData value;
    // Binding the field gives the value the rules by which entries are compared, so that "new
    // york" with two spaces finds "New York".
    value.BindField(&Header(), F_AUTHOR);
    value.setData(c.value);
    // Clears the flag after the value is loaded, so that IsModified below speaks for the operation
    // alone.
    value.ClearModified();
    edtApplyBatchOperation(desc, value, c.source);
    EXPECT_EQ(value.getData(), c.changed) << c.op << c.sel << " " << c.what;
    // A typed text is one range even when it holds a separator: "x{SF}y" gives {0, 3}. Copied
    // entries get one range each: "s1" and "s2" give {0, 2} and {3, 2}. Text replaced by nothing
    // still leaves a range one character long where it stood: without its two "cat", "cat
    // category" becomes " egory", marked at 0 and at 1.
    EXPECT_EQ(Ranges(value.ChangeRanges().begin(), value.ChangeRanges().end()), c.ranges) << c.op << c.sel << " " << c.what;
    // An operation that finds nothing to do must leave the value unmodified, as in "before nothing
    // matching" or "an empty source copies nothing".
    EXPECT_EQ(value.IsModified(), c.changed != c.value) << c.op << c.sel << " " << c.what;
  }
}

TEST_F(BatchOperation, SeveralFieldsStripTheOldEntryEachByItsOwnRules) {
  // Title files word by word, Notes letter by letter: "New York" matches
  // "NewYork" only in Notes, and the Old Entry stays as typed for both.
  BATCHMODDESC desc;
  desc.context = doc->GetDBCtx();
  // With several fields there is no single set of strip rules to apply in advance, so the
  // preparation has to leave the Old Entry alone.
  desc.allFields = 1;
  desc.opCode = BMOP_DELETE;
  desc.selCode = BMSEL_MATCHING;
  desc.findWhat = "New York";
  edtPrepareBatchTexts(desc);
  EXPECT_EQ(desc.findWhat, "New York");
  // Both passes use the same prepared desc, so a difference in outcome can only come from the
  // field the value is bound to.
  for (const auto& [fno, expected] : {std::pair<uint16_t, std::string>{F_TITLE, "NewYork"}, {F_NOTES, ""}}) {
    CBatchModData value;
    value.BindField(&Header(), fno);
    value.setData("NewYork");
    edtApplyBatchOperation(desc, value, {});
    EXPECT_EQ(value.getData(), expected) << fno;
  }
}

TEST_F(BatchOperation, DescribesEveryOperation) {
  const struct {
    char op, sel;
    std::string replace;
    std::string text;
  } cases[] = {
      {'I', 'F', "New", "In 'Author' field, insert entry 'New' before the first entry."},
      {'A', 'L', "New", "In 'Author' field, append entry 'New' after the last entry."},
      {'D', 'A', "", "In 'Author' field, delete all entries."},
      {'D', 'M', "", "In 'Author' field, delete entry 'Smith'."},
      {'E', 'F', "New", "In 'Author' field, copy entry 'New' over the first entry."},
      {'E', 'M', "New", "In 'Author' field, find the complete entry that matches 'Smith' and substitute entry 'New'."},
      {'T', 'M', "Smyth", "In 'Author' field, find text 'Smith' and replace with 'Smyth'."},
      {'1', 'F', "Notes", "In 'Author' field, copy field 'Notes' before the first entry."},
      {'2', 'L', "Notes", "In 'Author' field, copy field 'Notes' after the last entry."},
      {'3', 'A', "Notes", "In 'Author' field, copy field 'Notes' over all entries."},
      {'4', 'F', "Notes", "In 'Author' field, move field 'Notes' before the first entry."},
      {'5', 'L', "Notes", "In 'Author' field, move field 'Notes' after the last entry."},
      {'6', 'A', "Notes", "In 'Author' field, move field 'Notes' over all entries."},
  };
  for (const auto& c : cases) {
    BATCHMODDESC desc;
    desc.fieldNo = F_AUTHOR;
    desc.opCode = c.op;
    desc.selCode = c.sel;
    // Set for every case, though only the Matching sentences may mention it. The others show that
    // a leftover Old Entry does not get into the description.
    desc.findWhat = "Smith";
    desc.replaceWith = c.replace;
    EXPECT_EQ(edtDescribeBatchModify(*doc->GetDBCtx(), desc), c.text) << c.op << c.sel;
  }
  // Every field; a list of fields, cut once it grows past 200 characters.
  BATCHMODDESC every;
  every.allFields = 1;
  every.opCode = BMOP_DELETE;
  every.selCode = BMSEL_FIRST;
  EXPECT_EQ(edtDescribeBatchModify(*doc->GetDBCtx(), every), "In every field, delete the first entry.");
  BATCHMODDESC listed;
  listed.opCode = BMOP_DELETE;
  listed.selCode = BMSEL_LAST;
  // The names appear in the order of the list, parted by a comma and a space.
  listed.fieldList[0] = F_TITLE;
  listed.fieldList[1] = F_NOTES;
  EXPECT_EQ(edtDescribeBatchModify(*doc->GetDBCtx(), listed), "In 'Title, Notes' field, delete the last entry.");
  // Sixty names of five letters with their separators come to 418 characters, well past the cut.
  // The same two fields repeat, which works because repeated numbers are named again each time.
  for (size_t i = 0; i < 60; ++i) listed.fieldList[i] = i % 2 ? F_TITLE : F_NOTES;
  const std::string cut = edtDescribeBatchModify(*doc->GetDBCtx(), listed);
  EXPECT_NE(cut.find(", ...' field"), std::string::npos) << cut;
  // The sentence around the list and the ", ..." add about 40 characters to the 200, and the bound
  // leaves room for the name that crosses the limit.
  EXPECT_LT(cut.size(), 260u) << cut;
}

class BatchProfile : public BatchTest {};

TEST_F(BatchProfile, TheSettingsComeBackAsTheyWereSavedEvenWithQuotes) {
  CDBCtx& db = *doc->GetDBCtx();
  const std::string file = fwTextbaseSettingsFile(db);
  BATCHMODDESC saved;
  saved.Reset(db);
  // The codes are letters, and the file holds their character numbers: 'E' is written as 69, and
  // 'M' below as 77.
  saved.opCode = BMOP_SUBSTITUTE;
  saved.selCode = BMSEL_MATCHING;
  saved.fieldNo = F_AUTHOR;
  // One text holds double quotes and the other an apostrophe, so each needs the other kind of
  // quote around it, and neither kind would do for both.
  saved.findWhat = "say \"hi\"";
  saved.replaceWith = "O'Brien";
  saved.SaveProfile(db);
  // Codes as decimal character codes; each text in the quotes it lacks.
  EXPECT_EQ(GetPrivateProfileSection("Batch_Modify_Desc", file),
            (std::vector<std::string>{"OpCode=69", "AllFields=0", "FldNo=2", "SelCode=77", "FindWhat='say \"hi\"'",
                                      "ReplaceWith=\"O'Brien\""}));
  BATCHMODDESC loaded;
  // Starts from a fresh description, so that everything checked below must have come from the
  // file.
  loaded.Reset(db);
  loaded.LoadProfile(db);
  EXPECT_EQ(loaded.opCode, BMOP_SUBSTITUTE);
  EXPECT_EQ(loaded.selCode, BMSEL_MATCHING);
  EXPECT_EQ(loaded.fieldNo, F_AUTHOR);
  EXPECT_EQ(loaded.findWhat, "say \"hi\"");
  EXPECT_EQ(loaded.replaceWith, "O'Brien");

  // Keys only where they count: no Old Entry without Matching, no New Entry
  // for Delete, the text options for Substitute Text alone.
  saved.opCode = BMOP_DELETE;
  saved.selCode = BMSEL_FIRST;
  // Here saved still holds both texts from the first part. Their absence from the section shows
  // that the save goes by the codes, and that it also removes the keys an earlier save left
  // behind.
  saved.SaveProfile(db);
  EXPECT_EQ(GetPrivateProfileSection("Batch_Modify_Desc", file),
            (std::vector<std::string>{"OpCode=68", "AllFields=0", "FldNo=2", "SelCode=70"}));
  saved.opCode = BMOP_TEXT;
  saved.selCode = BMSEL_MATCHING;
  // Both options are set together, so the check below fails if either of them is lost on the way.
  saved.txtFlags = BMTXT_WHOLE_WORD | BMTXT_MATCH_CASE;
  saved.SaveProfile(db);
  BATCHMODDESC text;
  text.LoadProfile(db);
  EXPECT_EQ(text.txtFlags, BMTXT_WHOLE_WORD | BMTXT_MATCH_CASE);
}

TEST_F(BatchProfile, NothingLoadsWithoutAnOperationAndAFieldBatchModifyMayNotChangeResets) {
  CDBCtx& db = *doc->GetDBCtx();
  const std::string file = fwTextbaseSettingsFile(db);
  BATCHMODDESC desc;
  desc.Reset(db);
  // A value that differs from the FldNo written next, so that a read of that key would show.
  desc.fieldNo = F_TITLE;
  WritePrivateProfileString("Batch_Modify_Desc", "FldNo", "2", file);
  desc.LoadProfile(db);
  EXPECT_EQ(desc.fieldNo, F_TITLE) << "no OpCode: nothing read";
  // 65 is the letter 'A', the append operation. With an operation present the load goes ahead and
  // reaches the field number.
  WritePrivateProfileString("Batch_Modify_Desc", "OpCode", "65", file);
  WritePrivateProfileString("Batch_Modify_Desc", "FldNo", "6", file);  // Number: automatic
  WritePrivateProfileString("Batch_Modify_Desc", "ReplaceWith", "'kept out'", file);
  desc.LoadProfile(db);
  // The stored code was append, so finding insert shows that the whole description went back to
  // its defaults. A field that may not be changed discards the operation and the New Entry along
  // with it, and the Title set earlier does not survive either.
  EXPECT_EQ(desc.opCode, BMOP_INSERT);
  EXPECT_EQ(desc.selCode, BMSEL_FIRST);
  EXPECT_EQ(desc.fieldNo, 0);
  EXPECT_EQ(desc.replaceWith, "");
}

TEST(BatchPlaceholders, StandForTheCharactersTheyName) {
  // {*} has to stay: it stands for the entry being replaced, which is known only when an operation
  // meets a value, as when "see {*}" becomes "see Paris".
  EXPECT_EQ(edtExpandBatchPlaceholders("a{SF}b{LF}c{CR}d{*}"), "a\x1F" "b\nc\rd{*}");
  EXPECT_EQ(edtExpandBatchPlaceholders("{SF}{SF}"), "\x1F\x1F");
  // Names count only in capitals; other text in braces stays as typed.
  EXPECT_EQ(edtExpandBatchPlaceholders("{sf}"), "{sf}");
}

}  // namespace
}  // namespace batchtest
