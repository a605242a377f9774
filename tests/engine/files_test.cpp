// File names by kind, the file handle's failures, and the file utilities.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/textfile.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the file layer from pure name building up to real files on disk. The name tests need no
// context. The others run in a fixture that supplies a folder and a CTX: a call reports failure by
// its status or a null handle, and the detail is then read from ctx.errorDesc. That description is
// shared by the calls of a test, so uResetError stands between steps whose errors must not be
// confused. Handles come from the open calls and end with tclose, whose own result can be the
// first sign of a lost write.
TEST(FileNames, CatFileNameByKind) {
  struct Case {
    const char* base;
    const char* folder;
    int kind;
    const char* expected;
  };
  // A slash is added only where the folder lacks one, and an empty folder gives the bare name. An
  // extension already there is matched without regard to case and kept as typed, so
  // "catalogue.CBA" as a WAL name gains only its suffix, while "catalogue" gains ".cba-wal".
  const Case cases[] = {
      {"catalogue", "/data/tb", FK_TEXTBASE, "/data/tb/catalogue.cba"},
      {"catalogue", "/data/tb/", FK_TEXTBASE, "/data/tb/catalogue.cba"},
      {"catalogue.CBA", "/data/tb", FK_TEXTBASE, "/data/tb/catalogue.CBA"},  // no second extension
      {"catalogue", "/u", FK_USER_FILE, "/u/catalogue.cbu"},
      {"catalogue", "/t", FK_TEXTBASE_WAL, "/t/catalogue.cba-wal"},
      {"catalogue", "/t", FK_TEXTBASE_JOURNAL, "/t/catalogue.cba-journal"},
      {"trellic", "", FK_INI, "trellic.ini"},
      {"icon", "/m", FK_ICON, "/m/icon.bmp"},
      {"catalogue", "/t", FK_TEXTBASE_LOG, "/t/catalogue.log"},
      {"catalogue", "/t", FK_CREATING, "/t/catalogue.cbn"},
      {"start", "/m", FK_MENU_SCREEN, "/m/start.cbm"},
      {"catalogue", "/t", FK_DEFINITION, "/t/catalogue.cbb"},
      {"catalogue", "/u", FK_SETTINGS, "/u/catalogue.tbs"},
      {"catalogue", "/u", FK_THES_LOCK, "/u/catalogue.thl"},
      {"catalogue", "/u", FK_STORE, "/u/catalogue.idi"},
      {"catalogue", "/t", FK_TEXTBASE_SHM, "/t/catalogue.cba-shm"},
      // SQLite's files beside a textbase named with its extension.
      {"catalogue.cba", "/t", FK_TEXTBASE_WAL, "/t/catalogue.cba-wal"},
      {"catalogue.CBA", "/t", FK_TEXTBASE_SHM, "/t/catalogue.CBA-shm"},
      {"catalogue.cba", "/t", FK_TEXTBASE_JOURNAL, "/t/catalogue.cba-journal"},
      {"catalogue.cba-wal", "/t", FK_TEXTBASE_WAL, "/t/catalogue.cba-wal"},
      {"catalogue", "/t", FK_RESTART, "/t/catalogue.cbr"},
      {"old", "/t", FK_OLD_TEXTBASE, "/t/old.tba"},
      {"old", "/t", FK_OLD_USER_FILE, "/t/old.tbu"},
      {"old", "/t", FK_OLD_DEFINITION, "/t/old.tbb"},
      {"old", "/t", FK_OLD_MENU_SCREEN, "/t/old.tbm"},
      {"x", "/tmp", FK_TEMP_DUMP, "/tmp/x.dmp"},
      {"x", "/tmp", FK_TEMP_LIST, "/tmp/x.lst"},
      {"page.htm", "/docs", FK_AS_GIVEN, "/docs/page.htm"},
      {"/abs/page.htm", "/docs", FK_AS_GIVEN, "/abs/page.htm"},  // an absolute name keeps its folder
  };
  // One string serves all the cases, so each call must replace its contents, not append to them.
  std::string out;
  for (const Case& c : cases) {
    EXPECT_EQ(tcatfname(c.base, c.folder, c.kind, out), ST_OK) << c.kind;
    EXPECT_EQ(out, c.expected);
  }
  EXPECT_EQ(tcatfname("x", "/t", 7, out), ST_FAIL);  // not a kind
}

