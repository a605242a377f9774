// The record commands of the textbase document on the three-record
// catalogue, with a second engine session standing for another user: the
// edit window opened on a record (locked while it shows it), moved through
// the set, its changes asked about, saved or dropped, a new record, and the
// record windows kept on one record.
#include <gtest/gtest.h>

#include "app/command_table.h"
#include "app/window_kinds.h"
#include "engine/state.h"
#include "engine/xlist.h"
#include "platform/framework/cmd_ui.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "tests/textbase/record_fixture.h"

namespace doctest {
namespace {

class RecordCommands : public RecordFixture {};

TEST_F(RecordCommands, EditRecordLocksItsRecordAndARecordSomeoneElseEditsIsRefused) {
  ASSERT_EQ(doc->ActivateView(KIND_DISPLAY), 1);
  // Opens the edit window on the record the display window stands on, which is record 1 at
  // position 0.
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  CEditingViewHelper* edit = Edit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->EditRecno(), 1);
  EXPECT_EQ(edit->EditPosition(), 0);
  EXPECT_EQ(Other().LockRecord(1), ST_LOCKED) << "the edit window holds its record";

  // Someone else edits record 2: the edit window cannot move there and
  // stays on its record.
  ASSERT_EQ(Other().LockRecord(2), ST_OK);
  doc->ActivateView(KIND_EDIT);
  // Answers are queued before the command, because the message opens and is answered while Press
  // is still running.
  boxes.answer(IDOK);
  Press(ID_NEXT_RECORD);
  EXPECT_THAT(Boxes().back(), HeldByTheOtherUser());
  EXPECT_EQ(edit->EditRecno(), 1);
  // The failed move must not have released record 1: the window still shows it, so nobody else may
  // take it.
  EXPECT_EQ(Other().LockRecord(1), ST_LOCKED);

