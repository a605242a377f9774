// Batch modify and batch delete run on the current set as the user starts
// them: the records changed or deleted, those left alone counted and
// logged, a stop, the summaries; the run over a validation list's update
// lines; when the commands are offered.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>

#include "editing/batch/batch_commands.h"
#include "editing/batch/batch_modify_dlg.h"
#include "editing/batch/batch_records.h"
#include "editing/batch/batch_status.h"
#include "engine/files.h"
#include "engine/recset.h"
#include "engine/xlist.h"
#include "platform/framework/message_box.h"
#include "tests/editing/batch_fixture.h"
#include "textbase/lists/list_selector_dlg.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace batchtest {
namespace {

using Dlg = CBatchModifyDlg;

// Sets up Substitute Entry of the Matching entry "smith" by "Smyth" in
// Author, and confirms it.
void SubstituteSmith(CBatchModifyDlg& dlg) {
  ChooseField(dlg, "Author");
  platform::Press(dlg, Dlg::IDC_SUBSTITUTE);
  platform::Press(dlg, Dlg::IDC_MATCHING);
  platform::Type(dlg, Dlg::IDC_OLD_ENTRY, "smith");
  platform::Type(dlg, Dlg::IDC_NEW_ENTRY, "Smyth");
  platform::Press(dlg, IDOK);
}

// The log lines of the runs: the engine's own lines of each write, delete
// and lock left out.
std::vector<std::string> RunLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.rfind("Record modified", 0) == 0 || line.rfind("Record deleted", 0) == 0) continue;
    if (line.rfind("Record ", 0) == 0 && line.find(" locked") != std::string::npos) continue;
    if (line.empty()) continue;
    out.push_back(line);
  }
  return out;
}

class BatchModifyRun : public BatchTest {
 protected:
  // The status dialog's step: it waits until the run is done.
  void WaitForTheRun() {
    dialogs.then<CBatchModStatus>([](CBatchModStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
  }
};

TEST_F(BatchModifyRun, ChangesEveryRecordItCanAndCountsAndLogsTheOthers) {
  ASSERT_EQ(Other().LockRecord(7), ST_OK);
  ASSERT_EQ(Other().DeleteRecord(5, DEL_DEFERRED), ST_OK);
  dialogs.then<CBatchModifyDlg>(SubstituteSmith);
  WaitForTheRun();
  boxes.answer(IDYES).answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_BATCH_MODIFY);
  // The record deleted meanwhile waits for its index updates.
  EXPECT_EQ(Boxes().front(), "Current set has 1 record with pending updates.  Modify anyway?");

  for (int32_t n = 1; n <= kRecords; ++n) {
    const std::string expected = n == 7 ? "Smith" : n == kRecords ? "Jones" : "Smyth";
    if (n != 5) {
      EXPECT_EQ(Stored(n, F_AUTHOR), expected) << n;
    }
  }
  EXPECT_EQ(Boxes().back(),
            "Batch Modify complete.\n\n17 records changed.\n3 records not changed:\n - 1 text not found\n"
            " - 1 locked by other users\n - 0 no write access\n - 1 deleted using deferred indexing\n"
            " - 0 other problems: see log file if enabled.");
  const std::vector<std::string> lines = RunLines(LogLines());
  ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Batch Modification started");
  EXPECT_EQ(lines[1], "In 'Author' field, find the complete entry that matches 'smith' and substitute entry 'Smyth'.");
  EXPECT_EQ(lines[2], "5 (Book 5): Record not changed because it has been deleted using Deferred indexing.");
  EXPECT_EQ(lines[3], "7 (Book 7): Record not changed because it was locked by another user.");
  EXPECT_EQ(lines[4], "20 (Book 20): Record not changed because text not found.");
  EXPECT_EQ(lines[5], "17 records changed,");
  EXPECT_EQ(lines[6], "3 records not changed (1 text not found, 1 locked by other users, 0 no write access, "
                      "1 deleted using deferred indexing, 0 other problems).");
  EXPECT_EQ(lines[7], "Batch Modification done");
  // The settings are kept for the next run; the context is back as it was.
  BATCHMODDESC next;
  next.LoadProfile(*doc->GetDBCtx());
  EXPECT_EQ(next.opCode, BMOP_SUBSTITUTE);
  EXPECT_EQ(next.replaceWith, "Smyth");
  EXPECT_FALSE(doc->GetDBCtx()->IsBusy());
  EXPECT_EQ(doc->GetDBCtx()->runMode, RUNMODE_INTERACTIVE);
  EXPECT_EQ(doc->GetDBCtx()->updateByte, UPDATE_NONE);
}

TEST_F(BatchModifyRun, StopAnsweredYesEndsTheRunAndKeepsWhatWasChanged) {
  // Another user's write holds the textbase, so the run waits in its first
  // record until the stop has been asked for.
  ASSERT_EQ(Other().BeginWriteBatch(), ST_OK);
  Store(kRecords, F_NOTES, "held");
  dialogs.then<CBatchModifyDlg>(SubstituteSmith);
  dialogs.then<CBatchModStatus>([&](CBatchModStatus& status) {
    ASSERT_TRUE(PumpUntil([&] { return status.Run().recno.load() == 1; }));
    platform::Press(status, IDC_STATUS_STOP);
    EXPECT_EQ(Boxes().back(), "Processing interrupted by user. Stop processing?");
    ASSERT_EQ(Other().EndWriteBatch(), ST_OK);
    PumpUntil([&] { return !status.IsWindowVisible(); });
  });
  boxes.answer(IDYES).answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_BATCH_MODIFY);
  EXPECT_EQ(Stored(1, F_AUTHOR), "Smyth");
  EXPECT_EQ(Stored(2, F_AUTHOR), "Smith");
  EXPECT_EQ(Boxes().back(), "Batch Modify complete.\n\n1 record changed.");
  const std::vector<std::string> lines = RunLines(LogLines());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"User interrupted processing.", "1 record changed.", "Batch Modification done"}));
}

