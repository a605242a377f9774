// The textbase document's status texts, what scripts read of it, and its
// update mode: Exclusive Textbase Access against another user's session,
// Change Indexing Mode through administration's dialog, the access applied
// again after a password change.
#include <gtest/gtest.h>

#include "app/frames/child_frame.h"
#include "app/frames/menu_bars.h"
#include "app/window_kinds.h"
#include "engine/header.h"
#include "engine/objinfo.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/view.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/admin_services.h"
#include "textbase/engine_callbacks.h"
#include "textbase/query/qbe_view_helper.h"

namespace doctest {
namespace {

using testing_support::TextbaseFixture;

// Adds nothing to DocumentTest; TEST_F takes the suite name from the class, so these tests are
// reported as a group of their own.
class DocumentStatus : public DocumentTest {};

TEST_F(DocumentStatus, TheTextsOfEachSlotAndTheIdleMessage) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // Reads the main frame's status text by slot number, so each check sees what the user is shown
  // and not what the document holds.
  const auto slot = [&](int n) { return Main()->GetStatusText(n).toStdString(); };

  doc->ShowSetStatus();
  EXPECT_EQ(slot(1), "Current Set: none");
  // A free function writes the same slot that ShowSetStatus has just filled, and its text replaces
  // the old one.
  docShowStatusSlot1("Three cats found");
  EXPECT_EQ(slot(1), "Three cats found");
  doc->ShowMenuBoxStatus("Find books by title");
  EXPECT_EQ(slot(5), "Find books by title");

  // A field's validation is described by administration: without it
  // nothing is said; with it, a field without validation says so.
  docSetValidationDescriber({});
  // The old text is planted so that an empty slot proves the call cleared it; a slot never written
  // would be empty as well.
  Main()->SetStatusText(3, "stale");
  doc->ShowValidationStatus(1, 0);
  EXPECT_EQ(slot(3), "");
  // The describer returns whether it had anything to say. For field 1 it fills the text and the
  // slot shows it; for field 2 it returns false and leaves the text alone, and the document puts
  // "Validation: none" there itself.
  docSetValidationDescriber([](const CDBHeader&, uint16_t field, std::string& text) {
    if (field == 1) text = "Validation: required";
    return field == 1;
  });
  doc->ShowValidationStatus(1, 0);
  EXPECT_EQ(slot(3), "Validation: required");
  doc->ShowValidationStatus(2, 0);
  EXPECT_EQ(slot(3), "Validation: none");
  // The describer is set through a free function and not on this document, so it is taken out
  // again before other tests run.
  docSetValidationDescriber({});

  // The designers' readouts of the selected box; a negative value (nothing
  // selected) empties the slot or leaves the number out.
  const struct {
    // A plain function pointer is enough because the lambdas capture nothing; the document comes
    // in as the argument.
    void (*show)(CFvarTNGDoc&);
    int slot;
    const char* text;
  } readouts[] = {
      {[](CFvarTNGDoc& d) { d.ShowDesignMinStatus(3); }, 11, "Min = 3"},
      {[](CFvarTNGDoc& d) { d.ShowDesignMinStatus(-1); }, 11, ""},
      {[](CFvarTNGDoc& d) { d.ShowDesignMaxStatus(0); }, 12, "Max = UNL"},
      {[](CFvarTNGDoc& d) { d.ShowDesignMaxStatus(12); }, 12, "Max = 12"},
      {[](CFvarTNGDoc& d) { d.ShowDesignMaxStatus(-1); }, 12, ""},
      {[](CFvarTNGDoc& d) { d.ShowDesignXStatus(1.5); }, 14, "X = 1.50"},
      {[](CFvarTNGDoc& d) { d.ShowDesignXStatus(-1); }, 14, "X = "},
      {[](CFvarTNGDoc& d) { d.ShowDesignYStatus(0.25); }, 15, "Y = 0.25"},
      {[](CFvarTNGDoc& d) { d.ShowDesignBoxStatus(20703, 20699, 2); }, 13, "Sort Header: 2"},
      {[](CFvarTNGDoc& d) { d.ShowDesignBoxStatus(20703, 20699, 2); }, 16, "Text Box"},
      {[](CFvarTNGDoc& d) { d.ShowDesignBoxStatus(0, 20702, 0); }, 13, "Field Box"},
      {[](CFvarTNGDoc& d) { d.ShowDesignBoxStatus(0, 20702, 0); }, 16, ""},
      {[](CFvarTNGDoc& d) { d.ShowDesignBoxStatus(20703, 20700, 1); }, 13, "Sort Footer: 1"},
      {[](CFvarTNGDoc& d) { d.ShowDesignBoxStatus(20703, 12345, 1); }, 13, ""},
  };
  for (const auto& r : readouts) {
    // Each row starts from old text, so a row expecting "" shows that the slot was emptied. Box
    // calls appear twice because one call writes two slots: (20703, 20699, 2) gives "Sort Header:
    // 2" in slot 13 and "Text Box" in slot 16.
    Main()->SetStatusText(r.slot, "stale");
    r.show(*doc);
    EXPECT_EQ(slot(r.slot), r.text) << r.slot;
  }