TEST(FileNames, SplitAndRemoveExtension) {
  std::string folder, name;
  // The split falls after the last slash and the folder keeps that slash, so folder + name gives
  // the full path again. Without a slash the folder is emptied, which also clears the value left
  // by the call before.
  tGetPath("/data/tb/catalogue.cba", folder, name);
  EXPECT_EQ(folder, "/data/tb/");
  EXPECT_EQ(name, "catalogue.cba");
  tGetPath("plain", folder, name);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(name, "plain");

  name = "Start.TBM";
  // Only the extension of the given kind is removed. A menu screen's is .cbm, so "Start.TBM" stays
  // whole here; the old kind's .tbm matches below despite the capitals.
  tRemoveExt(name, FK_MENU_SCREEN);
  EXPECT_EQ(name, "Start.TBM");
  tRemoveExt(name, FK_OLD_MENU_SCREEN);
  EXPECT_EQ(name, "Start");

  EXPECT_TRUE(tFilePathsEqual("/data/tb/", "/data/./tb"));
  // Both sides come to /data/tb/cat.cba once the kind's extension and the slash are settled, so
  // they name one file.
  EXPECT_TRUE(tFileSpecsEqual("cat", "/data/tb", "cat.cba", "/data/tb/", FK_TEXTBASE));
  EXPECT_FALSE(tFileSpecsEqual("cat", "/data/tb", "dog", "/data/tb", FK_TEXTBASE));
}

// GoogleTest builds a new fixture for each test, so no pending error or file handle carries over
// from one test to the next.
class Files : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  CTX ctx;
};

TEST_F(Files, OpenFailureLeavesTheErrorPending) {
  EXPECT_EQ(tFileOpen(ctx, dir.file("missing.txt"), TFO_READ), nullptr);
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_OPEN);
  EXPECT_EQ(ctx.errorDesc.sysCode, SYSCODE_FILE_NOT_FOUND);
  EXPECT_EQ(ctx.errorDesc.arg1.text(), dir.file("missing.txt"));
  uResetError(ctx, nullptr);
  // Neither a folder nor a pipe (which would wait for a writer) is a file
  // that can be read: said with the name, not as "Access denied".
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  for (const std::string& notAFile : {dir.path().string(), dir.file("pipe")}) {
    // Reset on each pass, so that the pipe's checks cannot be met by the error the folder left
    // behind.
    uResetError(ctx, nullptr);
    EXPECT_EQ(tFileOpen(ctx, notAFile, TFO_READ), nullptr) << notAFile;
    EXPECT_EQ(ctx.errorDesc.errType, ERRT_UNREADABLE) << notAFile;
    EXPECT_EQ(ctx.errorDesc.arg1.text(), notAFile);
  }
}

// A write that cannot reach the disk is reported by tnospace and tclose
// with the error pending: never a silent loss.
TEST_F(Files, WriteToAFullDiskFails) {
  // On Linux /dev/full opens normally but fails every write with "no space left", which gives a
  // full disk without filling one.
  tagTFILE* f = tFileOpen(ctx, "/dev/full", TFO_UPDATE);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(txtfInitOutput(f, TextFileEncodingOption::eUTF8, TXTBOM_NONE), ST_OK);
  EXPECT_EQ(txtfPutS("a report line\r\n", f), ST_OK);  // still in the buffer
  EXPECT_TRUE(tnospace(f));
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_WRITE);
  EXPECT_EQ(ctx.errorDesc.sysCode, SYSCODE_OUT_OF_SPACE);
  EXPECT_EQ(ctx.errorDesc.severity, ERRSEV_FATAL);
  // The failure stays with the handle: later output is refused, and tclose reports it again.
  EXPECT_EQ(txtfPutS("more", f), ST_FAIL);
  EXPECT_EQ(tclose(f), ST_FAIL);
}

TEST_F(Files, ErrorOnlyAtCloseIsNotLost) {
  tagTFILE* f = tFileOpen(ctx, "/dev/full", TFO_UPDATE);
  ASSERT_NE(f, nullptr);
  // With no tnospace call in between, tclose is the first call that can report the loss, so its
  // result has to be checked.
  txtfPutS("buffered", f);
  EXPECT_EQ(tclose(f), ST_FAIL);
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_WRITE);
}

