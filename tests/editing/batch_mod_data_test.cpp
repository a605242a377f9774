// Batch modify's value: its searches, its wrapping of entries with the
// ranges it records, and the check of a batch text with its marks.
#include <gtest/gtest.h>

#include "editing/batch_mod_data.h"
#include "editing/entry_validation.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/xlist.h"
#include "platform/framework/message_box.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

using Ranges = std::vector<CHANGERANGE>;

// Gives a value bound to no field, so the tests that use it see the value's own rules without a
// field definition.
CBatchModData Value(const std::string& text) {
  CBatchModData value;
  value.setData(text);
  return value;
}

Ranges RangesOf(const CBatchModData& value) { return Ranges(value.ChangeRanges().begin(), value.ChangeRanges().end()); }

// The result is the position of the match in characters from the start of the value, wherever the
// search began, or -1 for no match.
TEST(BatchModData, FindsTextAsAWordOrAnywhere) {
  const struct {
    const char* what;
    std::string value;
    int32_t from;
    std::string text;
    bool matchCase, wholeWord;
    int32_t found;
  } cases[] = {
      {"anywhere", "Category cat", 0, "cat", false, false, 0},
      {"case matched", "Category cat", 0, "cat", true, false, 9},
      {"a whole word, not inside one", "category cat", 0, "cat", false, true, 9},
      {"from a position", "cat cat", 1, "cat", false, false, 4},
      {"at 0 of a search from 0 is a word start", "cat", 0, "cat", false, true, 0},
      {"a search from inside a word does not start one", "xcat cat", 1, "cat", false, true, 5},
      {"after a formatting sequence's end", "\x1B" "B\x1C" "cat", 0, "cat", false, true, 3},
      {"before an escape", "cat\x1B" "b\x1C", 0, "cat", false, true, 0},
      {"after a separator and before one", "dog\x1F" "cat\x1F" "cow", 0, "cat", false, true, 4},
      {"punctuation and the no-break space", "(cat)\u00A0cat.", 0, "cat", false, true, 1},
      {"upper-casing beyond ASCII", "Stra\u00DFe \u00E9t\u00E9", 0, "\u00C9T\u00C9", false, true, 7},
      {"positions count characters", "\u00E9\u00E9 cat", 0, "cat", false, true, 3},
      {"restarting one past a partial match", "aab", 0, "ab", true, false, 1},
      {"text longer than the value", "ca", 0, "cat", false, false, -1},
      {"from too near the end", "cat", 1, "cat", false, false, -1},
      {"nowhere", "dog", 0, "cat", false, false, -1},
  };
  // In "category cat" the whole-word search drops the match at 0, because an "e" follows it, and
  // goes on to the one at 9. The formatting sequence counts towards positions: its three
  // characters take 0 to 2, so the word behind it is found at 3.
  for (const auto& c : cases)
    EXPECT_EQ(Value(c.value).FindInValue(c.from, c.text, c.matchCase, c.wholeWord), c.found) << c.what;
}

TEST(BatchModData, RecordsRangesPerEntry) {
  CBatchModData value = Value("ab\x1F" "cd\x1F" "ef");
  // The arguments are a start and a length: positions 1 to 6 of the eight characters. The
  // separators at 2 and 5 split that stretch, and neither becomes part of a range.
  value.AddEntryRanges(1, 6);  // "b", "cd", "e"
  EXPECT_EQ(RangesOf(value), (Ranges{{1, 1}, {3, 2}, {6, 1}}));
  // Unlike AddEntryRanges, this records the stretch as one range even though it spans separators.
  // It joins the three already there without merging, which makes four.
  EXPECT_EQ(value.AddChangeRange(0, 8), (CHANGERANGE{0, 8}));
  EXPECT_EQ(value.ChangeRanges().size(), 4u);
  value.ClearChangeRanges();
  EXPECT_TRUE(value.ChangeRanges().empty());
  // Puts a range back first, so that freeRaw has something to forget.
  value.AddChangeRange(0, 1);
  value.freeRaw();
  EXPECT_TRUE(value.ChangeRanges().empty()) << "freeing the value forgets its ranges";
  EXPECT_EQ(value.getData(), "");
}

// Ranges are positions in the wrapped value, not in the one that went in. With "ab" and "cd" both
// wrapped, the first entry takes 0 to 3 and the separator 4, so the second starts at 5. An entry
// that is not wrapped gets no range but still moves the later ones along.
TEST(BatchModData, WrapsEntries) {
  const struct {
    const char* what;
    char selection;
    std::string find;
    std::string value;
    std::string wrapped;
    Ranges ranges;
  } cases[] = {
      {"all", 'A', "", "ab\x1F" "cd", "[ab]\x1F[cd]", {{0, 4}, {5, 4}}},
      {"all of one", 'A', "", "ab", "[ab]", {{0, 4}}},
      {"the first", 'F', "", "ab\x1F" "cd", "[ab]\x1F" "cd", {{0, 4}}},
      {"the last", 'L', "", "ab\x1F" "cd", "ab\x1F[cd]", {{3, 4}}},
      {"the last of one", 'L', "", "ab", "[ab]", {{0, 4}}},
      {"matching, without regard to case", 'M', "CD", "ab\x1F" "cd\x1F" "ef\x1F" "Cd", "ab\x1F[cd]\x1F" "ef\x1F[Cd]",
       {{3, 4}, {11, 4}}},
      {"matching by the strip rules", 'M', "  cd ", "ab\x1F" "cd  ", "ab\x1F[cd  ]", {{3, 6}}},
      {"matching none", 'M', "zz", "ab", "ab", {}},
      {"characters, not bytes", 'A', "", "\u00E9\x1F\u00E9", "[\u00E9]\x1F[\u00E9]", {{0, 3}, {4, 3}}},
  };
  for (const auto& c : cases) {
    CBatchModData value = Value(c.value);
    value.WrapEntries(c.selection, 'W', "[", "]", c.find, nullptr, 0);
    EXPECT_EQ(value.getData(), c.wrapped) << c.what;
    EXPECT_EQ(RangesOf(value), c.ranges) << c.what;
  }
}