TEST_F(BatchModifyRun, AMoveReplacesTheTargetAndEmptiesTheSourceAndAnEmptySourceChangesNothing) {
  Store(1, F_NOTES, "first\x1Fsecond");
  dialogs.then<CBatchModifyDlg>([](CBatchModifyDlg& dlg) {
    ChooseField(dlg, "Author");
    platform::Press(dlg, Dlg::IDC_COPY_REPLACE);
    platform::Press(dlg, Dlg::IDC_CLEAR_SOURCE);
    platform::Press(dlg, Dlg::IDC_ALL);
    platform::Type(dlg, Dlg::IDC_NEW_ENTRY, "Notes");
    platform::Press(dlg, IDOK);
  });
  WaitForTheRun();
  boxes.answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_BATCH_MODIFY);
  EXPECT_EQ(Stored(1, F_AUTHOR), "first\x1Fsecond");
  EXPECT_EQ(Stored(1, F_NOTES), "");
  EXPECT_EQ(Stored(2, F_AUTHOR), "Smith");
  EXPECT_EQ(Boxes().back(),
            "Batch Modify complete.\n\n1 record changed.\n19 records not changed:\n - 19 text not found\n"
            " - 0 locked by other users\n - 0 no write access\n - 0 deleted using deferred indexing\n"
            " - 0 other problems: see log file if enabled.");
}

TEST_F(BatchModifyRun, ARecordValidationRefusesKeepsItsValuesAndLogsWhy) {
  // Format takes a single entry: the record that has one already refuses
  // a second.
  Store(3, F_FORMAT, "Paperback");
  dialogs.then<CBatchModifyDlg>([](CBatchModifyDlg& dlg) {
    ChooseField(dlg, "Format");
    platform::Press(dlg, Dlg::IDC_INSERT);
    platform::Type(dlg, Dlg::IDC_NEW_ENTRY, "Hardback");
    platform::Press(dlg, IDOK);
  });
  WaitForTheRun();
  boxes.answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_BATCH_MODIFY);
  EXPECT_EQ(Stored(3, F_FORMAT), "Paperback");
  EXPECT_EQ(Stored(4, F_FORMAT), "Hardback");
  EXPECT_EQ(Boxes().back(),
            "Batch Modify complete.\n\n19 records changed.\n1 record not changed:\n - 0 text not found\n"
            " - 0 locked by other users\n - 0 no write access\n - 0 deleted using deferred indexing\n"
            " - 1 other problem: see log file if enabled.");
  const std::vector<std::string> lines = RunLines(LogLines());
  const auto refused = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind("3 (Book 3): ", 0) == 0; });
  ASSERT_NE(refused, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_EQ(*refused, "3 (Book 3): Field 'Format' takes one entry only.");
}

