// Delete Record and Omit Record as the record windows ask the document for
// them: the question (and the one that warns of the edit window's changes),
// the refusals under deferred indexing, without write access and for a
// record someone else edits, and an omitted record's lock left to its
// holder. Each refusal changes nothing.
#include <gtest/gtest.h>

#include "app/window_kinds.h"
#include "engine/state.h"
#include "tests/textbase/record_fixture.h"

namespace doctest {
namespace {

constexpr char kConfirm[] = "Please confirm record deletion.";
constexpr char kConfirmEdited[] =
    "Please confirm record deletion. Note that you may have modified this record in the Edit window.";

class RecordDelete : public RecordFixture {
 protected:
  CFormWindowViewHelper* Display() const { return doc->FormHelperOfKind(KIND_DISPLAY); }
};

TEST_F(RecordDelete, DeletingAsksAndWarnsWhenTheEditWindowShowsTheRecord) {
  boxes.answer(IDNO);
  EXPECT_EQ(doc->DeleteRecord(Display(), 2, true), 0);
  EXPECT_EQ(Boxes().back(), kConfirm);
  EXPECT_EQ(Set(), (Recnos{1, 2, 3}));
  EXPECT_TRUE(Other().IsValidRecord(2));

  boxes.answer(IDYES);
  EXPECT_EQ(doc->DeleteRecord(Display(), 2, true), 1);
  EXPECT_EQ(Set(), (Recnos{1, 3}));
  EXPECT_FALSE(Other().IsValidRecord(2));
  EXPECT_EQ(Main()->GetStatusText(STATUS_SLOT_SET), "Current Set: unnamed set contains 2 records");

  // The edit window shows record 1: asked from the display window, the
  // question says its changes go too; No leaves it with its lock.
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  boxes.answer(IDNO);
  EXPECT_EQ(doc->DeleteRecord(Display(), 1, true), 0);
  EXPECT_EQ(Boxes().back(), kConfirmEdited);
  EXPECT_EQ(Edit()->EditRecno(), 1);
  EXPECT_EQ(Other().LockRecord(1), ST_LOCKED);

  // Asked from the edit window itself it is the plain question; the edit
  // window goes on to the record now in its place, which it locks.
  boxes.answer(IDYES);
  EXPECT_EQ(doc->DeleteRecord(&Edit()->EditHelper(), 1, true), 1);
  EXPECT_EQ(Boxes().back(), kConfirm);
  EXPECT_EQ(Set(), Recnos{3});
  EXPECT_FALSE(Other().IsValidRecord(1));
  EXPECT_EQ(Edit()->EditRecno(), 3);
  EXPECT_EQ(Other().LockRecord(3), ST_LOCKED);
  EXPECT_EQ(Display()->GetRecno(), 3);
}

TEST_F(RecordDelete, OmittingARecordSomeoneElseEditsLeavesTheirLock) {
  ASSERT_EQ(Other().LockRecord(3), ST_OK);
  boxes.answer(IDOK);
  EXPECT_EQ(doc->DeleteRecord(Display(), 3, true), 0);
  EXPECT_THAT(Boxes().back(), HeldByTheOtherUser());
  EXPECT_EQ(Set(), (Recnos{1, 2, 3}));

  EXPECT_EQ(doc->DeleteRecord(Display(), 3, false), 1);
  EXPECT_EQ(Set(), (Recnos{1, 2}));
  EXPECT_TRUE(Other().IsValidRecord(3));
  CFVDatabase& mine = doc->GetDBCtx()->engPrimaryDBh()->Database();
  EXPECT_EQ(mine.LockRecord(3), ST_LOCKED) << "the other user still holds it";

  // Omitting the edit window's record asks about its changes first; its
  // lock is this session's and goes with it.
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  Type(Edit(), "Title", "Grey cats");
  boxes.answer(IDCANCEL);
  EXPECT_EQ(doc->DeleteRecord(Display(), 1, false), 0);
  EXPECT_EQ(Boxes().back(), "Do you want to save the changes to this record?");
  EXPECT_EQ(Set(), (Recnos{1, 2}));
  boxes.answer(IDNO);
  EXPECT_EQ(doc->DeleteRecord(Display(), 1, false), 1);
  EXPECT_EQ(Set(), Recnos{2});
  EXPECT_EQ(Stored(1), "Black cats");
  EXPECT_EQ(Other().LockRecord(1), ST_OK);
  EXPECT_EQ(Edit()->EditRecno(), 2);
}

TEST_F(RecordDelete, ARecordDeletedUnderDeferredIndexingCannotBeDeletedAgain) {
  CFVDatabase& mine = doc->GetDBCtx()->engPrimaryDBh()->Database();
  ASSERT_EQ(mine.setUpdateSetting(UPD_DEFERRED), ST_OK);
  boxes.answer(IDYES);
  ASSERT_EQ(doc->DeleteRecord(Display(), 2, true), 1);
  EXPECT_EQ(Set(), (Recnos{1, 3}));
  uint8_t status = 0;
  ASSERT_EQ(mine.GetRecordStatus(2, status), ST_OK);
  EXPECT_EQ(status & (RS_PENDING | RS_DEFERRED_DELETE), RS_PENDING | RS_DEFERRED_DELETE);

  boxes.answer(IDOK);
  EXPECT_EQ(doc->DeleteRecord(Display(), 2, true), 0);
  EXPECT_EQ(Boxes().back(), "The record has already been deleted using Deferred indexing.");
  // Record numbers that name no record do nothing.
  const size_t asked = boxes.boxes().size();
  EXPECT_EQ(doc->DeleteRecord(Display(), 0, true), 0);
  EXPECT_EQ(doc->DeleteRecord(Display(), -1, false), 0);
  EXPECT_EQ(boxes.boxes().size(), asked);
  EXPECT_EQ(Set(), (Recnos{1, 3}));
}

TEST_F(RecordDelete, WithoutWriteAccessNothingIsDeleted) {
  doc->OnFileClose();
  doc = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseFile(Path(), 1, OPENF_READ_ONLY, 0));
  ASSERT_NE(doc, nullptr);
  Pump();
  doc->OnFindAllRecords();
  ASSERT_NE(Display(), nullptr);
  boxes.answer(IDOK);
  EXPECT_EQ(doc->DeleteRecord(Display(), 1, true), 0);
  EXPECT_EQ(Boxes().back(), "The record cannot be edited or deleted because you do not have write access to it.");
  EXPECT_EQ(Set(), (Recnos{1, 2, 3}));
  EXPECT_TRUE(Other().IsValidRecord(1));
}

}  // namespace
}  // namespace doctest
