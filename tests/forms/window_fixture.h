// Test support for form windows: the books textbase of the engine tests
// with three records, open in the program's own context (g_engineCtx for
// the length of a test), and a document over it whose current set holds
// the three records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "forms/form_document.h"
#include "forms/persistent_view_helper.h"
#include "tests/engine/textbase_fixture.h"

namespace formtest {

// The document's side, recording what the windows ask of it.
class TestDocument : public CFormDocument {
 public:
  CDBCtx* GetDBCtx() override { return db; }
  CTBRSet* GetCurrentSet() override { return set.get(); }
  void RemoveRecordFromSet(int32_t recno) override;
  void CloseWindowOfKind(unsigned kind) override { closed.push_back(kind); }
  void SynchronizeWindows() override { ++synchronised; }

  CDBCtx* db = nullptr;
  std::unique_ptr<CTBRSet> set;
  std::vector<int32_t> removed;
  std::vector<unsigned> closed;
  int synchronised = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  // Records 1 "Dune" (Herbert), 2 "Emma" (Austen), 3 "Ulysses" (Joyce;
  // a second author entry "Anon").
  WindowTest();
  ~WindowTest() override;

  // A helper of the window kind on the document, measuring with fixed
  // metrics at 96 pixels per inch.
  std::unique_ptr<CPersistentViewHelper> Helper(uint32_t kind = 130);
  // Saves a public form of the definition under the name.
  void SaveForm(const std::string& name, const std::vector<uint8_t>& definition, int kind = OBJ_FORM);
  CDBHeader& header() { return *db.engPrimaryDBh(); }
  // The text a box of the helper shows, found by its label.
  static std::string Shown(CFormWindowViewHelper& helper, const std::string& label);

  testing_support::TextbaseFixture tb;
  CAppContext app;
  CAppContext* saved = nullptr;
  CDBCtx db;
  TestDocument doc;
};

}  // namespace formtest