TEST_F(BatchModifyRun, AValueListChangesAndDeletesTheEntriesOfItsLines) {
  for (int32_t n : {3, 4}) Store(n, F_GENRE, "History\x1F" "Fiction");
  Store(9, F_GENRE, "History");
  // The list editor has renamed Fiction already.
  CXlist genres;
  ASSERT_EQ(genres.RedirectList(&Header(), XLIST_VALIDATION, F_GENRE), ST_OK);
  ASSERT_EQ(genres.InsertListEntry("Novel"), ST_OK);
  ASSERT_TRUE(docBatchModifyFromList()) << "installed with the program";
  dialogs.then<CBatchModStatus>([](CBatchModStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
  boxes.answer(IDOK);
  docBatchModifyFromList()(*doc->GetDBCtx(), F_GENRE, "fiction|Novel\nHistory\nignored|Never");
  EXPECT_EQ(Stored(1, F_GENRE), "Novel");
  EXPECT_EQ(Stored(3, F_GENRE), "Novel");
  EXPECT_EQ(Stored(9, F_GENRE), "");
  // 19 records lose Fiction and 3 History; 2 of them lose both.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"2 terms updated in 20 records."}));
  // The last line's records are the current set.
  ASSERT_NE(doc->GetCurrentSet(), nullptr);
  EXPECT_EQ(doc->GetCurrentSet()->getRecSet()->Recnos(), (std::vector<int32_t>{3, 4, 9}));
}

TEST_F(BatchModifyRun, AValueListLineWithAnApostropheFindsItsEntry) {
  // The term index keeps the apostrophe; so does the line's search.
  for (int32_t n : {5, 6}) Store(n, F_GENRE, "Children's");
  Store(7, F_GENRE, "Children's\x1F" "Fiction");
  CXlist genres;
  ASSERT_EQ(genres.RedirectList(&Header(), XLIST_VALIDATION, F_GENRE), ST_OK);
  for (const char* entry : {"Juvenile", "Novel"}) ASSERT_EQ(genres.InsertListEntry(entry), ST_OK);
  dialogs.then<CBatchModStatus>([](CBatchModStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
  boxes.answer(IDOK);
  docBatchModifyFromList()(*doc->GetDBCtx(), F_GENRE, "Children's|Juvenile\nFiction|Novel\n");
  EXPECT_EQ(Stored(5, F_GENRE), "Juvenile");
  EXPECT_EQ(Stored(7, F_GENRE), "Juvenile\x1F" "Novel");
  EXPECT_EQ(Stored(8, F_GENRE), "Novel");
  // Record 7 changes on both lines and counts once.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"2 terms updated in 20 records."}));
}

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails (EFBIG; SIGXFSZ ignored), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_signal = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    signal(SIGXFSZ, m_signal);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_saved{};
  sighandler_t m_signal = SIG_DFL;
};

// Small enough that no page of the textbase's write-ahead log can be
// written, large enough for the textbase settings file the run saves
// first.
constexpr rlim_t kNoRoomForAPage = 4096;

// A run whose writes the textbase accepts and whose group then cannot
// commit: nothing it changed is stored, and nothing counts as changed.
class BatchCommitFailures : public BatchModifyRun {
 protected:
  // The status dialog's step: the limit holds until the run is done.
  template <class Status>
  void LiftTheLimitAfterTheRun() {
    dialogs.then<Status>([this](Status& status) {
      PumpUntil([&] { return !status.IsWindowVisible(); });
      limit.reset();
    });
  }
  int32_t StoredWith(uint16_t field, const std::string& value) {
    int32_t count = 0;
    for (int32_t n = 1; n <= kRecords; ++n) count += Stored(n, field) == value ? 1 : 0;
    return count;
  }

  std::optional<FileSizeLimit> limit;
};

TEST_F(BatchCommitFailures, BatchModifyCountsOnlyTheChangesStoredAndReportsTheLoss) {
  dialogs.then<CBatchModifyDlg>([this](CBatchModifyDlg& dlg) {
    limit.emplace(kNoRoomForAPage);
    SubstituteSmith(dlg);
  });
  LiftTheLimitAfterTheRun<CBatchModStatus>();
  boxes.answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_BATCH_MODIFY);
  ASSERT_FALSE(limit);
  EXPECT_EQ(StoredWith(F_AUTHOR, "Smyth"), 0);
  EXPECT_EQ(StoredWith(F_AUTHOR, "Smith"), kRecords - 1);
  const std::string summary = Boxes().back();
  const std::string counts =
      "Batch Modify did not complete.\n\n0 records changed.\n20 records not changed:\n - 1 text not found\n"
      " - 0 locked by other users\n - 0 no write access\n - 0 deleted using deferred indexing\n"
      " - 19 other problems: see log file if enabled.\n\nThe changes of 19 records could not be saved: ";
  EXPECT_EQ(summary.substr(0, counts.size()), counts);
  EXPECT_GT(summary.size(), counts.size()) << "the engine's error follows";
  const std::vector<std::string> lines = RunLines(LogLines());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "20 records not changed (1 text not found, 0 locked by other users, "
                                     "0 no write access, 0 deleted using deferred indexing, 19 other problems).");
}

TEST_F(BatchCommitFailures, BatchDeleteCountsOnlyTheDeletesStoredAndReportsTheLoss) {
  // Another connection holds the textbase's write lock without writing: the
  // run waits in its first record until the limit is in force and the lock
  // is let go (a commit that writes nothing needs no room), so the run
  // cannot have written before the limit, however its thread is scheduled.
  std::string path;
  ASSERT_EQ(tcatfname(Header().name, Header().folder, FK_TEXTBASE, path), ST_OK);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(holder, 5000);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  dialogs.then<CBatchDelStatus>([this, holder](CBatchDelStatus& status) {
    ASSERT_TRUE(PumpUntil([&] { return status.Run().recno.load() == 1; }));
    limit.emplace(kNoRoomForAPage);
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    PumpUntil([&] { return !status.IsWindowVisible(); });
    limit.reset();
  });
  boxes.answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_BATCH_DELETE);
  sqlite3_close(holder);
  EXPECT_EQ(StoredWith(F_AUTHOR, "Smith"), kRecords - 1) << "no record deleted";
  const std::string summary = Boxes().back();
  const std::string counts =
      "Batch Delete did not complete.\n\n0 records deleted.\n20 records not deleted:\n - 0 locked by other users\n"
      " - 0 no write access\n - 0 already deleted using deferred indexing\n"
      " - 20 other problems: see log file if enabled.\n\nThe deletion of 20 records could not be saved: ";
  EXPECT_EQ(summary.substr(0, counts.size()), counts);
  EXPECT_GT(summary.size(), counts.size()) << "the engine's error follows";
}

