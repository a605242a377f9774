// Edit Textbase Structure through its command: Cancel and OK with nothing
// changed, a description alone, Resume Editing, the marks of fresh and
// empty textbases, and a lock held by another session.
#include <gtest/gtest.h>

#include <QListWidget>

#include "admin/confirm_update_dlg.h"
#include "admin/log_file_dlg.h"
#include "admin/max_users_dlg.h"
#include "admin/structure_changes.h"
#include "admin/structure_edit_dlg.h"
#include "textbase/sort/ask_sort_dlg.h"
#include "engine/dbctx.h"
#include "engine/objects.h"
#include "engine/textbase.h"
#include "tests/admin/structure_fixture.h"
#include "textbase/tool_services.h"

namespace {

using admtest::StructureTest;
using Dlg = CEditTextbaseStructureDlg;

// Each test queues handlers for the dialogs it expects, and answers for the message boxes, before
// calling Run, because the command runs its dialogs to their end inside that call. A handler may
// press a button that opens a further dialog; the handler queued for that dialog then runs nested
// within the first.
class StructureDialog : public StructureTest {
 protected:
  // Both queues must be empty afterwards, so a dialog or message box that was expected but did not
  // appear fails the test. The ASSERT leaves Run alone, not the calling test.
  void Run() {
    ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_EDIT_STRUCTURE));
    Pump();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(boxes.pending(), 0u);
  }
  // Records the rename straight in the edit's change list, without the field editor. The dialog
  // sees it as a change because the node hangs on the same list its own buttons use.
  static void Rename(Dlg& dlg, uint16_t fno, std::string name) {
    admRecordFieldChange(*g_engineCtx, *dlg.Edit().header, fno, CHG_RENAME, CHGC_RENAME, 0, 0, &name, nullptr,
                         nullptr, &dlg.Edit().changes);
  }
};

TEST_F(StructureDialog, CancelAsksOnlyWhenSomethingChangedAndNoStays) {
  ASSERT_TRUE(OpenStructure(3));
  // No box answer is queued for this first pass: with an empty change list Cancel closes at once.
  dialogs.then<Dlg>([](Dlg& dlg) { platform::Press(dlg, IDCANCEL); });
  Run();
  EXPECT_TRUE(Boxes().empty());
  dialogs.then<Dlg>([&](Dlg& dlg) {
    Rename(dlg, 1, "Heading");
    platform::Press(dlg, IDCANCEL);
    EXPECT_TRUE(dlg.IsWindowVisible());
    // The comparison stops after 60 characters, where the fixed wording ends.
    EXPECT_EQ(Boxes().back().substr(0, 60), "Please confirm that you want to discard your changes to the ");
    platform::Press(dlg, IDCANCEL);
  });
  // Answers are used in order: No for the first Cancel, which keeps the dialog visible, and Yes
  // for the second, which closes it.
  boxes.answer(IDNO).answer(IDYES);
  Run();
  // The rename was made on the edit's own header, so the open textbase still has the old name
  // after the discard.
  EXPECT_EQ(OpenHeader().Field(1)->name, "Title");
  // The structure lock went with the edit: another session may take it.
  EXPECT_EQ(OpenHeader().Database().GrabSemaphore(SEM_DBDEF, 0), ST_OK);
  // The grab above succeeded and now holds the semaphore, so it has to be given back.
  OpenHeader().Database().UngrabSemaphore(SEM_DBDEF);
}

// No handler is queued for the confirmation. The unchanged date and time stamp shows that nothing
// was applied.
TEST_F(StructureDialog, OkWithNothingChangedNeitherSummarisesNorApplies) {
  ASSERT_TRUE(OpenStructure(3));
  const std::string modified = OpenHeader().modifiedDate + OpenHeader().modifiedTime;
  std::vector<std::string> rows;
  dialogs.then<Dlg>([&](Dlg& dlg) {
    const auto* list = dlg.GetDlgItemWidget<QListWidget>(Dlg::IDC_FIELDS);
    // A missing list leaves rows empty, so the size check after Run fails instead of the handler
    // using a null pointer.
    for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_EDIT_FIELDS)->IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_PRINT)->IsWindowEnabled());
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_DESCRIPTION).toStdString(), "Structure tests");
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_OPTIONS1).toStdString(), "Maximum textbase users: 0");
    platform::Press(dlg, IDOK);
  });
  Run();
  ASSERT_EQ(rows.size(), 5u);
  // Seven tab-separated columns: name, type, index letters (T for term, W for word), and four more
  // that are empty for this field.
  EXPECT_EQ(rows[0], "Title\tText\tTW\t\t\t\t");
  EXPECT_EQ(OpenHeader().modifiedDate + OpenHeader().modifiedTime, modified);
  EXPECT_TRUE(Alive(doc));
}