  // The report printing form goes into the idle message.
  TBOBJINFO form;
  const auto idle = [&] { return Main()->GetStatusBar().GetPaneText(0).toStdString(); };
  // With OBJF_NONE the form has no name to show, and the message falls back to "Basic Report
  // Form".
  form.flags = OBJF_NONE;
  doc->ShowPrintFormStatus(&form);
  EXPECT_EQ(idle(), "Report Printing Form: Basic Report Form");
  form.flags = OBJF_PUBLIC;
  form.name = "Titles";
  doc->ShowPrintFormStatus(&form);
  EXPECT_EQ(idle(), "Report Printing Form: Titles (public)");
  // The name stays "Titles" and only the flag changes, so the missing "(public)" comes from the
  // flag alone.
  form.flags = OBJF_PRIVATE;
  doc->ShowPrintFormStatus(&form);
  EXPECT_EQ(idle(), "Report Printing Form: Titles");
  // No form at all empties the message; it does not fall back to the basic form.
  doc->ShowPrintFormStatus(nullptr);
  EXPECT_EQ(idle(), "");
}

TEST_F(DocumentStatus, WhatScriptsReadAndWhetherWindowsAreLeft) {
  {
    CFvarTNGDoc closed;
    EXPECT_EQ(closed.recordCount(), 0) << "no textbase";
    EXPECT_FALSE(closed.isThesaurus());
  }
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->name(), "books");
  EXPECT_EQ(doc->path(), tb.folder());
  EXPECT_FALSE(doc->isThesaurus());
  EXPECT_EQ(doc->recordCount(), 3);
  {
    // A second context acts as another session. It adds one record to the three counted above, and
    // the document must report 4 without being told of the change.
    CDBCtx other;
    ASSERT_EQ(tb.Open(other), ST_OK);
    TextbaseFixture::Write(other, {{"Title", "Goldfish"}});
  }
  EXPECT_EQ(doc->recordCount(), 4) << "counted afresh";