  // Edit Record on it from the display window closes the edit window, which
  // lets go of its own record.
  doc->ActivateView(KIND_DISPLAY);
  // The display window can move to record 2 because showing a record needs no lock; only editing
  // it does.
  Press(ID_NEXT_RECORD);
  boxes.answer(IDOK);
  EXPECT_EQ(doc->EditRecord(MOVE_AT, true, true), -1);
  EXPECT_THAT(Boxes().back(), HeldByTheOtherUser());
  // Pending events are handled first, so that the closing of the window is complete when it is
  // looked up.
  Pump();
  EXPECT_EQ(doc->FindViewOfKind(KIND_EDIT), nullptr);
  EXPECT_EQ(Other().LockRecord(1), ST_OK);
}

TEST_F(RecordCommands, ARecordDeletedMeanwhileLeavesTheSetWhenItIsEdited) {
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  // The set was made before this, so it still lists record 2. The move finds the record gone,
  // takes it out of the set and leaves the window on record 1 instead of going on to 3.
  ASSERT_EQ(Other().DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
  doc->ActivateView(KIND_EDIT);
  boxes.answer(IDOK);
  Press(ID_NEXT_RECORD);
  EXPECT_EQ(Boxes().back(), "Record has been deleted.");
  EXPECT_EQ(Set(), (Recnos{1, 3}));
  EXPECT_EQ(Edit()->EditRecno(), 1);
  EXPECT_FALSE(doc->TestState(STATE_SET_EMPTY));

  // The last record of a set goes: the set is empty.
  doc->CloseWindowOfKind(KIND_EDIT);
  // Only record 3 has dogs in its title, so its deletion leaves nothing in this set.
  ASSERT_EQ(doc->RunQuery("find (Title CT dogs)", nullptr, false), 0);
  ASSERT_EQ(Other().DeleteRecord(3, DEL_IMMEDIATE), ST_OK);
  boxes.answer(IDOK);
  EXPECT_EQ(doc->EditRecord(MOVE_AT, true, true), -1);
  EXPECT_EQ(Boxes().back(), "Record has been deleted.");
  EXPECT_TRUE(Set().empty());
  EXPECT_TRUE(doc->TestState(STATE_SET_EMPTY));
  EXPECT_EQ(doc->FindViewOfKind(KIND_EDIT), nullptr);
}

TEST_F(RecordCommands, TheSaveQuestionCancelsTheMoveDropsTheChangesOrSavesThem) {
  // The year must be a number, so that a save can be refused.
  doc->GetDBCtx()->engPrimaryDBh()->Field(3)->flags |= FF_STRICT_TYPE;
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  CEditingViewHelper* edit = Edit();
  doc->ActivateView(KIND_EDIT);
  Type(edit, "Title", "Grey cats");

  // The move asks first and acts on the answer: Cancel leaves both the record and the typed text
  // as they were.
  boxes.answer(IDCANCEL);
  Press(ID_NEXT_RECORD);
  EXPECT_EQ(Boxes().back(), "Do you want to save the changes to this record?");
  EXPECT_EQ(edit->EditRecno(), 1) << "Cancel stops the move";
  EXPECT_EQ(Value(edit, "Title"), "Grey cats");

  boxes.answer(IDNO);
  Press(ID_NEXT_RECORD);
  EXPECT_EQ(edit->EditRecno(), 2);
  EXPECT_EQ(Stored(1), "Black cats") << "No drops the changes";
  EXPECT_EQ(Other().LockRecord(1), ST_OK) << "the record left is not locked any more";
  // The lock above was only a probe by the other session, so it is given back.
  ASSERT_EQ(Other().UnlockRecord(1), ST_OK);

  // A save that fails keeps the window on its record with its changes.
  Type(edit, "Title", "Grey cats");
  Type(edit, "Year", "many");
  // Two answers in the order the messages come: Yes to the save question, then OK to the refusal
  // of the year.
  boxes.answer(IDYES);
  boxes.answer(IDOK);
  Press(ID_NEXT_RECORD);
  EXPECT_EQ(Boxes().back(), "Field 'Year': 'many' is not a number.");
  EXPECT_EQ(edit->EditRecno(), 2);
  EXPECT_EQ(Value(edit, "Title"), "Grey cats");
  // The new title was valid, yet it is not stored either: one refused field stops the save of the
  // whole record.
  EXPECT_EQ(Stored(2), "White cats");

  Type(edit, "Year", "1999");
  boxes.answer(IDYES);
  Press(ID_NEXT_RECORD);
  EXPECT_EQ(Stored(2), "Grey cats");
  EXPECT_EQ(edit->EditRecno(), 3);
  // No answer is left over, so every message that was expected did appear.
  EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(RecordCommands, ANewRecordIsLockedRightAfterItsFirstSave) {
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  CEditingViewHelper* edit = Edit();
  ASSERT_NE(edit, nullptr);
  // A new record has number 0 until its first save gives it one; the catalogue holds three
  // records, so it becomes 4.
  EXPECT_EQ(edit->EditRecno(), 0);
  EXPECT_TRUE(doc->TestState(STATE_NEW_RECORD));
  EXPECT_TRUE(doc->TestState(STATE_NEW_RECORD_FORM));

  Type(edit, "Title", "Goldfish");
  ASSERT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), 0);
  EXPECT_EQ(edit->EditRecno(), 4);
  EXPECT_FALSE(doc->TestState(STATE_NEW_RECORD));
  EXPECT_EQ(Stored(4), "Goldfish");
  // There was nothing to lock before the save. Afterwards the window holds record 4 like any
  // record it edits.
  EXPECT_EQ(Other().LockRecord(4), ST_LOCKED);
}

TEST_F(RecordCommands, DuplicateRecordPutsTheRecordIntoTheEditWindowUnlocked) {
  doc->ActivateView(KIND_DISPLAY);
  Press(ID_NEXT_RECORD);
  // The argument names the window whose record is copied, here the display window on record 2.
  ASSERT_EQ(doc->EditRecordToDuplicate(KIND_DISPLAY), 0);
  EXPECT_EQ(Edit()->EditRecno(), 2);
  EXPECT_EQ(Other().LockRecord(2), ST_OK) << "a copy is made of it: it is not locked";
  ASSERT_EQ(Other().UnlockRecord(2), ST_OK);
  // From the edit window: its own record.
  ASSERT_EQ(doc->EditRecord(MOVE_LAST, true, false), 0);
  // The edit window has moved to record 3 while the display window still stands on 2, so the 3
  // below shows which of them was asked.
  ASSERT_EQ(doc->EditRecordToDuplicate(KIND_EDIT), 0);
  EXPECT_EQ(Edit()->EditRecno(), 3);
}

TEST_F(RecordCommands, NextRecordOnTheLastRecordKeepsTheEditWindowOnIt) {
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  // Moving the open window to the last record takes the lock on 3 and lets go of 1, which the last
  // two checks rely on.
  ASSERT_EQ(doc->EditRecord(MOVE_LAST, true, false), 0);
  doc->ActivateView(KIND_EDIT);
  boxes.answer(IDOK);
  Press(ID_NEXT_RECORD);
  EXPECT_EQ(Boxes().back(), "Already at last record.");
  EXPECT_EQ(Edit()->EditRecno(), 3);
  EXPECT_EQ(Other().LockRecord(3), ST_LOCKED) << "still the edit window's";
  EXPECT_EQ(Other().LockRecord(1), ST_OK) << "the first record was let go of";
}

TEST_F(RecordCommands, WhetherARecordMayBeEditedNow) {
  // Under deferred indexing record 2 is written (its updates pending) and
  // record 3 deleted (kept until the updates are posted).
  CFVDatabase& mine = doc->GetDBCtx()->engPrimaryDBh()->Database();
  // The mode must be deferred before the write and the deletion, or neither would leave anything
  // pending for the rows to meet.
  ASSERT_EQ(mine.setUpdateSetting(UPD_DEFERRED), ST_OK);
  TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", "White cats and kittens"}}, 2);
  ASSERT_EQ(mine.DeleteRecord(3, DEL_BY_MODE), ST_OK);
  ASSERT_EQ(Other().LockRecord(1), ST_OK);
  // The other user's lock matters only when a lock is asked for: record 1 is EDITABLE_LOCKED with
  // one, but EDITABLE without and with no message. For record 2 the user's answer decides the
  // result.
  const struct {
    int32_t recno;
    bool lock;
    int answer;  // to the question asked, 0 for none
    int result;
    const char* said;
    bool held = false;  // told that the other user holds it
  } cases[] = {
      {2, true, IDYES, EDITABLE, "Record has updates pending. Do you want to edit the changed version?"},
      {2, false, IDNO, EDITABLE_NOT, "Record has updates pending. Do you want to edit the changed version?"},
      {3, true, 0, EDITABLE_NOT,
       "This record cannot be edited or copied because it has been deleted using Deferred indexing."},
      {1, true, 0, EDITABLE_LOCKED, nullptr, true},
      {1, false, 0, EDITABLE, nullptr},
  };
  for (const auto& c : cases) {
    // The responder counts messages over all rows, so each row compares with the count before it.
    // A row that expects no message fails if one opens.
    const size_t before = boxes.boxes().size();
    const bool tells = c.said || c.held;
    if (tells) boxes.answer(c.answer ? c.answer : IDOK);
    EXPECT_EQ(doc->CheckRecordEditable(c.recno, c.lock), c.result) << c.recno;
    EXPECT_EQ(boxes.boxes().size(), before + (tells ? 1 : 0)) << c.recno;
    if (c.said) { EXPECT_EQ(Boxes().back(), c.said) << c.recno; }
    if (c.held) { EXPECT_THAT(Boxes().back(), HeldByTheOtherUser()) << c.recno; }
  }
  EXPECT_EQ(Other().LockRecord(2), ST_LOCKED) << "the record checked with a lock is locked";
}

TEST_F(RecordCommands, MovesAnEditWindowHasNotGotAreInternalErrors) {
  // Both modes start from an edit window that is already open, and none is. The different codes in
  // the messages tell which mode was refused.
  const struct {
    int mode;
    const char* said;
    bool held = false;  // told that the other user holds it
  } cases[] = {
      {MOVE_NEXT, "Folivar internal error 0x31, please inform Trellic."},
      {EDIT_AT_WINDOW, "Folivar internal error 0x32, please inform Trellic."},
  };
  for (const auto& c : cases) {
    boxes.answer(IDOK);
    EXPECT_EQ(doc->EditRecord(c.mode, true, false), -1);
    EXPECT_EQ(Boxes().back(), c.said);
  }
  EXPECT_EQ(doc->FindViewOfKind(KIND_EDIT), nullptr);
}

TEST_F(RecordCommands, SynchronizedWindowsFollowTheRecordOfTheOneMoved) {
  // Must be on before the windows move, since each move consults it to decide whether the other
  // window follows.
  Options().SynchWin = 1;
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  CFormWindowViewHelper* display = doc->FormHelperOfKind(KIND_DISPLAY);
  ASSERT_NE(display, nullptr);

  doc->ActivateView(KIND_DISPLAY);
  Press(ID_NEXT_RECORD);
  EXPECT_EQ(display->GetRecno(), 2);
  EXPECT_EQ(Edit()->EditRecno(), 2) << "the edit window follows the display window";
  // The lock travels with the edit window even when the display window caused the move.
  EXPECT_EQ(Other().LockRecord(2), ST_LOCKED);

  doc->ActivateView(KIND_EDIT);
  Press(ID_NEXT_RECORD);
  EXPECT_EQ(Edit()->EditRecno(), 3);
  EXPECT_EQ(display->GetRecno(), 3) << "and the display window the edit window";
  // Positions count from 0, so record 3 of the three-record set is at position 2.
  EXPECT_EQ(display->GetSetPosition(), 2);
  // The state that marks a synchronisation in progress must be off again once both windows have
  // arrived.
  EXPECT_FALSE(doc->TestState(COND_SYNCHRONISING));

  // With the option off each window keeps to itself.
  Options().SynchWin = 0;
  // The edit window is still the active one, so the command moves it alone and the display window
  // stays on 3.
  Press(ID_FIRST_RECORD);
  EXPECT_EQ(Edit()->EditRecno(), 1);
  EXPECT_EQ(display->GetRecno(), 3);
}

TEST_F(RecordCommands, DisplayRecordShowsTheEditWindowsRecord) {
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  // Moves only the edit window. The check that the display window is still on 1 makes sure that
  // the later change comes from Display Record.
  ASSERT_EQ(doc->EditRecord(MOVE_NEXT, true, false), 0);
  CFormWindowViewHelper* display = doc->FormHelperOfKind(KIND_DISPLAY);
  EXPECT_EQ(display->GetRecno(), 1);
  doc->ActivateView(KIND_EDIT);
  Press(ID_DISPLAY_RECORD);
  EXPECT_EQ(display->GetRecno(), 2);
  EXPECT_EQ(display->GetSetPosition(), 1);
  EXPECT_EQ(doc->GetActiveView(), doc->FindViewOfKind(KIND_DISPLAY));

  // A new record is nowhere in the set: without a report window to take
  // the record from, the display window shows the set's first record.
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  doc->ActivateView(KIND_EDIT);
  Press(ID_DISPLAY_RECORD);
  // The display window stood on record 2 before this, so the 1 shows that it really moved to the
  // start of the set.
  EXPECT_EQ(display->GetRecno(), 1);
  EXPECT_EQ(doc->GetActiveView(), doc->FindViewOfKind(KIND_DISPLAY));
}

TEST_F(RecordCommands, EditSecondaryRecordOpensTheRecordTheLinkKeyFinds) {
  // From here on the other session works in the publishers textbase, so its record numbers mean
  // publishers and not shelf records.
  OpenShelf();
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  CBox* link = Edit()->FindFieldBox(kShelfPublisher);
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(doc->EditSecondaryRecord(*Edit(), link), 0);
  CEditingViewHelper* secondary = Secondary();
  ASSERT_NE(secondary, nullptr);
  EXPECT_EQ(secondary->EditRecno(), 1);
  EXPECT_EQ(Value(secondary, "Name"), "Penguin");
  // The secondary window remembers the link field it was opened from, so that a key changed there
  // can be written back to the right box.
  EXPECT_EQ(secondary->GetLinkedEditField(), kShelfPublisher);
  EXPECT_EQ(doc->GetDBCtx()->SecondaryRecno(), 1);
  EXPECT_FALSE(doc->GetDBCtx()->SecondaryActive()) << "the context addresses the shelf again";
  EXPECT_EQ(Other().LockRecord(1), ST_LOCKED) << "the secondary record is locked while it is edited";

  // Leaving the primary record closes the secondary window; a key that
  // finds no publisher says so.
  ASSERT_EQ(doc->EditRecord(MOVE_NEXT, true, true), 0);
  EXPECT_EQ(doc->FindViewOfKind(KIND_EDIT_SECONDARY), nullptr);
  EXPECT_EQ(Other().LockRecord(1), ST_OK);
  boxes.answer(IDOK);
  // Record 2 of the shelf holds the key XYZ, which no publisher has. The failed lookup must also
  // leave no secondary header behind in the context.
  EXPECT_EQ(doc->EditSecondaryRecord(*Edit(), Edit()->FindFieldBox(kShelfPublisher)), -1);
  EXPECT_EQ(Boxes().back(), "Link key 'XYZ' is invalid - it does not locate a secondary record.");
  EXPECT_EQ(doc->FindViewOfKind(KIND_EDIT_SECONDARY), nullptr);
  EXPECT_EQ(doc->GetDBCtx()->SecondaryHeader(), nullptr);
}

TEST_F(RecordCommands, AChangedSecondaryKeyGoesBackToThePrimaryRecord) {
  OpenShelf();
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  ASSERT_EQ(doc->EditSecondaryRecord(*Edit(), Edit()->FindFieldBox(kShelfPublisher)), 0);
  // Code is the key the shelf links by, so changing it would cut the shelf record off from its
  // publisher unless the link box takes the new value.
  Type(Secondary(), "Code", "PNG");
  ASSERT_EQ(doc->SaveEditedRecord(*Secondary(), SAVE_WRITE), 0);
  EXPECT_EQ(TextbaseFixture::Value(other, 1, "Code"), "PNG");
  EXPECT_EQ(Value(Edit(), "Publisher"), "PNG") << "the primary record's link box takes the new key";
  // The new key is only placed in the box; the primary record counts as changed and still has to
  // be saved.
  EXPECT_TRUE(Edit()->IsChanged());
  EXPECT_FALSE(doc->GetDBCtx()->SecondaryActive());

  // A link box that cannot be edited now keeps the old key, and says so.
  // The primary record shown again as stored, its link box made read-only.
  Edit()->DiscardChanges();
  // Shows the record again from storage, which brings back the key PEN because PNG was never saved
  // in the primary record.
  ASSERT_EQ(Edit()->ShowRecordAt(Edit()->EditRecno(), Edit()->EditPosition(), true), 0);
  CBox* link = Edit()->FindFieldBox(kShelfPublisher);
  ASSERT_NE(link, nullptr);
  link->Contents()->ApplyStyle(link->Contents()->Style() | CS_READ_ONLY);
  Type(Secondary(), "Code", "PGN");
  boxes.answer(IDOK);
  ASSERT_EQ(doc->SaveEditedRecord(*Secondary(), SAVE_WRITE), 0);
  // A search that may only match at position 0 tests how the message begins; the rest of its text
  // is not compared.
  EXPECT_EQ(Boxes().back().rfind("The secondary textbase record you are editing has a modified link key", 0), 0u);
  EXPECT_EQ(Value(Edit(), "Publisher"), "PEN");
  // The secondary record is saved with its new key even though the primary record's box could not
  // take it.
  EXPECT_EQ(TextbaseFixture::Value(other, 1, "Code"), "PGN");
}

TEST_F(RecordCommands, AnEmptyLinkFieldMakesANewSecondaryRecord) {
  OpenShelf();
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  // The last shelf record has no publisher key, so there is nothing to look up and the secondary
  // window opens on a new record, number 0.
  ASSERT_EQ(doc->EditRecord(MOVE_LAST, true, false), 0);
  ASSERT_EQ(doc->EditSecondaryRecord(*Edit(), Edit()->FindFieldBox(kShelfPublisher)), 0);
  EXPECT_EQ(Secondary()->EditRecno(), 0);
  Type(Secondary(), "Code", "FAB");
  Type(Secondary(), "Name", "Faber");
  ASSERT_EQ(doc->SaveEditedRecord(*Secondary(), SAVE_WRITE), 0);
  // The publishers textbase had two records, so the new one is number 3, and its key FAB goes into
  // the shelf record's empty link box.
  EXPECT_EQ(Secondary()->EditRecno(), 3);
  EXPECT_EQ(TextbaseFixture::Value(other, 3, "Name"), "Faber");
  EXPECT_EQ(doc->GetDBCtx()->SecondaryRecno(), 3);
  EXPECT_EQ(Value(Edit(), "Publisher"), "FAB");
  // Closing the textbase asks about the primary record's new key.
  boxes.answer(IDYES);
  doc->OnFileClose();
  Pump();
  EXPECT_EQ(TextbaseFixture::Value(other, 3, "Code"), "FAB");
  // A context opened after the close reads what is really stored, not what a window still held.
  CDBCtx shelf;
  ASSERT_EQ(tb.Open(shelf, 0, "shelf"), ST_OK);
  EXPECT_EQ(TextbaseFixture::Value(shelf, 3, "Publisher"), "FAB") << "saved with the textbase's close";
}

TEST_F(RecordCommands, NewRecordNeedsARecordClassThePasswordMayGive) {
  ASSERT_TRUE(tb.Create("secured", R"([textbase]
format=1
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Class
type=14
index=0x1b
valid-flags=0x20
)"));
  {
    // The password is written while no document has this textbase open, and the block drops the
    // header before the document opens it.
    auto header = dbGetDBh(tb.ctx(), tb.folder(), "secured", 0, DBH_READ);
    ASSERT_TRUE(header);
    header->SetMasterPassword("secret");
    header->silentExists = 1;
    ASSERT_EQ(header->WriteDBh(), ST_OK);
  }
  Options().SilentP = 2;
  doc->OnFileClose();
  doc = Open("secured");
  ASSERT_NE(doc, nullptr);
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  ASSERT_EQ(header.acFieldNo, 2);
  // Asks with a new CCmdUI each time, so no earlier answer is carried over. The steps below change
  // the header of the open document, and the answer follows at once without reopening.
  const auto offered = [&] {
    CCmdUI ui;
    ui.m_nID = ID_NEW_RECORD;
    ui.DoUpdate(Main(), true);
    return ui.m_bEnabled;
  };
  EXPECT_FALSE(offered()) << "the class is required and there is none to give";
  CXlist classes;
  // The list belongs to field 2, the class field. One entry is enough for the command to be
  // offered, since there is now a class to give.
  ASSERT_EQ(classes.RedirectList(&header, XLIST_VALIDATION, 2), ST_OK);
  ASSERT_EQ(classes.InsertListEntry("Staff"), ST_OK);
  EXPECT_TRUE(offered());
  header.Field(2)->flags |= FF_READ_ONLY;
  EXPECT_FALSE(offered()) << "the password keeps the class out of reach";
  // The class field is still read-only here, so the last check shows that this blocks new records
  // only while a class is required.
  header.Field(2)->valid->flags = 0;
  EXPECT_TRUE(offered()) << "a class that is not required";
}

TEST_F(RecordCommands, ASaveWithoutARequiredEntryIsRefused) {
  ASSERT_TRUE(tb.Create("required", R"([textbase]
format=1
[field 1]
name=Title
type=1
index=0x31b
valid-flags=0x20
[field 2]
name=Notes
type=1
index=0x300
)"));
  doc->OnFileClose();
  doc = Open("required");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  Type(Edit(), "Notes", "no title yet");
  boxes.answer(IDOK);
  // The title is required and empty, so the save fails as a whole and the notes are not written
  // either. The message must name the field.
  EXPECT_EQ(doc->SaveEditedRecord(*Edit(), SAVE_WRITE), -1);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("Title"), std::string::npos) << Boxes().back();
  EXPECT_EQ(Edit()->EditRecno(), 0) << "nothing was written";
  EXPECT_TRUE(doc->TestState(STATE_NEW_RECORD));
  // The window has kept its new record, so filling the gap and saving again is enough. The
  // textbase was empty, so the record gets number 1.
  Type(Edit(), "Title", "Walden");
  EXPECT_EQ(doc->SaveEditedRecord(*Edit(), SAVE_WRITE), 0);
  EXPECT_EQ(Edit()->EditRecno(), 1);
}

// The commands that work on the current set wait for one: a textbase just
// opened has none.
class SetCommands : public DocumentTest {};

TEST_F(SetCommands, WaitForASetAndDisplayRecordIsOfferedInTheDisplayWindow) {
  // Results have to open in the display window, because Display Record is among the commands
  // checked and is offered there.
  Options().AutoReportOpt = RESULTS_DISPLAY;
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // First and Last Record, Display Report, Display Record, Save Set.
  const UINT onASet[] = {59652, 59653, 32809, 32811, 32827};
  for (const UINT id : onASet) EXPECT_FALSE(EnabledByOwnRule(doc, id)) << id << " with no set";
  doc->OnFindAllRecords();
  Pump();
  // Asserted before the commands are checked, because their state also depends on the active
  // window.
  ASSERT_EQ(CFvarTNGDoc::WindowKindOf(doc->GetActiveView()), KIND_DISPLAY);
  for (const UINT id : onASet) EXPECT_TRUE(EnabledByOwnRule(doc, id)) << id << " with a set";
  // A set that goes takes them with it.
  doc->SetCurrentSet(nullptr);
  for (const UINT id : onASet) EXPECT_FALSE(EnabledByOwnRule(doc, id)) << id << " after the set went";
}

}  // namespace
}  // namespace doctest