class BatchDeleteRun : public BatchTest {};

TEST_F(BatchDeleteRun, DeletesEveryRecordItCanAndCountsEveryOneLeft) {
  ASSERT_EQ(Header().Database().setUpdateSetting(UPD_DEFERRED), ST_OK);
  ASSERT_EQ(Other().LockRecord(7), ST_OK);
  ASSERT_EQ(Other().DeleteRecord(5, DEL_DEFERRED), ST_OK);
  dialogs.then<CBatchDelStatus>([](CBatchDelStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
  boxes.answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_BATCH_DELETE);
  const std::vector<std::string> shown = Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0],
            "1 record in the set has pending updates.\nPlease confirm that you want to delete from the shelf "
            "textbase the 20 records found in the set.");
  EXPECT_EQ(boxes.boxes()[0].flags, 0x114u);
  EXPECT_EQ(shown[1],
            "Batch Delete complete.\n\n18 records deleted.\n2 records not deleted:\n - 1 locked by other users\n"
            " - 0 no write access\n - 1 already deleted using deferred indexing\n"
            " - 0 other problems: see log file if enabled.");
  // Each record left has its line, and the engine's own message after it.
  std::vector<std::string> lines = RunLines(LogLines());
  ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Batch Deletion started");
  EXPECT_EQ(lines[1], "5 (Book 5): Record not changed because it has been deleted using Deferred indexing.");
  EXPECT_EQ(lines[2], "Record 5 was deleted using deferred indexing.");
  EXPECT_EQ(lines[3], "7 (Book 7): Record not changed because it was locked by another user.");
  EXPECT_EQ(lines[4], "Cannot access record data because someone else is modifying a record. Please try again later.");
  EXPECT_EQ(lines[5], "18 records deleted,");
  EXPECT_EQ(lines[6], "2 records not deleted (1 locked by other users, 0 no write access, "
                      "1 already deleted using deferred indexing, 0 other problems).");
  EXPECT_EQ(lines[7], "Batch Deletion done");
  uint8_t status = 0;
  ASSERT_EQ(Header().Database().GetRecordStatus(1, status), ST_OK);
  EXPECT_TRUE(status & RS_DEFERRED_DELETE) << "deleted under deferred indexing";
  EXPECT_EQ(Stored(7, F_TITLE), "Book 7");
  // The set is gone with its query.
  EXPECT_EQ(doc->GetCurrentSet(), nullptr);
  EXPECT_TRUE(doc->TestState(STATE_SET_EMPTY));
  EXPECT_FALSE(doc->IsToolOffered(ID_TOOL_BATCH_DELETE));
}

