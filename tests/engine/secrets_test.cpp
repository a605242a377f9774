// Secrets the engine keeps: a textbase holding password hashes is its
// owner's alone from its first byte (0600, or stricter by the umask), also
// when it gains its passwords later, and so are its structure definition,
// its log and its user file; the log names every committed record once,
// also after a kill between the commit and the log's lines; a stored hash names an iteration count within
// bounds, so that a crafted file cannot make each check slow, and an older,
// smaller count is still read until the password changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/src/header_props.h"
#include "engine/src/log.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

// Sets the process's umask for a scope.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// A structure definition whose [passwords] section holds a master password.
std::string withMasterPassword() {
  return std::string(testing_support::kBooksDefinition) + "[passwords]\nmaster=" + uHashPassword("Open Sesame") + "\n";
}

TEST(Secrets, ATextbaseWithPasswordsIsItsOwnersAloneFromTheStart) {
  struct Case {
    mode_t umask;
    bool passwords;
    unsigned mode;
  };
  const Case cases[] = {
      {0, false, 0644},     // no secret: the usual permissions
      {022, false, 0644},
      {0, true, 0600},      // hashes: the owner's alone, whatever the umask allows
      {022, true, 0600},
      {077, true, 0600},
      {0177, true, 0600},   // the stricter of the two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << (c.passwords ? " with" : " without")
                                    << " passwords");
    Umask mask(c.umask);
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create("books", c.passwords ? withMasterPassword() : testing_support::kBooksDefinition));
    EXPECT_EQ(testing_support::fileMode(tb.path()), c.mode);
  }
}

TEST(Secrets, ATextbaseThatGainsAPasswordBecomesItsOwnersAlone) {
  Umask mask(022);
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  ASSERT_EQ(testing_support::fileMode(tb.path()), 0644u);
  CDBCtx db;  // open while the password is set: its log holds the hash first
  ASSERT_EQ(tb.Open(db), ST_OK);
  auto h = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
  ASSERT_TRUE(h);
  h->SetMasterPassword("Open Sesame");
  ASSERT_EQ(h->WriteDBh(), ST_OK);
  EXPECT_EQ(testing_support::fileMode(tb.path()), 0600u);
  EXPECT_EQ(testing_support::fileMode(tb.path() + "-wal"), 0600u);
  EXPECT_EQ(testing_support::fileMode(tb.path() + "-shm"), 0600u);
}

// A stored hash of `password` made with `iterations`, as the engine writes
// them (the text upper-cased, blanks removed).
std::string hashWith(const std::string& canonical, int iterations) {
  const std::vector<uint8_t> salt(16, 0x5A);
  std::vector<uint8_t> hash(32);
  PKCS5_PBKDF2_HMAC(canonical.data(), static_cast<int>(canonical.size()), salt.data(), static_cast<int>(salt.size()),
                    iterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data());
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + engine::hexBytes(salt) + "$" + engine::hexBytes(hash);
}

TEST(Secrets, AStoredIterationCountOutsideItsBoundsMatchesNothing) {
  struct Case {
    int iterations;
    bool accepted;
  };
  const Case cases[] = {{20000, true}, {1000, true}, {600000, true}, {999, false}, {2000001, false}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iterations);
    EXPECT_EQ(uPasswordMatches("open sesame", hashWith("OPENSESAME", c.iterations)), c.accepted);
  }
  // A count that would take minutes to check is refused without checking.
  const std::string crafted = "pbkdf2-sha256$10000000$" + engine::hexBytes(std::vector<uint8_t>(16, 1)) + "$" +
                              engine::hexBytes(std::vector<uint8_t>(32, 2));
  EXPECT_FALSE(uPasswordMatches("anything", crafted));
  EXPECT_TRUE(uPasswordMatches("Open Sesame", uHashPassword("open sesame")));
}

