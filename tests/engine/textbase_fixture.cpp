#include "tests/engine/textbase_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/values.h"

namespace testing_support {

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

TextbaseFixture::TextbaseFixture() : ctx_(NewUser("user-a")) {}

std::unique_ptr<CTX> TextbaseFixture::NewUser(const std::string& userDir) {
  auto ctx = std::make_unique<CTX>();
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
  if (ok) {
    header->Database().BindDBFSpec(*ctx_, folder(), name);
    ok = header->Database().InitializeDB(0, 1) == ST_OK;
  }
  if (!ok) ADD_FAILURE() << "cannot create " << name << ": " << ErrorText(*ctx_, nullptr);
  return ok;
}

STATUS TextbaseFixture::Open(CDBCtx& dbctx, uint16_t flags, const std::string& name, const ACCESSPROC& access,
                             CTX* ctx, uint8_t mode) {
  dbctx.Init(ctx ? *ctx : *ctx_);
  return dbOpenTextbase(dbctx, folder(), name, flags, 0, mode, {}, access, 0);
}

std::string TextbaseFixture::ErrorText(CTX& ctx, CDBCtx* dbctx) {
  ERRORDESC* err = nullptr;
  uCheckError(ctx, dbctx, &err);
  return err ? uErrorText(ctx, *err) : std::string();
}

int32_t TextbaseFixture::Write(CDBCtx& dbctx, const FieldValues& values, int32_t recno) {
  CDBHeader& header = *dbctx.engPrimaryDBh();
  CFValueList list;
  list.Initialize(dbctx);
  list.setUsage(VLU_BATCH);
  for (const auto& [field, value] : values) {
    const uint16_t fno = header.FldNameToFldNo(field);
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
  if (reader.InitField(recno, header.FldNameToFldNo(field)) != ST_OK) return "<no record>";
  return reader.LoadField();
}

}  // namespace testing_support
