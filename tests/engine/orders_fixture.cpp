#include "tests/engine/orders_fixture.h"

#include <gtest/gtest.h>

#include "engine/header.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "engine/textbase.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

std::string OrdersFixture::Definition(const std::string& name) {
  return readFile(std::string(QUILLON_SOURCE_DIR) + "/tests/engine/fixtures/" + name + ".cbb");
}

bool OrdersFixture::MakeOne(const std::string& name) { return Create(name, Definition(name)); }

bool OrdersFixture::Make() {
  if (!MakeOne("orders") || !MakeOne("publishers") || !MakeOne("subjects")) return false;
  CDBCtx publishers;
  if (Open(publishers, 0, "publishers") != ST_OK) return false;
  Write(publishers, {{"Code", "PEN"}, {"Name", "Penguin"}, {"City", "London"}});
  Write(publishers, {{"Code", "HAR"}, {"Name", "Harper"}, {"City", "New York"}});
  Write(publishers, {{"Code", "OUP"}, {"Name", "Oxford University Press"}, {"City", "Oxford"}});
  CDBCtx subjects;
  if (Open(subjects, 0, "subjects") != ST_OK) return false;
  Write(subjects, {{"Term", "Gardening"}, {"NT", "Roses"}, {"RT", "Cooking"}, {"UF", "Horticulture"},
                   {"ScopeNote", "Growing plants."}, {"Status", "0"}});
  Write(subjects, {{"Term", "Roses"}, {"BT", "Gardening"}, {"Status", "0"}});
  Write(subjects, {{"Term", "Cooking"}, {"RT", "Gardening"}, {"Status", "0"}});
  Write(subjects, {{"Term", "Horticulture"}, {"Use", "Gardening"}, {"Status", "0"}});
  return !::testing::Test::HasFailure();
}

std::optional<std::vector<int32_t>> OrdersFixture::Find(CDBCtx& dbctx, const std::string& query, bool quiet) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(dbctx, query, QP_EVALUATE);
  if (statement) {
    CQEvalCtx ctx(&dbctx, statement.get());
    quDoQuery(&ctx);
    if (ctx.result) return ctx.result->Recnos();
  }
  if (!quiet) ADD_FAILURE() << query << ": " << ErrorText(*dbctx.Ctx(), &dbctx);
  return std::nullopt;
}

std::vector<int32_t> OrdersFixture::SortedBy(CDBCtx& dbctx, std::vector<int32_t> recnos, const std::string& field) {
  auto set = rsNewRSet(dbctx, "", std::make_unique<CRecSet>(std::move(recnos)), nullptr, nullptr);
  SORTSETCTX ctx;
  ctx.dbctx = &dbctx;
  ctx.set = set.get();
  ctx.desc.keyCount = 1;
  ctx.desc.keys[0] = SORTFLDID{dbctx.engPrimaryDBh()->FldNameToFldNo(field), 0, 0};
  EXPECT_EQ(rsSortSet(&ctx), ST_OK) << ErrorText(*dbctx.Ctx(), &dbctx);
  return set->getSortSet() ? set->getSortSet()->Recnos() : std::vector<int32_t>();
}

}  // namespace testing_support
