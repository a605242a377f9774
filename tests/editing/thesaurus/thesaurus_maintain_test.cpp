// Maintain Thesaurus: which thesaurus (the textbase's bound fields', asking
// when there are two), the checks of THESMAINT::Open in their order with
// their messages, and the maintenance lock, which a second maintainer (in
// this process or another) cannot take until the first window closes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QListWidget>
#include <filesystem>

#include "app/window_kind_ids.h"
#include "editing/thesaurus/thesaurus_maint.h"
#include "automation/thesaurus_views.h"
#include "engine/header.h"
#include "engine/textbase.h"
#include "platform/framework/dialog_responder.h"
#include "tests/editing/thesaurus/thesaurus_fixture.h"
#include "tests/support/unprivileged.h"
#include "textbase/tool_services.h"

namespace thestest {
namespace {

// Header, Field, Offered and Window all work on doc, so a test assigns it from Open before using
// them.
class ThesaurusMaintain : public ThesaurusTest {
 protected:
  CDBHeader& Header() { return *doc->GetDBCtx()->engPrimaryDBh(); }
  uint16_t Field(const char* name) { return Header().FldNameToFldNo(name); }
  bool Offered() { return EnabledByOwnRule(doc, ID_TOOL_MAINTAIN_THESAURUS); }
  // Opens the maintenance of a field's thesaurus; the message it gave, or
  // "" when maintenance may start.
  std::string OpenFor(const char* field, THESMAINT& maintenance) {
    // The field is taken before Open, since it decides which thesaurus is to be maintained.
    EXPECT_TRUE(maintenance.TakeField(Field(field)));
    // Boxes keeps earlier messages too, so the count beforehand tells whether this call raised one
    // of its own.
    const size_t before = Boxes().size();
    boxes.answer(IDOK);
    const int opened = maintenance.Open(app.Context());
    // (An answer not taken waits for the next box, which is an OK box too.)
    if (opened) return Boxes().size() == before ? "" : "told something";
    return Boxes().size() > before ? Boxes().back() : "refused without a word";
  }
  // Null both when no such window is open and when the view is of another class, so tests can
  // check for its absence as well.
  CMaintainThesaurusView* Window() {
    return dynamic_cast<CMaintainThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  }

  CFvarTNGDoc* doc = nullptr;
  platform::DialogResponder dialogs;
};

// Each change of bindings is made while the document is closed, and the document is then opened
// again so that its header has them.
TEST_F(ThesaurusMaintain, TheThesaurusOfTheBoundFieldsIsMaintainedAskingWhichWhenThereAreTwo) {
  doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(Offered()) << "no field has a thesaurus";
  doc->OnFileClose();

  // Two fields on one thesaurus, named two ways: no question.
  Bind("Title", "terms");
  Bind("Author", "terms", tb.dir().file("sub") + "/../");
  // The folder must exist for the path through "sub/.." to lead back to the test folder.
  std::filesystem::create_directories(tb.dir().file("sub"));
  doc = Open();
  EXPECT_TRUE(Offered());
  // Title and Author name the same thesaurus by different paths, and it is counted once.
  EXPECT_EQ(edtFindThesauri(Header()).count, 1);
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  Pump();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetParentFrame()->GetWindowText().toStdString(), "terms (Title)");
  EXPECT_TRUE(Window()->Maintenance()->HoldsLock());
  // Asked again, the window comes forward.
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  // Still two windows after the second request; another maintenance window would have made three.
  EXPECT_EQ(Windows(doc).size(), 2u);
  doc->OnFileClose();
  Pump();