class BatchEntryCheck : public EditingTest {};

TEST_F(BatchEntryCheck, ChecksTheMarkedTextsOfABatch) {
  // Boxes are collected in one list, so this marks where the boxes of this test begin.
  const size_t base = boxes.boxes().size();
  FLDDEF& price = *Header().Field(F_PRICE);
  const struct {
    const char* what;
    uint16_t field;
    uint16_t fieldFlags;  // put on the field for the case
    std::string text;
    int answer;
    bool told;  // a message box
  } cases[] = {
      {"the entry mark alone in a text field", F_TITLE, 0, "{*} and more", VALIDATE_ACCEPTED, false},
      {"a number after the mark", F_PRICE, 0, "{*}12", VALIDATE_ACCEPTED, false},
      {"no trailing text allowed", F_PRICE, FF_STRICT_TYPE, "{*}12", VALIDATE_REFUSED, true},
      {"trailing text allowed after all", F_PRICE, FF_STRICT_TYPE | FF_TRAILING_TEXT, "{*}12", VALIDATE_ACCEPTED,
       false},
      {"the mark after text: the whole is a number", F_PRICE, FF_STRICT_TYPE, "12{*}", VALIDATE_REFUSED, true},
      {"separated numbers", F_PRICE, 0, "1{SF}2", VALIDATE_ACCEPTED, false},
      {"a part that is no number", F_PRICE, FF_STRICT_TYPE, "1{SF}x", VALIDATE_REFUSED, true},
      {"parts with the entry mark are left", F_PRICE, FF_STRICT_TYPE, "1{SF}{*}x", VALIDATE_ACCEPTED, false},
      {"every part marked", F_PRICE, 0, "{*}x{SF}{*}y", VALIDATE_ACCEPTED, false},
      {"a plain number", F_PRICE, 0, "7", VALIDATE_ACCEPTED, false},
  };
  for (const auto& c : cases) {
    FLDDEF& field = *Header().Field(c.field);
    const uint16_t kept = field.flags;
    // The field belongs to the header that all cases share. Its flags are put back at the end of
    // each pass, and the checks in between are EXPECTs, which do not leave the loop, so a failing
    // case cannot pass its flags on to the next.
    field.flags |= c.fieldFlags;
    const size_t before = boxes.boxes().size();
    // An answer is queued only where a box is expected, so that none is left over for a later
    // case.
    if (c.told) boxes.answer(IDOK);
    std::string result;
    EXPECT_EQ(edtValidateBatchEntry(nullptr, Header(), nullptr, nullptr, c.field, c.text, result, "new"), c.answer)
        << c.what;
    // Holds for refused texts as well as accepted ones: without an override the result is the last
    // argument, not the text that was checked.
    EXPECT_EQ(result, "new") << c.what;
    EXPECT_EQ(boxes.boxes().size() - before, c.told ? 1u : 0u) << c.what;
    field.flags = kept;
  }
  // Guards the index below: if no case showed a box, there would be no element at base.
  ASSERT_GT(boxes.boxes().size(), base);
  // The box at base comes from the first case that expects one, "{*}12" in a strict field without
  // trailing text.
  EXPECT_EQ(boxes.boxes()[base].text, "Trailing text is not permitted in field 'Price'.");
  (void)price;
}

TEST_F(BatchEntryCheck, AnOverrideAcceptsOrListsEveryPart) {
  // Genre's list lacks both parts; Accept answers the text as typed.
  dialogs.then<CVOverrideDlg>([](CVOverrideDlg& dlg) { platform::Press(dlg, IDOK); });
  // The step for the dialog is registered before the call that opens it.
  std::string result;
  EXPECT_EQ(edtValidateBatchEntry(nullptr, Header(), nullptr, nullptr, F_GENRE, "Poetry{SF}Drama", result, "x"),
            VALIDATE_OVERRIDDEN);
  // The answer keeps {SF} as typed instead of turning it into a separator, and the last argument,
  // "x", is not used.
  EXPECT_EQ(result, "Poetry{SF}Drama");
  // Accept and Update List adds the parts the list lacks.
  boxes.answer(IDOK);
  dialogs.then<CVOverrideDlg>([](CVOverrideDlg& dlg) { platform::Press(dlg, 3159); });
  // One part is new and one is already in the list, so the list must grow by one entry and not by
  // two.
  EXPECT_EQ(edtValidateBatchEntry(nullptr, Header(), nullptr, nullptr, F_GENRE, "Poetry{SF}Fiction", result, "x"),
            VALIDATE_OVERRIDDEN);
  CXlist list;
  // Reads the list through an object of its own, so the check covers what the validation stored in
  // the textbase.
  ASSERT_EQ(list.RedirectList(&Header(), XLIST_VALIDATION, F_GENRE), ST_OK);
  EXPECT_TRUE(list.EntryInList("Poetry"));
  list.FileToList();
  EXPECT_EQ(list.WholeCount(), 3) << "Fiction, History and Poetry";
}

}  // namespace
}  // namespace edittest
