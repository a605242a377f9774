// Message helpers on a real textbase: the output modes with a message file
// and the textbase log, the message-box guard, questions, and the
// engine-error check with its field names, pending answers and system
// errors.
#include <gtest/gtest.h>

#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/strings.h"
#include "platform/framework/message_box.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::readFile;

// The tests pass this string id with "books" as its one argument and expect kBeingCreated, so the
// two constants have to change together.
constexpr uint16_t IDS_BEING_CREATED = 16561;  // "Textbase '%s' is currently being created by someone else."
constexpr char kBeingCreated[] = "Textbase 'books' is currently being created by someone else.";

// Steps on by one character after each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Gives each test an open textbase that keeps a log, set as the context's current one, and an open
// message file. Errors are planted directly in dbctx's error descriptor, where the helpers that
// receive only ctx() find them through curDBCtx.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string definition = testing_support::kBooksDefinition;
    // "format=1" is 8 characters, so adding 9 also steps over the line end and "log=1" gets a line
    // of its own. The definition must contain "format=1" followed by a one-character line end.
    definition.insert(definition.find("format=1") + 9, "log=1\n");
    ASSERT_TRUE(tb.Create("books", definition));
    ASSERT_EQ(tb.Open(dbctx), ST_OK);
    ctx().curDBCtx = &dbctx;
    // The title is checked twice: as the caption of a box and as the heading line written to the
    // message file.
    ctx().appTitle = "Folivar";
    file = tFileOpen(ctx(), messageFile(), TFO_CREATE);
    ASSERT_NE(file, nullptr);
  }
  // Runs even when an ASSERT in SetUp has failed, so file may still be null here. It is also null
  // after a test that gave the file away to be closed.
  void TearDown() override {
    ctx().curDBCtx = nullptr;
    if (file) tclose(file);
    dbCloseTextbase(dbctx);
  }
  CTX& ctx() { return tb.ctx(); }
  std::string messageFile() const { return tb.dir().file("messages.txt"); }
  std::string log() const { return readFile(tb.dir().file("books.log")); }
  // Flushes first, because the file is read back by its path while the handle is still open for
  // writing.
  std::string messages() {
    tflush(file);
    return readFile(messageFile());
  }

  // Declared before dbctx, so it is destroyed after it.
  testing_support::TextbaseFixture tb;
  CDBCtx dbctx;
  // Owned by the fixture. A test that lets a helper close it must set it to null.
  tagTFILE* file = nullptr;
};

// Runs one message through each mode and checks box, log and file together. The plain file mode
// writes a blank line and the title before the text, while the log-and-file mode writes the text
// alone. The unlisted mode 7 behaves like the silent one, which still logs here.
TEST_F(Messages, EachOutputModeDeliversWhereItSays) {
  const struct {
    uint8_t mode;
    bool box;
    bool logged;
    std::string file;
  } cases[] = {
      {MSGOUT_BOX, true, false, ""},
      {MSGOUT_LOG, false, true, ""},
      {MSGOUT_LOG_AND_BOX, true, true, ""},
      {MSGOUT_FILE, false, false, std::string("\r\nFolivar\r\n") + kBeingCreated + "\r\n"},
      {MSGOUT_SILENT, false, true, ""},
      {MSGOUT_LOG_AND_FILE, false, true, std::string(kBeingCreated) + "\r\n"},
      {7, false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.mode});
    // Empties the file and goes back to its start, so that messages() can be compared whole with
    // what this case alone wrote.
    ttruncate(file, 0);
    tseek(file, 0, SEEK_SET);
    // The log is not emptied between cases, so only the growth in the count is checked.
    const size_t loggedBefore = Count(log(), kBeingCreated);
    // A new responder for each case, so the box count starts from zero.
    platform::MessageBoxResponder boxes;
    if (c.box) boxes.answer(IDOK);
    wuSetMsgOut(ctx(), c.mode, file);
    const int result = fwOutputMessage(ctx(), FWMB_WARNING, kBeingCreated, "Folivar", IDS_BEING_CREATED);
    EXPECT_EQ(boxes.boxes().size(), c.box ? 1u : 0u);
    EXPECT_EQ(result, c.box ? IDOK : 1);
    EXPECT_EQ(Count(log(), kBeingCreated) - loggedBefore, c.logged ? 1u : 0u);
    EXPECT_EQ(messages(), c.file);
    if (c.box) {
      EXPECT_EQ(boxes.boxes()[0].text, kBeingCreated);
      EXPECT_EQ(boxes.boxes()[0].caption, "Folivar");
      EXPECT_EQ(boxes.boxes()[0].flags, FWMB_WARNING);
    }
  }
}