TEST_F(StructureDialog, ADescriptionAloneIsAppliedWithoutAReindex) {
  ASSERT_TRUE(OpenStructure(3));
  std::string shown;
  // OK in this handler opens the confirmation, which the next queued handler answers.
  dialogs.then<Dlg>([](Dlg& dlg) {
    platform::Type(dlg, Dlg::IDC_DESCRIPTION, "Books and more");
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CDBDesConfirmUpdateDlg>([&](CDBDesConfirmUpdateDlg& dlg) {
    shown = dlg.GetDlgItemText(CDBDesConfirmUpdateDlg::IDC_SUMMARY).toStdString();
    platform::Press(dlg, IDOK);
  });
  Run();
  // The whole text is compared, so an added line about indexes or records would fail here.
  EXPECT_EQ(shown, "  Textbase description changed.\n");
  // OpenHeader goes through doc, so the test must stop here if the document is gone.
  ASSERT_TRUE(Alive(doc));
  EXPECT_EQ(OpenHeader().description, "Books and more");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(LogText().find("Textbase description changed."), std::string::npos);
}

// One structure dialog goes through two confirmations. The first is left with Resume, the second
// with Cancel, and their two summaries show what the edit held each time.
TEST_F(StructureDialog, ResumeEditingKeepsEveryChangeForTheNextOk) {
  ASSERT_TRUE(OpenStructure(3));
  std::vector<std::string> shown;
  const auto show = [&](CDBDesConfirmUpdateDlg& dlg) {
    shown.push_back(dlg.GetDlgItemText(CDBDesConfirmUpdateDlg::IDC_SUMMARY).toStdString());
  };
  dialogs.then<Dlg>([&](Dlg& dlg) {
    Rename(dlg, 1, "Heading");
    platform::Press(dlg, IDOK);
    EXPECT_TRUE(dlg.IsWindowVisible());
    // Resume has taken the list back from confirmation, while the rename stays recorded for the
    // next OK.
    EXPECT_EQ(dlg.Edit().confirmed, nullptr);
    platform::Type(dlg, Dlg::IDC_DESCRIPTION, "Changed");
    Rename(dlg, 2, "Writer");
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CDBDesConfirmUpdateDlg>([&](CDBDesConfirmUpdateDlg& dlg) {
    show(dlg);
    platform::Press(dlg, CDBDesConfirmUpdateDlg::IDC_RESUME);
  });
  dialogs.then<CDBDesConfirmUpdateDlg>([&](CDBDesConfirmUpdateDlg& dlg) {
    show(dlg);
    platform::Press(dlg, IDCANCEL);
  });
  boxes.answer(IDYES);  // discard, from Cancel in the confirmation
  Run();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "  Renamed field 'Title' to 'Heading'.\n");
  // The description was typed before Author was renamed, yet its line comes last: field lines
  // precede textbase lines, whatever the order of the edits.
  EXPECT_EQ(shown[1],
            "  Renamed field 'Title' to 'Heading'.\n  Renamed field 'Author' to 'Writer'.\n"
            "  Textbase description changed.\n");
  EXPECT_EQ(OpenHeader().Field(1)->name, "Title");
  EXPECT_EQ(OpenHeader().description, "Structure tests");
}

TEST_F(StructureDialog, AFreshTextbaseIsUnmarkedAndAnEmptyOneWithAFormIsMarked) {
  std::string definition = admtest::kStructure;
  definition += "[field 6]\nname=Old\ntype=1\nflags=0x80\nindex=0\n";
  ASSERT_TRUE(OpenStructure(0, definition.c_str()));
  // Runs the command once and collects the two marks of each field entry. The handler holds
  // references to this lambda's parameter, which works because Run uses up the handler before the
  // lambda returns.
  const auto flags = [&](std::vector<uint16_t>& out) {
    dialogs.then<Dlg>([&](Dlg& dlg) {
      for (const FLDDEF& f : dlg.Edit().header->fields) out.push_back(f.flags & (FF_PRE_EXISTING | FF_PRE_DELETED));
      EXPECT_EQ(dlg.Edit().currentField, 1);
      platform::Press(dlg, IDCANCEL);
    });
    Run();
  };
  std::vector<uint16_t> fresh, marked;
  flags(fresh);
  EXPECT_EQ(fresh, std::vector<uint16_t>(6, 0));
  // One saved form, still without any record, is enough for the next edit to mark the entries as
  // existing before it.
  TBOBJINFO form;
  form.name = "Form";
  form.flags = OBJF_PUBLIC;
  const uint8_t body[] = {1, 2, 3, 4};
  ASSERT_EQ(tbfSaveObject(OpenHeader(), OBJ_FORM, form, body), 0);
  flags(marked);
  // The sixth entry, defined with flags=0x80, carries both marks (0x200 + 0x800 = 0xA00); the five
  // others carry one.
  EXPECT_EQ(marked, (std::vector<uint16_t>{0x200, 0x200, 0x200, 0x200, 0x200, 0xA00}));
}

TEST_F(StructureDialog, ALockHeldByAnotherSessionDoesNothing) {
  ASSERT_TRUE(OpenStructure(3));
  CDBCtx other;
  // A second context with the textbase open is enough to stop the command. The command still
  // answers true, as Run asserts, but shows neither a dialog nor a message.
  ASSERT_EQ(tb.Open(other, 0, "struct"), ST_OK);
  Run();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(dialogs.shown().empty());
  dbCloseTextbase(other);
}

}  // namespace

namespace {

// Counts the nodes of a change list; a null list counts 0.
int Nodes(const DBCHG* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

TEST_F(StructureDialog, MaximumUsersTakesOneToTenThousandAndRecordsOnlyAChange) {
  ASSERT_TRUE(OpenStructure(3));
  dialogs.then<Dlg>([](Dlg& dlg) {
    platform::Press(dlg, Dlg::IDC_MAX_USERS);
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_OPTIONS1).toStdString(), "Maximum textbase users: 40");
    EXPECT_EQ(Nodes(dlg.Edit().changes), 1);
    platform::Press(dlg, Dlg::IDC_MAX_USERS);
    EXPECT_EQ(Nodes(dlg.Edit().changes), 1) << "the same number records nothing";
    platform::Press(dlg, IDOK);
  });
  // First visit: the stored 0 is displayed, although typing 0 is refused. The values just outside
  // the range, 0 and 10001, leave the dialog open, then 40 is accepted.
  dialogs.then<CDBEditMaxUsers>([](CDBEditMaxUsers& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(CDBEditMaxUsers::IDC_MAX_USERS), "0");
    for (const char* refused : {"0", "10001"}) {
      platform::Type(dlg, CDBEditMaxUsers::IDC_MAX_USERS, refused);
      platform::Press(dlg, IDOK);
      EXPECT_TRUE(dlg.IsWindowVisible()) << refused;
    }
    platform::Type(dlg, CDBEditMaxUsers::IDC_MAX_USERS, "40");
    platform::Press(dlg, IDOK);
  });
  // Second visit: it starts from the 40 held by the edit, not from the stored 0, and OK on the
  // same number adds no node.
  dialogs.then<CDBEditMaxUsers>([](CDBEditMaxUsers& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(CDBEditMaxUsers::IDC_MAX_USERS), "40");
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CDBDesConfirmUpdateDlg>([](CDBDesConfirmUpdateDlg& dlg) { platform::Press(dlg, IDOK); });
  // One answer for the message of each refused number.
  boxes.answer(IDOK).answer(IDOK);
  Run();
  ASSERT_TRUE(Alive(doc));
  EXPECT_EQ(OpenHeader().maxUsers, 40);
}

TEST_F(StructureDialog, TheLogFileRecordsOnlyWhatChanged) {
  ASSERT_TRUE(OpenStructure(3));
  using Log = CDBDesEditLogFileDlg;
  std::vector<uint16_t> codes;
  dialogs.then<Dlg>([&](Dlg& dlg) {
    platform::Press(dlg, Dlg::IDC_LOG_FILE);
    platform::Press(dlg, Dlg::IDC_LOG_FILE);
    // The codes are copied while the dialog is up, since the Cancel that follows discards the
    // edit.
    for (const DBCHG* node = dlg.Edit().changes; node; node = node->next) codes.push_back(node->code);
    platform::Press(dlg, IDCANCEL);
  });
  uint8_t enabled = 0;
  dialogs.then<Log>([&](Log& dlg) {
    enabled = static_cast<uint8_t>(dlg.IsDlgButtonChecked(Log::IDC_ENABLE));
    const auto* first = dlg.GetDlgItemWidget<QListWidget>(Log::IDC_FIRST);
    const auto* second = dlg.GetDlgItemWidget<QListWidget>(Log::IDC_SECOND);
    EXPECT_EQ(second->count(), first->count() + 1);
    EXPECT_EQ(second->item(second->count() - 1)->text(), "<none>");
    // The second field made the same as the first: reset to none (No).
    platform::Choose(dlg, Log::IDC_SECOND, first->currentRow());
    platform::Press(dlg, Log::IDC_ENABLE);
    // The button has just been toggled, so the lists are enabled exactly when logging was off
    // before.
    EXPECT_EQ(dlg.GetDlgItem(Log::IDC_FIRST)->IsWindowEnabled(), enabled == 0);
    platform::Press(dlg, IDOK);
  });
  dialogs.then<Log>([](Log& dlg) {
    platform::Press(dlg, Log::IDC_RESET);
    platform::Press(dlg, IDCANCEL);
    EXPECT_TRUE(dlg.IsWindowVisible()) << "No keeps the dialog";
    platform::Press(dlg, IDCANCEL);
  });
  // In order: No to two equal fields, No and then Yes to discarding the second log dialog, Yes to
  // discarding the structure edit.
  boxes.answer(IDNO).answer(IDNO).answer(IDYES).answer(IDYES);
  Run();
  // The second field fell back to none, as stored, and the second visit was cancelled, which
  // leaves the toggled logging as the one change.
  EXPECT_EQ(codes, std::vector<uint16_t>{CHGC_LOG_ENABLED});
  ASSERT_GE(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0].substr(0, 36), "Both identifying fields are the same");
}

TEST_F(StructureDialog, TheSortOrderIsRecordedOnOkEvenUnchanged) {
  ASSERT_TRUE(OpenStructure(3));
  // Starting from -1 makes a handler that did not run differ from a count of 0.
  int afterCancel = -1;
  int afterOk = -1;
  dialogs.then<Dlg>([&](Dlg& dlg) {
    platform::Press(dlg, Dlg::IDC_SORT_ORDER);
    afterCancel = Nodes(dlg.Edit().changes);
    platform::Press(dlg, Dlg::IDC_SORT_ORDER);
    afterOk = Nodes(dlg.Edit().changes);
    EXPECT_EQ(dlg.Edit().changes->code, CHGC_SORT_ORDER);
    platform::Press(dlg, IDCANCEL);
  });
  dialogs.then<CAskSortDlg>([](CAskSortDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Specify Textbase Sort Order");
    platform::Press(dlg, IDCANCEL);
  });
  dialogs.then<CAskSortDlg>([](CAskSortDlg& dlg) { platform::Press(dlg, IDOK); });
  // The node recorded by OK makes the structure dialog's Cancel ask, even though the sort order is
  // the same as before.
  boxes.answer(IDYES);
  Run();
  EXPECT_EQ(afterCancel, 0);
  EXPECT_EQ(afterOk, 1);
}

}  // namespace
