// Making a textbase from another's structure or from a structure
// definition file: what the source offers, what the copy takes, fields
// deleted for good, numbers that go on, and the passwords.
#include <gtest/gtest.h>

#include "admin/password_prompt.h"
#include "admin/textbase_creation.h"
#include "admin/textbase_creation_dlg.h"
#include "engine/objects.h"
#include "engine/objinfo.h"
#include "engine/files.h"
#include "engine/maintenance.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/xlist.h"
#include "tests/admin/new_textbase_fixture.h"

namespace creationtest {
namespace {

using testing_support::TextbaseFixture;

// Checks that a new textbase can be made from another textbase's structure or from a definition
// file. A copy runs in two steps: admLoadCopySource reads the source and sets the copy flags to
// what can be offered, then admCreateTextbaseByCopy makes the textbase from those flags, which a
// test may change in between. A definition file takes one call,
// admCreateTextbaseFromDefinitionFile, with no loading step. Answers to dialogs and message boxes
// are queued before the call that needs them, and results are read back from the textbase made.
class CreateFromStructure : public CreationTest {
 protected:
  // A copy request of "src" to `name`, its source loaded.
  std::unique_ptr<DBEDIT> CopyOfSource(const std::string& name) {
    auto request = Request(name);
    request->sourceKind = 2;
    request->sourcePath = tb.folder();
    request->sourceName = "src";
    request->sourceExt = "cba";
    // EXPECT, not ASSERT: googletest's ASSERT macros return without a value, so they cannot stand
    // in a function that returns one. After a failed load the caller still gets the request.
    EXPECT_EQ(admLoadCopySource(*request), 0);
    return request;
  }
  // Reads the validation entries of a field, found by its name, in the order they were loaded. An
  // empty result stands for a list with no entries and also for one that could not be opened or
  // loaded.
  std::vector<std::string> ListOf(CDBCtx& made, const char* field) {
    CXlist list;
    std::vector<std::string> entries;
    const uint16_t fno = made.engPrimaryDBh()->FldNameToFldNo(field);
    if (list.RedirectList(made.engPrimaryDBh(), XLIST_VALIDATION, fno) != ST_OK || list.LoadFromStart() != ST_OK)
      return entries;
    for (int32_t i = 0; i < list.LoadedCount(); ++i) entries.push_back(list.Entry(i).text);
    return entries;
  }
};

TEST_F(CreateFromStructure, TheCopyOffersWhatTheSourceHas) {
  ASSERT_NO_FATAL_FAILURE(MakeSource());
  struct Offer {
    const char* name;
    uint8_t lists, elements, userFile, passwords;
  };
  // The name is only a pointer into the request, so an Offer is good while that request lives. The
  // temporaries passed in below last to the end of their statement, which is long enough.
  const auto offered = [&](DBEDIT& r) {
    return Offer{r.name.c_str(), r.copyLists, r.copyPublicElements, r.copyUserFile, r.copyPasswords};
  };
  const auto expect = [](const Offer& got, const Offer& want) {
    EXPECT_EQ(std::make_tuple(got.lists, got.elements, got.userFile, got.passwords),
              std::make_tuple(want.lists, want.elements, want.userFile, want.passwords))
        << want.name;
  };
  // Only the lists (Status has a validation list).
  expect(offered(*CopyOfSource("a")), {"a", 1, 0, 0, 0});
  // A public and a private element: the elements and the user file.
  {
    // The block ends this context before the next request loads the source.
    CDBCtx source;
    ASSERT_EQ(tb.Open(source, 0, "src", {}, &app.Context()), ST_OK);
    const std::vector<uint8_t> data = {1, 2, 3};
    TBOBJINFO shared, mine;
    shared.name = "Shared";
    shared.flags = OBJF_PUBLIC;
    mine.name = "Mine";
    mine.flags = OBJF_PRIVATE;
    ASSERT_EQ(tbfSaveObject(*source.engPrimaryDBh(), OBJ_SET, shared, data), 0);
    ASSERT_EQ(tbfSaveObject(*source.engPrimaryDBh(), OBJ_SET, mine, data), 0);
  }
  expect(offered(*CopyOfSource("b")), {"b", 1, 1, 1, 0});
  // A user file of the new name already there is not replaced.
  ASSERT_EQ(tbuCreate(app.Context(), UserFolder(), "c"), ST_OK);
  expect(offered(*CopyOfSource("c")), {"c", 1, 1, 0, 0});
  // Lists stay on their server: a new textbase elsewhere cannot take them.
  auto request = Request("d");
  // The server has to be set before the load, because the load decides the offer. CopyOfSource
  // loads at once, so this request is filled in by hand.
  request->header->sqlServer = "elsewhere";
  request->sourcePath = tb.folder();
  request->sourceName = "src";
  request->sourceExt = "cba";
  ASSERT_EQ(admLoadCopySource(*request), 0);
  expect(offered(*request), {"d", 0, 1, 1, 0});
}

TEST_F(CreateFromStructure, TheOptionsDialogOffersWhatIsThereAndKeepsAClassList) {
  auto request = Request("copy");
  // The flags are set by hand and an empty header takes the place of a loaded source, so the
  // dialog can be tried without a source textbase.
  request->copyLists = 1;
  request->copyPasswords = 1;
  request->sourceHeader = std::make_unique<CDBHeader>();
  dialogs.then<AskTBCopyOptionsDlg>([](AskTBCopyOptionsDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Copy Textbase Structure Options");
    const std::pair<int, bool> offered[] = {{AskTBCopyOptionsDlg::IDC_LISTS, true},
                                            {AskTBCopyOptionsDlg::IDC_ELEMENTS, false},
                                            {AskTBCopyOptionsDlg::IDC_PASSWORDS, true},
                                            {AskTBCopyOptionsDlg::IDC_USER_FILE, false}};
    for (const auto& [id, on] : offered) {
      EXPECT_EQ(dlg.GetDlgItem(id)->IsWindowEnabled(), on) << id;
      EXPECT_EQ(dlg.IsDlgButtonChecked(id) != 0, on) << id;
    }
    // Pressing the checked box clears it, so OK brings copyPasswords back as 0 while copyLists
    // stays 1.
    platform::Press(dlg, AskTBCopyOptionsDlg::IDC_PASSWORDS);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(AskTBCopyOptionsDlg(*request).DoModal(), IDOK);
  EXPECT_EQ(std::make_tuple(request->copyLists, request->copyPublicElements, request->copyPasswords,
                            request->copyUserFile),
            std::make_tuple(1, 0, 0, 0));
  // With an Access Control field the class list goes with the structure.
  request->sourceHeader->acFieldNo = 1;
  dialogs.then<AskTBCopyOptionsDlg>([](AskTBCopyOptionsDlg& dlg) {
    // Checked but disabled: the user cannot clear the box, and OK has to leave copyLists at 1.
    EXPECT_FALSE(dlg.GetDlgItem(AskTBCopyOptionsDlg::IDC_LISTS)->IsWindowEnabled());
    EXPECT_TRUE(dlg.IsDlgButtonChecked(AskTBCopyOptionsDlg::IDC_LISTS));
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(AskTBCopyOptionsDlg(*request).DoModal(), IDOK);
  EXPECT_EQ(request->copyLists, 1);
}

// With copyLists as the only flag set, the source's deleted field is left out and the gap is
// closed: three fields remain and Status is number 2. The next test makes a copy of the same
// source that keeps four, with Status at 3.
TEST_F(CreateFromStructure, WithTheListsAloneDeletedFieldsGoAndNumbersGoOn) {
  ASSERT_NO_FATAL_FAILURE(MakeSource());
  auto request = CopyOfSource("copy");
  EXPECT_EQ(request->copyLists, 1);
  EXPECT_EQ(request->copyPublicElements, 0);
  EXPECT_EQ(request->copyUserFile, 0);
  EXPECT_EQ(request->copyPasswords, 0);
  ASSERT_EQ(admCreateTextbaseByCopy(*request, false), 0);
  request.reset();

  CDBCtx made;
  ASSERT_EQ(tb.Open(made, 0, "copy", {}, &app.Context()), ST_OK) << TextbaseFixture::ErrorText(app.Context(), &made);
  const CDBHeader& header = *made.engPrimaryDBh();
  ASSERT_EQ(header.FieldCount(), 3);
  EXPECT_EQ(header.Field(2)->name, "Status");
  EXPECT_EQ(ListOf(made, "Status"), (std::vector<std::string>{"Open", "Shipped"}));
  EXPECT_EQ(header.description, "Source of copies");
  // The first record written to the copy gets 110, so the automatic number goes on from the source
  // and does not start again.
  const int32_t recno = TextbaseFixture::Write(made, {{"Title", "Three"}});
  EXPECT_EQ(TextbaseFixture::Value(made, recno, "Record ID"), "110");
}

TEST_F(CreateFromStructure, WithElementsDeletedFieldsKeepTheirNumbers) {
  ASSERT_NO_FATAL_FAILURE(MakeSource());
  auto request = CopyOfSource("copy");
  // Set by hand, as this source has no elements to offer. The flag alone keeps the deleted field
  // in the copy as number 2, marked FF_DELETED, so Status stays number 3.
  request->copyPublicElements = 1;
  ASSERT_EQ(admCreateTextbaseByCopy(*request, false), 0);
  auto header = dbGetDBh(app.Context(), tb.folder(), "copy", 0, DBH_READ);
  ASSERT_TRUE(header);
  ASSERT_EQ(header->FieldCount(), 4);
  EXPECT_TRUE(header->Field(2)->flags & FF_DELETED);
  EXPECT_EQ(header->Field(3)->name, "Status");
  // Without the lists the fields keep their definitions but not the
  // entries.
  request = CopyOfSource("bare");
  // Now neither lists nor elements are chosen, and the count below is still 4. Leaving out the
  // elements is therefore not enough to have the fields renumbered.
  request->copyLists = 0;
  ASSERT_EQ(admCreateTextbaseByCopy(*request, false), 0);
  CDBCtx made;
  ASSERT_EQ(tb.Open(made, 0, "bare", {}, &app.Context()), ST_OK);
  EXPECT_EQ(made.engPrimaryDBh()->FieldCount(), 4);
  EXPECT_TRUE(ListOf(made, "Status").empty());
}

TEST_F(CreateFromStructure, PasswordsAreCopiedOnlyFromTheirMaster) {
  ASSERT_NO_FATAL_FAILURE(MakeSource("secret"));
  // The master password asked before anything is offered: cancelled, the
  // copy stops.
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  auto request = Request("copy");
  request->sourcePath = tb.folder();
  request->sourceName = "src";
  request->sourceExt = "cba";
  // Cancelling gives -1 and leaves no source header, so there is nothing to copy from.
  EXPECT_EQ(admLoadCopySource(*request), -1);
  EXPECT_FALSE(request->sourceHeader);

  // Loading asks for the master password for each request, so every CopyOfSource in this test
  // needs a prompt queued before it.
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) {
    platform::Type(dlg, 3103, "secret");
    platform::Press(dlg, IDOK);
  });
  request = CopyOfSource("copy");
  EXPECT_EQ(request->copyPasswords, 1);
  ASSERT_EQ(admCreateTextbaseByCopy(*request, false), 0);
  auto copied = dbGetDBh(app.Context(), tb.folder(), "copy", 0, DBH_READ);
  ASSERT_TRUE(copied);
  ASSERT_EQ(copied->accessPasswords.size(), 1u);
  ASSERT_FALSE(copied->masterHash.empty());
  EXPECT_TRUE(uPasswordMatches("secret", copied->masterHash));

  // Chosen not to copy them: the new textbase is open to all.
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) {
    platform::Type(dlg, 3103, "secret");
    platform::Press(dlg, IDOK);
  });
  request = CopyOfSource("open");
  request->copyPasswords = 0;
  ASSERT_EQ(admCreateTextbaseByCopy(*request, false), 0);
  auto open = dbGetDBh(app.Context(), tb.folder(), "open", 0, DBH_READ);
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->masterHash.empty());
  EXPECT_TRUE(open->accessPasswords.empty());

