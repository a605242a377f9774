// The pending error, its texts, and the worker's shared record.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/src/raise.h"
#include "engine/worker.h"

namespace {

class Errors : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ctx.LoadLangDLL(), ST_OK); }
  CTX ctx;
};

TEST_F(Errors, CheckLooksAtTheTextbaseFirstAndResetClearsBoth) {
  CDBCtx db;
  db.Init(ctx);
  EXPECT_EQ(uCheckError(ctx, &db), ERRSEV_NONE);

  ctx.errorDesc.SetError(17222, 0, 4);
  db.ErrorDesc().SetError(17225, 3, ERRSEV_ERROR, "x");
  ERRORDESC* err = nullptr;
  CDBHeader* header = reinterpret_cast<CDBHeader*>(&db);
  EXPECT_EQ(uCheckError(ctx, &db, &err, &header), ERRSEV_ERROR);
  EXPECT_EQ(err, &db.ErrorDesc());
  EXPECT_EQ(header, nullptr);
  EXPECT_EQ(err->fieldNo, 3);

  EXPECT_EQ(uCheckError(ctx, nullptr, &err), 4);
  EXPECT_EQ(err, &ctx.errorDesc);

  uResetError(ctx, &db);
  EXPECT_EQ(uCheckError(ctx, &db, &err), ERRSEV_NONE);
  EXPECT_EQ(err, nullptr);
}

// The engine keeps the first unreported error: a close that fails after a
// failed write must not hide the write.
TEST_F(Errors, FirstUnreportedErrorIsKept) {
  engine::raiseSysError(ctx.errorDesc, ERRT_WRITE, ENOSPC, "a.txt");
  engine::raiseSysError(ctx.errorDesc, ERRT_CLOSE, EIO, "a.txt");
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_WRITE);
  EXPECT_EQ(ctx.errorDesc.sysCode, SYSCODE_OUT_OF_SPACE);
  EXPECT_EQ(ctx.errorDesc.severity, ERRSEV_FATAL);

  ctx.errorDesc.reported = 1;  // once shown, a new error may take its place
  engine::raiseSysError(ctx.errorDesc, ERRT_OPEN, ENOENT, "b.txt");
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_OPEN);
  EXPECT_EQ(ctx.errorDesc.severity, ERRSEV_SYSTEM);
}

TEST_F(Errors, TextsOfPendingErrors) {
  struct Case {
    ERRORDESC err;
    std::string expected;
  };
  auto sys = [](uint16_t type, uint32_t code) {
    ERRORDESC e;
    e.SetSysError(type, code, "/t/a.cba");
    return e;
  };
  auto msg = [](std::string text) {
    ERRORDESC e;
    e.SetErrStg(std::move(text));
    return e;
  };
  const std::vector<Case> cases = {
      {sys(ERRT_OPEN, SYSCODE_FILE_NOT_FOUND), "Error opening file /t/a.cba: File not found."},
      {sys(ERRT_PAST_EOF, 0), "Error reading from file /t/a.cba: attempted to read past end-of-file."},
      {sys(ERRT_OPEN, 0x1234), "Error opening file /t/a.cba: System code 0x1234."},
      {sys(ERRT_READ, SYSCODE_ERRNO_BASE + EXDEV), "Error reading from file /t/a.cba: " + std::string(strerror(EXDEV)) + "."},
      {sys(ERRT_LOCK_HELD, 3), "The textbase is not available because someone else is editing the textbase structure. Please try again later."},
      {sys(ERRT_LOCK_REFUSED, 8), "Cannot post or discard deferred updates because someone else is already doing so."},
      // A type without a message of its own still says what went wrong.
      {sys(38, SYSCODE_ACCESS_DENIED), "Error in file /t/a.cba: Access denied."},
      {sys(ERRT_LOCK_HELD, 9), "Error in file /t/a.cba: System code 0x9."},
      {msg("Field 'Title' is required."), "Field 'Title' is required."},
  };
  for (const auto& c : cases) EXPECT_EQ(uErrorText(ctx, c.err), c.expected);

  ERRORDESC byId;
  byId.SetError(16439, 0, ERRSEV_ERROR, "/x", "Access denied");
  EXPECT_EQ(uErrorText(ctx, byId), "Error creating directory /x: Access denied.");
}

TEST(SystemCodes, ErrnoMapsOntoTheCodesWithTexts) {
  EXPECT_EQ(engine::sysCodeFromErrno(ENOENT), SYSCODE_FILE_NOT_FOUND);
  EXPECT_EQ(engine::sysCodeFromErrno(EACCES), SYSCODE_ACCESS_DENIED);
  EXPECT_EQ(engine::sysCodeFromErrno(ENOSPC), SYSCODE_OUT_OF_SPACE);
  EXPECT_EQ(engine::sysCodeFromErrno(EROFS), SYSCODE_WRITE_PROTECT);
  EXPECT_EQ(engine::sysCodeFromErrno(EXDEV), SYSCODE_ERRNO_BASE + EXDEV);
}

TEST(DBCtx, NoSpaceFollowsAFullDiskWriteError) {
  CDBCtx db;
  EXPECT_FALSE(db.NoSpace());
  engine::raiseSysError(db.ErrorDesc(), ERRT_WRITE, ENOSPC, "a.cba");
  EXPECT_TRUE(db.NoSpace());
  db.ErrorDesc().Clear();
  engine::raiseSysError(db.ErrorDesc(), ERRT_WRITE, EACCES, "a.cba");
  EXPECT_FALSE(db.NoSpace());
}

// A worker asks a question and stops when told; the dialog side answers
// through the record only.
TEST(WorkStatus, QuestionHandshakeAndStop) {
  WORKSTATUS status;
  status.total = 1000;
  std::atomic<int32_t> answerSeen{0};
  std::thread worker([&] {
    answerSeen = status.Ask(17208, 1, 2);
    while (!status.WaitWhilePaused()) {
      status.Advance();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    status.Finish();
  });
  while (status.questionId.load() == 0) std::this_thread::yield();
  EXPECT_EQ(status.questionArg1.load(), 1);
  status.answer = 6;
  status.questionId = 0;
  while (status.processed.load() < 3) std::this_thread::yield();
  status.state = WS_STOP;
  worker.join();
  EXPECT_TRUE(status.Done());
  EXPECT_EQ(answerSeen.load(), 6);
  EXPECT_GT(status.fraction.load(), 0.0f);
}

}  // namespace