  // The query screen is open; a hidden frame does not count.
  EXPECT_TRUE(doc->HasOpenWindows());
  auto* frame = dynamic_cast<CChildFrame*>(doc->FindViewOfKind(KIND_QUERY_SCREEN)->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  frame->SetHidden(true);
  EXPECT_FALSE(doc->HasOpenWindows());
  // Shown again before closing, so that the last check fails to find a window because of the
  // closing and not because of the hidden flag.
  frame->SetHidden(false);
  doc->CloseAllWindows();
  EXPECT_FALSE(doc->HasOpenWindows());
}

// Reads the update mode in three places that must agree: the engine's database, the window title
// and the menu item's text.
class AccessMode : public DocumentTest {
 protected:
  // The textbase may be opened exclusively, or not.
  void AllowExclusive(bool allow) {
    // Changes one bit in the stored header and keeps the other options. Call it before Open, so
    // that the document opens with the new setting. A failed ASSERT here ends only this helper,
    // not the test that called it.
    auto header = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
    ASSERT_TRUE(header);
    header->options = allow ? header->options | TBOPT_EXCLUSIVE_OK : header->options & ~TBOPT_EXCLUSIVE_OK;
    ASSERT_EQ(header->WriteDBh(), ST_OK);
  }
  std::string MenuText() {
    QAction* item = fwFindMenuCommand(Main()->GetMenus().GetMenuBar(153), ID_EXCLUSIVE_ACCESS);
    return item ? item->text().toStdString() : "<none>";
  }
  bool Offered(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(Main(), true);
    return ui.m_bEnabled;
  }
  static CFVDatabase& Database(CFvarTNGDoc* doc) { return doc->GetDBCtx()->engPrimaryDBh()->Database(); }
};

TEST_F(AccessMode, ExclusiveAccessIsHadOnlyWhenNobodyElseHasTheTextbaseOpen) {
  AllowExclusive(true);
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const QString shared = Main()->GetWindowText();
  EXPECT_TRUE(shared.endsWith("books <Shared>")) << shared.toStdString();
  EXPECT_EQ(MenuText(), "Set Exclusive &Textbase Access");
  EXPECT_TRUE(Offered(ID_EXCLUSIVE_ACCESS));

  CDBCtx other;
  ASSERT_EQ(tb.Open(other), ST_OK);
  // The answer is queued first because SendMessage returns only after the command has run, message
  // box included.
  boxes.answer(IDOK);
  Main()->SendMessage(WM_COMMAND, ID_EXCLUSIVE_ACCESS);
  ASSERT_EQ(boxes.boxes().size(), 1u) << "the refusal is told";
  EXPECT_EQ(Boxes()[0],
            "Exclusive access to the textbase is not available because someone else is using it. Please try again later.");
  // A refused request must leave the mode, the title and the menu text as they were.
  EXPECT_TRUE(Database(doc).testUpdateSetting(UPD_SHARED));
  EXPECT_EQ(Main()->GetWindowText(), shared);
  EXPECT_EQ(MenuText(), "Set Exclusive &Textbase Access");

  dbCloseTextbase(other);
  // The same command works in both directions: it now takes exclusive access, and sent once more
  // below it goes back to shared.
  Main()->SendMessage(WM_COMMAND, ID_EXCLUSIVE_ACCESS);
  EXPECT_TRUE(Database(doc).testUpdateSetting(UPD_EXCLUSIVE));
  EXPECT_TRUE(Main()->GetWindowText().endsWith("books <Exclusive>"));
  EXPECT_EQ(MenuText(), "Set Shared &Textbase Access");
  EXPECT_NE(tb.Open(other), ST_OK) << "nobody else gets in now";
  // The failed open was expected, so its error is reset before the test goes on.
  uResetError(tb.ctx(), &other);

  Main()->SendMessage(WM_COMMAND, ID_EXCLUSIVE_ACCESS);
  EXPECT_TRUE(Database(doc).testUpdateSetting(UPD_SHARED));
  EXPECT_EQ(MenuText(), "Set Exclusive &Textbase Access");
  EXPECT_EQ(tb.Open(other), ST_OK);
  dbCloseTextbase(other);

  // A textbase that does not allow it offers no exclusive access.
  doc->OnFileClose();
  // The document is closed before the option is rewritten, and the next Open meets the new header.
  AllowExclusive(false);
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Offered(ID_EXCLUSIVE_ACCESS));
}

TEST_F(AccessMode, AfterAnAccessChangeExclusiveAccessNotAllowedBecomesShared) {
  AllowExclusive(true);
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ChangeAccessMode(UPD_EXCLUSIVE), 1);
  // The option is cleared only in the open document's header and is not written out. RefreshAccess
  // then finds exclusive mode in force without permission for it and falls back to shared.
  doc->GetDBCtx()->engPrimaryDBh()->options &= ~TBOPT_EXCLUSIVE_OK;
  doc->RefreshAccess(false);
  EXPECT_TRUE(Database(doc).testUpdateSetting(UPD_SHARED));
  EXPECT_TRUE(Main()->GetWindowText().endsWith("books <Shared>"));
  EXPECT_EQ(MenuText(), "Set Exclusive &Textbase Access");
  CDBCtx other;
  EXPECT_EQ(tb.Open(other), ST_OK) << "the exclusive lock was given back";
}

