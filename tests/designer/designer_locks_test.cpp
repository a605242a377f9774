// The designer's object locks against a second session: a form someone
// else designs opens read-only after 16814 (No closes a designer just
// started), a public form the password may not change after 16806, Save
// of a read-only or untitled form asks for a name, and a save the engine
// refuses keeps the lock, the name and the flags.
#include <gtest/gtest.h>

#include "app/dialogs/save_object_dlg.h"
#include "designer/form_design_view_helper.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/textbase.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "tests/designer/designer_fixture.h"

namespace designertest {
namespace {

class DesignerLocks : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    StoreForm("Cards", OBJF_PUBLIC | OBJF_DISPLAY, {1, 2});
    ASSERT_EQ(tb.Open(other), ST_OK);
  }
  void TearDown() override {
    dbCloseTextbase(other);
    DesignerTest::TearDown();
  }
  TBOBJINFO Cards() {
    TBOBJINFO info;
    info.name = "Cards";
    info.flags = OBJF_PUBLIC | OBJF_DISPLAY;
    return info;
  }
  CDBHeader& Theirs() { return *other.engPrimaryDBh(); }
  CFormDesignView* OpenCards() {
    return Design([](CAskLoadObject& d) { ChooseSaved(d, "Cards"); });
  }

  CDBCtx other;
};

// A design window's helper goes after its window (Qt deletes it later), by
// when the textbase may be closed and its context gone: holding no lock,
// its release reaches nothing of the textbase. (The helper's own
// destructor releases through the same call.)
class HeaderCounting : public CFormDesignViewHelper {
 public:
  const CDBHeader* GetHeader() const override {
    ++asked;
    return CFormDesignViewHelper::GetHeader();
  }
  mutable int asked = 0;
};

TEST(DesignHelperRelease, AHelperHoldingNoLockDoesNotReachTheTextbase) {
  HeaderCounting helper;
  ASSERT_FALSE(helper.HoldsLock());
  helper.UnlockObject();
  EXPECT_EQ(helper.asked, 0) << "the textbase's header was asked for with no lock to release";
}

TEST_F(DesignerLocks, AFormSomeoneElseDesignsAsksAndNoClosesADesignerJustStarted) {
  ASSERT_EQ(acfLockObject(Theirs(), Cards(), OBJLOCK_DESIGN), ST_OK);
  boxes.answer(IDNO);
  OpenCards();
  Pump();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(),
            "This form is read-only because someone else is currently editing it. Any changes must be saved under a "
            "new name. Continue?");
  EXPECT_EQ(View(), nullptr) << "No while just started closes the designer";

  boxes.answer(IDYES);
  ASSERT_NE(OpenCards(), nullptr);
  CFormDesignViewHelper& h = Helper();
  EXPECT_TRUE(h.TestState(DSTATE_READ_ONLY));
  EXPECT_FALSE(h.HoldsLock());
  EXPECT_EQ(h.m_reference.name, h.UntitledName());
  EXPECT_TRUE(h.m_reference.flags & OBJF_PRIVATE);
  // Save asks for a name, as Save As does; the one they hold stays theirs.
  EXPECT_FALSE(View()->IsCommandEnabled(32922)) << "Save is not offered for a read-only form";
  AnswerSaveAs("My cards", OBJF_DISPLAY);
  ASSERT_EQ(h.SaveObject(false), 0);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(h.m_reference.name, "My cards");
  EXPECT_FALSE(h.TestState(DSTATE_READ_ONLY));
  EXPECT_TRUE(h.HoldsLock());
  EXPECT_EQ(h.LockedObject().name, "My cards");
  acfUnlockObject(Theirs(), Cards());
}

TEST_F(DesignerLocks, APublicFormThePasswordMayNotChangeIsReadOnly) {
  Header().accessLevel = PWL_SILENT;
  Header().rights = 0;
  ASSERT_FALSE(tbfPublicOK(Header()));
  boxes.answer(IDOK);
  ASSERT_NE(OpenCards(), nullptr);
  EXPECT_EQ(Boxes().back(), "This form is read-only. Save changes under a new name.");
  EXPECT_TRUE(Helper().TestState(DSTATE_READ_ONLY));
  EXPECT_FALSE(Helper().HoldsLock());
  EXPECT_EQ(acfLockObject(Theirs(), Cards(), OBJLOCK_DESIGN), ST_OK) << "a read-only form is not locked";
  acfUnlockObject(Theirs(), Cards());
  Header().accessLevel = PWL_NO_MASTER;
}

TEST_F(DesignerLocks, AFormOpenedIsLockedUntilTheDesignerEnds) {
  ASSERT_NE(OpenCards(), nullptr);
  EXPECT_TRUE(Helper().HoldsLock());
  EXPECT_EQ(Helper().m_reference.name, "Cards");
  EXPECT_EQ(acfLockObject(Theirs(), Cards(), OBJLOCK_DESIGN), ST_LOCKED);
  // Save keeps the name without asking.
  Helper().MarkFormChanged();
  Press(32922);
  EXPECT_EQ(dialogs.shown().size(), 1u) << "only Open Form was shown";
  EXPECT_FALSE(Helper().IsFormChanged());
  doc->CloseWindowOfKind(KIND_FORM_DESIGNER);
  Pump();
  EXPECT_EQ(acfLockObject(Theirs(), Cards(), OBJLOCK_DESIGN), ST_OK);
  acfUnlockObject(Theirs(), Cards());
}

TEST_F(DesignerLocks, AnUntitledFormAsksItsNameAndCancelSavesNothing) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  EXPECT_EQ(h.m_reference.name, h.UntitledName());
  dialogs.then<CSaveObjectDlg>([](CSaveObjectDlg& d) { platform::Press(d, IDCANCEL); });
  EXPECT_EQ(h.SaveObject(false), -1);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(h.m_reference.name, h.UntitledName());
  TBOBJINFO untitled;
  untitled.name = h.UntitledName();
  untitled.flags = OBJF_PRIVATE;
  EXPECT_FALSE(tbfObjectExists(Header(), OBJ_FORM, untitled));
}

TEST_F(DesignerLocks, AFailedSaveAsKeepsTheLockTheNameAndTheFlags) {
  ASSERT_NE(OpenCards(), nullptr);
  CFormDesignViewHelper& h = Helper();
  h.MarkFormChanged();
  // They hold the name chosen: the engine refuses the save.
  TBOBJINFO taken;
  taken.name = "Taken";
  taken.flags = OBJF_PUBLIC | OBJF_DISPLAY;
  ASSERT_EQ(acfLockObject(Theirs(), taken, OBJLOCK_DESIGN), ST_OK);
  AnswerSaveAs("Taken", OBJF_DISPLAY, true);
  boxes.answer(IDOK);
  EXPECT_EQ(h.SaveObject(true), -1);
  EXPECT_EQ(h.m_reference.name, "Cards");
  EXPECT_TRUE(h.IsFormChanged());
  EXPECT_TRUE(h.HoldsLock());
  EXPECT_EQ(acfLockObject(Theirs(), Cards(), OBJLOCK_DESIGN), ST_LOCKED) << "the old form is still held";
  acfUnlockObject(Theirs(), taken);
}

}  // namespace
}  // namespace designertest
