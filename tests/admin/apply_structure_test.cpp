// Applying a structure edit to a textbase of 20 records: the values under
// the new structure, the rich text, the new index; a stop that keeps every
// stored row as it was; an engine failure that closes the textbase with
// its old structure.
#include <gtest/gtest.h>

#include "admin/apply_structure.h"
#include "admin/confirm_update_dlg.h"
#include "admin/structure_changes.h"
#include "admin/structure_edit_dlg.h"
#include "engine/dbctx.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "tests/admin/structure_fixture.h"
#include "tests/engine/structure_change_fixture.h"
#include "textbase/tool_services.h"

namespace {

using admtest::StructureTest;

// Runs structure edits over a textbase of 20 records and compares field names, values and index
// hits before and after. A test first collects changes in a DBEDIT, then queues what the status
// dialog and the message boxes will be answered with, and last makes the call that uses up those
// answers. The worker and the dialog meet in the edit's state: an observer sets it to paused at a
// chosen record, and the dialog script waits for that before it resumes or stops the run.
constexpr int kRecords = 20;

class ApplyStructure : public StructureTest {
 protected:
  void SetUp() override {
    StructureTest::SetUp();
    ASSERT_TRUE(OpenStructure(kRecords));
    // A fixed 3725 seconds makes the closing message exact: 3725 is 1 hour, 2 minutes and 5
    // seconds, shown as 1:02:05.
    admSetElapsedOverride([] { return int64_t{3725}; });
  }
  void TearDown() override {
    // Empty functions take the elapsed time and the observer back out, so neither reaches into the
    // next test.
    admSetElapsedOverride({});
    admSetReindexObserver({});
    StructureTest::TearDown();
  }
  // The text goes in by address even when empty, so the recorder gets an empty string and not a
  // null pointer.
  int Field(DBEDIT& edit, uint16_t fno, uint8_t subKind, uint16_t code, uint32_t value, const std::string& text = "") {
    return admRecordFieldChange(Ctx(), *edit.header, fno, subKind, code, value, 0, &text, nullptr, nullptr,
                                &edit.changes);
  }
  // The edit of the tests: Author renamed Writer, Title to Rich Text, a
  // term index for Notes, Twice deleted with its data, Extra added.
  void Record(DBEDIT& edit) {
    Field(edit, 2, CHG_RENAME, CHGC_RENAME, 0, "Writer");
    Field(edit, 1, CHG_CHANGE, CHGC_TYPE, FT_RICH_TEXT);
    Field(edit, 4, CHG_CHANGE, CHGC_TERM, 1);
    Field(edit, 5, CHG_DELETE, CHGC_FIELD_TABLE, 0);
    // Fields 1 to 5 are taken, so the new one goes in as number 6; the deleted field 5 keeps its
    // number.
    Field(edit, 6, CHG_INSERT_FIELD, CHGC_FIELD_TABLE, 0, "Extra");
    // Taken after the last change, so the confirmed list covers whatever was recorded, including
    // changes a test made before calling Record.
    edit.confirmed = edit.changes;
    ASSERT_FALSE(admBuildStructureSummary(Ctx(), edit, OpenHeader(), false).empty());
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const FLDDEF& f : OpenHeader().fields)
      if (!f.Gone()) names.push_back(f.name);
    return names;
  }
  // Waits for the status dialog to end by itself.
  void LetRun() {
    // The worker waits after its first record until the dialog is up, so
    // the dialog is there to see whatever the speed of the run.
    admSetReindexObserver([](DBEDIT& run, uint32_t passed) {
      if (passed == 1) run.state = WS_PAUSED;
    });
    dialogs.then<CReindexStatus>([](CReindexStatus& status) {
      DBEDIT& run = status.Run();
      EXPECT_TRUE(PumpUntil([&] { return run.state.load() == WS_PAUSED; }));
      // Resuming is right only once the pause has been seen. Set earlier, the worker's own pause
      // would come afterwards and nothing would lift it.
      run.state = WS_RUNNING;
      EXPECT_TRUE(PumpUntil([&] { return !status.IsWindowVisible(); }));
    });
  }
};