TEST_F(AccessMode, ChangeIndexingModeAsksAdministrationsDialog) {
  AllowExclusive(true);
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // The mode to choose, and whether it also becomes the textbase's default.
  INDEXMODECHOICE answer{UPD_DEFERRED, true};
  uint8_t shown = 0;
  // The prompt holds references to these locals, so changing answer later changes its reply
  // without setting it again. For the same reason it must be removed before the test ends.
  docSetIndexModePrompt([&](CDBCtx&, CDBHeader&, INDEXMODECHOICE& choice) {
    shown = choice.mode;
    choice = answer;
    return IDOK;
  });
  // Mode 0 asks the dialog; a real mode, such as UPD_EXCLUSIVE below, is applied without asking.
  EXPECT_EQ(doc->ChangeAccessMode(0), 1);
  EXPECT_EQ(shown, UPD_SHARED) << "the dialog starts from the mode in force";
  EXPECT_TRUE(Database(doc).testUpdateSetting(UPD_DEFERRED));
  // The default is read through the fixture's context and not from the document's own header.
  EXPECT_EQ(dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ)->defaultMode, UPD_DEFERRED);

  // Exclusive made the default while it is in force keeps its lock.
  ASSERT_EQ(doc->ChangeAccessMode(UPD_EXCLUSIVE), 1);
  answer = {UPD_EXCLUSIVE, true};
  EXPECT_EQ(doc->ChangeAccessMode(0), 1);
  EXPECT_TRUE(Database(doc).testUpdateSetting(UPD_EXCLUSIVE));
  EXPECT_EQ(dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ)->defaultMode, UPD_EXCLUSIVE);
  CDBCtx other;
  EXPECT_NE(tb.Open(other), ST_OK) << "still exclusive";
  uResetError(tb.ctx(), &other);
  docSetIndexModePrompt({});
}

TEST_F(AccessMode, AnotherPrimaryPasswordAppliesTheAccessAgain) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  docSetPasswordPrompts({}, {});
  EXPECT_EQ(doc->ChangePrimaryPassword(true), 0) << "no password prompt";

  // Collects the flags of each prompt. The cancelled call counts too, which is why two entries are
  // expected at the end.
  std::vector<uint16_t> asked;
  int answer = -1;
  docSetPasswordPrompts({}, [&](CDBHeader& header, uint16_t flags) {
    asked.push_back(flags);
    // Only an accepted prompt changes the access level, which the document then has to apply; -1
    // leaves the header as it was.
    if (answer == 0) header.accessLevel = PWL_NO_MASTER;
    return answer;
  });
  EXPECT_EQ(doc->ChangePrimaryPassword(true), 0) << "cancelled";
  answer = 0;
  // Closing the windows and running a query first means that the query screen and the empty query
  // found afterwards can only come from the password change.
  doc->CloseAllWindows();
  ASSERT_EQ(doc->RunQuery("find (Title CT cats)", nullptr, true), 0);
  EXPECT_EQ(doc->ChangePrimaryPassword(true), 1);
  docSetPasswordPrompts({}, {});
  EXPECT_EQ(asked, (std::vector<uint16_t>{2, 2}));
  EXPECT_EQ(Windows(doc), std::vector<UINT>{KIND_QUERY_SCREEN}) << "the windows are made afresh";
  // on a new query: the query screen does not take the old set's query
  EXPECT_EQ(doc->GetCurrentQuery(), "");
  auto* screen = dynamic_cast<CQueryWindowView*>(doc->FindViewOfKind(KIND_QUERY_SCREEN));
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->QueryHelper().HoldsQuery());
}

}  // namespace
}  // namespace doctest
