// Fixture of the textbase creation tests: the application started with its
// real window kinds and the catalogue textbase "books" (three records), a
// textbase context of the program's context for the creation requests, and
// a source textbase "src" to copy: Title, a deleted entry, Status with a
// validation list ("Open", "Shipped"), an Automatic Number counting by 5
// from 100 (two records written: the next is 110).
#pragma once

#include <memory>
#include <string>

#include "engine/dbctx.h"
#include "engine/structure_edit.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"

namespace creationtest {

extern const char* const kSourceDefinition;

class CreationTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;

  // Makes "src" (with the master password `master` when not empty).
  void MakeSource(const std::string& master = {});
  // A creation request for `name` in the test folder.
  std::unique_ptr<DBEDIT> Request(const std::string& name);
  // The files of textbase `name` in the test folder and the user file
  // directory, by extension, that exist now.
  std::vector<std::string> FilesOf(const std::string& name);
  // The structure of a textbase as its definition file says it, without
  // the lines that name dates.
  std::string DefinitionText(CDBHeader& header);
  const std::string& UserFolder() { return app.Context().userFilePath; }

  CDBCtx db;  // the program's context, no textbase
  platform::DialogResponder dialogs;
  platform::CommonDialogResponder files;
};

}  // namespace creationtest