// An exclusive lock is the handle's: a second handle on the file, in this
// process too, is refused with the sharing violation until the first one
// closes.
TEST_F(Files, AnExclusiveLockHoldsUntilItsHandleCloses) {
  tagTFILE* first = tTBFileOpen(ctx, dir.path().string(), "terms", FK_THES_LOCK, TFO_CREATE);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(tLockExclusive(first), ST_OK);
  // Opening the locked file still succeeds; only the request for a second lock is refused.
  tagTFILE* second = tTBFileOpen(ctx, dir.path().string(), "terms", FK_THES_LOCK, TFO_UPDATE);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tLockExclusive(second), ST_FAIL);
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_LOCK);
  EXPECT_EQ(ctx.errorDesc.sysCode, SYSCODE_SHARING);
  uResetError(ctx, nullptr);
  EXPECT_EQ(tclose(first), ST_OK);
  // The handle that was refused can take the lock later without being reopened.
  EXPECT_EQ(tLockExclusive(second), ST_OK);
  EXPECT_EQ(tclose(second), ST_OK);
}

TEST_F(Files, CreateInAReadOnlyPlaceFails) {
  std::string place;
  if (geteuid() == 0) {
    place = "/sys/quillon-test.txt";  // root writes anywhere else
  } else {
    // Mode 0555 removes the folder's write permission, so no new name can be made in it. Root is
    // not held by permission bits, hence the other branch.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    place = dir.file("out.txt");
  }
  EXPECT_EQ(tFileOpen(ctx, place, TFO_CREATE), nullptr);
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_OPEN);
  EXPECT_EQ(ctx.errorDesc.sysCode, SYSCODE_ACCESS_DENIED);
  EXPECT_FALSE(tDirWriteable(geteuid() == 0 ? "/sys" : dir.path().string()));
  // Write permission must be back before the next check. The checks above are EXPECTs, which do
  // not leave the test, so this line is reached even when one fails.
  chmod(dir.path().c_str(), 0755);
  EXPECT_TRUE(tDirWriteable(dir.path().string()));
}

TEST_F(Files, WritingToAFileOpenedForReadingFails) {
  testing_support::writeFile(dir.file("r.txt"), "x");
  tagTFILE* f = tFileOpen(ctx, dir.file("r.txt"), TFO_READ);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(txtfPutS("y", f), ST_FAIL);
  // True for a refused write too, not only for a full disk.
  EXPECT_TRUE(tnospace(f));
  EXPECT_EQ(tclose(f), ST_FAIL);
  EXPECT_EQ(testing_support::readFile(dir.file("r.txt")), "x");
}

TEST_F(Files, RawAccessAndVerificationTag) {
  tagTFILE* f = tTBFileOpen(ctx, dir.path().string(), "start", FK_MENU_SCREEN, TFO_CREATE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->path, dir.file("start.cbm"));
  ASSERT_EQ(tWriteVerificationTag(f, FK_MENU_SCREEN), ST_OK);
  ASSERT_EQ(twrite(f, "\xff\xff\xff\xff", 4), ST_OK);
  // The tag takes 16 bytes and the write above adds 4.
  EXPECT_EQ(tlength(f), 20);
  ASSERT_EQ(tclose(f), ST_OK);

  f = tTBFileOpen(ctx, dir.path().string(), "start", FK_MENU_SCREEN, TFO_UPDATE);
  ASSERT_NE(f, nullptr);
  uint16_t version = 0;
  EXPECT_EQ(tReadVerificationTag(f, FK_MENU_SCREEN, version), ST_OK);
  EXPECT_EQ(version, 2);
  char buf[8] = {};
  // Reading goes on right after the tag. Eight bytes are asked for and the 4 that remain are
  // returned, so a short read is a count, not a failure.
  EXPECT_EQ(tread(f, buf, sizeof buf), 4);
  EXPECT_EQ(ttruncate(f, 16), ST_OK);
  EXPECT_EQ(tlength(f), 16);
  // The tag is read from the current position, so the handle must go back to the start first.
  EXPECT_EQ(tseek(f, 0, SEEK_SET), ST_OK);
  EXPECT_EQ(tReadVerificationTag(f, FK_DEFINITION, version), ST_FAIL);  // a tag of another kind
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_INVALID);
  tclose(f);

  // A file too short for a tag.
  uResetError(ctx, nullptr);
  testing_support::writeFile(dir.file("short.cbm"), "QLN");
  f = tFileOpen(ctx, dir.file("short.cbm"), TFO_READ);
  EXPECT_EQ(tReadVerificationTag(f, FK_MENU_SCREEN, version), ST_FAIL);
  // A file that ends inside the tag is told apart from one with the wrong tag, which gave
  // ERRT_INVALID above.
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_PAST_EOF);
  tclose(f);
}

