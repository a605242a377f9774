/*
 * Sets up what the engine tests work on: users with their own folders, textbases made from a text
 * definition, and short ways to write and read records. A textbase lives either in an SQLite file
 * or in a PostgreSQL database, and the helpers hide the difference from the tests. Create turns
 * the definition into a header, ties it to a server database if need be and then initializes the
 * store; Open must follow before Write or Value, which work through the context's primary header.
 * Server databases are remembered as they are made and dropped by the destructor.
 */
#include "tests/engine/textbase_fixture.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/src/store/db.h"
#include "engine/values.h"
#include "tests/support/pg_cluster.h"

namespace testing_support {

// Write and Value find fields by the names given here, so a textbase made from this text is tied
// to their spelling. The raw string reaches the definition file unchanged, line breaks included.
const char* const kBooksDefinition = R"(# test structure
[textbase]
format=1
description=Books for tests
log-field1=1
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Year
type=3
index=0x13
[field 4]
name=Notes
type=1
index=0x300
[field 5]
name=Record ID
type=10
index=0x13
auto-next=100
auto-increment=5
[field 6]
name=Date Added
type=11
index=0x13
date-when=1
date-what=2
)";

bool ServerStore() {
  // The environment is read once, on the first call; changing the variable later in the run has no
  // effect. Unset, or set to anything but "server", it means the file store.
  static const bool server = [] {
    const char* store = std::getenv("QUILLON_TEST_STORE");
    return store && std::string(store) == "server";
  }();
  return server;
}

// Reads past the engine, straight from the store, and returns the first row as text. The row is
// empty when the statement yields none and also after an error, which is reported as a test
// failure.
std::vector<std::string> StoreRow(const std::string& path, const std::string& sql, const std::string& serverSql) {
  std::vector<std::string> row;
  engine::store::ServerStub stub;
  bool damaged = false;
  // The file at the path decides which store is asked, not the environment variable: a stub names
  // the server database, anything else is opened as SQLite.
  if (engine::store::readServerStub(path, stub, damaged)) {
    PgCluster* cluster = PgClusterEnvironment::cluster();
    if (!cluster) {
      ADD_FAILURE() << PgClusterEnvironment::skipReason();
      return row;
    }
    PGconn* conn = PQconnectdb(cluster->conninfo(stub.database).c_str());
    const std::string& text = serverSql.empty() ? sql : serverSql;
    PGresult* res = PQexec(conn, text.c_str());
    // A failed connection needs no check of its own, as the query on it then fails and is reported
    // below. A command without rows is no error.
    const ExecStatusType status = PQresultStatus(res);
    if (status == PGRES_TUPLES_OK && PQntuples(res) > 0) {
      for (int c = 0; c < PQnfields(res); ++c) row.push_back(PQgetvalue(res, 0, c));
    } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      ADD_FAILURE() << text << ": " << PQerrorMessage(conn);
    }
    PQclear(res);
    PQfinish(conn);
    return row;
  }
  sqlite3* raw = nullptr;
  // Read-write, so that it may recover the log a killed writer left.
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // Waits up to five seconds for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_stmt* stmt = nullptr;
    // Starting from an error sends a statement that cannot be prepared to the same failure report
    // as one that cannot be run.
    int step = SQLITE_ERROR;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) step = sqlite3_step(stmt);
    if (step == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        // A null column becomes an empty string, just as PQgetvalue gives for the server.
        row.push_back(text ? text : "");
      }
    } else if (step != SQLITE_DONE) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(raw);
    }
    sqlite3_finalize(stmt);
  } else {
    ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(raw);
  }
  // SQLite usually hands out a handle even when opening fails, so it is closed on both paths.
  sqlite3_close(raw);
  return row;
}

namespace {

// Starts the cluster before the first test of a server run, so that a
// machine without the server programs skips the whole run, saying so.
class ServerStoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Missing server programs skip the run, but programs that are there and a cluster that does
    // not start fail it, so that a broken setup is not taken for an absent one.
    if (!ServerStore() || PgClusterEnvironment::cluster()) return;
    if (PgCluster::serverBinDir().empty()) GTEST_SKIP() << PgClusterEnvironment::skipReason();
    GTEST_FAIL() << PgClusterEnvironment::skipReason();
  }
};

// The variable exists only for its initializer, which registers the environment before main runs.
// GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_serverStore =
    ::testing::AddGlobalTestEnvironment(new ServerStoreEnvironment);

}  // namespace

// NewUser builds its path from dir_, so dir_ has to be declared before ctx_ in the class.
TextbaseFixture::TextbaseFixture() : ctx_(NewUser("user-a")) {}

TextbaseFixture::~TextbaseFixture() {
  PgCluster* cluster = PgClusterEnvironment::cluster();
  if (serverDatabases_.empty() || !cluster) return;
  PGconn* admin = PQconnectdb(cluster->conninfo().c_str());
  for (const std::string& database : serverDatabases_) {
    char* quoted = PQescapeIdentifier(admin, database.c_str(), database.size());
    if (!quoted) continue;
    // FORCE ends sessions still connected to the database, which would otherwise block the drop;
    // IF EXISTS allows for a test that has already removed it.
    PQclear(PQexec(admin, (std::string("DROP DATABASE IF EXISTS ") + quoted + " WITH (FORCE)").c_str()));
    PQfreemem(quoted);
  }
  PQfinish(admin);
}

