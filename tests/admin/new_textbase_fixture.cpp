/*
 * Sets up textbase creation tests and turns their results into values that compare easily. SetUp
 * ties the shared context to the running program, and Request builds on that context, so it must
 * come after SetUp. MakeSource writes a small textbase to copy from, while FilesOf and
 * DefinitionText report what a creation left on disk and what structure it has.
 */
#include "tests/admin/new_textbase_fixture.h"

#include <filesystem>
#include <sstream>

#include "admin/textbase_creation.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/xlist.h"

namespace creationtest {

// The deleted entry still takes number 2, which makes Status field 3, the number MakeSource hangs
// the validation list on. Moving a field here means changing it there.
const char* const kSourceDefinition = R"([textbase]
format=1
description=Source of copies
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Gone
type=1
flags=0x80
[field 3]
name=Status
type=1
index=0x31b
valid-flags=0x10
[field 4]
name=Record ID
type=10
index=0x13
auto-next=100
auto-increment=5
)";

void CreationTest::SetUp() {
  doctest::DocumentTest::SetUp();
  db.Init(app.Context());
}

// The list is filled before the records, whose Status values both come from it. A failed assertion
// only leaves this method, so callers need ASSERT_NO_FATAL_FAILURE to stop as well.
void CreationTest::MakeSource(const std::string& master) {
  ASSERT_TRUE(tb.Create("src", kSourceDefinition));
  CDBCtx source;
  ASSERT_EQ(tb.Open(source, 0, "src"), ST_OK);
  CXlist list;
  ASSERT_EQ(list.RedirectList(source.engPrimaryDBh(), XLIST_VALIDATION, 3), ST_OK);
  ASSERT_EQ(list.InsertListEntry("Open"), ST_OK);
  ASSERT_EQ(list.InsertListEntry("Shipped"), ST_OK);
  testing_support::TextbaseFixture::Write(source, {{"Title", "One"}, {"Status", "Open"}});
  testing_support::TextbaseFixture::Write(source, {{"Title", "Two"}, {"Status", "Shipped"}});
  if (!master.empty()) {
    CDBHeader& header = *source.engPrimaryDBh();
    header.SetMasterPassword(master);
    header.AddAccessPassword("reader", PWR_READ_ONLY);
    ASSERT_EQ(header.WriteDBh(), ST_OK);
  }
}

std::unique_ptr<DBEDIT> CreationTest::Request(const std::string& name) {
  return admMakeCreationRequest(db, tb.folder(), name);
}

// Only the last extension is split off, so "orphan.cba-wal" counts as a file of "orphan" with
// ".cba-wal". Sorting is needed because directory order is unspecified; an extension present in
// both folders appears twice.
std::vector<std::string> CreationTest::FilesOf(const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& folder : {tb.folder(), UserFolder()})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().stem() == name) found.push_back(entry.path().extension().string());
  std::sort(found.begin(), found.end());
  return found;
}

std::string CreationTest::DefinitionText(CDBHeader& header) {
  const std::string path = tb.dir().file("definition-" + std::to_string(std::rand()) + ".cbb");
  tagTFILE* file = tFileOpen(app.Context(), path, TFO_CREATE);
  EXPECT_TRUE(file);
  if (!file) return {};
  EXPECT_EQ(dbBackup(app.Context(), header, file), ST_OK);
  // Closed before reading, so that the whole definition is in the file. Dropping the date lines
  // lets structures made at different times compare equal.
  tclose(file);
  std::istringstream in(testing_support::readFile(path));
  std::string text, line;
  while (std::getline(in, line))
    if (line.rfind("created-", 0) != 0 && line.rfind("modified-", 0) != 0) text += line + "\n";
  return text;
}

}  // namespace creationtest
