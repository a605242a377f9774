// Test support for the engine's linked textbases: the textbases of
// tests/engine/fixtures made in a temporary folder: "orders" (the primary,
// with computed fields, validation rules, lists, a link field and fields
// bound to a thesaurus), "publishers" (its secondary: the link field's
// entries are publisher codes) and "subjects" (its thesaurus), the last
// two with a few records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/textbase_fixture.h"

namespace testing_support {

class OrdersFixture : public TextbaseFixture {
 public:
  // Makes the three textbases; publishers PEN (Penguin, London), HAR
  // (Harper, New York) and OUP (Oxford University Press, Oxford); subject
  // terms Gardening (NT Roses, RT Cooking, UF Horticulture), Roses (BT
  // Gardening), Cooking (RT Gardening) and Horticulture (Use Gardening).
  bool Make();
  // Makes one of them alone.
  bool MakeOne(const std::string& name);
  STATUS OpenOrders(CDBCtx& dbctx, uint16_t flags = 0) { return Open(dbctx, flags, "orders"); }

  // The text of a fixture's structure definition file.
  static std::string Definition(const std::string& name);

  // The records a query finds (none: it did not run, a test failure
  // names the error unless `quiet`).
  static std::optional<std::vector<int32_t>> Find(CDBCtx& dbctx, const std::string& query, bool quiet = false);
  // The records in the order of a field's values (one sort key).
  static std::vector<int32_t> SortedBy(CDBCtx& dbctx, std::vector<int32_t> recnos, const std::string& field);
};

}  // namespace testing_support