bool TextbaseFixture::MakeServerDatabase(CDBHeader& header, const std::string& name) {
  PgCluster* cluster = PgClusterEnvironment::cluster();
  if (!cluster) {
    ADD_FAILURE() << PgClusterEnvironment::skipReason();
    return false;
  }
  CTrlServerCache cache;
  CTrlSQLServer* server = cache.VerifyServer(*ctx_, nullptr, cluster->conninfo(), 1);
  int32_t id = 0;
  if (!server || server->createTextbase(*ctx_, nullptr, name, folder(), id) != ST_OK) return false;
  // Recorded only once the database exists, under its external name, which is the one the
  // destructor must drop.
  serverDatabases_.push_back(trlMakeSQLExternalName(name, folder()));
  header.sqlServer = cluster->conninfo();
  header.sqlDatabaseId = id;
  return true;
}

std::unique_ptr<CTX> TextbaseFixture::NewUser(const std::string& userDir) {
  auto ctx = std::make_unique<CTX>();
  // The closing slash matters, as tests append file names directly to this path.
  ctx->userFilePath = dir_.file(userDir) + "/";
  ctx->computerUser = "test:" + userDir;
  std::filesystem::create_directories(ctx->userFilePath);
  EXPECT_EQ(ctx->LoadLangDLL(), ST_OK);
  return ctx;
}

bool TextbaseFixture::Create(const std::string& name, const std::string& definition) {
  const std::string cbb = dir_.file(name + ".cbb");
  writeFile(cbb, definition);
  tagTFILE* file = tFileOpen(*ctx_, cbb, TFO_READ);
  auto header = std::make_unique<CDBHeader>();
  bool ok = file && dbRestore(*ctx_, *header, file, {}) == ST_OK;
  tclose(file);
  // The server and database id must be in the header before it is bound and initialized. Each step
  // runs only if the one before it succeeded.
  if (ok && onServer_) ok = MakeServerDatabase(*header, name);
  if (ok) {
    header->Database().BindDBFSpec(*ctx_, folder(), name);
    ok = header->Database().InitializeDB(0, 1) == ST_OK;
  }
  if (!ok) ADD_FAILURE() << "cannot create " << name << ": " << ErrorText(*ctx_, nullptr);
  // Guards server runs against passing by accident on a local file: the path must hold a stub that
  // leads to the server.
  engine::store::ServerStub stub;
  bool damaged = false;
  if (ok && onServer_ && !engine::store::readServerStub(path(name), stub, damaged)) {
    ADD_FAILURE() << name << " was made in a file of its own, not on the server";
    ok = false;
  }
  return ok;
}

STATUS TextbaseFixture::Open(CDBCtx& dbctx, uint16_t flags, const std::string& name, const ACCESSPROC& access,
                             CTX* ctx, uint8_t mode) {
  // Init runs on every call, so a test can pass a context it has used before. Without a ctx the
  // session belongs to the fixture's first user.
  dbctx.Init(ctx ? *ctx : *ctx_);
  return dbOpenTextbase(dbctx, folder(), name, flags, 0, mode, {}, access, 0);
}

std::string TextbaseFixture::ErrorText(CTX& ctx, CDBCtx* dbctx) {
  ERRORDESC* err = nullptr;
  uCheckError(ctx, dbctx, &err);
  // An empty string means no error is pending, which tests rely on when they compare with "".
  return err ? uErrorText(ctx, *err) : std::string();
}

int32_t TextbaseFixture::Write(CDBCtx& dbctx, const FieldValues& values, int32_t recno) {
  CDBHeader& header = *dbctx.engPrimaryDBh();
  CFValueList list;
  list.Initialize(dbctx);
  list.setUsage(VLU_BATCH);
  for (const auto& [field, value] : values) {
    const uint16_t fno = header.FldNameToFldNo(field);
    // Field number 0 stands for an unknown name. The check reports it but does not stop the write.
    EXPECT_NE(fno, 0) << field;
    list.AddValue(fno)->setData(value);
  }
  const STATUS st = header.Database().WriteRecord(list, recno, 0, 1);
  EXPECT_EQ(st, ST_OK) << ErrorText(*dbctx.Ctx(), &dbctx);
  return st == ST_OK ? recno : 0;
}

std::string TextbaseFixture::Value(CDBCtx& dbctx, int32_t recno, const std::string& field) {
  CDBHeader& header = *dbctx.engPrimaryDBh();
  CFldVal reader;
  reader.Initialize(dbctx);
  // The marker keeps a record or field that cannot be reached apart from one that is merely empty.
  if (reader.InitField(recno, header.FldNameToFldNo(field)) != ST_OK) return "<no record>";
  return reader.LoadField();
}

}  // namespace testing_support
