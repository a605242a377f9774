// Fixture of the structure-editing tests: the application started as the
// program starts, a textbase of five fields with a number of records
// opened as File > Open opens it, and an edit of its structure begun as
// Edit Textbase Structure begins one.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/header.h"
#include "engine/structure_edit.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"

namespace admtest {

// Fields: 1 Title (Text, term and word), 2 Author (Text, term and word),
// 3 Year (Number, term), 4 Notes (Text, word), 5 Twice (Computed Number,
// [Year] * 2, term). Stop words "the" and "of"; logging on.
extern const char* const kStructure;
// kStructure with an Access Control field: 6 Class.
std::string StructureWithClasses();
// Adds record classes to the class list of the header's Access Control
// field and writes them; their access-control indexes.
std::vector<int32_t> AddClasses(CDBHeader& header, std::initializer_list<const char*> classes);

class StructureTest : public doctest::DocumentTest {
 protected:
  // Creates "struct" with `records` records (Title "Book n", Author
  // "Author n % 3", Year 1990 + n, Notes "note n") and opens it.
  CFvarTNGDoc* OpenStructure(int records, const char* definition = kStructure);
  // The edit of the open textbase, open for editing, its entries marked as
  // the structure dialog marks them.
  std::unique_ptr<DBEDIT> BeginEdit();
  CDBCtx& Db() { return *doc->GetDBCtx(); }
  CDBHeader& OpenHeader() { return *Db().engPrimaryDBh(); }
  CTX& Ctx() { return app.Context(); }
  // The stored value of a field of a record ("<no record>" when none).
  std::string Value(int32_t recno, const std::string& field);
  // The records a term of the field finds.
  std::vector<int32_t> Terms(const std::string& field, const std::string& term);
  // The text of the textbase log.
  std::string LogText();
  // Runs Edit Textbase Structure on `doc`, the steps queued before
  // answering its dialogs, and confirms the summary; answers the summary
  // ("" when none was shown).
  std::string RunStructureCommand();
  // Runs the event loop until `done` or ten seconds went by.
  static bool PumpUntil(const std::function<bool()>& done);

  CFvarTNGDoc* doc = nullptr;
  platform::DialogResponder dialogs;
};

}  // namespace admtest