TEST_F(ApplyStructure, TheRecordsTakeTheNewStructureAndTheNewIndexFindsThem) {
  std::unique_ptr<DBEDIT> edit = BeginEdit();
  Record(*edit);
  LetRun();
  boxes.answer(IDOK);
  EXPECT_EQ(admApplyStructureChanges(*doc, *edit, nullptr), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Title", "Writer", "Year", "Notes", "Extra"}));
  EXPECT_TRUE(OpenHeader().Field(5)->Gone());
  EXPECT_EQ(OpenHeader().Field(1)->type, FT_RICH_TEXT);
  // Authors repeat every three records: 7 leaves 1 when divided by 3, so record 7 has Author 1,
  // and Author 2 is in 2, 5, 8 and on up to 20.
  EXPECT_EQ(Value(7, "Writer"), "Author 1");
  EXPECT_EQ(Value(7, "Year"), "1997");
  EXPECT_EQ(Value(7, "Extra"), "");
  EXPECT_TRUE(Value(7, "Title").starts_with("{\\rtf")) << Value(7, "Title");
  EXPECT_NE(Value(7, "Title").find("Book 7"), std::string::npos);
  EXPECT_EQ(Terms("Notes", "note 12"), (std::vector<int32_t>{12}));
  EXPECT_EQ(Terms("Writer", "Author 2"), (std::vector<int32_t>{2, 5, 8, 11, 14, 17, 20}));
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Record Re-Indexing/Field Deletion processed 20 records in 1:02:05.");
  EXPECT_EQ(testing_support::indexesAgree(Db(), tb.path("struct")), "");
}

// With a number that no longer holds a record, the run passes it over and
// counts only the records it filed.
TEST_F(ApplyStructure, ADeletedRecordIsNeitherCountedNorFiled) {
  ASSERT_EQ(OpenHeader().Database().DeleteRecord(12, DEL_IMMEDIATE), ST_OK);
  std::unique_ptr<DBEDIT> edit = BeginEdit();
  Record(*edit);
  LetRun();
  boxes.answer(IDOK);
  EXPECT_EQ(admApplyStructureChanges(*doc, *edit, nullptr), 0);
  EXPECT_EQ(edit->processed.load(), static_cast<uint32_t>(kRecords - 1));
  EXPECT_TRUE(Terms("Notes", "note 12").empty());
  EXPECT_EQ(Terms("Notes", "note 13"), (std::vector<int32_t>{13}));
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Record Re-Indexing/Field Deletion processed 19 records in 1:02:05.");
  EXPECT_EQ(testing_support::indexesAgree(Db(), tb.path("struct")), "");
}

TEST_F(ApplyStructure, AStoppedChangeKeepsEveryStoredRowAsItWas) {
  const std::vector<std::string> names = Names();
  const std::string before = testing_support::storedRows(tb.path("struct"));
  std::unique_ptr<DBEDIT> edit = BeginEdit();
  const std::string word = "alpha";
  admRecordListChange(*edit->header, CHG_ADD, CHGC_STOP_WORDS, word, "", &edit->changes);
  Record(*edit);
  admSetReindexObserver([](DBEDIT& run, uint32_t passed) {
    if (passed == 7) run.state = WS_PAUSED;
  });
  dialogs.then<CReindexStatus>([&](CReindexStatus& status) {
    ASSERT_TRUE(PumpUntil([&] { return edit->state.load() == WS_PAUSED; }));
    EXPECT_EQ(edit->processed.load(), 7u);
    platform::Press(status, IDC_STATUS_STOP);
    EXPECT_TRUE(PumpUntil([&] { return !status.IsWindowVisible(); }));
  });
  // Yes answers the question that Stop raises, OK the closing message.
  boxes.answer(IDYES).answer(IDOK);
  // A stop by the user returns 0 as well, so the closing message is what tells it from a finished
  // run.
  EXPECT_EQ(admApplyStructureChanges(*doc, *edit, nullptr), 0);
  EXPECT_EQ(Boxes().back(),
            "The structure change was stopped; the textbase keeps its previous structure, records and indexes.");
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(OpenHeader().stopWords, (SLLIST{"the", "of"}));
  EXPECT_EQ(Terms("Author", "Author 2"), (std::vector<int32_t>{2, 5, 8, 11, 14, 17, 20}));
  // Year is 1990 plus the record number and Twice is double that: 2 * 1993 = 3986 for record 3.
  EXPECT_EQ(Value(3, "Twice"), "3986");
  EXPECT_EQ(testing_support::storedRows(tb.path("struct")), before);
}

TEST_F(ApplyStructure, AnEngineFailureClosesTheTextbaseWithItsOldStructure) {
  const std::vector<std::string> names = Names();
  // Two fields of one name: the engine refuses the structure.
  dialogs.then<CEditTextbaseStructureDlg>([&](CEditTextbaseStructureDlg& dlg) {
    std::string title = "Title";
    // Recorded straight into the dialog's edit rather than typed into its controls, so the
    // duplicate name gets as far as the engine.
    admRecordFieldChange(Ctx(), *dlg.Edit().header, 2, CHG_RENAME, CHGC_RENAME, 0, 0, &title, nullptr, nullptr,
                         &dlg.Edit().changes);
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CDBDesConfirmUpdateDlg>([](CDBDesConfirmUpdateDlg& dlg) { platform::Press(dlg, IDOK); });
  boxes.answer(IDOK);
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_EDIT_STRUCTURE));
  Pump();
  EXPECT_FALSE(Alive(doc));
  EXPECT_EQ(Boxes().size(), 1u);
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "struct"), ST_OK);
  std::vector<std::string> stored;
  // Deleted fields are not skipped here as they are in Names(), so a field left behind as deleted
  // would also show as a difference.
  for (const FLDDEF& f : db.engPrimaryDBh()->fields) stored.push_back(f.name);
  EXPECT_EQ(stored, names);
  EXPECT_EQ(testing_support::TextbaseFixture::Value(db, 4, "Author"), "Author 1");
  dbCloseTextbase(db);
}