  // Another thesaurus on Notes: "Select Thesaurus to Maintain".
  MakeThesaurus("names", {{{"Term", "Smith"}}});
  Bind("Notes", "names");
  doc = Open();
  EXPECT_EQ(edtFindThesauri(Header()).count, 2);
  dialogs.then<CMaintainThesaurusDlg>([&](CMaintainThesaurusDlg& dlg) {
    auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(3202)->GetWidget());
    // One row for each bound field, not for each thesaurus: Title and Author on "terms", Notes on
    // "names". Hence three rows for a count of two.
    ASSERT_EQ(list->count(), 3);
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text() == "Notes\tnames") platform::Choose(dlg, 3202, row);
    EXPECT_EQ(dlg.GetDlgItemText(3425).toStdString(), "names");
    platform::Press(dlg, IDOK);
  });
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  Pump();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetParentFrame()->GetWindowText().toStdString(), "names (Notes)");
  // Cancelled, nothing opens.
  doc->CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  dialogs.then<CMaintainThesaurusDlg>([](CMaintainThesaurusDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  // True even though the user cancels: the result does not tell whether a window was opened.
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  EXPECT_EQ(Window(), nullptr);
}

// Here the document itself is the thesaurus. Its record window has to close, and a maintainer
// coming from another textbase must be kept out while it is being maintained.
TEST_F(ThesaurusMaintain, AThesaurusTextbaseMaintainsItselfAfterItsRecordWindowsClose) {
  doc = Open("terms");
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(Offered());
  doc->OnFindAllRecords();
  Pump();
  // Asserted so that the later check for no display window shows that the tool closed it, not that
  // it was never there.
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  Pump();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(doc->FindViewOfKind(KIND_DISPLAY), nullptr);
  EXPECT_TRUE(Window()->Maintenance()->IsOwnThesaurus());
  EXPECT_FALSE(Window()->Maintenance()->HoldsLock()) << "the document holds it";
  // The title has no field in brackets, since the thesaurus was not reached through a bound field.
  EXPECT_EQ(Window()->GetParentFrame()->GetWindowText().toStdString(), "terms");
  // Another session cannot maintain it meanwhile.
  CDBCtx other;
  ASSERT_EQ(tb.Open(other, 0, "books"), ST_OK);
  THESMAINT second(*other.engPrimaryDBh());
  // The binding is added to this open header alone and is not written. It must be there before
  // TakeField looks at the field.
  other.engPrimaryDBh()->Field(1)->addThesaurusBinding(Folder(), "terms", Folder());
  ASSERT_TRUE(second.TakeField(1));
  boxes.answer(IDOK);
  EXPECT_EQ(second.Open(app.Context()), 0);
  EXPECT_EQ(Boxes().back(), "Cannot maintain the thesaurus because someone else is already doing so.");
}

// Three unsuitable thesauri are tried from one document, then a fourth together with the lock.
// Each is refused for a different reason and so with a different message.
TEST_F(ThesaurusMaintain, OpenChecksInOrderAndEachRefusalIsSaid) {
  MakeThesaurus("plain-copy", {});
  ASSERT_TRUE(tb.Create("plain"));
  MakeThesaurus("guarded", {});
  MakeThesaurus("partial", {});
  // Both textbases get a master password and restricted silent access. In "guarded" the whole
  // textbase is read-only; in "partial" just the field Status is, which leads to a different
  // refusal.
  for (const char* name : {"guarded", "partial"}) {
    auto h = dbGetDBh(app.Context(), Folder(), name, 0, DBH_READ);
    ASSERT_TRUE(h);
    h->SetMasterPassword("secret");
    h->silentExists = 1;
    // The settings are indexed by field number, so there is one element more than there are
    // fields.
    h->silent.fieldSettings.assign(h->FieldCount() + 1, 0);
    if (std::string(name) == "guarded") h->silent.rights = PWR_READ_ONLY;
    else h->silent.fieldSettings[h->FldNameToFldNo("Status")] = PWF_READ_ONLY;
    // Open reads the stored header, so the restrictions count only once they are written.
    ASSERT_EQ(h->WriteDBh(), ST_OK);
  }
  // No textbase called "gone" is made; the binding is accepted all the same, and the absence shows
  // up when maintenance opens it.
  Bind("Title", "gone");
  Bind("Author", "plain");
  Bind("Notes", "guarded");
  doc = Open();
  ASSERT_NE(doc, nullptr);
  {
    THESMAINT gone(Header());
    EXPECT_EQ(OpenFor("Title", gone), "File '" + Folder() + "gone.cba', and possibly other textbase files, no longer "
                                      "exist. The textbase cannot be opened.\n\nPlease note that the 'Recover "
                                      "Textbase' operation may help you recover from this problem.");
    THESMAINT plain(Header());
    EXPECT_EQ(OpenFor("Author", plain),
              "Textbase 'plain' is not a thesaurus textbase because it is missing field  'ID'.");
    THESMAINT guarded(Header());
    EXPECT_EQ(OpenFor("Notes", guarded),
              "Cannot maintain the thesaurus because the Silent password does not grant Write access.");
    // A refused Open leaves no lock behind, even while the object lives on.
    EXPECT_FALSE(guarded.HoldsLock());
  }
  doc->OnFileClose();
  Pump();
  Bind("Notes", "partial");
  // Title pointed to "gone" until now; from here it leads to "terms", which can be maintained.
  Bind("Title", "terms");
  doc = Open();
  {
    THESMAINT partial(Header());
    EXPECT_EQ(OpenFor("Notes", partial),
              "Cannot maintain the thesaurus because the Silent password does not grant Full Access to all "
              "thesaurus fields.");
    // The lock: one maintainer at a time, in one process too.
    THESMAINT first(Header());
    // An empty message means that maintenance may start. The lock is then held by first until the
    // end of this block.
    EXPECT_EQ(OpenFor("Title", first), "");
    EXPECT_TRUE(first.HoldsLock());
    THESMAINT second(Header());
    EXPECT_EQ(OpenFor("Title", second), "Cannot maintain the thesaurus because someone else is already doing so.");
  }
  // Declared after the block, so the destructor of first has already run and released the lock.
  THESMAINT again(Header());
  EXPECT_EQ(OpenFor("Title", again), "") << "the first maintainer went, and its lock with it";
}

// File permissions do not hold back a superuser, so the attempt is made without privileges, and
// its outcome comes back as a number.
TEST_F(ThesaurusMaintain, AReadOnlyThesaurusIsNotMaintained) {
  Bind("Title", "terms");
  doc = Open();
  ASSERT_NE(doc, nullptr);
  testing_support::openToOthers(Folder());
  // The two side files need not exist at this moment, so each is checked before its permissions
  // are changed.
  for (const char* file : {"terms.cba", "terms.cba-wal", "terms.cba-shm"})
    if (std::filesystem::exists(Folder() + file))
      std::filesystem::permissions(Folder() + file, std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
  const std::string expected = "Cannot maintain the thesaurus because it is read-only.";
  // The codes are 1 for the expected message, 2 when maintenance opened after all and 3 for a
  // different message.
  const int code = testing_support::runUnprivileged([&] {
    THESMAINT maintenance(Header());
    maintenance.TakeField(Field("Title"));
    boxes.answer(IDOK);
    if (maintenance.Open(app.Context())) return 2;
    return Boxes().back() == expected ? 1 : 3;
  });
  EXPECT_EQ(code, 1);
}

TEST_F(ThesaurusMaintain, ASecondMaintainerInAnotherProcessWaitsForTheWindowToClose) {
  Bind("Title", "terms");
  doc = Open();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  Pump();
  ASSERT_NE(Window(), nullptr);
  // Another program tries: 1 refused with 16415, 2 maintains, 3 else.
  const auto other = [&] {
    // The child starts with a copy of the open document. Messages it receives are added to its own
    // copy of Boxes, so the outcome can reach the parent only through the exit status.
    const pid_t pid = fork();
    if (pid == 0) {
      THESMAINT maintenance(Header());
      maintenance.TakeField(Field("Title"));
      boxes.answer(IDOK);
      const int opened = maintenance.Open(app.Context());
      // _exit ends the child at once, without destructors or the rest of the test run, so it
      // neither tears down the fixture nor reports results a second time.
      _exit(opened ? 2
                   : Boxes().back() == "Cannot maintain the thesaurus because someone else is already doing so." ? 1
                                                                                                                 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status; -1 then matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(other(), 1);
  doc->CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  Pump();
  EXPECT_EQ(Window(), nullptr);
  // The document is still open here. Closing the maintenance window was enough to free the lock.
  EXPECT_EQ(other(), 2);
}

}  // namespace
}  // namespace thestest