TEST_F(Messages, AFullDiskSendsEveryMessageToABox) {
  // The pending out-of-space error overrides the file mode chosen below: the message goes to a
  // box, with the error flags although 0 is passed, and the file stays empty.
  dbctx.ErrorDesc().SetSysError(ERRT_WRITE, SYSCODE_OUT_OF_SPACE, "books.cba", ERRSEV_FATAL);
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  wuSetMsgOut(ctx(), MSGOUT_FILE, file);
  fwReportMessage(ctx(), 0, IDS_BEING_CREATED, "books");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].flags, FWMB_ERROR);
  EXPECT_EQ(messages(), "");
  dbctx.ErrorDesc().Clear();
}

TEST_F(Messages, ReportsAreDroppedWhenSilentOrWhileABoxIsUpQuestionsAreAlwaysAsked) {
  platform::MessageBoxResponder boxes;
  wuSetMsgOut(ctx(), MSGOUT_SILENT, nullptr);
  EXPECT_EQ(fwReportMessage(ctx(), 0, IDS_BEING_CREATED, "books"), 0);
  // Queued only after the silent report, which must not use up an answer. The one box counted
  // below is therefore the question's.
  boxes.answer(IDNO);
  EXPECT_EQ(fwAskQuestion(ctx(), IDS_BEING_CREATED, "books"), IDNO);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].flags, FWMB_QUESTION);

  // A message raised while a box is up (from a timer, a nested call) is
  // dropped, also in the box mode.
  wuSetMsgOut(ctx(), MSGOUT_BOX, nullptr);
  // Set by hand to imitate a box already on screen. The count stays at 1 afterwards, which is
  // still the question's box.
  ctx().msgBoxUp = 1;
  EXPECT_EQ(fwReportMessage(ctx(), 0, IDS_BEING_CREATED, "books"), 0);
  ctx().msgBoxUp = 0;
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(Messages, ABoxShowsATextWithoutItsLeadingExclamationMark) {
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  wuSetMsgOut(ctx(), MSGOUT_LOG_AND_BOX, nullptr);
  // The mark and the spaces after it are removed for the box only.
  fwOutputMessage(ctx(), 0, "!   Index rebuilt.", "Folivar", 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Index rebuilt.");
  EXPECT_EQ(Count(log(), "!   Index rebuilt."), 1u) << "the log keeps the text as it is";
}

TEST_F(Messages, CheckErrorNamesTheFieldFirstAndReportsOnce) {
  // An error about field 3 with a text: the field's name comes first, the
  // text second.
  dbctx.ErrorDesc().SetError(16385, 3, ERRSEV_ERROR, FmtArg("not a number"));
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  wuSetMsgOut(ctx(), MSGOUT_BOX, nullptr);
  // With its default arguments the check also clears the error, as the Pending() test below shows.
  EXPECT_EQ(fwCheckCtxError(ctx()), ERRSEV_ERROR);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Error opening file Year: not a number.");
  EXPECT_FALSE(dbctx.ErrorDesc().Pending());

  // Reported and kept (no reset): not shown again, and 0.
  dbctx.ErrorDesc().SetError(IDS_BEING_CREATED, 0, ERRSEV_ERROR, FmtArg("books"));
  boxes.answer(IDOK);
  // The last argument is the reset: 0 leaves the error in place but marked as reported, so the
  // next call returns 0 and shows no box. The two boxes counted come from the two errors.
  EXPECT_EQ(fwCheckCtxError(ctx(), 0, nullptr, 0), ERRSEV_ERROR);
  EXPECT_EQ(fwCheckCtxError(ctx(), 0, nullptr, 1), 0);
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(fwCheckCtxError(ctx()), 0) << "nothing pending";
}

TEST_F(Messages, CheckErrorUsesTheOutputModeAskedForThisOneReport) {
  dbctx.ErrorDesc().SetError(IDS_BEING_CREATED, 0, ERRSEV_ERROR, FmtArg("books"));
  wuSetMsgOut(ctx(), MSGOUT_BOX, nullptr);
  // The mode and file given here hold for this call alone. The context must have its box mode and
  // null file back afterwards.
  EXPECT_EQ(fwCheckDbError(&dbctx, MSGOUT_FILE, file, 1), ERRSEV_ERROR);
  EXPECT_EQ(messages(), std::string("\r\nFolivar\r\n") + kBeingCreated + "\r\n");
  EXPECT_EQ(ctx().msgOutMode, MSGOUT_BOX);
  EXPECT_EQ(ctx().msgFile, nullptr);
}

// The default check clears an ordinary error, but with these two severities it reports the error
// and leaves it pending, so the caller has to reset it.
TEST_F(Messages, AnswersSixAndSevenStayPendingForTheCaller) {
  for (uint16_t severity : {ERRSEV_CALLER, ERRSEV_UPGRADE}) {
    SCOPED_TRACE(severity);
    dbctx.ErrorDesc().SetError(IDS_BEING_CREATED, 0, severity, FmtArg("books"));
    wuSetMsgOut(ctx(), MSGOUT_SILENT, nullptr);
    EXPECT_EQ(fwCheckCtxError(ctx()), severity);
    EXPECT_TRUE(dbctx.ErrorDesc().Pending());
    EXPECT_TRUE(dbctx.ErrorDesc().reported);
    // Without this the first severity's error would still be pending when the second is set.
    uResetError(ctx(), &dbctx);
  }
}

// Type and code together choose the text. A lock error with code 2 has a message but one with code
// 9 shows no box, and an unknown code is printed in hexadecimal, as 0x7777 is.
TEST_F(Messages, SystemErrorsByTypeAndCode) {
  const struct {
    uint16_t type;
    uint32_t code;
    const char* text;  // null: no box
    // What fwCheckCtxError returns. Every case is set with ERRSEV_SYSTEM, yet the write that ran
    // out of space comes back as ERRSEV_FATAL.
    uint16_t result;
  } cases[] = {
      {ERRT_OPEN, SYSCODE_FILE_NOT_FOUND, "Error opening file books.cba: File not found.", ERRSEV_SYSTEM},
      {ERRT_DELETE, SYSCODE_ACCESS_DENIED, "Error deleting file books.cba: Access denied.", ERRSEV_SYSTEM},
      {ERRT_OPEN, 0x7777, "Error opening file books.cba: System code 0x7777.", ERRSEV_SYSTEM},
      {ERRT_NEEDS_UPGRADE, 0,
       "File 'books.cba' cannot be read by the software because it must be upgraded for release 16.0.", ERRSEV_SYSTEM},
      {ERRT_WRITE, SYSCODE_OUT_OF_SPACE,
       "Error writing to file books.cba: could not write as much data as requested - no space left or access "
       "problem. NOTE: current operation did not complete successfully:\r\n  Out of space.",
       ERRSEV_FATAL},
      {ERRT_LOCK_HELD, 2,
       "The textbase is not available because someone else has exclusive access. Please try again later.",
       ERRSEV_SYSTEM},
      {ERRT_LOCK_REFUSED, 8, "Cannot post or discard deferred updates because someone else is already doing so.",
       ERRSEV_SYSTEM},
      {ERRT_LOCK_HELD, 9, nullptr, ERRSEV_SYSTEM},
      {ERRT_LOCK_REFUSED, 0, nullptr, ERRSEV_SYSTEM},
      // A type without a message of its own is still reported as an error.
      {38, SYSCODE_ACCESS_DENIED, "Error in file books.cba: Access denied.", ERRSEV_SYSTEM},
      {14, 0, "Error in file books.cba: System code 0x0.", ERRSEV_SYSTEM},
  };
  wuSetMsgOut(ctx(), MSGOUT_BOX, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.code);
    ERRORDESC& error = dbctx.ErrorDesc();
    error.SetSysError(c.type, c.code, "books.cba", ERRSEV_SYSTEM);
    platform::MessageBoxResponder boxes;
    // Two answers, because the same error is reported twice: directly, and then by the check. The
    // direct report does not mark it as reported, or the second box would be missing.
    if (c.text) boxes.answer(IDOK).answer(IDOK);
    EXPECT_EQ(fwReportSystemError(ctx(), error), -1) << "never taken for success";
    // The check answers the severity; a failed write answers 5.
    EXPECT_EQ(fwCheckCtxError(ctx()), c.result);
    ASSERT_EQ(boxes.boxes().size(), c.text ? 2u : 0u);
    if (c.text) {
      EXPECT_EQ(boxes.boxes()[1].text, c.text);
    }
    EXPECT_FALSE(error.Pending());
  }
}

TEST_F(Messages, FileMessagesNameTheFileAndCloseIt) {
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  wuSetMsgOut(ctx(), MSGOUT_BOX, nullptr);
  // A null file returns 0 without a box, so the queued answer is left for the next call.
  EXPECT_EQ(fwReportFileMessage(ctx(), IDS_BEING_CREATED, nullptr), 0);
  fwReportFileMessage(ctx(), IDS_BEING_CREATED, file);
  // The call above has closed the file, so the pointer is dropped to keep TearDown from closing it
  // again.
  file = nullptr;
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text,
            QString::fromStdString("Textbase '" + messageFile() + "' is currently being created by someone else."));
  EXPECT_EQ(boxes.boxes()[0].flags, FWMB_INFORMATION);
  std::string text = "Already: ";
  // Adds the string to what the text already holds instead of replacing it.
  fwAppendString(ctx(), text, 16631);
  EXPECT_EQ(text, "Already: Do you wish to remove this textbase from the recently used file list?");
}

}  // namespace
