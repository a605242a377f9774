// Test support for engine tests on real textbases: a temporary folder, a
// program context per user, a small structure, and helpers to create,
// open, write and read.
//
// The same tests run on either back end: when the environment's
// QUILLON_TEST_STORE is "server" (CTest's ServerStore.* entries), Create
// makes each textbase's database on the test process's PostgreSQL cluster
// (tests/support/pg_cluster.h) and the textbase's file names it; opening,
// writing and reading then go to the server unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/textbase.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// A small catalogue: Title, Author (several entries), Year (number),
// Notes, an Automatic Number and an Automatic Date.
extern const char* const kBooksDefinition;

using FieldValues = std::vector<std::pair<std::string, std::string>>;

// Whether this run keeps its textbases on the PostgreSQL server.
bool ServerStore();

// Runs one statement straight on a textbase's store, beside the engine: its
// SQLite file, or its database on the server when the file names one
// (`serverSql` there, when given, where the two dialects differ). The
// first row's columns (NULL as ""); empty when there is no row, or when the
// statement fails (a test failure then).
std::vector<std::string> StoreRow(const std::string& path, const std::string& sql, const std::string& serverSql = "");

class TextbaseFixture {
 public:
  TextbaseFixture();
  // Drops the server databases Create made (their textbases must be closed).
  ~TextbaseFixture();
  TextbaseFixture(const TextbaseFixture&) = delete;
  TextbaseFixture& operator=(const TextbaseFixture&) = delete;
  CTX& ctx() { return *ctx_; }
  const TempDir& dir() const { return dir_; }
  std::string folder() const { return dir_.path().string() + "/"; }
  std::string path(const std::string& name = "books") const { return folder() + name + ".cba"; }

  // Makes the next textbases on the server whatever the run's back end
  // (the server's own tests); false makes them in local files again.
  void KeepOnServer(bool on = true) { onServer_ = on; }

  // Another user's program context: its own user file directory.
  std::unique_ptr<CTX> NewUser(const std::string& userDir);

  // Creates a textbase from definition text (on the server when
  // ServerStore()); false (with a test failure naming the engine error)
  // when it cannot.
  bool Create(const std::string& name = "books", const std::string& definition = kBooksDefinition);
  // Opens a textbase in a context bound to `ctx` (the fixture's by default).
  STATUS Open(CDBCtx& dbctx, uint16_t flags = 0, const std::string& name = "books", const ACCESSPROC& access = {},
              CTX* ctx = nullptr, uint8_t mode = OPENMODE_FILE_OPEN);

  // The pending error's text ("" when none).
  static std::string ErrorText(CTX& ctx, CDBCtx* dbctx);
  // Writes a new record (recno 0) or record `recno`; the record's number.
  static int32_t Write(CDBCtx& dbctx, const FieldValues& values, int32_t recno = 0);
  // A stored field value (entries joined by 0x1F).
  static std::string Value(CDBCtx& dbctx, int32_t recno, const std::string& field);

 private:
  // Makes the server database of textbase `name` and names it in `header`.
  bool MakeServerDatabase(CDBHeader& header, const std::string& name);

  TempDir dir_;
  std::unique_ptr<CTX> ctx_;
  bool onServer_ = ServerStore();
  std::vector<std::string> serverDatabases_;
};

}  // namespace testing_support

// Skips a test that has no meaning on the server back end, saying why (a
// test of the SQLite file itself).
#define SKIP_ON_SERVER(why)                                   \
  do {                                                        \
    if (::testing_support::ServerStore()) GTEST_SKIP() << why; \
  } while (0)