TEST_F(BatchDeleteRun, StopAnsweredYesKeepsTheRestAndNoAnswerDeletesNothing) {
  boxes.answer(IDNO);
  docRunToolEntry(*doc, ID_TOOL_BATCH_DELETE);
  EXPECT_EQ(Stored(1, F_TITLE), "Book 1") << "No to the question";

  ASSERT_EQ(Other().BeginWriteBatch(), ST_OK);
  Store(kRecords, F_NOTES, "held");
  dialogs.then<CBatchDelStatus>([&](CBatchDelStatus& status) {
    ASSERT_TRUE(PumpUntil([&] { return status.Run().recno.load() == 1; }));
    platform::Press(status, IDC_STATUS_STOP);
    ASSERT_EQ(Other().EndWriteBatch(), ST_OK);
    PumpUntil([&] { return !status.IsWindowVisible(); });
  });
  boxes.answer(IDYES).answer(IDYES).answer(IDOK);
  docRunToolEntry(*doc, ID_TOOL_BATCH_DELETE);
  EXPECT_EQ(Stored(1, F_TITLE), "<no record>");
  EXPECT_EQ(Stored(2, F_TITLE), "Book 2");
  EXPECT_EQ(Boxes().back(), "Batch Delete complete.\n\n1 record deleted.");
  const std::vector<std::string> lines = RunLines(LogLines());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"User interrupted processing.", "1 record deleted.", "Batch Deletion done"}));
}

class BatchCommands : public BatchTest {};

TEST_F(BatchCommands, AreOfferedOnASetThatMayBeChanged) {
  EXPECT_TRUE(doc->IsToolOffered(ID_TOOL_BATCH_MODIFY));
  EXPECT_TRUE(doc->IsToolOffered(ID_TOOL_BATCH_DELETE));
  doc->SetState(STATE_NO_SCRIPT_DELETE, true);
  EXPECT_TRUE(doc->IsToolOffered(ID_TOOL_BATCH_MODIFY));
  EXPECT_FALSE(doc->IsToolOffered(ID_TOOL_BATCH_DELETE));
  doc->SetState(STATE_NO_SCRIPT_DELETE, false);
  for (uint32_t state : {STATE_READ_ONLY, STATE_SET_EMPTY, STATE_REPORT_FORMATTING, STATE_SEARCH_DISABLED}) {
    doc->SetState(state, true);
    EXPECT_FALSE(doc->IsToolOffered(ID_TOOL_BATCH_MODIFY)) << state;
    doc->SetState(state, false);
  }
  // Pending updates are asked about first; No ends the command.
  ASSERT_EQ(Header().Database().setUpdateSetting(UPD_DEFERRED), ST_OK);
  int32_t recno = 2;
  CFValueList values;
  values.Initialize(*doc->GetDBCtx());
  ASSERT_EQ(Header().Database().GetRecord(recno, GETREC_ALL, values), ST_OK);
  CFormattedValue* notes = values.FindField(&Header(), F_NOTES);
  if (!notes) notes = values.AddValue(F_NOTES);
  notes->setData("pending");
  ASSERT_EQ(Header().Database().WriteRecord(values, recno, 0, 1), ST_OK);
  boxes.answer(IDNO);
  docRunToolEntry(*doc, ID_TOOL_BATCH_MODIFY);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Current set has 1 record with pending updates.  Modify anyway?"}));
}

}  // namespace
}  // namespace batchtest