// A textbase with its log on and, optionally, a master password.
std::string loggedDefinition(bool password) {
  std::string definition = password ? withMasterPassword() : std::string(testing_support::kBooksDefinition);
  definition.insert(definition.find("log-field1"), "log=1\n");
  return definition;
}

// An access callback that types `password`, as the password prompt does.
ACCESSPROC typing(const std::string& password) {
  return [password](CDBHeader& h, uint16_t, int32_t) {
    ASKPASSWD ask;
    ask.header = &h;
    h.matchPsWd(1, password, ask);
    if (ask.result != 0) return 0;
    h.accessLevel = ask.level;
    h.passwordIndex = ask.index;
    return 1;
  };
}

TEST(SecretsModes, TheDefinitionLogAndUserFileOfAPrivateTextbaseArePrivate) {
  Umask mask(022);
  for (const bool password : {false, true}) {
    SCOPED_TRACE(password ? "with a password" : "without");
    const unsigned expected = password ? 0600 : 0644;
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create("books", loggedDefinition(password)));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "books", typing("Open Sesame")), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    TextbaseFixture::Write(db, {{"Title", "Middlemarch"}});
    const std::string cbb = tb.dir().file("books-copy.cbb");
    tagTFILE* out = tFileOpen(tb.ctx(), cbb, TFO_CREATE);
    ASSERT_TRUE(out);
    ASSERT_EQ(dbBackup(tb.ctx(), *db.engPrimaryDBh(), out), ST_OK);
    ASSERT_EQ(tclose(out), ST_OK);
    dbCloseTextbase(db);
    EXPECT_EQ(testing_support::fileMode(tb.path()), expected);
    EXPECT_EQ(testing_support::fileMode(cbb), expected);
    EXPECT_NE(testing_support::readFile(tb.folder() + "books.log").find("Record added"), std::string::npos);
    EXPECT_EQ(testing_support::fileMode(tb.folder() + "books.log"), expected);
    EXPECT_EQ(testing_support::fileMode(tb.ctx().userFilePath + "books.cbu"), expected);
  }
}

TEST(SecretsModes, TheLogAndUserFileFollowATextbaseThatBecomesPrivate) {
  Umask mask(022);
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create("books", loggedDefinition(false)));
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    TextbaseFixture::Write(db, {{"Title", "Middlemarch"}});
    dbCloseTextbase(db);
  }
  const std::string log = tb.folder() + "books.log", user = tb.ctx().userFilePath + "books.cbu";
  ASSERT_EQ(testing_support::fileMode(log), 0644u);
  ASSERT_EQ(testing_support::fileMode(user), 0644u);
  auto h = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
  ASSERT_TRUE(h);
  h->SetMasterPassword("Open Sesame");
  ASSERT_EQ(h->WriteDBh(), ST_OK);
  EXPECT_EQ(testing_support::fileMode(tb.path()), 0600u);
  EXPECT_EQ(testing_support::fileMode(log), 0600u);
  EXPECT_EQ(testing_support::fileMode(user), 0600u);

  // A user file made wider by hand is narrowed again at the next open, and
  // the log and shared memory SQLite left beside it with its mode with it.
  h.reset();
  ::chmod(user.c_str(), 0644);
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string beside = user + suffix;
    ::close(::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    ASSERT_EQ(testing_support::fileMode(beside), 0644u);
  }
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "books", typing("Open Sesame")), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  for (const char* suffix : {"", "-wal", "-shm"})
    EXPECT_EQ(testing_support::fileMode(user + suffix), 0600u) << suffix;
}

// How many "Record added" lines the log has for each record.
std::map<int32_t, int> addedLines(const std::string& log) {
  static const std::regex added(R"(Record added (\d+))");
  std::map<int32_t, int> lines;
  const std::string text = testing_support::readFile(log);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), added); it != std::sregex_iterator(); ++it)
    ++lines[std::stoi((*it)[1])];
  return lines;
}