TEST_F(Files, TemporaryFiles) {
  tagTFILE* kept = tTempFileOpen(ctx, dir.path().string(), FK_TEMP_DUMP, 0);
  ASSERT_NE(kept, nullptr);
  // rfind with position 0 can match only at the start, so this tests that the path begins with the
  // folder.
  EXPECT_EQ(kept->path.rfind(dir.path().string(), 0), 0u);
  EXPECT_TRUE(kept->path.ends_with(".dmp"));
  txtfPutS("line", kept);
  ASSERT_EQ(tseek(kept, 0, SEEK_SET), ST_OK);  // read back what was written
  std::string back;
  EXPECT_EQ(txtfReadWholeFile(kept, back), ST_OK);
  EXPECT_EQ(back, "line");
  // Copied while the handle is open, because the path belongs to the handle and is needed after
  // tclose.
  const std::string keptPath = kept->path;
  tclose(kept);
  EXPECT_TRUE(texist(keptPath));

  tagTFILE* scratch = tTempFileOpen(ctx, dir.path().string(), FK_AS_GIVEN, TEMPF_READ_BACK | TEMPF_DELETE_ON_CLOSE);
  ASSERT_NE(scratch, nullptr);
  const std::string scratchPath = scratch->path;
  EXPECT_TRUE(texist(scratchPath));
  tclose(scratch);
  EXPECT_FALSE(texist(scratchPath));

  // A debug file that cannot be made is skipped without an error.
  EXPECT_EQ(tOpenDebugFileEx(ctx, "x.dmp", dir.file("no/such/folder"), 0), nullptr);
  EXPECT_FALSE(ctx.errorDesc.Pending());
}

TEST_F(Files, CopyRenameDeleteAndFolders) {
  testing_support::writeFile(dir.file("a.txt"), std::string(200000, 'q'));
  EXPECT_EQ(tcopy3(ctx, dir.file("a.txt"), dir.file("b.txt"), 1), ST_OK);
  EXPECT_EQ(testing_support::readFile(dir.file("b.txt")).size(), 200000u);
  EXPECT_EQ(tcopy3(ctx, dir.file("a.txt"), dir.file("b.txt"), 0), ST_FAIL);  // refuses to replace
  EXPECT_EQ(ctx.errorDesc.sysCode, SYSCODE_FILE_EXISTS);
  uResetError(ctx, nullptr);

  // The target already exists, so replacing must be allowed for the copy to get as far as the
  // failing write.
  EXPECT_EQ(tcopy3(ctx, dir.file("a.txt"), "/dev/full", 1), ST_FAIL);
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_WRITE);
  uResetError(ctx, nullptr);

  EXPECT_EQ(tRenameFile(ctx, dir.file("b.txt"), dir.file("c.txt")), ST_OK);
  EXPECT_EQ(tdelete(ctx, dir.file("c.txt")), ST_OK);
  // Deleting a missing file is an error, whereas making a folder that exists, below, succeeds.
  EXPECT_EQ(tdelete(ctx, dir.file("c.txt")), ST_FAIL);
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_DELETE);
  uResetError(ctx, nullptr);

  // The missing parents x and x/y are made on the way.
  EXPECT_EQ(tMakeDir(ctx, dir.file("x/y/z")), ST_OK);
  EXPECT_EQ(tMakeDir(ctx, dir.file("x/y/z")), ST_OK);
  EXPECT_EQ(taccess(TACC_FOLDER, dir.file("x/y"), "", 0), ST_OK);
  // FK_AS_GIVEN adds no extension, so "a" does not find a.txt.
  EXPECT_EQ(taccess(TACC_EXISTS, "a", dir.path().string(), FK_AS_GIVEN), ST_FAIL);
  EXPECT_EQ(taccess(TACC_EXISTS, "a.txt", dir.path().string(), FK_AS_GIVEN), ST_OK);
  // a.txt is an ordinary file and cannot hold a folder.
  EXPECT_EQ(tMakeDir(ctx, dir.file("a.txt/sub")), ST_FAIL);
  EXPECT_EQ(ctx.errorDesc.errType, ERRT_MKDIR);
}

}  // namespace