  // A security copy (recovering, upgrading) takes them whatever was chosen.
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) {
    platform::Type(dlg, 3103, "secret");
    platform::Press(dlg, IDOK);
  });
  request = CopyOfSource("secure");
  request->copyPasswords = 0;
  // securityCopy wins over the cleared copyPasswords: the master hash and the access password both
  // arrive.
  request->securityCopy = 1;
  ASSERT_EQ(admCreateTextbaseByCopy(*request, false), 0);
  auto secure = dbGetDBh(app.Context(), tb.folder(), "secure", 0, DBH_READ);
  ASSERT_TRUE(secure);
  EXPECT_TRUE(uPasswordMatches("secret", secure->masterHash));
  EXPECT_EQ(secure->accessPasswords.size(), 1u);
}

// Goes out and back: dbBackup writes the source's header to a file, a textbase is made from that
// file, and both definitions are compared as text. A setting that DefinitionText shows and either
// step loses turns up as a difference.
TEST_F(CreateFromStructure, ADefinitionFileGivesTheSameStructureBack) {
  ASSERT_NO_FATAL_FAILURE(MakeSource());
  auto source = dbGetDBh(app.Context(), tb.folder(), "src", 0, DBH_READ);
  ASSERT_TRUE(source);
  const std::string path = tb.folder() + "exported.cbb";
  tagTFILE* file = tFileOpen(app.Context(), path, TFO_CREATE);
  ASSERT_TRUE(file);
  ASSERT_EQ(dbBackup(app.Context(), *source, file), ST_OK);
  tclose(file);

  auto request = Request("restored");
  request->sourceKind = 6;
  request->sourcePath = tb.folder();
  request->sourceName = "exported";
  request->sourceExt = "cbb";
  ASSERT_EQ(admCreateTextbaseFromDefinitionFile(*request, {}), 0);
  request.reset();
  auto restored = dbGetDBh(app.Context(), tb.folder(), "restored", 0, DBH_READ);
  ASSERT_TRUE(restored);
  EXPECT_EQ(DefinitionText(*restored), DefinitionText(*source));
}

TEST_F(CreateFromStructure, ABadDefinitionLineIsNamedAndNothingIsMade) {
  testing_support::writeFile(tb.folder() + "bad.cbb",
                             "[textbase]\nformat=1\n[field 1]\nname=Title\ntype=banana\n");
  boxes.answer(IDOK);
  auto request = Request("never");
  request->sourcePath = tb.folder();
  request->sourceName = "bad";
  request->sourceExt = "cbb";
  EXPECT_EQ(admCreateTextbaseFromDefinitionFile(*request, {}), -1);
  // The four good lines before the bad one must not leave a half-made textbase behind.
  EXPECT_EQ(FilesOf("never"), std::vector<std::string>{});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("bad.cbb"), std::string::npos) << Boxes()[0];
  EXPECT_NE(Boxes()[0].find('5'), std::string::npos) << Boxes()[0];
}

}  // namespace
}  // namespace creationtest