int heldLogRows(const std::string& path) {
  sqlite3* raw = nullptr;
  int rows = -1;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT count(*) FROM held_log", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW) rows = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(raw);
  return rows;
}

TEST(SecretsModes, AKillBetweenACommitAndItsLogLinesLeavesNoRecordWithoutItsLine) {
  using engine::HeldLogPoint;
  struct Case {
    const char* name;
    int records;  // 1: a single write; more: one write batch's group
    HeldLogPoint killedAt;
  };
  const Case cases[] = {
      {"a group, before its lines were appended", 300, HeldLogPoint::Committed},
      {"a group, after its lines were appended", 300, HeldLogPoint::Appended},
      {"a single write, before its line was appended", 1, HeldLogPoint::Committed},
      {"a single write, after its line was appended", 1, HeldLogPoint::Appended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create("books", loggedDefinition(false)));
    const std::string log = tb.folder() + "books.log";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine::heldLogPointForTests = [&c](HeldLogPoint at) {
        if (at == c.killedAt) ::kill(::getpid(), SIGKILL);
      };
      CDBCtx db;
      if (tb.Open(db) != ST_OK) _exit(1);
      CFVDatabase& data = db.engPrimaryDBh()->Database();
      if (c.records > 1) data.BeginWriteBatch();
      for (int i = 1; i <= c.records; ++i) TextbaseFixture::Write(db, {{"Title", "Record " + std::to_string(i)}});
      if (c.records > 1) data.EndWriteBatch();
      _exit(2);  // not killed
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
    const size_t before = addedLines(log).size();
    EXPECT_EQ(before, c.killedAt == HeldLogPoint::Committed ? 0u : static_cast<size_t>(c.records));
    EXPECT_EQ(heldLogRows(tb.path()), 1);

    // The next open for writing appends what the log lacks, once.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    const std::map<int32_t, int> lines = addedLines(log);
    ASSERT_EQ(lines.size(), static_cast<size_t>(c.records));
    for (const auto& [recno, count] : lines) EXPECT_EQ(count, 1) << "record " << recno;
    EXPECT_EQ(heldLogRows(tb.path()), 0);
    // The lines left come before the new session's own.
    const std::string text = testing_support::readFile(log);
    EXPECT_LT(text.rfind("Record added"), text.rfind("Textbase opened"));
  }
}

// The iteration count a stored hash names.
int iterationsOf(const std::string& stored) {
  const size_t from = stored.find('$') + 1;
  return std::stoi(stored.substr(from, stored.find('$', from) - from));
}

TEST(SecretsModes, AnOlderHashIsStillAcceptedAndRehashedWhenThePasswordChanges) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  const std::string older = hashWith("OPENSESAME", 20000);  // what earlier versions wrote
  {
    auto h = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
    ASSERT_TRUE(h);
    h->SetMasterPassword("Open Sesame");
    h->masterHash = older;
    ASSERT_EQ(h->WriteDBh(), ST_OK);
  }
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "books", typing("open sesame")), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(db.engPrimaryDBh()->accessLevel, PWL_MASTER);
  EXPECT_EQ(db.engPrimaryDBh()->masterHash, older) << "only a change rehashes";
  dbCloseTextbase(db);
  CDBCtx wrong;
  EXPECT_EQ(tb.Open(wrong, 0, "books", typing("open")), ST_FAIL);

  // The next change of the password hashes it at today's count.
  {
    auto h = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
    ASSERT_TRUE(h);
    h->SetMasterPassword("Open Sesame");
    EXPECT_GE(iterationsOf(h->masterHash), 600000);
    ASSERT_EQ(h->WriteDBh(), ST_OK);
  }
  CDBCtx again;
  ASSERT_EQ(tb.Open(again, 0, "books", typing("OPEN SESAME")), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &again);
  EXPECT_GE(iterationsOf(again.engPrimaryDBh()->masterHash), 600000);
}

}  // namespace