TEST_F(ApplyStructure, MovedFieldsAreFiledAgainUnderTheStatusDialog) {
  std::unique_ptr<DBEDIT> edit = BeginEdit();
  // Moving field 4 up swaps it with field 3, so Notes comes before Year, and each value must
  // follow its field to the new number.
  Field(*edit, 4, CHG_MOVE_UP, CHGC_FIELD_TABLE, 0);
  edit->confirmed = edit->changes;
  ASSERT_EQ(admBuildStructureSummary(Ctx(), *edit, OpenHeader(), false),
            "  One or more fields reordered.\r\n"
            "\r\nExisting textbase records must be rewritten; this may take significant time.\r\n");
  LetRun();
  boxes.answer(IDOK);
  EXPECT_EQ(admApplyStructureChanges(*doc, *edit, nullptr), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Title", "Author", "Notes", "Year", "Twice"}));
  EXPECT_EQ(Value(9, "Notes"), "note 9");
  EXPECT_EQ(Value(9, "Year"), "1999");
  EXPECT_EQ(Boxes().back(), "Record Re-Indexing/Field Deletion processed 20 records in 1:02:05.");
  EXPECT_EQ(testing_support::indexesAgree(Db(), tb.path("struct")), "");
}

TEST_F(ApplyStructure, ElapsedTimeIsHoursAndTwoDigitMinutesAndSeconds) {
  int h = 0, m = 0, s = 0;
  // 3725 less one hour of 3600 leaves 125, which is two minutes and 5 seconds; 59 stays below a
  // minute, so hours and minutes are 0.
  admSplitElapsed(3725, h, m, s);
  EXPECT_EQ(std::make_tuple(h, m, s), std::make_tuple(1, 2, 5));
  admSplitElapsed(59, h, m, s);
  EXPECT_EQ(std::make_tuple(h, m, s), std::make_tuple(0, 0, 59));
}

}  // namespace
